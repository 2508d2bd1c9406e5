// The live MIDI input on a JACK server, through JACK's own MIDI ports: one client "Korvane" with
// the virtual input port "Korvane" (source 0), for clients that connect themselves, and one input
// port per followed port ("in 1", "in 2"...: sources 1, 2...), so that each message says where it
// came from and a keyboard that leaves ends only its own notes. A client that connected itself to
// the virtual input cannot be told from another: when any leaves, every note of the virtual input
// ends.
//
// The server's process thread only copies each period's events into a ring buffer, in the order of
// their times across the ports, and wakes the input thread, which hands them on in order. So the
// receiver's work (a new instrument made for a channel's first note) never makes the process
// thread late. An event's time is the period's start by JACK's clock (jack_get_cycle_times, right
// even when the cycle itself came late) plus its frame offset, so notes inside one period keep
// their distance. A message that finds the ring full is counted, and every note held through the
// input ends after the messages before it (that one may have been a note-off). A connection to
// one of the ports that breaks (its client or port gone) ends what that port held; the server
// stopping ends everything, and the show goes on silent. A watcher thread connects the followed
// ports that come (back) and reports those that went away.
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
#include <cstdlib>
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
    int64_t atNs;        // its time by JACK's clock, since the input was opened
    int64_t arrivedNs;   // steady clock when the process thread read it
    uint8_t source;
    uint8_t size;
    uint8_t bytes[3];
};
// Messages the ring holds: a JACK MIDI port's buffer takes at most about 2,700 messages a period
// (32 KB, whatever the period and rate), so this is a dozen full periods.
// $KORVANE_LIVE_RING sets another number (at least 16), to see what a full ring does.
constexpr size_t kRingMessages = 1 << 15;

size_t ringMessages() {
    const char* asked = std::getenv("KORVANE_LIVE_RING");
    if (!asked) return kRingMessages;
    const long n = std::atol(asked);
    return size_t(std::clamp(n, 16L, 1L << 22));
}

class JackMidiInput final : public MidiInput {
public:
    explicit JackMidiInput(jack_client_t* client)
        : client_(client), ring_(jack_ringbuffer_create(ringMessages() * sizeof(Arrived))) {
        sem_init(&wake_, 0, 0);
        for (auto& port : ports_) port.store(nullptr);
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
        if (serverGone_.load()) return names;
        const char** found = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!found) return names;
        for (const char** p = found; *p; ++p) names.emplace_back(*p);
        jack_free(found);
        return names;
    }

    bool open(const std::string& port, MidiReceiver receiver, std::string& error) override {
        receiver_ = std::move(receiver);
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
        jack_port_t* virtualInput =
            jack_port_register(client_, kVirtualInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!virtualInput) {
            error = std::string("the MIDI input '") + kVirtualInputName + "' could not be made on the JACK";
            return false;
        }
        ports_[0].store(virtualInput);
        portNames_.push_back(kVirtualInputName);
        portCount_.store(1, std::memory_order_release);
        if (!ring_) {
            error = "no memory for the MIDI input's buffer";
            return false;
        }
        jack_set_process_callback(client_, &JackMidiInput::process, this);
        jack_set_port_connect_callback(client_, &JackMidiInput::connectionChanged, this);
        jack_on_info_shutdown(client_, &JackMidiInput::serverStopped, this);
        openUs_ = jack_get_time();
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
        watcher_.start([this] {
            if (!serverGone_.load()) connectPorts(ports(), true);
        });
        return true;
    }

    std::string describe() const override { return described_; }

    void close() override {
        watcher_.stop();
        if (active_) {
            if (!serverGone_.load()) jack_deactivate(client_);   // the process thread has returned for good
            quit_.store(true);
            sem_post(&wake_);
            reader_.join();   // what was read is handed over first
            active_ = false;
        }
    }

    uint64_t lost() const override { return lost_.load(); }

