// Toolkit-internal: what the main loop needs of a window, and the input entry points that a
// window calls between frames.
#pragma once

#include <memory>

#include "ofAppRunner.h"

class ofWindowBackend : public ofAppBaseWindow {
public:
    virtual void pollEvents() = 0;
    virtual void swapBuffers() = 0;
    virtual bool shouldClose() const = 0;
    virtual void setSize(int width, int height) = 0;
    virtual void setVerticalSync(bool on) = 0;
};

// Called by the window (or a test) with the size in pixels after it was created or resized.
void ofNotifyWindowSize(int width, int height, int screenHeight);
void ofNotifyWindowResized(int width, int height);
// Key codes: the character for printable keys (with shift), OF_KEY_* for the others.
// Escape ends the loop after the handlers have seen it.
void ofNotifyKeyPressed(int key);
void ofNotifyKeyReleased(int key);
void ofNotifyMouseMoved(int x, int y);
void ofNotifyMouseDragged(int x, int y, int button);
void ofNotifyMousePressed(int x, int y, int button);
void ofNotifyMouseReleased(int x, int y, int button);
void ofNotifyMouseEntered(int x, int y);
void ofNotifyMouseExited(int x, int y);

// The window that ofCreateWindow made (OpenGL), so the loop and the frame bracket can use it.
void ofSetWindowBackend(std::shared_ptr<ofWindowBackend> backend);
ofWindowBackend* ofGetWindowBackend();
