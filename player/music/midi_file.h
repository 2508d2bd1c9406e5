// The Standard MIDI File loader: formats 0, 1 and 2 and the RIFF RMID wrapper, into a segment.
// A damaged file plays as far as it can be read; the loader says what it repaired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/music/segment.h"

// What the loader repaired in a damaged file: one short phrase per repair, in file order
// ("track 3 cut short at byte 5120"). Empty for a whole file.
using RecoveryNotes = std::vector<std::string>;

// Reads a Standard MIDI File from memory into out: notes paired with their note-offs (first in,
// first out on one key; an open note ends at the end of its track), patch, tempo and other channel
// messages, text and lyric events, all in music time at 768 units per quarter note, and the length. Format 2 tracks play
// one after another. A damaged file keeps what can be read: a track cut short or broken by a
// damaged event ends there, a chunk running past the end of the file is clipped to it, missing
// tracks are left out, junk before the header is skipped; each repair is added to recovered.
// False with a one-line reason in error when there is no readable header, or when the file is
// damaged and no note could be read from it.
bool parseMidiFile(const uint8_t* data, size_t size, Segment& out, std::string& error,
                   RecoveryNotes* recovered = nullptr);

// Reads the file at path and parses it; the error names the path.
bool loadMidiFile(const std::string& path, Segment& out, std::string& error, RecoveryNotes* recovered = nullptr);

// The one line that tells the user what was repaired: "PATH: NOTE; NOTE; played what was read"
// (the first few notes, then how many more). Empty when nothing was.
std::string recoveryLine(const std::string& path, const RecoveryNotes& recovered);
