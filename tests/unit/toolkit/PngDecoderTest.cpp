// libpng's decode of PNG tiles into RGBA: the pixels FreeImage gave for every kind of PNG, its
// words for a damaged one, and no more of an image's data inflated than its rows need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FreeImageBytes.h"
#include "HostileTileFiles.h"
#include "ofPngDecoder.h"

namespace {

std::string be32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A palette of `entries` colours, and transparency for the first half of them; then opaque
// black up to `size` entries.
std::string paletteOf(int entries, int size = 0) {
    std::string colours, alphas;
    for (int i = 0; i < entries; ++i) {
        colours += {static_cast<char>(i * 37), static_cast<char>(255 - i * 11), static_cast<char>(i * 5 + 40)};
        if (i < entries / 2) alphas += static_cast<char>(i * 9);
    }
    colours.append(static_cast<size_t>(std::max(0, size - entries)) * 3, '\0');
    return pngChunk("PLTE", colours) + (alphas.empty() ? "" : pngChunk("tRNS", alphas));
}

struct Decoded {
    ofPngDecoding decoding;
    std::vector<uint8_t> rgba;
};

Decoded decode(const std::string& png) {
    Decoded out;
    out.decoding = ofDecodePng(png, [&](int width, int height) {
        out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xEE);
        return out.rgba.data();
    });
    return out;
}

// Every colour type at every bit depth it may have, with transparency and gamma, at sizes
// whose Adam7 passes are full, partial or empty: the bytes FreeImage's decode and conversion to
// 32 bits gave, without a word.
TEST(PngDecoderTest, EveryKindOfPngGivesThePixelsOfTheFreeImageDecode) {
    const std::string gamma = pngChunk("gAMA", be32(45455)), linear = pngChunk("gAMA", be32(100000));
    const struct {
        const char* name;
        int bitDepth, colourType;
        std::string beside;
        int mostIndex = 255;
    } kinds[] = {
        {"grey, 1 bit", 1, 0, ""},
        {"grey, 2 bits", 2, 0, ""},
        {"grey, 4 bits", 4, 0, ""},
        {"grey, 8 bits", 8, 0, ""},
        {"grey with one transparent value", 8, 0, pngChunk("tRNS", std::string("\0\x21", 2))},
        {"grey and alpha", 8, 4, ""},
        {"grey and alpha, 16 bits", 16, 4, ""},
        {"RGB", 8, 2, ""},
        {"RGB, 16 bits", 16, 2, ""},
        {"RGB with one transparent colour", 8, 2, pngChunk("tRNS", std::string("\0\x10\0\x20\0\x30", 6))},
        {"RGB with its file's gamma", 8, 2, gamma},
        {"RGB of linear gamma", 8, 2, linear},
        {"RGBA", 8, 6, ""},
        {"RGBA, 16 bits", 16, 6, ""},
        {"RGBA with its file's gamma", 8, 6, gamma},
        {"palette, 1 bit", 1, 3, paletteOf(2), 1},
        {"palette, 2 bits", 2, 3, paletteOf(4), 3},
        {"palette, 4 bits, of 11 colours", 4, 3, paletteOf(11), 10},
        {"palette, 8 bits", 8, 3, paletteOf(256), 255},
        {"palette with its file's gamma", 8, 3, gamma + paletteOf(200), 199},
        {"grey with its file's gamma", 8, 0, gamma},
    };
    const struct {
        int width, height;
    } sizes[] = {{37, 23}, {1, 1}, {3, 2}, {8, 9}};
    for (const auto& kind : kinds) {
        for (const auto& size : sizes) {
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + (interlaced ? ", interlaced" : ""));
                const std::string png = pngOfSamples(size.width, size.height, kind.bitDepth, kind.colourType,
                                                     interlaced, kind.beside, kind.mostIndex);
                const std::vector<uint8_t> expected = freeImageRgba(png);
                ASSERT_EQ(expected.size(), size_t(size.width) * size.height * 4);
                const Decoded decoded = decode(png);
                EXPECT_TRUE(decoded.decoding.decoded);
                EXPECT_EQ(decoded.decoding.complaints, std::vector<std::string>{});
                EXPECT_EQ(decoded.rgba, expected);
            }
        }
    }
}

// FreeImage gave a 16-bit grey PNG no 8-bit pixels of its own (the loader stretched the image's
// range over 0 to 255); each sample is now cut to its high byte, as the 16-bit colours are.
TEST(PngDecoderTest, SixteenBitGreyKeepsTheHighByteOfEachSample) {
    const std::string png = pngOfSamples(5, 3, 16, 0, false);
    const Decoded decoded = decode(png);
    ASSERT_TRUE(decoded.decoding.decoded);
    FreeImage_Initialise(FALSE);
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                            static_cast<DWORD>(png.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
    FreeImage_CloseMemory(memory);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(FreeImage_GetImageType(dib), FIT_UINT16);
    std::vector<uint8_t> expected;
    for (int y = 2; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(dib, y));
        for (int x = 0; x < 5; ++x) {
            const uint8_t high = static_cast<uint8_t>(row[x] >> 8);
            expected.insert(expected.end(), {high, high, high, 255});
        }
    }
    FreeImage_Unload(dib);
    EXPECT_EQ(decoded.rgba, expected);
}

// What libpng works around still gives every pixel: an index past a palette of 4 colours is
// opaque black, and an image whose data goes on past its rows has them all, the rest never
// inflated.
TEST(PngDecoderTest, DamageThatLibpngWorksAroundLeavesEveryPixel) {
    const Decoded pastThePalette = decode(pngOfSamples(16, 8, 8, 3, false, paletteOf(4), 255));
    ASSERT_TRUE(pastThePalette.decoding.decoded);
    EXPECT_EQ(pastThePalette.rgba, freeImageRgba(pngOfSamples(16, 8, 8, 3, false, paletteOf(4, 256), 255)));
    for (const int side : {1, 1024}) {
        SCOPED_TRACE(side);
        const Decoded goingOn = decode(pngGoingOnPastItsImage(side, size_t{2} << 20));
        ASSERT_TRUE(goingOn.decoding.decoded);
        std::vector<uint8_t> black(size_t(side) * side * 4, 0);
        for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
        EXPECT_TRUE(goingOn.rgba == black);
    }
}

// What libpng cannot decode gives no image and its words.
TEST(PngDecoderTest, PngThatEndsEarlyOrFailsItsChecksIsNoImage) {
    const std::string png = pngOfSamples(40, 30, 8, 2, false);
    const size_t data = png.find("IDAT");
    std::string badCrc = png;
    badCrc[png.size() - 13] ^= 0x01;  // the last byte of the image data's CRC
    const struct {
        const char* name;
        std::string bytes, words;
    } cases[] = {
        {"cut in its image data", png.substr(0, data + 40), "the PNG data ends before its last row"},
        {"cut before its image data", png.substr(0, data - 4), "the PNG data ends before its last row"},
        {"its image data's CRC wrong", badCrc, "IDAT: CRC error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decode(c.bytes);
        EXPECT_FALSE(decoded.decoding.decoded);
        EXPECT_EQ(decoded.decoding.complaints, std::vector<std::string>{c.words});
    }
}

}  // namespace
