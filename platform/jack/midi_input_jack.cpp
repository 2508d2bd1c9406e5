// The live MIDI input on a JACK server, through JACK's own MIDI ports: one client "Korvane" with
// one input port "Korvane", to which the followed ports are connected. The server's process thread
// reads the port's events of each period and hands them to the handler in order, with their frame
// times; nothing is queued in between, so no message is dropped however they bunch. A watcher
// thread connects the followed ports that come (back) and reports those that went away.
#include "platform/jack/midi_input_jack.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A port of the system's devices: the JACK server's own, or bridged from ALSA.
bool isHardwarePort(const std::string& name) {
    return name.rfind("system:", 0) == 0 || name.rfind("a2j:", 0) == 0 || name.rfind("Midi-Bridge:", 0) == 0;
}

class JackMidiInput final : public MidiInput {
public:
    explicit JackMidiInput(jack_client_t* client) : client_(client) {}
    ~JackMidiInput() override {
        close();
        jack_client_close(client_);
    }

    std::string systemName() const override { return "JACK"; }

    std::vector<std::string> ports() override {
        std::vector<std::string> names;
        const char** found = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!found) return names;
        for (const char** p = found; *p; ++p) names.emplace_back(*p);
        jack_free(found);
        return names;
    }

    bool open(const std::string& port, MidiHandler handler, MidiNotice notice, std::string& error) override {
        handler_ = std::move(handler);
        notice_ = std::move(notice);
        const std::vector<std::string> names = ports();
        if (port.empty()) {
            anyHardware_ = true;
            described_ = std::string(kVirtualInputName) + " (JACK)";
        } else {
            const int index = findMidiPort(names, port, error);
            if (index < 0) {
                error += " on the JACK";
                return false;
            }
            wanted_ = described_ = names[size_t(index)];
        }
        input_ = jack_port_register(client_, kVirtualInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!input_) {
            error = std::string("the MIDI input '") + kVirtualInputName + "' could not be made on the JACK";
            return false;
        }
        jack_set_process_callback(client_, &JackMidiInput::process, this);
        sampleRate_ = jack_get_sample_rate(client_);
        openNs_ = steadyNs();
        if (jack_activate(client_) != 0) {
            error = "the JACK client of the MIDI input could not be started";
            return false;
        }
        active_ = true;
        connectPorts(names, false);
        if (!port.empty() && !isFollowed(wanted_)) {
            error = "the MIDI input port '" + described_ + "' could not be opened on the JACK";
            return false;
        }
        watcher_ = std::thread([this] { watch(); });
        return true;
    }

    std::string describe() const override { return described_; }

    void close() override {
        {
            std::lock_guard<std::mutex> lock(watchMutex_);
            quit_ = true;
        }
        watchWake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        if (active_) {
            jack_deactivate(client_);   // the process thread has returned for good
            active_ = false;
        }
    }

private:
    // The server's process thread: every event of the period, in order.
    static int process(jack_nframes_t frames, void* user) {
        auto& self = *static_cast<JackMidiInput*>(user);
        void* buffer = jack_port_get_buffer(self.input_, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        if (count == 0) return 0;
        const jack_nframes_t periodStart = jack_last_frame_time(self.client_);
        const int64_t now = steadyNs();
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            if (event.size < 1 || event.size > 3 || event.buffer[0] < 0x80 || event.buffer[0] >= 0xF0) continue;
            MidiMessage message;
            message.arrivedNs = now;
            message.seconds = self.secondsAt(periodStart + event.time, now);
            message.size = int(event.size);
            std::copy(event.buffer, event.buffer + event.size, message.bytes);
            self.handler_(message);
        }
        return 0;
    }

    // Seconds since open of a frame time: the first message is placed by the steady clock, later
    // ones by the frames counted from it (the 32-bit frame counter wraps after a day).
    double secondsAt(jack_nframes_t frame, int64_t now) {
        if (!started_) {
            started_ = true;
            firstFrame_ = frame;
            firstSeconds_ = double(now - openNs_) * 1e-9;
        }
        const jack_nframes_t since = frame - firstFrame_;   // unsigned: right across a wrap
        return firstSeconds_ + double(since) / double(sampleRate_);
    }

    bool isFollowed(const std::string& name) {
        std::lock_guard<std::mutex> lock(followedMutex_);
        return std::find(followed_.begin(), followed_.end(), name) != followed_.end();
    }

    // Connects the ports this input follows that are there and not yet connected (reporting those
    // that came back when `again`), and forgets those that went away (reporting them).
    void connectPorts(const std::vector<std::string>& names, bool again) {
        const std::string input = jack_port_name(input_);
        for (const std::string& name : names) {
            const bool follow = anyHardware_ ? isHardwarePort(name) : name == wanted_;
            if (!follow || isFollowed(name)) continue;
            const int result = jack_connect(client_, name.c_str(), input.c_str());
            if (result != 0 && result != EEXIST) continue;
            if (again && notice_) notice_("MIDI input '" + name + "' connected");
            std::lock_guard<std::mutex> lock(followedMutex_);
            followed_.push_back(name);
        }
        std::vector<std::string> gone;
        {
            std::lock_guard<std::mutex> lock(followedMutex_);
            for (auto it = followed_.begin(); it != followed_.end();) {
                if (std::find(names.begin(), names.end(), *it) != names.end()) {
                    ++it;
                } else {
                    gone.push_back(*it);
                    it = followed_.erase(it);
                }
            }
        }
        for (const std::string& name : gone)
            if (notice_) notice_("MIDI input '" + name + "' is gone; the show goes on");
    }

    // Watcher thread: looks at the ports twice a second.
    void watch() {
        std::unique_lock<std::mutex> lock(watchMutex_);
        while (!quit_) {
            watchWake_.wait_for(lock, std::chrono::milliseconds(500));
            if (quit_) break;
            lock.unlock();
            connectPorts(ports(), true);
            lock.lock();
        }
    }

    jack_client_t* client_;
    jack_port_t* input_ = nullptr;           // set by open before the client runs
    jack_nframes_t sampleRate_ = 48000;      // set by open before the client runs
    bool active_ = false;                    // main thread
    MidiHandler handler_;                    // set by open before the client runs; called by the process thread
    MidiNotice notice_;
    int64_t openNs_ = 0;                     // steady-clock time of open
    // Written by the process thread only, after open.
    bool started_ = false;                   // a message came: its frame is firstFrame_
    jack_nframes_t firstFrame_ = 0;
    double firstSeconds_ = 0;
    bool anyHardware_ = false;               // no port asked for: every hardware port
    std::string wanted_;                     // the port asked for
    std::string described_;
    std::mutex followedMutex_;               // guards followed_ (main and watcher threads)
    std::vector<std::string> followed_;      // the ports connected to the input
    std::thread watcher_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool quit_ = false;                      // guarded by watchMutex_
};

void quietJack(const char*) {}
}  // namespace

bool jackServerRuns() {
    jack_set_error_function(&quietJack);
    jack_set_info_function(&quietJack);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("korvane-probe", JackNoStartServer, &status);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

std::unique_ptr<MidiInput> openJackMidiInput(std::string& error) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kVirtualInputName, JackNoStartServer, &status);
    if (!client) {
        error = "the JACK server runs but a client could not be opened (status " + std::to_string(int(status)) + ")";
        return nullptr;
    }
    return std::make_unique<JackMidiInput>(client);
}
