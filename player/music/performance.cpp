// The performance: clocks, sequencer (delivery to the tool graph) and output at sample time.
#include "player/music/performance.h"

#include "player/music/song_chase.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
// Added before a floor or a due test and taken off before a ceil, so that a position of
// 767.99999999 counts as having reached 768 instead of slipping to the next sample or unit.
constexpr double kEpsilon = 1e-7;   // music-time slack for floating rounding at exact boundaries
// The time of a live message in the output queue: due at once, after what a pause or jump sent at
// INT32_MIN (the sound cut, the reset and the chase).
constexpr MUSIC_TIME kLiveDue = INT32_MIN + 1;

// Only differences of this clock mean anything, so an arrival time handed to playNow has to come
// from the same steady clock for the delay worked out in renderAudio to be right.
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Music position at sample s under a tempo, anchored at the last tempo change so that long runs
// add no rounding drift.
double positionAt(double anchorPos, double anchorSample, double bpm, double master, int64_t s) {
    // Beats per minute times units per beat over 60 gives units per second, then per sample. With
    // 768 units a beat, 120 bpm and a master tempo of 1, that is 1536 units a second.
    // unitsPerSampleLocked holds the same rate and has to change together with this line.
    return anchorPos + (double(s) - anchorSample) * (bpm * master * DMUS_PPQ) / (60.0 * Performance::kSampleRate);
}
}  // namespace

// ---- Tool graph -----------------------------------------------------------------------------

HRESULT ToolGraph::InsertTool(IDirectMusicTool* tool, const uint32_t*, uint32_t, int32_t index) {
    // A tool's media types are read once, here. If the size query fails, gives 0 or more than 64,
    // or the list can't be read, the entry keeps an empty list, which StampPMsg takes as a tool
    // for every message type.
    if (!tool) return E_POINTER;
    Entry entry{tool, {}};
    uint32_t size = 0;
    if (SUCCEEDED(tool->GetMediaTypeArraySize(&size)) && size > 0 && size <= 64) {
        entry.mediaTypes.resize(size);
        if (FAILED(tool->GetMediaTypes(entry.mediaTypes.data(), size))) entry.mediaTypes.clear();
    }
    // The graph holds its own reference to the tool from here on; the destructor gives it back.
    tool->AddRef();
    // A negative index, or one past the end, appends.
    if (index < 0 || size_t(index) > tools_.size()) index = int32_t(tools_.size());
    tools_.insert(tools_.begin() + index, std::move(entry));
    return S_OK;
}

// Points the message at the next tool that takes its type. The search starts at the first tool
// when pTool is null, else just after the current one: with tools A (notes), B (patches) and C
// (any type), a note stamped with A moves on to C. pTool left null means the way through the graph
// is over.
HRESULT ToolGraph::StampPMsg(DMUS_PMSG* message) {
    if (!message) return E_POINTER;
    size_t from = 0;
    if (message->pTool) {
        auto it = std::find_if(tools_.begin(), tools_.end(),
                               [&](const Entry& e) { return e.tool == message->pTool; });
        // A current tool that is no longer in the graph has no successor, so the message ends its
        // way instead of starting again from the first tool.
        from = it == tools_.end() ? tools_.size() : size_t(it - tools_.begin()) + 1;
    }
    message->pGraph = this;
    message->pTool = nullptr;
    for (size_t i = from; i < tools_.size(); ++i) {
        const auto& types = tools_[i].mediaTypes;
        if (types.empty() || std::find(types.begin(), types.end(), message->dwType) != types.end()) {
            message->pTool = tools_[i].tool;
            break;
        }
    }
    return S_OK;
}

ToolGraph::~ToolGraph() {
    for (Entry& e : tools_) e.tool->Release();
}

HRESULT AudioPath::GetObjectInPath(uint32_t, uint32_t stage, uint32_t, MusicGuid, uint32_t, MusicGuid iid,
                                   void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (stage != DMUS_PATH_PERFORMANCE_GRAPH || iid != IID_IDirectMusicGraph) return E_NOINTERFACE;
    *object = graph_;
    return S_OK;
}

// ---- Performance ----------------------------------------------------------------------------

// One segment playing (or waiting to play).
struct Performance::PlayState {
    // Shared, so that the segment and its events outlive the caller's own pointer while the state
    // is listed.
    std::shared_ptr<Segment> segment;
    uint64_t id = 0;
    // Negative when a jump lands deeper in the song than the clock has run: start is then the
    // landing time minus the song position.
    MUSIC_TIME start = 0;          // performance music time of the segment's time 0
    MUSIC_TIME stopAt = INT32_MAX; // set by a stop at the next beat
    size_t nextEvent = 0;          // first event not yet delivered to the tools
    // Rendered to its end (or its stop): nothing more is sent. Kept, and still reported as
    // playing, until the clock that GetTime reports has passed its end too.
    bool done = false;
    // Summed in 64 bits because start plus length can pass INT32_MAX; stopAt then brings the
    // result back into range.
    MUSIC_TIME end() const { return std::min<int64_t>(int64_t(start) + segment->length, stopAt); }
};

