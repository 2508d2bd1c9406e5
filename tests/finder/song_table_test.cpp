// The folder walk, the instrument filter and the command-line mode on folder trees made here.
#include "finder/instrument_names.h"
#include "finder/scan_command.h"
#include "finder/song_launch.h"
#include "finder/song_table.h"
#include "tests/finder/midi_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace midibytes;

namespace {

// Builds real folder trees and follows songs through the finder: the walk records paths, a second
// step reads each file's programs and facts, and a filter or the command-line mode picks the
// matches. The walk goes by names and reading goes by content, so a file can be listed and still
// not count as a readable song. The fixture gives every folder test its own tree and removes it
// afterwards. Tests of name rules, filtering and launching need no tree.
std::vector<std::string> paths(const SongTable& table) {
    std::vector<std::string> out;
    for (const SongRecord& s : table) out.push_back(s.path);
    return out;
}

// Takes a copy and leaves the original order alone. A directory listing has no fixed order, so
// most path checks compare sorted lists.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class SongFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumasift-walk-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // mkdtemp makes the folder accessible to its owner alone; the child process in the
        // unreadable-folder test runs as another user and has to get in.
        chmod(root_.c_str(), 0755);
    }
    void TearDown() override {
        // Permissions are restored first, because rm can't empty a folder of mode 0 unless it runs
        // as root.
        std::system(("chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'").c_str());
    }
    // Makes one level at a time, so parents must be created first. A failed ASSERT leaves this
    // helper but not the calling test.
    void folder(const std::string& rel) { ASSERT_EQ(mkdir((root_ + "/" + rel).c_str(), 0755), 0) << rel; }
    void file(const std::string& rel, const Bytes& bytes) { writeFile(root_ + "/" + rel, bytes); }
    // The target is stored as written and resolved from the folder that holds the link; it need
    // not exist.
    void link(const std::string& target, const std::string& rel) {
        ASSERT_EQ(symlink(target.c_str(), (root_ + "/" + rel).c_str()), 0) << rel;
    }
    // Lists the songs without reading them; program flags are filled in when a test calls
    // readAllSongs.
    SongTable walk() {
        SongTable table;
        std::string error;
        EXPECT_TRUE(walkSongFolder(root_, table, error)) << error;
        return table;
    }
    std::string root_;
};

TEST(SongEnding, NameRule) {
    EXPECT_TRUE(hasSongEnding("a.mid"));
    EXPECT_TRUE(hasSongEnding("SONG.MID"));
    EXPECT_TRUE(hasSongEnding("humid"));
    EXPECT_TRUE(hasSongEnding(".Mid"));
    // The three letters count in either case and need no dot, but at least one character must come
    // before them. So ".Mid" passes and "mid" does not.
    EXPECT_FALSE(hasSongEnding("mid"));
    EXPECT_FALSE(hasSongEnding("song.midi"));
    EXPECT_FALSE(hasSongEnding("song.rmi"));
    // Karaoke files, by their ".kar" ending.
    EXPECT_TRUE(hasSongEnding("a.kar"));
    EXPECT_TRUE(hasSongEnding("Song.KAR"));
    // Here a dot alone in front isn't enough, unlike ".Mid" above: the ending needs a name before
    // it.
    EXPECT_FALSE(hasSongEnding(".kar"));
    EXPECT_FALSE(hasSongEnding("bazar"));
    EXPECT_FALSE(hasSongEnding("song.karaoke"));
}

// A song whose one track holds meta events of these types and texts, and a note.
Bytes songWithTexts(std::initializer_list<std::pair<uint8_t, std::string>> texts) {
    Bytes body;
    for (const auto& [type, text] : texts) {
        Bytes meta{0xFF, type};
        // Meta events carry their length as a variable-length number, so texts of 128 bytes or
        // more also come out right.
        append(meta, vlq(uint32_t(text.size())));
        meta.insert(meta.end(), text.begin(), text.end());
        append(body, at(0, meta));
    }
    append(body, at(0, noteOn(0, 60)));
    append(body, at(10, noteOff(0, 60)));
    append(body, at(0, kEndOfTrack));
    return songOf(0, 480, {body});
}

