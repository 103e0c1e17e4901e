// Toolkit-internal: a layer drawn straight onto the window at its composite, instead of into
// its buffer and then through the mask shader. The kept drawing of the layer is played under
// the composite's transform (layer pixels to window pixels) and cut to the mask shape: by a
// scissor box when the mask is one rectangle that lands axis-aligned on the window; when it is
// one convex shape (a disc) and the layer holds only shapes, text and images, by cutting each
// of them to it on the CPU (ofGLConvexClip.h) under a composite that keeps proportions;
// otherwise by the stencil buffer, itself scissored to the shape's bounding box.
//
// The picture is the layer seen through its mask, as the buffers would show it, with two
// differences along edges only: the window's multisampling smooths the layer's content and the
// mask's outline, which the single-sampled buffers do not; and under a scaling composite, line
// widths scale with it as closely as GL's line widths allow. Cut to a convex mask, a line is
// drawn as the rectangle that multisampling fills for it, which may differ from GL's own by a
// sample or two along its sides.
//
// Only drawing that this gives exactly is taken: the layer cleared to transparent black and the
// mask cleared without red, then drawn only with filled shapes in full red or white; no clears
// or scissors after the first clear; alpha blending on. Anything else is left to the buffers.
#pragma once

#include <optional>
#include <vector>

#include "ofGLDeferred.h"
#include "ofGLPrimitiveDrawer.h"
#include "ofGLRect.h"
#include "ofRenderer.h"

class ofGLDirectComposite {
public:
    struct Window {
        int width = 0, height = 0;                // window pixels
        std::optional<ofGLRect> scissor;          // the caller's scissor box, window pixels, y down
        bool hasStencil = false;                  // the window has a stencil buffer
        bool cutToConvexMasks = true;             // false: convex masks too go through the stencil
        bool alphaBlending = false;
    };

    // The layer's and the mask's kept drawing, each starting with its clear, composited as the
    // primitive says onto the bound window (window projection, identity model view). Returns
    // false, having drawn nothing, when this route cannot give the buffers' picture. Leaves the
    // model view, the scissor, the stencil test and the cull box changed: the caller restores
    // its window state.
    static bool draw(const std::vector<ofGLDeferred>& layer, const std::vector<ofGLDeferred>& mask,
                     const ofPrimitive& composite, int layerWidth, int layerHeight, const Window& window,
                     ofGLPrimitiveDrawer& drawer);

    // Whether kept drawing qualifies (see the header comment); pure checks, no GL.
    static bool layerQualifies(const std::vector<ofGLDeferred>& layer);
    static bool maskQualifies(const std::vector<ofGLDeferred>& mask);
};
