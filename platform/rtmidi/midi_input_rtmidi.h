// The live MIDI input through the ALSA sequencer, by RtMidi (platform/rtmidi).
#pragma once

#include <memory>
#include <string>

#include "platform/midi_input.h"

// Empty when the ALSA sequencer opens, else why not.
std::string alsaSequencerProblem();

// The input on the ALSA sequencer; null with a reason.
std::unique_ptr<MidiInput> openAlsaMidiInput(std::string& error);
