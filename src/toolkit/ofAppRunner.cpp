/*
 * Holds the program's single runner state, the window size, frame timing, the app and the window
 * backend, in one function-local static. The notify functions write into it and forward events to
 * the app; the getters read it. ofRunMainLoop calls setup, then loops ofBeginFrame, update, draw
 * and ofEndFrame with pacing until exit is requested or the backend reports closing, then calls
 * exit and releases the app. ofSetupHeadless removes the backend and installs a recording
 * renderer, so tests can drive ofBeginFrame and ofEndFrame themselves.
 */
#include "ofAppRunner.h"

#include <chrono>
#include <thread>

#include "ofGraphics.h"
#include "ofGraphicsState.h"
#include "ofLog.h"
#include "ofRecordingRenderer.h"
#include "ofWindowBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RunnerState {
    int width = 0, height = 0, screenHeight = 0;
    int targetFrameRate = 60;
    float measuredFrameRate = 0;
    // Counts frames begun; 0 until the first ofBeginFrame.
    uint64_t frameNum = 0;
    bool exitRequested = false;
    int pressedButton = -1;
    Clock::time_point lastFrame{};
    std::shared_ptr<ofBaseApp> app;
    std::shared_ptr<ofWindowBackend> backend;
};

RunnerState& runner() {
    // Built on first use, so calls from other static initialisers still find it constructed.
    static RunnerState s;
    return s;
}

void measureFrame() {
    RunnerState& s = runner();
    auto now = Clock::now();
    // The first frame has no previous one to measure from; a zero interval is skipped so the
    // division below never divides by zero.
    if (s.frameNum > 0) {
        double seconds = std::chrono::duration<double>(now - s.lastFrame).count();
        if (seconds > 0) {
            auto fps = static_cast<float>(1.0 / seconds);
            // The first interval seeds the rate, later ones blend in at a tenth: at 60 with a 25
            // ms frame (40 fps) the rate becomes 60 × 0.9 + 40 × 0.1 = 58.
            s.measuredFrameRate = s.measuredFrameRate == 0 ? fps : s.measuredFrameRate * 0.9f + fps * 0.1f;
        }
    }
    s.lastFrame = now;
    ++s.frameNum;
}

}  // namespace

// ---- window state --------------------------------------------------------------------------

int ofGetWidth() { return runner().width; }
int ofGetHeight() { return runner().height; }
int ofGetWindowWidth() { return runner().width; }
int ofGetWindowHeight() { return runner().height; }
int ofGetScreenHeight() { return runner().screenHeight; }

void ofSetWindowShape(int width, int height) {
    // Without a backend the new size is recorded and the app's windowResized is called directly.
    if (auto* backend = ofGetWindowBackend())
        backend->setSize(width, height);
    else
        ofNotifyWindowResized(width, height);
}

void ofSetFrameRate(int framesPerSecond) { runner().targetFrameRate = framesPerSecond; }
int ofGetTargetFrameRate() { return runner().targetFrameRate; }
float ofGetFrameRate() { return runner().measuredFrameRate; }
uint64_t ofGetFrameNum() { return runner().frameNum; }

void ofSetVerticalSync(bool on) {
    if (auto* backend = ofGetWindowBackend()) backend->setVerticalSync(on);
}

std::shared_ptr<ofRecordingRenderer> ofSetupHeadless(int width, int height, int screenHeight) {
    // The backend is cleared first so that ofEndFrame neither swaps nor polls in headless runs.
    ofSetWindowBackend(nullptr);
    ofNotifyWindowSize(width, height, screenHeight);
    auto renderer = std::make_shared<ofRecordingRenderer>();
    ofSetCurrentRenderer(renderer);
    ofResetGraphicsState(width, height);
    return renderer;
}

void ofSetWindowBackend(std::shared_ptr<ofWindowBackend> backend) { runner().backend = std::move(backend); }
ofWindowBackend* ofGetWindowBackend() { return runner().backend.get(); }

