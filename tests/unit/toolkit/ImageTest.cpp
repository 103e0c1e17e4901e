#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScratchData.h"
#include "TileImages.h"
#include "ofMain.h"
#include "ofGlyphAtlas.h"
#include "ofRecordingRenderer.h"

namespace {

// A 2 × 2 plain-text RGB image: red, green on the top row; blue, white below. Written by hand,
// so it checks the loader's row order without relying on our own writer.
constexpr const char* kPortablePixmap = "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  255 255 255\n";
// A 3 × 1 grey image: black, mid grey, white.
constexpr const char* kPortableGreymap = "P2\n3 1\n255\n0 128 255\n";

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // The pixels an image draws with, from the primitive its draw submits.
    std::shared_ptr<const ofImageData> pixelsOf(const ofImage& image) {
        recorder->clear();
        image.draw(0, 0, 1, 1);
        auto images = recorder->ofKind(ofPrimitiveKind::Image);
        return images.empty() ? nullptr : images[0]->image;
    }

    ScratchData data;
    std::shared_ptr<ofRecordingRenderer> recorder;
};

ofColor pixelAt(const ofImageData& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return ofColor(p[0], p[1], p[2], p[3]);
}

void expectNear(const ofColor& got, const ofColor& want, int tolerance) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << "red " << int(got.r);
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << "green " << int(got.g);
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << "blue " << int(got.b);
    EXPECT_EQ(got.a, want.a);
}

TEST_F(ImageTest, LoadsAHandWrittenImageTopRowFirst) {
    data.write("tiny.ppm", kPortablePixmap);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.ppm"));
    EXPECT_TRUE(image.isAllocated());
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 2);
    auto pixels = pixelsOf(image);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->rgba.size(), 16u);
    EXPECT_EQ(pixelAt(*pixels, 0, 0), ofColor(255, 0, 0));
    EXPECT_EQ(pixelAt(*pixels, 1, 0), ofColor(0, 255, 0));
    EXPECT_EQ(pixelAt(*pixels, 0, 1), ofColor(0, 0, 255));
    EXPECT_EQ(pixelAt(*pixels, 1, 1), ofColor(255, 255, 255));
}

TEST_F(ImageTest, GreyImagesBecomeOpaqueRgba) {
    data.write("grey.pgm", kPortableGreymap);
    ofImage image;
    ASSERT_TRUE(image.load(data.path("grey.pgm")));  // absolute paths load too
    auto pixels = pixelsOf(image);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixelAt(*pixels, 0, 0), ofColor(0, 0, 0));
    EXPECT_EQ(pixelAt(*pixels, 1, 0), ofColor(128, 128, 128));
    EXPECT_EQ(pixelAt(*pixels, 2, 0), ofColor(255, 255, 255));
}

TEST_F(ImageTest, PngKeepsEveryPixelAndItsAlpha) {
    ofPixels written(3, 2, 4);
    const ofColor colours[6] = {{255, 0, 0, 255},    {0, 255, 0, 128}, {0, 0, 255, 0},
                                {10, 20, 30, 40}, {200, 100, 50, 255}, {1, 2, 3, 4}};
    for (int i = 0; i < 6; ++i) {
        uint8_t* p = written.getData() + i * 4;
        p[0] = colours[i].r;
        p[1] = colours[i].g;
        p[2] = colours[i].b;
        p[3] = colours[i].a;
    }
    ASSERT_TRUE(ofSaveImage(written, "written.png"));
    ofImage image;
    ASSERT_TRUE(image.load("written.png"));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    auto pixels = pixelsOf(image);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixelAt(*pixels, i % 3, i / 3), colours[i]) << "pixel " << i;
}

