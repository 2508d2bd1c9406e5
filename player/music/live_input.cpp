// The live show's input.
#include "player/music/live_input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "player/music/band_state.h"
#include "player/music/part_filter.h"

std::atomic<int16_t> liveShow{0};
std::atomic<int16_t> liveShowStarted{0};
std::atomic<int16_t> liveInputTaken{0};

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The queue and key row where the band shows note n of the channel, or null.
void locateOnBand(TakenMessage& m, uint32_t channel, int note) {
    const int kind = channelKindTable[channel].load(std::memory_order_relaxed);
    const int row = keyRowOf(kind, note);
    if (row < 0) return;
    if (kind == KindDrumKit) {
        // The drum kit has one queue for whichever channel plays it; the other kinds go through
        // their array's channel map to the instance showing this channel.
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
    // The log is handed over before the release store, so an input thread that acquires the
    // pointer finds it already in place. With null, play() refuses every message.
    if (performance) performance->setSynthDelayLog(synthDelays_.get());
    performance_.store(performance, std::memory_order_release);
}

bool LiveInput::open(MidiInput& input, const std::string& port, std::string& error) {
    MidiReceiver receiver;
    // Both callbacks capture this, so the object must stay in place for as long as the input can
    // call them.
    receiver.message = [this](const MidiMessage& message) { take(message); };
    receiver.sourceEnded = [this](int source, double seconds) { endSource(source, seconds); };
    receiver.notice = [](const std::string& news) { std::fprintf(stderr, "korvane: %s\n", news.c_str()); };
    if (!input.open(port, std::move(receiver), error)) return false;
    stampOriginNs_.store(input.stampOriginNs(), std::memory_order_relaxed);
    return true;
}

void LiveInput::take(const MidiMessage& message) {
    if (liveInputTaken.load(std::memory_order_relaxed) != 1 || message.size < 1) return;
    const uint8_t status = message.bytes[0];
    // Only channel messages (0x80 to 0xEF) pass; system messages and stray data bytes are dropped.
    if (status < 0x80 || status >= 0xF0) return;
    TakenMessage m;
    m.seconds = message.seconds;
    m.arrivedNs = message.arrivedNs;
    m.size = std::min(message.size, 3);
    for (int i = 0; i < 3; ++i) m.bytes[i] = message.bytes[i];
    if (songClock_) {
        // Runs before followHolds, so holds are noted under the channel the message was moved to,
        // the one endSource must later release.
        if (!keyboardMessageForPart(m.bytes, m.size, part_)) return;
        m.seconds = songSecondsOf(message, m.passSeconds);
        // Read after songSecondsOf, which has the clock follow the song's course up to this
        // message's arrival.
        m.pass = songClock_->stretch();
    }
    // Not played (a note-on while paused): not kept either.
    if (!play(m)) return;
    followHolds(std::clamp(message.source, 0, kMaxMidiSources - 1), m.bytes, m.size);
}

double LiveInput::songSecondsOf(const MidiMessage& message, double& passSeconds) {
    const int64_t stampNs = int64_t(message.seconds * 1e9);
    const int64_t origin = stampOriginNs_.load(std::memory_order_relaxed);
    // Without a known origin the smallest delay wins: stamp 2.000 s arriving at 102.010 gives
    // 100.010, then 3.000 arriving at 103.002 gives 100.002, which is used from then on.
    stampOffsetNs_ = origin != kNoStampOrigin ? origin : std::min(stampOffsetNs_, message.arrivedNs - stampNs);
    if (songClock_->follow(message.arrivedNs)) {
        Performance* performance = performance_.load(std::memory_order_acquire);
        bool pedal = false;
        for (int s = 0; s < kMaxMidiSources; ++s) pedal = pedal || holds_[size_t(s)].pedal[part_];
        // Goes straight to the performance rather than through play(), so the repeated pedal is
        // not counted, kept or recorded. take() plays the message itself only afterwards.
        if (pedal && performance) performance->playNow(uint8_t(0xB0 | part_), 64, 127);
    }
    return songClock_->secondsAt(stampNs + stampOffsetNs_, &passSeconds);
}

bool LiveInput::play(const TakenMessage& message) {
    Performance* performance = performance_.load(std::memory_order_acquire);
    if (!performance) return false;
    const uint8_t status = message.bytes[0];
    // Data bytes the message does not have go as 0. Counting, recording and keeping all follow
    // this call, so a refused message leaves no trace in them.
    if (performance->playNow(status, message.size > 1 ? message.bytes[1] : 0, message.size > 2 ? message.bytes[2] : 0,
                             message.arrivedNs) != S_OK)
        return false;
    TakenMessage m = message;
    const uint8_t type = status & 0xF0;
    if ((type == 0x80 || type == 0x90) && message.size == 3) locateOnBand(m, status & 0x0F, message.bytes[1] & 0x7F);
    taken_.fetch_add(1, std::memory_order_relaxed);
    // A note-on with velocity 0 is a note-off in MIDI, so it is not counted here, though it is
    // still located on the band.
    if (type == 0x90 && message.size == 3 && message.bytes[2] > 0) noteOns_.fetch_add(1, std::memory_order_relaxed);
    if (recording_) {
        // A looping song's passes follow one another in the recording.
        TimedMessage recorded = m;
        // In the second pass of a 60-second loop, a message at 5 s is recorded at 65 s, while the
        // kept copy stays at 5 with passSeconds 60.
        recorded.seconds += m.passSeconds;
        recording_->add(recorded);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Past the limit a message has still been played, counted and recorded; only this copy is left
    // out.
    if (kept_.size() < kKeptMessages) kept_.push_back(m);
    return true;
}

void LiveInput::followHolds(int source, const uint8_t* bytes, int size) {
    if (size < 3) return;
    const int channel = bytes[0] & 0x0F, key = bytes[1] & 0x7F, value = bytes[2] & 0x7F;
    Holds& holds = holds_[size_t(source)];
    switch (bytes[0] & 0xF0) {
    case 0x90: holds.note[channel][key] = value > 0; return;
    case 0x80: holds.note[channel][key] = false; return;
    case 0xB0: break;
    default: return;
    }
    // Controller 64 is the sustain pedal: 64 and above is down, 63 and below is up.
    if (key == 64) holds.pedal[channel] = value >= 64;
    // All sound off, all notes off: the channel's notes have ended, whichever source played them;
    // reset all controllers lets its pedal go.
    for (int s = 0; s < kMaxMidiSources; ++s) {
        if (key == 120 || key == 123)
            for (bool& note : holds_[size_t(s)].note[channel]) note = false;
        if (key == 121) holds_[size_t(s)].pedal[channel] = false;
    }
}

void LiveInput::endSource(int source, double seconds) {
    const int first = source == kEverySource ? 0 : std::clamp(source, 0, kMaxMidiSources - 1);
    const int last = source == kEverySource ? kMaxMidiSources - 1 : first;
    bool notes[16][128] = {};
    bool pedals[16] = {};
    for (int s = first; s <= last; ++s) {
        Holds& holds = holds_[size_t(s)];
        for (int c = 0; c < 16; ++c) {
            for (int n = 0; n < 128; ++n) {
                notes[c][n] = notes[c][n] || holds.note[c][n];
                // Cleared while being collected, so that the next pass finds only other sources'
                // holds. The note-offs below go to play() directly, without followHolds, so
                // nothing else would clear them.
                holds.note[c][n] = false;
            }
            pedals[c] = pedals[c] || holds.pedal[c];
            holds.pedal[c] = false;
        }
    }
    // What another source still holds stays.
    for (int s = 0; s < kMaxMidiSources; ++s) {
        const Holds& holds = holds_[size_t(s)];
        for (int c = 0; c < 16; ++c) {
            // If two sources hold key 60 on one channel and the first ends, no note-off is sent;
            // it goes out when the second one ends.
            for (int n = 0; n < 128; ++n) notes[c][n] = notes[c][n] && !holds.note[c][n];
            pedals[c] = pedals[c] && !holds.pedal[c];
        }
    }
    TakenMessage m;
    m.arrivedNs = steadyNs();
    m.seconds = seconds;
    if (songClock_) {
        songClock_->follow(m.arrivedNs);
        const int64_t origin = stampOriginNs_.load(std::memory_order_relaxed);
        const int64_t offset = origin != kNoStampOrigin ? origin : stampOffsetNs_;
        // INT64_MAX means no message has set the offset yet; adding to it would overflow, so the
        // present moment is used instead of the stamp.
        m.seconds = songClock_->secondsAt(offset == INT64_MAX ? m.arrivedNs : int64_t(seconds * 1e9) + offset,
                                          &m.passSeconds);
    }
    m.size = 3;
    // The notes first, then the pedals: a note the pedal held ends with its pedal.
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            if (notes[c][n]) {
                // The channel needs no moving in a play-along, since the holds were noted after
                // the move.
                m.bytes[0] = uint8_t(0x80 | c);
                m.bytes[1] = uint8_t(n);
                m.bytes[2] = 0;
                play(m);
            }
    for (int c = 0; c < 16; ++c)
        if (pedals[c]) {
            m.bytes[0] = uint8_t(0xB0 | c);
            m.bytes[1] = 64;
            m.bytes[2] = 0;
            play(m);
        }
}

std::vector<TakenMessage> LiveInput::kept() const {
    // The copy is made under the lock, so the caller can read it while the input thread goes on
    // appending.
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
}
