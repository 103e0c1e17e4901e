// Where the tapes placed a recorded text run: they centre texts on a point, or end them at a
// right edge, from the font's measured box (points[1] and points[3] are its opposite corners).
#pragma once

#include <glm/vec2.hpp>

#include "ofRenderer.h"

// The point a text was placed around: its baseline start moved right by half its measured
// width and up by half its measured height.
inline glm::vec2 placedCentre(const ofPrimitive& text) {
    glm::vec2 size = text.points[3] - text.points[1];
    return text.points[0] + glm::vec2(size.x / 2, -size.y / 2);
}

// Where a right-aligned text ends: its baseline start plus its measured width.
inline float placedRight(const ofPrimitive& text) { return text.points[0].x + (text.points[3].x - text.points[1].x); }
