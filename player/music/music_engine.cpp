// The music engine wrapper and the song operations.
#include "player/music/music_engine.h"

#include <algorithm>
#include <iterator>

#include "player/music/midi_file.h"
#include "player/music/note_tool.h"
#include "platform/files.h"

// Runs the song player's life cycle: start the engine, load a MIDI file as the current song, play,
// seek, pause and shut down. Starting fills the global engine, performance and graph pointers;
// loading passes a file through the loader and parser into a segment, wraps it in a song and
// publishes that through an atomic pointer. The song operations then work on that pointer and the
// performance, and return an error or a neutral value when either is absent. A song keeps plain
// pointers to the loader and performance, so it has to be deleted before the engine.
MusicEngine* musicEngine = nullptr;
Performance* musicPerformance = nullptr;
ToolGraph* noteToolGraph = nullptr;
std::string songName;
std::atomic<MUSIC_TIME> songLength{0};
std::atomic<MUSIC_TIME> playStartTime{0};
std::atomic<SongSegment*> currentSong{nullptr};

namespace {
// Replaced by a failed load and cleared by a successful one; the playing functions leave it alone.
std::string songError;
std::string songRecovery;
}

// ---- Loader -----------------------------------------------------------------------------------

HRESULT Loader::LoadObjectFromFile(const std::string& path, std::shared_ptr<Segment>& out) {
    // Both results are emptied first, so a failed load can't leave the previous segment or repair
    // line behind.
    out.reset();
    lastRecovery_.clear();
    // The extra one is room for a terminating null: a path of MAX_PATH - 1 characters passes, one
    // of MAX_PATH fails.
    if (path.size() + 1 > size_t(MAX_PATH)) {
        lastError_ = "song path is too long (" + std::to_string(path.size()) + " characters)";
        return DMUS_E_PATH_TOO_LONG;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error)) {
        lastError_ = error;
        return DMUS_E_LOADER_FAILEDOPEN;
    }
    // Parsing fills a fresh segment that reaches the caller only on success, so a half-read one is
    // never handed out.
    auto segment = std::make_shared<Segment>();
    RecoveryNotes recovered;
    if (!parseMidiFile(bytes.data(), bytes.size(), *segment, error, &recovered)) {
        lastError_ = path + ": " + error;
        return DMUS_E_INVALIDFILE;
    }
    lastError_.clear();
    lastRecovery_ = recoveryLine(path, recovered);
    out = std::move(segment);
    return S_OK;
}

// ---- MusicEngine ------------------------------------------------------------------------------

MusicEngine::~MusicEngine() {
    loader_.reset();
    if (performance_) {
        performance_->Stop(nullptr, 0, 0);
        performance_->CloseDown();
        performance_.reset();
    }
}

// When audio set-up fails the performance is dropped but the loader stays, so callers must test
// performance() and not just the engine pointer.
HRESULT MusicEngine::start(uint32_t channelCount, uint32_t pathType, std::unique_ptr<AudioDriver> audio) {
    loader_ = std::make_unique<Loader>();
    performance_ = std::make_unique<Performance>();
    HRESULT hr = performance_->InitAudio(pathType, channelCount, DMUS_AUDIOF_ALL, std::move(audio), &audioWarning_);
    if (FAILED(hr)) performance_.reset();
    return hr;
}

AudioPath* MusicEngine::defaultAudioPath() {
    return performance_ ? performance_->GetDefaultAudioPath() : nullptr;
}

void MusicEngine::releaseStaleObjects() {
    if (loader_) loader_->CollectGarbage();
}