TEST_F(SongFolder, KaraokeFilesAreCollectedBesideMidiFilesAndSongsWithWordsAreMarked) {
    // Words come from lyric events (type 5) or from karaoke text events (type 1). An ordinary
    // text, a track name, "@" header lines and an empty lyric must not count, and "notes.txt"
    // fails by its name despite its lyric.
    file("words.mid", songWithTexts({{0x05, "Hel"}, {0x05, "lo\r"}}));
    file("karaoke.KAR", songWithTexts({{0x01, "@KMIDI KARAOKE FILE"}, {0x01, "@TTitle"}, {0x01, "\\Hel"}, {0x01, "lo"}}));
    file("plain.mid", songWithTexts({{0x01, "(c) somebody"}, {0x03, "Piano"}}));
    file("headers only.kar", songWithTexts({{0x01, "@TTitle"}, {0x05, ""}}));
    file("notes.txt", songWithTexts({{0x05, "la"}}));
    SongTable table = walk();
    EXPECT_EQ(sorted(paths(table)), (std::vector<std::string>{"headers only.kar", "karaoke.KAR", "plain.mid", "words.mid"}));
    readAllSongs(root_, table);
    std::vector<std::string> withWords;
    for (const SongRecord& song : table) {
        EXPECT_TRUE(song.read) << song.path;
        if (song.facts.words) withWords.push_back(song.path);
        const std::string details = songDetailsText(song);
        // The size test has to come first: for a text shorter than seven characters size() - 7
        // would wrap round and compare would throw.
        EXPECT_EQ(details.size() >= 7 && details.compare(details.size() - 7, 7, "  words") == 0, song.facts.words) << details;
    }
    EXPECT_EQ(sorted(withWords), (std::vector<std::string>{"karaoke.KAR", "words.mid"}));

    std::ostringstream out, err;
    EXPECT_EQ(runScanCommand({"--scan", root_, "--words"}, out, err), 0);
    std::istringstream lines(out.str());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Two of the four collected songs have words. The status line sorts first because capital
    // letters come before small ones.
    EXPECT_EQ(sorted(got), (std::vector<std::string>{"Total Song Matches (2/4)", "karaoke.KAR", "words.mid"}));
}

TEST_F(SongFolder, CollectsSongsAtEveryDepthAndReadsThem) {
    folder("A"); folder("A/B"); folder("A/B/C");
    file("A/B/C/deep song.mid", songWithPrograms({56, 58}));
    file("top.MID", songWithPrograms({0}));
    file("humid", junk(50));
    file("notes.txt", songWithPrograms({1}));
    // The name is the bare ending with nothing in front, so this file isn't collected although its
    // content is a proper song.
    file("mid", songWithPrograms({2}));
    folder("old.mid");                                  // a folder with a song ending counts too
    file("old.mid/inner.mid", songWithPrograms({40}));

    SongTable table = walk();
    EXPECT_EQ(sorted(paths(table)),
              (std::vector<std::string>{"A/B/C/deep song.mid", "humid", "old.mid", "old.mid/inner.mid", "top.MID"}));
    // A folder's own record comes before the songs inside it.
    std::vector<std::string> order = paths(table);
    // Looks at the unsorted paths, since the order of the walk is the point here.
    EXPECT_LT(std::find(order.begin(), order.end(), "old.mid"), std::find(order.begin(), order.end(), "old.mid/inner.mid"));

    readAllSongs(root_, table);
    for (const SongRecord& s : table) {
        std::vector<int> got;
        for (int p = 0; p < 128; ++p) if (s.programFlags[size_t(p)]) got.push_back(p);
        if (s.path == "A/B/C/deep song.mid") EXPECT_EQ(got, (std::vector<int>{56, 58}));
        else if (s.path == "top.MID") EXPECT_EQ(got, std::vector<int>{0});
        else if (s.path == "old.mid/inner.mid") EXPECT_EQ(got, std::vector<int>{40});
        else EXPECT_TRUE(got.empty()) << s.path;      // "humid" and the folder read as no song
    }
}

