// Render tests: real pixels from the program's own window under a private X server.
//
// Each render test executable starts its own Xvfb (1920 x 1080, depth 24, no TCP), so test
// executables run in parallel; it opens one window titled "KAVEL AVIONIC DISPLAY" of 1920 x
// 1080 pixels with 4x multisampling, alpha blending, line smoothing and multisampling on, a
// black background, and a scratch data folder holding the fonts and mask shaders. A test draws
// a frame with a callback and probes the returned pixels; when it fails, the last frame it drew
// is saved under render-failures/ beside the test executable and the path is printed.
//
// Every render test file ends with:
//   int main(int argc, char** argv) { return runRenderTests(argc, argv); }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScratchData.h"
#include "XvfbServer.h"
#include "ofImage.h"
#include "ofRenderer.h"

class ofAppGLFWWindow;
class ofGLRenderer;

class RenderHarness {
public:
    // The process's harness; the first call starts the X server and opens the window.
    static RenderHarness& get();

    // Whether the window is open; why not otherwise.
    bool ready() const { return window != nullptr && renderer != nullptr; }
    const std::string& problem() const { return whyNotReady; }

    // One frame: cleared to the background colour, drawn by `draw`, read back (RGB, rows top
    // down) before the swap.
    ofPixels drawFrame(const std::function<void()>& draw);
    // What `draw` hands the renderer, recorded instead of drawn (window pixels), with the
    // drawing state reset as at the start of a frame.
    std::vector<ofPrimitive> record(const std::function<void()>& draw);

    const ofPixels& lastFrame() const { return last; }
    void forgetLastFrame() { last = ofPixels(); }

    ofGLRenderer& glRenderer() { return *renderer; }
    ScratchData& data() { return *scratch; }

    // Closes the window, then stops the X server; also done at exit.
    void shutdown();

private:
    RenderHarness();
    bool startServer();
    bool openWindow();

    XvfbServer server;
    std::string whyNotReady;
    std::unique_ptr<ScratchData> scratch;
    std::shared_ptr<ofAppGLFWWindow> window;
    ofGLRenderer* renderer = nullptr;
    ofPixels last;
};

// Fails the test with the harness's reason when there is no window.
#define ASSERT_RENDER_READY() \
    ASSERT_TRUE(RenderHarness::get().ready()) << "no window for render tests: " << RenderHarness::get().problem()

// The pixel at (x, y) (window pixels, y down) is within `tolerance` of `expected` in each of
// red, green and blue.
::testing::AssertionResult pixelNear(const ofPixels& frame, int x, int y, const ofColor& expected, int tolerance = 6);

// How many pixels of two frames of one size differ by more than `tolerance` in some channel.
size_t countDifferentPixels(const ofPixels& a, const ofPixels& b, int tolerance);

// Saves a frame as PNG, or as binary PPM when PNG cannot be written; returns the path written,
// empty on failure. `pathWithoutExtension` gets ".png" or ".ppm".
std::string saveFrame(const ofPixels& frame, const std::string& pathWithoutExtension);

// Saves a frame as `name` (see saveFrame) in the folder named by KAVEL_SCREENSHOTS, made if
// missing; nothing when that variable is unset or empty, so screenshots cost nothing by default.
void saveScreenshot(const ofPixels& frame, const std::string& name);

// main of a render test executable: runs the tests, saves failing frames, shuts down.
int runRenderTests(int argc, char** argv);
