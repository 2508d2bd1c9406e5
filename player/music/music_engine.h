// The music engine wrapper: the engine that owns the loader and the performance, the loaded song,
// and the song operations the shell, the tick and the transport call.
//
// Threads: start-up and loadSong run on the main thread before the tick is enabled; playSong,
// SongSegment::isPlaying/stop and the master-tempo change run on the tick thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "player/music/music_types.h"
#include "player/music/performance.h"
#include "player/music/segment.h"

// Loads Standard MIDI Files into segments.
class Loader {
public:
    // Loads the file at path; on failure returns the result and keeps the reason in lastError().
    HRESULT LoadObjectFromFile(const std::string& path, std::shared_ptr<Segment>& out);
    // Drops the loader's cached objects (it keeps none).
    HRESULT CollectGarbage() { return S_OK; }
    // Forgets a loaded object (the segment is shared by its users).
    HRESULT ReleaseObjectByUnknown(const Segment*) { return S_OK; }
    // The reason of the last failed load, one line.
    const std::string& lastError() const { return lastError_; }
    // What the last load repaired in a damaged file, one line naming the file; empty when whole.
    const std::string& lastRecovery() const { return lastRecovery_; }

private:
    std::string lastError_;
    std::string lastRecovery_;
};

class SongSegment;

// The engine: one for the program's lifetime.
class MusicEngine {
public:
    MusicEngine() = default;
    ~MusicEngine();   // stops everything, closes the performance
    // Makes the loader and the performance and starts the performance's clock: the audio clock
    // through audio, or the manual clock when audio is null.
    HRESULT start(uint32_t channelCount, uint32_t pathType, std::unique_ptr<AudioDriver> audio);
    Performance* performance() { return performance_.get(); }
    Loader* loader() { return loader_.get(); }
    AudioPath* defaultAudioPath();
    void releaseStaleObjects();
    // Loads path into out; downloads it when downloadNow. The result of the first failing step.
    HRESULT loadSegmentFile(const std::string& path, bool downloadNow, bool isStandardMidi,
                            std::unique_ptr<SongSegment>& out);
    // Warnings of the audio set-up (fallback device, missing SoundFont), empty when none.
    const std::string& audioWarning() const { return audioWarning_; }

private:
    std::unique_ptr<Loader> loader_;
    std::unique_ptr<Performance> performance_;
    std::string audioWarning_;
};

// One loaded song.
class SongSegment {
public:
    SongSegment(Performance* performance, Loader* loader, std::shared_ptr<Segment> segment);
    virtual ~SongSegment();
    HRESULT download(AudioPath* path);           // marks the segment ready to play
    HRESULT unload(AudioPath* path);
    HRESULT play(uint32_t flags, AudioPath* path);   // E_FAIL before download
    // Plays from the segment's time `from` at once, chased (Performance::PlaySegmentFrom); the
    // performance time of the segment's time 0 goes to *start. E_FAIL before download.
    HRESULT playFrom(MUSIC_TIME from, MUSIC_TIME* start);
    HRESULT stop(uint32_t flags);                // now (0) or at the next beat (DMUS_SEGF_BEAT)
    bool isPlaying();                            // playing or waiting to play; takes no lock
    HRESULT setRepeatCount(uint32_t n);
    Segment* segment() { return segment_.get(); }

private:
    std::shared_ptr<Segment> segment_;
    Loader* loader_;
    Performance* performance_;
    AudioPath* embeddedAudioPath_ = nullptr;     // a MIDI file carries none: always null
    bool downloaded_ = false;
};

// ---- Song state ---------------------------------------------------------------------------

// The engine, or null before startMusicEngine. Written by the main thread at start-up.
extern MusicEngine* musicEngine;
// The performance of the engine (null without one). Written by the main thread at start-up.
extern Performance* musicPerformance;
// The tool graph that holds the note tool. Written by the main thread at start-up.
extern ToolGraph* noteToolGraph;
// The file-name part of the song path (after the last '/'). Main thread only (load, HUD).
extern std::string songName;
// The loaded song's length. Written by the main thread (load); read by the tick thread.
extern std::atomic<MUSIC_TIME> songLength;
// Music time read just before the song was last started. Written and read by the tick thread
// (playSong); read by the main thread.
extern std::atomic<MUSIC_TIME> playStartTime;
// The loaded song, or null. Written by the main thread before the tick is enabled; read by all.
extern std::atomic<SongSegment*> currentSong;

// Makes and starts the engine and inserts the note tool into the performance's graph. audio null
// = the manual clock (tests, offline rendering). Audio warnings (no SoundFont: silent; dummy
// device) are kept in musicEngine->audioWarning(). The first failing step's result, else 0.
HRESULT startMusicEngine(std::unique_ptr<AudioDriver> audio = nullptr);
// Ends every note, stops the clock and destroys the song and the engine (at exit, and in tests).
void stopMusicEngine();
// Loads the song at path as currentSong; 0 on success, 1 on failure (lastSongError() says why).
int loadSong(const std::string& path);
// The reason of the last loadSong failure.
const std::string& lastSongError();
// What the last successful loadSong repaired in a damaged song, one line naming the file; empty
// when the song was whole. The loader prints nothing: the player shows this line.
const std::string& lastSongRecovery();
// Plays currentSong once from its start, after waiting for a SoundFont still loading;
// playStartTime takes the music time. The result.
HRESULT playSong();
// True when playSong would not wait for the SoundFont (any thread; also with no engine).
bool songCanStartAtOnce();
// Plays currentSong at once from its music time `at` (a jump: see Performance::PlaySegmentFrom),
// after waiting for a SoundFont still loading; playStartTime becomes the music time at which the
// song's start would have been. The result.
HRESULT playSongFrom(MUSIC_TIME at);
// Hands the note tool the tempo and patches of currentSong before `at` without playing (the band
// of that moment is set up before the song starts there). The result.
HRESULT cueSongAt(MUSIC_TIME at);
// Pauses (true) or resumes (false) the performance's clock; see Performance::setPaused.
void pauseMusic(bool paused);
// The music time of currentSong `seconds` after its start by its tempo map; 0 without a song.
MUSIC_TIME songTimeAtSeconds(double seconds);
// Seconds from currentSong's start to its music time `at` by its tempo map; 0 without a song.
double songSecondsAt(MUSIC_TIME at);
// How long each MIDI channel of currentSong has been quiet at its music time `at`, in seconds by
// its tempo map: from the end of the last note that began before `at` (0 while one still sounds,
// or when one is due within the performance's preparing time, as the band already has it then),
// negative for a channel with no such note (every channel without a song).
void channelQuietSecondsAt(MUSIC_TIME at, double (&quietSeconds)[16]);
