// Reads which General MIDI programs a Standard MIDI File selects.
// The reader walks every event of every track (also inside a RIFF MIDI wrapper, or after junk
// bytes before the header) and reports the programs chosen by program-change messages on every
// channel but the drum channel (channel index 9). It never reads a byte outside the file's data.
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

// Reads the song at path (relative paths are relative to the current directory) and sets the
// flags of the programs it selects; flags already set stay set. Returns false when the file
// cannot be opened or is not a MIDI file (flags untouched); a song whose scan stops early
// returns true with the flags found up to that point.
bool readSongPrograms(const std::string& path, ProgramFlags& flags);

// The same for a whole file already in memory.
bool readSongProgramsFromBytes(const uint8_t* data, size_t size, ProgramFlags& flags);
