// The live show's input: every channel message from the MIDI input goes at once to the performance
// (the synthesizer, and the note tool for the band), to the recording when there is one, and is
// kept (the first kKeptMessages) for the report's figures. Messages are taken only while the show
// accepts them (after the opening fade, not while it ends); paused, a note-on is dropped, while
// note-offs, the pedal and controllers still go on (a note held into the pause still ends, on the
// band too). It knows which notes and pedals each source holds, so that what a source held ends
// when it goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_input.h"
#include "player/music/live_recording.h"
#include "player/music/performance.h"
#include "player/music/song_clock.h"

// 1 in a live show (the player plays its MIDI input instead of a song). Written by the main thread
// at start-up, before the tick runs; read by the tick thread and the note tool.
extern std::atomic<int16_t> liveShow;
// 1 once the live show's opening fade has ended: the band's time runs from then on. Written by the
// tick thread.
extern std::atomic<int16_t> liveShowStarted;
// 1 while the live show takes its input: from the end of the opening fade, not while ending (and
// paused, the performance plays no new note). Written by the tick thread; read by the input thread.
extern std::atomic<int16_t> liveInputTaken;

// One message taken, as kept for the figures.
struct TakenMessage : TimedMessage {   // seconds: the input's time stamp
    int64_t arrivedNs = 0;   // steady-clock time it arrived
    // For note-ons and note-offs: where the band shows the note (its queue and key row), so that
    // the band's rows can be matched with the messages; null when the band does not show it.
    const void* bandQueue = nullptr;
    int bandRow = -1;
    int pass = 0;   // a play-along: the stretch of the song it was played in (SongClock::stretch)
    // Played along a looping song: the song seconds its wraps went back before it; its recording's
    // time is seconds + passSeconds.
    double passSeconds = 0;
};

class LiveInput {
public:
    // Messages kept for the figures; those after are counted only, so that a show of any length
    // keeps the same memory.
    static constexpr size_t kKeptMessages = 1 << 16;

    // Opens the input on port (see MidiInput::open); news of ports go to standard error. Messages
    // are taken once a performance is attached and the show accepts input.
    bool open(MidiInput& input, const std::string& port, std::string& error);
    // Where messages go from now on (main thread, before the tick runs).
    void attach(Performance* performance);
    // Where messages taken are recorded (null = nowhere; main thread, before the input runs).
    void record(RecordingWriter* recording) { recording_ = recording; }
    // A part played along with a song (main thread, before the input runs): every message is moved
    // onto channel (0..15), or left out when it is not the keyboard's to send (see part_filter.h),
    // and timed by clock in seconds of the song (kept and recorded so); when the song's course has
    // changed (a jump resets the synthesizer and the band), the keyboard's pedal as it stands is
    // sent again before the next message.
    void playAlong(int channel, SongClock* clock) {
        part_ = channel;
        songClock_ = clock;
    }
    // Input thread (and tests): takes one message from source when the show accepts input.
    void take(const MidiMessage& message);
    // Input thread (and tests): ends every note and the pedal that source (kEverySource: every
    // source) holds, as note-offs and a pedal let go at `seconds`, played and recorded as if they
    // came from it. A note or pedal another source holds too is left to it.
    void endSource(int source, double seconds);
    // The first kKeptMessages taken, in order (any thread).
    std::vector<TakenMessage> kept() const;
    // Messages taken, and note-ons among them (any thread).
    uint64_t takenCount() const { return taken_.load(); }
    uint64_t noteOnCount() const { return noteOns_.load(); }
    // Arrival-to-synthesizer delays of the note-ons taken (written by the rendering thread).
    DelayLog& synthDelays() { return *synthDelays_; }

private:
    // Plays and keeps one message of the input's (or one that ends a source's notes).
    bool play(const TakenMessage& message);
    // A play-along's time of a message in seconds of the song (its own time stamp placed on the
    // steady clock; the song's course read as it arrived), and the course's passSeconds; sends the
    // pedal again after a change of the song's course.
    double songSecondsOf(const MidiMessage& message, double& passSeconds);
    void followHolds(int source, const uint8_t* bytes, int size);

    std::atomic<Performance*> performance_{nullptr};
    RecordingWriter* recording_ = nullptr;   // set before the input runs
    int part_ = -1;                          // set before the input runs
    SongClock* songClock_ = nullptr;         // set before the input runs
    // The time stamps' place on the steady clock: where the input says they count from, else the
    // least (arrival − time stamp) seen, which a late first message would leave too high until a
    // quicker one comes (moving the notes between). Input thread.
    int64_t stampOffsetNs_ = INT64_MAX;
    std::atomic<int64_t> stampOriginNs_{kNoStampOrigin};   // written once the input is open
    std::atomic<uint64_t> taken_{0}, noteOns_{0};   // written by the input thread
    mutable std::mutex mutex_;               // guards kept_ (input thread appends; main thread reads)
    std::vector<TakenMessage> kept_;
    // What each source holds: input thread only.
    struct Holds {
        bool note[16][128] = {};
        bool pedal[16] = {};
    };
    std::unique_ptr<Holds[]> holds_ = std::make_unique<Holds[]>(kMaxMidiSources);
    std::unique_ptr<DelayLog> synthDelays_ = std::make_unique<DelayLog>();   // large: kept off the stack
};
