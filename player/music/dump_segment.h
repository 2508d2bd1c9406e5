// `korvane --dump-segment SONG`: prints a loaded song's messages, one line each, in time order.
#pragma once

#include <ostream>
#include <string>

#include "player/music/segment.h"

// Writes the segment: "note TIME CHANNEL KEY VELOCITY DURATION", "patch TIME CHANNEL PROGRAM",
// "tempo TIME BPM" (3 decimals), then "length LENGTH". Times in music time, channels 0..15.
void dumpSegment(const Segment& segment, std::ostream& out);

// Loads path and dumps it to out; on a bad file writes the loader's message to err and returns 1.
// A damaged file that plays is dumped as it plays, with the line saying what was repaired on err.
int dumpSegmentMain(const std::string& path, std::ostream& out, std::ostream& err);
