// Loading the settings file: every page and instrument loads it in its own set-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "IniConfig.h"

namespace {

// A file of the default size and shape, 8 sections and 31 keys, written through the settings
// document as the application writes its default file.
std::string writeDefaultSizedFile(const std::string& folder) {
    IniConfig config;
    config.setInt("GENERAL", "STARTING_TAB", 1);
    config.setFloat("GENERAL", "FRAME_RATE", 60);
    config.setFloat("GENERAL", "CIRCLE_RES", 100);
    config.setFloat("ATTITUDE INDICATOR", "CENTER_X", 0.5f);
    config.setFloat("ATTITUDE INDICATOR", "CENTER_Y", 0.333f);
    config.setFloat("ATTITUDE INDICATOR", "ROLL_INDICATOR_RADIUS", 0.25f);
    config.setFloat("NAV", "CENTER_X", 0.5f);
    config.setFloat("NAV", "CENTER_Y", 0.8f);
    config.setFloat("NAV", "COMPASS_RADIUS", 0.19f);
    for (const char* tape : {"AIRSPEED INDICATOR", "ALTITUDE INDICATOR"}) {
        config.setInt(tape, "MEASUREMENT_SYSTEM", 1);
        config.setFloat(tape, "CENTER_X", 0.25f);
        config.setFloat(tape, "CENTER_Y", 0.333f);
        config.setFloat(tape, "WIDTH", 0.085f);
        config.setFloat(tape, "HEIGHT", 0.5f);
    }
    config.set("MAP", "MAP_BOX TOKEN", "");
    config.setInt("MAP", "MIN_ZOOM", 11);
    config.setInt("MAP", "MAX_ZOOM", 19);
    config.setFloat("MAP", "MIN_LAT", 45.0184f);
    config.setFloat("MAP", "MAX_LAT", 45.121662f);
    config.setFloat("MAP", "MIN_LON", 7.577037f);
    config.setFloat("MAP", "MAX_LON", 7.793988f);
    config.setFloat("MAP", "CENTER_X", 0.25f);
    config.setFloat("MAP", "CENTER_Y", 0.8f);
    config.setInt("OTHER_READINGS", "MEASUREMENT_SYSTEM", 1);
    config.setInt("DATA", "MEASUREMENT_SYSTEM", 1);
    config.setFloat("DATA", "OUTPUT_FREQUENCY", 10);
    const std::string path = folder + "/settings.ini";
    config.save(path, true, false);
    return path;
}

void BM_LoadDefaultSettings(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "kavel-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = writeDefaultSizedFile(folder);
    IniConfig config;
    for (auto _ : state) {
        config.load(path);
        benchmark::DoNotOptimize(config.getFloat("MAP", "MAX_LAT"));
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_LoadDefaultSettings);

}  // namespace
