/*
 * Wraps one GLFW window and its OpenGL context for the toolkit. Construction starts GLFW, creates
 * the window, makes its context current and loads the GL entry points through GLEW. A failure at
 * any step undoes what was started and leaves the object closed, and ofCreateWindow checks this
 * before sizing the toolkit and installing the renderer. GLFW's static callbacks find the object
 * through the window's user pointer. Its lastKey, keyCharacter, pressedButton and cursor fields
 * carry state from one event to the next.
 */
#include "ofAppGLFWWindow.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "ofGLRenderer.h"
#include "ofLog.h"

namespace {

void logGlfwError(int code, const char* description) {
    ofLogError("ofAppGLFWWindow") << "GLFW error " << code << ": " << description;
}

// The toolkit's code of a key that is not a character; 0 for the others.
int specialKey(int key) {
    switch (key) {
        case GLFW_KEY_ESCAPE: return OF_KEY_ESC;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return OF_KEY_RETURN;
        case GLFW_KEY_BACKSPACE: return OF_KEY_BACKSPACE;
        case GLFW_KEY_TAB: return OF_KEY_TAB;
        case GLFW_KEY_DELETE: return OF_KEY_DEL;
        case GLFW_KEY_LEFT: return OF_KEY_LEFT;
        case GLFW_KEY_RIGHT: return OF_KEY_RIGHT;
        case GLFW_KEY_UP: return OF_KEY_UP;
        case GLFW_KEY_DOWN: return OF_KEY_DOWN;
        default: return 0;
    }
}

// GLFW numbers left, right, middle; the toolkit left, middle, right.
int toolkitButton(int button) {
    if (button == GLFW_MOUSE_BUTTON_RIGHT) return 2;
    if (button == GLFW_MOUSE_BUTTON_MIDDLE) return 1;
    return button;
}

}  // namespace

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLESWindowSettings& settings) {
    auto window = std::make_shared<ofAppGLFWWindow>(settings);
    // A closed window still gets registered and returned; its shouldClose reports true because
    // window is null.
    if (window->isOpen()) {
        ofNotifyWindowSize(window->framebufferWidth(), window->framebufferHeight(), window->screenHeight());
        window->setRenderer(std::make_shared<ofGLRenderer>(window->framebufferWidth(), window->framebufferHeight()));
        ofSetCurrentRenderer(window->renderer());
    }
    ofSetWindowBackend(window);
    return window;
}

ofAppGLFWWindow::ofAppGLFWWindow(const ofGLESWindowSettings& settings) {
    // On failure, destroy any window made before a later step failed (GLEW, for instance), then
    // terminate GLFW if glfwInit succeeded; no callbacks get installed.
    if (!open(settings)) {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        if (glfwStarted) glfwTerminate();
        glfwStarted = false;
        return;
    }
    installCallbacks();
}

ofAppGLFWWindow::~ofAppGLFWWindow() {
    glRenderer.reset();  // its GL objects go now if nothing else holds it
    if (window) {
        // The rest go with the context; nothing may touch them afterwards.
        ofGLRenderer::setContextAlive(false);
        glfwDestroyWindow(window);
    }
    // Reached only after a successful glfwInit, so each init is matched by one terminate.
    if (glfwStarted) glfwTerminate();
}

bool ofAppGLFWWindow::open(const ofGLESWindowSettings& settings) {
    // Set before glfwInit so that errors from initialisation itself are logged.
    glfwSetErrorCallback(logGlfwError);
    if (!glfwInit()) {
        ofLogError("ofAppGLFWWindow") << "cannot open the window \"" << settings.title
                                      << "\": no display could be reached";
        return false;
    }
    glfwStarted = true;
    // In fullscreen the primary monitor's current mode replaces the requested size: 800 × 600
    // asked on a 1920 × 1080 display gives 1920 × 1080.
    GLFWmonitor* monitor = settings.windowMode == OF_FULLSCREEN ? glfwGetPrimaryMonitor() : nullptr;
    int width = settings.width, height = settings.height;
    if (monitor) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            width = mode->width;
            height = mode->height;
        }
    }
    // Stops a non-positive size from the settings before glfwCreateWindow sees it.
    if (width <= 0 || height <= 0) {
        ofLogError("ofAppGLFWWindow") << "cannot open a window of " << width << " x " << height << " pixels";
        return false;
    }
    glfwDefaultWindowHints();
    // A negative sample count is held at 0, meaning no multisampling.
    glfwWindowHint(GLFW_SAMPLES, std::max(0, settings.numSamples));
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    window = glfwCreateWindow(width, height, settings.title.c_str(), monitor, nullptr);
    if (!window) {
        ofLogError("ofAppGLFWWindow") << "cannot open the window \"" << settings.title << "\"";
        return false;
    }
    // GLEW can load entry points only for a current context.
    glfwMakeContextCurrent(window);
    return loadGL();
}

bool ofAppGLFWWindow::loadGL() {
    // Lets GLEW look up entry points even when the driver does not advertise the matching
    // extension.
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    if (status != GLEW_OK) {
        ofLogError("ofAppGLFWWindow") << "cannot load the OpenGL entry points: "
                                      << reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    // Drained so the first glGetError a caller makes reports only its own errors.
    while (glGetError() != GL_NO_ERROR) {
    }  // GLEW's probing may leave an error behind
    // Needs 2.1 plus framebuffer objects, either from core 3.0 or from the ARB extension; a 2.1
    // context without the extension is refused.
    if (!GLEW_VERSION_2_1 || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)) {
        ofLogError("ofAppGLFWWindow") << "the OpenGL context (" << reinterpret_cast<const char*>(glGetString(GL_VERSION))
                                      << ") lacks OpenGL 2.1 with framebuffer objects";
        return false;
    }
    return true;
}

