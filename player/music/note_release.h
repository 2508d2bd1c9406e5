// Notes ended by events: a live note is held on the band until its note-off or, while the sustain
// pedal is down, until the pedal is let go. The note tool calls these for every MIDI message and
// patch it sees; a song file sends no note-offs, so nothing here changes how a song's notes end.
// Runs on the music thread (the live input's thread in a live show); the state is its own.
#pragma once

#include <cstdint>

// Live MIDI channels followed (0..15).
constexpr int kLiveChannels = 16;

// A channel message other than a note (status with its channel, two data bytes): a note-off
// (0x8n) ends the note's hold, or leaves it to the pedal; controller 64 (0xBn 64 v) presses the
// pedal at v >= 64 and lets it go below, ending every note that only the pedal held. As the
// synthesizer does: all notes off (controller 123) is a note-off for every note held by its key,
// all sound off (120) ends every note, reset all controllers (121) lets the pedal go.
void handleReleaseMessage(uint8_t status, uint8_t data1, uint8_t data2);
// A note held until released starts on the channel: it is held by its key from now on.
void noteHeldByKey(uint32_t channel, int note);
// A patch is about to change the channel's instrument: every note held on it ends on the band
// (the synthesizer still ends each at its note-off), and the channel counts as having a program.
void releaseChannelBeforePatch(uint32_t channel);
// True when the channel has had no patch (a live channel then plays program 0 at its first note).
bool channelHasNoPatch(uint32_t channel);
// Notes the band holds now (by key or by pedal), over every channel.
int notesHeld();
// Forgets every held note, the pedals and the patches seen (start of a show; tests).
void resetNoteRelease();
