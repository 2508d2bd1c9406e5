// Reads which General MIDI programs a Standard MIDI File selects.
// The reader walks every event of every track (also inside a RIFF MIDI wrapper, or after junk
// bytes before the header) and reports the programs chosen by program-change messages on every
// channel but the drum channel (channel index 9). It never reads a byte outside the file's data.
// In the same pass it finds the song's parts (the channels that play notes), its playing time
// by the tempo map the player uses, and whether it has words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midi_header.h"

// One flag per General MIDI program 0..127: 1 = a program change on a non-drum channel selects it.
using ProgramFlags = std::array<uint8_t, 128>;

// The most track chunks read from one song; later chunks are ignored.
constexpr size_t kMaxTrackChunks = 512;

// What a reading finds beside the programs.
struct SongFacts {
    uint16_t noteChannels = 0;                 // bit c set: channel index c plays at least one note
    std::array<uint8_t, 16> firstProgram{};    // each channel's program at its first note (0 before any change)
    double seconds = 0;                        // playing time from the start to the song's end
    // The song has words as the player shows them: a lyric event with text, or, in a karaoke file
    // (one whose text events hold '@' headers), a text event of words.
    bool words = false;

    int partCount() const;                     // the channels that play notes
    bool plays(int channel) const { return (noteChannels >> channel) & 1; }
};

// Reads the song at path (relative paths are relative to the current directory) and sets the
// flags of the programs it selects; flags already set stay set. Returns false when the file
// cannot be opened or is not a MIDI file (flags untouched); a song whose scan stops early
// returns true with the flags found up to that point.
bool readSongPrograms(const std::string& path, ProgramFlags& flags);
// The same, also filling facts (when not null; untouched for a song that is not read).
bool readSong(const std::string& path, ProgramFlags& flags, SongFacts* facts);

// The same for a whole file already in memory.
bool readSongProgramsFromBytes(const uint8_t* data, size_t size, ProgramFlags& flags, SongFacts* facts = nullptr);
