// The DATA page's work on every frame, hidden or shown: the table rebuild (36 rows of text)
// and four trend graphs of 3600 samples with auto-update drawn into the recording renderer,
// configured as the page configures them. The page does this work on every frame whichever
// page is shown, so every page pays for it out of its frame budget of 16.7 ms: both together
// are kept within 0.3 ms of CPU a frame (under 2 % of the budget), and the rebuilds allocate
// nothing once the first frames are past.
//
// Each frame includes the simulation step (under 1 us, see BM_FlightDataUpdate) and, for the
// graphs, emptying the recording renderer: pausing the timer around them would cost more.
//
// Counters: "allocs" is operator new calls per frame, counted by this executable's own
// operator new. The recording renderer copies each drawn mesh's vertices and every primitive's
// points, so the graph cases count the recorder's allocations as well; the update case counts
// the page's own.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "DataScene.h"
#include "FlightData.h"
#include "TrendGraph.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

constexpr float kGraphX = 996.288f, kUpperY = 651.888f, kLowerY = 864.432f, kGraphW = 528, kGraphH = 181.44f;

// The four graphs of the page with their watched values, histories full.
struct PageGraphs {
    float aoaVane = 0, aoaOmre = 0, aosVane = 0, aosOmre = 0;
    std::vector<std::unique_ptr<TrendGraph>> graphs;

    PageGraphs() {
        add(&aoaVane, "AoA - OMRE VS VANE", ofColor(255, 255, 255), ofColor(0, 0, 0, 255), true);
        add(&aoaOmre, "", ofColor(255, 255, 0), ofColor(0, 0, 0, 0), false);
        add(&aosVane, "AOS - OMRE VS VANE", ofColor(255, 255, 255), ofColor(0, 0, 0, 255), true);
        add(&aosOmre, "", ofColor(255, 255, 0), ofColor(0, 0, 0, 0), false);
    }
    void add(float* source, const char* caption, ofColor line, ofColor background, bool showCaption) {
        auto g = std::make_unique<TrendGraph>(source, caption, 3600, true);
        g->setColor(line);
        g->setBackgroundColor(background);
        g->setShowCaption(showCaption);
        g->addGuide(0, ofColor(255, 255, 255));
        g->setRange(-35, 35);
        g->setShowSmoothed(true);
        g->setSmoothingFactor(0.1f);
        g->setClipToRect(true);
        g->update(0);
        graphs.push_back(std::move(g));
    }
    void take(const FlightData& d) {
        aoaVane = d.aoaVane.value;
        aoaOmre = d.aoaOmre.value;
        aosVane = d.aosVane.value;
        aosOmre = d.aosOmre.value;
    }
    void draw() {
        graphs[0]->draw(kGraphX, kUpperY, kGraphW, kGraphH);
        graphs[1]->draw(kGraphX, kUpperY, kGraphW, kGraphH);
        graphs[2]->draw(kGraphX, kLowerY, kGraphW, kGraphH);
        graphs[3]->draw(kGraphX, kLowerY, kGraphW, kGraphH);
    }
};

struct Simulation {
    FlightData data;
    float clock = 0;
    void step() {
        clock = static_cast<float>(static_cast<double>(clock) + 0.01);
        data.update(clock, 50);
    }
};

void reportAllocations(benchmark::State& state, long before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_DataSceneUpdate(benchmark::State& state) {
    ofSetupHeadless(1920, 1080);
    DataScene scene;  // update needs no set-up: it fills the tables only
    Simulation sim;
    for (int i = 0; i < 10; ++i) {
        sim.step();
        scene.update(sim.data);
    }
    const long before = allocationCount();
    for (auto _ : state) {
        sim.step();
        scene.update(sim.data);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_DataSceneUpdate);

void BM_FourGraphsDrawn(benchmark::State& state) {
    auto recorder = ofSetupHeadless(1920, 1080);
    PageGraphs page;
    Simulation sim;
    for (int i = 0; i < 3600; ++i) {  // full histories
        sim.step();
        page.take(sim.data);
        recorder->clear();
        page.draw();
    }
    const long before = allocationCount();
    for (auto _ : state) {
        sim.step();
        page.take(sim.data);
        recorder->clear();
        page.draw();
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_FourGraphsDrawn)->Unit(benchmark::kMillisecond);

// The table rebuild and the four graphs together: what one frame of any page spends on the DATA
// page, hidden or shown.
void BM_DataFrameWork(benchmark::State& state) {
    auto recorder = ofSetupHeadless(1920, 1080);
    DataScene scene;
    PageGraphs page;
    Simulation sim;
    for (int i = 0; i < 3600; ++i) {
        sim.step();
        scene.update(sim.data);
        page.take(sim.data);
        recorder->clear();
        page.draw();
    }
    const long before = allocationCount();
    for (auto _ : state) {
        sim.step();
        recorder->clear();
        scene.update(sim.data);
        page.take(sim.data);
        page.draw();
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_DataFrameWork)->Unit(benchmark::kMillisecond);

}  // namespace
