// Toolkit-internal: the convex outline around a set of points, and a convex polygon cut to a
// box, for the compositor's cover shape (layer pixels, y down).
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "ofGLRect.h"

// Corners of the convex hull, counter-clockwise in y-up terms; fewer than three points for
// degenerate input.
std::vector<glm::vec2> ofGLConvexHull(std::vector<glm::vec2> points);

// The part of a convex polygon inside the box (corners in order); empty when none is.
std::vector<glm::vec2> ofGLClipToBox(const std::vector<glm::vec2>& polygon, const ofGLRect& box);
