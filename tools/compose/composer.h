// The arranger behind the demo songs: a song is a list of sections over a chord progression, each
// section names which channel plays which General MIDI program in which role (melody, counter
// line, pad, stabs, arpeggio, bass line, rolls, percussion pattern), and the drum-kit groove. The
// arranger turns that into a format 1 Standard MIDI File.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/compose/midi_writer.h"

// What a channel plays in a section.
enum class Role {
    Melody,    // the section's written tune (see Section::melody), moved by octave
    Counter,   // a second voice of half notes on chord tones, moving by the nearest step
    Pad,       // whole-bar chords of three voices
    Stabs,     // short chords on the beats
    Offbeat,   // short chords between the beats
    Rock8,     // chords on every eighth note
    Arp,       // eighth-note arpeggio up and down the chord
    Bass,      // eighth-note root line with octave and fifth pickups
    Walk,      // walking quarter notes leading to the next bar's root
    Long,      // the root held for the whole bar
    Roll,      // timpani: root and fifth on the strong beats, a roll closing every fourth bar
    Bells,     // a struck chord tone every second bar
    Perc,      // a one-bar pattern of high and low strokes (Section part's pattern string)
    Calls,     // short two-note calls at the end of every second bar
};

// The drum kit's part in a section (channel 10).
enum class Groove { None, Intro, Rock, Latin, Soft, Outro };

// One channel's part in a section.
struct Part {
    int channel = 0;          // 0..15 (9 is the drum kit and is never used here)
    int program = 0;          // General MIDI program; a change from the channel's last one is sent
    Role role = Role::Pad;
    int octave = 0;           // octave shift from the role's usual register
    int velocity = 90;
    std::string pattern;      // Perc: 16 steps of 'H' (high), 'L' (low), 'A' (accented high), '.'
};

// A run of bars in 4/4 with one chord per bar.
struct Section {
    std::string name;
    std::vector<std::string> chords;   // one chord symbol per bar: "Am", "F", "Bb", "E7", "Dm"
    std::string melody;                // tokens "A4:q", "C#5:e.", "r:h" (w h q e s, '.' dotted)
    std::vector<Part> parts;
    Groove groove = Groove::None;
    double tempo = 0;                  // beats per minute at the section's start; 0 keeps it
    double tempoAtEnd = 0;             // when set, the tempo slides there beat by beat
};

// A text or lyric event of the song's words.
struct SongWord {
    double beat = 0;                   // from the song's start
    uint8_t type = 0x05;               // the meta event's type: 0x05 lyric, 0x01 text
    std::string bytes;                 // as written to the file
};

// A whole song.
struct Song {
    std::string fileName;              // e.g. "rocky_1.mid"
    std::string title;
    double tempo = 120;                // at the start
    std::vector<Section> sections;
    std::vector<SongWord> words;       // on a track of their own, "Words"; none for most songs
};

// Arranges the song into a MIDI file. On a malformed chord or melody returns false with the
// section and token in error.
bool arrangeSong(const Song& song, MidiSong& out, std::string& error);

// The highest and lowest note an instrument of the given program sounds on stage; parts are moved
// by octaves into this range.
void playableRange(int program, int& lowest, int& highest);

// Every song the composer writes: the demo song first, then the small songs the tests play.
std::vector<Song> allSongs();
