// ofBaseApp: the application object that the main loop drives. Handlers in the toolkit's order.
#pragma once

#include <string>
#include <vector>

struct ofDragInfo {
    std::vector<std::string> files;
    float x = 0, y = 0;
};

struct ofMessage {
    std::string message;
};

// Every handler defaults to doing nothing, so an app overrides only what it needs; ofRunMainLoop
// calls setup before the first frame and exit after the last, only when a window is open.
class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int w, int h) {}

    virtual void keyPressed(int key) {}
    virtual void keyReleased(int key) {}

    virtual void mouseMoved(int x, int y) {}
    virtual void mouseDragged(int x, int y, int button) {}
    virtual void mousePressed(int x, int y, int button) {}
    virtual void mouseReleased(int x, int y, int button) {}
    virtual void mouseScrolled(int x, int y, float scrollX, float scrollY) {}
    virtual void mouseEntered(int x, int y) {}
    virtual void mouseExited(int x, int y) {}

    virtual void dragEvent(ofDragInfo dragInfo) {}
    virtual void gotMessage(ofMessage msg) {}
};

// Key codes of the keys that are not characters.
enum {
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    // ofNotifyKeyPressed ends the main loop after this key has gone to keyPressed.
    OF_KEY_ESC = 27,
    OF_KEY_DEL = 127,
    // Arrow keys use codes above 255, so they cannot collide with the character codes 0 to 255.
    OF_KEY_LEFT = 0xe04b,
    OF_KEY_RIGHT = 0xe04d,
    OF_KEY_UP = 0xe048,
    OF_KEY_DOWN = 0xe050,
};