// A map tile is a JPEG: lossy, so the colours are compared with a tolerance, but the upper half
// must stay red and the lower half blue.
TEST_F(ImageTest, JpegLoadsWithItsRowsTopDown) {
    ofPixels written(16, 16, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = written.getData() + (y * 16 + x) * 3;
            p[0] = y < 8 ? 255 : 0;
            p[2] = y < 8 ? 0 : 255;
        }
    ASSERT_TRUE(ofSaveImage(written, "mapTiles/tile.jpg"));
    ofImage image;
    ASSERT_TRUE(image.load("mapTiles/tile.jpg"));
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 16);
    auto pixels = pixelsOf(image);
    ASSERT_NE(pixels, nullptr);
    expectNear(pixelAt(*pixels, 3, 2), ofColor(255, 0, 0), 24);
    expectNear(pixelAt(*pixels, 12, 13), ofColor(0, 0, 255), 24);
}

TEST_F(ImageTest, FormatIsTakenFromTheContentsNotTheName) {
    data.write("misnamed.jpg", kPortablePixmap);
    ofImage image;
    ASSERT_TRUE(image.load("misnamed.jpg"));
    EXPECT_EQ(image.getWidth(), 2);
}

struct FailedImage {
    const char* name;
    const char* path;
    bool written;
    std::string contents;
    const char* logged;
};

TEST_F(ImageTest, FailedLoadLogsThePathAndLeavesTheImageUnallocated) {
    ofPixels pixels(8, 8, 3);
    ASSERT_TRUE(ofSaveImage(pixels, "good.png"));
    std::string png = data.read("good.png");
    const FailedImage cases[] = {
        {"missing file", "absent.png", false, "", "couldn't find image"},
        {"a folder", "mapTiles", false, "", "couldn't find image"},
        {"text file", "notes.txt", true, "no pixels here", "not an image"},
        {"text named as a picture", "fake.png", true, "no pixels here", "could not decode"},
        {"empty file", "empty.jpg", true, "", "could not decode"},
        {"truncated png", "cut.png", true, png.substr(0, png.size() / 2), "could not decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written) data.write(c.path, c.contents);
        ofImage image;
        ASSERT_TRUE(image.load("good.png"));  // a failed load also drops what was loaded before
        LogCapture errors;
        EXPECT_FALSE(image.load(c.path));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        std::string log = errors.standardError();
        EXPECT_NE(log.find("[ error ] ofImage: load(): "), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find(data.path(c.path)), std::string::npos) << log;
        EXPECT_EQ(pixelsOf(image), nullptr) << "an unallocated image draws nothing";
    }
}

TEST_F(ImageTest, DrawSubmitsTheTintedCornersUnderTheCurrentTransform) {
    data.write("tiny.ppm", kPortablePixmap);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.ppm"));
    ofImage copy = image;
    ofSetColor(255, 0, 0, 128);
    ofPushMatrix();
    ofTranslate(10, 20);
    ofScale(2, 2);
    copy.draw(1, 2, 30, 40);
    ofPopMatrix();
    auto images = recorder->ofKind(ofPrimitiveKind::Image);
    ASSERT_EQ(images.size(), 1u);
    const ofPrimitive& p = *images[0];
    EXPECT_EQ(p.color, ofColor(255, 0, 0, 128));
    ASSERT_EQ(p.points.size(), 4u);
    EXPECT_EQ(p.points[0], glm::vec2(12, 24));   // top left
    EXPECT_EQ(p.points[1], glm::vec2(72, 24));   // top right
    EXPECT_EQ(p.points[2], glm::vec2(72, 104));  // bottom right
    EXPECT_EQ(p.points[3], glm::vec2(12, 104));  // bottom left
    EXPECT_EQ(p.image, pixelsOf(image)) << "copies share the pixels";
    EXPECT_EQ(p.layer, -1);
}

TEST_F(ImageTest, ClearedImageDrawsNothing) {
    data.write("tiny.ppm", kPortablePixmap);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.ppm"));
    image.clear();
    EXPECT_FALSE(image.isAllocated());
    image.draw(0, 0, 10, 10);
    EXPECT_TRUE(recorder->ofKind(ofPrimitiveKind::Image).empty());
}

struct FailedSave {
    const char* name;
    ofPixels pixels;
    const char* path;
};

TEST_F(ImageTest, SaveRefusesWhatItCannotWriteWithALoggedError) {
    const FailedSave cases[] = {
        {"no pixels", ofPixels(), "none.png"},
        {"one channel", ofPixels(2, 2, 1), "grey.png"},
        {"unknown ending", ofPixels(2, 2, 3), "picture.unknown"},
        {"missing folder", ofPixels(2, 2, 3), "no/such/folder/picture.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture errors;
        EXPECT_FALSE(ofSaveImage(c.pixels, c.path));
        EXPECT_NE(errors.standardError().find("[ error ] ofImage: ofSaveImage(): "), std::string::npos) << errors.standardError();
    }
}

TEST_F(ImageTest, RgbaPixelsSaveAsJpegWithoutTheirAlpha) {
    ofPixels pixels(4, 4, 4);
    for (int i = 0; i < 16; ++i) {
        pixels.getData()[i * 4 + 1] = 255;  // green
        pixels.getData()[i * 4 + 3] = 100;
    }
    ASSERT_TRUE(ofSaveImage(pixels, "green.jpg"));
    ofImage image;
    ASSERT_TRUE(image.load("green.jpg"));
    expectNear(pixelAt(*pixelsOf(image), 1, 1), ofColor(0, 255, 0), 24);
}

TEST(PixelsTest, ReadsColoursAndAnswersOutsideWithTransparentBlack) {
    ofPixels pixels(2, 1, 3);
    pixels.getData()[3] = 7;
    pixels.getData()[4] = 8;
    pixels.getData()[5] = 9;
    EXPECT_EQ(pixels.getColor(1, 0), ofColor(7, 8, 9));
    EXPECT_EQ(pixels.getColor(0, 0), ofColor(0, 0, 0));
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 1}, {0, -1}}) EXPECT_EQ(pixels.getColor(x, y), ofColor(0, 0, 0, 0));

    ofPixels negative(-3, 4, 3);
    EXPECT_EQ(negative.getWidth(), 0);
    EXPECT_EQ(negative.getColor(0, 0), ofColor(0, 0, 0, 0));
}

}  // namespace

