// A live show: input, recording and report.
#include "player/shell/live_show.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/message_box.h"
#include "player/core/countdown.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "player/music/midi_file.h"
#include "player/music/note_release.h"
#include "player/music/part_filter.h"
#include "player/music/part_score.h"

namespace {
// Row events are stamped with this monotonic clock and note arrivals are compared against them, so
// a change of the wall clock cannot distort a measured delay.
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A row that started, or that an event ended, as the tick saw it.
struct RowEvent {
    int64_t ns;
    // The queue's address serves only as an identity to compare and is never followed.
    const void* queue;
    int16_t row;
    bool start;
};
// Written by the tick thread only (the watcher); read by the main thread after the tick stopped.
constexpr int kMaxRowEvents = 1 << 16;
// Fixed storage, so recording an event allocates nothing while the tick runs. Entries below
// rowEventCount are complete.
RowEvent rowEvents[kMaxRowEvents];
std::atomic<int> rowEventCount{0};

// The entry is filled before the count is stored with release, so whoever loads the count with
// acquire sees whole entries. With one writer the relaxed load is enough. Once 65536 events are
// held, later ones are dropped and the delays to the band cover only the notes before that.
void watchRow(const RowFlags* queue, int row, bool start) {
    const int n = rowEventCount.load(std::memory_order_relaxed);
    if (n >= kMaxRowEvents) return;
    rowEvents[n] = {steadyNs(), queue, int16_t(row), start};
    rowEventCount.store(n + 1, std::memory_order_release);
}

// "kind:instance" of a queue, "2:kit" for the drum kit's.
std::string queueName(const void* queue) {
    // Found by comparing addresses with the drum queue and then with each instance's queue as they
    // are now, so a queue that none of them holds gives "?".
    if (queue == &drumQueue.rowFlags) return "2:kit";
    for (int kind = 1; kind < kKindCount; ++kind) {
        InstanceArrayBase* array = instanceArrayOf(kind);
        if (!array) continue;
        for (int i = 0; i < array->count(); ++i)
            if (array->queue(i).rowFlags == queue) return std::to_string(kind) + ":" + std::to_string(i);
    }
    return "?";
}

// "p50 a ms, p99 b ms, max c ms over n notes" of delays in nanoseconds.
std::string describeDelays(std::vector<int64_t> delays) {
    // Must come before the percentiles: with no elements, size() - 1 would wrap round and back()
    // would have nothing to return.
    if (delays.empty()) return "no notes";
    std::sort(delays.begin(), delays.end());
    // Takes the nearest sorted element without interpolating: of 5 delays p50 is index 2, and p99
    // is 0.99 * 4 + 0.5 = 4.46, so index 4, the maximum. Small counts therefore show p99 equal to
    // max.
    auto at = [&](double q) { return double(delays[size_t(q * double(delays.size() - 1) + 0.5)]) / 1e6; };
    char text[160];
    std::snprintf(text, sizeof text, "p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu notes", at(0.5), at(0.99),
                  double(delays.back()) / 1e6, delays.size());
    return text;
}
}  // namespace

// Returns the process exit code. Having no ports is not an error: the plain form then prints
// nothing and still returns 0. Only a MIDI system that cannot be opened gives 1.
int listMidiPortsMain(bool plain) {
    std::string error;
    std::unique_ptr<MidiInput> system = openMidiSystem(error);
    if (!system) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string> ports = system->ports();
    if (plain) {
        for (const std::string& port : ports) std::printf("%s\n", port.c_str());
        return 0;
    }
    std::printf("MIDI input ports (%s):\n", system->systemName().c_str());
    for (size_t i = 0; i < ports.size(); ++i) std::printf("%4zu  %s\n", i, ports[i].c_str());
    if (ports.empty()) std::printf("      (none)\n");
    return 0;
}

LiveShow::~LiveShow() {
    // A show that did not start (the window did not open): the input stops before what it feeds
    // goes, and the recording's empty file is removed.
    if (system_) system_->close();
    // The flusher's callback uses recording_, so it has to stop before the file is discarded.
    // After finish() recording_ is null, and the finished file stays.
    flusher_.stop();
    if (recording_) recording_->discard();
}

// Fails with a message in error when the file does not load or the chosen channel has no notes. In
// the second case song is already filled.
bool readPlayAlongSong(const PlayerOptions& options, Segment& song, std::string& error) {
    const std::string path = songToPlay(joinOperands(options.operands));
    if (!loadMidiFile(path, song, error)) return false;
    // One bit per channel, counted from 0. A note with velocity 0 is a note-off in MIDI and does
    // not make a channel count as played.
    ChannelSet played = 0;
    for (const SegmentEvent& e : song.events)
        if (e.type == SegmentEvent::Note && e.velocity > 0) played = ChannelSet(played | 1u << (e.channel & 15));
    // options.part counts from 1 and must be at least 1: part 10 tests bit 9. The list below adds
    // the 1 back, so bits 0 and 9 read "1, 10".
    if ((played >> (options.part - 1)) & 1) return true;
    std::string list;
    for (int c = 0; c < 16; ++c)
        if ((played >> c) & 1) list += (list.empty() ? "" : ", ") + std::to_string(c + 1);
    error = path + ": channel " + std::to_string(options.part) + " plays no notes, so there is no part to play along" +
            (list.empty() ? " (the song plays no notes at all)" : " (the song plays channels " + list + ")");
    return false;
}

