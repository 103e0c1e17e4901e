// The DATA page rebuilds its tables and its graphs' line meshes on every frame, hidden or not:
// once the first frames have sized everything, that must not allocate. Counted by replacing
// the global operator new of this test executable (every test in it still runs as before).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "DataScene.h"
#include "FlightData.h"
#include "ScratchData.h"
#include "TrendGraph.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// Takes primitives and keeps nothing, so that only the graph's own allocations are counted
// (the recording renderer copies every mesh vertex it is handed).
class DiscardingRenderer : public ofBaseRenderer {
public:
    void beginFrame(int, int) override {}
    void endFrame() override {}
    int createLayer(int, int) override { return 0; }
    void destroyLayer(int) override {}
    void submit(ofPrimitive&&) override {}
    void setAlphaBlending(bool) override {}
    void setLineSmoothing(bool) override {}
};

TEST(RebuildAllocationTest, TablesRebuildWithoutAllocating) {
    auto recorder = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    for (int system : {0, 1}) {
        SCOPED_TRACE(system);
        scratch.write("settings.ini", "[DATA]\r\nmeasurement_system = " + std::to_string(system));
        DataScene scene;
        scene.setup();
        FlightData data;
        float clock = 0;
        for (int frame = 0; frame < 3; ++frame) {
            data.update(clock += 0.01f, 50);
            scene.update(data);
        }
        const long before = allocationCount();
        for (int frame = 0; frame < 500; ++frame) {
            data.update(clock += 0.01f, 50);
            scene.update(data);
        }
        EXPECT_EQ(allocationCount() - before, 0);
    }
}

TEST(RebuildAllocationTest, GraphSamplesAndLineRebuildsWithoutAllocating) {
    ofSetupHeadless(1920, 1080);
    ofSetCurrentRenderer(std::make_shared<DiscardingRenderer>());
    float watched = 0;
    TrendGraph graph(&watched, "", 3600, true);
    graph.setShowSmoothed(true);
    // Only the lines: the other parts hand the renderer text and shapes, which the drawing
    // front end builds afresh on every draw.
    graph.setShowBackground(false);
    graph.setShowGrid(false);
    graph.setShowCaption(false);
    graph.setShowRangeLabels(false);
    auto frame = [&](int i) {
        watched = static_cast<float>(i % 97) - 40;
        graph.draw(996.288f, 651.888f, 528, 181.44f);
    };
    for (int i = 0; i < 3600; ++i) frame(i);  // the histories fill and the meshes reach full size
    const long before = allocationCount();
    for (int i = 0; i < 400; ++i) frame(i);  // now the oldest samples are dropped on every frame
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(graph.getValues().size(), 3600u);
}

}  // namespace
