// The live MIDI input on the ALSA sequencer through RtMidi. Each connected port has an RtMidiIn of
// its own; a watcher thread notices ports that go away and come back. RtMidi reports failures by
// exceptions, which end here as reasons. (On a JACK server, platform/jack reads JACK's ports itself:
// RtMidi's JACK input drops a message now and then.)
#include "platform/rtmidi/midi_input_rtmidi.h"
#include "platform/midi_port_watcher.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Keeps RtMidi from printing its warnings; they are not errors of ours.
void ignoreRtMidiWarning(RtMidiError::Type, const std::string&, void*) {}

// A port's name without the ALSA client and port numbers at its end ("Keys:Keys MIDI 1 20:0"),
// which change when a keyboard is plugged in again.
std::string stableName(const std::string& name) {
    const size_t space = name.rfind(' ');
    if (space == std::string::npos) return name;
    const std::string tail = name.substr(space + 1);
    const size_t colon = tail.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
    if (tail.find_first_not_of("0123456789:") != std::string::npos) return name;
    return name.substr(0, space);
}

// A hardware port: an ALSA kernel client (16..127; 14 is "Midi Through").
bool isHardwarePort(const std::string& name) {
    const size_t space = name.rfind(' ');
    const size_t colon = name.rfind(':');
    if (space == std::string::npos || colon == std::string::npos || colon < space) return false;
    const int client = std::atoi(name.c_str() + space + 1);
    return client >= 16 && client < 128;
}

class RtMidiInput;

// One connected port (or the virtual input).
struct Source {
    RtMidiInput* owner = nullptr;
    std::string name;        // stable name of the port, or the virtual input's
    int number = 0;          // the source's number: 0 the virtual input, 1.. the followed ports
    bool isVirtual = false;  // the virtual input (stays while the show runs)
    std::unique_ptr<RtMidiIn> in;
    bool started = false;    // a message came: seconds counts on from it
    double seconds = 0;      // the time stamp of the last message
};

class RtMidiInput final : public MidiInput {
public:
    RtMidiInput(RtMidi::Api api, std::unique_ptr<RtMidiIn> probe) : api_(api), probe_(std::move(probe)) {}
    ~RtMidiInput() override { close(); }

    std::string systemName() const override { return "ALSA sequencer"; }

    std::vector<std::string> ports() override {
        std::lock_guard<std::mutex> lock(probeMutex_);
        std::vector<std::string> names;
        try {
            const unsigned count = probe_->getPortCount();
            for (unsigned i = 0; i < count; ++i) names.push_back(probe_->getPortName(i));
        } catch (const RtMidiError&) {
        }
        return names;
    }

    bool open(const std::string& port, MidiReceiver receiver, std::string& error) override {
        receiver_ = std::move(receiver);
        openNs_ = steadyNs();
        const std::vector<std::string> names = ports();
        if (port.empty()) {
            auto source = makeSource(kVirtualInputName, -1, error);
            if (!source) return false;
            source->isVirtual = true;
            std::lock_guard<std::mutex> lock(sourcesMutex_);
            sources_.push_back(std::move(source));
            anyHardware_ = true;
            described_ = std::string(kVirtualInputName) + " (" + systemName() + ")";
        } else {
            const int index = findMidiPort(names, port, error);
            if (index < 0) {
                error += " on the " + systemName();
                return false;
            }
            wanted_ = stableName(names[size_t(index)]);
            described_ = names[size_t(index)];
        }
        connectPorts(names, false);
        if (!port.empty() && !connected(wanted_)) {
            error = "the MIDI input port '" + described_ + "' could not be opened on the " + systemName();
            return false;
        }
        watcher_.start([this] { connectPorts(ports(), true); });
        return true;
    }

    std::string describe() const override { return described_; }
    int64_t stampOriginNs() const override { return openNs_; }

    void close() override {
        watcher_.stop();
        std::vector<std::unique_ptr<Source>> sources;
        {
            std::lock_guard<std::mutex> lock(sourcesMutex_);
            sources.swap(sources_);
        }
        for (auto& source : sources) closeSource(*source);
    }

    // An input thread's message: channel messages only, one handler call at a time.
    static void onMessage(double delta, std::vector<unsigned char>* bytes, void* user) {
        auto* source = static_cast<Source*>(user);
        RtMidiInput& self = *source->owner;
        if (!bytes || bytes->empty() || bytes->size() > 3) return;
        const uint8_t status = (*bytes)[0];
        if (status < 0x80 || status >= 0xF0) return;
        MidiMessage message;
        message.arrivedNs = steadyNs();
        if (!source->started) {
            // The first message of a port has no time before it: it is placed by the clock.
            source->started = true;
            source->seconds = double(message.arrivedNs - self.openNs_) * 1e-9;
        } else {
            source->seconds += delta;
        }
        message.seconds = source->seconds;
        message.size = int(bytes->size());
        message.source = source->number;
        for (int i = 0; i < message.size; ++i) message.bytes[i] = (*bytes)[size_t(i)];
        std::lock_guard<std::mutex> lock(self.handlerMutex_);
        if (self.receiver_.message) self.receiver_.message(message);
    }

private:
    // An RtMidiIn on port index (the virtual input for -1), calling onMessage; null with a reason.
    std::unique_ptr<Source> makeSource(const std::string& name, int index, std::string& error) {
        auto source = std::make_unique<Source>();
        source->owner = this;
        source->name = name;
        try {
            source->in = std::make_unique<RtMidiIn>(api_, "Korvane");
            source->in->setErrorCallback(&ignoreRtMidiWarning, nullptr);
            source->in->ignoreTypes(true, true, true);
            source->in->setCallback(&RtMidiInput::onMessage, source.get());
            if (index < 0)
                source->in->openVirtualPort(name);
            else
                source->in->openPort(unsigned(index), "Korvane");
        } catch (const RtMidiError& e) {
            error = "the MIDI input '" + name + "' could not be opened on the " + systemName() + ": " + e.getMessage();
            return nullptr;
        }
        if (index < 0 ? false : !source->in->isPortOpen()) {
            error = "the MIDI input '" + name + "' could not be opened on the " + systemName();
            return nullptr;
        }
        return source;
    }

