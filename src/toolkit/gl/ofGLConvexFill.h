// Toolkit-internal: the triangles that fill a convex outline, as indices into its corners.
// A fan from one corner gives long slivers reaching across the shape, and the software
// rasteriser pays for every tile and every partly covered block a triangle touches: four
// translucent rounded rectangles the size of a tape (corner radius 2 at 100 points a circle)
// cost +1.05 ms over a bare frame as fans, four plain rectangles +0.33 ms. Here the outline is
// split by a triangle into three chains, and each chain with its chord at its middle, and so
// on, so that most triangles are small and near the outline and only a few large ones span
// the middle. Any triangulation of the outline covers each sample inside exactly once, so the
// pixels are those of the fan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Three indices a triangle, each triangle's corners in the outline's order (so its turn), for an
// outline of `corners` corners (none for fewer than three).
void ofGLConvexFill(size_t corners, std::vector<uint32_t>& triangles);