void ofAppGLFWWindow::installCallbacks() {
    // Stored before any callback is registered, so self() always finds the object.
    glfwSetWindowUserPointer(window, this);
    // Seeds the cursor so that a click before any movement reports where the cursor really is.
    glfwGetCursorPos(window, &cursorX, &cursorY);
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onCharacter);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetCursorEnterCallback(window, onEnter);
    glfwSetFramebufferSizeCallback(window, onFramebufferSize);
}

int ofAppGLFWWindow::framebufferWidth() const {
    int w = 0, h = 0;
    // Reports 0 when the window is not open.
    if (window) glfwGetFramebufferSize(window, &w, &h);
    return w;
}

int ofAppGLFWWindow::framebufferHeight() const {
    int w = 0, h = 0;
    if (window) glfwGetFramebufferSize(window, &w, &h);
    return h;
}

int ofAppGLFWWindow::screenHeight() const {
    // Returns 0 when GLFW isn't running or no monitor or mode is found.
    GLFWmonitor* monitor = glfwStarted ? glfwGetPrimaryMonitor() : nullptr;
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return mode ? mode->height : 0;
}

void ofAppGLFWWindow::pollEvents() {
    if (window) glfwPollEvents();
}

void ofAppGLFWWindow::swapBuffers() {
    if (window) glfwSwapBuffers(window);
}

// A window that never opened counts as closing, so a run loop stops at once.
bool ofAppGLFWWindow::shouldClose() const { return !window || glfwWindowShouldClose(window); }

void ofAppGLFWWindow::setSize(int width, int height) {
    if (!window) return;
    if (width <= 0 || height <= 0) {
        ofLogError("ofAppGLFWWindow") << "setSize(): " << width << " x " << height << " is not a window size";
        return;
    }
    glfwSetWindowSize(window, width, height);
}

void ofAppGLFWWindow::setVerticalSync(bool on) {
    // Applies to the current context, which open made this window's.
    if (window) glfwSwapInterval(on ? 1 : 0);
}

// ---- input ---------------------------------------------------------------------------------

ofAppGLFWWindow* ofAppGLFWWindow::self(GLFWwindow* window) {
    // Valid once installCallbacks has stored the object, which it does before registering any
    // callback.
    return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(window));
}

void ofAppGLFWWindow::onKey(GLFWwindow* window, int key, int, int action, int) {
    ofAppGLFWWindow* me = self(window);
    // Special keys report both presses and repeats as presses.
    if (int code = specialKey(key)) {
        if (action == GLFW_RELEASE)
            ofNotifyKeyReleased(code);
        else
            ofNotifyKeyPressed(code);
        return;
    }
    // A printable key's press is told by the character callback that follows, with shift and
    // the keyboard layout applied; its release repeats that character.
    if (action != GLFW_RELEASE) {
        // Remembers the key so that onCharacter can pair it with the character it produces;
        // repeats overwrite the same value.
        me->lastKey = key;
        return;
    }
    // A release with no recorded character, such as Shift's, reports nothing.
    auto it = me->keyCharacter.find(key);
    if (it == me->keyCharacter.end()) return;
    int character = it->second;
    me->keyCharacter.erase(it);
    ofNotifyKeyReleased(character);
}

void ofAppGLFWWindow::onCharacter(GLFWwindow* window, unsigned codepoint) {
    ofAppGLFWWindow* me = self(window);
    // Shift+A stores 'A' (65) under GLFW_KEY_A, so the release reports 'A' even if Shift was let
    // go first.
    if (me->lastKey >= 0) me->keyCharacter[me->lastKey] = static_cast<int>(codepoint);
    ofNotifyKeyPressed(static_cast<int>(codepoint));
}

void ofAppGLFWWindow::onMouseButton(GLFWwindow* window, int button, int action, int) {
    ofAppGLFWWindow* me = self(window);
    // The button callback carries no position, so the one stored by the last cursor event is used.
    double x = me->cursorX, y = me->cursorY;
    int b = toolkitButton(button);
    if (action == GLFW_PRESS) {
        // Only one held button is tracked, and a later press takes over for drag reports.
        me->pressedButton = b;
        ofNotifyMousePressed(static_cast<int>(x), static_cast<int>(y), b);
    } else {
        // Releasing a button other than the tracked one leaves drags reported with the tracked
        // button.
        if (me->pressedButton == b) me->pressedButton = -1;
        ofNotifyMouseReleased(static_cast<int>(x), static_cast<int>(y), b);
    }
}

void ofAppGLFWWindow::onCursor(GLFWwindow* window, double x, double y) {
    ofAppGLFWWindow* me = self(window);
    me->cursorX = x;
    me->cursorY = y;
    // Movement while a tracked button is held is a drag with that button; otherwise it is a move.
    if (me->pressedButton >= 0)
        ofNotifyMouseDragged(static_cast<int>(x), static_cast<int>(y), me->pressedButton);
    else
        ofNotifyMouseMoved(static_cast<int>(x), static_cast<int>(y));
}

void ofAppGLFWWindow::onEnter(GLFWwindow* window, int entered) {
    ofAppGLFWWindow* me = self(window);
    double x = me->cursorX, y = me->cursorY;
    if (entered)
        ofNotifyMouseEntered(static_cast<int>(x), static_cast<int>(y));
    else
        ofNotifyMouseExited(static_cast<int>(x), static_cast<int>(y));
}

// Framebuffer pixels, which can differ from window coordinates on high-density displays.
void ofAppGLFWWindow::onFramebufferSize(GLFWwindow*, int width, int height) { ofNotifyWindowResized(width, height); }
