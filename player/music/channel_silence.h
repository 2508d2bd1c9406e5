// Mute and solo: channels left silent. In a show the note tool stops a silenced channel's song notes
// on their way to the synthesizer and shows the channel's instrument at rest instead (note_tool.h;
// a play-along's part is silenced so, while its keyboard's notes play); the
// offline sound render, which has no band, leaves their notes out of the song it plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "player/music/segment.h"

// A set of MIDI channels: bit n is channel n + 1 (1..16 as the user counts them).
using ChannelSet = uint16_t;

// Reads "CH[,CH...]" (channels 1 to 16, each a whole number) into channels. False with a one-line
// reason in error for an empty list, an empty item, or a channel outside 1-16.
bool parseChannelList(const std::string& text, ChannelSet& channels, std::string& error);

// The channels silenced by --mute muted and --solo soloed: the muted ones, and with any soloed
// channel every channel that is not soloed.
ChannelSet silencedChannelSet(ChannelSet muted, ChannelSet soloed);

// Removes the notes of the channels in silenced from segment; their patches and controllers, the
// tempo map and the length are left as they are.
void silenceChannels(Segment& segment, ChannelSet silenced);

// The channels silenced. Written by the main thread from the command line before the show starts;
// read by the note tool (music thread) and the offline sound render.
extern std::atomic<ChannelSet> silencedChannels;
