// The performance: plays segments on the music clock, hands every message to the tool graph
// ahead of its time (on the sequencer), and sends it to the synthesizer at its time.
//
// Two clocks drive it:
//  - the audio clock: an audio driver calls renderAudio() from its device thread; music time
//    follows the samples rendered, and a sequencer thread delivers messages to the tools;
//  - the manual clock: nothing runs by itself; advanceSamples() / advanceTo() render and run
//    the sequencer synchronously on the caller's thread (tests, offline rendering).
// Music time follows the tempo map of the playing segment times the master tempo, and keeps
// running at the last tempo while nothing plays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/music/music_types.h"
#include "player/music/segment.h"

// Where the performance's output goes at its exact sample time (the synthesizer).
class SynthSink {
public:
    virtual ~SynthSink() = default;
    virtual void noteOn(int channel, int key, int velocity) = 0;
    virtual void noteOff(int channel, int key) = 0;
    virtual void programChange(int channel, int program) = 0;
    virtual void channelMessage(int status, int data1, int data2) = 0;  // controllers, bends...
    virtual void allNotesOff() = 0;                                     // every sounding note ends
    // Every sound stops at once, held notes and release tails too (the default ends the notes).
    virtual void allSoundOff() { allNotesOff(); }
    // Every channel back to its state at start (programs, banks, controllers, pitch bend), every
    // sound stopped (the default only ends the notes).
    virtual void reset() { allNotesOff(); }
    virtual void render(float* interleavedStereo, int frames) = 0;      // next frames of sound
    // Voices sounding now (notes and their release tails), -1 when not known.
    virtual int activeVoices() const { return -1; }
};

// Delays measured on one thread, kept for figures at the end of a run (the first kCapacity).
class DelayLog {
public:
    static constexpr int kCapacity = 1 << 16;
    // Adds one delay in nanoseconds (one writing thread).
    void add(int64_t ns) {
        const int n = count_.load(std::memory_order_relaxed);
        if (n >= kCapacity) return;
        delays_[n] = ns;
        count_.store(n + 1, std::memory_order_release);
    }
    // The delays added so far (any thread).
    std::vector<int64_t> delays() const {
        return std::vector<int64_t>(delays_, delays_ + count_.load(std::memory_order_acquire));
    }

private:
    int64_t delays_[kCapacity] = {};
    std::atomic<int> count_{0};
};

// The tools a message passes through, in order.
class ToolGraph {
public:
    // Adds a tool (one reference taken) at index (clamped to the end). Channels are not filtered.
    HRESULT InsertTool(IDirectMusicTool* tool, const uint32_t* channels, uint32_t channelCount, int32_t index);
    // Sets message->pTool to the next tool after message->pTool that takes the message's type
    // (null when none is left: the message goes to the synthesizer).
    HRESULT StampPMsg(DMUS_PMSG* message);
    ~ToolGraph();

private:
    struct Entry {
        IDirectMusicTool* tool;
        std::vector<uint32_t> mediaTypes;   // empty = every type
    };
    std::vector<Entry> tools_;
};

// The stand-in of an audio path: gives access to the performance's tool graph.
class AudioPath {
public:
    explicit AudioPath(ToolGraph* graph) : graph_(graph) {}
    // With stage DMUS_PATH_PERFORMANCE_GRAPH and IID_IDirectMusicGraph gives the graph.
    HRESULT GetObjectInPath(uint32_t pchannel, uint32_t stage, uint32_t buffer, MusicGuid guidObject,
                            uint32_t index, MusicGuid iid, void** object);

private:
    ToolGraph* graph_;
};

class Performance;

// A sound device that pulls samples from the performance (see korvane_audio).
class AudioDriver {
public:
    virtual ~AudioDriver() = default;
    // Opens the device and starts calling performance.renderAudio(); a warning (fallback device,
    // missing SoundFont) goes to warning. False when no sound at all could be set up.
    virtual bool open(Performance& performance, std::string& warning) = 0;
    // Stops the device; renderAudio() is not called afterwards.
    virtual void close() = 0;
    // Blocks until the synthesizer is set up (a driver may load its SoundFont in the background
    // while the device already runs silent). Called before a song starts to play.
    virtual void waitUntilReady() {}
    // True once waitUntilReady would return at once (any thread; never blocks).
    virtual bool ready() const { return true; }
    // Frames between a sample handed to the device and that sample heard (the device's buffer);
    // read once the device is open.
    virtual int latencyFrames() const { return 0; }
};

class Performance {
public:
    static constexpr int kSampleRate = 44100;          // samples per second
    static constexpr int kPrepareMs = 1000;            // how far ahead messages reach the tools
    static constexpr MUSIC_TIME kMaxPrepare = 20000;   // cap, so 16-bit countdowns never wrap
    // On the audio clock, a play's or jump's start after the sound rendered: the sequencer's moment
    // to hand the first messages over.
    static constexpr double kJumpLeadSeconds = 0.05;