TEST_F(SongFolder, PathsLongerThanTheOldRecordAreKeptWhole) {
    std::string rel;
    for (int i = 0; i < 4; ++i) {
        // Four names of 90 characters with three slashes make 363; the slash and the 64-character
        // file name bring the path to 428. Each single name stays within the usual limit of 255,
        // and each level is created before the next.
        rel += (i ? "/" : "") + std::string(90, char('a' + i));
        folder(rel);
    }
    std::string song = rel + "/" + std::string(60, 'z') + ".mid";
    file(song, songWithPrograms({12}));
    SongTable table = walk();
    ASSERT_EQ(paths(table), std::vector<std::string>{song});
    EXPECT_GT(song.size(), 300u);
    readAllSongs(root_, table);
    EXPECT_EQ(table[0].programFlags[12], 1);
}

TEST_F(SongFolder, LinkLoopsAreNotFollowedButOtherLinksAre) {
    folder("A"); folder("A/B"); folder("other");
    file("A/B/b.mid", songWithPrograms({3}));
    file("other/o.mid", songWithPrograms({4}));
    link("..", "A/B/up");                  // back into A
    link(root_, "A/B/root");               // back into the start folder, by absolute path
    link(".", "A/self");
    link("../other", "A/alias");           // not a loop: walked like a folder
    link("nowhere", "A/dangling.mid");     // recorded by name, read as no song

    SongTable table = walk();
    // "other/o.mid" appears a second time through the alias, as a link to a sibling is no loop.
    // Following "up" would have added paths such as "A/B/up/B/b.mid" without end.
    EXPECT_EQ(sorted(paths(table)),
              (std::vector<std::string>{"A/B/b.mid", "A/alias/o.mid", "A/dangling.mid", "other/o.mid"}));
}

// Permissions do not stop root from listing a folder, so the unreadable folder is walked by an
// unprivileged child process when the tests run as root.
TEST_F(SongFolder, UnreadableFoldersAreSkipped) {
    folder("open"); folder("locked"); folder("locked/inner");
    file("open/a.mid", songWithPrograms({5}));
    file("locked/inner/b.mid", songWithPrograms({6}));
    file("locked/c.mid", songWithPrograms({7}));
    // Done after the files are written, since nothing could be created inside afterwards without
    // root rights.
    ASSERT_EQ(chmod((root_ + "/locked").c_str(), 0), 0);

    if (geteuid() != 0) {
        EXPECT_EQ(paths(walk()), std::vector<std::string>{"open/a.mid"});
        return;
    }
    // The child has its own copy of memory, so its list of paths has to come back through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // The group goes first, because after giving up the user id the process may no longer
        // change its group. Exit code 3 tells the parent to skip the test; 4 and 5 are failures of
        // the walk and of the write.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        SongTable table;
        std::string error;
        if (!walkSongFolder(root_, table, error)) _exit(4);
        std::string out;
        for (const SongRecord& s : table) out += s.path + "\n";
        if (write(fds[1], out.data(), out.size()) != ssize_t(out.size())) _exit(5);
        // _exit skips the exit handlers and buffered output inherited from the test program, which
        // belong to the parent.
        _exit(0);
    }
    // While the parent holds a write end, read would never report the end of the data and the loop
    // below would hang.
    close(fds[1]);
    std::string out;
    char buffer[256];
    // Empties the pipe before waiting for the child, so a long list can't leave the child blocked
    // on a full pipe.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop root privileges here to make a folder unreadable";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, "open/a.mid\n");
}

