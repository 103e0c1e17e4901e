/*
 * Reads the compositor's vertex and fragment sources through the data folder and caches the pair
 * per data-folder root, so each later call with the same root returns the same shared object, a
 * failed pair included.
 */
#include "MaskShaderLoader.h"

#include <map>
#include <string>

#include "../ofFileUtils.h"
#include "../ofLog.h"
#include "../ofShaderSource.h"

std::shared_ptr<const ofShaderSource> loadMaskShader() {
    // One pair per data folder (tests point the data folder elsewhere).
    static std::map<std::string, std::shared_ptr<const ofShaderSource>> loaded;
    // operator[] inserts an empty pointer for a root not seen yet, so the check below tells an
    // unread folder from one already read.
    auto& slot = loaded[ofGetDataPathRoot()];
    if (slot) return slot;
    auto shader = std::make_shared<ofShaderSource>();
    shader->name = "mask_shaders/alphaMask_GL2";
    const std::string vertPath = shader->name + ".vert", fragPath = shader->name + ".frag";
    shader->vertex = ofBufferFromFile(vertPath).getText();
    shader->fragment = ofBufferFromFile(fragPath).getText();
    // An empty text counts as a failure, so an empty file is treated like a missing one; since the
    // failed pair is cached too, the error is logged only once per data folder.
    if (shader->vertex.empty() || shader->fragment.empty()) {
        ofLogError("ofxLayerMask") << "unable to read the shader pair " << ofToDataPath(vertPath) << " and "
                                   << ofToDataPath(fragPath) << "; layers will not be shown";
        shader->failed = true;
    }
    slot = shader;
    return slot;
}
