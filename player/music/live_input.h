// The live show's input: every channel message from the MIDI input goes at once to the performance
// (the synthesizer, and the note tool for the band), is kept for the recording, and its arrival is
// logged for the delay figures. Messages are taken only while the show accepts them (after the
// opening fade, not while it ends); paused, a note-on is dropped, while note-offs, the pedal and
// controllers still go on (a note held into the pause still ends, on the band too).
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_input.h"
#include "player/music/live_recording.h"
#include "player/music/performance.h"

// 1 in a live show (the player plays its MIDI input instead of a song). Written by the main thread
// at start-up, before the tick runs; read by the tick thread.
extern std::atomic<int16_t> liveShow;
// 1 once the live show's opening fade has ended: the band's time runs from then on. Written by the
// tick thread.
extern std::atomic<int16_t> liveShowStarted;
// 1 while the live show takes its input: from the end of the opening fade, not while ending (and
// paused, the performance plays no new note). Written by the tick thread; read by the input thread.
extern std::atomic<int16_t> liveInputTaken;

// One message taken, as kept for the recording and the figures.
struct TakenMessage : TimedMessage {   // seconds: the input's time stamp
    int64_t arrivedNs = 0;   // steady-clock time it arrived
    // For note-ons and note-offs: where the band shows the note (its queue and key row), so that
    // the band's rows can be matched with the messages; null when the band does not show it.
    const void* bandQueue = nullptr;
    int bandRow = -1;
};

class LiveInput {
public:
    // Opens the input on port (see MidiInput::open); news of ports go to standard error. Messages
    // are taken once a performance is attached and the show accepts input.
    bool open(MidiInput& input, const std::string& port, std::string& error);
    // Where messages go from now on (main thread, before the tick runs).
    void attach(Performance* performance);
    // Input thread (and tests): takes one message when the show accepts input.
    void take(const MidiMessage& message);
    // The messages taken so far, in order (any thread).
    std::vector<TakenMessage> taken() const;
    // Arrival-to-synthesizer delays of the note-ons taken (written by the rendering thread).
    DelayLog& synthDelays() { return *synthDelays_; }

private:
    std::atomic<Performance*> performance_{nullptr};
    mutable std::mutex mutex_;            // guards taken_ (input thread appends; main thread reads)
    std::vector<TakenMessage> taken_;
    std::unique_ptr<DelayLog> synthDelays_ = std::make_unique<DelayLog>();   // large: kept off the stack
};
