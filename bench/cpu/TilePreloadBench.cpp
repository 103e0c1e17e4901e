// The start-up preload of 1,000 stored 512 × 512 JPEG tiles in one zoom folder (40 x folders
// of 25 tiles): the preload as the application runs it, decoding on every hardware thread,
// beside a one-thread decode of the same files. The counter "resident_MB" is the process's
// resident size after the preload, with the cache holding all 1,000 tiles (1 MiB each as RGBA).
// The tiles of the pass before are given back outside the timing: at start-up the cache is
// empty, and giving back 1 GiB of pixels took about 65 ms on its own. The counter
// "first_pass_ms" is the first pass alone, the one a start of the program makes: later passes
// may find memory that the pass before gave back still at hand.
//
// The tiles have texture, not one flat colour, so that the decoder does the work a satellite
// image gives it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "MapDisplay.h"
#include "ScratchData.h"
#include "TileCache.h"
#include "TileDecoder.h"
#include "TileImages.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

constexpr int kZoom = 14, kColumns = 40, kRows = 25;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A scratch data folder with the tiles in its tile cache directory, made once for the run and
// removed at exit; the data path points at it from then on.
struct StoredTiles {
    StoredTiles() {
        ofPixels pixels(512, 512, 3);
        for (int x = 0; x < kColumns; ++x) {
            const std::string folder = data.path("mapTiles/" + std::to_string(kZoom) + "/" + std::to_string(8000 + x));
            fs::create_directories(folder);
            for (int y = 0; y < kRows; ++y) {
                paintTexturedTile(pixels, x * kRows + y);
                const std::string file = folder + "/" + std::to_string(5000 + y) + ".jpg";
                ofSaveImage(pixels, file);
                files.push_back(file);
            }
        }
    }
    ScratchData data;
    std::vector<std::string> files;
};

StoredTiles& stored() {
    static StoredTiles tiles;
    return tiles;
}

// The preload's notices, 3,000 lines a pass, would measure the terminal.
struct Silence {
    Silence() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
    ~Silence() {
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    std::ostringstream sink;
    std::streambuf *out, *err;
};

void BM_PreloadOfOneZoom(benchmark::State& state) {
    stored();
    MapDisplay view;
    double firstPass = -1;
    for (auto _ : state) {
        state.PauseTiming();
        tileCache().clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Silence quiet;
        view.loadOfflineTiles(kZoom);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (firstPass < 0) firstPass = took.count();
    }
    state.counters["first_pass_ms"] = firstPass;
    state.counters["tiles"] = static_cast<double>(tileCache().size());
    state.counters["resident_MB"] = residentMegabytes();
    tileCache().clear();
}
BENCHMARK(BM_PreloadOfOneZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_DecodeOfTheSameFilesOnOneThread(benchmark::State& state) {
    const std::vector<std::string>& files = stored().files;
    for (auto _ : state) {
        std::vector<DecodedTile> decoded = decodeTileFiles(files, 1);
        benchmark::DoNotOptimize(decoded.data());
    }
}
BENCHMARK(BM_DecodeOfTheSameFilesOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
