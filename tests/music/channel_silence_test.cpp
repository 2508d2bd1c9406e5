// Mute and solo: the channel lists of the command line, the set they silence, and a song with the
// silenced channels' notes left out.
#include <gtest/gtest.h>

#include "player/music/channel_silence.h"

namespace {

TEST(ChannelList, ReadsChannelsOneToSixteenAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        // Bit n-1 stands for channel n, so "1,16" sets bits 0 and 15, giving 0x8001. Order and
        // repeats don't matter: "10,2,10" gives 0x0202.
        ChannelSet channels;
    } cases[] = {
        {"2", true, 0x0002},
        {"1,16", true, 0x8001},
        {"10,2,10", true, 0x0202},
        {"0", false, 0},
        {"17", false, 0},
        {"", false, 0},
        {"2,", false, 0},
        {",2", false, 0},
        {"2,,3", false, 0},
        {"-1", false, 0},
        {"+2", false, 0},
        {"2.5", false, 0},
        {"002", false, 0},
        {"ten", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted case expects this value, so a refused list that clears or partly fills the
        // set is caught below.
        ChannelSet channels = 0x1234;
        std::string error;
        EXPECT_EQ(parseChannelList(c.text, channels, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(channels, c.channels) << c.text;
        } else {
            EXPECT_EQ(channels, 0x1234) << "left as it was: " << c.text;
            // The message quotes the whole list, even when just one item is bad, as in "2,,3".
            EXPECT_EQ(error, "expected MIDI channels from 1 to 16 separated by commas, such as 2,10, not '" +
                                 std::string(c.text) + "'");
        }
    }
}

TEST(ChannelList, SoloSilencesEveryOtherChannelAndMuteAddsToIt) {
    // An empty solo set means no solo at all; it must not silence all sixteen channels.
    EXPECT_EQ(silencedChannelSet(0, 0), 0);
    EXPECT_EQ(silencedChannelSet(0x0002, 0), 0x0002);
    EXPECT_EQ(silencedChannelSet(0, 0x0002), 0xFFFD);
    // Soloing channels 1 and 2 silences 0xFFFC, and the mute adds 0x0002.
    EXPECT_EQ(silencedChannelSet(0x0002, 0x0003), 0xFFFE);   // a soloed channel can still be muted
}

TEST(SilenceChannels, LeavesOutTheNotesOfSilencedChannelsAndKeepsTheirPatches) {
    Segment segment;
    // Event channels count from 0, so channel 1 here is bit 1 of the set.
    auto add = [&](SegmentEvent::Type type, int channel, MUSIC_TIME time) {
        SegmentEvent e;
        e.type = type;
        e.channel = uint8_t(channel);
        e.time = time;
        e.duration = type == SegmentEvent::Note ? 100 : 0;
        segment.events.push_back(e);
    };
    add(SegmentEvent::Patch, 0, 0);
    add(SegmentEvent::Patch, 1, 0);
    add(SegmentEvent::Note, 0, 10);
    add(SegmentEvent::Note, 1, 20);
    add(SegmentEvent::Midi, 1, 30);
    add(SegmentEvent::Note, 15, 40);
    add(SegmentEvent::Note, 1, 50);
    segment.length = 500;
    // The notes at 20, 40 and 50 go, while channel 1 keeps its patch and its Midi event at 30.
    silenceChannels(segment, 0x8002);   // channels 2 and 16
    std::vector<std::pair<int, int>> left;   // (type, channel)
    for (const SegmentEvent& e : segment.events) left.push_back({e.type, e.channel});
    const std::vector<std::pair<int, int>> expected = {
        {SegmentEvent::Patch, 0}, {SegmentEvent::Patch, 1}, {SegmentEvent::Note, 0}, {SegmentEvent::Midi, 1}};
    EXPECT_EQ(left, expected);
    // The length stays 500 although the one remaining note ends at 110.
    EXPECT_EQ(segment.length, 500);
}

}  // namespace
