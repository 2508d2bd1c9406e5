// The 128 General MIDI Level 1 program names, index = program number.
#pragma once

#include <array>
#include <string>

// The names in program order, spelled as in the General MIDI 1 sound set.
extern const std::array<const char*, 128> kInstrumentNames;

// The program a text names: a number 0..127, or an instrument name in any case.
// Returns -1 when the text names no program.
int programFromText(const std::string& text);