namespace {

std::vector<unsigned> releasedTextures;
void recordRelease(unsigned texture) { releasedTextures.push_back(texture); }

// The texture the renderer made for an image goes back when the last copy of the image does,
// as when a tile of the map cache is replaced; an image never drawn has none to give back.
TEST_F(ImageTest, TextureIsReleasedWithTheLastCopyOfTheImage) {
    ASSERT_TRUE(ofSaveImage(ofPixels(4, 4, 3), data.path("tile.png")));
    auto* const previousHook = ofReleaseTextureHook;
    ofReleaseTextureHook = recordRelease;
    releasedTextures.clear();
    {
        ofImage image, copy;
        ASSERT_TRUE(image.load(data.path("tile.png")));
        pixelsOf(image)->texture = 77;  // as the OpenGL renderer does on the first draw
        recorder->clear();
        copy = image;
        image.clear();
        EXPECT_TRUE(releasedTextures.empty());
        ofImage never;
        ASSERT_TRUE(never.load(data.path("tile.png")));
    }
    ofReleaseTextureHook = previousHook;
    EXPECT_EQ(releasedTextures, std::vector<unsigned>{77});
}

TEST_F(ImageTest, DeferredErrorsAreTheLinesALoadWouldLog) {
    data.write("broken.jpg", "not an image at all");
    std::vector<std::string> deferred;
    LogCapture quiet;
    ofImage image;
    EXPECT_FALSE(image.loadDeferringErrors(data.path("broken.jpg"), deferred));
    EXPECT_EQ(quiet.standardError(), "");
    ASSERT_FALSE(deferred.empty());
    std::string expected;
    for (const std::string& line : deferred) expected += "[ error ] ofImage: " + line + "\n";
    LogCapture logged;
    EXPECT_FALSE(image.load(data.path("broken.jpg")));
    EXPECT_EQ(logged.standardError(), expected);
}

// The decoder's complaint appears once, in the one line that names the file, whether the file
// fails or still decodes (a JPEG cut short decodes, its missing part grey).
TEST_F(ImageTest, FileTroubleIsOneLineWithTheFileName) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 256, "14/8536/5892");
    const struct {
        const char* name;
        std::string contents;
        bool loads;
        std::string line;  // after "[ error ] ofImage: load(): ", the path standing for PATH
    } cases[] = {
        {"text named as a JPEG", "<html>not a tile</html>", false,
         "could not decode \"PATH\": FreeImage (JPEG): Not a JPEG file: starts with 0x3c 0x68"},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() * 6 / 10), true,
         "\"PATH\" may be damaged: FreeImage (JPEG): Premature end of JPEG file"},
        {"a JPEG cut inside its tables", jpeg.substr(0, 300), false,
         "could not decode \"PATH\": FreeImage (JPEG): Premature end of JPEG file; "
         "FreeImage (JPEG): Invalid JPEG file structure: missing SOS marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.write("tile.jpg", c.contents);
        std::string line = "[ error ] ofImage: load(): " + c.line + "\n";
        line.replace(line.find("PATH"), 4, data.path("tile.jpg"));
        LogCapture log;
        ofImage image;
        EXPECT_EQ(image.load("tile.jpg"), c.loads);
        EXPECT_EQ(log.standardError(), line);
    }
}

