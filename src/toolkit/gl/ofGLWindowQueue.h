// Toolkit-internal: the window's drawing of a frame, kept in order until something needs the
// window's pixels or its GL state (a composite, a change of blending, the read-back, the end of
// the frame): then played. Drawing that a later clear of the whole window paints over is
// dropped before it costs the rasteriser anything; the front end has already done its work
// (the DATA page's graphs take their samples while they draw), only the GL work is saved.
// State changes (scissor boxes, multisampling) are kept, so that what follows a drop is drawn
// in the state it was given.
//
// Opaque fills that leave no sample of the window showing beneath them (one that holds the
// window, or two that meet along an edge and hold it between them, as the attitude indicator's
// sky and ground do) are kept as a clear of the window in the colour of the one that covers
// more of it, followed by the other: the same pixels, since every sample ends in the colour of
// the one fill that covers it. On the software rasteriser a clear at the start of a frame costs
// nothing, while a fill costs by the samples it writes: sky and ground together, blending off,
// measured +1.9 to +2.6 ms over a 6.5 ms bare frame, against +1.3 to +1.7 ms with the sky as
// the clear; the smaller part as the fill saves more (the ground is two thirds of the window in
// level flight).
#pragma once

#include <optional>
#include <vector>

#include "ofGLDeferred.h"
#include "ofGLRect.h"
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

    // The window's size in pixels, for telling which fills cover it.
    void setWindowSize(int width, int height);
    // Off keeps everything (to measure what the dropping saves).
    void setDropping(bool on) { dropping = on; }
    // Off keeps covering fills as fills (the reference, and to measure what the clear saves).
    void setFillsAsClears(bool on) { fillsAsClears = on; }

private:
    void keep(ofPrimitive&& primitive, bool scissored);
    // Keeps an opaque fill given with no scissor box; true when it went in as a clear.
    bool keepAsClear(ofPrimitive& fill);
    void dropDrawing();

    std::vector<ofGLDeferred> entries;
    std::optional<bool> scissorKept;  // whether a box is open as of the last scissor entry kept
    ofGLRect window;                  // window pixels
    bool dropping = true;
    bool fillsAsClears = true;
};
