/*
 * The tick advances the koto's held notes and the kalimba's tines, and the main thread reads the
 * results to place strings, hand, tines and thumbs. What is still to come is not stored: the
 * hand's height and a tine's press are derived from the slot countdowns at each draw. What has
 * already started is kept in kotoHeld and kalimbaTines, because a countdown that has run out can
 * no longer tell it. The values cross threads as relaxed atomics, so one draw may mix two ticks,
 * and the draws check a row's range before indexing with it.
 */
#include "player/instruments/world/koto_kalimba.h"

#include <GL/gl.h>

#include <cmath>

#include "player/core/countdown.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/models.h"

HeldNotes<kKotoStrings> kotoHeld[kMaxInstances];
KalimbaTines kalimbaTines[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kTwoPi = 6.2831853f;
constexpr int kMiddleColumn = kKalimbaTines / 2;
}  // namespace

void KalimbaTines::clear() {
    for (int r = 0; r < kKalimbaTines; ++r) {
        // Rest is kKalimbaRing, not 0: a since of 0 means let go this moment, and drawKalimbas
        // would then lay the thumb on the tine and raise it over the next 480 units.
        since[r].store(kKalimbaRing, relaxed);
        full[r].store(0.0f, relaxed);
    }
    lastTine[0].store(1, relaxed);
    lastTine[1].store(0, relaxed);
}

float kalimbaFullBend(int velocity) { return 6.0f + 8.0f * static_cast<float>(velocity) / 127.0f; }

// With full = 10, a countdown of 75 gives 5 degrees. After the release, t = 80 is half a period,
// so the bend is 10 × 0.51 × −1, about −5.1, and t = 160 brings it back to about 2.6. The swing is
// cut at 480, after three periods, where exp(−4) leaves under 2 % of the bend, so the jump to 0 is
// small.
float kalimbaTineBend(int pending, int32_t since, float full) {
    if (pending > 0 && pending < kKalimbaPress)
        return full * (1.0f - static_cast<float>(pending) / static_cast<float>(kKalimbaPress));
    if (since >= 0 && since < kKalimbaRing) {
        const float t = static_cast<float>(since);
        return full * std::exp(-t / 120.0f) * std::cos(kTwoPi * t / 160.0f);
    }
    return 0.0f;
}

KalimbaPress kalimbaPressOf(const KalimbaInstance& record, int tine) {
    KalimbaPress press{0, 0};
    for (int s = 0; s < kSlotsPerRow; ++s) {
        const int c = record.startCountdown[tine][s].load(relaxed);
        // A countdown of 0 is an empty slot, so it must not win as the smallest. With 120 and 40
        // waiting, 40 is taken together with the velocity of its own slot.
        if (c > 0 && (press.pending == 0 || c < press.pending))
            press = KalimbaPress{c, record.slotVelocity[tine][s].load(relaxed)};
    }
    return press;
}

float kalimbaTineBendOf(const KalimbaInstance& record, const KalimbaTines& tines, int tine) {
    const KalimbaPress press = kalimbaPressOf(record, tine);
    // A coming press takes over even from a swing still running, and bends by the coming note's
    // velocity instead of the stored one. Passing kKalimbaRing as since keeps the swing branch out
    // of this call.
    if (press.pending > 0 && press.pending < kKalimbaPress)
        return kalimbaTineBend(press.pending, kKalimbaRing, kalimbaFullBend(press.velocity));
    return kalimbaTineBend(0, tines.since[tine].load(relaxed), tines.full[tine].load(relaxed));
}

int kalimbaColumnOf(int tine) {
    if (tine <= 0) return 0;
    // Tines 1, 2, 3, 4 stand at columns 1, −1, 2, −2, and the last two, 15 and 16, at 8 and −8.
    const int step = (tine + 1) / 2;
    return tine % 2 == 1 ? step : -step;
}

int kalimbaThumbOf(int tine) { return kalimbaColumnOf(tine) >= 0 ? 1 : 0; }

KotoHand kotoHandOf(const KotoInstance& record, const HeldNotes<kKotoStrings>& held) {
    KotoHand hand{held.lastRow.load(relaxed), 1.0f};
    // Starting at kKotoReach, the strict comparison ignores notes 300 units away or more; of equal
    // countdowns the lowest string wins. A note 150 away gives a lift of 0.5. With none near,
    // lastRow is passed on unchecked, so the caller must test its range.
    int nearest = kKotoReach;
    for (int r = 0; r < kKotoStrings; ++r)
        for (int s = 0; s < kSlotsPerRow; ++s) {
            const int c = record.startCountdown[r][s].load(relaxed);
            if (c > 0 && c < nearest) {
                nearest = c;
                hand = KotoHand{r, static_cast<float>(c) / static_cast<float>(kKotoReach)};
            }
        }
    return hand;
}

