// Program entry: the window, then the application object, then the main loop. Command-line
// arguments are not read.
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
    ofRunMainLoop();
    return 0;
}
