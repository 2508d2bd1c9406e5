// The model catalogue: its order and contents, required and optional entries, texture
// replacements that make coloured variants, and the textures loaded in a second step.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/ms3d_format.h"
#include "player/shell/catalogue.h"

#include <thread>
#include "tests/assets/format_fixtures.h"
#include "tests/shell/gl_test_context.h"
#include "tests/shell/test_archive.h"

namespace {

// A one-quad model whose material names texture.
std::vector<uint8_t> quadWithTexture(const std::string& texture) {
    ms3d::File f = quadModel();
    // Only the first material is renamed; at() throws should the fixture model ever have none.
    f.materials.at(0).texture = texture;
    std::string error;
    return writeMs3d(f, error);
}

// The texture a generated model file names: the file the replacements of the catalogue expect.
std::string textureOf(const std::string& file) {
    // The first matching prefix wins. HarpStringPlaying0.ms3d matches HarpString, while Harp.ms3d
    // matches nothing and gets Plain.bmp. Violin.ms3d is given whole, so a longer name that merely
    // begins with Violin is not caught.
    const std::pair<const char*, const char*> byPrefix[] = {
        {"HarpString", "HarpStringWhite.bmp"}, {"PanPipe", "Wood.bmp"}, {"SteamCloud", "SteamPuff.bmp"},
        {"Violin.ms3d", "ViolinSkin.bmp"}, {"AccordianKeyWhite", "AccordianKey.bmp"},
        {"AccordianKeyBlack", "AccordianKeyBlack.bmp"}, {"XylophoneWhiteBar", "XylophoneBar.bmp"},
        {"XylophoneBlackBar", "XylophoneBar.bmp"},
    };
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    for (auto [prefix, texture] : byPrefix)
        if (file.rfind(prefix, 0) == 0) return texture;
    return "Plain.bmp";
}

std::vector<uint8_t> picture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb;
    // Sixteen pixels of three bytes fill the 4 by 4 picture with 48 bytes; this count has to
    // follow the size given to writeBmp24.
    for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {r, g, b});
    return writeBmp24(4, 4, rgb);
}

// Every model file of the catalogue except those skip names (replace gives other bytes for some),
// and two textures.
std::vector<ArchiveFile> catalogueFiles(std::function<bool(const std::string&)> skip,
                                        std::map<std::string, std::vector<uint8_t>> replace = {}) {
    // The entries need a catalogue to point into, but only their names are used here, so nothing
    // is loaded into this one.
    ModelCatalogue scratch;
    std::set<std::string> names;
    std::vector<ArchiveFile> files;
    for (const CatalogueEntry& e : catalogueEntries(scratch)) {
        // Entries may share a model file, so a name already in the set is passed over and the
        // archive holds each file once.
        if (skip(e.name) || !names.insert(e.name).second) continue;
        files.push_back({e.name, replace.count(e.name) ? replace[e.name] : quadWithTexture(textureOf(e.name))});
    }
    // Just two of the string colours get a picture. The texture test relies on
    // HarpStringBluePlaying.bmp being absent, so add no picture of that name here.
    files.push_back({"HarpStringWhite.bmp", picture(255, 255, 255)});
    files.push_back({"HarpStringRed.bmp", picture(255, 0, 0)});
    return files;
}

bool none(const std::string&) { return false; }
// Goes by the required flag, not by the name: it is true for all the optional entries,
// AgogoSingle.ms3d and WoodBlockSingle.ms3d included, and false for a name the catalogue does not
// list.
bool isDrumKitModel(const std::string& name) {
    ModelCatalogue scratch;
    for (const CatalogueEntry& e : catalogueEntries(scratch))
        if (e.name == name) return !e.required;
    return false;
}

