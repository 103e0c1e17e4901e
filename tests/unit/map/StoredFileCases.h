// Files in the tile folder that no tile is, or that are tiles only as their own bytes show them,
// for the tests of the start-up preload and of a stored file read by a fetch: each is refused in
// one line that names it, loads its pixels without a word, or loads them with one line that says
// what its decoder worked around, within a tile's time and memory. The files are made in code
// (tests/support/HostileTileFiles, HostileJpegs).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "FreeImageBytes.h"
#include "HostileJpegs.h"
#include "HostileTileFiles.h"
#include "LogCapture.h"
#include "ProcessMemory.h"

struct StoredFileCase {
    std::string name, fileName, bytes;
    std::string why;           // the line after `load(): "PATH" `; empty: the file loads, without a word
    bool loadsAnyway = false;  // the file loads all the same, `why` saying what its decoder worked around
    bool loads() const { return why.empty() || loadsAnyway; }
};

inline std::string moreBytesThanATile(size_t bytes) {
    return "is " + std::to_string(bytes) + " bytes, more than a tile may be (2097152)";
}

// A lossy WebP of 64 × 64 whose alpha (half transparent) FreeImage's writer compresses losslessly.
inline std::string lossyWithLosslessAlpha() {
    FreeImage_Initialise(FALSE);
    FIBITMAP* dib = FreeImage_Allocate(64, 64, 32);
    for (unsigned y = 0; y < 64; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (unsigned x = 0; x < 64; ++x) row[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(x < 32 ? 255 : 128);
    }
    return freeImageSaved(FIF_WEBP, dib, WEBP_DEFAULT);
}

inline const std::vector<StoredFileCase>& storedFileCases() {
    static const std::vector<StoredFileCase> cases = [] {
        const std::string notAnImage =
            "is not an image format that can be read (a tile is a JPEG, PNG or WebP file)";
        std::vector<StoredFileCase> all;
        // Formats FreeImage reads but a tile is not: an XBM that never returned, a JPEG 2000
        // codestream of 14 GB, camera raws, random bytes that loaded as a raw...
        for (const HostileTileFile& file : hostileTileFiles()) {
            std::string bytes = file.make();
            const std::string why = bytes.size() > (size_t{2} << 20) ? moreBytesThanATile(bytes.size()) : notAnImage;
            all.push_back({file.name, file.fileName, std::move(bytes), why});
        }
        const std::string tooManyScans = "is a JPEG of more scans than a tile may have (24)";
        const std::string sentAgain = "is a JPEG whose scans send a coefficient again, which no encoder does";
        const std::string tooManySegments = "is a JPEG of more marker segments than a tile may have (256)";
        const std::string losslessWebP =
            "is a WebP of lossless data, which a tile is not (its decoder's work has no bound before it runs)";
        // A PNG header of 16-bit RGBA samples, whose data need not follow: the claim refuses it.
        const std::string deepHeader = pngChunk("IHDR", std::string("\0\0\4\0\0\0\4\0\x10\x06\0\0\0", 13));
        const std::string animation = std::string("VP8X\x0A\0\0\0\x02\0\0\0\x0F\0\0\x0F\0\0", 18);
        std::vector<StoredFileCase> tiles = {
            {"progressive, its last scan repeated to 100 KB", "21.jpg", progressiveWithLastScanRepeated(100000),
             sentAgain},
            {"progressive, its last scan repeated to 1 MB", "22.jpg", progressiveWithLastScanRepeated(1000000),
             sentAgain},
            {"grey progressive, all after its first scan repeated", "23.jpg", greyProgressiveWithTailRepeated(4),
             sentAgain},
            {"progressive of 2 MiB, one component's coefficients sent anew in each scan", "41.jpg",
             costliestProgressive(24, false, size_t{2} << 20), sentAgain},
            {"progressive of 25 scans", "42.jpg", progressiveWithScans(25), tooManyScans},
            {"25,000 empty comments", "24.jpg", jpegWithEmptyComments(25000), tooManySegments},
            {"a JPEG of 2048 x 2048", "25.jpg", baselineFine(2048).substr(0, 4096),
             "is a JPEG of 2048 x 2048 pixels, larger than a tile may be (1024 on each side)"},
            {"a PNG of 1025 x 1", "26.png", pngOf(1025, 1, PngKind::Rgb8),
             "is a PNG of 1025 x 1 pixels, larger than a tile may be (1024 on each side)"},
            {"a PNG of 1024 x 1024 16-bit RGBA", "27.png", std::string("\x89PNG\r\n\x1A\n", 8) + deepHeader,
             "is a PNG of 16-bit samples that make 8388608 bytes, more than a tile's (4194304)"},
            {"an animated WebP", "28.webp", "RIFF" + std::string("\x16\0\0\0", 4) + "WEBP" + animation,
             "is an animated WebP, which a tile is not"},
            {"a WebP of 20 chunks", "29.webp", webpWithUnknownChunks(20),
             "is a WebP of more chunks than a tile may have (16)"},
            {"a lossless WebP", "39.webp", webpOf(256, 256, WebpKind::Lossless), losslessWebP},
            {"a lossy WebP with alpha compressed losslessly", "40.webp", lossyWithLosslessAlpha(), losslessWebP},
            {"a PNG of 5,000 text chunks", "32.png", pngWithTextChunks(5000),
             "is a PNG of more chunks than a tile may have (4096)"},
            {"a PNG of its data in 1-byte chunks", "33.png", pngOfTinyIdatChunks(size_t{2} << 20),
             "is a PNG of more chunks than a tile may have (4096)"},
            // Within a tile's limits, whatever they hold beside their pixels: no decoder reads it.
            {"one Exif segment of 1,817 overlapping directories", "30.jpg", jpegWithOverlappingExif(1817), ""},
            {"a progressive tile of exactly 24 scans", "31.jpg", progressiveWithScans(24), ""},
            {"a PNG of 400 zTXt chunks of 4 MB inflated", "34.png", pngWithZtxtChunks(400, 4000000), ""},
            {"a PNG whose data opens with empty stored blocks", "35.png", pngOfEmptyStoredBlocks(size_t{2} << 20), ""},
            {"a WebP of 96 KB each of profile, Exif and XMP", "36.webp", webpWithMetadata(96 << 10), ""},
        };
        all.insert(all.end(), tiles.begin(), tiles.end());
        // Tiles whose decoder works around what is wrong with them, reading no more than their
        // pixels need, once: a PNG's data is inflated only as far as its last row (these cost
        // FreeImage 5.4–6.3 s each, inflating the 2.1 GB to their end), and a damaged JPEG is not
        // decoded a second time.
        const std::string pastItsImage = "may be damaged: Extra compressed data in IDAT";
        const std::string premature = "may be damaged: Premature end of JPEG file";
        const std::string finest = finestProgression(24);
        std::string corruptScan = finest;
        for (size_t at = corruptScan.size() - 400; at < corruptScan.size() - 200; ++at) corruptScan[at] = '\x5A';
        JpegRecipe standardRecipe;
        standardRecipe.sampling = ChromaSampling::chroma444;
        standardRecipe.quality = 100;
        standardRecipe.progressive = true;
        standardRecipe.textured = true;
        const std::string standard = encodedJpeg(standardRecipe);
        std::vector<StoredFileCase> worked = {
            {"a 1 x 1 grey PNG whose data goes on with zeros to 2 MiB", "43.png",
             pngGoingOnPastItsImage(1, size_t{2} << 20), pastItsImage, true},
            {"the same, 1024 x 1024", "44.png", pngGoingOnPastItsImage(1024, size_t{2} << 20), pastItsImage, true},
            // libpng says so once more of the rest of the chunk it stopped in.
            {"the same in 3,990 IDAT chunks", "45.png", pngGoingOnPastItsImage(1024, size_t{2} << 20, 3990),
             pastItsImage + "; Extra compression data in IDAT", true},
            {"the same with a wrong Adler-32", "46.png", pngGoingOnPastItsImage(1024, size_t{2} << 20, 1, true),
             pastItsImage, true},
            {"a PNG of 4 colours whose pixels index up to 255", "47.png",
             pngOfSamples(64, 64, 8, 3, false, pngChunk("PLTE", std::string(12, '\x40')), 255),
             "may be damaged: a pixel indexes past the palette (drawn black)", true},
            {"a grey PNG with an invalid tRNS", "48.png",
             pngOfSamples(64, 64, 8, 0, false, pngChunk("tRNS", std::string(3, '\0'))), "may be damaged: tRNS: invalid",
             true},
            {"a grey PNG with a palette", "49.png",
             pngOfSamples(64, 64, 8, 0, false, pngChunk("PLTE", std::string(12, '\x40'))),
             "may be damaged: PLTE: ignored in grayscale PNG", true},
            {"an ordinary PNG", "50.png", pngOf(512, 512, PngKind::Rgb8), ""},
            {"an interlaced PNG", "51.png", pngOf(512, 512, PngKind::Rgba8, true), ""},
            {"a palette PNG", "52.png", pngOf(512, 512, PngKind::Palette), ""},
            {"a 1024 x 1024 4:4:4 JPEG of 24 scans", "53.jpg", finest, ""},
            {"the same without its end-of-image marker", "54.jpg", finest.substr(0, finest.size() - 2), premature,
             true},
            {"the same cut 1000 bytes short", "55.jpg", finest.substr(0, finest.size() - 1000), premature, true},
            {"the same, its last scan corrupted", "56.jpg", corruptScan,
             "may be damaged: Corrupt JPEG data: 21 extraneous bytes before marker 0xd9", true},
            {"libjpeg's standard progression of that picture without its end-of-image marker", "57.jpg",
             standard.substr(0, standard.size() - 2), premature, true},
        };
        all.insert(all.end(), worked.begin(), worked.end());
        // Within a tile's size but more than a tile's bytes, which bound their decoders' time:
        // 120–135 ms for this PNG, seconds for this WebP.
        for (auto [name, file, bytes] : {std::tuple{"a PNG of 16-bit RGBA, Adam7, Paeth", "37.png", pngOfPaethAdam7Rgba()},
                                         std::tuple{"a costly lossless WebP", "38.webp", costlyLosslessWebp()}}) {
            const std::string why = bytes.size() > (size_t{2} << 20)
                                        ? moreBytesThanATile(bytes.size())
                                        : "is a WebP of " + std::to_string(bytes.size()) +
                                              " bytes, more than a tile may be (1048576)";
            all.push_back({name, file, bytes, why});
        }
        return all;
    }();
    return cases;
}

// Runs `load` (a step that loads one stored file) and reports what a user sees of it: every line
// the program printed, its own through the logger and any a library wrote straight to the
// process's standard error, and the time and memory it took, as
//   "LOGGED\n--\nRAW\n--\nMS MB\n".
template <class Load>
std::string loadReport(Load load) {
    std::fflush(stderr);
    char rawPath[] = "/tmp/kavel-raw-stderr-XXXXXX";
    const int raw = mkstemp(rawPath);
    const int savedErr = dup(2);
    dup2(raw, 2);
    std::string logged;
    double ms = 0, mb = 0;
    {
        LogCapture log;
        const PeakMemory peak;
        const auto start = std::chrono::steady_clock::now();
        load();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        mb = peak.growthMegabytes();
        logged = log.standardError() + log.standardOutput();
    }
    std::fflush(stderr);
    dup2(savedErr, 2);
    close(savedErr);
    std::string rawText;
    lseek(raw, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(raw, buffer, sizeof buffer)) > 0;) rawText.append(buffer, static_cast<size_t>(n));
    close(raw);
    unlink(rawPath);
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.2f %.1f", ms, mb);
    return logged + "--\n" + rawText + "--\n" + figures + "\n";
}
