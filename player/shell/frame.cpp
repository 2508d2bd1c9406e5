#include "player/shell/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "player/assets/draw_counts.h"
#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/instruments/brass/brass_section.h"
#include "player/instruments/brass/trombone.h"
#include "player/instruments/brass/valved_brass.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/effects/effect_props.h"
#include "player/instruments/keyboards/accordion.h"
#include "player/instruments/keyboards/piano.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/mallets.h"
#include "player/instruments/percussion/music_box.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/instruments/small_winds/corner_winds.h"
#include "player/instruments/small_winds/ocarina.h"
#include "player/instruments/small_winds/recorder.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"
#include "player/instruments/strings/stage_sections.h"
#include "player/instruments/woodwinds/saxophones.h"
#include "player/instruments/woodwinds/woodwinds.h"
#include "player/instruments/world/bagpipe.h"
#include "player/instruments/world/koto_kalimba.h"
#include "player/instruments/world/world_strings.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "player/shell/backdrop_bands.h"
#include "player/shell/catalogue.h"
#include "player/shell/floor_cover.h"
#include "player/shell/frame_costs.h"
#include "player/shell/gl_window.h"
#include "player/shell/hud_font.h"
#include "player/shell/lyrics_view.h"
#include "player/shell/main_loop.h"

namespace {


// The HUD text's place in the 640 x 480 text space, its shadow offset and scale (colour font 1).
constexpr int kHudX = 75, kHudY = 460;
constexpr int16_t kHudShadow = 3;
constexpr float kHudScale = 0.5f;
// The fill bar's left end in eye coordinates; the bar model reaches from 0 to its full length in x.
constexpr float kFillBarLeft = -122.087f;
// Pixels at each end of a row's floor cover left to the backdrop, against rounding.
constexpr float kFloorCoverMargin = 1.5f;

// The backdrop lies behind everything (drawn with the identity model-view matrix). It is drawn
// after the stage floor, at the farthest depth and writing none, so that it fills only the pixels
// the floor left empty: the picture and the depth buffer are those of a backdrop drawn first with
// no depth test, at about a third of the fill.
void drawBackdrop() {
    glPushMatrix();
    glLoadIdentity();
    glDepthRange(1.0, 1.0);
    glDepthMask(GL_FALSE);
    models->stage.screenGradient.draw();
    glDepthMask(GL_TRUE);
    glDepthRange(0.0, 1.0);
    glPopMatrix();
}

// The backdrop as bands of rows of one colour, when its picture allows (see backdrop_bands.h).
BackdropBands backdropBands;
bool backdropInBands = false;   // this frame began with the backdrop's bands: the model is not drawn
// The stage floor's top face, found in its model at the first frame after the rows were forgotten.
FloorTop floorTop;
bool floorTopKnown = false;
std::vector<RowCover> floorCover;   // this frame's, per viewport row

void lookFromCamera() {
    const CameraLookAt view = cameraLookAt();
    gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2],
              view.up[0], view.up[1], view.up[2]);
}

void placeCamera() {
    lookFromCamera();
    // Paused, the stage's swing holds too.
    if (songPaused.load(std::memory_order_relaxed) == 0) advanceSwing();
}

void drawStage() {
    glPushMatrix();
    placeStageFloor();
    models->stage.stage.draw();
    glPopMatrix();
}

// How many instances of the families with floor shadows were drawn in the previous frame.
struct ShadowCounts {
    int16_t piano, mallets, bass, guitar, harp;
};

ShadowCounts lastFrameShadowCounts() {
    return {pianoDrawnCount, malletsDrawnCount, bassDrawnCount, guitarDrawnCount, harpDrawnCount};
}

