/*
 * Turns a graph rectangle into the affine vertex transform and the bottom-left scissor box, both
 * computed from the arguments alone.
 */
#include "TrendGraphGeometry.h"

#include <cmath>

#include "Truncate.h"

TrendLineTransform trendLineTransform(float x, float y, float w, float h, float plotHeight, int maxSamples, float low,
                                      float high, bool mirrored) {
    TrendLineTransform t;
    const float step = w / static_cast<float>(maxSamples);
    t.originX = mirrored ? x + w : x;
    t.scaleX = mirrored ? -step : step;
    const float bottomRow = y + h - 1;
    const float span = high - low;
    // Leaving scaleY at zero puts every value on originY, half-way up the plot.
    if (span == 0 || !std::isfinite(span)) {
        t.originY = bottomRow - (plotHeight - 1) / 2;
        return t;
    }
    t.originY = bottomRow;
    t.scaleY = -(plotHeight - 1) / span;
    t.valueAtOrigin = low;
    return t;
}

ofScissorBox trendScissorBox(float x, float y, float w, float h, int viewportHeight) {
    // Flips to a bottom-left origin: viewport 600 high, y 10, h 100 gives a bottom of 490.
    const float bottom = static_cast<float>(viewportHeight) - y - h;
    return {truncateToInt(x), truncateToInt(bottom), truncateToInt(w), truncateToInt(h)};
}
