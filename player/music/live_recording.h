// What was played live, written as a Standard MIDI File while it is played.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/part_file.h"
#include "platform/tempo_map.h"

// One channel message with its time.
struct TimedMessage {
    double seconds = 0;      // time stamp
    uint8_t bytes[3] = {};   // status (a channel message, 0x80..0xEF) and data bytes
    int size = 0;            // bytes used
};

// Ticks per quarter note and tempo of a live show's recording: 480 at 120 beats per minute, 960
// ticks a second.
constexpr int kRecordingTicksPerQuarter = 480;
constexpr double kRecordingBeatsPerMinute = 120.0;

// How a recording counts time: a live show's from its first message's time stamp, at
// kRecordingTicksPerQuarter and kRecordingBeatsPerMinute; a part played along with a song at the
// song's times (the time stamps are then seconds of the song from its start), in the song's ticks
// per quarter note and with its tempo map, so that it lines up with the song.
struct RecordingTimeline {
    bool songTimes = false;
    int ticksPerQuarter = kRecordingTicksPerQuarter;   // 1..32767
    TempoMap tempoMap;                                 // empty: kRecordingBeatsPerMinute throughout
};

// The recording of a live show, written as it goes into OUT.part: a format 1 file of a tempo track
// and one track of every channel's messages in the order they came (times in ticks by the
// timeline; a time stamp earlier than the one before is taken as that one). At song times, a time
// more than 0.1 s before the one before (the song jumped back) begins a new track, a take of its
// own: what sounds ends the take before, and the pedal held goes on in the new one. The track's length says "to the end of the file" until the recording is finished, so
// that OUT.part read after a crash plays what reached the disk. What is kept in memory does not
// grow with the show: messages wait at most until the next flush (or 64 KB of them).
// add, flush and finish may be called from different threads.
class RecordingWriter {
public:
    // Makes OUT.part and writes the file's start. False with a reason naming the file.
    bool open(const std::string& path, std::string& error, const RecordingTimeline& timeline = {});
    // Adds one message; one that is not a whole channel message is left out. A note ended in the
    // tick it began (a drum pad's instant note-off) ends one tick later, so that it keeps a length.
    void add(const TimedMessage& message);
    // Writes what waits to OUT.part. False with the reason of the first write that failed.
    bool flush(std::string& error);
    // Ends what still sounds (a note still on, a pedal still down) at the last message's time,
    // closes the track and puts the file at OUT. False with the reason (of the first write that
    // failed during the show, or of the last steps); OUT.part is then left as it is.
    bool finish(std::string& error);
    // Closes the file and removes OUT.part (a show that did not start).
    void discard();
    // The messages written so far.
    uint64_t messages() const;
    const std::string& path() const { return file_.path(); }

private:
    struct Deferred {
        uint32_t tick;
        uint8_t bytes[3];
    };
    void writeLocked(uint32_t tick, const uint8_t* bytes, int size);
    void writeDeferredLocked(uint32_t until);
    void writeOutLocked();
    // Ends what sounds, closes the channel track and writes its length.
    void closeTrackLocked();
    // Closes the channel track and begins another.
    void newTakeLocked();
    // The tick of a time stamp by the timeline (not rounded).
    double ticksAtLocked(double seconds);

    mutable std::mutex mutex_;   // guards everything below
    PartFile file_;
    RecordingTimeline timeline_;
    size_t trackLengthAt_ = 0;        // where the channel track's length is in the file
    std::string error_;               // the first write that failed
    std::vector<uint8_t> buffer_;     // bytes not yet written to the file
    uint64_t trackBytes_ = 0;         // bytes of the channel track so far
    uint64_t messages_ = 0;
    bool started_ = false;            // the first message's time is known
    double first_ = 0;                // its time stamp
    double lastSeconds_ = 0;          // at song times: the last message's time stamp
    uint16_t tracks_ = 2;             // the file's tracks so far
    bool pendingPedal_[16] = {};      // a pedal held into a new take, not yet written in it
    uint32_t lastTick_ = 0;           // the tick of the last event written
    bool sounding_[16][128] = {};
    uint32_t began_[16][128] = {};    // the tick of each sounding note's note-on
    bool pedal_[16] = {};
    std::vector<Deferred> deferred_;  // note-offs moved to the tick after their note-on
};
