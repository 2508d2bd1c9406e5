// Benchmarks: loading a large MIDI file, the note tool's cost per note, and the real-time factor
// of the offline audio render.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>

#include "midi_bytes.h"
#include "platform/files.h"
#include "player/music/band_state.h"
#include "player/music/midi_file.h"
#include "player/music/note_tool.h"
#include "player/music/performance.h"
#include "player/music/render_audio.h"

namespace {

// A format 1 song of 16 busy tracks; notesPerTrack notes each with controllers in between.
Bytes bigSong(int notesPerTrack, uint32_t step) {
    std::vector<TrackBytes> tracks;
    TrackBytes conductor;
    conductor.tempo(0, 500000);
    tracks.push_back(conductor.end());
    for (int c = 0; c < 16; ++c) {
        TrackBytes t;
        t.event(0, {uint8_t(0xC0 | c), uint8_t(c * 7)});
        for (int i = 0; i < notesPerTrack; ++i) {
            uint8_t key = uint8_t(36 + (i * 7 + c) % 60);
            t.event(step, {uint8_t(0x90 | c), key, uint8_t(40 + i % 80)});
            if (i % 8 == 0) t.event(0, {uint8_t(0xB0 | c), 7, uint8_t(i % 128)});
            t.event(step, {key, 0});   // running status note-off
        }
        tracks.push_back(t.end());
    }
    return midiFile(1, 480, tracks);
}

void BM_LoadLargeMidiFile(benchmark::State& state) {
    Bytes song = bigSong(8500, 60);   // about 1 MB
    state.counters["file_kB"] = double(song.size()) / 1024.0;
    size_t notes = 0;
    for (auto _ : state) {
        Segment segment;
        std::string error;
        if (!parseMidiFile(song.data(), song.size(), segment, error)) state.SkipWithError(error.c_str());
        notes = segment.events.size();
        benchmark::DoNotOptimize(segment.events.data());
    }
    state.counters["events"] = double(notes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(song.size()));
}
BENCHMARK(BM_LoadLargeMidiFile)->Unit(benchmark::kMillisecond);

void BM_NoteToolPerNote(benchmark::State& state) {
    resetBandStateForTests();
    Performance performance;
    NoteTool* tool = new NoteTool();
    performance.graph().InsertTool(tool, nullptr, 0, 0);
    tool->Release();
    handlePatch(0, 0);
    handleTempo(120);
    PianoInstance& piano = pianoInstances[0];
    DMUS_NOTE_PMSG note;
    note.dwType = DMUS_PMSGT_NOTE;
    note.dwPChannel = 0;
    note.mtDuration = 480;
    note.bVelocity = 100;
    int i = 0;
    for (auto _ : state) {
        int key = 21 + i % 88;
        note.wMusicValue = uint16_t(key);
        note.mtTime = 1000 + i;
        note.pGraph = &performance.graph();
        note.pTool = tool;
        benchmark::DoNotOptimize(tool->ProcessPMsg(&performance, &note));
        // Half of the rows are kept busy so the slot search does real work, like the tick leaves it.
        int slot = (i / 88) % kSlotsPerRow;
        if (slot == kSlotsPerRow - 1)
            for (int s = 0; s < kSlotsPerRow; ++s) piano.noteLength[key - 21][s].store(0, std::memory_order_relaxed);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoteToolPerNote);

void BM_RenderAudioRealTimeFactor(benchmark::State& state) {
    // 20 s at 120 bpm: 40 beats, 16 channels, notes on every eighth.
    Bytes song = bigSong(80, 96 * 480 / 192 / 2);
    std::string dir = "/tmp", path = dir + "/korvane_bench_render.mid", out = dir + "/korvane_bench_render.wav";
    std::string error;
    writeWholeFile(path, song.data(), song.size(), error);
    Segment segment;
    parseMidiFile(song.data(), song.size(), segment, error);
    double songSeconds = segment.length / 1536.0;
    double factor = 0, cpuFactor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpuStart = std::clock();
        if (!renderAudioToWav(path, out, "/usr/share/sounds/sf2/TimGM6mb.sf2", nullptr, error))
            state.SkipWithError(error.c_str());
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        factor = songSeconds / wall;
        cpuFactor = songSeconds / (double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    state.counters["realtime_x_cpu"] = cpuFactor;   // against processor time (a busy machine)
    state.counters["song_s"] = songSeconds;
    state.counters["realtime_x"] = factor;
    std::remove(path.c_str());
    std::remove(out.c_str());
}
BENCHMARK(BM_RenderAudioRealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
