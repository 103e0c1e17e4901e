// The GL renderer's shortcuts, switched on or off together, for comparing drawing with and
// without them.
#pragma once

#include "ofGLRenderer.h"

// The shortcuts that leave every pixel as it was: opaque drawing unblended, drawing of no alpha
// skipped, covering fills as a clear, runs gathered across kinds, layer drawing outside the layer
// dropped, the early flush, balanced fills.
inline void setPixelExactShortcuts(ofGLRenderer& gl, bool on) {
    gl.setBlendShortcuts(on);
    gl.setFillsAsClears(on);
    gl.setGathering(on);
    gl.setDropOutsideLayers(on);
    gl.setEarlyFlush(on);
    gl.setBalancedFills(on);
}

// Every shortcut: also convex masks cut on the CPU (pixels may differ along the mask's edge) and
// long opaque lines thinned to the points where they turn (pixels may differ along the line).
inline void setAllShortcuts(ofGLRenderer& gl, bool on) {
    setPixelExactShortcuts(gl, on);
    gl.setCutToConvexMasks(on);
    gl.setThinStrips(on);
}
