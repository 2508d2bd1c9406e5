/*
 * Renders a still scene of the stage with its models posed as if being played, and returns one RGB
 * picture for each camera position in a fixed table. renderStagePreview fills the layout tables
 * first, then creates a single Preview and, for each view, sets the camera, has the scene drawn
 * and reads the pixels back. Models are loaded from the archive by name on first use and kept, so
 * later views reuse them. A name that fails to load is remembered instead of stopping the drawing,
 * and the caller looks at it after the scene. Placement comes largely from the player's own place
 * functions and tables, while many small offsets and angles are written here. An OpenGL context
 * must be current throughout.
 */
#include "tools/assetgen/stage_preview.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <map>
#include <memory>

#include "player/assets/model.h"
#include "player/core/startup_tables.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/keyboards/accordion.h"
#include "player/instruments/keyboards/keyboard_keys.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"

namespace assetgen {

namespace {

struct Vec3f {
    float x, y, z;
};

// Loads, keeps and draws the models. Each drawing method leaves the model-view matrix as it found
// it, so the parts of the scene don't depend on each other's transforms.
class Preview {
public:
    Preview(FILE* archive, const std::vector<ArchiveEntry>& entries) : archive_(archive), entries_(entries) {}

    // Returns the kept model, or loads it on first request. A failed name is not stored in the
    // map, so asking again tries the archive again, and a later failure replaces the earlier name
    // in missing_. The map keeps ownership of the returned pointer, so callers must not delete it.
    Model* get(const std::string& name) {
        auto found = models_.find(name);
        if (found != models_.end()) return found->second.get();
        auto model = std::make_unique<Ms3dModel>();
        if (!model->loadFromArchive(name, archive_, entries_)) {
            missing_ = name;
            return nullptr;
        }
        model->loadTexturesFromArchive(archive_, entries_);
        // The plain pointer has to be taken before the move, which leaves model null.
        Model* raw = model.get();
        models_[name] = std::move(model);
        return raw;
    }
    // A model that can't be loaded is skipped here and only its name is kept, so the rest of the
    // scene still gets drawn. The flag chooses the sphere-mapped way of drawing.
    void draw(const std::string& name, bool sphere = false) {
        if (Model* m = get(name)) sphere ? m->drawSphereMapped() : m->draw();
    }
    // Empty as long as every load so far has succeeded.
    const std::string& missing() const { return missing_; }

