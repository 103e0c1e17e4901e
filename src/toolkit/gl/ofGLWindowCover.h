// Toolkit-internal: whether opaque convex fills leave no sample of the window showing what lay
// beneath them, so that the renderer may draw one of them as a clear of the window (a clear
// costs the software rasteriser next to nothing; a window-filling fill costs about a third of
// a bare frame). Pure geometry in window pixels, y down; no GL.
//
// Two fills that share an edge (the same two corners, bit for bit) and lie on either side of it
// cover every sample along it exactly once: GL rasterises shared edges without gaps or overlap.
// So when the window's part on each side of the edge lies inside the fill on that side, the
// two together give every sample of the window a colour of one of them, whatever the order.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "ofGLRect.h"

// Whether the convex polygon (corners in order, either turn) holds the box with `margin`
// pixels to spare on every side.
bool ofGLConvexHoldsBox(const std::vector<glm::vec2>& polygon, const ofGLRect& box, float margin);

// How two convex fills, drawn one after the other, cover a box.
struct ofGLPairCover {
    bool covers = false;         // together they cover every sample of the box
    bool firstIsLarger = false;  // the first covers more of the box than the second
};

// Covering means: every point of the box on a fill's side of the shared edge lies inside that
// fill, at least `margin` pixels from its other edges.
ofGLPairCover ofGLCoverOfPair(const std::vector<glm::vec2>& first, const std::vector<glm::vec2>& second,
                              const ofGLRect& box, float margin);