// A downloaded body is decoded in memory; only a clean decode that, for a JPEG, reaches the
// end-of-image marker counts as whole.
TEST_F(ImageTest, MemoryDecodeTellsWhatKeepsTheBytesFromAWholeImage) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 256, "14/8536/5892");
    ofPixels pixels(4, 4, 3);
    ASSERT_TRUE(ofSaveImage(pixels, "whole.png"));
    const std::string endMarker = "the JPEG data does not end with its end-of-image marker";
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
        std::string trouble;
    } cases[] = {
        {"a whole JPEG", jpeg, true, ""},
        {"a whole PNG", data.read("whole.png"), true, ""},
        {"a JPEG cut at 60 %", jpeg.substr(0, jpeg.size() * 6 / 10), true,
         "FreeImage (JPEG): Premature end of JPEG file; " + endMarker},
        {"a JPEG without its last two bytes", jpeg.substr(0, jpeg.size() - 2), true,
         "FreeImage (JPEG): Premature end of JPEG file; " + endMarker},
        {"a whole JPEG with bytes after its end", jpeg + "tail", true, endMarker},
        {"an error page", "<html>quota exceeded</html>", false, "no image format recognised in its first bytes"},
        {"nothing", "", false, "no bytes"},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofImage image;
        std::string trouble = "left from before";
        EXPECT_EQ(image.loadFromMemory(c.bytes, trouble), c.decodes);
        EXPECT_EQ(image.isAllocated(), c.decodes);
        EXPECT_EQ(trouble, c.trouble);
    }
    EXPECT_EQ(quiet.standardError(), "");
}

}  // namespace

namespace {

// A TARGA header that claims 56064 × 17152 pixels (3.8 GB as RGBA), as the tile fuzzer found it.
TEST_F(ImageTest, FileThatClaimsAnAbsurdSizeIsRefusedBeforeItsPixelsAreRead) {
    data.write("huge.jpg", std::string("\x60\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00\xff\x00\xdb\x00\x43\x08\x06\x06\x07\x06\x05\x08\x07\x07\x07\x09\x28\x5b\x37\x29\x2c\x7a\x30\x31\x34\x34\x34\x32\xd6\x7f\xff\x74\xd9", 44));
    LogCapture log;
    ofImage image;
    EXPECT_FALSE(image.load("huge.jpg"));
    EXPECT_FALSE(image.isAllocated());
    EXPECT_NE(log.standardError().find("claims more than 67108864 pixels"), std::string::npos) << log.standardError();
}

}  // namespace

namespace {

// ---- JPEGs read straight into their pixels give the bytes of the FreeImage decode ----------------

// The pixels as the loader made them when every file went through FreeImage: its decode with
// default flags, anything but 24 or 32 bits turned into 32, rows flipped to top down, BGR(A) to
// RGBA.
std::vector<uint8_t> freeImageRgba(const std::string& path) {
    FIBITMAP* dib = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    if (!dib) return {};
    const unsigned bpp = FreeImage_GetBPP(dib);
    if ((bpp != 24 && bpp != 32) || FreeImage_GetColorType(dib) == FIC_PALETTE) {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(dib);
        FreeImage_Unload(dib);
        dib = converted;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(dib)), height = static_cast<int>(FreeImage_GetHeight(dib));
    const int step = static_cast<int>(FreeImage_GetBPP(dib)) / 8;
    std::vector<uint8_t> rgba;
    for (int y = height - 1; y >= 0; --y) {
        const BYTE* p = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x, p += step)
            rgba.insert(rgba.end(),
                        {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], step == 4 ? p[FI_RGBA_ALPHA] : BYTE{255}});
    }
    FreeImage_Unload(dib);
    return rgba;
}

