// Pictures of the piano and the drum kit drawn with the generated models on SDL's offscreen
// driver: a key going down and a drum being hit show as changes where they stand; pianos stack
// over the drawn ones only.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/core/drum_kit_state.h"
#include "player/core/percussion_state.h"
#include "player/core/startup_tables.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/keyboards/piano.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/mallets.h"
#include "player/instruments/percussion/music_box.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/music/band_state.h"
#include "player/shell/catalogue.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/picture_compare.h"
#include "tests/shell/gl_test_context.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

// A GL context with the whole catalogue loaded from the archive the build writes.
class InstrumentPictures : public BuiltStageTest<InstrumentPictures> {
protected:
    static void SetUpTestSuite() {
        stage.open(kWidth, kHeight);
    }
public:
    // The band's state every test starts and ends with.
    static void resetAll() {
        resetBandStateForTests();
        resetPianoKeys();
        resetDrumKitState();
        resetWhistlePuffs();
    }

protected:
    // Clears the picture and looks from eye at target, with one light over the viewer.
    static void beginPicture(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ) {
        ::beginPicture(kWidth, kHeight, eyeX, eyeY, eyeZ, atX, atY, atZ);
    }
    // The piano group seen from in front of the keyboard.
    static Picture pianoPicture() {
        beginPicture(0, 20, 45, 0, 0, 0);
        drawPianos();
        glFinish();
        return readPicture(*stage.gl);
    }
    static Picture kitPicture() {
        beginPicture(0, 55, 95, 0, 25, 0);
        drawDrumKit();
        glFinish();
        return readPicture(*stage.gl);
    }
    static int differing(const Picture& a, const Picture& b) { return differingPixels(a, b); }
    static void addPianos(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(pianoInstances.prepareNext());
            pianoInstances.publishNext();
        }
    }

    // One family's draw seen from eye towards target, metal parts sphere-mapped as on stage.
    static Picture familyPicture(void (*draw)(), float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ) {
        beginPicture(eyeX, eyeY, eyeZ, atX, atY, atZ);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        draw();
        glFinish();
        return readPicture(*stage.gl);
    }

};

TEST_F(InstrumentPictures, KeyDownShowsOnTheKeyboard) {
    addPianos(1);
    pianoInstances[0].visible.store(1);
    const Picture rest = pianoPicture();
    EXPECT_GT(rest.countBright(120), kWidth * kHeight / 20);   // the piano is in view
    EXPECT_EQ(pianoDrawnCount, 1);

    pianoKeys[0].keyAngle[60 - 21].store(pianoKeyAngle(127));
    const Picture down = pianoPicture();
    keepPicture(rest, "piano_rest");
    keepPicture(down, "piano_key_down");
    EXPECT_GT(differing(rest, down), 20);
    // Only near the middle of the keyboard: the key is middle C.
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x : {10, kWidth - 10}) outside += rest.brightness(x, y) != down.brightness(x, y);
    EXPECT_EQ(outside, 0);
}

// A hidden piano takes no place: the second piano alone is drawn where the first stands, two
// visible pianos stack, and no piano leaves nothing drawn (count 0, no stand).
TEST_F(InstrumentPictures, PianosStackOverTheDrawnOnesOnly) {
    addPianos(2);
    pianoInstances[0].visible.store(1);
    const Picture first = pianoPicture();
    pianoInstances[0].visible.store(0);
    pianoInstances[1].visible.store(1);
    const Picture second = pianoPicture();
    EXPECT_EQ(pianoDrawnCount, 1);
    EXPECT_EQ(differing(first, second), 0);

    pianoInstances[0].visible.store(1);
    const Picture both = pianoPicture();
    keepPicture(both, "piano_two");
    EXPECT_EQ(pianoDrawnCount, 2);
    EXPECT_GT(differing(first, both), 100);

    pianoInstances[0].visible.store(0);
    pianoInstances[1].visible.store(0);
    const Picture none = pianoPicture();
    EXPECT_EQ(pianoDrawnCount, 0);
    EXPECT_LT(none.countBright(120), 10);
}

TEST_F(InstrumentPictures, DrumHitMovesItsDrum) {
    const Picture rest = kitPicture();
    EXPECT_GT(rest.countBright(120), kWidth * kHeight / 30);   // the kit is in view
    strikeDrum(36, 127);                                      // the bass drum moves back, the beater down
    const Picture bass = kitPicture();
    keepPicture(rest, "kit_rest");
    keepPicture(bass, "kit_bass_hit");
    EXPECT_GT(differing(rest, bass), 20);

    resetDrumKitState();
    strikeDrum(49, 127);   // crash 1 swings and its stick comes down
    const Picture crash = kitPicture();
    for (int note : {38, 47, 42, 51}) strikeDrum(note, 64);
    keepPicture(kitPicture(), "kit_sticks");
    EXPECT_GT(differing(rest, crash), 20);
}

// The hand percussion stands only while it has something to play.
TEST_F(InstrumentPictures, HandPercussionShowsOnlyWhileItPlays) {
    const Picture rest = kitPicture();
    drumQueue.storeCountdown(63, 0, 1000);   // a conga note queued far ahead
    const Picture queued = kitPicture();
    keepPicture(queued, "kit_conga_queued");
    EXPECT_GT(differing(rest, queued), 20);
    drumQueue.startCountdown[63][0].store(0);
    const Picture played = kitPicture();
    EXPECT_EQ(differing(rest, played), 0);
}

