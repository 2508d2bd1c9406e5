// A live show (--midi-in): the player plays what arrives on a MIDI input instead of a song, writes
// it as it goes for --record (into OUT.part, put at OUT when the show ends; a crash leaves OUT.part,
// which plays), and in unattended runs reports the delays from a note's arrival to the
// synthesizer and to the band; $KORVANE_LIVE_DUMP names a file that then lists every message taken
// and every row of the band that started or was ended by an event, with their times.
#pragma once

#include <memory>
#include <string>

#include "platform/midi_input.h"
#include "platform/midi_port_watcher.h"
#include "player/music/live_input.h"
#include "player/shell/command_line.h"

// --list-midi-ports: prints the MIDI system and its ports, numbered (plain: each port's full name
// on a line of its own and nothing else); 0, or 1 after a message on standard error when there
// is no MIDI system.
int listMidiPortsMain(bool plain);

class LiveShow {
public:
    ~LiveShow();
    // Before the window opens: the recording's file (OUT.part made) and the MIDI system and port.
    // False with a reason naming what was tried (a recording that cannot be made, no MIDI system,
    // no such port, a port that does not open).
    bool open(const PlayerOptions& options, std::string& error);
    // Once the music engine runs, before the tick: the input plays into performance; the HUD names
    // the input. report: the row watcher is set up for the report at the end.
    void start(Performance* performance, bool report);
    // After the show: the input is closed, the recording finished (when asked for) and, with
    // report, the figures printed. False when the recording could not be written (after a message).
    bool finish(bool report);

private:
    std::unique_ptr<MidiInput> system_;
    std::unique_ptr<RecordingWriter> recording_;
    MidiPortWatcher flusher_;   // writes the recording out twice a second
    LiveInput input_;
    Performance* performance_ = nullptr;
    bool flushFailed_ = false;   // the flusher's thread
};
