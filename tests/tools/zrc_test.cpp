/*
 * Runs the archive tool's commands on small files made afresh for each test, and checks the
 * status, the output and the error text. The zrc() helper calls the command code inside the test
 * process; the last test starts the built program instead, to see the exit code a shell would get.
 * The fixture writes a one-triangle model, a small picture and an empty file, which the tests then
 * pack, list, extract, describe or damage.
 */
#include "tools/zrc/zrc_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "platform/files.h"
#include "platform/process.h"
#include "player/assets/bmp_format.h"
#include "player/assets/ms3d_format.h"

namespace fs = std::filesystem;

namespace {

struct ZrcRun {
    int status;
    std::string out, err;
};

// Collects both streams as strings, so a test can look for text in either one and print the error
// text when a check fails.
ZrcRun zrc(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = runZrc(args, out, err);
    return {status, out.str(), err.str()};
}

class ZrcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep the folders of tests running at the same time
        // apart.
        dir = fs::temp_directory_path() / ("zrc_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sub");
        ms3d::File model;
        // Gives the corners (-1, -2, 3), (2, 4, 3) and (0.5, 1, 3): flat in z, with a bounding box
        // that the info test checks number by number.
        for (float x : {-1.0f, 2.0f, 0.5f}) {
            ms3d::Vertex v;
            v.position[0] = x;
            v.position[1] = x * 2;
            v.position[2] = 3;
            model.vertices.push_back(v);
        }
        ms3d::Triangle t;
        t.vertices[1] = 1;
        t.vertices[2] = 2;
        model.triangles.push_back(t);
        ms3d::Group g;
        g.triangles = {0};
        g.material = 0;
        model.groups.push_back(g);
        ms3d::Material m;
        m.name = "lacquer";
        m.texture = "Wood.bmp";
        m.alphaMap = "Mask.bmp";
        model.materials.push_back(m);
        std::string error;
        write("sub/Drum.ms3d", ms3d::writeMs3d(model, error));
        // 4 x 2 pixels of 3 bytes each make the 24 bytes.
        write("Wood.bmp", writeBmp24(4, 2, std::vector<uint8_t>(24, 5)));
        write("Empty.txt", {});
    }
    void TearDown() override { fs::remove_all(dir); }

    // ASSERT_TRUE leaves just this helper when it fails: the failure is recorded, but the calling
    // test goes on.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(writeWholeFile(path(name), bytes.data(), bytes.size(), error)) << error;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Uses EXPECT_TRUE because the fatal ASSERT macros can't be used in a function that returns a
    // value.
    std::vector<uint8_t> read(const std::string& name) const {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(readWholeFile(path(name), bytes, error)) << error;
        return bytes;
    }

    fs::path dir;
};

TEST_F(ZrcTest, PackListExtractRoundTrip) {
    ZrcRun packed = zrc({"pack", path("A.ZRC"), path("sub/Drum.ms3d"), path("Empty.txt"), path("Wood.bmp")});
    ASSERT_EQ(packed.status, 0) << packed.err;

    ZrcRun listed = zrc({"list", path("A.ZRC")});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each listed row is read as name, size and offset split at white space, so this parsing needs
    // entry names without spaces.
    std::istringstream lines(listed.out);
    size_t modelSize = read("sub/Drum.ms3d").size();
    struct Row { std::string name; uint64_t size, offset; };
    std::vector<Row> rows;
    Row row;
    while (lines >> row.name >> row.size >> row.offset) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u) << listed.out;
    EXPECT_EQ(rows[0].name, "Drum.ms3d");  // the bare name, in the given order
    EXPECT_EQ(rows[0].size, modelSize);
    EXPECT_EQ(rows[0].offset, 0u);
    EXPECT_EQ(rows[1].name, "Empty.txt");
    EXPECT_EQ(rows[1].size, 0u);
    EXPECT_EQ(rows[2].name, "Wood.bmp");
    // The empty entry takes no room, so the third entry starts right where the model's bytes end:
    // 0 + modelSize + 0.
    EXPECT_EQ(rows[2].offset, modelSize);

    // The name is asked for in another case than it was packed with, so this also checks that the
    // lookup ignores case.
    ZrcRun extracted = zrc({"extract", path("A.ZRC"), "wood.BMP", "-o", path("copy.bmp")});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(read("copy.bmp"), read("Wood.bmp"));

    ZrcRun verified = zrc({"verify", path("A.ZRC")});
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find("3 entries"), std::string::npos) << verified.out;
}