// Every hand-percussion piece playing at once, both whistles blowing their puffs (each whistle
// with its own cloud model), seen from the hand-percussion side.
TEST_F(InstrumentPictures, EveryHandPieceAndBothWhistlesDraw) {
    const int notes[] = {39, 54, 56, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 75, 76, 77};
    auto picture = [] {
        beginPicture(10, 75, 95, -15, 40, 10);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        drawDrumKit();
        glFinish();
        return readPicture(*stage.gl);
    };
    const Picture rest = picture();
    for (int note : notes) strikeDrum(note, 100);
    for (int i = 0; i < 30; ++i) drumPuffStep(0);
    int livePuffs = 0;
    for (const PuffRing& ring : whistlePuffs)
        for (const SteamPuff& puff : ring.puffs) livePuffs += puff.distance.load() > 0.0f;
    EXPECT_EQ(livePuffs, 2 * 10);
    const Picture playing = picture();
    keepPicture(playing, "kit_hand_percussion");
    EXPECT_GT(differing(rest, playing), kWidth * kHeight / 20);
}

// A struck mallet bar dips and shows its mallet and hit shadow; a mallet swinging down shows
// before its note, where its bar is.
TEST_F(InstrumentPictures, StruckMalletBarChangesThePicture) {
    resetMalletBars();
    ASSERT_TRUE(malletsInstances.prepareNext());
    malletsInstances.publishNext();
    malletsInstances[0].visible.store(1);
    auto picture = [] { return familyPicture(&drawMallets, 0, 30, 45, 0, 0, 5); };
    const Picture rest = picture();
    EXPECT_GT(rest.countBright(120), kWidth * kHeight / 20);   // the bars are in view
    EXPECT_EQ(malletsDrawnCount, 1);
    malletBars[0].displacement[60 - 21].store(9.0f);
    const Picture struck = picture();
    malletBars[0].displacement[60 - 21].store(0.0f);
    malletsInstances[0].storeCountdown(60 - 21, 0, 150);
    const Picture coming = picture();
    keepPicture(rest, "mallets_rest");
    keepPicture(struck, "mallets_struck");
    keepPicture(coming, "mallets_coming");
    EXPECT_GT(differing(rest, struck), 20);
    EXPECT_GT(differing(rest, coming), 20);
    resetMalletBars();
}

// A struck tubular bell swings and lights up, with its mallet beside it; a music-box pin past the
// comb bends its tooth.
TEST_F(InstrumentPictures, StruckBellAndBentToothChangeThePicture) {
    resetTubularBells();
    resetMusicBoxes();
    for (InstanceArrayBase* array : {static_cast<InstanceArrayBase*>(&tubularBellsInstances),
                                     static_cast<InstanceArrayBase*>(&musicBoxInstances)}) {
        ASSERT_TRUE(array->prepareNext());
        array->publishNext();
    }
    tubularBellsInstances[0].visible.store(1);
    musicBoxInstances[0].visible.store(1);
    auto bells = [] { return familyPicture(&drawTubularBells, 0, 40, 0, -45, 68, -140); };
    auto box = [] { return familyPicture(&drawMusicBoxes, 54, 4, 16, 36, -21, -14); };
    const Picture bellsRest = bells();
    EXPECT_GT(bellsRest.countBright(60), kWidth * kHeight / 100);   // the fan is in view
    tubularBellsMotion[0].swingAngle[5].store(3.5f);
    tubularBellsMotion[0].displacement[5].store(8.0f);
    const Picture bellStruck = bells();
    const Picture boxRest = box();
    EXPECT_GT(boxRest.countBright(60), kWidth * kHeight / 20);      // the box is in view
    musicBoxMotion[0].pinAngle[6][0].store(-80.0f);                  // 10 degrees past the comb
    const Picture toothBent = box();
    keepPicture(bellsRest, "bells_rest");
    keepPicture(bellStruck, "bells_struck");
    keepPicture(boxRest, "music_box_rest");
    keepPicture(toothBent, "music_box_tooth");
    EXPECT_GT(differing(bellsRest, bellStruck), 20);
    EXPECT_GT(differing(boxRest, toothBent), 20);
    resetTubularBells();
    resetMusicBoxes();
}

// A struck timpani dips by its strike energy, with its mallet on the head; a struck agogo bell
// sinks below its neighbours.
TEST_F(InstrumentPictures, StruckDrumChangesThePicture) {
    resetWorldDrums();
    clearStrikeEnergies();
    for (int kind : {KindTimpani, KindAgogo}) {
        ASSERT_TRUE(instanceArrayOf(kind)->prepareNext());
        instanceArrayOf(kind)->publishNext();
    }
    timpaniInstances[0].visible.store(1);
    agogoInstances[0].visible.store(1);
    auto timpani = [] { return familyPicture(&drawTimpani, 45, 5, -70, 57, -25, -126); };
    auto agogo = [] { return familyPicture(&drawAgogos, 35, 15, 0, 62, -6, -42); };
    const Picture timpaniRest = timpani();
    const Picture agogoRest = agogo();
    EXPECT_GT(timpaniRest.countBright(60), kWidth * kHeight / 30);   // the drum is in view
    EXPECT_GT(agogoRest.countBright(60), kWidth * kHeight / 100);    // the bells are in view
    strikeEnergy(KindTimpani, 0).store(3.0f);
    worldDrumMotion[kTimpaniDrum][0].displacement[4].store(9.0f);
    rowStrikeEnergy(KindAgogo, 0, 6).store(3.0f);
    const Picture timpaniStruck = timpani();
    const Picture agogoStruck = agogo();
    keepPicture(timpaniRest, "timpani_rest");
    keepPicture(timpaniStruck, "timpani_struck");
    keepPicture(agogoRest, "agogo_rest");
    keepPicture(agogoStruck, "agogo_struck");
    EXPECT_GT(differing(timpaniRest, timpaniStruck), 20);
    EXPECT_GT(differing(agogoRest, agogoStruck), 20);
    resetWorldDrums();
    clearStrikeEnergies();
}

}  // namespace