TEST(CatalogueEntries, ListEveryModelOnceInLoadOrderWithTheOptionalOnesMarked) {
    ModelCatalogue c;
    const std::vector<CatalogueEntry> entries = catalogueEntries(c);
    // Stops the test on a wrong count, because the landmarks below index the list by fixed
    // positions.
    ASSERT_EQ(entries.size(), 470u);
    // A set of addresses drops repeats, so its size equals the number of entries only when no two
    // of them load into the same slot. Names could not show this, since variants may share a file.
    std::set<const Ms3dModel*> slots;
    std::set<std::string> optional;
    for (const CatalogueEntry& e : entries) {
        slots.insert(e.model);
        if (!e.required) optional.insert(e.name);
    }
    EXPECT_EQ(slots.size(), 470u) << "two entries share a slot";
    EXPECT_EQ(optional.size(), 24u);
    EXPECT_TRUE(optional.count("DrumSet_Stick.ms3d") && optional.count("DrumSet_BassDrumPedal.ms3d") &&
                optional.count("AgogoSingle.ms3d") && optional.count("WoodBlockSingle.ms3d"));

    // Landmarks of the order: group starts, the saxophone keys' alternation, the last entry.
    struct Landmark { size_t index; const char* name; const Ms3dModel* slot; };
    // Positions 26 and 40 enclose the 15 playing strings, five first indices times three colours.
    // An entry added or lost among them shifts the landmarks at 40 and 41.
    const Landmark landmarks[] = {
        {0, "DrumSet_Stick.ms3d", &c.drumKit.stick},
        {22, "Harp.ms3d", &c.harp.harp},
        {24, "HarpString.ms3d", &c.harp.string[HarpRed]},
        {26, "HarpStringPlaying0.ms3d", &c.harp.stringPlaying[0][HarpWhite]},
        {40, "HarpStringPlaying4.ms3d", &c.harp.stringPlaying[4][HarpBlue]},
        {41, "TimpaniBody.ms3d", &c.worldDrums.timpaniBody},
        {entries.size() - 1, "PianoKeyWhiteBackDown.ms3d", &c.piano.keyWhiteBackDown},
    };
    for (const Landmark& l : landmarks) {
        EXPECT_EQ(entries[l.index].name, l.name) << "at " << l.index;
        EXPECT_EQ(entries[l.index].model, l.slot) << "at " << l.index;
    }
    // From firstKey on, up and down models alternate: key n is up at firstKey + 2n and down at
    // firstKey + 2n + 1, so key 19 sits at 38 and 39.
    size_t firstKey = 0;
    while (entries[firstKey].name != "AltoSaxKeyUp0.ms3d") ++firstKey;
    EXPECT_EQ(entries[firstKey - 1].name, "RecorderHandRight10.ms3d");
    EXPECT_EQ(entries[firstKey + 1].name, "AltoSaxKeyDown0.ms3d");
    EXPECT_EQ(entries[firstKey + 39].name, "AltoSaxKeyDown19.ms3d");
    EXPECT_EQ(entries[firstKey + 38].model, &c.saxophones.keyUp[19]);
}

TEST(CatalogueEntries, ReplacementsMakeTheColouredVariants) {
    ModelCatalogue c;
    // Keyed by slot because a file name can stand for several variants, each with its own
    // replacements.
    std::map<const Ms3dModel*, std::vector<TextureReplacement>> bySlot;
    for (const CatalogueEntry& e : catalogueEntries(c)) bySlot[e.model] = e.replacements;
    struct Case { const Ms3dModel* slot; const char* oldName; const char* newName; };
    const Case cases[] = {
        {&c.harp.string[HarpBlue], "HarpStringWhite.bmp", "HarpStringBlue.bmp"},
        {&c.harp.stringPlaying[2][HarpWhite], "HarpStringWhite.bmp", "HarpStringWhitePlaying.bmp"},
        {&c.harp.stringPlaying[3][HarpRed], "HarpStringWhite.bmp", "HarpStringRedPlaying.bmp"},
        {&c.smallWinds.panPipe[1], "Wood.bmp", "HornSkin.bmp"},
        {&c.smallWinds.steamCloud[PuffHarmonica], "SteamPuff.bmp", "SteamPuff_Harmonica.bmp"},
        {&c.bowedStrings.viola, "ViolinSkin.bmp", "ViolaSkin.bmp"},
        {&c.accordion.keyWhiteFrontDown, "AccordianKey.bmp", "AccordianKeyDown.bmp"},
        {&c.accordion.keyBlackDown, "AccordianKeyBlack.bmp", "AccordianKeyBlackDown.bmp"},
        {&c.mallets.blackBarDown[MalletMarimba], "XylophoneBar.bmp", "MarimbaBar.bmp"},
        {&c.mallets.whiteBar[MalletGlockenspiel], "XylophoneBar.bmp", "GlockenspielBar.bmp"},
    };
    int replaced = 0;
    for (auto& [slot, swaps] : bySlot) replaced += swaps.empty() ? 0 : 1;
    // The terms add up to 37 slots with a replacement. The total catches one given to a slot that
    // none of the cases looks at.
    EXPECT_EQ(replaced, 2 + 15 + 1 + 3 + 1 + 3 + 12);
    for (const Case& k : cases) {
        // Looking up a slot that is not in the map yields an empty list, so this must stop the
        // test before element 0 is read.
        ASSERT_EQ(bySlot[k.slot].size(), 1u);
        EXPECT_STREQ(bySlot[k.slot][0].oldName, k.oldName);
        EXPECT_STREQ(bySlot[k.slot][0].newName, k.newName);
    }
    // These two variants use the texture their model file already names, so they need no
    // replacement.
    EXPECT_TRUE(bySlot[&c.harp.string[HarpWhite]].empty());
    EXPECT_TRUE(bySlot[&c.mallets.whiteBar[MalletXylophone]].empty());
}