TEST_F(ZrcTest, InfoDescribesModelsAndPicturesInFilesAndArchives) {
    ZrcRun model = zrc({"info", path("sub/Drum.ms3d")});
    ASSERT_EQ(model.status, 0) << model.err;
    for (const char* line : {"vertices:  3", "triangles: 1", "groups:    1", "materials: 1", "joints:    0",
                             "texture \"Wood.bmp\", alpha map \"Mask.bmp\"", "bounding box: (-1, -2, 3) to (2, 4, 3)"})
        EXPECT_NE(model.out.find(line), std::string::npos) << line << "\n" << model.out;

    ASSERT_EQ(zrc({"pack", path("A.ZRC"), path("Wood.bmp")}).status, 0);
    // A path of the form ARCHIVE:ENTRY describes an entry without extracting it, again whatever
    // the case of its name.
    ZrcRun picture = zrc({"info", path("A.ZRC") + ":WOOD.bmp"});
    ASSERT_EQ(picture.status, 0) << picture.err;
    for (const char* line : {"width:  4", "height: 2", "bits per pixel: 24"})
        EXPECT_NE(picture.out.find(line), std::string::npos) << line << "\n" << picture.out;
}

TEST_F(ZrcTest, BadInputIsRefusedWithAMessageAndNonZeroStatus) {
    auto model = read("sub/Drum.ms3d");
    // Ten bytes short, so that reading the model runs out of data before its last records.
    write("Cut.ms3d", std::vector<uint8_t>(model.begin(), model.end() - 10));
    write("Garbage.ZRC", {1, 2, 3, 4, 5, 6, 7});
    // Packing succeeds for a damaged model, and for a repeated name below: pack does not judge
    // what it stores, and verify is the command expected to report both.
    ASSERT_EQ(zrc({"pack", path("Bad.ZRC"), path("Cut.ms3d"), path("Wood.bmp")}).status, 0);
    ASSERT_EQ(zrc({"pack", path("Twice.ZRC"), path("Wood.bmp"), path("Wood.bmp")}).status, 0);
    auto good = read("Bad.ZRC");
    good.insert(good.begin(), {9, 9});  // two stray bytes before the directory's expected start
    write("Gap.ZRC", good);

    // Status 2 stands for a wrong command line and 1 for a command that was understood but failed.
    // The message needs to be just a part of the error text.
    struct Case { std::vector<std::string> args; int status; const char* message; };
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"list"}, 2, "usage"},
        {{"list", path("Missing.ZRC")}, 1, "Missing.ZRC: No such file"},
        {{"list", path("Garbage.ZRC")}, 1, "claims"},
        {{"extract", path("Garbage.ZRC"), "x"}, 1, "claims"},
        {{"extract", path("Bad.ZRC"), "None.bmp"}, 1, "no entry named \"None.bmp\""},
        {{"info", path("Cut.ms3d")}, 1, "ends early"},
        {{"info", path("Empty.txt")}, 1, "neither"},
        {{"info", path("Bad.ZRC") + ":None.bmp"}, 1, "no entry"},
        {{"info", path("Missing.ms3d")}, 1, "No such file"},
        {{"verify", path("Garbage.ZRC")}, 1, "claims"},
        {{"verify", path("Bad.ZRC")}, 1, "\"Cut.ms3d\": the file ends early"},
        {{"verify", path("Twice.ZRC")}, 1, "repeats an earlier name"},
        {{"verify", path("Gap.ZRC")}, 1, "2 bytes between"},
        {{"pack", path("X.ZRC"), path("Missing.bmp")}, 1, "Missing.bmp"},
        {{"pack", path("no/such/folder/X.ZRC"), path("Wood.bmp")}, 1, "X.ZRC"},
    };
    // The checks in the loop are not fatal, so one failing case doesn't hide the results of those
    // after it.
    for (const Case& c : cases) {
        ZrcRun run = zrc(c.args);
        // The first case has no arguments at all, so args[0] must not be read for it.
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << ": " << run.err;
    }
    // The pack case with a missing input names this archive, and must not leave a partial one
    // behind.
    EXPECT_FALSE(fs::exists(path("X.ZRC")));
}

TEST_F(ZrcTest, TheProgramExitsNonZeroOnBadInput) {
    // Goes through a real process because the other tests call runZrc directly and would not
    // notice a main that drops its status.
    SpawnResult started = spawnProgram(std::string(KORVANE_BIN_DIR) + "/zrc", {"list", path("Missing.ZRC")});
    ASSERT_TRUE(started.started) << started.error;
    EXPECT_EQ(waitProgram(started.pid), 1);
}

}  // namespace