private:
    // The server's process thread: every event of the period, in the order of their frames across
    // the ports, into the ring buffer.
    static int process(jack_nframes_t frames, void* user) {
        auto& self = *static_cast<JackMidiInput*>(user);
        const int count = self.portCount_.load(std::memory_order_acquire);
        void* buffers[kMaxMidiSources];
        uint32_t next[kMaxMidiSources], events[kMaxMidiSources];
        jack_midi_event_t head[kMaxMidiSources];
        bool any = false;
        for (int p = 0; p < count; ++p) {
            buffers[p] = jack_port_get_buffer(self.ports_[p].load(std::memory_order_relaxed), frames);
            events[p] = buffers[p] ? jack_midi_get_event_count(buffers[p]) : 0;
            next[p] = 0;
            any = any || events[p] > 0;
        }
        if (!any) return 0;
        // The period's start and length by JACK's clock; without them, the clock now (the
        // period's messages then share one time).
        const int64_t now = steadyNs();
        jack_nframes_t cycleFrame;
        jack_time_t cycleUs, nextUs;
        float periodUs;
        int64_t startNs = now - self.openNs_, lengthNs = 0;
        if (jack_get_cycle_times(self.client_, &cycleFrame, &cycleUs, &nextUs, &periodUs) == 0 && nextUs > cycleUs) {
            startNs = int64_t(cycleUs - self.openUs_) * 1000;
            lengthNs = int64_t(nextUs - cycleUs) * 1000;
        }
        auto fetch = [&](int p) {
            while (next[p] < events[p]) {
                if (jack_midi_event_get(&head[p], buffers[p], next[p]++) == 0) return true;
            }
            head[p].buffer = nullptr;
            return false;
        };
        for (int p = 0; p < count; ++p)
            if (events[p] == 0 || !fetch(p)) head[p].buffer = nullptr;
        for (;;) {
            int p = -1;
            for (int q = 0; q < count; ++q)
                if (head[q].buffer && (p < 0 || head[q].time < head[p].time)) p = q;
            if (p < 0) break;
            const jack_midi_event_t& event = head[p];
            if (event.size >= 1 && event.size <= 3 && event.buffer[0] >= 0x80 && event.buffer[0] < 0xF0) {
                Arrived a{startNs + int64_t(event.time) * lengthNs / int64_t(frames), now, uint8_t(p),
                          uint8_t(event.size), {}};
                std::copy(event.buffer, event.buffer + event.size, a.bytes);
                if (jack_ringbuffer_write_space(self.ring_) < sizeof a)
                    self.lost_.fetch_add(1, std::memory_order_relaxed);   // the input thread is behind
                else
                    jack_ringbuffer_write(self.ring_, reinterpret_cast<const char*>(&a), sizeof a);
            }
            fetch(p);
        }
        sem_post(&self.wake_);
        return 0;
    }

    // JACK's notification thread: a connection to one of the ports broke (a client or port that
    // left, or a disconnection): what came through that port ends.
    static void connectionChanged(jack_port_id_t a, jack_port_id_t b, int connect, void* user) {
        if (connect) return;
        auto& self = *static_cast<JackMidiInput*>(user);
        const jack_port_t* from = jack_port_by_id(self.client_, a);
        const jack_port_t* to = jack_port_by_id(self.client_, b);
        const int count = self.portCount_.load(std::memory_order_acquire);
        for (int p = 0; p < count; ++p) {
            const jack_port_t* port = self.ports_[p].load(std::memory_order_relaxed);
            if (port == from || port == to) self.endSource(p);
        }
    }

    // A thread of JACK's: the server stopped.
    static void serverStopped(jack_status_t, const char*, void* user) {
        auto& self = *static_cast<JackMidiInput*>(user);
        self.serverGone_.store(true);
        sem_post(&self.wake_);
    }

    // Asks the input thread to end what source holds, after the messages read so far.
    void endSource(int source) {
        {
            std::lock_guard<std::mutex> lock(endedMutex_);
            ended_.push_back(source);
        }
        sem_post(&wake_);
    }

    // JACK's clock and the steady one are both the system's monotonic clock, read together at open.
    int64_t stampOriginNs() const override { return openNs_; }
    double secondsNow() const { return double(jack_get_time() - openUs_) * 1e-6; }

    // The input thread: hands each message read to the receiver, in order, then what ended, until
    // closed.
    void deliver() {
        for (;;) {
            while (sem_wait(&wake_) != 0 && errno == EINTR) {
            }
            std::vector<int> ended;   // taken first: a source's messages were read before it ended
            {
                std::lock_guard<std::mutex> lock(endedMutex_);
                ended.swap(ended_);
            }
            Arrived a;
            while (jack_ringbuffer_read_space(ring_) >= sizeof a) {
                jack_ringbuffer_read(ring_, reinterpret_cast<char*>(&a), sizeof a);
                MidiMessage message;
                message.arrivedNs = a.arrivedNs;
                message.seconds = double(a.atNs) * 1e-9;
                message.size = a.size;
                message.source = a.source;
                std::copy(a.bytes, a.bytes + a.size, message.bytes);
                if (receiver_.message) receiver_.message(message);
            }
            const uint64_t lost = lost_.load();
            if (lost != lostSeen_) {
                if (lostSeen_ == 0 && receiver_.notice)
                    receiver_.notice("MIDI messages are being lost: the input could not keep up; every held note was ended");
                lostSeen_ = lost;
                ended.push_back(kEverySource);
            }
            if (serverGone_.load() && !goneSeen_) {
                goneSeen_ = true;
                if (receiver_.notice)
                    receiver_.notice("the JACK server has stopped: the MIDI input has ended, and the show goes on silent");
                ended.push_back(kEverySource);
            }
            if (receiver_.sourceEnded)
                for (int source : ended) receiver_.sourceEnded(source, secondsNow());
            if (quit_.load()) return;
        }
    }

    bool isFollowed(const std::string& name) {
        std::lock_guard<std::mutex> lock(followedMutex_);
        return std::find(followed_.begin(), followed_.end(), name) != followed_.end();
    }

    // The input port (and source) of a followed port: its own from the first time it came, so that
    // a port that comes back is the same source; the last is shared when there are more.
    int portFor(const std::string& name) {
        std::lock_guard<std::mutex> lock(followedMutex_);
        for (size_t p = 1; p < portNames_.size(); ++p)
            if (portNames_[p] == name) return int(p);
        const int count = portCount_.load(std::memory_order_relaxed);
        if (count >= kMaxMidiSources) return kMaxMidiSources - 1;
        const std::string own = "in " + std::to_string(count);
        jack_port_t* port = jack_port_register(client_, own.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!port) return -1;
        ports_[count].store(port, std::memory_order_relaxed);
        portNames_.push_back(name);
        portCount_.store(count + 1, std::memory_order_release);
        return count;
    }

    // Connects the ports this input follows that are there and not yet connected (reporting those
    // that came back when `again`), and forgets those that went away (reporting them, and ending
    // what they held).
    void connectPorts(const std::vector<std::string>& names, bool again) {
        for (const std::string& name : names) {
            const bool follow = anyHardware_ ? isHardwarePort(name) : name == wanted_;
            if (!follow || isFollowed(name)) continue;
            const int port = portFor(name);
            if (port < 0) continue;
            const int result = jack_connect(client_, name.c_str(), jack_port_name(ports_[port].load()));
            if (result != 0 && result != EEXIST) continue;
            if (again && receiver_.notice) receiver_.notice("MIDI input '" + name + "' connected");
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
        for (const std::string& name : gone) {
            if (receiver_.notice) receiver_.notice("MIDI input '" + name + "' is gone; the show goes on");
            endSource(portFor(name));   // ended already when its connection broke; again is harmless
        }
    }

    jack_client_t* client_;
    // The input ports by source: written by open and the watcher thread (portFor), read by the
    // process and notification threads up to portCount_.
    std::atomic<jack_port_t*> ports_[kMaxMidiSources];
    std::atomic<int> portCount_{0};
    std::vector<std::string> portNames_;     // the followed port of each input port (followedMutex_)
    bool active_ = false;                    // main thread
    MidiReceiver receiver_;                  // set by open before the client runs; called by the input thread
    jack_time_t openUs_ = 0;                 // JACK's clock at open
    int64_t openNs_ = 0;                     // steady-clock time of open
    jack_ringbuffer_t* ring_;                // written by the process thread, read by the input thread
    std::atomic<uint64_t> lost_{0};          // messages the ring had no room for (process thread)
    uint64_t lostSeen_ = 0;                  // input thread
    std::atomic<bool> serverGone_{false};    // set by JACK's thread when the server stopped
    bool goneSeen_ = false;                  // input thread
    sem_t wake_;                             // posted after each period's events and each news
    std::mutex endedMutex_;                  // guards ended_
    std::vector<int> ended_;                 // sources to end (notification and watcher threads)
    std::thread reader_;                     // the input thread
    std::atomic<bool> quit_{false};          // set by close once the process thread has stopped
    bool anyHardware_ = false;               // no port asked for: every hardware port
    std::string wanted_;                     // the port asked for
    std::string described_;
    std::mutex followedMutex_;               // guards followed_ and portNames_ (main and watcher threads)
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