    Performance();
    ~Performance();

    // Starts the audio clock with driver (the sequencer thread, then the device), or the manual
    // clock when driver is null. Warnings of the driver go to warning.
    HRESULT InitAudio(uint32_t defaultPathType, uint32_t channelCount, uint32_t flags,
                      std::unique_ptr<AudioDriver> driver, std::string* warning = nullptr);
    // Stops the device and the sequencer thread; every sounding note ends.
    HRESULT CloseDown();

    // ---- Operations of the player (any thread) ----
    // Current clock time (100 ns units since start) and music time; either pointer may be null.
    HRESULT GetTime(REFERENCE_TIME* rtNow, MUSIC_TIME* mtNow);
    // The music time alone.
    MUSIC_TIME musicTime();
    // Plays segment once from its start: now, or when the playing segment ends with
    // DMUS_SEGF_SEGMENTEND. startTime is not used.
    HRESULT PlaySegmentEx(std::shared_ptr<Segment> segment, uint32_t flags, MUSIC_TIME startTime = 0);
    // Plays segment once from its time `from`, at once, as a jump: whatever plays stops and every
    // sound ends; the synthesizer is reset and then given the state a play from the segment's start
    // leaves at `from` by the song's own channel messages before it, played again with nothing
    // sounding (see SongChase); the tools receive the tempo and every patch before `from`, in order, marked
    // DMUS_PMSGF_CHASED, at the start time; the messages from `from` on follow as usual. Notes
    // that began before `from` are not sounded. `from` at or past the length plays nothing and
    // ends at once. The performance music time of the segment's time 0 goes to *startOut.
    HRESULT PlaySegmentFrom(std::shared_ptr<Segment> segment, MUSIC_TIME from, MUSIC_TIME* startOut = nullptr);
    // Music time from the time heard now to where a jump made now would place its `from`: the sound
    // already rendered and, on the audio clock, the jump's lead (kJumpLeadSeconds); 0 on the
    // manual clock.
    MUSIC_TIME jumpLeadUnits();
    // Hands the tools the tempo and every patch the segment has before `from` (as PlaySegmentFrom
    // does) without playing anything, so that the band of that moment is set up ahead.
    HRESULT ChaseSegment(const Segment& segment, MUSIC_TIME from);
    // Pauses (true) or resumes (false) the clock: while paused, music time stands still, nothing
    // is handed on, every sound is cut at once; on resume everything goes on from the same time.
    void setPaused(bool paused);
    bool paused();
    // Stops segment (null = every segment): now (flags 0) or at the next beat (DMUS_SEGF_BEAT).
    // Every note sounding at the stop ends; messages after it are not sent.
    HRESULT Stop(const Segment* segment, MUSIC_TIME time, uint32_t flags);
    // S_OK while segment (null = any) is playing or waiting to play, else S_FALSE. For null it
    // takes no lock (the tick asks it every 5 ms): it reads what the play states last published.
    HRESULT IsPlaying(const Segment* segment);
    // GUID_PerfMasterTempo with a float in (0, 100]: the tempo factor. Other params: E_INVALIDARG.
    HRESULT SetGlobalParam(MusicGuid type, const void* data, uint32_t size);
    HRESULT GetGlobalParam(MusicGuid type, void* data, uint32_t size);
    // The default audio path (gives the tool graph).
    AudioPath* GetDefaultAudioPath() { return &audioPath_; }
    // Notifications are accepted and not sent (nothing in the player waits for them).
    HRESULT AddNotificationType(MusicGuid type);
    HRESULT SetNotificationHandle(void* event, REFERENCE_TIME minimumLifetime);
    // The tool graph that every message passes through.
    ToolGraph& graph() { return graph_; }

    // ---- Live input (one input thread) ----
    // Plays one channel message at once, as it arrives from a live input: a note-on becomes a note
    // held until its note-off (length kHeldUntilReleased), a note-off (or a note-on of velocity 0)
    // a MIDI note-off message, a program change a patch, anything else a MIDI message. It goes
    // through the tool graph on the calling thread at the current music time, and to the
    // synthesizer at the start of the next rendered buffer. arrivedNs: the steady-clock time it
    // arrived, for the delay to the synthesizer (0 = not measured). E_INVALIDARG for a status that
    // is not a channel message. Paused, a note-on is not played (S_FALSE); everything else still
    // reaches the synthesizer at once, so a note held into the pause still ends.
    HRESULT playNow(uint8_t status, uint8_t data1, uint8_t data2, int64_t arrivedNs = 0);
    // Where the delays from arrival to the synthesizer of live note-ons go (null = nowhere). Set
    // before live messages are played; written by the rendering thread.
    void setSynthDelayLog(DelayLog* log) { synthDelayLog_ = log; }
    // Voices the synthesizer had sounding after the last rendered buffer, -1 when not known.
    int synthVoices() const { return synthVoices_.load(std::memory_order_relaxed); }

