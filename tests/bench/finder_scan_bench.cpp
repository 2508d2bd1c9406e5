// How fast the finder reads a folder tree of 2,000 songs of typical size (warm cache), beside
// the time `cat` needs to read the same files.
#include "finder/song_table.h"
#include "tests/finder/midi_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that `cat` runs
// with the same environment as the benchmark.
extern char** environ;

namespace {

constexpr int kFolders = 20;
constexpr int kSongsPerFolder = 100;

// 2,000 songs in 20 folders, each with 9 tracks of 500 notes (about 32 KB, a typical song).
struct SongTree {
    std::string root;
    std::vector<std::string> files;
    size_t bytes = 0;

    SongTree() {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/lumasift-bench-XXXXXX";
        root = mkdtemp(tmpl);
        for (int f = 0; f < kFolders; ++f) {
            std::string folder = root + "/album " + std::to_string(f);
            mkdir(folder.c_str(), 0755);
            for (int s = 0; s < kSongsPerFolder; ++s) {
                std::vector<int> programs;
                // The remainder keeps each number in the MIDI program range 0 to 127: folder 1,
                // song 2, track 3 gives 7 + 6 + 33 = 46.
                for (int t = 0; t < 8; ++t) programs.push_back((f * 7 + s * 3 + t * 11) % 128);
                midibytes::Bytes song = midibytes::songWithPrograms(programs, 500);
                std::string path = folder + "/song " + std::to_string(s) + ".mid";
                midibytes::writeFile(path, song);
                files.push_back(path);
                bytes += song.size();
            }
        }
    }
    ~SongTree() { std::system(("rm -rf '" + root + "'").c_str()); }
};

// The tree is built on the first call and shared by both benchmarks. Each calls this before its
// timed loop, so writing the files is not measured.
SongTree& tree() {
    static SongTree t;
    return t;
}

void BM_FinderScan(benchmark::State& state) {
    SongTree& t = tree();
    for (auto _ : state) {
        SongTable table;
        std::string error;
        walkSongFolder(t.root, table, error);
        readAllSongs(t.root, table);
        benchmark::DoNotOptimize(table.data());
        if (table.size() != t.files.size()) state.SkipWithError("walk missed songs");
    }
    // The library multiplies this count by the iterations and divides by the time: 2,000 files
    // over 10 passes in 2 s show as 10,000 files/s. SetBytesProcessed wants the grand total, hence
    // the explicit multiplication below.
    state.counters["files/s"] = benchmark::Counter(double(t.files.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes));
}

// `cat` over the same files, its output drained through a pipe so that every byte is really read.
void BM_CatSameFiles(benchmark::State& state) {
    SongTree& t = tree();
    // These pointers refer to the strings inside the shared tree, which outlives the loop. The
    // list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (std::string& f : t.files) argv.push_back(f.data());
    argv.push_back(nullptr);
    std::vector<char> sink(1 << 16);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) { state.SkipWithError("pipe"); break; }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid;
        int rc = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end; otherwise the read loop would never
        // see end of file and would hang.
        close(fds[1]);
        if (rc != 0) { close(fds[0]); state.SkipWithError("cannot start cat"); break; }
        while (read(fds[0], sink.data(), sink.size()) > 0) {}
        close(fds[0]);
        int status;
        waitpid(pid, &status, 0);
    }
    state.counters["files/s"] = benchmark::Counter(double(t.files.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes));
}

// Wall-clock time is needed for the comparison, because the work of `cat` happens in a child
// process and not in this thread's CPU time.
BENCHMARK(BM_FinderScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
