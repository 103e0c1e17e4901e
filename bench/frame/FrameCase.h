// One case of the frame benchmark: named, built once after the window has opened, then drawn
// once per frame, unpaced. To add cases (whole pages, say), write a function that returns them
// and append its result in allCases() in FrameBench.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FrameCase {
    std::string name;
    // Builds the case's state (fonts, layers, pages) and returns what one frame draws; the
    // argument is the frame's number from 0.
    std::function<std::function<void(int frame)>()> make;
    // How the compositor draws the case's layers: as the program does (straight onto the
    // window where it can, else through buffers limited to the mask's region), always through
    // region-limited buffers, or through whole buffers (the reference).
    enum class Route { AsShipped, Buffers, WholeBuffers };
    Route route = Route::AsShipped;
    // Draws even what a later clear of the whole window covers.
    bool keepCovered = false;
    // Without the renderer's shortcuts: opaque fills blended, drawing of no alpha drawn,
    // covering fills drawn as fills, drawing in the order given, layer drawing outside the
    // layer kept, no early flush, convex masks cut by the stencil, circles and rounded
    // rectangles filled as fans.
    bool withoutShortcuts = false;
};

// Layer-and-mask pairs as the PFD instruments and the map view use them.
std::vector<FrameCase> compositorCases();
// The whole application on a page, as it runs.
std::vector<FrameCase> pageCases();
// The map view and the pages that show it, with their tiles cached.
std::vector<FrameCase> mapCases();
// The DATA page and the pages it is drawn under, with and without it.
std::vector<FrameCase> dataCases();
// The PFD page's parts one at a time (run with --profile).
std::vector<FrameCase> pfdProfileCases();
