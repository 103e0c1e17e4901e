// Where a trend graph puts things, as pure functions the graph and its tests share.
#pragma once

#include <glm/vec2.hpp>

#include "ofScissorBox.h"

// Takes a line vertex (sample index, value) to window pixels (y down):
//   x = originX + scaleX × index,  y = originY + scaleY × (value − valueAtOrigin).
struct TrendLineTransform {
    float originX = 0, originY = 0;  // window pixels
    float scaleX = 0;                // pixels per sample; negative when mirrored
    float scaleY = 0;                // pixels per value unit; negative, as values rise upwards
    float valueAtOrigin = 0;         // the value that lands on originY

    glm::vec2 apply(float index, float value) const {
        return {originX + scaleX * index, originY + scaleY * (value - valueAtOrigin)};
    }
};

// The transform of a graph drawn into (x, y, w, h) whose lines use the lower `plotHeight`
// rows of it: `low` lands on the row y + h − 1 and `high` on the row y + h − plotHeight; the
// oldest of `maxSamples` samples on the left edge (the right edge when mirrored). A range of
// no height (or one that is not a finite number) has no vertical scale: its lines lie flat
// half-way between those two rows.
TrendLineTransform trendLineTransform(float x, float y, float w, float h, float plotHeight, int maxSamples, float low,
                                      float high, bool mirrored);

// The box that covers the top-left-origin rectangle (x, y, w, h) in a viewport
// `viewportHeight` pixels high; every value truncated toward zero.
ofScissorBox trendScissorBox(float x, float y, float w, float h, int viewportHeight);