// A stamped message waiting for its time, as the synthesizer will take it.
struct Performance::Pending {
    enum Kind : uint8_t { NoteOn, NoteOff, Program, Channel, Tempo, AllOff, SoundOff, Reset };
    MUSIC_TIME time = 0;
    // Taken from the same counter as the play state ids. It breaks ties between equal times, so
    // messages due together go out in the order they were queued.
    uint64_t seq = 0;
    // The sound cuts and resets that the performance queues itself also keep 0, so dropping a
    // segment's output leaves them in place.
    uint64_t owner = 0;     // the play state that sent it (0 = live input)
    int64_t arrivedNs = 0;  // live input: when it arrived (steady clock), 0 = not measured
    double bpm = 0;
    Kind kind = NoteOn;
    uint8_t channel = 0, data1 = 0, data2 = 0, status = 0;
    // Heap order: the earliest (then the first sent) on top.
    bool operator>(const Pending& o) const { return time != o.time ? time > o.time : seq > o.seq; }
};

Performance::Performance() = default;

Performance::~Performance() { CloseDown(); }

// Sets up in a fixed order: the audio clock flag, the sequencer thread, then the driver, so that
// messages can already be prepared when the device first asks for sound. Without a driver nothing
// is started, and time moves only through advanceSamples and advanceTo.
HRESULT Performance::InitAudio(uint32_t, uint32_t, uint32_t, std::unique_ptr<AudioDriver> driver,
                               std::string* warning) {
    if (!driver) return S_OK;   // the manual clock
    audioClock_.store(true, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sequencerQuit_ = false;
    }
    sequencer_ = std::thread([this] { sequencerLoop(); });
    std::string note;
    bool ok = driver->open(*this, note);
    if (warning) *warning = note;
    if (!ok) {
        // The sequencer already runs at this point and has to be joined; the flag then returns the
        // performance to the manual clock.
        CloseDown();
        audioClock_.store(false, std::memory_order_relaxed);
        return E_FAIL;
    }
    heardLagFrames_.store(driver->latencyFrames(), std::memory_order_relaxed);
    driver_ = std::move(driver);
    return S_OK;
}