    void scene() {
        // Backdrop in front of the viewer, then the stage.
        glPushMatrix();
        // The backdrop is modelled in eye coordinates, so the camera transform has to be dropped
        // for it. With the camera left in, it would swing out of sight in views that look another
        // way.
        glLoadIdentity();
        // With the depth test off, OpenGL doesn't write depth either. The backdrop therefore
        // leaves the cleared depth buffer untouched and whatever is drawn later covers it, which
        // is why it must come first.
        glDisable(GL_DEPTH_TEST);
        draw("ScreenGradient.ms3d");
        glEnable(GL_DEPTH_TEST);
        glPopMatrix();
        glPushMatrix();
        placeStageFloor();
        draw("Stage.ms3d");
        glPopMatrix();
        shadows();
        piano();
        drums();
        fretted(true);
        fretted(false);
        harp();
        mallets();
        bowed(placeViolin, "Violin.ms3d");
        bowed(placeCello, "Cello.ms3d");
        winds();
        ring();
        corner();
        moreWinds();
        accordionAndMusicBox();
    }

private:
    // Moves first and turns second, so the model turns about its own origin and not about the
    // origin of the surrounding frame.
    void at(float x, float y, float z, float yaw, const char* model) {
        glPushMatrix();
        glTranslatef(x, y, z);
        glRotatef(yaw, 0, 1, 0);
        draw(model);
        glPopMatrix();
    }
    // Draws model on the floor under a family's place, then moved by (0, 0, forward) and scaled.
    void shadowUnder(const StagePlace& place, const char* model, float forward = 0, float scale = 1) {
        glPushMatrix();
        placeOnFloorUnder(place);
        // This comes before the scaling, so forward is measured in the unscaled units of the
        // place.
        if (forward != 0) glTranslatef(0, 0, forward);
        if (scale != 1) glScalef(scale, scale, scale);
        draw(model);
        glPopMatrix();
    }
    // The shadows use the same place constants as the instruments' families, so moving a place
    // moves its shadow too. The piano's is shifted 5 along z, and the mallets' is scaled by
    // kMalletsScale.
    void shadows() {
        shadowUnder(kPianoPlace, "PianoShadow.ms3d", 5);
        shadowUnder(kMalletsPlace, "XylophoneShadow.ms3d", 0, kMalletsScale);
        shadowUnder(kBassPlace, "BassShadow.ms3d");
        shadowUnder(kGuitarPlace, "GuitarShadow.ms3d");
        shadowUnder(kDrumKitPlace, "DrumShadow.ms3d");
        shadowUnder(kHarpPlace, "HarpShadow.ms3d");
    }
    // The three part models of a keyboard's keys in one pose, named stem + part + pose + ".ms3d";
    // false when one is missing.
    bool keyParts(const std::string& stem, const char* pose, Model*& front, Model*& back, Model*& black) {
        // The stem "PianoKey" with the pose "Down" gives "PianoKeyWhiteFrontDown.ms3d", and an
        // empty pose gives "PianoKeyWhiteFront.ms3d". All three lookups run before the test, so
        // each output is assigned, but on a false result one or more of them is null.
        front = get(stem + "WhiteFront" + pose + ".ms3d");
        back = get(stem + "WhiteBack" + pose + ".ms3d");
        black = get(stem + "Black" + pose + ".ms3d");
        return front && back && black;
    }
    // The case's first material is applied once and then shared by the case and all 88 keys, which
    // are drawn as geometry only. The stand is drawn after restoreTexturing because it sets up its
    // own material.
    void piano() {
        glPushMatrix();
        placePiano();
        Model* caseModel = get("PianoCase.ms3d");
        Model *front, *back, *black, *frontDown, *backDown, *blackDown;
        // Leaving early still has to pop the matrix pushed above, or everything drawn afterwards
        // would sit in the wrong frame. The pressed parts are only looked up once the case and the
        // resting parts are there.
        if (!caseModel || !keyParts("PianoKey", "", front, back, black) ||
            !keyParts("PianoKey", "Down", frontDown, backDown, blackDown))
            return glPopMatrix();
        const KeyPartModels up{*front, *back, *black}, pressed{*frontDown, *backDown, *blackDown};
        bool texturing = caseModel->applyFirstMaterial();
        caseModel->drawGeometry();
        glPushMatrix();
        // Starts at the left end. From here each key works in the frame left by the one before it.
        glTranslatef(-keyboardHalfWidth, 0, 0);
        for (int k = 0; k < 88; ++k) {
            const int c = keyClassOfKey[k];
            // A few keys down to see them tip; the top C (class 8) tips with its resting models, as
            // the preview has always drawn it (the player shows its pressed models).
            const bool down = k % 7 == 3;
            glPushMatrix();
            // The keys with k % 7 == 3 are 3, 10, 17 and so on up to 87, thirteen in all. They tip
            // by 8 degrees about the x axis at the key's origin.
            glRotatef(down ? 8.0f : 0.0f, 1, 0, 0);
            const KeyPartModels& parts = down && c != 8 ? pressed : up;
            drawKeyParts(c, parts, KeyboardAxis::AlongX, 1.0f, [](Model& part) { part.drawGeometry(); });
            glPopMatrix();
            // The step is made after the pop, so it adds up from key to key while the tilt and
            // whatever drawKeyParts does to the matrix are dropped.
            glTranslatef(keyClassAdvance[c], 0, 0);
        }
        glPopMatrix();
        Model::restoreTexturing(texturing);
        draw("PianoStand.ms3d");
        glPopMatrix();
    }
    // A stick or hand in the hit pose of the striker rule (k = 0), at base height h.
    void striker(float h, const char* model) {
        // Works in the caller's current frame: the caller first goes to the thing being struck,
        // and the stick then stands 13.75 out along that frame's z axis. Any scaling must be
        // popped beforehand or it would stretch the stick too.
        glPushMatrix();
        glTranslatef(0, h, 13.75f);
        glRotatef(-14.75f, 1, 0, 0);
        draw(model);
        glPopMatrix();
    }
    void drums() {
        glPushMatrix();
        placeDrumKit();
        glPushMatrix();
        glTranslatef(0, 5.565f, 3.618f);
        glRotatef(10, 1, 0, 0);
        draw("DrumSet_BassDrumBeaterArm.ms3d");
        glPopMatrix();
        at(0, 0, 2.3f, 0, "DrumSet_BassDrumBeaterHolder.ms3d");
        glPushMatrix();
        glTranslatef(0, 0.477f, 9.854f);
        glRotatef(16, 1, 0, 0);
        draw("DrumSet_BassDrumPedal.ms3d");
        glPopMatrix();
        draw("DrumSet_BassDrum.ms3d");
        for (const TomPlacement& t : kToms) {
            glPushMatrix();
            glTranslatef(t.position[0], t.position[1], t.position[2]);
            glRotatef(t.yaw, 0, 1, 0);
            glRotatef(t.tilt, 1, 0, 0);
            // The tom is scaled inside its own push, so its stick keeps its size.
            glPushMatrix();
            glScalef(t.scaleXZ, t.scaleY, t.scaleXZ);
            draw("DrumSet_Tom.ms3d");
            glPopMatrix();
            // Takes back half of the drum's yaw for the stick, about the already tilted drum's own
            // y axis. For a tom with a yaw of 30 that is a turn of -15.
            glRotatef(-0.5f * t.yaw, 0, 1, 0);
            striker(3, "DrumSet_Stick.ms3d");
            glPopMatrix();
        }
        glPushMatrix();
        glTranslatef(-10.64f, 18.5f, 7.68f);
        glRotatef(45, 0, 1, 0);
        glRotatef(15, 1, 0, 0);
        draw("DrumSet_SnareDrum.ms3d");
        striker(3, "DrumSet_Stick.ms3d");
        glPopMatrix();
        // Closed hi-hat.
        glPushMatrix();
        glTranslatef(-20.5f, 23.5f, 7.354f);
        glRotatef(80, 0, 1, 0);
        // The lower cymbal is the same model turned upside down. Its flip and scaling are popped
        // so that they don't reach the stick or the upper cymbal.
        glPushMatrix();
        glRotatef(180, 1, 0, 0);
        glScalef(1.3f, 1.3f, 1.3f);
        draw("DrumSet_Cymbal.ms3d", true);
        glPopMatrix();
        // Raises both the stick and the upper cymbal, which is drawn 1.495 above the lower one.
        glTranslatef(0, 1.495f, 0);
        striker(3, "DrumSet_Stick.ms3d");
        // Scaling comes last because the stick above must stay at its normal size.
        glScalef(1.3f, 1.3f, 1.3f);
        draw("DrumSet_Cymbal.ms3d", true);
        glPopMatrix();
        // Each row holds x, y, z and the scale of one cymbal, in the kit's frame.
        const float cymbals[6][4] = {{-2.1f, 47.5f, -13.86f, 1.0f}, {-19.63f, 47, -12.672f, 2.0f}, {13, 46.5f, -14.533f, 1.6f},
                                     {24.36f, 40, -3.6f, 2.2f},     {-26.35f, 39, 0.086f, 2.0f},  {31.754f, 33, 9.12f, 2.0f}};
        for (int c = 0; c < 6; ++c) {
            const auto& y = cymbals[c];
            glPushMatrix();
            glTranslatef(y[0], y[1], y[2]);
            // Turns the cymbal's z axis towards the point x = 0, z = 24. The first row gives
            // atan(-2.1 / -37.86), about 3.2 degrees, and the last atan(31.754 / -14.88), about
            // -64.9 degrees. A row's z must stay below 24: at 24 the divisor is zero, and beyond
            // it the cymbal would face away.
            glRotatef(std::atan(y[0] / (y[2] - 24)) * 57.29578f, 0, 1, 0);
            glPushMatrix();
            // The stick moves out and down as the cymbal grows, which the shared striker pose
            // can't do with its fixed distance. Scale 1 puts it at y = 2.5, z = 18.75, and scale
            // 2.2 at y = 1.9, z = 21.15. It is placed before the cymbal's own tilt and scaling, so
            // neither affects it.
            glTranslatef(0, 3 - 0.5f * y[3], 2 * y[3] + 16.75f);
            glRotatef(-14.75f, 1, 0, 0);
            draw("DrumSet_Stick.ms3d");
            glPopMatrix();
            glRotatef(20, 1, 0, 0);
            glScalef(y[3], y[3], y[3]);
            // Row 5, the last one, is the only one drawn with the other cymbal model, so the order
            // of the table matters.
            draw(c == 5 ? "DrumSet_ChinaCymbal.ms3d" : "DrumSet_Cymbal.ms3d", true);
            glPopMatrix();
        }
        // Cowbell and bongos with their strikers.
        glPushMatrix();
        glTranslatef(-9.5f, 40.5f, -7);
        glRotatef(25, 0, 1, 0);
        glRotatef(20, 1, 0, 0);
        draw("CowBell.ms3d", true);
        striker(3, "DrumSet_Stick.ms3d");
        glPopMatrix();
        glPushMatrix();
        glTranslatef(-37.5f, 40, 22);
        glRotatef(75, 0, 1, 0);
        // Comes after the yaw, so the shift runs along the turned x axis and not along the kit's.
        glTranslatef(-3.8f, 0, 0);
        glRotatef(30, 1, 0, 0);
        glPushMatrix();
        glScalef(0.9f, 0.9f, 0.9f);
        draw("DrumSet_Bongo.ms3d");
        glPopMatrix();
        glRotatef(-37.5f, 0, 1, 0);
        glTranslatef(0, 0, -6);
        striker(0, "hand_left.ms3d");
        glPopMatrix();
        handPercussion();
        glPopMatrix();
    }
    // The kit's optional pieces, all at once, with their strikers in the hit pose.
    void piece(Vec3f at, float yaw, float tilt, float scale, const char* model, bool sphere, float h, const char* strikerModel,
               float strikerYaw = 0, Vec3f strikerShift = {0, 0, 0}) {
        glPushMatrix();
        glTranslatef(at.x, at.y, at.z);
        glRotatef(yaw, 0, 1, 0);
        glRotatef(tilt, 1, 0, 0);
        // A null model draws the striker alone, and scale and sphere are then ignored. The maraca
        // is drawn this way.
        if (model) {
            glPushMatrix();
            glScalef(scale, scale, scale);
            draw(model, sphere);
            glPopMatrix();
        }
        // The striker shares the piece's yaw and tilt but not its scale. Its own turn comes before
        // its shift, so the shift runs along the turned axes.
        glRotatef(strikerYaw, 0, 1, 0);
        glTranslatef(strikerShift.x, strikerShift.y, strikerShift.z);
        striker(h, strikerModel);
        glPopMatrix();
    }
    void handPercussion() {
        // Each pass draws one timbale and one conga. Side -1 is the larger timbale, at x = -6.1 in
        // the group's frame, and the smaller conga with the left hand. Side 1 is the timbale at
        // 0.75 and the full-size conga with the right hand.
        for (float side : {-1.0f, 1.0f}) {
            glPushMatrix();  // timbales
            glTranslatef(-42.5f, 50, 17);
            glRotatef(55, 0, 1, 0);
            piece({6.1f * side, 0, 0}, 0, 30, side < 0 ? 1.0f : 0.75f, "DrumSet_Timbale.ms3d", false, 3, "DrumSet_Stick.ms3d", -18.75f);
            glPopMatrix();
            glPushMatrix();  // congas
            glTranslatef(-27.5f, 35, 32);
            glRotatef(75, 0, 1, 0);
            piece({7.8f * side, 0, 0}, 0, 10, side < 0 ? 0.9f : 1.0f, "DrumSet_Conga.ms3d", false, 0,
                  side < 0 ? "hand_left.ms3d" : "hand_right.ms3d", -18.75f, {0, 0, -6});
            glPopMatrix();
        }
        glPushMatrix();  // agogo bells and their sticks
        glTranslatef(-5.5f, 50.5f, -8);
        draw("Agogo.ms3d");
        glTranslatef(3.4f, -2.5f, -2.25f);
        striker(3, "DrumSet_Stick.ms3d");
        // Adds to the previous move, so the second stick ends at (7.9, -2, -3.5) from the bells
        // and not at the numbers given here.
        glTranslatef(4.5f, 0.5f, -1.25f);
        striker(3, "DrumSet_Stick.ms3d");
        glPopMatrix();
        piece({-5.5f, 40.5f, -8}, 15.5f, 12.5f, 1, "WoodBlockHigh.ms3d", false, 3, "DrumSet_Stick.ms3d");
        piece({-0.5f, 40.5f, -9}, 3, 12.5f, 1, "WoodBlockLow.ms3d", false, 3, "DrumSet_Stick.ms3d");
        glPushMatrix();
        glTranslatef(-3.5f, 37.5f, -8);
        glRotatef(15.5f, 0, 1, 0);
        glRotatef(12.5f, 1, 0, 0);
        draw("Whistle.ms3d", true);
        glPopMatrix();
        // Hand clap, tambourine and claves: two hands each.
        const char* first[3] = {"hand_left.ms3d", "hand_tamborine.ms3d", "clave.ms3d"};
        const char* second[3] = {"hand_right.ms3d", "hand_right.ms3d", "clave.ms3d"};
        const float xs[3] = {0, 10, -10};
        // The three arrays are read by the same index: a pair takes its upper model from first,
        // its lower one from second and its x from xs.
        for (int i = 0; i < 3; ++i) {
            glPushMatrix();
            glTranslatef(xs[i], 50.5f, 25);
            glRotatef(-30, 1, 0, 0);
            // Both turns are about the x axis, so together they make 60 degrees before the turn
            // about z.
            glRotatef(90, 1, 0, 0);
            glRotatef(90, 0, 0, 1);
            striker(0, first[i]);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(xs[i], 45.5f, 20);
            glRotatef(15, 1, 0, 0);
            glRotatef(-90, 0, 0, 1);
            striker(0, second[i]);
            glPopMatrix();
        }
        piece({-12, 62.5f, 25}, 0, 0, 1, nullptr, false, 1, "maraca.ms3d");
        glPushMatrix();
        glTranslatef(-10, 45.5f, 10);
        glRotatef(40, 0, 0, 1);
        striker(1, "cabasa.ms3d");
        glPopMatrix();
    }
    // Draws the guitar or the bass from its own set of tables. The second string (s = 1) is shown
    // stopped and sounding and the others at rest. The body's material stays in force for strings
    // and finger alike, as they are drawn as geometry only.
    void fretted(bool guitar) {
        glPushMatrix();
        guitar ? placeGuitar() : placeBass();
        Model* body = get(guitar ? "Guitar.ms3d" : "Bass.ms3d");
        if (!body) return glPopMatrix();
        bool texturing = body->applyFirstMaterial();
        body->drawGeometry();
        const int strings = guitar ? kGuitarStrings : kBassStrings;
        const float yTop = guitar ? kGuitarYTop : kBassYTop, yBottom = guitar ? kGuitarYBottom : kBassYBottom;
        const float length = guitar ? kGuitarLength : kBassLength;
        const float fingerOffset = guitar ? -6.702f : -8.582f;  // fret value 5 on the second string
        const float* top = guitar ? kGuitarXTop : kBassXTop;
        const float* bottom = guitar ? kGuitarXBottom : kBassXBottom;
        const float* angle = guitar ? kGuitarAngle : kBassAngle;
        for (int s = 0; s < strings; ++s) {
            // On the guitar, strings 0 to 2 use the low string models and the rest the high ones.
            // The bass has one model for all its strings.
            std::string still = guitar ? (s < 3 ? "GuitarStringLow.ms3d" : "GuitarStringHigh.ms3d") : "BassString.ms3d";
            std::string vib = guitar ? (s < 3 ? "GuitarLowStringBottom2.ms3d" : "GuitarHighStringBottom2.ms3d") : "BassStringBottom2.ms3d";
            // The part of the string above the finger, as a fraction of its length. fingerOffset
            // is negative because the string runs down from its top end, hence the division by
            // -length. An unstopped string gets 1 and is drawn whole.
            float share = s == 1 ? fingerOffset / -length : 1;
            glPushMatrix();
            glTranslatef(top[s], yTop, 0);
            glRotatef(angle[s], 0, 0, 1);
            if (s == 1) {
                glPushMatrix();
                glTranslatef(0, fingerOffset, 0);
                get(guitar ? "GuitarNoteFinger.ms3d" : "BassNoteFinger.ms3d")->drawGeometry();
                glPopMatrix();
            }
            // Applied after the finger has been drawn and popped, so only the string is shortened.
            glScalef(1, share, 1);
            get(still)->drawGeometry();
            glPopMatrix();
            if (s == 1) {
                glPushMatrix();
                glTranslatef(bottom[s], yBottom, 0);
                glRotatef(angle[s], 0, 0, 1);
                // The sounding part starts from the bottom end and takes what the still part
                // leaves. With a share of 0.25 it would be scaled to 0.75, and the two meet at the
                // finger.
                glScalef(1, 1 - share, 1);
                get(vib)->drawGeometry();
                glPopMatrix();
            }
        }
        Model::restoreTexturing(texturing);
        glPopMatrix();
    }
    void harp() {
        glPushMatrix();
        placeHarp();
        draw("Harp.ms3d");
        Model* white = get("HarpString.ms3d");
        // The string model was looked up beforehand so that the loop is skipped altogether when it
        // can't be loaded. The position and scale tables must already have been filled by
        // computeHarpStrings.
        for (int r = 0; r < kHarpStrings && white; ++r) {
            glPushMatrix();
            glTranslatef(0, harpStringY[r], harpStringZ[r]);
            glRotatef(kHarpStringLean, 1, 0, 0);
            glScalef(1, harpStringScale[r], 1);
            // One string, index 20, is shown sounding. It takes the same place and scale as a
            // resting one.
            draw(r == 20 ? "HarpStringPlaying2.ms3d" : "HarpString.ms3d");
            glPopMatrix();
        }
        glPopMatrix();
    }
    void mallets() {
        glPushMatrix();
        placeMallets();
        draw("XylophoneCase.ms3d");
        Model* bar = get("XylophoneWhiteBar.ms3d");
        if (bar) {
            bool texturing = bar->applyFirstMaterial();
            glPushMatrix();
            // The row is laid out from the piano's tables at twice the spacing: both this start
            // and the step at the end of the loop are doubled, and they have to stay in step.
            glTranslatef(-2 * keyboardHalfWidth, 0, 0);
            for (int k = 0; k < 88; ++k) {
                const int c = keyClassOfKey[k];
                // Falls from 1 at the first bar to 1/88 at the last. The width scale therefore
                // goes from 1 to about 0.80 and the length scale from 1.5 to about 0.26.
                float e = (88 - float(k)) / 88;
                glPushMatrix();
                glScalef(0.8f + 0.2f * e, 1, 0.25f + 1.25f * e);
                if (c <= 8) {
                    get("XylophoneWhiteBar.ms3d")->drawGeometry();
                } else {
                    // Classes above 8 are the black bars, and their sideways offset is read from
                    // row c - 1. The move follows the scaling, so the offset and the 2 along z
                    // shrink with the bar.
                    glTranslatef(keyOffsetAndBackScale[c - 1][0], 0, 2);
                    get("XylophoneBlackBar.ms3d")->drawGeometry();
                }
                glPopMatrix();
                // Drawn after the bar's scaling has been popped, so the mallet keeps its size
                // whichever bar is chosen.
                if (k == 40) {  // one mallet in its hit pose
                    glPushMatrix();
                    glTranslatef(0, 1.728f, 15);
                    get("XylophoneMalletWhite.ms3d")->drawGeometry();
                    // Relative to the mallet, which puts the shadow at y = 0.77 and z = 6.25 in
                    // the bar's frame.
                    glTranslatef(0, -0.958f, -8.75f);
                    get("MalletHitShadow.ms3d")->drawGeometry();
                    glPopMatrix();
                }
                glTranslatef(2 * keyClassAdvance[c], 0, 0);
            }
            glPopMatrix();
            Model::restoreTexturing(texturing);
        }
        draw("XylophoneLegs.ms3d");
        glPopMatrix();
    }
    // A bowed instrument, the first of its kind, with its strings and bow.
    void bowed(void (*place)(int n), const char* body) {
        glPushMatrix();
        place(0);
        violinParts(body);
        glPopMatrix();
    }
    void violinParts(const char* body) {
        Model* m = get(body);
        if (!m) return;
        // The bow, strings and finger are drawn as geometry only, under the body's first material,
        // until restoreTexturing at the end.
        bool texturing = m->applyFirstMaterial();
        m->drawGeometry();
        glPushMatrix();
        glTranslatef(0, kBowedBowY, kBowedBowZ);
        glRotatef(15, 0, 0, 1);
        get("ViolinBow.ms3d")->drawGeometry();
        glPopMatrix();
        for (int s = 0; s < kBowedStrings; ++s) {
            // The third string (s = 2) is stopped at 0.304 of its length from the top. The
            // remaining 0.696 is drawn below as the sounding part.
            float share = s == 2 ? 0.304f : 1;
            glPushMatrix();
            glTranslatef(kBowedXTop[s], kBowedStringTopY, kBowedStringTopZ);
            glRotatef(kBowedTilt[s], 1, 0, 0);
            glRotatef(kBowedAngle[s], 0, 0, 1);
            glScalef(1, share, 1);
            get("ViolinString.ms3d")->drawGeometry();
            glPopMatrix();
            if (share < 1) {
                glPushMatrix();
                glTranslatef(kBowedXBottom[s], kBowedStringBottomY, kBowedZBottom[s]);
                glRotatef(kBowedTilt[s], 1, 0, 0);
                glRotatef(kBowedAngle[s], 0, 0, 1);
                glPushMatrix();
                // Measured upwards from the string's bottom end, so 0.696 of the length brings the
                // finger to where the still part stops. Its push and pop keep this move out of the
                // sounding string.
                glTranslatef(0, (1 - share) * kBowedStringLength, 0);
                get("ViolinFinger.ms3d")->drawGeometry();
                glPopMatrix();
                glScalef(1, 1 - share, 1);
                get("ViolinStringPlayed2.ms3d")->drawGeometry();
                glPopMatrix();
            }
        }
        Model::restoreTexturing(texturing);
    }
    void winds() {
        // Alto sax, one copy, at rest.
        glPushMatrix();
        glTranslatef(-30.5f, -40, -64.5f);
        placeFannedCopy(70, 50, 18, 15);
        draw("AltoSaxBody.ms3d", true);
        // Multiples of 3 use the pressed model, so keys 0, 3, 6, 9, 12, 15 and 18 are down and the
        // other thirteen are up.
        for (int k = 0; k < 20; ++k) draw((k % 3 ? "AltoSaxKeyUp" : "AltoSaxKeyDown") + std::to_string(k) + ".ms3d", true);
        glTranslatef(0, -22, 0);
        draw("AltoSaxHorn.ms3d", true);
        glPopMatrix();
        // Trumpet.
        glPushMatrix();
        placeTrumpets();
        placeFannedCopy(90, 50, 9, -10);
        draw("TrumpetBody.ms3d", true);
        glPushMatrix();
        glTranslatef(0, 0, 5.58f);
        draw("TrumpetHorn.ms3d", true);
        glPopMatrix();
        draw("TrumpetKey1.ms3d", true);
        draw("TrumpetKey2.ms3d", true);
        draw("TrumpetKey3.ms3d", true);
        glPopMatrix();
    }

