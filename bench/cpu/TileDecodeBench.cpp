// What one tile costs to decode, one thread: answers from the tile service through the decode a
// download gets (libjpeg alone), stored files through the loader's. Among them the costliest
// answers found that pass every check: progressive 1024 × 1024 files of as many scans as a tile
// may have, none sending a coefficient twice; stored PNG and WebP files near their limits; PNGs
// whose data goes on past their image, and damaged JPEGs beside the same files whole.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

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

// A stored file through the loader, its line (if any) kept rather than logged.
void loadStored(benchmark::State& state, const std::string& bytes) {
    static ScratchData data;
    data.write("stored", bytes);
    for (auto _ : state) {
        ofImage image;
        std::vector<std::string> lines;
        if (!image.loadDeferringErrors("stored", lines)) state.SkipWithError("the stored file did not load");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Stored files: 0, a textured PNG of 8-bit RGBA, interlaced, 724 pixels (at 1024 its texture
// takes more than 2 MiB); 1, a 16-bit RGBA one of 724 pixels, the most samples a PNG tile may
// have; 2, a lossy WebP of 1024 pixels; 3, an ordinary textured RGB PNG of 1024 x 640 (1.4 MB);
// 4, an 8-bit RGBA PNG of 1024 pixels, interlaced, every row Paeth-filtered, the dearest PNG
// within its limits.
void BM_LoadOfAStoredFile(benchmark::State& state) {
    static const std::string files[] = {pngOf(724, 724, PngKind::Rgba8, true), pngOf(724, 724, PngKind::Rgba16),
                                        webpOf(1024, 1024, WebpKind::Lossy), pngOf(1024, 640, PngKind::Rgb8),
                                        pngOfPaethAdam7Rgba(8)};
    loadStored(state, files[state.range(0)]);
}
BENCHMARK(BM_LoadOfAStoredFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stored PNGs of 2 MiB whose image data goes on with zeros past their rows (2.1 GB inflated):
// 0, 1 x 1 grey; 1, 1024 x 1024 grey; 2, the same in 3,990 IDAT chunks; 3, with a wrong Adler-32;
// beside them 4, an ordinary textured grey PNG of 1024 x 1024.
void BM_LoadOfAPngGoingOnPastItsImage(benchmark::State& state) {
    const size_t size = size_t{2} << 20;
    static const std::string files[] = {pngGoingOnPastItsImage(1, size), pngGoingOnPastItsImage(1024, size),
                                        pngGoingOnPastItsImage(1024, size, 3990),
                                        pngGoingOnPastItsImage(1024, size, 1, true), pngOfSamples(1024, 1024, 8, 0, false)};
    loadStored(state, files[state.range(0)]);
}
BENCHMARK(BM_LoadOfAPngGoingOnPastItsImage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stored JPEGs, clean and damaged side by side, each decoded once: 0, 1024 x 1024 4:4:4 of 24
// scans, every band bit by bit; 1, the same without its end-of-image marker; 2, cut 1000 bytes
// short; 3, its last scan corrupted; 4, libjpeg's standard progression of that picture; 5, the
// same without its end-of-image marker.
void BM_LoadOfAStoredJpeg(benchmark::State& state) {
    static const std::array<std::string, 6> files = [] {
        const std::string finest = answer(3), standard = answer(2);
        std::string corrupt = finest;
        for (size_t at = corrupt.size() - 400; at < corrupt.size() - 200; ++at) corrupt[at] = '\x5A';
        return std::array<std::string, 6>{finest, finest.substr(0, finest.size() - 2),
                                          finest.substr(0, finest.size() - 1000), corrupt, standard,
                                          standard.substr(0, standard.size() - 2)};
    }();
    loadStored(state, files[state.range(0)]);
}
BENCHMARK(BM_LoadOfAStoredJpeg)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