// Each test gets its own GL context. TearDown runs before the members are destroyed, so the
// catalogue is released while the context its textures and display lists belong to still exists.
class CatalogueLoad : public ::testing::Test {
protected:
    GlTestContext gl{64, 64};
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    void TearDown() override { destroyCatalogue(); }
};

TEST_F(CatalogueLoad, VariantsGetTheirOwnTexturesOnlyWhenTexturesAreLoaded) {
    TestArchiveFile archive(catalogueFiles(none));
    std::string missing;
    ASSERT_TRUE(loadCatalogue(archive.stream, archive.entries, missing)) << missing;
    ASSERT_NE(models, nullptr);
    // References, not copies: the texture ids that the second step fills in are read through them
    // further down.
    const Model::Material& white = models->harp.string[HarpWhite].materials.at(0);
    const Model::Material& red = models->harp.string[HarpRed].materials.at(0);
    EXPECT_EQ(white.textureFile, "HarpStringWhite.bmp");
    EXPECT_EQ(red.textureFile, "HarpStringRed.bmp");
    EXPECT_EQ(models->harp.stringPlaying[1][HarpBlue].materials.at(0).textureFile, "HarpStringBluePlaying.bmp");
    EXPECT_EQ(models->piano.casing.materials.at(0).textureFile, "Plain.bmp");   // no replacement for it
    EXPECT_EQ(red.texture, 0u) << "textures wait for the second step";

    loadCatalogueTextures(archive.stream, archive.entries);
    EXPECT_NE(white.texture, 0u);
    EXPECT_NE(red.texture, 0u);
    // Both model files name HarpStringWhite.bmp, so different ids show that the replacement took
    // effect for the red slot alone.
    EXPECT_NE(red.texture, white.texture);
    EXPECT_EQ(models->harp.stringPlaying[1][HarpBlue].materials.at(0).texture, 0u);   // not in the archive
}

TEST_F(CatalogueLoad, DeferredListsAreCompiledLaterInSmallStepsOrAtTheFirstDraw) {
    // Leaving out the optional models also puts empty models, which have no lists to compile,
    // through the deferred path.
    TestArchiveFile archive(catalogueFiles(isDrumKitModel));
    std::string missing;
    ASSERT_TRUE(loadCatalogue(archive.stream, archive.entries, missing, true)) << missing;
    EXPECT_TRUE(models->piano.casing.hasPendingLists());
    EXPECT_FALSE(models->piano.casing.usesDisplayLists());
    models->stage.stage.draw();
    EXPECT_TRUE(models->stage.stage.usesDisplayLists()) << "a model drawn early compiles its own lists";

    // With no time to spare, each step compiles one more model, until none is left.
    int steps = 1;
    while (!compileDeferredLists(std::chrono::microseconds(0))) ++steps;
    // The count starts at 1 because the call that returns true ends the loop uncounted: with 470
    // entries, 469 calls return false and the last one true. The stage, already compiled by its
    // draw, and the empty models take a step each as well.
    EXPECT_EQ(steps, int(catalogueEntries(*models).size()));
    for (const CatalogueEntry& e : catalogueEntries(*models)) {
        EXPECT_FALSE(e.model->hasPendingLists()) << e.name;
        EXPECT_TRUE(e.model->meshes.empty() || e.model->usesDisplayLists()) << e.name;
    }
    // Once nothing is left, a further call still reports that the work is done.
    EXPECT_TRUE(compileDeferredLists(std::chrono::microseconds(0)));
}

// A load on its own thread gives what loadCatalogue gives; what failed to parse there is reported
// through the handler finish() is given, on the finishing thread, and not before.
std::vector<std::string> reportedHere;
// Kept outside the test because reportHere is a plain function with no object of its own to hold
// results.
std::thread::id reportingThread;
void reportHere(const char* text, const char*) {
    reportedHere.push_back(text);
    reportingThread = std::this_thread::get_id();
}

