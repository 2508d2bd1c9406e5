// The Standard MIDI File loader: formats 0, 1 and 2 and the RIFF RMID wrapper, into a segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/music/segment.h"

// Reads a Standard MIDI File from memory into out: notes paired with their note-offs (first in,
// first out on one key; an open note ends at the end of its track), patch, tempo and other channel
// messages, all in music time at 768 units per quarter note, and the length. Format 2 tracks play
// one after another. False with a one-line reason in error when the data is not a valid file.
bool parseMidiFile(const uint8_t* data, size_t size, Segment& out, std::string& error);

// Reads the file at path and parses it; the error names the path.
bool loadMidiFile(const std::string& path, Segment& out, std::string& error);
