// The system's MIDI input: JACK's own MIDI ports when a JACK server runs, else the ALSA sequencer.
#include "platform/jack/midi_input_jack.h"
#include "platform/midi_input.h"
#include "platform/rtmidi/midi_input_rtmidi.h"

#include <cstdlib>

std::unique_ptr<MidiInput> openMidiSystem(std::string& error) {
    if (jackServerRuns()) {
        std::string reason;
        // Once a server runs, a failure here is final: the ALSA sequencer is not tried, and the
        // error carries JACK's reason.
        if (auto input = openJackMidiInput(reason)) return input;
        error = "the JACK server runs but its MIDI could not be opened: " + reason;
        return nullptr;
    }
    // Read here only to word the error text, with "default" standing in when it is unset.
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string jackTried = std::string("no JACK server runs (server '") + (server ? server : "default") + "')";
    std::string reason = alsaSequencerProblem();
    // An empty reason means no problem was found. The same string then goes to the open call, so
    // that a cause given there ends up in the message below.
    if (reason.empty()) {
        if (auto input = openAlsaMidiInput(reason)) return input;
    }
    error = "no MIDI system: " + jackTried + ", and the ALSA sequencer could not be opened (" + reason + ")";
    return nullptr;
}