// The recording is opened and handed to the input before any port is opened, so a path that cannot
// be written fails first and no early message can miss the recording. A null song gives the
// recording the default timeline.
bool LiveShow::open(const PlayerOptions& options, std::string& error, const Segment* song) {
    if (!options.record.empty()) {
        recording_ = std::make_unique<RecordingWriter>();
        RecordingTimeline timeline;
        if (song) {
            // The song's own ticks (a time division in frames has music time's), at its times.
            timeline.songTimes = true;
            // A MIDI file's division with the top bit set counts frames, not ticks per quarter
            // note, so only 1 to 0x7FFF is taken over: 480 stays 480, while 0xE250 gives DMUS_PPQ.
            timeline.ticksPerQuarter = song->division > 0 && song->division < 0x8000 ? song->division : DMUS_PPQ;
            timeline.tempoMap = song->tempoMap;
        }
        if (!recording_->open(options.record, error, timeline)) {
            error = "the recording cannot be written: " + error;
            return false;
        }
        input_.record(recording_.get());
    }
    system_ = openMidiSystem(error);
    // When no MIDI system opened, the input is not tried and error keeps the reason openMidiSystem
    // gave.
    if (system_ && input_.open(*system_, options.midiPort, error)) return true;
    if (recording_) recording_->discard();
    return false;
}

// Needs a successful open(), as system_ is used unchecked. The event count is cleared and the
// watcher set before the input is attached, so the rows of the very first notes are seen.
void LiveShow::start(Performance* performance, bool report) {
    performance_ = performance;
    resetNoteRelease();
    songName = "live: " + system_->describe();
    rowEventCount.store(0, std::memory_order_relaxed);
    if (report) rowWatcher = &watchRow;
    input_.attach(performance);
    liveShow.store(1);
    liveShowStarted.store(0);
    startFlusher();
}

// Here part counts from 0, as channels do in the events, and the displayed name adds 1. Like
// start(), it needs a successful open().
void LiveShow::startPart(Performance* performance, bool report, int part) {
    performance_ = performance;
    part_ = part;
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    // The song's side of the part: its notes are silenced in the note tool, the rest it does not
    // own is taken out before it plays (so a jump's chase leaves it out too).
    if (song) keepSongSideOfPart(*song->segment(), part);
    // Adds the part's bit to the channels already silenced: part 9 adds 0x200.
    silencedChannels.store(ChannelSet(silencedChannels.load() | 1u << part));
    partChannel.store(part);
    songName += "  (part " + std::to_string(part + 1) + ": " + system_->describe() + ")";
    rowEventCount.store(0, std::memory_order_relaxed);
    if (report) rowWatcher = &watchRow;
    // The clock follows the song once before the input gets its pointer, so it already has a
    // position when the first message arrives. The show owns the clock, and the input only borrows
    // it.
    songClock_ = std::make_unique<SongClock>(songCourseNow);
    songClock_->follow(steadyNs());
    input_.playAlong(part, songClock_.get());
    input_.attach(performance);
    startFlusher();
}

// Does nothing in a show begun with start(), which makes no song clock.
void LiveShow::followSong() {
    if (songClock_) songClock_->follow(steadyNs());
}

// Without a recording no flusher runs. A failed flush is reported only the first time, but later
// flushes are still tried. The callback holds this and recording_, so the flusher must be stopped
// before either goes.
void LiveShow::startFlusher() {
    if (recording_)
        flusher_.start([this] {
            std::string error;
            if (!recording_->flush(error) && !flushFailed_) {
                flushFailed_ = true;
                std::fprintf(stderr, "korvane: the recording could not be written: %s\n", error.c_str());
            }
        });
}

void LiveShow::printPartScore() const {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    if (!song || !songClock_) return;
    // Brings the clock up to now, so that the last stretch played reaches to the end of the show.
    songClock_->follow(steadyNs());
    const Segment& segment = *song->segment();
    const auto played = songClock_->played();
    // The song's notes of the part within each stretch played (a passage played again counts again).
    std::vector<PartNote> songNotes, keyboardNotes;
    // Each stretch is a pair of first and last song seconds, and its index is the pass. With
    // stretches 0 to 12 and 8 to 20, a note at 10 s is expected twice, in passes 0 and 1. The
    // microsecond of slack keeps notes that lie on a stretch's edge despite rounding.
    for (const SegmentEvent& e : segment.events) {
        if (e.type != SegmentEvent::Note || e.channel != part_ || e.velocity == 0) continue;
        const double seconds = segment.secondsAt(e.time);
        for (size_t pass = 0; pass < played.size(); ++pass)
            if (seconds >= played[pass].first - 1e-6 && seconds <= played[pass].second + 1e-6)
                songNotes.push_back({seconds, e.key, int(pass)});
    }
    // Only note-ons with a velocity above 0 count, whatever channel the keyboard sends on. Their
    // pass number pairs them with the song's notes of the same stretch.
    for (const TakenMessage& m : input_.kept())
        if ((m.bytes[0] & 0xF0) == 0x90 && m.size == 3 && m.bytes[2] > 0)
            keyboardNotes.push_back({m.seconds, m.bytes[1], m.pass});
    std::fprintf(stderr, "korvane: %s\n", describePartScore(scorePart(songNotes, keyboardNotes), part_ + 1).c_str());
}

