// Comparing two renderings of one picture that may differ along edges only (multisampled
// against single-sampled drawing, filtered against straight drawing), for render tests.
#pragma once

#include <cstddef>

#include "ofImage.h"

struct FrameComparison {
    size_t awayFromEdges = 0;     // pixels away from every edge that differ beyond the tolerance
    size_t alongEdges = 0;        // pixels near an edge that differ beyond the tolerance
    size_t edgePixels = 0;        // pixels near an edge, in either frame
    double meanAlongEdges = 0;    // mean of the largest channel difference over the edge pixels
    int largest = 0;              // largest channel difference anywhere
};

// An edge is where a pixel differs from a neighbour by more than `edgeContrast` in some channel,
// in either frame; pixels within `reach` pixels of one count as along it. Frames of different
// sizes differ everywhere.
FrameComparison compareFrames(const ofPixels& a, const ofPixels& b, int tolerance = 2, int reach = 2,
                              int edgeContrast = 24);

// A picture of where two frames differ (red: away from edges, yellow: along them), RGB.
ofPixels differencePicture(const ofPixels& a, const ofPixels& b, int tolerance = 2, int reach = 2,
                           int edgeContrast = 24);
