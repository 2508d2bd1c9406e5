// The recording of a live show, written as it goes.
#include "player/music/live_recording.h"

#include <algorithm>
#include <cmath>

#include "tools/compose/midi_writer.h"

namespace {
constexpr double kTicksPerSecond = kRecordingTicksPerQuarter * kRecordingBeatsPerMinute / 60.0;
// How far back a song time must go for a new take (less is taken as the time before it).
constexpr double kTakeBackSeconds = 0.1;
constexpr size_t kMaxWaiting = 64 * 1024;             // bytes kept before they are written anyway

// Data bytes of a channel message by its status.
int dataBytes(uint8_t status) {
    const uint8_t type = status & 0xF0;
    return type == 0xC0 || type == 0xD0 ? 1 : 2;
}
// A message longer than it needs still passes, because add writes only the bytes the status calls
// for. System messages, 0xF0 and up, are left out here.
bool wholeChannelMessage(const TimedMessage& m) {
    return m.size >= 1 && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0 && m.size >= 1 + dataBytes(m.bytes[0]);
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}
}  // namespace

bool RecordingWriter::open(const std::string& path, std::string& error, const RecordingTimeline& timeline) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeline_ = timeline;
    // The header's division field means ticks per quarter only while its top bit is clear, so the
    // value is held to 15 bits.
    timeline_.ticksPerQuarter = std::clamp(timeline.ticksPerQuarter, 1, 0x7FFF);
    if (timeline_.tempoMap.empty()) timeline_.tempoMap.push_back({0, kRecordingBeatsPerMinute});
    if (!file_.open(path, error)) return false;
    const int perQuarter = timeline_.ticksPerQuarter;
    // Format 1, two tracks, then the division. The track count sits at bytes 10 and 11, where
    // newTakeLocked overwrites it.
    std::vector<uint8_t> start = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, uint8_t(perQuarter >> 8), uint8_t(perQuarter & 0xFF)};
    // The tempo track: each tempo change at its tick.
    std::vector<uint8_t> tempos;
    uint32_t lastTick = 0;
    for (const TempoPoint& point : timeline_.tempoMap) {
        // Written as a negation so that a NaN tempo is skipped along with zero and negative ones,
        // before the division below.
        if (!(point.bpm > 0)) continue;
        const uint32_t tick = uint32_t(std::llround(std::max(0.0, double(point.time)) * perQuarter / kMusicTimePerQuarter));
        // A tempo event holds three bytes of microseconds per quarter: 120 bpm gives 500000.
        // Tempos below about 3.6 bpm are held at the largest value that fits.
        const uint32_t micros = uint32_t(std::clamp(std::lround(60e6 / point.bpm), 1L, 0xFFFFFFL));
        // A point earlier than the one before gets delta 0, since the unsigned difference would
        // wrap otherwise.
        putVariableLength(tempos, std::max(tick, lastTick) - lastTick);
        lastTick = std::max(tick, lastTick);
        const uint8_t tempo[] = {0xFF, 0x51, 3, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)};
        tempos.insert(tempos.end(), tempo, tempo + sizeof tempo);
    }
    const uint8_t endOfTrack[] = {0, 0xFF, 0x2F, 0};
    tempos.insert(tempos.end(), endOfTrack, endOfTrack + sizeof endOfTrack);
    const uint8_t tempoTag[] = {'M', 'T', 'r', 'k'};
    start.insert(start.end(), tempoTag, tempoTag + sizeof tempoTag);
    put32(start, uint32_t(tempos.size()));
    start.insert(start.end(), tempos.begin(), tempos.end());
    // Taken before the channel track's header is appended. With a single tempo point at time 0,
    // start holds 33 bytes here, so the length field is at byte 37.
    trackLengthAt_ = start.size() + 4;   // after the channel track's tag
    const uint8_t channelTrack[] = {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF};   // to the end of the file
    start.insert(start.end(), channelTrack, channelTrack + sizeof channelTrack);
    if (!file_.append(start.data(), start.size(), error)) {
        file_.discard();
        return false;
    }
    return true;
}

