// Reference frames: the player renders each case of reference_frame_cases.h offline (320x240, the
// fixed random seed of offline renders) and the frame is compared with the picture kept in
// tests/data/reference-frames/. A frame fails on a mean difference above kMeanLimit or on one
// 8x8 block whose mean difference is above kBlockLimit; the failure names the case and where the
// fresh frame and a picture of the difference were written.
//
// KORVANE_UPDATE_REFERENCES=1 writes the fresh frames over the kept ones instead (see
// scripts/update-reference-frames); KORVANE_REFERENCE_CASES=word,word renders only the cases
// whose names contain one of the words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/shell/picture_difference.h"
#include "tests/shell/reference_frame_cases.h"
#include "tools/compose/composer.h"
#include "tools/compose/midi_writer.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BIN_DIR;
const std::string kReferenceDir = std::string(KORVANE_TEST_DATA) + "/reference-frames";
constexpr const char* kSize = "320x240";
// How long before its moment a case's show starts (a whole number of frames at 25 a second).
constexpr double kLeadSeconds = 1.0;

// A renderer's rounding moves a few levels here and there; a moved, missing or re-textured piece
// moves one region strongly.
constexpr double kMeanLimit = 1.0;
constexpr double kBlockLimit = 8.0;

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Whether the case is selected by KORVANE_REFERENCE_CASES (every case when it is not set).
bool selected(const ReferenceFrameCase& c) {
    const std::string words = envOr("KORVANE_REFERENCE_CASES", "");
    if (words.empty()) return true;
    std::stringstream list(words);
    std::string word;
    while (std::getline(list, word, ','))
        if (!word.empty() && std::string(c.name).find(word) != std::string::npos) return true;
    return false;
}

// The song file a case renders: the built song, or a copy of it after one silent bar.
std::string songFor(const ReferenceFrameCase& c, const std::string& scratch) {
    if (!c.silentBarFirst) return kBin + "/" + c.song;
    const std::string path = scratch + "/songs/" + c.song;
    if (fs::exists(path)) return path;
    for (Song song : allSongs()) {
        if (song.fileName != c.song) continue;
        Section silence;
        silence.name = "silence";
        silence.chords = {"C"};
        song.sections.insert(song.sections.begin(), silence);
        MidiSong midi;
        std::string error;
        if (!arrangeSong(song, midi, error)) {
            ADD_FAILURE() << c.song << ": " << error;
            return "";
        }
        fs::create_directories(scratch + "/songs");
        const std::vector<uint8_t> bytes = serialiseMidi(midi);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    ADD_FAILURE() << c.name << ": the composer writes no song " << c.song;
    return "";
}

// One render of the player, running.
struct Render {
    const ReferenceFrameCase* c;
    std::string folder;
    int pid;
};

Render startRender(const ReferenceFrameCase& c, const std::string& scratch) {
    const std::string folder = scratch + "/" + c.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The show starts a second before the case's moment (as --from starts it: with the band of
    // that moment, its notes at rest), so that the notes of the last second play and animate as in
    // a play from the start; the frame kept is the last one, at the moment itself. --to lies a
    // little past it (less than a tick), so that rounding never drops that frame.
    char span[96];
    std::snprintf(span, sizeof span, " --fps 25 --from %.3f --to %.3f", std::max(0.0, c.seconds - kLeadSeconds),
                  c.seconds + 0.001);
    const std::string command = "exec '" + kBin + "/korvane' --render-frames '" + folder + "' --size " + kSize +
                                span + " --view " + std::to_string(c.view) + " '" + songFor(c, scratch) + "' 2>'" +
                                folder + ".log'";
    const SpawnResult run = spawnProgram("/bin/sh", {"-c", command});
    EXPECT_TRUE(run.started) << c.name << ": " << run.error;
    return {&c, folder, run.started ? run.pid : -1};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares a finished render with its reference, or keeps it as the reference when updating.
void checkRender(const Render& r, int status, const std::string& outDir) {
    const std::string name = r.c->name;
    ASSERT_EQ(status, 0) << name << ": the player failed:\n" << fileText(r.folder + ".log");
    // The last frame written is the case's moment.
    std::string last;
    for (const auto& entry : fs::directory_iterator(r.folder))
        if (entry.path().extension() == ".png" && entry.path().string() > last) last = entry.path().string();
    RgbPicture fresh;
    ASSERT_TRUE(!last.empty() && readPngPicture(last, fresh))
        << name << ": no frame was rendered:\n" << fileText(r.folder + ".log");
    const std::string reference = kReferenceDir + "/" + name + ".png";
    if (envOr("KORVANE_UPDATE_REFERENCES", "0") == "1") {
        fs::create_directories(kReferenceDir);
        ASSERT_TRUE(writePngPicture(reference, fresh)) << reference;
        std::printf("updated %s\n", reference.c_str());
        return;
    }
    RgbPicture kept;
    const std::string freshCopy = outDir + "/" + name + "-fresh.png";
    fs::create_directories(outDir);
    if (!readPngPicture(reference, kept)) {
        writePngPicture(freshCopy, fresh);
        ADD_FAILURE() << name << ": no reference picture " << reference << "; the fresh frame is " << freshCopy
                      << " (scripts/update-reference-frames " << name << " keeps it)";
        return;
    }
    const PictureDifference d = comparePictures(fresh, kept);
    if (d.sameSize && d.mean <= kMeanLimit && d.worstBlock <= kBlockLimit) return;
    const std::string differenceFile = outDir + "/" + name + "-difference.png";
    writePngPicture(freshCopy, fresh);
    if (d.sameSize) writePngPicture(differenceFile, differencePicture(fresh, kept));
    ADD_FAILURE() << name << " (" << r.c->song << " at " << r.c->seconds << " s, view " << r.c->view
                  << ") differs from " << reference << ":\n"
                  << (d.sameSize ? "" : "  the sizes differ\n") << "  mean difference " << d.mean << " (limit "
                  << kMeanLimit << "), worst 8x8 block " << d.worstBlock << " at x " << d.worstX << ", y "
                  << d.worstY << " from the top (limit " << kBlockLimit << ")\n"
                  << "  fresh frame: " << freshCopy << "\n"
                  << (d.sameSize ? "  difference (red where it differs): " + differenceFile + "\n" : "")
                  << "  if the change is meant: scripts/update-reference-frames " << name;
}

// ---- The comparison itself, on made-up pictures -----------------------------------------------

RgbPicture stripes(int width, int height) {
    RgbPicture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch) p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + ch] = uint8_t((x * 7 + y * 3 + ch * 40) % 200);
    return p;
}
// Paints a w x h rectangle at (x, y) in one colour.
void paint(RgbPicture& p, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* px = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            px[0] = r, px[1] = g, px[2] = b;
        }
}