// The driver goes first so that the device stops asking for sound, then the sequencer, and only
// then are states and queue emptied. Each step checks what is there, so a second call, such as the
// destructor's, does no harm.
HRESULT Performance::CloseDown() {
    if (driver_) {
        driver_->close();
        driver_.reset();
    }
    if (sequencer_.joinable()) {
        {
            // Held just for the flag: the sequencer needs this mutex to finish its round, so
            // joining while holding it would hang.
            std::lock_guard<std::mutex> lock(mutex_);
            sequencerQuit_ = true;
        }
        sequencerWake_.notify_all();
        sequencer_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    states_.clear();
    publishPlayingLocked();
    output_.clear();
    if (synth_) synth_->allNotesOff();
    return S_OK;
}

void Performance::sequencerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!sequencerQuit_) {
        // deliverAhead locks the same mutex itself, and std::mutex can't be locked twice by one
        // thread.
        lock.unlock();
        deliverAhead();
        lock.lock();
        // The timeout drives the regular rounds; a notify merely brings the next one forward. A
        // notify that arrives while deliverAhead runs is lost, which costs at most these 10 ms.
        sequencerWake_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// The synthesizer is not owned. renderAudio copies the pointer under the lock but uses it after
// unlocking, so the former one must stay alive until a buffer in progress is done.
void Performance::setSynth(SynthSink* synth) {
    std::lock_guard<std::mutex> lock(mutex_);
    synth_ = synth;
}

double Performance::unitsPerSampleLocked() const {
    return bpm_ * masterTempo_ * DMUS_PPQ / (60.0 * kSampleRate);
}

void Performance::applyTempoLocked(MUSIC_TIME at, double bpm) {
    // Written as a negated test so that NaN is refused along with zero and negative tempos; the
    // old tempo then stays.
    if (!(bpm > 0) || !std::isfinite(bpm)) return;
    double ups = unitsPerSampleLocked();
    // On time means less than one sample late. At 0.5 units a sample, position 100.25 and a change
    // at 100, the anchor goes to 100, half a sample back; doubling the tempo then puts the
    // position at 100.5, as if the change had fallen between the samples.
    if (musicPos_ - at < ups + kEpsilon) {
        // On time: the change happened between the previous sample and this one; anchor the
        // clock exactly at the message's time.
        anchorPos_ = at;
        anchorSample_ = double(samplePos_) - (musicPos_ - at) / ups;
    } else {
        // A change that comes later than that takes effect from the present position, so the music
        // does not leap to where the new tempo would have brought it.
        anchorPos_ = musicPos_;
        anchorSample_ = double(samplePos_);
    }
    bpm_ = bpm;
    musicPos_ = positionAt(anchorPos_, anchorSample_, bpm_, masterTempo_, samplePos_);
}

// Has to run before bpm_ or masterTempo_ is set directly: otherwise the new rate would be applied
// to every sample since the old anchor and the position would jump.
void Performance::reanchorLocked() {
    anchorPos_ = musicPos_;
    anchorSample_ = double(samplePos_);
}

// How far ahead of the time heard a jump made now would begin: the heard time lags the rendered
// position, and PlaySegmentFrom adds its lead on top. With the manual clock there is neither lag
// nor lead, hence 0.
MUSIC_TIME Performance::jumpLeadUnits() {
    if (!audioClock_.load(std::memory_order_relaxed)) return 0;
    const MUSIC_TIME heard = musicTime();
    std::lock_guard<std::mutex> lock(mutex_);
    const double at = musicPos_ + kJumpLeadSeconds * kSampleRate * unitsPerSampleLocked();
    return MUSIC_TIME(std::clamp(std::ceil(at - heard), 0.0, double(INT32_MAX)));
}

// The same window that deliverAhead looks ahead by, at the present tempo, kept between 1 unit and
// kMaxPrepare.
MUSIC_TIME Performance::prepareUnits() {
    std::lock_guard<std::mutex> lock(mutex_);
    double units = kPrepareMs / 1000.0 * bpm_ / 60.0 * DMUS_PPQ * masterTempo_;
    return MUSIC_TIME(std::clamp(units, 1.0, double(kMaxPrepare)));
}

// With the manual clock this is the published position. With the audio clock it runs on from the
// last buffer's start by the wall time passed, stops at that buffer's end, and is set back by the
// device latency. It takes clockMutex_ alone, so it can be called while mutex_ is held.
HRESULT Performance::GetTime(REFERENCE_TIME* rtNow, MUSIC_TIME* mtNow) {
    std::lock_guard<std::mutex> lock(clockMutex_);
    double pos = publishedPos_;
    if (audioClock_.load(std::memory_order_relaxed) && publishedWallNs_ != 0) {
        double elapsed = double(steadyNanoseconds() - publishedWallNs_) * 1e-9;
        pos = std::min(publishedPos_ + std::max(0.0, elapsed) * publishedRate_, publishedEnd_);
        // The time heard: what the device still holds has not sounded yet.
        pos -= heardLagFrames_.load(std::memory_order_relaxed) * publishedRate_ / kSampleRate;
    }
    MUSIC_TIME t = MUSIC_TIME(std::floor(pos + kEpsilon));
    // A new buffer, a pause or a change of rate can put the estimate behind the last answer; the
    // time then stands still until the estimate catches up.
    if (t < lastReported_) t = lastReported_;
    lastReported_ = t;
    if (mtNow) *mtNow = t;
    // In units of 100 ns. It moves in whole buffers, without the wall clock estimate used for the
    // music time.
    if (rtNow) *rtNow = samplesRendered_.load(std::memory_order_relaxed) * 10000000 / kSampleRate;
    return S_OK;
}

MUSIC_TIME Performance::musicTime() {
    MUSIC_TIME t = 0;
    GetTime(nullptr, &t);
    return t;
}

// Adds the segment to whatever plays already; nothing is stopped. With DMUS_SEGF_SEGMENTEND it
// waits for the latest end among the listed states, otherwise it starts at the next whole unit,
// plus the lead under the audio clock.
HRESULT Performance::PlaySegmentEx(std::shared_ptr<Segment> segment, uint32_t flags, MUSIC_TIME) {
    if (!segment) return E_POINTER;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto state = std::make_unique<PlayState>();
        state->segment = std::move(segment);
        state->id = ++sequence_;
        double pos = musicPos_;
        // With the audio clock the sequencer needs a moment to hand the first messages over.
        if (audioClock_.load(std::memory_order_relaxed)) pos += kJumpLeadSeconds * kSampleRate * unitsPerSampleLocked();
        int64_t start = int64_t(std::ceil(pos - kEpsilon));
        if (flags & DMUS_SEGF_SEGMENTEND)
            for (const auto& s : states_) start = std::max<int64_t>(start, s->end());
        state->start = MUSIC_TIME(std::min<int64_t>(start, INT32_MAX));
        states_.push_back(std::move(state));
        publishPlayingLocked();
    }
    if (audioClock_.load(std::memory_order_relaxed))
        sequencerWake_.notify_all();
    else
        deliverAhead();
    return S_OK;
}

// Null stops every segment. With DMUS_SEGF_BEAT a segment that has begun runs on to its next beat
// and renderAudio ends it there; one still waiting to start, or already done, is removed at once
// like any other.
HRESULT Performance::Stop(const Segment* segment, MUSIC_TIME, uint32_t flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    MUSIC_TIME now = MUSIC_TIME(std::floor(musicPos_ + kEpsilon));
    bool silenced = false;
    for (auto it = states_.begin(); it != states_.end();) {
        PlayState& s = **it;
        if (segment && s.segment.get() != segment) { ++it; continue; }
        if ((flags & DMUS_SEGF_BEAT) && now >= s.start && !s.done) {
            // The next beat after now, counted from the segment's start.
            int64_t beat = int64_t(s.start) + (int64_t(now - s.start) / DMUS_PPQ + 1) * DMUS_PPQ;
            // From start 100 with 768 units a beat, now at 1000 gives beat 1636. Exactly on a
            // beat, at 868, it is also 1636, the one after. An earlier stop already set is kept.
            s.stopAt = MUSIC_TIME(std::min<int64_t>({beat, s.stopAt, INT32_MAX}));
            ++it;
            continue;
        }
        dropOutputLocked(s.id);
        it = states_.erase(it);
        silenced = true;
    }
    publishPlayingLocked();
    // The removed segments' queued note-offs are gone, so without this cut their sounding notes
    // would hang. It goes to the synthesizer as a whole, once for all removed segments.
    if (silenced) stopAllSoundLocked();
    return S_OK;
}

