// A scissor box as OpenGL takes it, and the one way to read it from a ScissorBegin primitive.
#pragma once

#include <optional>

#include "ofRenderer.h"

struct ofScissorBox {
    int x = 0, y = 0, w = 0, h = 0;  // pixels of the target, origin at its bottom-left corner
};

// The box that a ScissorBegin primitive carries (points[0]: x, y; points[1]: w, h; each truncated
// toward zero); none when it has fewer than two points.
inline std::optional<ofScissorBox> ofScissorBoxOf(const ofPrimitive& scissorBegin) {
    const auto& p = scissorBegin.points;
    if (p.size() < 2) return std::nullopt;
    return ofScissorBox{static_cast<int>(p[0].x), static_cast<int>(p[0].y), static_cast<int>(p[1].x),
                        static_cast<int>(p[1].y)};
}
