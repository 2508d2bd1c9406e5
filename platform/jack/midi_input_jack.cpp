// The live MIDI input on a JACK server, through JACK's own MIDI ports: one client "Korvane" with
// one input port "Korvane", to which the followed ports are connected. The server's process
// thread only copies each period's events, with the steady clock's time, into a ring buffer and
// wakes the input thread, which hands them to the handler in order. So the handler's work (a new
// instrument made for a channel's first note) never makes the process thread late: a late client
// loses that period's messages. A watcher thread connects the followed ports that come (back)
// and reports those that went away.
#include "platform/jack/midi_input_jack.h"
#include "platform/midi_port_watcher.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

// One message as the process thread read it.
struct Arrived {
    int64_t arrivedNs;   // steady clock when the process thread read it
    uint8_t size;
    uint8_t bytes[3];
};
constexpr size_t kRingMessages = 4096;   // far more than a period ever brings

class JackMidiInput final : public MidiInput {
public:
    explicit JackMidiInput(jack_client_t* client)
        : client_(client), ring_(jack_ringbuffer_create(kRingMessages * sizeof(Arrived))) {
        sem_init(&wake_, 0, 0);
    }
    ~JackMidiInput() override {
        close();
        jack_client_close(client_);
        if (ring_) jack_ringbuffer_free(ring_);
        sem_destroy(&wake_);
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
        if (!ring_) {
            error = "no memory for the MIDI input's buffer";
            return false;
        }
        jack_set_process_callback(client_, &JackMidiInput::process, this);
        openNs_ = steadyNs();
        if (jack_activate(client_) != 0) {
            error = "the JACK client of the MIDI input could not be started";
            return false;
        }
        active_ = true;
        reader_ = std::thread([this] { deliver(); });
        connectPorts(names, false);
        if (!port.empty() && !isFollowed(wanted_)) {
            error = "the MIDI input port '" + described_ + "' could not be opened on the JACK";
            return false;
        }
        watcher_.start([this] { connectPorts(ports(), true); });
        return true;
    }

    std::string describe() const override { return described_; }

    void close() override {
        watcher_.stop();
        if (active_) {
            jack_deactivate(client_);   // the process thread has returned for good
            quit_.store(true);
            sem_post(&wake_);
            reader_.join();             // what was read is handed over first
            active_ = false;
        }
    }

private:
    // The server's process thread: every event of the period, in order, into the ring buffer.
    static int process(jack_nframes_t frames, void* user) {
        auto& self = *static_cast<JackMidiInput*>(user);
        void* buffer = jack_port_get_buffer(self.input_, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        if (count == 0) return 0;
        // The steady clock, not the frames: a server's frame count (and JACK's time for a frame)
        // can fall behind when its cycles come late, and the recording follows the clock.
        const int64_t now = steadyNs();
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            if (event.size < 1 || event.size > 3 || event.buffer[0] < 0x80 || event.buffer[0] >= 0xF0) continue;
            Arrived a{now, uint8_t(event.size), {}};
            std::copy(event.buffer, event.buffer + event.size, a.bytes);
            if (jack_ringbuffer_write_space(self.ring_) < sizeof a) break;   // the reader is stuck: drop
            jack_ringbuffer_write(self.ring_, reinterpret_cast<const char*>(&a), sizeof a);
        }
        sem_post(&self.wake_);
        return 0;
    }

    // The input thread: hands each message read to the handler, in order, until closed.
    void deliver() {
        for (;;) {
            while (sem_wait(&wake_) != 0 && errno == EINTR) {
            }
            Arrived a;
            while (jack_ringbuffer_read_space(ring_) >= sizeof a) {
                jack_ringbuffer_read(ring_, reinterpret_cast<char*>(&a), sizeof a);
                MidiMessage message;
                message.arrivedNs = a.arrivedNs;
                message.seconds = double(a.arrivedNs - openNs_) * 1e-9;
                message.size = a.size;
                std::copy(a.bytes, a.bytes + a.size, message.bytes);
                handler_(message);
            }
            if (quit_.load()) return;
        }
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

    jack_client_t* client_;
    jack_port_t* input_ = nullptr;           // set by open before the client runs
    bool active_ = false;                    // main thread
    MidiHandler handler_;                    // set by open before the client runs; called by the input thread
    MidiNotice notice_;
    int64_t openNs_ = 0;                     // steady-clock time of open
    jack_ringbuffer_t* ring_;                // written by the process thread, read by the input thread
    sem_t wake_;                             // posted by the process thread after each period's events
    std::thread reader_;                     // the input thread
    std::atomic<bool> quit_{false};          // set by close once the process thread has stopped
    bool anyHardware_ = false;               // no port asked for: every hardware port
    std::string wanted_;                     // the port asked for
    std::string described_;
    std::mutex followedMutex_;               // guards followed_ (main and watcher threads)
    std::vector<std::string> followed_;      // the ports connected to the input
    MidiPortWatcher watcher_;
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
