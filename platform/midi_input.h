// A live MIDI input: the ports of the system's MIDI graph (the ALSA sequencer, or JACK where a JACK
// server runs), whose channel messages reach a handler with their time stamps. An implementation
// for the programs (JACK's own ports in platform/jack, the ALSA sequencer through RtMidi in
// platform/rtmidi) and a scripted one for tests (platform/null).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One message as it arrived.
struct MidiMessage {
    double seconds = 0;      // the input's time stamp: seconds since the input was opened
    int64_t arrivedNs = 0;   // steady-clock time the handler was called
    uint8_t bytes[3] = {};   // status and data bytes
    int size = 0;            // bytes used, 1..3
};

// Where messages go: called on an input thread, one call at a time.
using MidiHandler = std::function<void(const MidiMessage&)>;
// Where news of the inputs go (a port gone, a port back): one line each, any thread.
using MidiNotice = std::function<void(const std::string&)>;

// The name of the virtual input other programs connect to.
constexpr const char* kVirtualInputName = "Korvane";

class MidiInput {
public:
    virtual ~MidiInput() = default;
    // The MIDI system in use, e.g. "JACK" or "ALSA sequencer".
    virtual std::string systemName() const = 0;
    // The ports that can be connected, numbered from 0 in this order.
    virtual std::vector<std::string> ports() = 0;
    // Starts the input. An empty port opens the virtual input kVirtualInputName and connects every
    // hardware port there is; otherwise port is a number of ports() or a part of a port's name,
    // and that port is connected. False with a reason naming what was tried. Ports that go away
    // later are reported through notice and connected again when they come back.
    virtual bool open(const std::string& port, MidiHandler handler, MidiNotice notice, std::string& error) = 0;
    // What the input listens to, for the HUD: the virtual input's name or the port's.
    virtual std::string describe() const = 0;
    // Stops every input; the handler is not called afterwards.
    virtual void close() = 0;
};

// The system's MIDI input: JACK when a JACK server runs, else the ALSA sequencer. Null with a
// reason naming what was tried when there is neither.
std::unique_ptr<MidiInput> openMidiSystem(std::string& error);

// The port of `ports` that `spec` names (its number, or the first port whose name contains it), or
// -1 with a reason.
int findMidiPort(const std::vector<std::string>& ports, const std::string& spec, std::string& error);
