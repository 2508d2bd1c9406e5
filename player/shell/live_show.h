// A live show (--midi-in): the player plays what arrives on a MIDI input instead of a song, writes
// it as it goes for --record (into OUT.part, put at OUT when the show ends; a crash leaves OUT.part,
// which plays), and in unattended runs reports the delays from a note's arrival to the
// synthesizer and to the band; $KORVANE_LIVE_DUMP names a file that then lists every message taken
// and every row of the band that started or was ended by an event, with their times.
// A play-along (--part N): the song plays as always and the input plays its channel N (see
// part_filter.h), recorded at the song's times; at the end one line says how the part went against
// the song's own notes of it.
#pragma once

#include <memory>
#include <string>

#include "platform/midi_input.h"
#include "platform/midi_port_watcher.h"
#include "player/music/live_input.h"
#include "player/music/segment.h"
#include "player/shell/command_line.h"

// --list-midi-ports: prints the MIDI system and its ports, numbered (plain: each port's full name
// on a line of its own and nothing else); 0, or 1 after a message on standard error when there
// is no MIDI system.
int listMidiPortsMain(bool plain);

// A play-along's song, read before the window: false with a reason naming the song when it cannot
// be read or plays no note on the part's channel.
bool readPlayAlongSong(const PlayerOptions& options, Segment& song, std::string& error);

class LiveShow {
public:
    ~LiveShow();
    // Before the window opens: the recording's file (OUT.part made; for a play-along, song gives its
    // ticks per quarter note and tempo map) and the MIDI system and port. False with a reason naming
    // what was tried (a recording that cannot be made, no MIDI system, no such port, a port that
    // does not open).
    bool open(const PlayerOptions& options, std::string& error, const Segment* song = nullptr);
    // Once the music engine runs, before the tick: the input plays into performance; the HUD names
    // the input. report: the row watcher is set up for the report at the end.
    void start(Performance* performance, bool report);
    // A play-along's start, once its song is loaded and cued: the song's channel `part` (0..15)
    // is left to the input, which then plays into performance (report as for start).
    void startPart(Performance* performance, bool report, int part);
    // Main thread, every frame of a play-along: follows the song's course (the stretches played).
    void followSong();
    // After the show: the input is closed, the recording finished (when asked for) and, with
    // report, the figures printed. False when the recording could not be written (after a message).
    bool finish(bool report);

private:
    // Writes the recording out twice a second, when there is one.
    void startFlusher();
    // A play-along's line on how the part went, on standard error.
    void printPartScore() const;

    std::unique_ptr<MidiInput> system_;
    std::unique_ptr<RecordingWriter> recording_;
    MidiPortWatcher flusher_;   // writes the recording out twice a second
    LiveInput input_;
    Performance* performance_ = nullptr;
    int part_ = -1;                          // a play-along's channel
    std::unique_ptr<SongClock> songClock_;   // a play-along's song time
    bool flushFailed_ = false;   // the flusher's thread
};
