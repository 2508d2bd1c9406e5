// The finder's song table: the folder walk that collects the songs, the reading of every song's
// programs, the all-of instrument filter, and the status line text.
#pragma once

#include "finder/midi_program_reader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One song found by the walk.
struct SongRecord {
    std::string path;                 // relative to the start folder, '/' between folder names
    ProgramFlags programFlags{};      // the programs the song selects (all 0 until read)
    bool read = false;                // the song was read as a MIDI file
    SongFacts facts;                  // its parts and playing time, once read
};

// The songs in the order the walk found them.
using SongTable = std::vector<SongRecord>;

// True for a name longer than 3 characters whose last three are "mid" in any case, and for a
// karaoke file's name ending in ".kar" in any case.
bool hasSongEnding(const std::string& name);

// Walks startFolder and every folder below it in listing order and appends a record for every
// entry (file or folder) with a song ending. Folders that cannot be listed are skipped, and a
// folder link that leads back into a folder being walked is not followed. Returns false (table
// untouched) only when startFolder itself cannot be listed; error then says why.
bool walkSongFolder(const std::string& startFolder, SongTable& table, std::string& error);

// Called after each song is read with (songs read, song count).
using ReadProgress = std::function<void(size_t, size_t)>;

// Clears and reads every song's program flags, parts and playing time, relative to startFolder.
// A song that cannot be read keeps all flags 0 and no facts.
void readAllSongs(const std::string& startFolder, SongTable& table,
                  const ReadProgress& progress = nullptr);

// True when the song selects every one of the programs (numbers 0..127).
bool songMatches(const SongRecord& song, const std::vector<int>& programs);

// The indexes of the songs that select all of the programs, in table order (every song when
// programs is empty).
std::vector<size_t> filterSongs(const SongTable& table, const std::vector<int>& programs);

// "m:ss" for a playing time (rounded to the second; "h:mm:ss" from an hour on).
std::string minutesAndSeconds(double seconds);

// What a song line shows after the path once the song is read: "2:31  5 parts" ("1 part"), and
// "  words" after it for a song with words.
std::string songDetailsText(const SongRecord& song);

// A part's line: "Channel C: INSTRUMENT" for channel index 0..15 (named from 1), the drum channel
// "Drum kit".
std::string partLine(const SongFacts& facts, int channel);
// The lines of every part of the song, in channel order.
std::vector<std::string> partLines(const SongFacts& facts);

// "Total Song Matches (m/N)".
std::string totalMatchesText(size_t matches, size_t total);