bool passes(const RgbPicture& fresh, const RgbPicture& reference) {
    const PictureDifference d = comparePictures(fresh, reference);
    return d.sameSize && d.mean <= kMeanLimit && d.worstBlock <= kBlockLimit;
}

TEST(PictureComparison, PassesRoundingAndFailsAMovedOrRecolouredPiece) {
    RgbPicture reference = stripes(320, 240);
    paint(reference, 100, 100, 12, 20, 250, 250, 250);   // a small bright piece

    RgbPicture rounded = reference;   // every other pixel one level off, and scattered pixels further
    for (size_t i = 0; i < rounded.rgb.size(); i += 6)
        for (size_t ch = 0; ch < 3; ++ch) rounded.rgb[i + ch] = uint8_t(rounded.rgb[i + ch] ^ 1);
    for (int k = 0; k < 200; ++k) paint(rounded, (k * 37) % 320, (k * 53) % 240, 1, 1, 0, 0, 0);
    EXPECT_TRUE(passes(rounded, reference));

    RgbPicture moved = stripes(320, 240);   // the piece three pixels to the right
    paint(moved, 103, 100, 12, 20, 250, 250, 250);
    EXPECT_FALSE(passes(moved, reference));
    const PictureDifference d = comparePictures(moved, reference);
    EXPECT_LE(d.mean, kMeanLimit) << "a small piece hardly moves the mean; the block check catches it";
    EXPECT_NEAR(d.worstX, 104, kBlockSize) << "the worst block lies at the piece's edges";
    EXPECT_NEAR(d.worstY, 108, 2 * kBlockSize);

    RgbPicture recoloured = reference;   // the same piece in another texture's colour
    paint(recoloured, 100, 100, 12, 20, 250, 200, 150);
    EXPECT_FALSE(passes(recoloured, reference));

    RgbPicture missing = stripes(320, 240);   // the piece gone
    EXPECT_FALSE(passes(missing, reference));

    EXPECT_FALSE(passes(stripes(160, 120), reference)) << "another size never passes";
}

// ---- The reference frames ---------------------------------------------------------------------

TEST(ReferenceFrames, EveryCaseMatchesItsKeptPicture) {
    // A folder of this run's own, so that two runs at once never delete each other's renders.
    std::string pattern = ::testing::TempDir() + "reference_frames.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a folder in " << ::testing::TempDir();
    const std::string scratch = pattern;
    const std::string outDir = envOr("KORVANE_REFERENCE_OUT", kBin + "/../reference-frames");
    std::vector<const ReferenceFrameCase*> cases;
    for (const ReferenceFrameCase& c : kReferenceFrameCases)
        if (selected(c)) cases.push_back(&c);
    ASSERT_FALSE(cases.empty()) << "no case matches KORVANE_REFERENCE_CASES";
    // Two renders at a time, one per core.
    constexpr size_t kAtOnce = 2;
    for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<Render> running;
        for (size_t i = first; i < std::min(cases.size(), first + kAtOnce); ++i)
            running.push_back(startRender(*cases[i], scratch));
        for (const Render& r : running) {
            const int status = r.pid >= 0 ? waitProgram(r.pid) : -1;
            checkRender(r, status, outDir);
        }
    }
    if (!HasFailure()) fs::remove_all(scratch);
}

// Every kept picture belongs to a case, so a dropped case leaves no stale picture behind.
TEST(ReferenceFrames, EveryKeptPictureHasACase) {
    if (!fs::exists(kReferenceDir)) return;
    for (const auto& entry : fs::directory_iterator(kReferenceDir)) {
        bool found = false;
        for (const ReferenceFrameCase& c : kReferenceFrameCases) found |= entry.path().filename() == std::string(c.name) + ".png";
        EXPECT_TRUE(found) << entry.path() << " belongs to no case of reference_frame_cases.h";
    }
}

}  // namespace
