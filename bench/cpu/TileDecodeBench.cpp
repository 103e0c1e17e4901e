// What one tile costs to decode, one thread: answers from the tile service through the decode a
// download gets (libjpeg alone), stored files through the loader's. Among them the costliest
// answers found that pass every check: progressive 1024 × 1024 files of as many scans as a tile
// may have, none sending a coefficient twice; and stored PNG and WebP files near their limits.
#include <benchmark/benchmark.h>

#include <string>

#include "HostileJpegs.h"
#include "HostileTileFiles.h"
#include "ScratchData.h"
#include "ofMain.h"

namespace {

const std::string& answer(int which) {
    static const std::string answers[] = {
        [] {
            JpegRecipe tile;
            tile.width = tile.height = 512;
            tile.textured = true;
            return encodedJpeg(tile);
        }(),
        baselineFine(1024),
        [] {
            JpegRecipe fine;
            fine.textured = true;
            fine.quality = 100;
            fine.sampling = ChromaSampling::chroma444;
            fine.progressive = true;
            return encodedJpeg(fine);
        }(),
        finestProgression(24),
        densestProgression(24),
    };
    return answers[which];
}

void BM_DecodeOfAnAnswer(benchmark::State& state) {
    const std::string& bytes = answer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ofImage image;
        std::string trouble;
        if (!image.loadFromMemory(bytes, trouble)) state.SkipWithError(trouble.c_str());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
// 0: a textured 512-pixel tile; 1: 1024 pixels, baseline, quality 100, 4:4:4; 2: the same,
// libjpeg's standard progression; 3 and 4: the costliest answers found that pass every check,
// 24 scans sending no coefficient twice (every band bit by bit; dense random luma).
BENCHMARK(BM_DecodeOfAnAnswer)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stored files: 0, a textured PNG of 8-bit RGBA, interlaced, 724 pixels (at 1024 its texture
// takes more than 2 MiB); 1, a 16-bit RGBA one of 724 pixels, the most samples a PNG tile may
// have; 2, a lossy WebP of 1024 pixels.
void BM_LoadOfAStoredFile(benchmark::State& state) {
    static ScratchData data;
    static const std::string files[] = {pngOf(724, 724, PngKind::Rgba8, true), pngOf(724, 724, PngKind::Rgba16),
                                        webpOf(1024, 1024, WebpKind::Lossy)};
    const int which = static_cast<int>(state.range(0));
    const std::string name = "stored" + std::to_string(which);
    data.write(name, files[which]);
    for (auto _ : state) {
        ofImage image;
        if (!image.load(name)) state.SkipWithError("the stored file did not load");
    }
    state.counters["bytes"] = static_cast<double>(files[which].size());
}
BENCHMARK(BM_LoadOfAStoredFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
