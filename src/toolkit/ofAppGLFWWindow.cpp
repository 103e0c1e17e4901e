// Placeholder until the GLFW window and the OpenGL renderer land.
#include "ofAppRunner.h"
#include "ofLog.h"

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLESWindowSettings&) {
    ofLogError("ofAppRunner") << "no window backend";
    return nullptr;
}
