// The live input's end-to-end tests: a real JACK server with its dummy driver, started and stopped
// by the test; the player taking its input in an unattended run; test keyboards of our own that
// play into it. Shared by the tests of tests/shell/live_*_test.cpp.
#pragma once

#include "platform/files.h"
#include "platform/process.h"
#include "tests/shell/quad_catalogue.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace live_test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    readWholeFile(path, bytes, error);
    return std::string(bytes.begin(), bytes.end());
}

// Waits up to limit for pred; true when it came.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The exit status of pid within limit, -2 when it did not end (it is then killed).
inline int waitEnd(int pid, std::chrono::milliseconds limit) {
    int result = -2;
    waitFor(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) != pid) return false;
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        limit);
    if (result == -2) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}

inline void quiet(const char*) {}

// Delays (or differences) of one kind: at least three in four within tight, every one within loose.
// The machine that runs the tests is shared: a moment without a processor (for the JACK server's
// cycle, the test client or the player) delays some messages by milliseconds, now and then by tens;
// a fault of the player's (a lost note-off, a tick of delay too many) misses them all.
inline void expectMostlyWithin(const std::vector<double>& values, double tight, double loose, const std::string& what) {
    ASSERT_FALSE(values.empty()) << what;
    int inside = 0;
    double worst = 0;
    std::string listing;
    for (double v : values) {
        if (std::abs(v) <= tight) ++inside;
        worst = std::max(worst, std::abs(v));
        listing += " " + std::to_string(std::lround(v * 10)) ;
    }
    EXPECT_GE(inside * 4, int(values.size()) * 3) << what << ": " << inside << " of " << values.size()
                                                   << " within " << tight << " ms; in 0.1 ms:" << listing;
    EXPECT_LE(worst, loose) << what << "; in 0.1 ms:" << listing;
    ::testing::Test::RecordProperty(what + "_worst_ms", std::to_string(worst));
}

inline bool jackAnswers() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("korvane-test-probe", JackNoStartServer, &status);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

// The test's keyboard: a JACK client with output ports of chosen names. Messages go through one
// ring buffer of whole records: sent now (in the server's next period, at its first frame) or at a
// frame of the keyboard's own timeline, which begins at the first period after begin(), so that
// messages land at chosen frames inside a period. A period takes what the port's buffer holds;
// the rest follows in the next.
class JackKeyboard {
public:
    explicit JackKeyboard(const std::string& name = "KorvaneTestKeyboard", std::vector<std::string> ports = {"out"}) {
        client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!client_) return;
        for (size_t p = 0; p < ports.size() && p < kPorts; ++p)
            ports_[p].store(jack_port_register(client_, ports[p].c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
        ring_ = jack_ringbuffer_create(1 << 21);
        jack_set_process_callback(client_, &JackKeyboard::process, this);
        if (!ports_[0].load() || !ring_ || jack_activate(client_) != 0) close();
    }
    ~JackKeyboard() { close(); }
    bool ready() const { return client_ != nullptr; }
    // Connects output port to the input port whose name contains `part`; false when there is none.
    bool connectTo(const std::string& part, int port = 0) {
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        bool done = false;
        for (const char** p = ports; p && *p && !done; ++p)
            if (std::string(*p).find(part) != std::string::npos)
                done = jack_connect(client_, jack_port_name(ports_[port].load()), *p) == 0;
        if (ports) jack_free(ports);
        return done;
    }
    bool connected(int port = 0) const { return ports_[port].load() && jack_port_connected(ports_[port].load()) > 0; }
    // Sends in the next period.
    void send(const std::vector<unsigned char>& bytes, int port = 0) { queue(-1, bytes, port); }
    // Sends at frame of the timeline (frames in the order of the calls).
    void at(int64_t frame, const std::vector<unsigned char>& bytes, int port = 0) { queue(frame, bytes, port); }
    // Begins the timeline at the next period.
    void begin() { beginAsked_.store(true); }
    // True once every message queued was sent.
    bool sent() const { return jack_ringbuffer_read_space(ring_) == 0; }
    // The port leaves (its client stays).
    void removePort(int port) {
        jack_port_t* leaving = ports_[port].exchange(nullptr);
        const int cycle = cycles_.load();
        waitFor([&] { return cycles_.load() > cycle + 1; }, std::chrono::milliseconds(2000));
        jack_port_unregister(client_, leaving);
    }
    void close() {
        if (client_) jack_client_close(client_);
        if (ring_) jack_ringbuffer_free(ring_);
        client_ = nullptr;
        ring_ = nullptr;
    }

private:
    static constexpr size_t kPorts = 4;
    struct Record {
        int64_t frame;   // on the timeline, -1: now
        uint8_t port, size, bytes[3];
    };
    void queue(int64_t frame, const std::vector<unsigned char>& bytes, int port) {
        Record r{frame, uint8_t(port), uint8_t(std::min<size_t>(bytes.size(), 3)), {}};
        std::copy(bytes.begin(), bytes.begin() + r.size, r.bytes);
        while (jack_ringbuffer_write_space(ring_) < sizeof r) std::this_thread::sleep_for(1ms);   // a long show
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&r), sizeof r);
    }
    static int process(jack_nframes_t frames, void* user) {
        auto& self = *static_cast<JackKeyboard*>(user);
        void* buffers[kPorts] = {};
        for (size_t p = 0; p < kPorts; ++p)
            if (jack_port_t* port = self.ports_[p].load()) {
                buffers[p] = jack_port_get_buffer(port, frames);
                jack_midi_clear_buffer(buffers[p]);
            }
        const int64_t cycle = jack_last_frame_time(self.client_);
        if (self.beginAsked_.load() && self.base_ < 0) self.base_ = cycle;
        Record r;
        while (jack_ringbuffer_peek(self.ring_, reinterpret_cast<char*>(&r), sizeof r) == sizeof r) {
            int64_t offset = 0;
            if (r.frame >= 0) {
                if (self.base_ < 0) break;
                offset = std::max<int64_t>(0, self.base_ + r.frame - cycle);
                if (offset >= int64_t(frames)) break;
            }
            void* buffer = r.port < kPorts ? buffers[r.port] : nullptr;
            if (buffer && jack_midi_max_event_size(buffer) < r.size) break;   // full: the next period
            jack_ringbuffer_read_advance(self.ring_, sizeof r);
            if (buffer) jack_midi_event_write(buffer, jack_nframes_t(offset), r.bytes, r.size);
        }
        self.cycles_.fetch_add(1);
        return 0;
    }
    jack_client_t* client_ = nullptr;
    std::atomic<jack_port_t*> ports_[kPorts] = {};
    jack_ringbuffer_t* ring_ = nullptr;
    std::atomic<bool> beginAsked_{false};
    int64_t base_ = -1;   // the timeline's first frame (process thread)
    std::atomic<int> cycles_{0};
};

