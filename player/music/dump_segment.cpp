// Printing a segment.
#include "player/music/dump_segment.h"

#include <cstdio>

#include "player/music/midi_file.h"

void dumpSegment(const Segment& segment, std::ostream& out) {
    char line[128];
    for (const SegmentEvent& e : segment.events) {
        switch (e.type) {
        case SegmentEvent::Note:
            std::snprintf(line, sizeof line, "note %d %d %d %d %d\n", e.time, e.channel, e.key, e.velocity, e.duration);
            break;
        case SegmentEvent::Patch:
            std::snprintf(line, sizeof line, "patch %d %d %d\n", e.time, e.channel, e.key);
            break;
        case SegmentEvent::Tempo:
            std::snprintf(line, sizeof line, "tempo %d %.3f\n", e.time, e.bpm);
            break;
        case SegmentEvent::Midi:
            // Skips the write below: line still holds the previous event's text, or nothing set
            // yet, and a break would print that.
            continue;
        }
        out << line;
    }
    out << "length " << segment.length << "\n";
}

int dumpSegmentMain(const std::string& path, std::ostream& out, std::ostream& err) {
    Segment segment;
    std::string error;
    RecoveryNotes recovered;
    if (!loadMidiFile(path, segment, error, &recovered)) {
        err << error << "\n";
        return 1;
    }
    // Goes to err so that out carries nothing but the dump, and the exit status stays that of a
    // file that loaded.
    if (!recovered.empty()) err << recoveryLine(path, recovered) << "\n";
    dumpSegment(segment, out);
    // Flushing first lets a write that fails late, as on a full disk, show in good() and so in the
    // exit status.
    out.flush();
    return out.good() ? 0 : 1;
}
