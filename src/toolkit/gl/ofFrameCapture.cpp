/*
 * Returns the current frame's back buffer via the OpenGL renderer, or empty pixels without one.
 */
#include "ofFrameCapture.h"

#include "ofGLRenderer.h"
#include "ofLog.h"

ofPixels ofReadFramePixels() {
    // Null whenever the current renderer is not an ofGLRenderer.
    auto* renderer = dynamic_cast<ofGLRenderer*>(ofGetCurrentRenderer());
    if (!renderer) {
        ofLogError("ofFrameCapture") << "ofReadFramePixels(): no OpenGL window; nothing to read";
        return {};
    }
    return renderer->readBackBuffer();
}