// The floor shadows of the families drawn in the previous frame. They darken the floor only: drawn
// after instruments that stand on them, they keep the depth test (pulled a little towards the eye,
// so that they win over the floor they lie on) and write no depth, so an instrument in front of a
// shadow stays as it was drawn.
void drawFloorShadows(const ShadowCounts& drawn) {
    ShadowModels& shadow = models->shadows;
    setAlphaPassesKeepDepthTest(true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    if (drawn.piano > 0) {
        glPushMatrix();
        placeOnFloorUnder(kPianoPlace);
        glTranslatef(0, 0, 5);
        if (drawn.piano > 1) glScalef(1, 1, 1 + (drawn.piano - 1) * 0.5f);
        shadow.piano.draw();
        glPopMatrix();
    }
    if (drawn.mallets > 0) {
        glPushMatrix();
        placeOnFloorUnder(kMalletsPlace);
        glScalef(kMalletsScale, kMalletsScale, kMalletsScale);
        for (int i = 0; i < drawn.mallets; ++i) {
            if (i > 0) {   // each further instrument stands behind the one before
                glTranslatef(-2, 0, 0);
                glRotatef(-18, 0, 1, 0);
                glTranslatef(0, 3, -23);
            }
            shadow.xylophone.draw();
        }
        glPopMatrix();
    }
    for (int i = 0; i < drawn.bass; ++i) {
        glPushMatrix();
        glTranslatef(kBassPlace.x + 5.0f * i, kStageFloor[1], kBassPlace.z - 5.0f * i);
        glRotatef(kBassPlace.yaw, 0, 1, 0);
        shadow.bass.draw();
        glPopMatrix();
    }
    for (int i = 0; i < drawn.guitar; ++i) {
        glPushMatrix();
        glTranslatef(kGuitarPlace.x + 5.0f * i, kStageFloor[1], kGuitarPlace.z - 5.0f * i);
        glRotatef(kGuitarPlace.yaw, 0, 1, 0);
        shadow.guitar.draw();
        glPopMatrix();
    }
    if (drumKitShown.load(std::memory_order_relaxed) > 0) {
        glPushMatrix();
        placeDrumKit();
        shadow.drum.draw();
        glPopMatrix();
    }
    for (int i = 0; i < drawn.harp; ++i) {
        glPushMatrix();
        glTranslatef(kHarpPlace.x + 16.0f * i, kStageFloor[1], kHarpPlace.z);
        glRotatef(kHarpPlace.yaw, 0, 1, 0);
        shadow.harp.draw();
        glPopMatrix();
    }
    glPolygonOffset(0, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    setAlphaPassesKeepDepthTest(false);
}

// The stage floor, the backdrop in the pixels the floor and what was drawn before leave empty,
// and the floor shadows.
void drawStageAndShadows(const ShadowCounts& shadows) {
    beginFrameCost("stage");
    drawStage();
    endFrameCost();
    if (!backdropInBands) {
        beginFrameCost("backdrop");
        drawBackdrop();
        endFrameCost();
    }
    beginFrameCost("floor shadows");
    drawFloorShadows(shadows);
    endFrameCost();
}

bool familyShown(const FamilyDrawHook& hook) {
    if (hook.drumKit) return drumKitActive.load(std::memory_order_relaxed) == 1;
    const InstanceArrayBase* array = instanceArrayOf(hook.kind);
    return array != nullptr && array->exists();
}

void drawFamily(const FamilyDrawHook& hook) {
    if (hook.placement == nullptr) {
        hook.draw();
    } else {
        glPushMatrix();
        hook.placement();
        hook.draw();
        glPopMatrix();
    }
}

void drawFamilyCounted(const FamilyDrawHook& hook) {
    beginFrameCost(hook.family);
    drawFamily(hook);
    endFrameCost();
}

// Each family's nearest eye distance in the frame before; infinite for a family that drew nothing.
float familyDepth[kFamilyCount];

// The shown families in the order they are drawn: the table's order, except that each run of
// opaque families between two that are not is drawn nearest first (by the frame before), so that
// what lies behind fails the depth test before it is shaded. Opaque families may change places
// with each other: the depth test gives the same picture in any order. A family that blends
// without the depth test keeps its place against every other.
int orderFamilies(int (&order)[kFamilyCount]) {
    int count = 0;
    for (int i = 0; i < kFamilyCount; ++i)
        if (familyDrawHooks[i].draw != nullptr && familyShown(familyDrawHooks[i])) order[count++] = i;
    for (int start = 0; start < count;) {
        int end = start;
        while (end < count && familyDrawHooks[order[end]].opaque) ++end;
        std::stable_sort(order + start, order + end, [](int a, int b) { return familyDepth[a] < familyDepth[b]; });
        start = end + 1;
    }
    return count;
}

// The families, with the stage floor, backdrop and floor shadows drawn just before the first shown
// family that is not opaque (or after the last family). The families before it are hidden by
// nothing the floor draws, and the depth test keeps the floor behind them, so the picture is that
// of the floor drawn first, with fewer floor pixels filled.
void drawStageAndFamilies() {
    const ShadowCounts shadows = lastFrameShadowCounts();
    int order[kFamilyCount];
    const int count = orderFamilies(order);
    bool stageDrawn = false;
    for (int k = 0; k < count; ++k) {
        const FamilyDrawHook& hook = familyDrawHooks[order[k]];
        if (!hook.opaque && !stageDrawn) {
            drawStageAndShadows(shadows);
            stageDrawn = true;
        }
        resetNearestDrawnDepth();
        drawFamilyCounted(hook);
        familyDepth[order[k]] = nearestDrawnDepth();
    }
    if (!stageDrawn) drawStageAndShadows(shadows);
}

// The loop's marks on the fill bar: a thin upright stroke at A and at B, standing out of the bar's
// box above and below, unlit and over it. Drawn with the identity model-view, as the bar is.
void drawLoopMarks() {
    const int32_t marks[2] = {loopStartMark.load(std::memory_order_relaxed), loopEndMark.load(std::memory_order_relaxed)};
    const int32_t length = songLength.load(std::memory_order_relaxed);
    const Model& bar = models->stage.songFillbar;
    const Model& box = models->stage.songFillbarBox;
    if ((marks[0] < 0 && marks[1] < 0) || length <= 0 || !bar.hasBounds || !box.hasBounds) return;
    const float left = kFillBarLeft + bar.boundsMin[0], span = bar.boundsMax[0] - bar.boundsMin[0];
    const float bottom = box.boundsMin[1] - 2.0f, top = box.boundsMax[1] + 2.0f;
    const float z = std::max(bar.boundsMax[2], box.boundsMax[2]) + 0.1f;
    constexpr float kHalfWidth = 0.5f;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor3ub(255, 236, 120);
    glBegin(GL_QUADS);
    for (int32_t mark : marks) {
        if (mark < 0) continue;
        const float x = left + span * float(std::min(mark, length)) / float(length);
        glVertex3f(x - kHalfWidth, bottom, z);
        glVertex3f(x + kHalfWidth, bottom, z);
        glVertex3f(x + kHalfWidth, top, z);
        glVertex3f(x - kHalfWidth, top, z);
    }
    glEnd();
    glPopAttrib();
}

void drawSongFillBar() {
    glPushMatrix();
    glLoadIdentity();
    models->stage.songFillbarBox.draw();
    glPushMatrix();
    glTranslatef(kFillBarLeft, 0, 0);
    glScalef(songProgress.load(std::memory_order_relaxed), 1, 1);
    models->stage.songFillbar.draw();
    glPopMatrix();
    drawLoopMarks();
    glPopMatrix();
}

}  // namespace

FamilyDrawHook familyDrawHooks[kFamilyCount] = {
    {"harp", KindHarp, false, placeHarp, drawHarps, true},
    {"trombone", KindTrombone, false, nullptr, drawTrombones, true},
    {"trumpet", KindTrumpet, false, nullptr, drawTrumpets, true},
    {"french horn", KindFrenchHorn, false, nullptr, drawFrenchHorns, true},
    {"baritone sax", KindBaritoneSax, false, nullptr, drawSaxes<SaxBaritone>, true},
    {"tenor sax", KindTenorSax, false, nullptr, drawSaxes<SaxTenor>, true},
    {"soprano sax", KindSopranoSax, false, nullptr, drawSaxes<SaxSoprano>, true},
    {"alto sax", KindAltoSax, false, nullptr, drawSaxes<SaxAlto>, true},
    {"recorder", KindRecorder, false, placeRecorders, drawRecorders},
    {"flute", KindFlute, false, nullptr, drawWoodwinds<WoodFlute>},
    {"piccolo", KindPiccolo, false, nullptr, drawWoodwinds<WoodPiccolo>},
    {"clarinet", KindClarinet, false, nullptr, drawWoodwinds<WoodClarinet>, true},
    {"oboe", KindOboe, false, nullptr, drawWoodwinds<WoodOboe>, true},
    {"english horn", KindEnglishHorn, false, nullptr, drawWoodwinds<WoodEnglishHorn>, true},
    {"bassoon", KindBassoon, false, nullptr, drawWoodwinds<WoodBassoon>, true},
    {"shakuhachi", KindShakuhachi, false, nullptr, drawWoodwinds<WoodShakuhachi>},
    {"shanai", KindShanai, false, nullptr, drawWoodwinds<WoodShanai>},
    {"bagpipe", KindBagpipe, false, nullptr, drawBagpipes},
    {"tuba", KindTuba, false, nullptr, drawTubas, true},
    {"brass section", KindBrassSection, false, nullptr, drawBrassSections, true},
    {"whistle", KindWhistle, false, placeInCorner, drawWhistles},
    {"pan flute", KindPanFlute, false, placeInCorner, drawPanFlutes},
    {"harmonica", KindHarmonica, false, placeInCorner, drawHarmonicas},
    {"violin", KindViolin, false, nullptr, drawViolins, true},
    {"viola", KindViola, false, nullptr, drawViolas, true},
    {"cello", KindCello, false, nullptr, drawCellos, true},
    {"double bass", KindDoubleBass, false, nullptr, drawDoubleBasses, true},
    {"blown bottle", KindBlownBottle, false, placeInCorner, drawBlownBottles},
    {"agogo", KindAgogo, false, nullptr, drawAgogos, true},
    {"woodblock", KindWoodblock, false, nullptr, drawWoodblocks, true},
    {"choir", KindChoir, false, nullptr, drawChoirs, true},
    {"accordion", KindAccordion, false, nullptr, drawAccordions, true},
    {"string ensemble", KindStringEnsemble, false, nullptr, drawStringEnsembles, true},
    {"pizzicato strings", KindPizzicatoStrings, false, nullptr, drawPizzicatoStrings, true},
    {"ocarina", KindOcarina, false, placeOcarinas, drawOcarinas, true},
    {"mallets", KindMallets, false, placeMallets, drawMallets, true},
    {"music box", KindMusicBox, false, nullptr, drawMusicBoxes, true},
    {"piano", KindPiano, false, placePiano, drawPianos, true},
    {"drum kit", KindDrumKit, true, placeDrumKit, drawDrumKit},
    {"melodic tom", KindMelodicTom, false, nullptr, drawMelodicToms, true},
    {"synth drum", KindSynthDrum, false, nullptr, drawSynthDrums, true},
    {"steel drum", KindSteelDrum, false, nullptr, drawSteelDrums, true},
    {"timpani", KindTimpani, false, nullptr, drawTimpani, true},
    {"taiko", KindTaiko, false, nullptr, drawTaiko, true},
    {"tubular bells", KindTubularBells, false, nullptr, drawTubularBells, true},
    {"sitar", KindSitar, false, placeSitar, drawSitars, true},
    {"banjo", KindBanjo, false, placeBanjo, drawBanjos, true},
    {"shamisen", KindShamisen, false, placeShamisen, drawShamisens, true},
    {"koto", KindKoto, false, placeKoto, drawKotos, true},
    {"kalimba", KindKalimba, false, placeKalimba, drawKalimbas, true},
    {"reverse cymbal", KindReverseCymbal, false, placeEffectShelf, drawEffectProp<0>, true},
    {"guitar fret noise", KindFretNoise, false, placeEffectShelf, drawEffectProp<1>, true},
    {"breath noise", KindBreathNoise, false, placeEffectShelf, drawEffectProp<2>, true},
    {"seashore", KindSeashore, false, placeEffectShelf, drawEffectProp<3>, true},
    {"bird tweet", KindBirdTweet, false, placeEffectShelf, drawEffectProp<4>, true},
    {"telephone ring", KindTelephone, false, placeEffectShelf, drawEffectProp<5>, true},
    {"helicopter", KindHelicopter, false, placeEffectShelf, drawEffectProp<6>, true},
    {"applause", KindApplause, false, placeEffectShelf, drawEffectProp<7>, true},
    {"gunshot", KindGunshot, false, placeEffectShelf, drawEffectProp<8>, true},
    {"guitar", KindGuitar, false, placeGuitar, drawGuitars, true},
    {"bass", KindBass, false, placeBass, drawBasses, true},
};

void resetFamilyOrder() { std::fill(std::begin(familyDepth), std::end(familyDepth), 0.0f); }

void forgetBackdropRows() {
    backdropBands.reset();
    floorTopKnown = false;
}

float fillBarPartAt(int x, int y, int width, int height) {
    if (models == nullptr || width <= 0 || height <= 0) return -1.0f;
    const Model& bar = models->stage.songFillbar;
    if (!bar.hasBounds || bar.boundsMax[2] >= 0) return -1.0f;
    // The bar is drawn with the identity model-view: the point's ray meets the bar's plane where
    // the perspective puts it.
    const double depth = -bar.boundsMax[2];
    const double halfHeight = depth * std::tan(kFieldOfViewDegrees * M_PI / 360.0);
    const double eyeX = (2.0 * (x + 0.5) / width - 1.0) * halfHeight * width / height;
    const double eyeY = (1.0 - 2.0 * (y + 0.5) / height) * halfHeight;
    // A few pixels of slack around the thin bar.
    const double slack = 3.0 * 2.0 * halfHeight / height;
    const double length = bar.boundsMax[0] - bar.boundsMin[0];
    const double left = kFillBarLeft + bar.boundsMin[0];
    if (eyeY < bar.boundsMin[1] - slack || eyeY > bar.boundsMax[1] + slack) return -1.0f;
    if (eyeX < left - slack || eyeX > left + length + slack || length <= 0) return -1.0f;
    return float(std::clamp((eyeX - left) / length, 0.0, 1.0));
}

void formatHudText(char* out, int size, const char* song, double fps, bool paused) {
    std::snprintf(out, size_t(size), paused ? "%s paused fps:%0.2f" : "%s fps:%0.2f", song, fps);
}

int drawFrame() {
    if (tickEnabled.load(std::memory_order_relaxed) != 1 || models == nullptr) return 1;
    glLoadIdentity();
    beginDetailFrame();
    placeCamera();
    backdropInBands = backdropBands.prepare(drawBackdrop);
    if (backdropInBands) {
        // The rows the floor is sure to cover are left to it: it is drawn in every frame, opaque,
        // over a cleared depth buffer, and only instruments nearer the eye take its pixels.
        if (!floorTopKnown) floorTopKnown = floorTopOf(models->stage.stage, floorTop);
        floorCover.clear();
        if (floorTopKnown) {
            GLfloat modelView[16], projection[16];
            GLint viewport[4];
            glPushMatrix();
            placeStageFloor();
            glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
            glPopMatrix();
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            floorCoverRows(floorTop, modelView, projection, viewport, kFloorCoverMargin, floorCover);
        }
    }
    // A clear of the whole window costs the software renderer little, and leaves nothing of the
    // frame before where the backdrop is left out.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (backdropInBands) {
        beginFrameCost("backdrop");
        backdropBands.draw(floorCover);
        endFrameCost();
    }
    drawStageAndFamilies();

    char hudText[512];
    formatHudText(hudText, sizeof hudText, songName.c_str(), framesPerSecond,
                  songPaused.load(std::memory_order_relaxed) == 1);
    beginFrameCost("fill bar and text");
    // The HUD lies over everything: an instrument nearer the eye than the bar (a close-up view)
    // must not hide it, while the bar's box and fill keep their own order.
    glClear(GL_DEPTH_BUFFER_BIT);
    drawSongFillBar();
    if (!drawWideHudText(kHudX, kHudY, kHudScale, hudText))
        drawText(kHudX, kHudY, kHudShadow, kHudShadow, hudText, 1, kHudScale, kHudScale);
    endFrameCost();
    drawLyrics();

    if (fadeLevel.load(std::memory_order_relaxed) != 0) {
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(0, 0, 50, 0, 0, 0, 0, 1, 0);
        drawFadeOverlay();
        glPopMatrix();
    }
    finishRendering();   // the whole frame is one batch, waited for before anything else is drawn
    countFrameCost();
    return 1;
}