bool updateKotos(int32_t now) { return updateHeldNotes(kotoInstances, kotoHeld, now, true); }

bool updateKalimbas(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(kalimbaInstances, [&](int i, KalimbaInstance& record) {
        KalimbaTines& tines = kalimbaTines[i];
        bool busy = false;
        RowScan scan(record.rowFlags);
        for (int r = 0; r < kKalimbaTines; ++r) {
            // A swinging tine is not activity (as the music box's pins): it swings by music time,
            // which stands still once the song is over.
            const int32_t since = tines.since[r].load(relaxed);
            // The swing advances before the countdown is run, so a tine let go on this tick stays
            // at 0 until the next one. In the other order it would lose its first stretch of
            // swing. The cap keeps since at 480, the rest value, instead of growing on.
            if (since < kKalimbaRing)
                tines.since[r].store(since + elapsed < kKalimbaRing ? since + elapsed : kKalimbaRing, relaxed);
            if (countDownRow(record, scan, r, elapsed, [&](int slot) {
                    // The press becomes stored state here, from the same velocity that shaped it:
                    // the press ends at full and the swing begins at full, so the tine does not
                    // jump.
                    tines.full[r].store(kalimbaFullBend(record.slotVelocity[r][slot].load(relaxed)), relaxed);
                    tines.since[r].store(0, relaxed);
                    tines.lastTine[kalimbaThumbOf(r)].store(static_cast<int16_t>(r), relaxed);
                }).pending)
                busy = true;
        }
        return busy;
    });
}

void resetKotosAndKalimbas() {
    clearHeldNotes(kotoHeld);
    for (KalimbaTines& tines : kalimbaTines) tines.clear();
}

void installKotoKalimbaHooks() {
    bandHooks.update[kUpdateKoto] = &updateKotos;
    bandHooks.update[kUpdateKalimba] = &updateKalimbas;
    addInstrumentReset(&resetKotosAndKalimbas);
}

// ---- Drawing (main thread) ---------------------------------------------------------------------

namespace {
// The koto lies along x with the player's end at +x: every string is fixed at kKotoEnd and runs
// over its bridge, which stands where the string's pitch puts it, towards the player for the
// higher strings. The strings lie kKotoStringHeight above the body, side by side across z.
constexpr float kKotoEnd = 19.0f, kKotoFar = -21.0f, kKotoStringHeight = 1.7f;
constexpr float kKotoLongest = 30.0f;   // sounding length of the lowest string
constexpr float kHarpStringLength = 72.0f;
constexpr float kKotoHandLift = 3.5f, kKotoPluckBack = 3.0f;
float kotoStringZ(int r) { return -4.2f + 0.7f * static_cast<float>(r); }
// Dividing by 24 halves the length every two octaves. The lowest string's bridge stands at 19 − 30
// = −11; the highest string, 31 semitones up, keeps about 12.3 units and has its bridge near 6.7.
float kotoBridgeX(int r) {
    const int8_t* tuning = kKindShapes[KindKoto].tuning;
    return kKotoEnd - kKotoLongest * std::pow(2.0f, -static_cast<float>(tuning[r] - tuning[0]) / 24.0f);
}

// A string part along +x from x0 to x1 at the string height.
void drawKotoString(Model& model, int r, float x0, float x1) {
    glPushMatrix();
    // OpenGL applies the last call to the model first: it is stretched along its own y, then the
    // turn lays +y on +x, then it is moved to x0. A part 10 units long is scaled by 10 / 72.
    glTranslatef(x0, kKotoStringHeight, kotoStringZ(r));
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    glScalef(1.0f, (x1 - x0) / kHarpStringLength, 1.0f);
    model.draw();
    glPopMatrix();
}

// The kalimba stands upright facing the audience; its tines rise from the bridge.
constexpr float kTineWidth = 0.8f, kBridgeY = -2.5f, kTineFront = 0.55f;
float tineLength(int r) { return 8.0f - 0.28f * static_cast<float>(std::abs(kalimbaColumnOf(r))); }
}  // namespace

