// Program entry: the window, then the application object, then the main loop. Command-line
// arguments are not read. The exit status is 0 after a normal end and 1 when no window could
// be opened, so that a display that never appeared does not pass for a clean run.
#include <memory>

#include "ofApp.h"
#include "ofMain.h"

int main() {
    ofGLESWindowSettings settings;
    settings.setSize(1920, 1080);
    settings.windowMode = OF_WINDOW;
    settings.title = "KAVEL AVIONIC DISPLAY";
    auto window = ofCreateWindow(settings);

    // After the window: members read the window size when they are constructed.
    auto app = std::make_shared<ofApp>();
    ofRunApp(window, app);
    return ofRunMainLoop();
}
