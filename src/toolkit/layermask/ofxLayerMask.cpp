/*
 * Keeps a list of renderer layer ids and turns each begin or end call into a primitive for the
 * current renderer: a begin submits LayerBegin or MaskBegin for the newest layer and redirects
 * drawing into it, the matching end restores drawing and submits the end marker. At most one
 * bracket is open at a time. draw submits one Composite per layer, each carrying the shared shader
 * pair.
 */
#include "ofxLayerMask.h"

#include "../ofFileUtils.h"
#include "../ofGraphics.h"
#include "../ofGraphicsState.h"
#include "../ofLog.h"
#include "../ofShaderSource.h"
#include "MaskShaderLoader.h"

// Layers are destroyed through whichever renderer is current at destruction; with none current,
// nothing is destroyed.
ofxLayerMask::~ofxLayerMask() {
    if (auto* renderer = ofGetCurrentRenderer())
        for (int id : layers) renderer->destroyLayer(id);
}

void ofxLayerMask::setup(int width_, int height_, int, int, bool) {
    // Zero or negative sizes become 0; newLayer passes the size held at the time of its call.
    width = width_ > 0 ? width_ : 0;
    height = height_ > 0 ? height_ : 0;
    shader = loadMaskShader();
}

int ofxLayerMask::newLayer() {
    ofBaseRenderer* renderer = ofGetCurrentRenderer();
    if (!renderer) {
        ofLogError("ofxLayerMask") << "newLayer(): no renderer";
        return -1;
    }
    layers.push_back(renderer->createLayer(width, height));
    // The index counts this object's layers from 0 and is not the renderer's id; -1 means no layer
    // was made.
    return static_cast<int>(layers.size()) - 1;
}

void ofxLayerMask::beginLayer() {
    // Ignored with no layer or while either bracket is open, so brackets never nest.
    if (layers.empty() || drawingLayer || drawingMask) return;
    ofPrimitive p;
    p.kind = ofPrimitiveKind::LayerBegin;
    p.layer = layers.back();
    ofSubmitPrimitive(std::move(p));
    ofBeginTarget(layers.back(), false, width, height);
    drawingLayer = true;
}

void ofxLayerMask::endLayer() {
    // An end without its begin does nothing.
    if (!drawingLayer) return;
    ofEndTarget();
    ofPrimitive p;
    p.kind = ofPrimitiveKind::LayerEnd;
    p.layer = layers.back();
    ofSubmitPrimitive(std::move(p));
    drawingLayer = false;
}

void ofxLayerMask::beginMask() {
    if (layers.empty() || drawingLayer || drawingMask) return;
    ofPrimitive p;
    p.kind = ofPrimitiveKind::MaskBegin;
    p.layer = layers.back();
    ofSubmitPrimitive(std::move(p));
    ofBeginTarget(layers.back(), true, width, height);
    drawingMask = true;
}

void ofxLayerMask::endMask() {
    if (!drawingMask) return;
    ofEndTarget();
    ofPrimitive p;
    p.kind = ofPrimitiveKind::MaskEnd;
    p.layer = layers.back();
    ofSubmitPrimitive(std::move(p));
    drawingMask = false;
}

void ofxLayerMask::draw(int x, int y) {
    ofSetColor(255);
    const glm::mat4& m = ofGetCurrentMatrix();
    auto at = [&m](float px, float py) { return ofLocalToTarget(m, px, py); };
    auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    auto w = static_cast<float>(width), h = static_cast<float>(height);
    for (int id : layers) {
        ofPrimitive p;
        p.kind = ofPrimitiveKind::Composite;
        p.layer = id;
        p.color = ofColor::white;
        p.matrix = m;
        // Corners go in the order top-left, top-right, bottom-right, bottom-left, mapped through
        // the current matrix; for x 10, y 20 and a 100 × 50 mask the local corners are (10, 20),
        // (110, 20), (110, 70), (10, 70).
        p.points = {at(fx, fy), at(fx + w, fy), at(fx + w, fy + h), at(fx, fy + h)};
        p.shader = shader;
        ofSubmitPrimitive(std::move(p));
    }
}
