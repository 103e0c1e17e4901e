// The program's own CPU work per frame, without a GPU: every page's update and the drawing
// front end (the DATA page behind the page shown, the page, the tab bar) handed to the
// recording renderer, which keeps the primitives and rasterises nothing. Per page shown. The
// application sets up in a scratch copy of the data folder (settings file, data log), removed
// when the run ends.
#include <benchmark/benchmark.h>

#include <memory>

#include "ScratchData.h"
#include "ofApp.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

static void BM_ApplicationFrame(benchmark::State& state) {
    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder = ofSetupHeadless(1920, 1080);
    auto app = std::make_unique<ofApp>();
    app->setup();
    app->activePage = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ofBeginFrame();
        app->update();
        app->draw();
        ofEndFrame();
        recorder->clear();
    }
    app->exit();
}
BENCHMARK(BM_ApplicationFrame)->ArgName("page")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