    // Most of the groups are set out by turning about a centre and then moving out along negative
    // z, so the angle chooses the place on the circle and the z value its distance. The drums at
    // the end use a different centre from the groups before them.
    void ring() {
        glPushMatrix();
        moveTo(kRingCentre);
        for (int j = 0; j < 12; ++j) {  // brass section, the fourth horn sounding
            glPushMatrix();
            // The twelve horns fan out from 16.2 to about 32.9 degrees. The one with j = 3 is also
            // raised by 5.
            glRotatef(16.2f + 1.51875f * float(j), 0, 1, 0);
            glTranslatef(0, j == 3 ? -5.0f : -10.0f, -150);
            draw("StageHorn.ms3d", true);
            glPopMatrix();
        }
        glPushMatrix();
        placeFannedCopy(32.0625f, 30, -150, -10);
        draw("Trombone.ms3d", true);
        glTranslatef(0, 0, 11.5f);
        draw("TromboneSlide.ms3d", true);
        glPopMatrix();
        for (int j = 0; j < 12; ++j) {  // string ensemble, row 3 bowing; pizzicato behind
            glPushMatrix();
            glRotatef(44.55f - 0.81f * float(j), 0, 1, 0);
            // The rows step down by 2, from y = -18 for j = 0 to y = -40 for j = 11. The bowing
            // row stands 2 nearer to the centre.
            glTranslatef(0, 2.0f * float(12 - j) - 42, j == 3 ? -150.0f : -152.0f);
            draw("StageStringHolder.ms3d");
            draw(j == 3 ? "StageStringBottom2.ms3d" : "StageString.ms3d");
            if (j == 3) {
                glTranslatef(0, 45, 0);
                glRotatef(-65, 0, 0, 1);
                draw("StageStringBow.ms3d");
            }
            glPopMatrix();
            glPushMatrix();
            glRotatef(44.55f + 10.53f - 0.81f * float(j), 0, 1, 0);
            glTranslatef(0, float(j) - 38, -143);
            // Shortens the strings along the group: 40/72, about 0.56, for j = 0 and 18/72, a
            // quarter, for j = 11. Holder and string are scaled together.
            glScalef(1, ((12 - float(j)) / 12 * 24 + 16) / 72, 1);
            draw("PizzicatoStringHolder.ms3d");
            draw("StageString.ms3d");
            glPopMatrix();
            glPushMatrix();
            glRotatef(10.8f - 5.67f * float(j), 0, 1, 0);
            glTranslatef(0, j == 5 ? -3.0f : -10.0f, -150);
            draw("StageChoir.ms3d");
            glPopMatrix();
            glPushMatrix();  // tubular bells high above, the sixth struck
            // Counts down with 11 - j, so the first and largest bell gets the widest angle. The
            // bells cover the same angles as the horns.
            glRotatef(16.2f + 1.51875f * float(11 - j), 0, 1, 0);
            glPushMatrix();
            glTranslatef(0, 60, -150);
            glRotatef(j == 5 ? 8.0f : 0.0f, 1, 0, 0);
            // Runs from 1 for j = 0 to about 0.54 for j = 11.
            float sc = (12 - float(j)) / 12 * 0.5f + 0.5f;
            glScalef(sc, sc, sc);
            draw(j == 5 ? "TubularBell.ms3d" : "TubularBellDark.ms3d", true);
            glPopMatrix();
            if (j == 5) {
                // The bell's tilt and scaling have been popped, so the mallet only shares its
                // angle on the ring. It sits 20 below the bell's origin and 5 nearer to the
                // centre.
                glTranslatef(0, 40, -146 + 1);
                draw("TubularBellMallet.ms3d");
            }
            glPopMatrix();
        }
        glPopMatrix();
        // Ring drums, sticks in the hit pose on row 0.
        glPushMatrix();
        glTranslatef(0, 0, -14);
        // Draws a drum and its stick as two separate placements about the same centre, so the
        // drum's tilt doesn't reach the stick. In each call the stick's yaw is the drum's plus 3.6
        // degrees: the melodic tom is at -59.4 and its stick at -55.8.
        auto ringDrum = [&](float bodyYaw, Vec3f body, float tilt, const char* model, bool sphere, float stickYaw, Vec3f stick,
                            const char* stickModel) {
            glPushMatrix();
            glRotatef(bodyYaw, 0, 1, 0);
            glTranslatef(body.x, body.y, body.z);
            glRotatef(tilt, 1, 0, 0);
            draw(model, sphere);
            glPopMatrix();
            glPushMatrix();
            glRotatef(stickYaw, 0, 1, 0);
            glTranslatef(stick.x, stick.y, stick.z);
            draw(stickModel);
            glPopMatrix();
        };
        ringDrum(-27, {0, -30, -126}, 0, "TimpaniBody.ms3d", true, -27 + 3.6f, {0, 1, -150 + 37}, "XylophoneMalletWhite.ms3d");
        // The head is a second model in the same place as the timpani body. These numbers must
        // match those of the call above, or the head comes off the body.
        glPushMatrix();
        glRotatef(-27, 0, 1, 0);
        glTranslatef(0, -30, -126);
        draw("TimpaniHead.ms3d");
        glPopMatrix();
        ringDrum(-27 - 11.475f, {0, 60, -170}, 55, "Taiko.ms3d", false, -27 + 3.6f - 11.475f, {0, 61, -157}, "TaikoStick.ms3d");
        ringDrum(-27 - 32.4f, {0, 30, -126}, 35, "MelodicTom.ms3d", false, -27 + 3.6f - 32.4f, {0, 30.5f, -114}, "DrumSet_Stick.ms3d");
        ringDrum(-27 - 48.6f, {0, 55, -126}, 45, "SynthDrum.ms3d", false, -27 + 3.6f - 48.6f, {0, 55.5f, -114}, "DrumSet_Stick.ms3d");
        glPushMatrix();
        glRotatef(-40.5f, 0, 1, 0);
        glTranslatef(0, 15, -89);
        glRotatef(25, 1, 0, 0);
        draw("SteelDrum.ms3d", true);
        // Only every third mallet is drawn, at 15, 105, 195 and 285 degrees around the drum.
        for (int j = 0; j < 12; j += 3) {
            glPushMatrix();
            glRotatef(30.0f * float(j) + 15, 0, 1, 0);
            glTranslatef(0, -4.25f, 0);
            glRotatef(-37, 1, 0, 0);
            glTranslatef(0, 0, 7);
            glRotatef(-10, 1, 0, 0);
            // Undoes the turn that chose the note's place. Apart from the small tilts, the mallets
            // then all point the same way instead of spreading out like spokes.
            glRotatef(-(30.0f * float(j) + 15), 0, 1, 0);
            glTranslatef(0, 0, 9);
            draw("SteelDrumMallet.ms3d");
            glPopMatrix();
        }
        glPopMatrix();
        glPopMatrix();
    }
    // Four families share one centre, a quarter turn apart: family c starts at kCornerBaseAngle +
    // 90 * c. Three of them have twelve copies in steps of 7.5 degrees, which span 82.5 degrees
    // and so stay within their quarter.
    void corner() {
        glPushMatrix();
        placeInCorner();
        for (int j = 0; j < 12; ++j) {
            float fj = float(j);
            glPushMatrix();  // whistles, c = 0
            glRotatef(kCornerBaseAngle + 7.5f * fj, 0, 1, 0);
            glTranslatef(0, 0.25f * fj - 6, 12);
            // The height scale falls from 1.5 for the first whistle to about 1.04 for the last.
            glScalef(1, 1 + 0.5f * (1 - fj / 12), 1);
            draw("Whistle.ms3d", true);
            glPopMatrix();
            glPushMatrix();  // pan pipes, c = 1
            glRotatef(kCornerBaseAngle + 7.5f * fj + 90, 0, 1, 0);
            glTranslatef(0, 0.25f * fj + 3 - 6, 10);
            draw("PanPipe.ms3d");
            glPopMatrix();
            glPushMatrix();  // bottles, c = 2
            glRotatef(kCornerBaseAngle + 7.5f * fj + 180, 0, 1, 0);
            glTranslatef(0, 0.25f * fj + 6 - 6, 15);
            glRotatef(-125, 0, 1, 0);
            draw("PopBottle.ms3d", true);
            glPushMatrix();
            // This scale and the one of the next part always add up to 1: 0.75 and 0.25 for j = 0,
            // 0.5 and 0.5 for j = 6. As one gets shorter the other gets taller, so change them
            // together.
            glScalef(1, (12 - fj) / 12 * 0.5f + 0.25f, 1);
            draw("PopBottleMiddle.ms3d", true);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(0, -3.25f, 0);
            glScalef(1, fj / 12 * 0.5f + 0.25f, 1);
            draw("PopBottlePop.ms3d", true);
            glPopMatrix();
            draw("PopBottleLabel.ms3d");
            glPopMatrix();
        }
        glPushMatrix();  // harmonica, c = 3, with a puff
        glRotatef(kCornerBaseAngle + 270, 0, 1, 0);
        glTranslatef(0, 9 + 6.5f, 0);
        draw("Harmonica.ms3d");
        glTranslatef(0, 1, 10);
        draw("SteamCloud.ms3d");
        glPopMatrix();
        glPopMatrix();
    }
    // Shared by the saxes other than the alto, though the keys are the alto's models, all up. The
    // group's move comes before the scaling and keeps its units. The fanned placement and bellDrop
    // come after it and are scaled: a drop of -10 at scale 1.5 is 15 units.
    void sax(const char* body, const char* horn, Vec3f group, float scale, float yaw, float tilt, float bellDrop) {
        glPushMatrix();
        glTranslatef(group.x, group.y, group.z);
        glScalef(scale, scale, scale);
        placeFannedCopy(yaw, 50, 18, tilt);
        draw(body, true);
        for (int k = 0; k < 20; ++k) draw("AltoSaxKeyUp" + std::to_string(k) + ".ms3d", true);
        glTranslatef(0, bellDrop, 0);
        draw(horn, true);
        glPopMatrix();
    }
    void moreWinds() {
        sax("SapranoSaxBody.ms3d", "SapranoSaxHorn.ms3d", {-10.5f, -40, -64.5f}, 0.75f, 70, -30, -22);
        sax("TenorSaxBody.ms3d", "TenorSaxHorn.ms3d", {-10.5f, -60, -34.5f}, 1.2f, 30, 12, -22);
        sax("BaritoneSaxBody.ms3d", "BaritoneSaxHorn.ms3d", {10.5f, -60, -54.5f}, 1.5f, 30, 12, -10);
        glPushMatrix();  // tuba
        placeTubas();
        placeFannedCopy(90, 50, 9, -10);
        draw("TubaBody.ms3d", true);
        draw("TubaHorn.ms3d", true);
        for (int k = 1; k <= 4; ++k) draw("TubaKey" + std::to_string(k) + ".ms3d", true);
        glPopMatrix();
        glPushMatrix();  // French horn
        placeFrenchHorns();
        placeFannedCopy(90, 50, 18, 20);
        draw("FrenchHornBody.ms3d", true);
        glPushMatrix();
        // The keys and the trigger share this small lift. The pop below removes it before the bell
        // gets its own turn and drop.
        glTranslatef(0, 0.14f, 0);
        for (int k = 1; k <= 3; ++k) draw("FrenchHornKey" + std::to_string(k) + ".ms3d", true);
        glTranslatef(0, 0, 1.134f);
        draw("FrenchHornTrigger.ms3d", true);
        glPopMatrix();
        glRotatef(22, 1, 0, 0);
        glTranslatef(0, -5, 0);
        draw("FrenchHornHorn.ms3d", true);
        glPopMatrix();
        glPushMatrix();  // recorder with hands
        placeRecorders();
        placeFannedCopy(20, 50, 18, -50);
        draw("Recorder.ms3d");
        draw("RecorderHandLeft0.ms3d");
        draw("RecorderHandRight0.ms3d");
        glTranslatef(0, -14, 0);
        draw("SteamCloud.ms3d");
        glPopMatrix();
        glPushMatrix();  // ocarina with hands
        placeOcarinas();
        placeFannedCopy(130, 20, 18, -15);
        draw("Ocarina.ms3d");
        draw("OcarinaHand3.ms3d");
        glPopMatrix();
        bowed(placeDoubleBass, "DoubleBass.ms3d");
    }
    void accordionAndMusicBox() {
        const float opening = 2.5f;
        Model *front, *back, *black;
        // Returns before any matrix has been pushed, so there is nothing to undo here.
        if (!keyParts("AccordianKey", "", front, back, black)) return;
        const KeyPartModels keys{*front, *back, *black};
        glPushMatrix();
        placeAccordions();
        glRotatef(kBellowsTilt, 1, 0, 0);
        // Gives the left end its starting turn. Each further fold then adds another 2.5 degrees to
        // the frame, and these turns are deliberately not popped.
        glRotatef(kBellowsFan * opening, 0, 0, 1);
        draw("AccordianLeftHand.ms3d");
        draw("AccordianFold.ms3d");
        for (int i = 1; i < kFolds; ++i) {
            glRotatef(opening, 0, 0, 1);
            draw("AccordianFold.ms3d");
        }
        // By now the frame has turned kFolds - 1 times since the left hand. The right hand and the
        // keyboard below are drawn in it, so they follow the opening of the bellows.
        draw("AccordianRightHand.ms3d");
        glTranslatef(kKeyboardOrigin[0], kKeyboardOrigin[1], kKeyboardOrigin[2]);
        for (int k = 0; k < kAccordionKeys; ++k) {
            const int c = accordionKeyClass(k);
            glPushMatrix();
            // Each part is drawn with its own material here, unlike the piano's keys, as no shared
            // material has been applied.
            drawKeyParts(c, keys, KeyboardAxis::DownY, kBackNarrowing, [](Model& part) { part.draw(); });
            glPopMatrix();
            // The keyboard runs down the y axis, so the step is negative. It lies outside the push
            // so that it adds up from key to key.
            glTranslatef(0, -keyClassAdvance[c], 0);
        }
        glPopMatrix();
        glPushMatrix();
        glTranslatef(36, -24, -14);
        draw("MusicBoxSpindle.ms3d", true);
        draw("MusicBoxTopBlade.ms3d", true);
        draw("MusicBoxCase.ms3d");
        for (int s = 0; s < 12; ++s) {
            glPushMatrix();
            // Centres the twelve columns, which run from x = -5.5 to x = 5.5. The keys below use
            // the same expression, so each lines up with its point.
            glTranslatef(float(s) - 5.5f, 0, 0);
            // Spreads the points around the spindle, from -5 degrees for s = 0 in steps of 4.625
            // to about -55.9 for s = 11.
            glRotatef(-0.125f * float(40 + 37 * s), 1, 0, 0);
            draw("MusicBoxPoint.ms3d", true);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(float(s) - 5.5f, 7, 0);
            glScalef(0.5f + 0.5f * (12 - float(s)) / 12, 1, 1);
            draw("MusicBoxKey.ms3d", true);
            glPopMatrix();
        }
        glPopMatrix();
    }