// Condenses the states into one atomic, so that IsPlaying(nullptr) needs no mutex_. It has to be
// called after each change to the list, to a done flag or to a stop time.
void Performance::publishPlayingLocked() {
    int64_t until = kNothingPlays;
    // The maximum works only while kPlayingOn lies above every possible end and kNothingPlays
    // below: one state still playing then wins whatever the order of the list.
    for (const auto& s : states_) until = s->done ? std::max(until, int64_t(s->end())) : kPlayingOn;
    playingUntil_.store(until, std::memory_order_release);
}

void Performance::dropOutputLocked(uint64_t owner) {
    output_.erase(std::remove_if(output_.begin(), output_.end(),
                                 [owner](const Pending& p) { return p.owner == owner; }),
                  output_.end());
    // Removing entries from the middle breaks the heap order, and the pops in renderAudio depend
    // on it.
    std::make_heap(output_.begin(), output_.end(), std::greater<Pending>());
}

void Performance::queueLocked(Pending p) {
    p.seq = ++sequence_;
    output_.push_back(p);
    std::push_heap(output_.begin(), output_.end(), std::greater<Pending>());
}

void Performance::stopAllSoundLocked() {
    Pending off;
    off.kind = Pending::AllOff;
    off.time = INT32_MIN;   // at once, before anything else
    queueLocked(off);
}

// Replaces whatever plays by the segment from a given position, brought to the state it would have
// there: synthesizer reset, tempo, patches and controllers restored, tools informed. startOut
// receives the performance time of the segment's time 0, which may lie before now.
HRESULT Performance::PlaySegmentFrom(std::shared_ptr<Segment> segment, MUSIC_TIME from, MUSIC_TIME* startOut) {
    if (!segment) return E_POINTER;
    from = std::max<MUSIC_TIME>(from, 0);
    MUSIC_TIME start;
    // Worked out before the lock: the sound goes on meanwhile.
    const SongChase chase(*segment, from);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Whatever plays stops now; what it had handed on is not sent.
        for (const auto& s : states_) dropOutputLocked(s->id);
        states_.clear();
        Pending reset;
        // Live messages have owner 0 and stay queued through the jump, but INT32_MIN sorts before
        // their time, so the reset can't wipe out what they do.
        reset.kind = Pending::Reset;
        reset.time = INT32_MIN;
        queueLocked(reset);

        double pos = musicPos_;
        if (audioClock_.load(std::memory_order_relaxed)) pos += kJumpLeadSeconds * kSampleRate * unitsPerSampleLocked();
        const int64_t at = std::min<int64_t>(int64_t(std::ceil(pos - kEpsilon)), INT32_MAX);
        // The clock runs at the chased tempo from now on.
        reanchorLocked();
        // Only after the reanchoring above, so that the new tempo counts from the present
        // position.
        bpm_ = chase.bpm();

        auto state = std::make_unique<PlayState>();
        state->segment = segment;
        state->id = ++sequence_;
        // Landing at 5000 in a song position of 3000 gives start 2000, so that the event at 3000
        // falls due at 5000.
        state->start = MUSIC_TIME(std::max<int64_t>(at - from, INT32_MIN));
        const auto& events = segment->events;
        // Needs the events sorted by time. Events exactly at `from` are still to be played, and
        // those before it are left to the chase.
        state->nextEvent = size_t(std::lower_bound(events.begin(), events.end(), from,
                                                   [](const SegmentEvent& e, MUSIC_TIME t) { return e.time < t; }) -
                                  events.begin());
        start = state->start;
        // The synthesizer's state at `from`, sent at the start before the messages from `from` on.
        for (const SegmentEvent& e : chase.synthMessages()) {
            // Queued while the lock is held, before the sequencer can deliver the first events at
            // the same time, so the lower sequence numbers put this state first. Owned by the new
            // state, they vanish if another jump comes before they are due.
            Pending p;
            p.time = MUSIC_TIME(at);
            p.owner = state->id;
            p.channel = e.channel;
            if (e.type == SegmentEvent::Patch) {
                p.kind = Pending::Program;
                p.data1 = e.key;
            } else {
                p.kind = Pending::Channel;
                p.status = e.status;
                p.data1 = e.key;
                p.data2 = e.velocity;
            }
            queueLocked(p);
        }
        chaseToolsLocked(*segment, from, MUSIC_TIME(at));
        states_.push_back(std::move(state));
        publishPlayingLocked();
    }
    if (startOut) *startOut = start;
    if (audioClock_.load(std::memory_order_relaxed))
        sequencerWake_.notify_all();
    else
        deliverAhead();
    return S_OK;
}

