// Benchmarks: loading a large MIDI file, the note tool's cost per note, the real-time factor
// of the offline audio render, and the cost of a jump's chase.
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
#include "player/music/fluid_synth_output.h"
#include "player/music/song_chase.h"

namespace {

// The tracks of a format 1 song so far: its conductor track, at 120 bpm.
std::vector<TrackBytes> conductorAt120() {
    TrackBytes conductor;
    conductor.tempo(0, 500000);
    return {conductor.end()};
}

// A format 1 song of 16 busy tracks; notesPerTrack notes each with controllers in between.
Bytes bigSong(int notesPerTrack, uint32_t step) {
    std::vector<TrackBytes> tracks = conductorAt120();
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

// Ten minutes at 120 bpm on 16 channels, busy with controllers: every sixteenth a modulation,
// volume or expression change and a pitch bend; every 8 beats a bank select and program change;
// every 32 beats the pitch-bend range set through RPN 0 with data entry and an increment; notes
// on every beat.
Bytes controllerHeavySong() {
    constexpr uint32_t kQuarter = 480, kSixteenth = kQuarter / 4;
    std::vector<TrackBytes> tracks = conductorAt120();
    for (int c = 0; c < 16; ++c) {
        TrackBytes t;
        const uint8_t cc = uint8_t(0xB0 | c);
        for (int beat = 0; beat < 1200; ++beat) {
            if (beat % 8 == 0)
                t.event(0, {cc, 0, uint8_t(beat / 8 % 2 * 8)}).event(0, {uint8_t(0xC0 | c), uint8_t((beat + c) % 128)});
            if (beat % 32 == 0)
                t.event(0, {cc, 101, 0}).event(0, {cc, 100, 0}).event(0, {cc, 6, uint8_t(2 + beat / 32 % 10)})
                    .event(0, {cc, 96, 0});
            t.event(0, {uint8_t(0x90 | c), uint8_t(40 + (beat + c) % 40), 80});
            for (int s = 0; s < 4; ++s) {
                static const uint8_t kNumbers[] = {1, 7, 11};
                t.event(s == 0 ? 0 : kSixteenth, {cc, kNumbers[(beat * 4 + s) % 3], uint8_t((beat * 4 + s) % 128)})
                    .event(0, {uint8_t(0xE0 | c), 0, uint8_t(32 + (beat + s) % 64)});
            }
            t.event(kSixteenth, {uint8_t(0x80 | c), uint8_t(40 + (beat + c) % 40), 0});
        }
        tracks.push_back(t.end());
    }
    return midiFile(1, uint16_t(kQuarter), tracks);
}

// Sends a channel message of the segment to the synthesizer as the performance does.
void sendToSynth(SynthSink& synth, const SegmentEvent& e) {
    if (e.type == SegmentEvent::Patch)
        synth.programChange(e.channel, e.key);
    else if (e.type == SegmentEvent::Midi)
        synth.channelMessage(e.status, e.key, e.velocity);
}

// A jump to 10 s before the end: the chase worked out and sent into a real FluidSynth (reset
// first, as a jump does). Argument 0: the made ten-minute song, 1: the demo song. Argument 1:
// 0 = the chase as the player sends it, 1 = every channel message before the moment replayed.
void BM_JumpChase(benchmark::State& state) {
    auto segment = std::make_shared<Segment>();
    std::string error;
    if (state.range(0) == 0) {
        const Bytes song = controllerHeavySong();
        parseMidiFile(song.data(), song.size(), *segment, error);
    } else if (!loadMidiFile(KORVANE_BIN_DIR "/rocky_1.mid", *segment, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto synth = FluidSynthOutput::create("/usr/share/sounds/sf2/TimGM6mb.sf2", error);
    if (!synth) {
        state.SkipWithError(error.c_str());
        return;
    }
    const MUSIC_TIME at = segment->timeAtSeconds(segment->seconds() - 10);
    size_t sent = 0, before = 0;
    for (const SegmentEvent& e : segment->events) before += e.time < at && e.type != SegmentEvent::Note;
    for (auto _ : state) {
        synth->reset();
        sent = 0;
        if (state.range(1) == 0) {
            const SongChase chase(*segment, at);
            for (const SegmentEvent& e : chase.synthMessages()) sendToSynth(*synth, e), ++sent;
        } else {
            for (const SegmentEvent& e : segment->events) {
                if (e.time >= at) break;
                if (e.type == SegmentEvent::Note) continue;
                sendToSynth(*synth, e);
                ++sent;
            }
        }
    }
    state.counters["song_s"] = segment->seconds();
    state.counters["messages_before"] = double(before);
    state.counters["sent"] = double(sent);
}
BENCHMARK(BM_JumpChase)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
