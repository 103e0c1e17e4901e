// Thinning one trend line of the DATA page before the GL renderer draws it: 3,600 points across
// 528 pixels, as a minute of samples leaves it. The page draws eight such lines a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ofGLStripThinning.h"

static void BM_ThinOneTrendLine(benchmark::State& state) {
    std::vector<glm::vec2> line, kept;
    for (int i = 0; i < 3600; ++i)
        line.push_back({996 + 528.0f * static_cast<float>(i) / 3600, 740 + 70 * std::sin(0.004f * static_cast<float>(i)) +
                                                                      8 * std::sin(0.05f * static_cast<float>(i))});
    for (auto _ : state) {
        ofGLThinStrip(line.data(), line.size(), 1.0f / 32, kept);
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["kept"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_ThinOneTrendLine);
