// Small songs built in memory for the core tests.
#pragma once

#include "tools/compose/midi_writer.h"

// 120 beats per minute; on channel 1 an acoustic grand piano plays `notes` quarter notes of key 60
// (each `length` ticks of the file's 480 per quarter); with drums, the kit (channel 10) plays a
// snare with every quarter.
inline MidiSong quarterNoteSong(int notes, uint32_t length = 240, bool drums = false) {
    MidiSong song;
    song.ticksPerQuarter = 480;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    conductor.timeSignature(0, 4, 2);
    MidiTrack piano;
    piano.programChange(0, 0, 0);
    for (int i = 0; i < notes; ++i) piano.note(480u * (i + 1), length, 0, 60, 100);
    song.tracks.push_back(conductor);
    song.tracks.push_back(piano);
    if (drums) {
        MidiTrack kit;
        kit.programChange(0, 9, 0);
        for (int i = 0; i < notes; ++i) kit.note(480u * (i + 1), 120, 9, 38, 100);
        song.tracks.push_back(kit);
    }
    return song;
}
