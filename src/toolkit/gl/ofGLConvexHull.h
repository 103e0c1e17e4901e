// Toolkit-internal: the convex outline around a set of points, a convex polygon cut to a box,
// for the compositor's cover shape, and the test of whether an outline is convex (layer pixels,
// y down).
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "ofGLRect.h"

// Corners of the convex hull, counter-clockwise in y-up terms; fewer than three points for
// degenerate input.
std::vector<glm::vec2> ofGLConvexHull(std::vector<glm::vec2> points);

// The part of a convex polygon inside the box (corners in order); empty when none is.
std::vector<glm::vec2> ofGLClipToBox(const std::vector<glm::vec2>& polygon, const ofGLRect& box);

// +1 or -1 by the way a closed outline turns when every corner turns that way and the outline
// goes once around; 0 when it is not convex: a turn the other way, a star that winds round
// twice with every turn alike, no turn at all, or a point that is not finite. Corners on a
// straight edge (and repeated points) are passed over.
int ofGLConvexTurn(const std::vector<glm::vec2>& outline);
