// Toolkit-internal: drawing cut to a convex polygon on the CPU, so that a layer seen through a
// convex mask (the map view's disc, the pitch ladder's window) is drawn straight onto the
// window without the stencil buffer. The software rasteriser makes every sample tested
// against a multisampled stencil expensive: the MAP page measured 1.84 times a bare frame with
// its map view cut by the stencil, 1.22 with the stencil test left out; the PFD page 2.15
// against 1.76.
//
// A shape is cut as one polygon, corners in order, carrying texture coordinates; corners
// inside the polygon stay as they were, so drawing that lies wholly inside is drawn exactly as
// without the cut. Units are those of the target (layer pixels, y down).
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "ofGLRect.h"

struct ofGLClipVertex {
    glm::vec2 position;
    glm::vec2 uv;  // texture coordinates; 0 when untextured
};

class ofGLConvexClip {
public:
    // The polygon's corners in order, either turn; corners repeated one after the other and
    // corners on a straight edge are allowed. Not convex, or no area: not valid.
    explicit ofGLConvexClip(std::vector<glm::vec2> polygon);
    bool valid() const { return turn != 0; }
    const ofGLRect& bounds() const { return box; }

    // The part of the convex shape (corners in order) inside the polygon, into `out` (emptied
    // first); nothing when none is.
    void clip(const ofGLClipVertex* shape, size_t count, std::vector<ofGLClipVertex>& out) const;

private:
    bool inside(const glm::vec2& v) const;

    std::vector<glm::vec2> corners;
    int turn = 0;   // +1 or -1 by the corners' turn; 0: not valid
    ofGLRect box;   // the polygon's bounds
    ofGLRect inner; // a box wholly inside the polygon (maybe empty): shapes within it are kept whole
    mutable std::vector<ofGLClipVertex> scratch;
};