// A line of the player's live dump.
struct DumpLine {
    std::string what;   // in, start, end
    double ms = 0;
    double seconds = 0;   // "in": the input's time stamp
    int status = 0, data1 = 0, data2 = 0;
    std::string queue;
    int row = -1;
};

inline std::vector<DumpLine> readDump(const std::string& path) {
    std::vector<DumpLine> lines;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        DumpLine d;
        words >> d.what >> d.ms;
        if (d.what == "in") {
            std::string status;
            words >> d.seconds >> status >> d.data1 >> d.data2 >> d.queue >> d.row;
            d.status = std::stoi(status, nullptr, 16);
        } else {
            words >> d.queue >> d.row;
        }
        lines.push_back(d);
    }
    return lines;
}

class LiveJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = (fs::path(::testing::TempDir()) / ("live_input_test-" + std::to_string(getpid()))).lexically_normal().string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(std::string(KORVANE_BIN_DIR) + "/korvane", dir + "/korvane");
        const uint8_t settings[14] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};   // a window, 160 x 120
        std::string error;
        ASSERT_TRUE(writeWholeFile(dir + "/ZRC.cfg", settings, sizeof settings, error)) << error;
        ASSERT_TRUE(writeArchive(dir + "/Korvane.ZRC", catalogueOfQuads(), error)) << error;
        // A server of our own name, so that nothing else on the machine meets it.
        server = "korvane-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
    }
    void TearDown() override {
        if (player > 0) waitEnd(player, 1ms);
        stopServer();
        fs::remove_all(dir);
    }
    void startServer(int rate = 48000, int period = 64) {
        // Realtime where the machine allows it (else the server says so and runs without): a server
        // that is not, on a busy machine, runs clients late now and then, and a late client's
        // messages of that period are lost.
        SpawnResult run = spawnProgram("/bin/sh", {"-c", "exec jackd -R -P 70 -n '" + server +
                                                             "' -d dummy -r " + std::to_string(rate) + " -p " + std::to_string(period) + " >'" + dir + "/jackd.log' 2>&1"});
        ASSERT_TRUE(run.started) << run.error;
        jackd = run.pid;
        ASSERT_TRUE(waitFor(jackAnswers, 20s)) << readText(dir + "/jackd.log");
    }
    void stopServer() {
        if (jackd <= 0) return;
        kill(jackd, SIGTERM);
        EXPECT_NE(waitEnd(jackd, 10s), -2) << "jackd did not stop";
        jackd = -1;
    }
    int startPlayer(const std::string& args, const std::string& env = "") {
        SpawnResult run = spawnProgram(
            "/bin/sh", {"-c", env + " export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KORVANE_LIVE_DUMP='" + dir +
                                  "/dump'; exec '" + dir + "/korvane' --batch --window --size 160x120 --soundfont " +
                                  "/usr/share/sounds/sf2/TimGM6mb.sf2 " + args + " >'" + dir + "/out' 2>'" + dir +
                                  "/err'"});
        EXPECT_TRUE(run.started) << run.error;
        return run.pid;
    }
    // Waits until the player takes input.
    void waitUntilTaking() {
        ASSERT_TRUE(waitFor([&] { return readText(dir + "/err").find("live: taking input") != std::string::npos; }, 120s))
            << readText(dir + "/err");
    }
    // Ends the player as a user does (a signal); its exit status.
    int endPlayer() {
        kill(player, SIGTERM);
        const int status = waitEnd(player, 60s);
        player = -1;
        return status;
    }
    // Waits until the player takes input, then connects the test keyboard to its virtual input.
    void connectKeyboard(JackKeyboard& keyboard) {
        ASSERT_TRUE(keyboard.ready()) << "the test keyboard's JACK client did not start";
        ASSERT_NO_FATAL_FAILURE(waitUntilTaking());
        ASSERT_TRUE(keyboard.connectTo("Korvane:Korvane")) << "the player's virtual input is not there";
        // The connection is made in the server's next cycles.
        ASSERT_TRUE(waitFor([&] { return keyboard.connected(); }, 10s)) << "the keyboard was not connected";
        std::this_thread::sleep_for(300ms);
    }
    std::string dir, server;
    int jackd = -1, player = -1;
};

}  // namespace live_test
