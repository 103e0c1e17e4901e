// ofRecordingRenderer: keeps every primitive it is handed, for tests that check what was drawn
// without a GPU. Layers are only numbered; nothing is rasterised.
#pragma once

#include <functional>
#include <vector>

#include "ofRenderer.h"

class ofRecordingRenderer : public ofBaseRenderer {
public:
    void beginFrame(int windowWidth, int windowHeight) override;
    void endFrame() override {}
    int createLayer(int width, int height) override;
    void destroyLayer(int id) override {}
    void submit(ofPrimitive&& primitive) override;
    void setAlphaBlending(bool on) override { alphaBlending = on; }
    void setLineSmoothing(bool on) override { lineSmoothing = on; }

    // What was drawn since the last clear, in order.
    const std::vector<ofPrimitive>& primitives() const { return list; }
    void clear() { list.clear(); }

    // Primitives of one kind, or those that match a test, in order.
    std::vector<const ofPrimitive*> ofKind(ofPrimitiveKind kind) const;
    std::vector<const ofPrimitive*> where(const std::function<bool(const ofPrimitive&)>& test) const;
    // Text primitives (TrueType and bitmap) whose text equals the given one.
    std::vector<const ofPrimitive*> texts(const std::string& text) const;

    struct Layer {
        int width, height;
    };
    const std::vector<Layer>& layers() const { return layerSizes; }

    bool alphaBlending = false, lineSmoothing = false;
    int frames = 0;  // beginFrame calls

private:
    std::vector<ofPrimitive> list;
    std::vector<Layer> layerSizes;
};
