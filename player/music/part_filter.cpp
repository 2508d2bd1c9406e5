/*
 * Decides, from a message's status and first data byte, which side may send it on the part's
 * channel, and applies that decision in both directions. Keyboard messages pass one at a time and
 * are rewritten in place; the song's events are filtered in one pass over the segment. A message
 * classed Either survives both filters, one classed Neither survives none.
 */
#include "player/music/part_filter.h"

#include <algorithm>

std::atomic<int> partChannel{-1};

PartSide partSideOf(uint8_t status, uint8_t data1) {
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xD0: case 0xE0: return PartSide::Keyboard;
    case 0xC0: return PartSide::Song;
    case 0xB0: break;
    default: return PartSide::Neither;
    }
    switch (data1 & 0x7F) {
    case 0: case 32: case 7: case 10: case 11: case 91: case 92: case 93: case 94: case 95:
    case 6: case 38: case 96: case 97: case 98: case 99: case 100: case 101: case 121:
        return PartSide::Song;
    case 1: case 64: case 120: return PartSide::Keyboard;
    case 123: case 124: case 125: case 126: case 127: return PartSide::Neither;
    default: return PartSide::Either;
    }
}

bool keyboardMessageForPart(uint8_t* bytes, int size, int channel) {
    if (size < 1) return false;
    // A missing data byte counts as 0, so a lone 0xB0 is classed as controller 0 and refused.
    const PartSide side = partSideOf(bytes[0], size > 1 ? bytes[1] : 0);
    if (side != PartSide::Keyboard && side != PartSide::Either) return false;
    bytes[0] = uint8_t((bytes[0] & 0xF0) | (channel & 0x0F));
    return true;
}

void keepSongSideOfPart(Segment& segment, int channel) {
    auto& events = segment.events;
    events.erase(std::remove_if(events.begin(), events.end(),
                                [channel](const SegmentEvent& e) {
                                    // Events of other types stay whatever their channel; for the
                                    // rest, key holds the first data byte.
                                    if (e.channel != channel || e.type != SegmentEvent::Midi) return false;
                                    const PartSide side = partSideOf(e.status, e.key);
                                    return side != PartSide::Song && side != PartSide::Either;
                                }),
                 events.end());
}