// A picture with grain and edges, as a satellite tile has, so that the decoder's every stage has
// work: 8 bits (grey), 24 or 32 (with alpha).
FIBITMAP* texturedBitmap(int width, int height, unsigned bitsPerPixel) {
    FIBITMAP* dib = FreeImage_Allocate(width, height, static_cast<int>(bitsPerPixel), FI_RGBA_RED_MASK,
                                       FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 26);
            const BYTE values[4] = {static_cast<BYTE>(x * 5 + grain), static_cast<BYTE>(y * 3 + (x / 7) * 40),
                                    static_cast<BYTE>((x ^ y) * 2 + grain), static_cast<BYTE>(x * 255 / width)};
            for (unsigned c = 0; c < bitsPerPixel / 8; ++c) p[x * (bitsPerPixel / 8) + c] = values[c];
        }
    }
    return dib;
}

struct DecodeKind {
    const char* name;
    const char* file;
    int width, height;
    unsigned bitsPerPixel;
    int saveFlags;  // FreeImage's, for the format of the file's ending
};

class DecodedPixelsTest : public ImageTest, public ::testing::WithParamInterface<DecodeKind> {};

TEST_P(DecodedPixelsTest, AreTheBytesOfTheFreeImageDecode) {
    const DecodeKind& c = GetParam();
    FreeImage_Initialise(FALSE);
    FIBITMAP* dib = texturedBitmap(c.width, c.height, c.bitsPerPixel);
    const std::string path = data.path(c.file);
    const bool saved = FreeImage_Save(FreeImage_GetFIFFromFilename(path.c_str()), dib, path.c_str(), c.saveFlags);
    FreeImage_Unload(dib);
    ASSERT_TRUE(saved);
    const std::vector<uint8_t> expected = freeImageRgba(path);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 4);

    LogCapture log;
    ofImage image;
    ASSERT_TRUE(image.load(c.file));
    std::vector<std::string> errors;
    ofPixelPool pool;
    ofImage pooled;
    ASSERT_TRUE(pooled.loadDeferringErrors(path, errors, &pool));
    std::string trouble;
    ofImage fromMemory;
    ASSERT_TRUE(fromMemory.loadFromMemory(data.read(c.file), trouble));
    EXPECT_EQ(log.standardError(), "");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(trouble, "");
    for (const ofImage* loaded : {&image, &pooled, &fromMemory}) {
        auto pixels = pixelsOf(*loaded);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, c.width);
        EXPECT_EQ(pixels->height, c.height);
        ASSERT_EQ(pixels->rgba.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels->rgba.data()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DecodedPixelsTest,
    ::testing::Values(DecodeKind{"baseline 4:2:0, as the tiles", "baseline.jpg", 512, 512, 24, JPEG_DEFAULT},
                      DecodeKind{"progressive", "progressive.jpg", 256, 256, 24, JPEG_PROGRESSIVE},
                      DecodeKind{"grey", "grey.jpg", 64, 48, 8, JPEG_DEFAULT},
                      DecodeKind{"odd size, 4:2:0", "odd.jpg", 37, 23, 24, JPEG_DEFAULT},
                      DecodeKind{"one pixel", "dot.jpg", 1, 1, 24, JPEG_DEFAULT},
                      DecodeKind{"4:4:4, best quality", "fine.jpg", 33, 65, 24,
                                 JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444},
                      DecodeKind{"4:2:2, progressive, odd size", "wide.jpg", 129, 31, 24,
                                 JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_422},
                      DecodeKind{"PNG with alpha", "alpha.png", 40, 30, 32, PNG_DEFAULT},
                      DecodeKind{"PNG without alpha", "rgb.png", 41, 29, 24, PNG_DEFAULT},
                      DecodeKind{"grey PNG", "grey.png", 17, 9, 8, PNG_DEFAULT}),
    [](const ::testing::TestParamInfo<DecodeKind>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

// A JPEG that FreeImage reads more of (a comment) or complains of (damaged data, where it may go
// on after an error that stops libjpeg) still goes through FreeImage: its pixels, its one line.
TEST_F(ImageTest, JpegThatFreeImageReadsMoreOfGoesThroughFreeImage) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 64, "14/1/2");
    // Halfway through the pixel data, which follows the scan header.
    const size_t middle = (jpeg.find("\xFF\xDA") + jpeg.size()) / 2;
    const std::string before = jpeg.substr(0, middle), after = jpeg.substr(middle);
    const std::string premature = "FreeImage (JPEG): Corrupt JPEG data: premature end of data segment";
    const struct {
        const char* name;
        std::string bytes;
        std::string line;  // after "[ error ] ofImage: load(): ", the path standing for PATH
    } cases[] = {
        {"a comment after the start marker",
         jpeg.substr(0, 2) + std::string("\xFF\xFE\x00\x07kavel", 9) + jpeg.substr(2), ""},
        {"a restart marker amid the data", before + "\xFF\xD5" + after, "\"PATH\" may be damaged: " + premature},
        {"20 bytes of the data missing", before + after.substr(20), "\"PATH\" may be damaged: " + premature},
        {"an unknown marker amid the data", before + "\xFF\x99" + after,
         "\"PATH\" may be damaged: " + premature + "; FreeImage (JPEG): Unsupported marker type 0x99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.write("tile.jpg", c.bytes);
        std::vector<uint8_t> expected;
        {
            LogCapture quiet;  // FreeImage's own complaints, outside a load
            expected = freeImageRgba(data.path("tile.jpg"));
        }
        std::string line = c.line.empty() ? "" : "[ error ] ofImage: load(): " + c.line + "\n";
        if (!line.empty()) line.replace(line.find("PATH"), 4, data.path("tile.jpg"));
        LogCapture log;
        ofImage image;
        ASSERT_TRUE(image.load("tile.jpg"));
        EXPECT_EQ(log.standardError(), line);
        auto pixels = pixelsOf(image);
        ASSERT_EQ(pixels->rgba.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels->rgba.data()));
    }
}

