// Window, main loop and frame timing.
//
//   ofGLESWindowSettings settings;  settings.setSize(1920, 1080); ...
//   auto window = ofCreateWindow(settings);
//   ofRunApp(window, std::make_shared<ofApp>());
//   return ofRunMainLoop();
//
// The loop calls setup once, then per frame update, draw, the buffer swap and a wait that
// paces frames to the frame rate set (0 or less: unpaced), with the input handlers between
// frames; exit once when the window closes or after Escape has gone through the handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofBaseApp.h"

class ofRecordingRenderer;

enum ofWindowMode { OF_WINDOW, OF_FULLSCREEN };

// Window settings of an embedded-GL style record; it names no desktop OpenGL version, so the
// window opens the default desktop context (OpenGL 2.1 compatible, fixed-function drawing).
struct ofGLESWindowSettings {
    int width = 1024, height = 768;
    ofWindowMode windowMode = OF_WINDOW;
    std::string title;
    int glesVersion = 1;
    int numSamples = 4;  // multisampling of the window

    void setSize(int w, int h) {
        width = w;
        height = h;
    }
};

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;
    virtual bool isOpen() const = 0;
};

// Opens the window and installs the OpenGL renderer. Without a display the error is logged and
// the returned window is not open; running it then ends at once.
std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLESWindowSettings& settings);
void ofRunApp(std::shared_ptr<ofAppBaseWindow> window, std::shared_ptr<ofBaseApp> app);
// Runs until the window closes; 0 after a normal end, 1 when no window was open.
int ofRunMainLoop();
// Ends the loop after the current frame.
void ofExit();

// Headless runs (unit tests): a window of the given size that draws into a recording renderer.
std::shared_ptr<ofRecordingRenderer> ofSetupHeadless(int width, int height, int screenHeight = 1080);

int ofGetWidth();
int ofGetHeight();
int ofGetWindowWidth();
int ofGetWindowHeight();
int ofGetScreenHeight();  // height of the monitor, pixels
void ofSetWindowShape(int width, int height);

void ofSetFrameRate(int framesPerSecond);
int ofGetTargetFrameRate();
float ofGetFrameRate();  // measured, frames per second
uint64_t ofGetFrameNum();
void ofSetVerticalSync(bool on);

// Frame bracket for render tests and benchmarks that drive frames themselves: begin sets up
// the renderer for the window; end swaps the buffers and handles pending input.
void ofBeginFrame();
void ofEndFrame();
