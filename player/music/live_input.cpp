// The live show's input.
#include "player/music/live_input.h"

#include <cstdio>

#include "player/music/band_state.h"

std::atomic<int16_t> liveShow{0};
std::atomic<int16_t> liveShowStarted{0};
std::atomic<int16_t> liveInputTaken{0};

namespace {
// The queue and key row where the band shows note n of the channel, or null.
void locateOnBand(TakenMessage& m, uint32_t channel, int note) {
    const int kind = channelKindTable[channel].load(std::memory_order_relaxed);
    const int row = keyRowOf(kind, note);
    if (row < 0) return;
    if (kind == KindDrumKit) {
        m.bandQueue = &drumQueue.rowFlags;
        m.bandRow = row;
        return;
    }
    InstanceArrayBase* array = instanceArrayOf(kind);
    if (!array) return;
    const int index = array->channelMap[channel].load(std::memory_order_relaxed);
    if (index < 0 || index >= array->count()) return;
    const NoteQueueView queue = array->queue(index);
    if (row >= queue.rows) return;
    m.bandQueue = queue.rowFlags;
    m.bandRow = row;
}
}  // namespace

void LiveInput::attach(Performance* performance) {
    if (performance) performance->setSynthDelayLog(synthDelays_.get());
    performance_.store(performance, std::memory_order_release);
}

bool LiveInput::open(MidiInput& input, const std::string& port, std::string& error) {
    return input.open(
        port, [this](const MidiMessage& message) { take(message); },
        [](const std::string& news) { std::fprintf(stderr, "korvane: %s\n", news.c_str()); }, error);
}

void LiveInput::take(const MidiMessage& message) {
    Performance* performance = performance_.load(std::memory_order_acquire);
    if (!performance || liveInputTaken.load(std::memory_order_relaxed) != 1 || message.size < 1) return;
    const uint8_t status = message.bytes[0];
    if (status < 0x80 || status >= 0xF0) return;
    // Not played (a note-on while paused): not kept either.
    if (performance->playNow(status, message.size > 1 ? message.bytes[1] : 0, message.size > 2 ? message.bytes[2] : 0,
                             message.arrivedNs) != S_OK)
        return;
    TakenMessage m;
    m.seconds = message.seconds;
    m.arrivedNs = message.arrivedNs;
    m.size = message.size;
    for (int i = 0; i < 3; ++i) m.bytes[i] = message.bytes[i];
    const uint8_t type = status & 0xF0;
    if ((type == 0x80 || type == 0x90) && message.size == 3) locateOnBand(m, status & 0x0F, message.bytes[1] & 0x7F);
    std::lock_guard<std::mutex> lock(mutex_);
    taken_.push_back(m);
}

std::vector<TakenMessage> LiveInput::taken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}