TEST_F(SongFolder, StartFolderThatCannotBeListedIsAnError) {
    SongTable table;
    std::string error;
    // An unlistable start folder is an error that names the folder, whereas one further down is
    // merely skipped.
    EXPECT_FALSE(walkSongFolder(root_ + "/missing", table, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_TRUE(table.empty());
}

TEST(SongFilter, AllOfTheSelectedPrograms) {
    SongTable table(4);
    table[0].path = "both"; table[0].programFlags[56] = table[0].programFlags[58] = 1;
    table[1].path = "trumpet"; table[1].programFlags[56] = 1;
    table[2].path = "none";
    table[3].path = "all three"; table[3].programFlags[56] = table[3].programFlags[58] = table[3].programFlags[0] = 1;

    struct Case { std::vector<int> programs; std::vector<size_t> matches; };
    // A song matches when it has every listed program, in whatever order they are given; no
    // programs at all matches every song. The results are table indices in table order.
    for (const Case& c : std::vector<Case>{
             {{}, {0, 1, 2, 3}},
             {{56}, {0, 1, 3}},
             {{56, 58}, {0, 3}},
             {{58, 56, 0}, {3}},
             {{127}, {}},
         })
        EXPECT_EQ(filterSongs(table, c.programs), c.matches);
    EXPECT_EQ(totalMatchesText(2, 4), "Total Song Matches (2/4)");
    EXPECT_EQ(totalMatchesText(0, 0), "Total Song Matches (0/0)");
}

TEST(InstrumentNames, ProgramOrderAndLookup) {
    EXPECT_STREQ(kInstrumentNames[0], "Acoustic Grand Piano");
    EXPECT_STREQ(kInstrumentNames[7], "Clavi");
    EXPECT_STREQ(kInstrumentNames[56], "Trumpet");
    EXPECT_STREQ(kInstrumentNames[58], "Tuba");
    EXPECT_STREQ(kInstrumentNames[87], "Lead 8 (bass + lead)");
    EXPECT_STREQ(kInstrumentNames[109], "Bag pipe");
    EXPECT_STREQ(kInstrumentNames[127], "Gunshot");
    // Names are found regardless of letter case. Digits are taken as a program number from 0 to
    // 127, and anything else, the empty text included, gives -1.
    EXPECT_EQ(programFromText("tuba"), 58);
    EXPECT_EQ(programFromText("FX 8 (sci-fi)"), 103);
    EXPECT_EQ(programFromText("0"), 0);
    EXPECT_EQ(programFromText("127"), 127);
    EXPECT_EQ(programFromText("128"), -1);
    EXPECT_EQ(programFromText("Kazoo"), -1);
    EXPECT_EQ(programFromText(""), -1);
}

TEST_F(SongFolder, ScanCommandPrintsMatchesAndTheStatusLine) {
    folder("jazz");
    file("jazz/band.mid", songWithPrograms({56, 58, 32}));
    file("solo.mid", songWithPrograms({56}));
    file("humid", junk(10));

    // Gives every run fresh streams, so the texts belong to that run alone, and returns the exit
    // code.
    auto run = [&](std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        int rc = runScanCommand(args, o, e);
        out = o.str(); err = e.str();
        return rc;
    };
    std::string out, err;
    // A name and a number may be mixed, and both must match: "solo.mid" has the trumpet but not
    // 58.
    EXPECT_EQ(run({"--scan", root_, "--with", "Trumpet", "--with", "58"}, out, err), 0);
    EXPECT_EQ(out, "jazz/band.mid\nTotal Song Matches (1/3)\n");
    // Exit code 2 is for an argument that names no instrument and 1 for a folder that can't be
    // read. Finding no match still counts as success.
    EXPECT_EQ(run({"--scan", root_, "--with", "jazz/band.mid"}, out, err), 2);
    EXPECT_NE(err.find("not a General MIDI program"), std::string::npos);
    EXPECT_EQ(run({"--scan", root_ + "/missing"}, out, err), 1);
    EXPECT_NE(err.find("cannot read the folder"), std::string::npos);
    EXPECT_EQ(run({"--scan", root_, "--with", "Gunshot"}, out, err), 0);
    EXPECT_EQ(out, "Total Song Matches (0/3)\n");

    EXPECT_EQ(run({"--programs", "--scan", root_}, out, err), 0);
    std::istringstream lines(out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // A fatal check, because back() and pop_back() below need a list that isn't empty.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got.back(), "Total Song Matches (3/3)");
    got.pop_back();
    // Programs are printed in ascending order, though the song was made with 56, 58, 32. "humid"
    // has none and still gets its line.
    EXPECT_EQ(sorted(got), (std::vector<std::string>{"humid:", "jazz/band.mid: 32 56 58", "solo.mid: 56"}));
}

TEST(SongLaunch, MissingPlayerIsReportedNotFatal) {
    // A player that doesn't exist must come back as a result with an error text, so the caller can
    // report it and go on.
    SpawnResult r = launchSong("/nonexistent/korvane", "/tmp", "a b.mid");
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
}

}  // namespace