void drawKotos() {
    if (models == nullptr) return;
    KotoKalimbaModels& m = models->kotoKalimba;
    HarpModels& harp = models->harp;
    int phase = vibrationPhase.load(relaxed);
    // The phase indexes the five vibrating models, so a value outside 0 to 4 falls back to the
    // first.
    if (phase < 0 || phase > 4) phase = 0;
    forEachVisible(kotoInstances, [&](int i, KotoInstance& record, int place) {
        const HeldNotes<kKotoStrings>& held = kotoHeld[i];
        glPushMatrix();
        glTranslatef(6.0f * place, 2.0f * place, -14.0f * place);
        m.koto.draw();
        for (int r = 0; r < kKotoStrings; ++r) {
            const float bridge = kotoBridgeX(r);
            glPushMatrix();
            glTranslatef(bridge, 0.0f, kotoStringZ(r));
            m.bridge.draw();
            glPopMatrix();
            // The part beyond the bridge is drawn still even while the string sounds; only the
            // player's side vibrates.
            drawKotoString(harp.string[HarpWhite], r, kKotoFar, bridge);
            drawKotoString(held.sounding(r) ? harp.stringPlaying[phase][HarpWhite] : harp.string[HarpWhite], r, bridge,
                           kKotoEnd);
        }
        const KotoHand hand = kotoHandOf(record, held);
        if (hand.string >= 0 && hand.string < kKotoStrings) {
            glPushMatrix();
            glTranslatef(kKotoEnd - kKotoPluckBack, kKotoStringHeight + kKotoHandLift * hand.lift, kotoStringZ(hand.string));
            m.hand.draw();
            glPopMatrix();
        }
        glPopMatrix();
    });
}

void drawKalimbas() {
    if (models == nullptr) return;
    KotoKalimbaModels& m = models->kotoKalimba;
    forEachVisible(kalimbaInstances, [&](int i, KalimbaInstance& record, int place) {
        const KalimbaTines& tines = kalimbaTines[i];
        glPushMatrix();
        glTranslatef(5.0f * place, 0.0f, -5.0f * place);
        m.box.draw();
        // Each thumb goes to its half's nearest pending tine, else stays by the one it played last.
        int thumbTine[2] = {tines.lastTine[0].load(relaxed), tines.lastTine[1].load(relaxed)};
        float thumbLift[2] = {1.0f, 1.0f};
        int thumbPending[2] = {kKalimbaPress, kKalimbaPress};
        float thumbBend[2] = {0.0f, 0.0f};
        for (int r = 0; r < kKalimbaTines; ++r) {
            const int pending = kalimbaPressOf(record, r).pending;
            const float bend = kalimbaTineBendOf(record, tines, r);
            const int thumb = kalimbaThumbOf(r);
            // Starting from kKalimbaPress, only a note under 150 units away claims the thumb, and
            // the nearest one keeps it. A lift of 0 then marks the thumb as pressing.
            if (pending > 0 && pending < thumbPending[thumb]) {
                thumbPending[thumb] = pending;
                thumbTine[thumb] = r;
                thumbLift[thumb] = 0.0f;
                thumbBend[thumb] = bend;
            }
            glPushMatrix();
            glTranslatef(kTineWidth * static_cast<float>(kalimbaColumnOf(r)), kBridgeY, kTineFront);
            // A positive bend must tip the tine's top to −z, towards the box, hence the minus
            // sign.
            glRotatef(-bend, 1.0f, 0.0f, 0.0f);
            glScalef(1.0f, tineLength(r), 1.0f);
            m.tine.drawSphereMapped();
            glPopMatrix();
        }
        for (int thumb = 0; thumb < 2; ++thumb) {
            const int r = thumbTine[thumb] >= 0 && thumbTine[thumb] < kKalimbaTines ? thumbTine[thumb] : 0;
            const int32_t since = tines.since[r].load(relaxed);
            // After the release the thumb rises with the swing's time, half way up at 240. A
            // pressing thumb already has lift 0 and is left alone.
            if (thumbLift[thumb] > 0.0f && since < kKalimbaRing) thumbLift[thumb] = static_cast<float>(since) / kKalimbaRing;
            const float reach = tineLength(r);
            // Pressing, the thumb rides the tine's tip towards the box.
            const float press = thumbLift[thumb] == 0.0f ? reach * std::sin(thumbBend[thumb] * 0.0174533f) : 0.0f;
            glPushMatrix();
            // The thumb sits 0.4 below the tip. Pressing the 8 unit middle tine by 14 degrees
            // moves it back by 8 × sin 14°, about 1.9.
            glTranslatef(kTineWidth * static_cast<float>(kalimbaColumnOf(r)), kBridgeY + reach - 0.4f,
                         kTineFront + 0.35f + 2.0f * thumbLift[thumb] - press);
            if (thumb == 0)
                m.thumbLeft.draw();
            else
                m.thumbRight.draw();
            glPopMatrix();
        }
        glPopMatrix();
    });
}