// ---- the pool's blocks ------------------------------------------------------------------------

bool mapped(const void* address) {
    const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void*>(page), 1, &resident) == 0 || errno != ENOMEM;
}

// Pixels cut from a block outlive the pool; the block goes back with the last of them.
TEST(PixelPoolTest, BlockIsGivenBackWithTheLastPixelsCutFromIt) {
    auto pool = std::make_unique<ofPixelPool>();
    ofPixelBytes first = pool->take(1 << 20), second = pool->take(100);
    ASSERT_EQ(first.size(), 1u << 20);
    ASSERT_EQ(second.size(), 100u);
    EXPECT_GE(second.data(), first.data() + first.size()) << "parts of a block do not overlap";
    first[0] = 1;
    second[99] = 2;
    const uint8_t* const block = first.data();
    pool.reset();
    EXPECT_EQ(second[99], 2) << "the pixels keep their block";
    ofPixelBytes copy = second;
    first = ofPixelBytes();
    second = ofPixelBytes();
    EXPECT_TRUE(mapped(block));
    copy = ofPixelBytes();
    EXPECT_FALSE(mapped(block)) << "the block went with the last pixels in it";
}

// Far more than a tile is an allocation of its own, not the end of a block.
TEST(PixelPoolTest, WhatNoBlockHoldsIsAllocatedOnItsOwn) {
    ofPixelPool pool;
    ofPixelBytes small = pool.take(64), large = pool.take(size_t{40} << 20);
    large[(size_t{40} << 20) - 1] = 7;
    small[63] = 8;
    EXPECT_EQ(large[(size_t{40} << 20) - 1], 7);
    EXPECT_TRUE(pool.take(0).empty());
}

}  // namespace