// ---- input ---------------------------------------------------------------------------------

void ofNotifyWindowSize(int width, int height, int screenHeight) {
    // Unlike ofNotifyWindowResized, this records the sizes without calling the app.
    runner().width = width;
    runner().height = height;
    runner().screenHeight = screenHeight;
}

void ofNotifyWindowResized(int width, int height) {
    runner().width = width;
    runner().height = height;
    if (runner().app) runner().app->windowResized(width, height);
}

void ofNotifyKeyPressed(int key) {
    if (runner().app) runner().app->keyPressed(key);
    // Escape reaches the app's keyPressed first, then requests exit; the loop ends after the
    // current frame.
    if (key == OF_KEY_ESC) runner().exitRequested = true;
}

void ofNotifyKeyReleased(int key) {
    if (runner().app) runner().app->keyReleased(key);
}

void ofNotifyMouseMoved(int x, int y) {
    if (runner().app) runner().app->mouseMoved(x, y);
}

void ofNotifyMouseDragged(int x, int y, int button) {
    if (runner().app) runner().app->mouseDragged(x, y, button);
}

void ofNotifyMousePressed(int x, int y, int button) {
    if (runner().app) runner().app->mousePressed(x, y, button);
}

void ofNotifyMouseReleased(int x, int y, int button) {
    if (runner().app) runner().app->mouseReleased(x, y, button);
}

void ofNotifyMouseEntered(int x, int y) {
    if (runner().app) runner().app->mouseEntered(x, y);
}

void ofNotifyMouseExited(int x, int y) {
    if (runner().app) runner().app->mouseExited(x, y);
}

// ---- main loop -----------------------------------------------------------------------------

void ofRunApp(std::shared_ptr<ofAppBaseWindow>, std::shared_ptr<ofBaseApp> app) {
    // Only stores the app and clears an earlier exit request; nothing runs until ofRunMainLoop.
    runner().app = std::move(app);
    runner().exitRequested = false;
}

void ofExit() { runner().exitRequested = true; }

void ofBeginFrame() {
    RunnerState& s = runner();
    measureFrame();
    // The renderer begins its frame at the recorded size before the graphics state is reset to it,
    // and each frame opens with a clear in the background colour.
    if (auto* renderer = ofGetCurrentRenderer()) renderer->beginFrame(s.width, s.height);
    ofResetGraphicsState(s.width, s.height);
    ofClear(ofGetBackgroundColor().r, ofGetBackgroundColor().g, ofGetBackgroundColor().b,
            ofGetBackgroundColor().a);
}

void ofEndFrame() {
    if (auto* renderer = ofGetCurrentRenderer()) renderer->endFrame();
    if (auto* backend = ofGetWindowBackend()) {
        backend->swapBuffers();
        backend->pollEvents();
    }
}

int ofRunMainLoop() {
    RunnerState& s = runner();
    ofWindowBackend* backend = ofGetWindowBackend();
    // Without an app, 1 is returned and nothing is logged; without an open backend, the app is
    // released without setup or exit being called.
    if (!s.app) return 1;
    if (!backend || !backend->isOpen()) {
        ofLogError("ofAppRunner") << "no window is open; the program ends";
        s.app.reset();
        return 1;
    }
    s.app->setup();
    auto next = Clock::now();
    while (!s.exitRequested && !backend->shouldClose()) {
        ofBeginFrame();
        s.app->update();
        s.app->draw();
        ofEndFrame();
        // Pacing keeps an absolute schedule: each deadline is the previous one plus 1 / rate
        // (about 16.67 ms at 60), so small oversleeps do not add up; a frame that runs past its
        // deadline restarts the schedule from now instead of rushing to catch up.
        if (s.targetFrameRate > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / s.targetFrameRate));
            auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;
        }
    }
    s.app->exit();
    s.app.reset();  // while the window and its context still exist
    return 0;
}
