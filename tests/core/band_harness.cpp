/*
 * Drives the player from the calling thread through its global flags, key tables and music engine.
 * Construction clears those globals, starts the engine and resets the stage while the tick is
 * disabled, and enables it last. From then on each step moves the manual clock first and runs the
 * animation tick second, and the waiting helpers are built on that same step. The state is global,
 * so it outlives a harness unless the constructor or destructor puts it back.
 */
#include "tests/core/band_harness.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "player/core/player_flags.h"
#include "player/core/stage_reset.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/music/music_engine.h"
#include "tools/compose/midi_writer.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

void releaseAllKeys() {
    for (auto& key : keyDown) key.store(0, relaxed);
    for (auto& key : keyPressed) key.store(0, relaxed);
}
}  // namespace

BandHarness::BandHarness(std::unique_ptr<AudioDriver> audio) {
    fillStartupTables();
    tickEnabled.store(0, relaxed);
    releaseAllKeys();
    quitFlag.store(0, relaxed);
    songEnding.store(0, relaxed);
    quitRequested.store(0, relaxed);
    masterTempo.store(1.0f, relaxed);
    lastTickTime.store(0, relaxed);
    // A failed start is only recorded here and construction carries on, so a caller has to look at
    // error() to notice it.
    if (FAILED(startMusicEngine(std::move(audio)))) error_ = "the music engine did not start";
    resetStage();
    tickEnabled.store(1, relaxed);
}

BandHarness::~BandHarness() {
    tickEnabled.store(0, relaxed);
    stopMusicEngine();
    releaseAllKeys();
    if (!tempFile_.empty()) std::remove(tempFile_.c_str());
}

bool BandHarness::loadSong(const std::string& path) {
    // The leading :: selects the player's global loader, which returns 0 on success. Without it
    // the member would call itself endlessly.
    if (::loadSong(path) == 0) return true;
    error_ = lastSongError();
    return false;
}

bool BandHarness::loadSong(const MidiSong& song) {
    if (tempFile_.empty()) {
        char name[] = "/tmp/korvane-harness-XXXXXX.mid";
        // The 4 is the length of the ".mid" suffix after the X characters. The file is created
        // once, and later songs overwrite it under the same name.
        int fd = mkstemps(name, 4);
        if (fd < 0) {
            error_ = "cannot create a temporary song file";
            return false;
        }
        close(fd);
        tempFile_ = name;
    }
    std::vector<uint8_t> bytes = serialiseMidi(song);
    std::ofstream out(tempFile_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the data, so the check below also catches a late write error, and the loader
    // then reads a complete file.
    out.close();
    if (!out) {
        error_ = "cannot write " + tempFile_;
        return false;
    }
    return loadSong(tempFile_);
}

bool BandHarness::loadBuiltSong(const std::string& fileName) {
    return loadSong(std::string(KORVANE_BIN_DIR) + "/" + fileName);
}

void BandHarness::tick() {
    // 5 ms of samples, spread so that every 200 ticks make exactly one second.
    constexpr int64_t kRate = Performance::kSampleRate;
    // Subtracting two rounded-down totals keeps the rounding from piling up. At 22,050 samples per
    // second, for instance, a tick is 110.25 samples: three ticks get 110, the fourth 111, and 200
    // ticks exactly 22,050.
    int64_t from = tickCount_ * kRate * 5 / 1000;
    int64_t to = (tickCount_ + 1) * kRate * 5 / 1000;
    Performance* performance = musicPerformance;
    if (performance && !performance->audioClock()) performance->advanceSamples(to - from);
    ++tickCount_;
    animationTick();
}

void BandHarness::ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
}

// The condition is tested before each tick, so one that already holds returns 0 without ticking.
// The test after the loop catches a condition met by the very last tick, which returns limit.
int BandHarness::tickUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return i;
        tick();
    }
    return done() ? limit : -1;
}

int BandHarness::playFromStart() {
    return tickUntil([] { return fadingIn.load(relaxed) == 0; }, 1000);
}

int BandHarness::runToQuit(int limit) {
    return tickUntil([] { return quitFlag.load(relaxed) != 0; }, limit);
}

void BandHarness::press(uint8_t key) {
    // One table holds the current state and the other counts presses, so a key pressed and
    // released between two ticks still leaves its press in the count.
    keyDown[key].store(1, relaxed);
    keyPressed[key].fetch_add(1, relaxed);
}
void BandHarness::release(uint8_t key) { keyDown[key].store(0, relaxed); }

int32_t BandHarness::musicTime() {
    MUSIC_TIME time = 0;
    if (Performance* performance = musicPerformance) performance->GetTime(nullptr, &time);
    return time;
}

bool BandHarness::songPlaying() {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    return song && song->isPlaying();
}

void BandHarness::advanceClockLooping() {
    // A raised quitFlag restarts the song even if it still plays. The ending, quit and fade values
    // are cleared before playSong so that the new pass does not inherit them.
    if (!songPlaying() || quitFlag.load()) {
        // Each pass plays to a band set up afresh, as at start-up: the song's patch changes would
        // otherwise add their instances again on every pass.
        resetStage();
        quitFlag.store(0);
        songEnding.store(0);
        quitRequested.store(0);
        fadeLevel.store(0.0f);
        playSong();
    }
    tickEnabled.store(0);
    tick();  // only the clock advances
    tickEnabled.store(1);
}