void drawFadeOverlay() {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat black[4] = {0, 0, 0, fadeLevel.load(std::memory_order_relaxed)};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
    glBegin(GL_QUADS);
    glVertex3f(-300, -200, 0);
    glVertex3f(300, -200, 0);
    glVertex3f(300, 200, 0);
    glVertex3f(-300, 200, 0);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

void warmUpFrameDrawing() {
    if (models == nullptr) return;
    forgetBackdropRows();
    const DrawCounts counted = drawCounts;
    const int16_t drawn[] = {pianoDrawnCount, malletsDrawnCount, bassDrawnCount, guitarDrawnCount, harpDrawnCount};
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 1, 1);
    glPushMatrix();
    glLoadIdentity();
    drawBackdrop();
    // Every model once, plain and sphere-mapped, far enough ahead to lie in the view.
    glTranslatef(0, 0, -500);
    for (const CatalogueEntry& entry : catalogueEntries(*models)) {
        entry.model->draw();
        entry.model->drawSphereMapped();
    }
    // The families of the song as the next frame places them.
    glLoadIdentity();
    lookFromCamera();
    for (const FamilyDrawHook& hook : familyDrawHooks)
        if (hook.draw != nullptr && familyShown(hook)) drawFamily(hook);
    glLoadIdentity();
    drawSongFillBar();
    drawText(kHudX, kHudY, kHudShadow, kHudShadow, "warm", 1, kHudScale, kHudScale);
    warmUpLyricsDrawing();
    gluLookAt(0, 0, 50, 0, 0, 0, 0, 1, 0);
    drawFadeOverlay();
    glPopMatrix();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    pianoDrawnCount = drawn[0];
    malletsDrawnCount = drawn[1];
    bassDrawnCount = drawn[2];
    guitarDrawnCount = drawn[3];
    harpDrawnCount = drawn[4];
    drawCounts = counted;
}
