/*
 * Parses channel lists into 16-bit masks, merges mute and solo masks into one set, and strips that
 * set's notes from a segment before it is played.
 */
#include "player/music/channel_silence.h"

#include <algorithm>
#include <cstdlib>

std::atomic<ChannelSet> silencedChannels{0};

bool parseChannelList(const std::string& text, ChannelSet& channels, std::string& error) {
    ChannelSet set = 0;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The two-digit limit keeps atoi in range; "+2", " 2" and "007" all become channel 0 and
        // are refused below.
        const bool digits = !item.empty() && item.size() <= 2 &&
                            item.find_first_not_of("0123456789") == std::string::npos;
        const int channel = digits ? std::atoi(item.c_str()) : 0;
        if (channel < 1 || channel > 16) {
            error = "expected MIDI channels from 1 to 16 separated by commas, such as 2,10, not '" + text + "'";
            return false;
        }
        set = ChannelSet(set | (1u << (channel - 1)));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Assigned only once every item has passed, so a failed parse leaves the caller's set
    // untouched.
    channels = set;
    return true;
}

ChannelSet silencedChannelSet(ChannelSet muted, ChannelSet soloed) {
    // Mute wins over solo: muted 0x0002 with soloed 0x0202 gives 0xFDFF, leaving only channel 10
    // sounding.
    return soloed ? ChannelSet(muted | ChannelSet(~soloed)) : muted;
}

void silenceChannels(Segment& segment, ChannelSet silenced) {
    if (!silenced) return;
    auto& events = segment.events;
    events.erase(std::remove_if(events.begin(), events.end(),
                                [silenced](const SegmentEvent& event) {
                                    return event.type == SegmentEvent::Note && ((silenced >> (event.channel & 15)) & 1);
                                }),
                 events.end());
}