// Informs the tools alone, at the present position; nothing is queued, so neither the synthesizer
// nor the clock is affected.
HRESULT Performance::ChaseSegment(const Segment& segment, MUSIC_TIME from) {
    std::lock_guard<std::mutex> lock(mutex_);
    chaseToolsLocked(segment, std::max<MUSIC_TIME>(from, 0), MUSIC_TIME(std::ceil(musicPos_ - kEpsilon)));
    return S_OK;
}

// Sends the tools the tempo and then each patch before `from` in song order, so the last patch on
// a channel is the one that stays. All carry the time `at` and the chased flag, and what the tools
// return is not used.
void Performance::chaseToolsLocked(const Segment& segment, MUSIC_TIME from, MUSIC_TIME at) {
    DMUS_TEMPO_PMSG tempo;
    tempo.dwType = DMUS_PMSGT_TEMPO;
    // One unit earlier, in step with the loop below: a tempo event at `from` itself still comes
    // through deliverAhead.
    tempo.dblTempo = segment.bpmAt(from - 1);
    const int64_t rtNow = samplePos_ * 10000000 / kSampleRate;
    auto send = [&](DMUS_PMSG* message, uint32_t channel) {
        message->mtTime = at;
        message->rtTime = rtNow;
        message->dwFlags |= DMUS_PMSGF_CHASED;
        message->dwPChannel = channel;
        passThroughTools(message);
    };
    send(&tempo, 0);
    for (const SegmentEvent& e : segment.events) {
        if (e.time >= from) break;
        if (e.type != SegmentEvent::Patch) continue;
        DMUS_PATCH_PMSG patch;
        patch.dwType = DMUS_PMSGT_PATCH;
        patch.byInstrument = e.key;
        send(&patch, e.channel);
    }
}

// Pausing queues a sound cut that the next renderAudio sends. Resuming needs no message: position
// and queue stood still, so delivery goes on where it stopped, though notes cut by the pause are
// not struck again.
void Performance::setPaused(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        Pending off;
        off.kind = Pending::SoundOff;
        off.time = INT32_MIN;
        queueLocked(off);
    }
}

bool Performance::paused() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

// The answer is S_OK or S_FALSE, both success codes, so compare with S_OK rather than use
// SUCCEEDED. A segment rendered to its end still counts as playing until the heard time has passed
// that end.
HRESULT Performance::IsPlaying(const Segment* segment) {
    if (segment == nullptr) {
        const int64_t until = playingUntil_.load(std::memory_order_acquire);
        return until != kNothingPlays && (until == kPlayingOn || musicTime() < until) ? S_OK : S_FALSE;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& s : states_) {
        if (segment && s->segment.get() != segment) continue;
        // Takes clockMutex_ inside mutex_. Code that holds clockMutex_ must therefore not lock
        // mutex_, or the two could block each other.
        if (!s->done || musicTime() < s->end()) return S_OK;
    }
    return S_FALSE;
}