// The order matters: the input closes first so that nothing more arrives, then the flusher stops
// so that nothing else touches the recording while it is completed. The tick must have stopped as
// well before the row events are read. Returns false only when the recording could not be
// completed; the score and report still follow.
bool LiveShow::finish(bool report) {
    if (system_) system_->close();
    flusher_.stop();
    liveInputTaken.store(0);
    rowWatcher = nullptr;
    bool ok = true;
    if (recording_) {
        std::string error;
        if (recording_->finish(error)) {
            std::fprintf(stderr, "korvane: recorded %llu messages in %s\n",
                         (unsigned long long)recording_->messages(), recording_->path().c_str());
        } else {
            printMessageToStderr("the recording could not be written: " + error, "korvane");
            ok = false;
        }
        // Leaves nothing for the destructor to discard, which would otherwise remove the finished
        // recording.
        recording_.reset();
    }
    // A part_ below 0 marks a show without a play-along part.
    if (part_ >= 0) {
        printPartScore();
        partChannel.store(-1);
    }
    const uint64_t lost = system_ ? system_->lost() : 0;
    if (lost > 0)
        std::fprintf(stderr, "korvane: %llu MIDI messages were lost (the input could not keep up)\n",
                     (unsigned long long)lost);
    if (!report) return ok;

    // Each note-on's delay to the band: to the first start of its row after it arrived.
    const int events = rowEventCount.load(std::memory_order_acquire);
    std::vector<int64_t> toBand;
    const std::vector<TakenMessage> taken = input_.kept();
    // Events lie in time order, so the first match is the earliest start. For a note arriving at 5
    // ms whose row started at 4 ms and 12 ms, the delay is 7 ms. Notes without a band queue or a
    // later start are left out, so this count can be lower than the note-ons printed below.
    for (const TakenMessage& m : taken) {
        if ((m.bytes[0] & 0xF0) != 0x90 || m.bytes[2] == 0) continue;
        for (int e = 0; e < events && m.bandQueue; ++e)
            if (rowEvents[e].start && rowEvents[e].queue == m.bandQueue && rowEvents[e].row == m.bandRow &&
                rowEvents[e].ns >= m.arrivedNs) {
                toBand.push_back(rowEvents[e].ns - m.arrivedNs);
                break;
            }
    }
    std::printf("korvane: live: %llu messages taken, %llu note-ons, %llu lost\n",
                (unsigned long long)input_.takenCount(), (unsigned long long)input_.noteOnCount(),
                (unsigned long long)lost);
    std::printf("korvane: live: arrival to synthesizer: %s\n",
                describeDelays(input_.synthDelays().delays()).c_str());
    std::printf("korvane: live: arrival to the band's row start: %s\n", describeDelays(toBand).c_str());
    // Shows -1 when the show was never started and so has no performance.
    std::printf("korvane: live: %d voices sounding in the synthesizer at the end\n",
                performance_ ? performance_->synthVoices() : -1);
    // The input has stopped: the note tool's state is still.
    std::printf("korvane: live: %d notes held on the band at the end\n", notesHeld());

    // Reached only when a report was asked for. A dump that cannot be opened is reported but does
    // not change the result.
    if (const char* dumpPath = std::getenv("KORVANE_LIVE_DUMP")) {
        FILE* dump = std::fopen(dumpPath, "w");
        if (!dump) {
            printMessageToStderr(std::string("the live dump could not be written: ") + dumpPath, "korvane");
            return ok;
        }
        // Times in milliseconds on the steady clock; both lists in the order they came.
        for (const TakenMessage& m : taken)
            std::fprintf(dump, "in %.3f %.6f %02x %d %d %s %d\n", double(m.arrivedNs) / 1e6, m.seconds, m.bytes[0],
                         m.bytes[1], m.bytes[2], m.bandQueue ? queueName(m.bandQueue).c_str() : "-", m.bandRow);
        // Each line gives start or end, the time, the queue's name and the row, so a note's "in"
        // line can be matched by queue and row.
        for (int e = 0; e < events; ++e)
            std::fprintf(dump, "%s %.3f %s %d\n", rowEvents[e].start ? "start" : "end", double(rowEvents[e].ns) / 1e6,
                         queueName(rowEvents[e].queue).c_str(), rowEvents[e].row);
        std::fclose(dump);
    }
    return ok;
}