TEST_F(CatalogueLoad, ABackgroundLoadReportsItsFailuresWhenFinishedOnTheFinishingThread) {
    struct Case {
        const char* brokenModel;    // replaced by bytes that do not parse; null: none
        const char* absentModel;    // left out of the archive; null: none
        bool loads;
    };
    // A model that does not parse is reported and the load still succeeds, even for the required
    // Harp.ms3d; a required model absent from the archive makes the load fail and is named in
    // missing instead of being reported.
    const Case cases[] = {{nullptr, nullptr, true}, {"Harp.ms3d", nullptr, true}, {nullptr, "Stage.ms3d", false}};
    for (const Case& c : cases) {
        std::map<std::string, std::vector<uint8_t>> replace;
        // Four bytes are less than a full MS3D header, so the file is found in the archive but
        // cannot be parsed.
        if (c.brokenModel) replace[c.brokenModel] = {'M', 'S', '3', 'D'};
        // Serves twice: as the name to leave out of the archive and as what missing must hold
        // after finish().
        const std::string absent = c.absentModel ? c.absentModel : "";
        TestArchiveFile archive(catalogueFiles([&](const std::string& n) { return n == absent; }, replace));
        // Reports outlive a case, so those of the one before must go or the size check below would
        // count them too.
        reportedHere.clear();
        BackgroundCatalogueLoad load;
        // The thread is given the archive's path, not the open stream, which stays with this
        // thread for finish().
        load.start(archive.path, archive.entries);
        std::string missing;
        const bool loaded = load.finish(archive.stream, archive.entries, reportHere, missing);
        EXPECT_EQ(loaded, c.loads) << missing;
        EXPECT_EQ(missing, absent);
        if (c.brokenModel) {
            ASSERT_EQ(reportedHere.size(), 1u);
            EXPECT_EQ(reportedHere[0], std::string("Couldn't load the model ") + c.brokenModel);
            EXPECT_EQ(reportingThread, std::this_thread::get_id());
        } else {
            EXPECT_TRUE(reportedHere.empty());
        }
        if (c.loads) {
            EXPECT_TRUE(models->piano.casing.hasPendingLists()) << "the lists wait for the GL thread";
            // Drawing compiles the pending lists here, on the thread that owns the GL context.
            models->piano.casing.draw();
            EXPECT_TRUE(models->piano.casing.usesDisplayLists());
        }
        // Every case loads into the same global models, so each one clears up before the next;
        // TearDown then calls this once more with nothing loaded.
        destroyCatalogue();
    }
    // The handler is global state, so it is removed to keep later tests from reporting into
    // reportHere.
    setModelLoadFailureHandler(nullptr);
}

TEST_F(CatalogueLoad, MissingDrumKitModelsAreOptional) {
    TestArchiveFile archive(catalogueFiles(isDrumKitModel));
    std::string missing;
    ASSERT_TRUE(loadCatalogue(archive.stream, archive.entries, missing)) << missing;
    // A missing optional model keeps its slot, just without meshes, so code that uses the slot
    // needs no check for null.
    EXPECT_TRUE(models->drumKit.cymbal.meshes.empty());
    EXPECT_TRUE(models->worldDrums.agogoSingle.meshes.empty());
    loadCatalogueTextures(archive.stream, archive.entries);
    models->drumKit.cymbal.draw();   // an empty model draws nothing
    EXPECT_FALSE(models->piano.casing.meshes.empty());
}

TEST_F(CatalogueLoad, AMissingRequiredModelStopsTheLoadNamingIt) {
    TestArchiveFile archive(catalogueFiles([](const std::string& n) { return n == "Stage.ms3d"; }));
    std::string missing;
    EXPECT_FALSE(loadCatalogue(archive.stream, archive.entries, missing));
    EXPECT_EQ(missing, "Stage.ms3d");
    // A failed load leaves models in place and partly filled. The stand, the stage and the bass
    // come in that order in the catalogue, which is what lets these two checks show where loading
    // stopped.
    EXPECT_FALSE(models->piano.stand.meshes.empty()) << "entries before it are loaded";
    EXPECT_TRUE(models->bass.bass.meshes.empty()) << "entries after it are not";
    // The message is a fixed text that does not include the name from missing; the doubled
    // backslash is a single one in the string itself.
    EXPECT_STREQ(kModelLoadMessage, "Couldn't load the model data\\model.ms3d");
}

}  // namespace
