// One key of the keyboard tables built from its parts, for every keyboard drawn from them (the
// piano, the accordion): white classes 1..7 are a front part and a back part moved by the
// class's key offset and narrowed by its back-part scale; the top C (class 8) is both parts
// unmoved; black classes 9..13 are one black key moved by the key offset.
#pragma once

#include <GL/gl.h>

#include "player/assets/model.h"
#include "player/core/startup_tables.h"

// The three part models of a key in the pose it is drawn in (at rest or played).
struct KeyPartModels {
    Model& front;
    Model& back;
    Model& black;
};

// A keyboard's direction from one key to the next: the piano's keys run along +x, the accordion's
// down its side along -y.
enum class KeyboardAxis { AlongX, DownY };

// Draws the parts of a key of class keyClass at the current origin (the caller has turned the
// key into its pose, inside its own push and pop); the back part is narrowed by its back-part
// scale times narrowing. draw(model) draws one part.
template <class Draw>
void drawKeyParts(int keyClass, const KeyPartModels& parts, KeyboardAxis axis, float narrowing, Draw&& draw) {
    constexpr int kLastPlainWhiteClass = 7, kTopKeyClass = 8;
    const float offset = keyOffsetAndBackScale[keyClass - 1][0];
    const float backScale = keyOffsetAndBackScale[keyClass - 1][1] * narrowing;
    auto move = [axis](float by) {
        if (axis == KeyboardAxis::AlongX)
            glTranslatef(by, 0.0f, 0.0f);
        else
            glTranslatef(0.0f, -by, 0.0f);
    };
    if (keyClass <= kLastPlainWhiteClass) {
        draw(parts.front);
        move(offset);
        if (axis == KeyboardAxis::AlongX)
            glScalef(backScale, 1.0f, 1.0f);
        else
            glScalef(1.0f, backScale, 1.0f);
        draw(parts.back);
    } else if (keyClass == kTopKeyClass) {
        draw(parts.front);
        draw(parts.back);
    } else {
        move(offset);
        draw(parts.black);
    }
}