    // ---- Synthesizer and clocks ----
    // Sets where the output goes (null = nowhere, silence). Set before playing.
    void setSynth(SynthSink* synth);
    // Blocks until the audio driver's synthesizer is ready (at once for the manual clock).
    void waitForSynth() {
        if (driver_) driver_->waitUntilReady();
    }
    // True once waitForSynth would return at once (any thread).
    bool synthReady() const { return !driver_ || driver_->ready(); }
    // Audio thread: renders the next frames (interleaved stereo floats, may be null for no
    // sound), sending due messages at their exact sample offsets and advancing music time.
    void renderAudio(float* interleavedStereo, int frames);
    // Manual clock: delivers ahead and renders frames samples on the caller's thread.
    void advanceSamples(int64_t frames, float* interleavedStereo = nullptr);
    // Manual clock: advances sample by sample-exact steps until the music time reaches t (at once
    // while paused).
    void advanceTo(MUSIC_TIME t);
    // Hands every message due within the prepare window to the tool graph (sequencer).
    void deliverAhead();
    // Samples rendered since start. Written by the rendering thread.
    int64_t samplesRendered() const { return samplesRendered_.load(std::memory_order_acquire); }
    // The prepare window in music time at the current tempo.
    MUSIC_TIME prepareUnits();
    // True while the audio clock (a device) drives the performance.
    bool audioClock() const { return audioClock_.load(std::memory_order_relaxed); }

private:
    struct PlayState;
    struct Pending;
    double unitsPerSampleLocked() const;
    void applyTempoLocked(MUSIC_TIME at, double bpm);
    void reanchorLocked();
    void sequencerLoop();
    void stopAllSoundLocked();
    // Publishes playingUntil_ from the play states (mutex_ held, after they changed).
    void publishPlayingLocked();
    void dropOutputLocked(uint64_t owner);
    void queueLocked(Pending p);
    // Passes message through the tool graph; false when a tool freed it.
    bool passThroughTools(DMUS_PMSG* message);
    void chaseToolsLocked(const Segment& segment, MUSIC_TIME from, MUSIC_TIME at);

    std::mutex mutex_;                 // guards the play states, queues and the clock below
    ToolGraph graph_;
    AudioPath audioPath_{&graph_};
    SynthSink* synth_ = nullptr;       // set before playing; used by the rendering thread
    std::unique_ptr<AudioDriver> driver_;

    // Clock (guarded by mutex_): music position at sample samplePos_, and the tempo.
    double musicPos_ = 0;              // music time, fractional
    double anchorPos_ = 0;             // music time of the last tempo (or master tempo) change
    double anchorSample_ = 0;          // and its sample time, fractional
    double bpm_ = 120.0;               // tempo of the segment (or the last one)
    double masterTempo_ = 1.0;         // GUID_PerfMasterTempo
    int64_t samplePos_ = 0;
    bool paused_ = false;              // setPaused: the clock stands still

    // Published for readers of the audio clock (guarded by clockMutex_).
    std::mutex clockMutex_;
    double publishedPos_ = 0;          // music position at the start of the last rendered buffer
    double publishedEnd_ = 0;          // and at its end
    double publishedRate_ = 0;         // music units per second during it
    // How far the sound heard lags the samples rendered, in frames. Written by the main thread
    // once the device is open; read by GetTime.
    std::atomic<int> heardLagFrames_{0};
    int64_t publishedWallNs_ = 0;      // steady-clock time when it was rendered
    MUSIC_TIME lastReported_ = 0;      // keeps GetTime monotonic
    std::atomic<int64_t> samplesRendered_{0};
    std::atomic<bool> audioClock_{false};
    DelayLog* synthDelayLog_ = nullptr;     // set before live input; the rendering thread writes it
    std::atomic<int> synthVoices_{-1};      // written by the rendering thread

    std::vector<std::unique_ptr<PlayState>> states_;   // playing or waiting segments
    // Until which music time some segment plays: kPlayingOn while one is not yet done, the
    // greatest end of those done (they count until the clock passes it), kNothingPlays when there
    // are none. Written under mutex_ whenever the play states change (any thread that changes
    // them); read without a lock by IsPlaying(null).
    static constexpr int64_t kPlayingOn = INT64_MAX, kNothingPlays = INT64_MIN;
    std::atomic<int64_t> playingUntil_{kNothingPlays};
    std::vector<Pending> output_;                      // stamped messages waiting for their time (heap)
    std::vector<uint32_t> sounding_;                   // (channel << 8 | key) of notes on in the synth
    std::vector<float> scratch_;                       // synthesizer output nobody asked for
    uint64_t sequence_ = 0;                            // keeps equal-time messages in order

    std::thread sequencer_;
    std::condition_variable sequencerWake_;
    bool sequencerQuit_ = false;
};
