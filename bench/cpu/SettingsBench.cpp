// Loading the settings file: every page and instrument loads it in its own set-up.
#include <benchmark/benchmark.h>

#include <string>

#include "IniConfig.h"
#include "ScratchData.h"
#include "ofApp.h"

namespace {

// The program's default file (8 sections and 31 keys), written by the application itself
// into a scratch data folder.
void BM_LoadDefaultSettings(benchmark::State& state) {
    ScratchData scratch;
    ofApp().writeDefaultSettings();
    const std::string path = scratch.path("settings.ini");
    IniConfig config;
    for (auto _ : state) {
        config.load(path);
        benchmark::DoNotOptimize(config.getFloat("MAP", "MAX_LAT"));
    }
}
BENCHMARK(BM_LoadDefaultSettings);

}  // namespace
