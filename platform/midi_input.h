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
    int64_t arrivedNs = 0;   // steady-clock time the input read it
    uint8_t bytes[3] = {};   // status and data bytes
    int size = 0;            // bytes used, 1..3
    int source = 0;          // where it came from: 0 the virtual input, 1.. each followed port
};

// Every source of an input at once (see MidiReceiver::sourceEnded).
constexpr int kEverySource = -1;
// The largest source number an input gives, plus one.
constexpr int kMaxMidiSources = 64;

// Where an input hands on what it reads.
struct MidiReceiver {
    // Each message, in the order it came; on an input thread, one call at a time.
    std::function<void(const MidiMessage&)> message;
    // Nothing more comes from source (kEverySource: from any), and whatever it holds (notes, the
    // pedal) must end: its port went away, the server stopped, or messages were lost (one may
    // have been a note-off). Called as message is, after the source's last message; seconds on
    // the messages' time line.
    std::function<void(int source, double seconds)> sourceEnded;
    // News of the inputs (a port gone, a port back, the server stopped): one line each, any thread.
    std::function<void(const std::string&)> notice;
};

// An input that cannot place its time stamps on the steady clock.
constexpr int64_t kNoStampOrigin = INT64_MIN;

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
    // and that port is connected. Each followed port is a source of its own, so that one leaving
    // ends only its own notes. False with a reason naming what was tried. Ports that go away later
    // are reported through notice and connected again when they come back.
    virtual bool open(const std::string& port, MidiReceiver receiver, std::string& error) = 0;
    // What the input listens to, for the HUD: the virtual input's name or the port's.
    virtual std::string describe() const = 0;
    // Stops every input; the receiver is not called afterwards.
    virtual void close() = 0;
    // Messages that could not be taken since open (a buffer that was full).
    virtual uint64_t lost() const { return 0; }
    // The steady-clock time (ns) its messages' time stamps count from, once open; kNoStampOrigin
    // when it cannot tell.
    virtual int64_t stampOriginNs() const { return kNoStampOrigin; }
};

// The system's MIDI input: JACK when a JACK server runs, else the ALSA sequencer. Null with a
// reason naming what was tried when there is neither.
std::unique_ptr<MidiInput> openMidiSystem(std::string& error);

// The port of `ports` that `spec` names (its number, or the first port whose name contains it), or
// -1 with a reason.
int findMidiPort(const std::vector<std::string>& ports, const std::string& spec, std::string& error);
