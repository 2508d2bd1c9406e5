/*
 * Keeps an instrument's steam clouds as slots in a fixed ring, where a distance above 0 marks a
 * live puff. blowPuffs paces the starts, startPuff fills the next slot, advancePuffs moves the
 * live slots once per tick and drawPuffs only reads them. livePuffs must match the number of slots
 * with a distance above 0, because advancePuffs skips the whole ring when it is 0.
 */
#include "player/instruments/common/steam_puffs.h"

#include <GL/gl.h>

#include "player/assets/model.h"
#include "player/core/random_source.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// Must be above 0, since a puff with distance 0 counts as gone and would be neither moved nor
// drawn.
constexpr float kStartDistance = 0.1f;
constexpr float kStartSpeed = 0.25f;
constexpr float kSlowDown = 0.96f;
// Starting at 0.25 and falling by 4 % a tick, the speed drops below this on the 79th tick, which
// ends the puff.
constexpr float kGoneSpeed = 0.01f;

// A random rate: (r × range / 32768 − half) × scale, the division in integers.
float turnRate() { return static_cast<float>(randomNumber() * 50 / 32768 - 25) * 0.1f; }
float driftRate() { return (static_cast<float>(randomNumber() * 25 / 32768) - 12.5f) * 0.001f; }

// A separate load and store is enough, because only the tick thread writes the puffs.
void grow(std::atomic<float>& value, const std::atomic<float>& rate) {
    value.store(value.load(relaxed) + rate.load(relaxed), relaxed);
}
}  // namespace

void PuffRing::clear() {
    ringIndex.store(0, relaxed);
    spawnCountdown.store(0, relaxed);
    livePuffs.store(0, relaxed);
    for (SteamPuff& puff : puffs) {
        for (std::atomic<float>* value : {&puff.distance, &puff.speed, &puff.xRotation, &puff.zRotation, &puff.xOffset,
                                          &puff.yOffset, &puff.lift, &puff.xRotationRate, &puff.zRotationRate,
                                          &puff.xOffsetRate, &puff.yOffsetRate})
            value->store(0.0f, relaxed);
    }
}

void startPuff(PuffRing& ring, float lift, float rise) {
    int index = ring.ringIndex.load(relaxed);
    if (index < 0 || index >= kPuffsPerRing) index = 0;
    SteamPuff& puff = ring.puffs[index];
    // A slot still in flight is taken over; counting it again would leave livePuffs too high.
    if (!(puff.distance.load(relaxed) > 0.0f)) ring.livePuffs.store(int16_t(ring.livePuffs.load(relaxed) + 1), relaxed);
    puff.xRotation.store(0.0f, relaxed);
    puff.zRotation.store(0.0f, relaxed);
    puff.xOffset.store(0.0f, relaxed);
    puff.yOffset.store(0.0f, relaxed);
    puff.lift.store(lift, relaxed);
    puff.xRotationRate.store(turnRate(), relaxed);
    puff.zRotationRate.store(turnRate(), relaxed);
    puff.xOffsetRate.store(driftRate(), relaxed);
    puff.yOffsetRate.store(driftRate() + rise, relaxed);
    puff.speed.store(kStartSpeed, relaxed);
    puff.distance.store(kStartDistance, relaxed);   // last: the puff is live from here
    ring.ringIndex.store(static_cast<int16_t>((index + 1) % kPuffsPerRing), relaxed);
}

// A puff starts on every third call: the countdown is seen as 2, 1, then 0, which starts the next.
// It stands still between blows, so a new blow can wait two ticks for its first puff.
void blowPuffs(PuffRing& ring, float lift, float rise) {
    int16_t countdown = ring.spawnCountdown.load(relaxed);
    if (countdown < 1) {
        startPuff(ring, lift, rise);
        ring.spawnCountdown.store(kPuffSpawnTicks, relaxed);
    } else {
        ring.spawnCountdown.store(static_cast<int16_t>(countdown - 1), relaxed);
    }
}

void advancePuffs(PuffRing& ring) {
    int live = ring.livePuffs.load(relaxed);
    if (live <= 0) return;
    for (SteamPuff& puff : ring.puffs) {
        float distance = puff.distance.load(relaxed);
        if (!(distance > 0.0f)) {
            if (distance != 0.0f) puff.distance.store(0.0f, relaxed);   // most are already exactly 0
            continue;
        }
        float speed = puff.speed.load(relaxed);
        distance += speed;
        speed *= kSlowDown;
        grow(puff.xRotation, puff.xRotationRate);
        grow(puff.zRotation, puff.zRotationRate);
        grow(puff.xOffset, puff.xOffsetRate);
        grow(puff.yOffset, puff.yOffsetRate);
        // Distance 0 frees the slot, so later ticks skip it and it is counted out only once.
        if (speed < kGoneSpeed) {
            distance = speed = 0.0f;
            --live;
        }
        puff.speed.store(speed, relaxed);
        puff.distance.store(distance, relaxed);
    }
    ring.livePuffs.store(int16_t(live), relaxed);
}

void drawPuffs(const PuffRing& ring, Model& cloud, const PuffPath& path, float height) {
    for (const SteamPuff& puff : ring.puffs) {
        float distance = puff.distance.load(relaxed);
        if (!(distance > 0.0f)) continue;
        float q = distance / 20.0f;
        q *= q;
        // With the default path a puff starts at (1.1 − 1) × 2 = 0.2 and nears (1.1 − 0.04) × 2 =
        // 2.12 as its speed falls to 0.01.
        float size = (path.sizeStart - puff.speed.load(relaxed) / kStartSpeed) * path.sizeScale;
        float up = path.rise * q + puff.lift.load(relaxed) + puff.yOffset.load(relaxed) + path.risePerDistance * distance;
        glPushMatrix();
        glTranslatef(puff.xOffset.load(relaxed), height + path.upward * up, path.mouthZ + path.forwardPerDistance * distance);
        glScalef(size, size, size);
        glRotatef(puff.xRotation.load(relaxed), 1.0f, 0.0f, 0.0f);
        glRotatef(puff.zRotation.load(relaxed), 0.0f, 0.0f, 1.0f);
        cloud.draw();
        glPopMatrix();
    }
}
