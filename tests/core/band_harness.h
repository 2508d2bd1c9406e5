// A deterministic run of the band for tests: the music engine on its manual clock, the per-song
// reset, and the animation tick called by hand, one 5 ms step at a time, with no thread but the
// caller's. The same song gives the same notes, ticks and band state on every run; a test reads
// any shared value between two ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/music/performance.h"

struct MidiSong;

class BandHarness {
public:
    // Fills the start-up tables, starts the engine on the manual clock (or on the audio clock of
    // audio, for runs with real threads), runs the start-up settings of the lifecycle flags and the
    // per-song reset, and enables the tick. One harness at a time.
    explicit BandHarness(std::unique_ptr<AudioDriver> audio = nullptr);
    // Disables the tick, stops the engine (the song is dropped), releases every key.
    ~BandHarness();
    BandHarness(const BandHarness&) = delete;
    BandHarness& operator=(const BandHarness&) = delete;

    // Loads a song file as the current song; false (with the reason in error()) when it fails.
    bool loadSong(const std::string& path);
    // Writes song to a temporary file and loads it.
    bool loadSong(const MidiSong& song);
    // Loads one of the songs the build writes beside the player (e.g. "test_piano.mid").
    bool loadBuiltSong(const std::string& fileName);
    const std::string& error() const { return error_; }

    // One tick: the manual clock advances by 5 ms of samples (delivering the notes the sequencer
    // hands out meanwhile), then the animation tick runs. On the audio clock only the tick runs.
    void tick();
    // n ticks.
    void ticks(int n);
    // Ticks until done() is true, at most limit ticks; the number of ticks run, or -1 at the limit.
    int tickUntil(const std::function<bool()>& done, int limit);
    // Ticks through the opening fade until the song has started; the ticks it took, or -1.
    int playFromStart();
    // Advances the music clock by one tick without ticking the band (animationTick is left to the
    // caller, for timing it alone), starting the song again from its beginning, after the per-song
    // reset, when it is over.
    void advanceClockLooping();
    // Ticks until the player raised quitFlag; the ticks it took, or -1 after limit ticks.
    int runToQuit(int limit);
    // Ticks run since the harness started.
    int64_t tickCount() const { return tickCount_; }

    // Holds a key down (Windows virtual-key code, or '0'..'9'), a press as the window procedure
    // records it / lets it go.
    static void press(uint8_t key);
    static void release(uint8_t key);

    // The performance's music time.
    static int32_t musicTime();
    // True while the current song plays (or waits to play).
    static bool songPlaying();

private:
    int64_t tickCount_ = 0;
    std::string error_;
    std::string tempFile_;
};