void RecordingWriter::add(const TimedMessage& m) {
    if (!wholeChannelMessage(m)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A song jumped back: what follows is a take of its own.
    if (timeline_.songTimes && started_ && m.seconds < lastSeconds_ - kTakeBackSeconds) newTakeLocked();
    if (timeline_.songTimes) {
        started_ = true;
        lastSeconds_ = m.seconds;
    }
    const double at = ticksAtLocked(m.seconds);
    // Rounds to the nearest tick, capped so that it fits 32 bits, and never goes below the last
    // event written.
    const uint32_t tick = std::max(lastTick_, uint32_t(std::min(at + 0.5, 4.0e9)));
    // Note-offs that are due go out first, so that the events stay in tick order.
    writeDeferredLocked(tick);
    for (int c = 0; c < 16; ++c)
        if (pendingPedal_[c]) {
            const uint8_t down[3] = {uint8_t(0xB0 | c), 64, 127};
            writeLocked(tick, down, 3);
            pendingPedal_[c] = false;
        }
    const int channel = m.bytes[0] & 0x0F;
    const uint8_t type = m.bytes[0] & 0xF0;
    // A data byte with its top bit set would be read back as a status byte, so the bit is cleared.
    const uint8_t bytes[3] = {m.bytes[0], uint8_t(m.bytes[1] & 0x7F), uint8_t(m.bytes[2] & 0x7F)};
    const int size = 1 + dataBytes(m.bytes[0]);
    const int key = bytes[1];
    ++messages_;
    if (type == 0x90 && bytes[2] > 0) {
        sounding_[channel][key] = true;
        began_[channel][key] = tick;
    } else if (type == 0x80 || type == 0x90) {
        // A note-on and its note-off both at tick 960 put the note-off at 961. It waits in
        // deferred_ because other messages may still come at 960, and the key is marked silent so
        // that closing the track does not end it twice.
        if (sounding_[channel][key] && began_[channel][key] == tick) {
            deferred_.push_back({tick + 1, {bytes[0], bytes[1], bytes[2]}});
            sounding_[channel][key] = false;
            return;
        }
        sounding_[channel][key] = false;
    } else if (type == 0xB0 && key == 64) {
        pedal_[channel] = bytes[2] >= 64;
    }
    writeLocked(tick, bytes, size);
    if (buffer_.size() >= kMaxWaiting) writeOutLocked();
}

double RecordingWriter::ticksAtLocked(double seconds) {
    if (timeline_.songTimes) {
        // Seconds of the song: its music time by its tempo map, in the file's ticks.
        const double music = timeAtSeconds(timeline_.tempoMap, seconds);
        return music * timeline_.ticksPerQuarter / kMusicTimePerQuarter;
    }
    // The first time stamp becomes tick 0. With a first message at 5.0 s, one at 5.5 s lands on
    // tick 480.
    if (!started_) {
        first_ = seconds;
        started_ = true;
    }
    return std::max(0.0, seconds - first_) * kTicksPerSecond;
}

// Needs tick to be no less than lastTick_, because the delta is unsigned. The delta's bytes count
// in trackBytes_ too, which later becomes the track's length.
void RecordingWriter::writeLocked(uint32_t tick, const uint8_t* bytes, int size) {
    const size_t before = buffer_.size();
    putVariableLength(buffer_, tick - lastTick_);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    trackBytes_ += buffer_.size() - before;
    lastTick_ = tick;
}

// Writes the note-offs due by until and moves the rest to the front in their order. One waiting
// for 961 stays when a message comes at 960, and goes out ahead of a message at 961.
void RecordingWriter::writeDeferredLocked(uint32_t until) {
    size_t kept = 0;
    for (const Deferred& d : deferred_) {
        if (d.tick <= until)
            writeLocked(std::max(d.tick, lastTick_), d.bytes, 3);
        else
            deferred_[kept++] = d;
    }
    deferred_.resize(kept);
}

void RecordingWriter::writeOutLocked() {
    if (buffer_.empty() || !file_.isOpen()) return;
    std::string error;
    // Only the first failure's reason is kept. The buffer is emptied either way, so that a failing
    // disk does not make memory grow.
    if (!file_.append(buffer_.data(), buffer_.size(), error) && error_.empty()) error_ = error;
    buffer_.clear();
}

bool RecordingWriter::flush(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeOutLocked();
    // The error stays: once a write has failed, each later flush returns false with the same
    // reason.
    error = error_;
    return error_.empty();
}

bool RecordingWriter::finish(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.isOpen()) {
        error = error_.empty() ? file_.path() + ": the recording was not started" : error_;
        return false;
    }
    closeTrackLocked();
    if (error_.empty()) file_.finish(error_);
    error = error_;
    return error_.empty();
}

