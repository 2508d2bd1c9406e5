// Damaged copies of a Standard MIDI File, made the ways songs from the wild arrive damaged: cut
// short, chunk lengths too long or too short, a header promising more tracks than there are, a
// damaged status byte, a track without its end-of-track event. The loader's tests and soak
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