HRESULT Performance::SetGlobalParam(MusicGuid type, const void* data, uint32_t size) {
    if (type != GUID_PerfMasterTempo || !data || size != sizeof(float)) return E_INVALIDARG;
    float factor;
    std::memcpy(&factor, data, sizeof factor);
    // The form of the test also refuses NaN, which would otherwise spread into the position.
    if (!(factor > 0.0f && factor <= 100.0f)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    reanchorLocked();
    masterTempo_ = factor;
    return S_OK;
}

HRESULT Performance::GetGlobalParam(MusicGuid type, void* data, uint32_t size) {
    if (type != GUID_PerfMasterTempo || !data || size != sizeof(float)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex_);
    float factor = float(masterTempo_);
    std::memcpy(data, &factor, sizeof factor);
    return S_OK;
}

HRESULT Performance::AddNotificationType(MusicGuid) { return S_OK; }
HRESULT Performance::SetNotificationHandle(void*, REFERENCE_TIME) { return S_OK; }

// Hands each segment's events up to the horizon to the tools and queues what they let through at
// its due time. The tools run with mutex_ held, so ProcessPMsg must not call a method that locks
// it; GetTime is fine.
void Performance::deliverAhead() {
    std::lock_guard<std::mutex> lock(mutex_);
    double units = kPrepareMs / 1000.0 * bpm_ / 60.0 * DMUS_PPQ * masterTempo_;
    int64_t horizon = int64_t(std::floor(musicPos_ + kEpsilon)) + int64_t(std::clamp(units, 1.0, double(kMaxPrepare)));
    for (auto& statePtr : states_) {
        PlayState& s = *statePtr;
        if (s.done) continue;
        const auto& events = s.segment->events;
        while (s.nextEvent < events.size()) {
            const SegmentEvent& e = events[s.nextEvent];
            int64_t at = int64_t(s.start) + e.time;
            // Events are in time order, so the first one too far ahead ends the search. One that
            // falls exactly on the stop is not sent.
            if (at > horizon || at >= s.stopAt) break;
            // Moved on before the tools see the event, so that one they free is not delivered
            // again in the next round.
            ++s.nextEvent;
            DMUS_NOTE_PMSG note;
            DMUS_PATCH_PMSG patch;
            DMUS_TEMPO_PMSG tempo;
            DMUS_MIDI_PMSG midi;
            DMUS_PMSG* message = nullptr;
            switch (e.type) {
            case SegmentEvent::Note:
                note.dwType = DMUS_PMSGT_NOTE;
                note.mtDuration = e.duration;
                note.wMusicValue = e.key;
                note.bVelocity = e.velocity;
                message = &note;
                break;
            case SegmentEvent::Patch:
                patch.dwType = DMUS_PMSGT_PATCH;
                patch.byInstrument = e.key;
                message = &patch;
                break;
            case SegmentEvent::Tempo:
                tempo.dwType = DMUS_PMSGT_TEMPO;
                tempo.dblTempo = e.bpm;
                message = &tempo;
                break;
            case SegmentEvent::Midi:
                midi.dwType = DMUS_PMSGT_MIDI;
                midi.bStatus = e.status;
                midi.bByte1 = e.key;
                midi.bByte2 = e.velocity;
                message = &midi;
                break;
            }
            message->mtTime = MUSIC_TIME(std::min<int64_t>(at, INT32_MAX));
            message->dwPChannel = e.channel;
            message->rtTime = int64_t(samplePos_) * 10000000 / kSampleRate;
            if (!passThroughTools(message)) continue;
            // Queue what the synthesizer takes, at its time.
            auto push = [&](Pending p) {
                p.owner = s.id;
                queueLocked(p);
            };
            Pending p;
            // From here the message is read, not the event: tools may have changed its time,
            // channel, key or length, and the synthesizer is to follow them.
            p.time = message->mtTime;
            p.channel = uint8_t(message->dwPChannel & 0x0F);
            switch (message->dwType) {
            case DMUS_PMSGT_NOTE: {
                auto* n = static_cast<DMUS_NOTE_PMSG*>(message);
                p.kind = Pending::NoteOn;
                p.data1 = uint8_t(n->wMusicValue & 0x7F);
                p.data2 = n->bVelocity;
                push(p);
                p.kind = Pending::NoteOff;
                // Queued after its note-on, so even a note of length 0 goes on first and off
                // second. When a key is repeated at once, the earlier note's off has the lower
                // sequence number and doesn't cut the new note.
                p.time = MUSIC_TIME(std::min<int64_t>(int64_t(n->mtTime) + std::max(0, n->mtDuration), INT32_MAX));
                push(p);
                break;
            }
            case DMUS_PMSGT_PATCH:
                p.kind = Pending::Program;
                p.data1 = static_cast<DMUS_PATCH_PMSG*>(message)->byInstrument & 0x7F;
                push(p);
                break;
            case DMUS_PMSGT_TEMPO:
                // The tempo waits in the queue like a note, so renderAudio changes the clock at
                // the sample where it is due, not when it is prepared.
                p.kind = Pending::Tempo;
                p.bpm = static_cast<DMUS_TEMPO_PMSG*>(message)->dblTempo;
                push(p);
                break;
            case DMUS_PMSGT_MIDI: {
                auto* m = static_cast<DMUS_MIDI_PMSG*>(message);
                p.kind = Pending::Channel;
                // The kind comes from the upper half of the status and the channel from the
                // message, so a tool that moves the message to another channel is obeyed.
                p.status = uint8_t((m->bStatus & 0xF0) | p.channel);
                p.data1 = m->bByte1;
                p.data2 = m->bByte2;
                push(p);
                break;
            }
            default: break;
            }
        }
    }
}

// Returns false once a tool has freed the message, which the caller then must not queue. The
// messages passed here are the callers' local variables, so a tool may drop them but not release
// their memory.
bool Performance::passThroughTools(DMUS_PMSG* message) {
    // Through the tools in order; a tool that frees the message ends its way.
    message->pTool = nullptr;
    graph_.StampPMsg(message);
    // The hop limit ends a loop that tools could make by pointing the message back at one another;
    // the message then counts as passed.
    for (int hops = 0; message->pTool && hops < 64; ++hops) {
        IDirectMusicTool* tool = message->pTool;
        if (tool->ProcessPMsg(this, message) == DMUS_S_FREE) return false;
        if (message->pTool == tool) graph_.StampPMsg(message);   // a tool that did not stamp
    }
    return true;
}

// Plays a channel message from live input at once. Statuses outside 0x80 to 0xEF are refused;
// 0x93, for example, splits into type 0x90 and channel 3.
HRESULT Performance::playNow(uint8_t status, uint8_t data1, uint8_t data2, int64_t arrivedNs) {
    if (status < 0x80 || status >= 0xF0) return E_INVALIDARG;
    const uint8_t type = status & 0xF0;
    const uint8_t channel = status & 0x0F;
    data1 &= 0x7F;
    data2 &= 0x7F;
    DMUS_NOTE_PMSG note;
    DMUS_PATCH_PMSG patch;
    DMUS_MIDI_PMSG midi;
    DMUS_PMSG* message = nullptr;
    Pending p;
    p.channel = channel;
    p.data1 = data1;
    p.data2 = data2;
    p.arrivedNs = arrivedNs;
    if (type == 0x90 && data2 > 0) {
        note.dwType = DMUS_PMSGT_NOTE;
        // The length is unknown while the key is down, so no note-off is queued here; the release
        // arrives as a message of its own.
        note.mtDuration = kHeldUntilReleased;
        note.wMusicValue = data1;
        note.bVelocity = data2;
        message = &note;
        p.kind = Pending::NoteOn;
    } else if (type == 0xC0) {
        patch.dwType = DMUS_PMSGT_PATCH;
        patch.byInstrument = data1;
        message = &patch;
        p.kind = Pending::Program;
    } else {
        midi.dwType = DMUS_PMSGT_MIDI;
        // By MIDI convention a note-on with velocity 0 is a release: 0x93 becomes 0x83, which the
        // line setting the kind then turns into a NoteOff.
        midi.bStatus = type == 0x90 ? uint8_t(0x80 | channel) : status;   // velocity 0 ends the note
        midi.bByte1 = data1;
        midi.bByte2 = data2;
        message = &midi;
        p.kind = midi.bStatus < 0x90 ? Pending::NoteOff : Pending::Channel;
        p.status = midi.bStatus;
    }
    if (p.kind == Pending::NoteOn) {
        // Paused, a new note is neither sounded nor shown; what ends notes still goes on.
        std::lock_guard<std::mutex> lock(mutex_);
        if (paused_) return S_FALSE;
    }
    message->mtTime = musicTime();
    message->dwPChannel = channel;
    message->rtTime = samplesRendered() * 10000000 / kSampleRate;
    // Called without mutex_, so a tool can be entered here while the sequencer is in it too. A
    // freed message is not sounded; otherwise the synthesizer gets the bytes as they arrived,
    // whatever the tools altered.
    if (!passThroughTools(message)) return S_OK;
    std::lock_guard<std::mutex> lock(mutex_);
    // Due at once: the next rendered buffer sends it first thing.
    p.time = kLiveDue;
    p.seq = ++sequence_;
    output_.push_back(p);
    std::push_heap(output_.begin(), output_.end(), std::greater<Pending>());
    return S_OK;
}

// Fills the buffer in runs. Each round takes the due messages and moves the clock under the lock,
// then sends them and renders outside it, up to the next message, so that each takes effect at its
// own sample.
void Performance::renderAudio(float* out, int frames) {
    if (frames <= 0) return;
    struct Action { Pending::Kind kind; uint8_t channel, data1, data2, status; int64_t arrivedNs; };
    std::vector<Action> actions;
    int done = 0;
    double startPos = 0;
    int64_t wallStart = steadyNanoseconds();
    SynthSink* synth = nullptr;
    double reported;   // the earliest music time GetTime can still report
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        // GetTime's estimate with no wall time passed. States are kept until this lower bound has
        // passed their end, so they aren't forgotten before they have been heard.
        reported = publishedPos_ - heardLagFrames_.load(std::memory_order_relaxed) * publishedRate_ / kSampleRate;
    }
    while (done < frames) {
        actions.clear();
        int n = frames - done;
        double posNow;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            synth = synth_;
            if (done == 0) startPos = musicPos_;
            if (paused_) {
                // The clock stands still: only what is due at once goes out (the sound cut, a
                // jump's chase, live note-offs, pedals and controllers), but no live note-on: one
                // that came in as the pause began is not sounded.
                while (!output_.empty() && output_.front().time <= kLiveDue) {
                    std::pop_heap(output_.begin(), output_.end(), std::greater<Pending>());
                    const Pending p = output_.back();
                    output_.pop_back();
                    // Thrown away, not kept for later, so it doesn't sound on resuming either.
                    if (p.kind == Pending::NoteOn) continue;
                    actions.push_back({p.kind, p.channel, p.data1, p.data2, p.status, p.arrivedNs});
                }
            } else {
                // Segments stopped at a beat that has come: their later messages are not sent.
                for (auto& state : states_) {
                    PlayState& s = *state;
                    if (!s.done && s.stopAt != INT32_MAX && musicPos_ + kEpsilon >= s.stopAt) {
                        // Done before the due messages are taken, so nothing of this segment at or
                        // after the stop gets out; the cut also goes ahead of what other segments
                        // send at this sample.
                        dropOutputLocked(s.id);
                        actions.push_back({Pending::AllOff, 0, 0, 0, 0, 0});
                        s.done = true;
                    }
                }
                // Messages whose time has come, in order; a tempo change re-anchors the clock exactly.
                while (!output_.empty() && musicPos_ + kEpsilon >= double(output_.front().time)) {
                    std::pop_heap(output_.begin(), output_.end(), std::greater<Pending>());
                    Pending p = output_.back();
                    output_.pop_back();
                    if (p.kind == Pending::Tempo) {
                        // May shift the position slightly, which is why the loop tests it afresh
                        // for each message.
                        applyTempoLocked(p.time, p.bpm);
                        continue;
                    }
                    actions.push_back({p.kind, p.channel, p.data1, p.data2, p.status, p.arrivedNs});
                }
                // Segments that reached their end; those whose end GetTime has passed are forgotten.
                for (auto& s : states_)
                    if (musicPos_ + kEpsilon >= double(s->end()) && s->nextEvent >= s->segment->events.size())
                        s->done = true;
                states_.erase(std::remove_if(states_.begin(), states_.end(),
                                             [&](const std::unique_ptr<PlayState>& s) {
                                                 return s->done && reported + kEpsilon >= double(s->end());
                                             }),
                              states_.end());
                publishPlayingLocked();
                // Render up to the next message, stop or end, sample-exact.
                double ups = unitsPerSampleLocked();
                double next = INFINITY;
                if (!output_.empty()) next = output_.front().time;
                for (const auto& s : states_)
                    if (!s->done) next = std::min(next, double(s->end()));
                // A state past its end with events still undelivered gives a `next` that is
                // already behind; the run then isn't shortened, since a run of 0 samples would
                // loop forever.
                if (next > musicPos_) {
                    // Rounded up to the first sample at or after `next`: 10.2 units at 0.5 a
                    // sample are 20.4, so 21 samples. The small slack keeps an exact 20 from
                    // becoming 21 through rounding.
                    double samples = std::ceil((next - musicPos_) / ups - 1e-9);
                    if (samples >= 1 && samples < n) n = int(samples);
                }
                samplePos_ += n;
                musicPos_ = positionAt(anchorPos_, anchorSample_, bpm_, masterTempo_, samplePos_);
            }
            posNow = musicPos_;
        }
        if (synth) {
            for (const Action& a : actions) {
                switch (a.kind) {
                case Pending::NoteOn:
                    synth->noteOn(a.channel, a.data1, a.data2);
                    // Only live notes that came with an arrival time are measured, up to the
                    // moment the synthesizer has taken them.
                    if (a.arrivedNs != 0 && synthDelayLog_) synthDelayLog_->add(steadyNanoseconds() - a.arrivedNs);
                    break;
                case Pending::NoteOff: synth->noteOff(a.channel, a.data1); break;
                case Pending::Program: synth->programChange(a.channel, a.data1); break;
                case Pending::Channel: synth->channelMessage(a.status, a.data1, a.data2); break;
                case Pending::AllOff: synth->allNotesOff(); break;
                case Pending::SoundOff: synth->allSoundOff(); break;
                case Pending::Reset: synth->reset(); break;
                case Pending::Tempo: break;
                }
            }
            // Without an output buffer the synthesizer still runs, so that its notes keep time.
            if (out) {
                // Two floats a frame, left and right interleaved, hence the doubled offset.
                synth->render(out + 2 * done, n);
            } else {
                scratch_.resize(2 * size_t(n));
                synth->render(scratch_.data(), n);
            }
            synthVoices_.store(synth->activeVoices(), std::memory_order_relaxed);
        } else if (out) {
            std::memset(out + 2 * done, 0, sizeof(float) * 2 * size_t(n));
        }
        done += n;
        (void)posNow;
    }
    // Also counts frames rendered in a pause, unlike samplePos_, so the reference time runs on
    // while the music time stands.
    samplesRendered_.fetch_add(frames, std::memory_order_release);
    // Publish for GetTime: the position at the start and end of this buffer and its rate.
    double endPos;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        endPos = musicPos_;
    }
    std::lock_guard<std::mutex> lock(clockMutex_);
    // A device has yet to play this buffer, so GetTime runs on from its start; with the manual
    // clock the frames count as played at once, so the end is published.
    publishedPos_ = audioClock_.load(std::memory_order_relaxed) ? startPos : endPos;
    publishedEnd_ = endPos;
    // The mean over the buffer, in units a second, even if the tempo changed within it: 15.36
    // units in 480 frames at 48000 a second give 1536. In a pause it is 0.
    publishedRate_ = (endPos - startPos) * kSampleRate / frames;
    publishedWallNs_ = wallStart;
}

// Drives the manual clock. Delivery comes before each piece, and the pieces are kept to 512 frames
// so that events are queued before the rendering reaches them.
void Performance::advanceSamples(int64_t frames, float* out) {
    while (frames > 0) {
        deliverAhead();
        int n = int(std::min<int64_t>(frames, 512));
        renderAudio(out, n);
        if (out) out += 2 * n;
        frames -= n;
    }
}

// Renders without output until GetTime reports t. The distance is worked out again each round, so
// tempo changes on the way are taken in: 3125 samples go as six steps of 512 and one of 53.
void Performance::advanceTo(MUSIC_TIME t) {
    for (int guard = 0; guard < 100000000 && musicTime() < t; ++guard) {
        int64_t n;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (paused_) return;   // the time would never come
            n = int64_t(std::ceil((double(t) - musicPos_) / unitsPerSampleLocked() - 1e-9));
        }
        // At least one sample, since rounding can give 0 while the reported time is still short of
        // t, and the loop would then make no headway.
        advanceSamples(std::clamp<int64_t>(n, 1, 512));
    }
}