void RecordingWriter::newTakeLocked() {
    bool pedals[16];
    // closeTrackLocked clears pedal_, so the held pedals are copied before it runs.
    std::copy(std::begin(pedal_), std::end(pedal_), pedals);
    closeTrackLocked();
    // The new track's tag follows the closed track; its length says "to the end of the file" until
    // it is closed, and the header counts it.
    const uint64_t tagAt = trackLengthAt_ + 4 + trackBytes_;
    const uint8_t channelTrack[] = {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF};
    // Goes straight into the buffer, not through writeLocked: a track header has no delta time and
    // does not count in a track's length.
    buffer_.insert(buffer_.end(), channelTrack, channelTrack + sizeof channelTrack);
    writeOutLocked();
    trackLengthAt_ = size_t(tagAt + 4);
    trackBytes_ = 0;
    lastTick_ = 0;
    ++tracks_;
    const uint8_t count[2] = {uint8_t(tracks_ >> 8), uint8_t(tracks_)};
    if (error_.empty()) file_.writeAt(10, count, sizeof count, error_);
    // The pedal as it stands goes on in the new take, from its first message.
    for (int c = 0; c < 16; ++c)
        if (pedals[c]) {
            pedal_[c] = true;
            pendingPedal_[c] = true;
        }
}

void RecordingWriter::closeTrackLocked() {
    writeDeferredLocked(UINT32_MAX);
    const uint32_t end = lastTick_;
    for (int c = 0; c < 16; ++c) {
        for (int n = 0; n < 128; ++n)
            if (sounding_[c][n]) {
                const uint8_t off[3] = {uint8_t(0x80 | c), uint8_t(n), 0};
                writeLocked(std::max(end, began_[c][n] + 1), off, 3);
                sounding_[c][n] = false;
            }
        // A pedal still pending has no pedal-down in this track, so it gets no pedal-up either.
        if (pedal_[c] && !pendingPedal_[c]) {
            const uint8_t up[3] = {uint8_t(0xB0 | c), 64, 0};
            writeLocked(lastTick_, up, 3);
        }
        pedal_[c] = pendingPedal_[c] = false;
    }
    const uint8_t endOfTrack[3] = {0xFF, 0x2F, 0};
    writeLocked(lastTick_, endOfTrack, 3);
    // The events go out before the length is filled in. If that write fails, error_ is set and the
    // length keeps saying "to the end of the file".
    writeOutLocked();
    std::vector<uint8_t> length;
    put32(length, uint32_t(std::min<uint64_t>(trackBytes_, UINT32_MAX)));
    if (error_.empty()) file_.writeAt(trackLengthAt_, length.data(), length.size(), error_);
}

uint64_t RecordingWriter::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void RecordingWriter::discard() {
    std::lock_guard<std::mutex> lock(mutex_);
    file_.discard();
}
