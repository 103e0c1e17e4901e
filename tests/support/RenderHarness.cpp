/*
 * Runs render tests against a real window. A singleton harness starts the X server, points DISPLAY
 * at it, creates the scratch data and opens a GLFW window. It then returns frames drawn by
 * callbacks, or primitives captured by a recording renderer. A gtest listener forgets the last
 * frame as each test starts, and after a failure saves that frame as PNG or PPM under
 * render-failures. Shutdown releases the renderer, window, scratch data and X server in that
 * order, after the tests and again at exit.
 */
#include "RenderHarness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofFrameCapture.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofGraphicsState.h"
#include "ofRecordingRenderer.h"
#include "ofWindowBackend.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Uses the executable's folder from /proc/self/exe, or the working directory when that link cannot
// be read.
std::string failureFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path folder = (ec ? fs::current_path(ec) : exe.parent_path()) / "render-failures";
    return folder.string();
}

// Writes each pixel's first three bytes whatever the channel count, so an RGBA frame loses its
// alpha. For example, pixel (2, 1) of a 1920-wide RGB frame starts at byte (1 × 1920 + 2) × 3 =
// 5766.
bool writePpm(const ofPixels& frame, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "P6\n" << frame.getWidth() << " " << frame.getHeight() << "\n255\n";
    const uint8_t* data = frame.getData();
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x) {
            const uint8_t* p = data + (static_cast<size_t>(y) * frame.getWidth() + x) * frame.getNumChannels();
            out.write(reinterpret_cast<const char*>(p), 3);
        }
    // False when any write failed, checked once at the end.
    return static_cast<bool>(out);
}

// Saves the frame of a failed test and says where.
class FailureFrameSaver : public ::testing::EmptyTestEventListener {
    // Without this, a failing test that drew nothing would save a frame left by an earlier test.
    void OnTestStart(const ::testing::TestInfo&) override { RenderHarness::get().forgetLastFrame(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ofPixels& frame = RenderHarness::get().lastFrame();
        if (!info.result()->Failed() || frame.getWidth() == 0) return;
        std::error_code ec;
        fs::create_directories(failureFolder(), ec);
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        // Parameterised test names contain '/', which would otherwise be taken as subfolders.
        for (char& c : name)
            if (c == '/') c = '_';
        std::string written = saveFrame(frame, failureFolder() + "/" + name);
        if (!written.empty())
            std::printf("render failure frame: %s\n", written.c_str());
        else
            std::printf("render failure frame could not be saved under %s\n", failureFolder().c_str());
    }
};

}  // namespace

RenderHarness& RenderHarness::get() {
    // Made on first call and never deleted. The atexit handler calls get() again and gets the same
    // object.
    static RenderHarness* harness = [] {
        auto* h = new RenderHarness();
        std::atexit([] { RenderHarness::get().shutdown(); });
        return h;
    }();
    return *harness;
}

RenderHarness::RenderHarness() {
    // Without an X server neither scratch data nor window is made, and ready() stays false with
    // the server's problem as the reason.
    if (!startServer()) return;
    scratch = std::make_unique<ScratchData>();
    openWindow();
}

bool RenderHarness::startServer() {
    std::string display = server.start();
    if (display.empty()) {
        whyNotReady = server.problem();
        return false;
    }
    // DISPLAY is set before the window is created, so GLFW connects to this server.
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

bool RenderHarness::openWindow() {
    ofGLESWindowSettings settings;
    settings.setSize(kWidth, kHeight);
    settings.windowMode = OF_WINDOW;
    settings.title = "KAVEL AVIONIC DISPLAY";
    settings.numSamples = 4;
    // The cast gives null when the created window is not a GLFW one, and that counts as not
    // opening.
    window = std::dynamic_pointer_cast<ofAppGLFWWindow>(ofCreateWindow(settings));
    renderer = window && window->isOpen() ? window->renderer().get() : nullptr;
    if (!renderer) {
        whyNotReady = "the window did not open (see the log above)";
        window.reset();
        return false;
    }
    // Vertical sync is off, so a frame does not wait for a refresh.
    ofSetVerticalSync(false);
    ofEnableSmoothing();
    ofEnableAntiAliasing();
    ofEnableAlphaBlending();
    ofBackground(0, 0, 0, 255);
    return true;
}

ofPixels RenderHarness::drawFrame(const std::function<void()>& draw) {
    // An empty frame makes every pixelNear probe fail with a message instead of reading outside
    // the pixels.
    if (!ready()) return {};
    ofBeginFrame();
    draw();
    // Also kept for the failure listener.
    last = ofReadFramePixels();
    ofEndFrame();
    return last;
}

std::vector<ofPrimitive> RenderHarness::record(const std::function<void()>& draw) {
    if (!ready()) return {};
    auto recorder = std::make_shared<ofRecordingRenderer>();
    // The recorder replaces the window's renderer only for the callback, and the window's renderer
    // is put back afterwards.
    ofSetCurrentRenderer(recorder);
    ofResetGraphicsState(ofGetWidth(), ofGetHeight());
    draw();
    ofSetCurrentRenderer(window->renderer());
    return recorder->primitives();
}

void RenderHarness::shutdown() {
    if (renderer) {
        // The renderer's GL objects go while the context lives, then the window, then X.
        ofSetCurrentRenderer(nullptr);
        renderer = nullptr;
    }
    if (window) {
        ofSetWindowBackend(nullptr);
        window.reset();
    }
    scratch.reset();
    server.stop();
}

::testing::AssertionResult pixelNear(const ofPixels& frame, int x, int y, const ofColor& expected, int tolerance) {
    // Also catches every coordinate on an empty frame.
    if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the " << frame.getWidth()
                                             << " x " << frame.getHeight() << " frame";
    ofColor got = frame.getColor(x, y);
    // Alpha is not compared. For example, got (100, 50, 0) against expected (104, 50, 7) with
    // tolerance 6 fails on blue by 7.
    int dr = std::abs(got.r - expected.r), dg = std::abs(got.g - expected.g), db = std::abs(got.b - expected.b);
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(got.r) << ", "
                                         << int(got.g) << ", " << int(got.b) << "), expected (" << int(expected.r)
                                         << ", " << int(expected.g) << ", " << int(expected.b) << ") within "
                                         << tolerance;
}

size_t countDifferentPixels(const ofPixels& a, const ofPixels& b, int tolerance) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return static_cast<size_t>(std::max(a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight()));
    size_t different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            ofColor p = a.getColor(x, y), q = b.getColor(x, y);
            // A pixel counts once, however many of its channels exceed the tolerance.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                ++different;
        }
    return different;
}

std::string saveFrame(const ofPixels& frame, const std::string& pathWithoutExtension) {
    if (frame.getWidth() == 0) return {};
    std::string png = pathWithoutExtension + ".png";
    // The PPM fallback needs only an output file stream.
    if (ofSaveImage(frame, png)) return png;
    std::string ppm = pathWithoutExtension + ".ppm";
    return writePpm(frame, ppm) ? ppm : std::string();
}

void saveScreenshot(const ofPixels& frame, const std::string& name) {
    const char* folder = std::getenv("KAVEL_SCREENSHOTS");
    // Returns before any folder is made, so saving costs nothing.
    if (!folder || !*folder) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    saveFrame(frame, std::string(folder) + "/" + name);
}

int runRenderTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureFrameSaver);
    int result = RUN_ALL_TESTS();
    // Stops the window and the X server before static destruction; the atexit handler calls
    // shutdown again later.
    RenderHarness::get().shutdown();
    return result;
}
