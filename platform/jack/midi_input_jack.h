// The live MIDI input through a JACK server's own MIDI ports (platform/jack).
#pragma once

#include <memory>
#include <string>

#include "platform/midi_input.h"

// True when a JACK server answers (none is started). The library's own messages are kept quiet:
// the player says what it tried.
bool jackServerRuns();

// The input on the running JACK server, as the client "Korvane"; null with a reason.
std::unique_ptr<MidiInput> openJackMidiInput(std::string& error);