// A failure after the file was read returns with out already filled, so the result decides, not
// whether out is null.
HRESULT MusicEngine::loadSegmentFile(const std::string& path, bool downloadNow, bool isStandardMidi,
                                     std::unique_ptr<SongSegment>& out) {
    out.reset();
    if (!loader_) return CO_E_NOTINITIALIZED;
    std::shared_ptr<Segment> segment;
    HRESULT hr = loader_->LoadObjectFromFile(path, segment);
    if (FAILED(hr)) return hr;
    out = std::make_unique<SongSegment>(performance_.get(), loader_.get(), std::move(segment));
    if (isStandardMidi) {
        hr = out->segment()->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    if (downloadNow) {
        hr = out->download(nullptr);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---- SongSegment ------------------------------------------------------------------------------

SongSegment::SongSegment(Performance* performance, Loader* loader, std::shared_ptr<Segment> segment)
    : segment_(std::move(segment)), loader_(loader), performance_(performance) {}

// The stop call needs the segment and the performance alive. The segment is, because members are
// released only after this body has run.
SongSegment::~SongSegment() {
    if (segment_ && loader_) loader_->ReleaseObjectByUnknown(segment_.get());
    if (downloaded_) unload(nullptr);
    if (performance_ && segment_) performance_->Stop(segment_.get(), 0, 0);
}

// Only sets the flag that play and playFrom check; the path is ignored.
HRESULT SongSegment::download(AudioPath*) {
    if (!performance_) return CO_E_NOTINITIALIZED;
    downloaded_ = true;   // the synthesizer has every General MIDI instrument loaded already
    return S_OK;
}

HRESULT SongSegment::unload(AudioPath*) {
    if (!performance_) return CO_E_NOTINITIALIZED;
    downloaded_ = false;
    return S_OK;
}

HRESULT SongSegment::play(uint32_t flags, AudioPath*) {
    if (!segment_ || !performance_) return CO_E_NOTINITIALIZED;
    if (!downloaded_) return E_FAIL;
    return performance_->PlaySegmentEx(segment_, flags, 0);
}

HRESULT SongSegment::playFrom(MUSIC_TIME from, MUSIC_TIME* start) {
    if (!segment_ || !performance_) return CO_E_NOTINITIALIZED;
    if (!downloaded_) return E_FAIL;
    return performance_->PlaySegmentFrom(segment_, from, start);
}

HRESULT SongSegment::stop(uint32_t flags) {
    if (!segment_ || !performance_) return CO_E_NOTINITIALIZED;
    return performance_->Stop(segment_.get(), 0, flags);
}

bool SongSegment::isPlaying() {
    if (!segment_ || !performance_) return false;
    // The performance plays one song at a time, so any segment playing is this one; asked
    // without a segment, it answers without waiting for the sequencer's lock (the tick asks).
    return performance_->IsPlaying(nullptr) == S_OK;
}

HRESULT SongSegment::setRepeatCount(uint32_t n) {
    if (!segment_) return CO_E_NOTINITIALIZED;
    return segment_->SetRepeats(n);
}

// ---- Start-up and song operations -------------------------------------------------------------

HRESULT startMusicEngine(std::unique_ptr<AudioDriver> audio) {
    // Clearing any earlier engine first lets start-up be called again without leaking it or its
    // song.
    stopMusicEngine();
    auto engine = std::make_unique<MusicEngine>();
    HRESULT hr = engine->start(128, DMUS_APATH_DYNAMIC_STEREO, std::move(audio));
    // Published before the result is checked, so the audio warning stays readable after a failed
    // start. In that case musicPerformance stays null and the play functions refuse to run.
    musicEngine = engine.release();
    if (FAILED(hr)) return hr;
    musicPerformance = musicEngine->performance();
    AudioPath* path = musicEngine->defaultAudioPath();
    if (!path) return E_FAIL;
    void* graph = nullptr;
    hr = path->GetObjectInPath(0, DMUS_PATH_PERFORMANCE_GRAPH, 0, GUID_NULL, 0, IID_IDirectMusicGraph, &graph);
    if (FAILED(hr)) return hr;
    noteToolGraph = static_cast<ToolGraph*>(graph);
    hr = musicPerformance->AddNotificationType(GUID_NOTIFICATION_SEGMENT);
    if (FAILED(hr)) return hr;
    hr = musicPerformance->SetNotificationHandle(nullptr, 0);
    if (FAILED(hr)) return hr;
    // The creator's reference is released before the result is checked, so it is given up even
    // when the insertion fails.
    NoteTool* tool = new NoteTool();
    hr = noteToolGraph->InsertTool(tool, nullptr, 0, 0);
    tool->Release();   // the graph holds its own reference
    if (FAILED(hr)) return hr;
    return 0;
}

// The song goes first because its destructor calls into the loader and performance that the engine
// owns. Without a song or engine the deletes do nothing, so repeated calls are harmless.
void stopMusicEngine() {
    delete currentSong.exchange(nullptr);
    delete musicEngine;
    musicEngine = nullptr;
    musicPerformance = nullptr;
    noteToolGraph = nullptr;
}

int loadSong(const std::string& path) {
    // The old song is gone before the new one is tried, so after a failed load there is no current
    // song.
    delete currentSong.exchange(nullptr);
    songRecovery.clear();
    if (musicEngine) musicEngine->releaseStaleObjects();
    // "songs/a.mid" gives "a.mid"; a path without a slash is kept whole. The name is set even if
    // the load then fails.
    size_t slash = path.find_last_of('/');
    songName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!musicEngine || !musicEngine->performance()) {
        songError = "the music engine is not running";
        return 1;
    }
    std::unique_ptr<SongSegment> song;
    HRESULT hr = musicEngine->loadSegmentFile(path, true, true, song);
    if (FAILED(hr)) {
        songError = musicEngine->loader() ? musicEngine->loader()->lastError() : "cannot load " + path;
        // The loader's reason is empty when the file was read but a later step failed, so a
        // general one stands in.
        if (songError.empty()) songError = path + ": cannot be loaded";
        return 1;
    }
    MUSIC_TIME length = 0;
    song->segment()->GetLength(&length);
    // Stored before the pointer's release store, so a thread that acquires the new song pointer
    // also sees its length.
    songLength.store(length, std::memory_order_relaxed);
    currentSong.store(song.release(), std::memory_order_release);
    songError.clear();
    songRecovery = musicEngine->loader()->lastRecovery();
    return 0;
}

const std::string& lastSongError() { return songError; }

const std::string& lastSongRecovery() { return songRecovery; }

bool songCanStartAtOnce() { return !musicPerformance || musicPerformance->synthReady(); }

HRESULT playSong() {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    if (!song || !musicPerformance) return CO_E_NOTINITIALIZED;
    // The SoundFont may still be loading: the song starts once it can be heard.
    musicPerformance->waitForSynth();
    HRESULT hr = song->setRepeatCount(0);
    if (FAILED(hr)) return hr;
    // The clock is read after the wait for the synthesizer, which would otherwise count as time
    // already played.
    MUSIC_TIME now = 0;
    musicPerformance->GetTime(nullptr, &now);
    playStartTime.store(now, std::memory_order_relaxed);
    hr = song->play(DMUS_SEGF_SEGMENTEND, nullptr);
    if (FAILED(hr)) return hr;
    return 0;
}

// Unlike playSong, the start time comes from the performance and is stored only on success. It
// marks where the song's time 0 would lie: if position 768 plays at music time 5000, it is 4232.
HRESULT playSongFrom(MUSIC_TIME at) {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    if (!song || !musicPerformance) return CO_E_NOTINITIALIZED;
    musicPerformance->waitForSynth();
    HRESULT hr = song->setRepeatCount(0);
    if (FAILED(hr)) return hr;
    MUSIC_TIME start = 0;
    hr = song->playFrom(at, &start);
    if (FAILED(hr)) return hr;
    playStartTime.store(start, std::memory_order_relaxed);
    return 0;
}

// Neither waits for the synthesizer nor changes playStartTime, since nothing starts playing.
HRESULT cueSongAt(MUSIC_TIME at) {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    if (!song || !musicPerformance) return CO_E_NOTINITIALIZED;
    return musicPerformance->ChaseSegment(*song->segment(), at);
}

void pauseMusic(bool paused) {
    if (Performance* performance = musicPerformance) performance->setPaused(paused);
}

// Converts through the song's tempo map, so the result stays right across tempo changes;
// songSecondsAt goes the other way.
MUSIC_TIME songTimeAtSeconds(double seconds) {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    return song ? song->segment()->timeAtSeconds(seconds) : 0;
}

double songSecondsAt(MUSIC_TIME at) {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    return song ? song->segment()->secondsAt(at) : 0;
}

void channelQuietSecondsAt(MUSIC_TIME at, double (&quietSeconds)[16]) {
    MUSIC_TIME lastEnd[16];
    // INT32_MIN marks a channel without a note. Real ends are clamped to 0 or more, so they can't
    // be mistaken for it.
    std::fill(std::begin(lastEnd), std::end(lastEnd), INT32_MIN);
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    const Segment* segment = song ? song->segment() : nullptr;
    if (segment) {
        // A note due within the performance's preparing time is already with the band: its
        // instrument is active now.
        const MUSIC_TIME ahead = segment->timeAtSeconds(segment->secondsAt(at) + Performance::kPrepareMs / 1000.0);
        for (const SegmentEvent& e : segment->events) {
            // Stopping here relies on the events being in time order.
            if (e.time >= ahead) break;
            if (e.type != SegmentEvent::Note || e.channel >= 16) continue;
            // The sum is taken in 64 bits so a long note can't overflow. With at = 1536, a note at
            // 768 lasting 384 ends at 1152, which is 0.25 seconds of quiet at 120 beats per
            // minute; one lasting 1000 is cut to 1536 and gives 0. The clamp needs at to be 0 or
            // more.
            const MUSIC_TIME end = MUSIC_TIME(std::clamp<int64_t>(int64_t(e.time) + e.duration, 0, at));
            lastEnd[e.channel] = std::max(lastEnd[e.channel], end);
        }
    }
    // Without a song every entry still holds the marker, so the null segment is never used.
    for (int c = 0; c < 16; ++c)
        quietSeconds[c] = lastEnd[c] == INT32_MIN ? -1.0 : segment->secondsAt(at) - segment->secondsAt(lastEnd[c]);
}