    static void closeSource(Source& source) {
        try {
            if (source.in) {
                source.in->cancelCallback();
                source.in->closePort();
            }
        } catch (const RtMidiError&) {
        }
        source.in.reset();
    }

    bool connected(const std::string& name) {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        for (const auto& s : sources_)
            if (s->name == name) return true;
        return false;
    }

    // Connects the ports this input follows that are there and not yet connected (reporting those
    // that came back when `again`), and lets go of those that went away (reporting them).
    void connectPorts(const std::vector<std::string>& names, bool again) {
        std::vector<std::string> present;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = stableName(names[i]);
            present.push_back(name);
            const bool follow = anyHardware_ ? isHardwarePort(names[i]) : name == wanted_;
            if (!follow || connected(name)) continue;
            std::string error;
            auto source = makeSource(name, int(i), error);
            if (!source) continue;
            source->number = numberOf(name);
            if (again && receiver_.notice) receiver_.notice("MIDI input '" + name + "' connected");
            std::lock_guard<std::mutex> lock(sourcesMutex_);
            sources_.push_back(std::move(source));
        }
        std::vector<std::unique_ptr<Source>> gone;
        {
            std::lock_guard<std::mutex> lock(sourcesMutex_);
            for (auto it = sources_.begin(); it != sources_.end();) {
                bool there = (*it)->isVirtual;
                for (const std::string& name : present) there = there || name == (*it)->name;
                if (there) {
                    ++it;
                } else {
                    gone.push_back(std::move(*it));
                    it = sources_.erase(it);
                }
            }
        }
        for (auto& source : gone) {
            if (receiver_.notice) receiver_.notice("MIDI input '" + source->name + "' is gone; the show goes on");
            closeSource(*source);
            // Its input thread has stopped: what it held ends after its last message.
            std::lock_guard<std::mutex> lock(handlerMutex_);
            if (receiver_.sourceEnded) receiver_.sourceEnded(source->number, double(steadyNs() - openNs_) * 1e-9);
        }
    }

    // The source number of a followed port: its own from the first time it came, so that a port
    // that comes back is the same source.
    int numberOf(const std::string& name) {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        for (size_t i = 0; i < numbered_.size(); ++i)
            if (numbered_[i] == name) return int(i) + 1;
        if (numbered_.size() + 1 >= size_t(kMaxMidiSources)) return kMaxMidiSources - 1;   // shared by the rest
        numbered_.push_back(name);
        return int(numbered_.size());
    }

    RtMidi::Api api_;
    std::mutex probeMutex_;                 // guards probe_ (main and watcher threads)
    std::unique_ptr<RtMidiIn> probe_;       // lists the ports
    MidiReceiver receiver_;                 // set by open before any input runs
    std::mutex handlerMutex_;               // one receiver call at a time
    int64_t openNs_ = 0;                    // steady-clock time of open
    bool anyHardware_ = false;              // no port asked for: the virtual input and every hardware port
    std::string wanted_;                    // the port asked for (stable name)
    std::string described_;
    std::mutex sourcesMutex_;               // guards sources_ (main and watcher threads)
    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<std::string> numbered_;     // the followed ports by source number - 1 (sourcesMutex_)
    MidiPortWatcher watcher_;
};

// A probe RtMidiIn of api (lists ports), null with a reason.
std::unique_ptr<RtMidiIn> makeProbe(RtMidi::Api api, std::string& error) {
    try {
        // A client name of its own, so that the virtual input's client is "Korvane" itself.
        auto probe = std::make_unique<RtMidiIn>(api, "Korvane ports");
        probe->setErrorCallback(&ignoreRtMidiWarning, nullptr);
        return probe;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}
}  // namespace

// Empty when the ALSA sequencer opens, else why not.
std::string alsaSequencerProblem() {
    snd_lib_error_set_handler(&quietAlsa);
    snd_seq_t* seq = nullptr;
    const int result = snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0);
    if (result < 0) return std::string("/dev/snd/seq: ") + snd_strerror(result);
    snd_seq_close(seq);
    return "";
}

std::unique_ptr<MidiInput> openAlsaMidiInput(std::string& error) {
    auto probe = makeProbe(RtMidi::LINUX_ALSA, error);
    if (!probe) return nullptr;
    return std::make_unique<RtMidiInput>(RtMidi::LINUX_ALSA, std::move(probe));
}
