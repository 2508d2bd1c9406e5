// Playing along: the song plays with its band, and one of its channels (the part) is played from a
// keyboard. Each side keeps what is its own on the part's channel:
//
//   | the song's                                | the keyboard's                             | neither side's                       |
//   |-------------------------------------------|--------------------------------------------|--------------------------------------|
//   | program and bank (0, 32), volume (7), pan | notes and velocity, the sustain pedal (64),| the song's notes, pedal, pitch bend, |
//   | (10), expression (11), effect sends       | pitch bend, modulation (1), channel and key| modulation, pressures and all sound  |
//   | (91-95), the parameter selection and data | pressure, all sound off (120, its own      | off; the keyboard's program and bank,|
//   | entry (the pitch-bend range: 6, 38,       | notes only)                                | 7, 10, 11, 121, and from either all  |
//   | 96-101), reset all controllers (121)      |                                            | notes off (123) and the mode         |
//   |                                           |                                            | messages 124-127, which end notes too|
//
// A controller the table does not name goes on from either side. The song's notes on the part are
// left to the note tool, which stops them as a silenced channel's (the part's instrument stays on
// stage at rest); the rest of the song's side is taken out of the song before it plays, so that a
// jump's chase leaves it out too. The keyboard's messages are moved onto the part's channel,
// whatever channel they were sent on.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/segment.h"

// Whose a message on the part's channel is.
enum class PartSide : uint8_t { Song, Keyboard, Either, Neither };

// The side of a channel message by its status (any channel) and first data byte.
PartSide partSideOf(uint8_t status, uint8_t data1);
// The keyboard's message (status and data bytes, size bytes) moved onto channel (0..15); false
// when it is not the keyboard's to send (it is then left out).
bool keyboardMessageForPart(uint8_t* bytes, int size, int channel);
// Takes out of the song what is not its own on channel (0..15), but its notes.
void keepSongSideOfPart(Segment& segment, int channel);

// The part's channel (0..15) in a play-along, -1 otherwise. Written by the main thread before the
// show starts; read by the tick thread.
extern std::atomic<int> partChannel;
