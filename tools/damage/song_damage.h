// Damaged copies of a Standard MIDI File, made the ways songs from the wild arrive damaged: cut
// short, chunk lengths too long or too short, a header promising more tracks than there are, a
// damaged status byte, a track without its end-of-track event; bytes flipped, a tempo of 0, a
// note-off before its note-on, a track starting on data bytes. The loader's tests and soak
// corpora are made from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One damaged copy: what was done to it (a short word that fits a file name) and its bytes.
struct DamagedSong {
    std::string kind;
    std::vector<uint8_t> bytes;
};

// Every damaged copy of song, in this order:
//   cut-in-header                     the file ends inside the header chunk
//   cut-quarter, cut-half, cut-three-quarters   the file ends at that part of its bytes
//   cut-in-running-status             ends inside the middle event of a running-status run (a song
//                                     written without running status is first compacted to use it)
//   cut-in-meta                       ends inside the meta event nearest the middle of the file
//                                     among those after the first note (an end-of-track if no other)
//   length-too-long                   the first note track's length runs past the end of the file
//   length-too-short                  the first note track's length is half what it holds
//   track-count-high                  the header promises 3 more tracks than the file holds
//   bad-status                        the first note track's middle note-on or note-off status byte is 0xF4
//   no-end-of-track                   the first note track loses its end-of-track event
// The cuts are made in the song as given except cut-in-running-status. False with a reason when
// song is not a whole Standard MIDI File with a note in it.
bool damageSong(const std::vector<uint8_t>& song, std::vector<DamagedSong>& out, std::string& error);

// More damaged copies of song, in this order:
//   flipped-1, flipped-2, flipped-3   8 bytes anywhere in the file flipped, at positions drawn from seeds 1, 2, 3
//   tempo-zero                        every set-tempo says 0 microseconds per quarter note, and the first
//                                     track starts with one more such event
//   note-off-first                    the first note-on with its status byte is preceded by its own note-off
//   running-status-broken             the first note track starts with two data bytes and no status byte
// False with a reason when song is not a whole Standard MIDI File with a note in it.
bool corruptSong(const std::vector<uint8_t>& song, std::vector<DamagedSong>& out, std::string& error);
