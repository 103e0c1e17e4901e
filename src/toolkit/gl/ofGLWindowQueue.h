// Toolkit-internal: the window's drawing of a frame, kept in order until something needs the
// window's pixels or its GL state (a composite, a change of blending, the read-back, the end of
// the frame): then played. Drawing that a later clear of the whole window paints over is
// dropped before it costs the rasteriser anything; the front end has already done its work
// (the DATA page's graphs take their samples while they draw), only the GL work is saved.
// State changes (scissor boxes, multisampling) are kept, so that what follows a drop is drawn
// in the state it was given.
#pragma once

#include <optional>
#include <vector>

#include "ofGLDeferred.h"
#include "ofRenderer.h"

class ofGLWindowQueue {
public:
    // Keeps a window primitive (drawing, clear, scissor or multisampling); a clear given while
    // no scissor box is open first drops the drawing kept before it. `scissorApplied`: whether
    // the window's scissor test is on now, before the kept entries are played.
    void push(ofPrimitive&& primitive, bool scissorApplied);
    bool empty() const { return entries.empty(); }
    // The kept entries, in order, to play; then played() empties the queue (keeping its storage).
    std::vector<ofGLDeferred>& entriesToPlay() { return entries; }
    void played() {
        entries.clear();
        scissorKept.reset();
    }

    // Off keeps everything (to measure what the dropping saves).
    void setDropping(bool on) { dropping = on; }

private:
    void dropDrawing();

    std::vector<ofGLDeferred> entries;
    std::optional<bool> scissorKept;  // whether a box is open as of the last scissor entry kept
    bool dropping = true;
};
