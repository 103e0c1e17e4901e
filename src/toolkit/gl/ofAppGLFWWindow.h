// ofAppGLFWWindow: the program's window, made with GLFW on the default desktop context
// (OpenGL 2.1 compatible), double buffered, multisampled as the settings ask. It turns GLFW's
// input into the toolkit's between frames: printable keys as their character (shift applied),
// Escape, Return, Backspace, Tab, Delete and the arrows as OF_KEY_*; mouse buttons as 0 left,
// 1 middle, 2 right, with the cursor in window pixels (origin top left, y down); moves, drags,
// entering and leaving; framebuffer resizes.
//
// ofCreateWindow (ofAppRunner.h) makes it and installs the OpenGL renderer. Without a display,
// or when the context lacks what the renderer needs, the error is logged and the window is
// not open.
#pragma once

#include <map>
#include <memory>

#include "ofAppRunner.h"
#include "ofWindowBackend.h"

struct GLFWwindow;
class ofGLRenderer;

class ofAppGLFWWindow : public ofWindowBackend {
public:
    explicit ofAppGLFWWindow(const ofGLESWindowSettings& settings);
    ~ofAppGLFWWindow() override;
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;

    bool isOpen() const override { return window != nullptr; }
    void pollEvents() override;
    void swapBuffers() override;
    bool shouldClose() const override;
    void setSize(int width, int height) override;
    void setVerticalSync(bool on) override;

    // Size of the drawable area in pixels, and the primary monitor's height in pixels.
    int framebufferWidth() const;
    int framebufferHeight() const;
    int screenHeight() const;

    // The OpenGL renderer drawing into this window (made by ofCreateWindow).
    const std::shared_ptr<ofGLRenderer>& renderer() const { return glRenderer; }
    void setRenderer(std::shared_ptr<ofGLRenderer> renderer) { glRenderer = std::move(renderer); }

private:
    bool open(const ofGLESWindowSettings& settings);
    bool loadGL();
    void installCallbacks();

    static ofAppGLFWWindow* self(GLFWwindow* window);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onCharacter(GLFWwindow* window, unsigned codepoint);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursor(GLFWwindow* window, double x, double y);
    static void onEnter(GLFWwindow* window, int entered);
    static void onFramebufferSize(GLFWwindow* window, int width, int height);

    GLFWwindow* window = nullptr;
    std::shared_ptr<ofGLRenderer> glRenderer;
    bool glfwStarted = false;
    int lastKey = -1;                 // the GLFW key of the last press, for the character that follows
    std::map<int, int> keyCharacter;  // GLFW key -> the character its press gave, for its release
    int pressedButton = -1;           // toolkit button held down, -1 none
    double cursorX = 0, cursorY = 0;  // window pixels, as of the last event handled (GLFW's own
                                      // query answers for now, not for the event's time)
};