    // Used for loading but not closed here. The file has to stay open for as long as new models
    // may be requested.
    FILE* archive_;
    // A reference and not a copy, so the caller's list must outlive this object.
    const std::vector<ArchiveEntry>& entries_;
    // Owns the loaded models. Nothing is erased from it, so pointers handed out by get() hold
    // until the Preview is destroyed.
    std::map<std::string, std::unique_ptr<Ms3dModel>> models_;
    std::string missing_;
};

struct View {
    const char* name;
    float eye[3], centre[3];
};
// Each row gives one picture, in this order, and its name is returned as the picture's label. Eye
// and centre are in stage coordinates.
const View kViews[] = {{"view0-front", {-2, 60, 120}, {-2, 20, 0}},
                       {"view1-right", {60, 60, 110}, {10, 20, 0}},
                       {"view3-piano", {0, 40, 30}, {-50, 20, -20}},
                       {"view4-bass", {0, 50, 20}, {50, 24, -25}},
                       {"view5-drums", {0, 30, 25}, {0, 5, -65}},
                       {"view10-guitar", {17, -1, 30}, {42, 4, -5}},
                       {"view6-above", {5, 400, 10}, {5, 0, -40}},
                       {"ring", {0, 45, 10}, {0, 10, -164}},
                       {"corner-winds", {105, 12, -15}, {70, -2, -52}},
                       {"left-winds", {-40, 15, -35}, {-75, -5, -85}},
                       {"drum-pieces", {5, 35, -30}, {-12, 10, -90}},
                       {"accordion", {-112, 2, -100}, {-75, -8, -75}}};

}  // namespace

// Appends one picture and one name per view and doesn't clear what the vectors already hold. The
// scene asks for the same models in every view, so a missing one shows up in the first view and
// false is returned before anything is appended. Width and height must be positive, as the height
// is a divisor, and the drawing surface must be at least that large.
bool renderStagePreview(FILE* archive, const std::vector<ArchiveEntry>& entries, int width, int height,
                        std::vector<std::vector<uint8_t>>& pictures, std::vector<std::string>& viewNames, std::string& error) {
    fillStartupTables();   // the keyboard tables the piano, mallets and accordion are laid out by
    computeHarpStrings();  // where the harp's strings sit and how long they are
    // Created outside the loop so that the models are loaded once for all the views.
    Preview preview(archive, entries);
    for (const View& v : kViews) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The far limit must lie beyond the backdrop at 1000. At that distance a 45 degree view is
        // about 414 high on either side of the middle, well inside the backdrop's 1000, and its
        // half width of 2500 is enough up to an aspect ratio of about 6.
        gluPerspective(45, float(width) / float(height), 0.1, 4000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.centre[0], v.centre[1], v.centre[2], 0, 1, 0);
        preview.scene();
        if (!preview.missing().empty()) {
            error = preview.missing() + " is not in the archive";
            return false;
        }
        glFinish();
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
        // Rows are packed without padding to match the buffer's size. At the default alignment of
        // 4, a width of 101 would take 304 bytes per row instead of 303 and the read would run
        // past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // OpenGL returns the bottom row first, so whoever writes or shows the picture has to allow
        // for that.
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        pictures.push_back(std::move(pixels));
        viewNames.push_back(v.name);
    }
    return true;
}

}  // namespace assetgen
