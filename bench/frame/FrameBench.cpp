// frame_bench: frames in the program's own window, unpaced, per case the median and the 95th
// percentile of the time from the start of a frame to the end of its buffer swap, beside the
// clear-and-swap baseline measured in the same run (and both as multiples of the baseline's), and the process's CPU time per frame (all
// of the driver's threads; it suffers less than wall time when other work shares the machine)
// and the texture memory its layers hold.
// The cases take turns over several rounds so that a change of load hits them alike. Quote
// the ratios; absolute times drift between machines.
//
// Every case runs against a scratch copy of the data folder (ScratchData: the fonts and mask
// shaders of bin/data/), removed at the end: the settings file, data logs and tile folders that
// the application cases make never reach bin/data/.
//
// Needs a display. Without one, start a private X server first, e.g.
//   Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>/tmp/display &
//   DISPLAY=:$(cat /tmp/display) build/bench/frame_bench
// (scripts/bench does this). Options: --frames N per case (default 300), --rounds N (default
// 3), --case TEXT (only the cases whose names hold TEXT; the baseline always runs), --profile
// (also the PFD page's parts one at a time).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FrameCase.h"
#include "ScratchData.h"
#include "RendererShortcuts.h"
#include "ofGLRenderer.h"
#include "ofMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 20;

std::vector<FrameCase> allCases(bool profile) {
    std::vector<FrameCase> cases;
    cases.push_back({"clear and swap (baseline)", [] { return std::function<void(int)>([](int) {}); }});
    for (auto& c : compositorCases()) cases.push_back(std::move(c));
    for (auto& c : pageCases()) cases.push_back(std::move(c));
    for (auto& c : mapCases()) cases.push_back(std::move(c));
    for (auto& c : dataCases()) cases.push_back(std::move(c));
    if (profile)
        for (auto& c : pfdProfileCases()) cases.push_back(std::move(c));
    return cases;
}

double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One case's frames over all rounds.
struct Samples {
    std::function<void(int)> draw;
    std::vector<double> wall;  // milliseconds per frame
    double cpu = 0;            // milliseconds, summed over measured frames
    int frame = 0;
    double layerMegabytes = 0;  // texture memory the case's layers added, as of its last frame
};

double layerMegabytes() {
    auto* gl = dynamic_cast<ofGLRenderer*>(ofGetCurrentRenderer());
    return gl ? static_cast<double>(gl->layerTextureBytes()) / (1024.0 * 1024.0) : 0;
}

void runFrames(const FrameCase& c, Samples& s, int count, bool measured) {
    if (auto* gl = dynamic_cast<ofGLRenderer*>(ofGetCurrentRenderer())) {
        gl->setRegionLimiting(c.route != FrameCase::Route::WholeBuffers);
        gl->setDirectComposites(c.route == FrameCase::Route::AsShipped);
        gl->setDropCoveredDrawing(!c.keepCovered);
        setAllShortcuts(*gl, !c.withoutShortcuts);
    }
    double cpuStart = cpuMilliseconds();
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        ofBeginFrame();
        s.draw(s.frame++);
        ofEndFrame();
        if (measured) s.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (measured) s.cpu += cpuMilliseconds() - cpuStart;
}

struct Timing {
    double median = 0, p95 = 0, cpu = 0;  // milliseconds per frame
};

Timing summarise(Samples& s) {
    std::sort(s.wall.begin(), s.wall.end());
    Timing t;
    t.median = s.wall[s.wall.size() / 2];
    t.p95 = s.wall[std::min(s.wall.size() - 1, static_cast<size_t>(static_cast<double>(s.wall.size()) * 0.95))];
    t.cpu = s.cpu / static_cast<double>(s.wall.size());
    return t;
}

bool openWindow() {
    ofGLESWindowSettings settings;
    settings.setSize(1920, 1080);
    settings.windowMode = OF_WINDOW;
    settings.title = "KAVEL AVIONIC DISPLAY";
    settings.numSamples = 4;
    auto window = ofCreateWindow(settings);
    if (!window || !window->isOpen()) return false;
    ofEnableSmoothing();
    ofEnableAntiAliasing();
    ofEnableAlphaBlending();
    ofSetVerticalSync(false);
    ofBackground(0, 0, 0, 255);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, rounds = 3;
    std::string only;
    bool profile = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--profile") {
            profile = true;
            continue;
        }
        if (i + 1 >= argc) break;
        const char* value = argv[++i];
        if (option == "--frames") frames = std::max(1, std::atoi(value));
        if (option == "--rounds") rounds = std::max(1, std::atoi(value));
        if (option == "--case") only = value;
    }
    ScratchData scratch;
    if (!openWindow()) {
        std::fprintf(stderr, "frame_bench: no window (is DISPLAY set? see the comment at the top of FrameBench.cpp)\n");
        return 1;
    }
    std::vector<FrameCase> cases;
    for (auto& c : allCases(profile))
        if (cases.empty() || only.empty() || c.name.find(only) != std::string::npos) cases.push_back(std::move(c));
    std::vector<Samples> samples(cases.size());
    // Each case makes its own layers, and layer buffers never shrink: what the total grew by
    // over a case's first frames is what its layers hold.
    for (size_t i = 0; i < cases.size(); ++i) {
        double before = layerMegabytes();
        samples[i].draw = cases[i].make();
        runFrames(cases[i], samples[i], kWarmUpFrames, false);
        samples[i].layerMegabytes = layerMegabytes() - before;
    }
    int perRound = std::max(1, frames / rounds);
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < cases.size(); ++i) runFrames(cases[i], samples[i], perRound, true);

    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("frame_bench: %d x %d window, %d frames per case in %d rounds after %d warm-up, LP_NUM_THREADS=%s\n",
                ofGetWidth(), ofGetHeight(), perRound * rounds, rounds, kWarmUpFrames,
                threads ? threads : "(driver default)");
    std::printf("%-48s %9s %8s %9s %9s %9s %8s %9s\n", "case", "median ms", "p95 ms", "x median", "x p95", "+ms",
                "cpu ms", "layer MB");
    Timing baseline = summarise(samples[0]);
    for (size_t i = 0; i < cases.size(); ++i) {
        Timing t = i == 0 ? baseline : summarise(samples[i]);
        std::printf("%-48s %9.2f %8.2f %9.2f %9.2f %+9.2f %8.2f %9.1f\n", cases[i].name.c_str(), t.median, t.p95,
                    t.median / baseline.median, t.p95 / baseline.p95, t.median - baseline.median, t.cpu,
                    samples[i].layerMegabytes);
    }
    return 0;
}
