// Toolkit-internal: the window's drawing of a frame, kept in order until something needs the
// window's pixels or its GL state (a composite, a change of blending, the read-back, the end of
// the frame): then played. Drawing that a later clear of the whole window paints over is
// dropped before it costs the rasteriser anything; the front end has already done its work
// (the DATA page's graphs take their samples while they draw), only the GL work is saved.
// State changes (scissor boxes, multisampling) are kept, so that what follows a drop is drawn
// in the state it was given.
#pragma once

#include <vector>

#include "ofGLDeferred.h"
#include "ofRenderer.h"

class ofGLWindowQueue {
public:
    // Keeps a window primitive (drawing, clear, scissor or multisampling); a clear given while
    // no scissor box is open first drops the drawing kept before it.
    void push(ofPrimitive&& primitive);
    bool empty() const { return entries.empty(); }
    // The kept entries in order, leaving the queue empty (its storage is reused).
    std::vector<ofGLDeferred>& entriesToPlay() { return entries; }
    void played() { entries.clear(); }

    // Off keeps everything (to measure what the dropping saves).
    void setDropping(bool on) { dropping = on; }

private:
    void dropDrawing();

    std::vector<ofGLDeferred> entries;
    bool scissorOpen = false;  // as of the last entry kept
    bool dropping = true;
};
