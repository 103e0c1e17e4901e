#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FixtureFiles.h"
#include "FreeImageBytes.h"
#include "LogCapture.h"
#include "ProcessMemory.h"
#include "ScratchData.h"
#include "TileImages.h"
#include "ofMain.h"
#include "ofGlyphAtlas.h"
#include "ofRecordingRenderer.h"

namespace {

std::string bigEndian(uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string littleEndian(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

uint32_t pngCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    return bigEndian(data.size(), 4) + type + data + bigEndian(pngCrc(type + data), 4);
}

// A zlib stream of one stored (uncompressed) block, as PNG pixel data must be; up to 65535 bytes.
std::string zlibStored(const std::string& data) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return std::string("\x78\x01\x01", 3) + littleEndian(data.size(), 2) + littleEndian(~data.size() & 0xFFFF, 2) +
           data + bigEndian(b << 16 | a, 4);
}

// A PNG written by hand (so that it checks the loader's row order without relying on our own
// writer): 8 bits a sample, `rows` holding each row's samples, top row first; colour type 2 is
// RGB, 0 grey.
std::string handWrittenPng(unsigned width, unsigned height, unsigned colourType, const std::vector<std::string>& rows) {
    std::string filtered;
    for (const std::string& row : rows) filtered += '\0' + row;  // filter type 0: the samples as they are
    const std::string header = bigEndian(width, 4) + bigEndian(height, 4) + '\x08' + char(colourType) + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStored(filtered)) +
           pngChunk("IEND", "");
}

// A 2 × 2 RGB image: red, green on the top row; blue, white below.
const std::string kTwoByTwo = handWrittenPng(
    2, 2, 2, {std::string("\xFF\0\0\0\xFF\0", 6), std::string("\0\0\xFF\xFF\xFF\xFF", 6)});
// A 3 × 1 grey image: black, mid grey, white.
const std::string kGreyRow = handWrittenPng(3, 1, 0, {std::string("\0\x80\xFF", 3)});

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
    data.write("tiny.png", kTwoByTwo);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.png"));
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
    data.write("grey.png", kGreyRow);
    ofImage image;
    ASSERT_TRUE(image.load(data.path("grey.png")));  // absolute paths load too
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
    data.write("misnamed.jpg", kTwoByTwo);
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
        {"text file", "notes.txt", true, "no pixels here", "is not an image format that can be read"},
        {"text named as a picture", "fake.png", true, "no pixels here", "is not an image format that can be read"},
        {"empty file", "empty.jpg", true, "", "is not an image format that can be read"},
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
    data.write("tiny.png", kTwoByTwo);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.png"));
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
    data.write("tiny.png", kTwoByTwo);
    ofImage image;
    ASSERT_TRUE(image.load("tiny.png"));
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
         "\"PATH\" is not an image format that can be read (a tile is a JPEG, PNG or WebP file)"},
        {"a JPEG cut short", jpeg.substr(0, jpeg.size() * 6 / 10), true,
         "\"PATH\" may be damaged: Premature end of JPEG file"},
        {"a JPEG cut inside its tables", jpeg.substr(0, 300), false,
         "could not decode \"PATH\": Premature end of JPEG file; "
         "Invalid JPEG file structure: missing SOS marker"},
        {"a JPEG cut before its frame header", jpeg.substr(0, 100), false,
         "\"PATH\" is not a JPEG (the JPEG data ends before its frame header)"},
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

// A downloaded body is decoded in memory by libjpeg alone: only a JPEG within a tile's limits
// that decodes without a word from libjpeg is one; anything else gives no pixels and says why.
TEST_F(ImageTest, MemoryDecodeTellsWhatKeepsTheBytesFromAWholeTile) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 256, "14/8536/5892");
    ofPixels pixels(4, 4, 3);
    ASSERT_TRUE(ofSaveImage(pixels, "whole.png"));
    const std::string notJpeg = "is not a JPEG (it does not begin with a JPEG start-of-image marker)";
    const std::string unended =
        "is incomplete or damaged (the JPEG data does not end with its end-of-image marker)";
    const auto tooLarge = [](const std::string& size) {
        return "is a JPEG of " + size + " pixels, larger than a tile may be (1024 on each side)";
    };
    // Halfway through the pixel data, which follows the scan header.
    const size_t middle = (jpeg.find("\xFF\xDA") + jpeg.size()) / 2;
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
        std::string trouble;
    } cases[] = {
        {"a whole JPEG", jpeg, true, ""},
        {"a PNG", data.read("whole.png"), false, notJpeg},
        {"a JPEG cut at 60 %", jpeg.substr(0, jpeg.size() * 6 / 10), false, unended},
        {"a JPEG without its last two bytes", jpeg.substr(0, jpeg.size() - 2), false, unended},
        {"a whole JPEG with bytes after its end", jpeg + "tail", false, "has 4 bytes after its end-of-image marker"},
        {"20 bytes of its data missing", jpeg.substr(0, middle) + jpeg.substr(middle + 20), false,
         "is incomplete or damaged (Corrupt JPEG data: 3 extraneous bytes before marker 0xd9)"},
        {"an error page", "<html>quota exceeded</html>", false, notJpeg},
        {"nothing", "", false, notJpeg},
        // A few hundred bytes each, whose frame header claims more than 150 M pixels.
        {"oom1.jpg", fixtureBytes("jpeg-claims/oom1.jpg"), false, tooLarge("39216 x 58152")},
        {"slow1.jpg", fixtureBytes("jpeg-claims/slow1.jpg"), false, tooLarge("39216 x 4136")},
        {"a JPEG without a frame header", "\xFF\xD8\xFF\xD9", false,
         "is not a JPEG (the JPEG data ends (end-of-image marker) before its frame header)"},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PeakMemory peak;
        ofImage image;
        std::string trouble = "left from before";
        EXPECT_EQ(image.loadFromMemory(c.bytes, trouble), c.decodes);
        EXPECT_EQ(image.isAllocated(), c.decodes);
        EXPECT_EQ(trouble, c.trouble);
        EXPECT_LT(peak.growthMegabytes(), 100);
    }
    EXPECT_EQ(quiet.standardError(), "");
}

}  // namespace

namespace {

// ---- files that hold metadata beside the image, made by hand ------------------------------------

// Exif data (a little-endian TIFF) whose IFD1 holds the JPEG `thumbnail`, as a camera writes it.
std::string exifHolding(const std::string& thumbnail) {
    const std::string orientation =
        littleEndian(0x112, 2) + littleEndian(3, 2) + littleEndian(1, 4) + littleEndian(1, 4);
    const uint64_t ifd1 = 8 + 2 + 12 + 4, at = ifd1 + 2 + 3 * 12 + 4;
    const std::string thumbnailEntries = littleEndian(0x103, 2) + littleEndian(3, 2) + littleEndian(1, 4) +
                                         littleEndian(6, 4) + littleEndian(0x201, 2) + littleEndian(4, 2) +
                                         littleEndian(1, 4) + littleEndian(at, 4) + littleEndian(0x202, 2) +
                                         littleEndian(4, 2) + littleEndian(1, 4) + littleEndian(thumbnail.size(), 4);
    return std::string("II*\0", 4) + littleEndian(8, 4) + littleEndian(1, 2) + orientation + littleEndian(ifd1, 4) +
           littleEndian(3, 2) + thumbnailEntries + littleEndian(0, 4) + thumbnail;
}

std::string tileOf16() { return tileJpegBytes(ofColor(9, 9, 9), 16); }
std::string oom1() { return fixtureBytes("jpeg-claims/oom1.jpg"); }

// A JPEG tile of 16 × 16 with Exif data (APP1, after the start marker) holding `thumbnail`.
std::string jpegHoldingThumbnail(const std::string& thumbnail) {
    const std::string jpeg = tileOf16(), exif = std::string("Exif\0\0", 6) + exifHolding(thumbnail);
    return jpeg.substr(0, 2) + "\xFF\xE1" + bigEndian(exif.size() + 2, 2) + exif + jpeg.substr(2);
}

std::string riffChunk(const std::string& name, const std::string& data) {
    return name + littleEndian(data.size(), 4) + data + std::string(data.size() % 2, '\0');
}

// The bytes FreeImage writes for a black picture of 16 × 16 in `format`.
std::string savedOf16(FREE_IMAGE_FORMAT format) {
    FreeImage_Initialise(FALSE);
    return freeImageSaved(format, FreeImage_Allocate(16, 16, 24), 0);
}

// FreeImage's WebP of 16 × 16 made extended (VP8X), with an EXIF chunk holding `thumbnail`.
std::string webpHolding(const std::string& thumbnail) {
    const std::string simple = savedOf16(FIF_WEBP);
    const std::string body = "WEBP" +
                             riffChunk("VP8X", littleEndian(0x08, 4) + littleEndian(15, 3) + littleEndian(15, 3)) +
                             simple.substr(12) + riffChunk("EXIF", std::string("Exif\0\0", 6) + exifHolding(thumbnail));
    return "RIFF" + littleEndian(body.size(), 4) + body;
}

// FreeImage's PNG of 16 × 16 with `count` zTXt chunks after its header, each `text` letters
// deflated (libpng keeps a text only up to its first zero byte).
std::string pngWithText(int count, unsigned text) {
    std::vector<BYTE> letters(text, 'a'), deflated(text + text / 100 + 64);
    const DWORD size =
        FreeImage_ZLibCompress(deflated.data(), static_cast<DWORD>(deflated.size()), letters.data(), text);
    const std::string chunk =
        pngChunk("zTXt", std::string("Comment\0\0", 9) + std::string(deflated.begin(), deflated.begin() + size));
    const std::string png = savedOf16(FIF_PNG);
    std::string chunks;
    for (int i = 0; i < count; ++i) chunks += chunk;
    return png.substr(0, 33) + chunks + png.substr(33);  // after the signature and IHDR
}

// ---- memory that cannot be had -----------------------------------------------------------------

// An image of 1024 × 1024 pixels, the largest a tile may be (4 MiB as RGBA), in an address space
// with 1 MiB to spare: each way of loading it says so in one line that names it, and the program
// goes on.
TEST_F(ImageTest, ImageWhoseMemoryCannotBeHadIsOneLineAndTheProgramGoesOn) {
    if (kAddressSanitizer) GTEST_SKIP() << "no address-space limit leaves AddressSanitizer room to run";
    const struct {
        const char* file;
        std::string line, trouble;  // "PATH" standing for the file's absolute path
    } cases[] = {
        {"large.jpg", "load(): \"PATH\" needs 4194304 bytes of memory that could not be had",
         "needs 4194304 bytes of memory that could not be had"},
        {"large.png", "load(): \"PATH\" needs 4194304 bytes of memory that could not be had",
         "is not a JPEG (it does not begin with a JPEG start-of-image marker)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeTileImage(data.path(c.file), ofColor(30, 90, 160), 1024));
        const std::string path = data.path(c.file), bytes = data.read(c.file);
        const auto underLimit = [] {
            const rlim_t limit = static_cast<rlim_t>(processStatusKilobytes("VmSize")) * 1024 + (size_t{1} << 20);
            const rlimit bound{limit, limit};
            if (setrlimit(RLIMIT_AS, &bound) != 0) return false;
            // Memory the earlier tests gave back stays in the heap and would hold the pixels without
            // a new mapping: take all of it in small pieces, chained through their first bytes, then
            // give back the last megabyte, room for the loader's small allocations but for no image.
            void* last = nullptr;
            for (void* piece; (piece = std::malloc(64 << 10)) != nullptr; last = piece) *static_cast<void**>(piece) = last;
            for (int i = 0; i < 16 && last; ++i) {
                void* previous = *static_cast<void**>(last);
                std::free(last);
                last = previous;
            }
            return true;
        };
        const std::optional<std::string> text = inChildProcess(60, underLimit, [&] {
            LogCapture log;
            ofImage image, pooled, fromMemory;
            const bool loaded = image.load(c.file);
            std::vector<std::string> errors;
            ofPixelPool pool;
            const bool loadedFromPool = pooled.loadDeferringErrors(path, errors, &pool);
            std::string trouble;
            const bool decoded = fromMemory.loadFromMemory(bytes, trouble);
            std::string report = log.standardError();
            for (const std::string& line : errors) report += "deferred: " + line + "\n";
            report += "from memory: " + trouble + "\n";
            if (loaded || loadedFromPool || decoded) report += "loaded\n";
            return report;
        });
        std::string line = c.line;
        line.replace(line.find("PATH"), 4, path);
        EXPECT_EQ(text.value_or("the child did not end normally"),
                  "[ error ] ofImage: " + line + "\ndeferred: " + line + "\nfrom memory: " + c.trouble + "\n");
    }
}

}  // namespace

namespace {

// ---- tiles read straight into their pixels give the bytes of the FreeImage decode ----------------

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

// What becomes of a file after FreeImage wrote it.
enum class Edit { None, Comment, Exif, CutShort, WithoutEndMarker };

// How the picture's samples are kept: as texturedBitmap makes them, 16 bits a channel, or a
// palette of its colours.
enum class Samples { Eight, Sixteen, Palette };

struct DecodeKind {
    const char* name;
    const char* file;
    int width, height;
    unsigned bitsPerPixel;
    int saveFlags;  // FreeImage's, for the format of the file's ending
    Edit edit = Edit::None;
    Samples samples = Samples::Eight;
};

FIBITMAP* withSamples(FIBITMAP* dib, Samples samples) {
    if (samples == Samples::Eight) return dib;
    FIBITMAP* converted = samples == Samples::Palette ? FreeImage_ColorQuantize(dib, FIQ_WUQUANT)
                          : FreeImage_GetBPP(dib) == 32 ? FreeImage_ConvertToRGBA16(dib)
                                                        : FreeImage_ConvertToRGB16(dib);
    FreeImage_Unload(dib);
    return converted;
}

// A comment or Exif data (a camera's, with a thumbnail) after the start-of-image marker, the
// last tenth cut off, or the end-of-image marker.
std::string edited(const std::string& bytes, Edit edit) {
    if (edit == Edit::Comment) return bytes.substr(0, 2) + std::string("\xFF\xFE\x00\x07kavel", 9) + bytes.substr(2);
    if (edit == Edit::Exif) {
        const std::string exif = std::string("Exif\0\0", 6) + exifHolding(tileOf16());
        return bytes.substr(0, 2) + "\xFF\xE1" + bigEndian(exif.size() + 2, 2) + exif + bytes.substr(2);
    }
    if (edit == Edit::CutShort) return bytes.substr(0, bytes.size() * 9 / 10);
    if (edit == Edit::WithoutEndMarker) return bytes.substr(0, bytes.size() - 2);
    return bytes;
}

class DecodedPixelsTest : public ImageTest, public ::testing::WithParamInterface<DecodeKind> {};

TEST_P(DecodedPixelsTest, AreTheBytesOfTheFreeImageDecode) {
    const DecodeKind& c = GetParam();
    FreeImage_Initialise(FALSE);
    FIBITMAP* dib = withSamples(texturedBitmap(c.width, c.height, c.bitsPerPixel), c.samples);
    const std::string path = data.path(c.file);
    const bool saved = FreeImage_Save(FreeImage_GetFIFFromFilename(path.c_str()), dib, path.c_str(), c.saveFlags);
    FreeImage_Unload(dib);
    ASSERT_TRUE(saved);
    data.write(c.file, edited(data.read(c.file), c.edit));
    std::vector<uint8_t> expected;
    {
        LogCapture quiet;  // FreeImage's complaints of a file cut short, outside a load
        expected = freeImageRgba(data.read(c.file));
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 4);
    const bool cut = c.edit == Edit::CutShort || c.edit == Edit::WithoutEndMarker;
    const std::string complaint = "Premature end of JPEG file";
    const std::string line = "load(): \"" + path + "\" may be damaged: " + complaint;

    LogCapture log;
    ofImage image;
    ASSERT_TRUE(image.load(c.file));
    std::vector<std::string> errors;
    ofPixelPool pool;
    ofImage pooled;
    ASSERT_TRUE(pooled.loadDeferringErrors(path, errors, &pool));
    // A download is a whole JPEG: the memory route gives the same pixels, and none of a cut one.
    const bool wholeJpeg = !cut && data.read(c.file).substr(0, 2) == "\xFF\xD8";
    std::string trouble;
    ofImage fromMemory;
    EXPECT_EQ(fromMemory.loadFromMemory(data.read(c.file), trouble), wholeJpeg) << trouble;
    EXPECT_EQ(log.standardError(), cut ? "[ error ] ofImage: " + line + "\n" : "");
    EXPECT_EQ(errors, cut ? std::vector<std::string>{line} : std::vector<std::string>{});
    std::vector<const ofImage*> loads = {&image, &pooled};
    if (wholeJpeg) loads.push_back(&fromMemory);
    for (const ofImage* loaded : loads) {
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
                      // Stored tiles of the kinds met, at the sizes of a tile and half of one.
                      DecodeKind{"baseline 4:2:0, half a tile", "baseline256.jpg", 256, 256, 24, JPEG_DEFAULT},
                      DecodeKind{"progressive, a tile", "progressive512.jpg", 512, 512, 24, JPEG_PROGRESSIVE},
                      DecodeKind{"grey, a tile", "grey512.jpg", 512, 512, 8, JPEG_DEFAULT},
                      DecodeKind{"4:4:4, half a tile", "fine256.jpg", 256, 256, 24, JPEG_SUBSAMPLING_444},
                      DecodeKind{"4:2:2, a tile", "wide512.jpg", 512, 512, 24, JPEG_SUBSAMPLING_422},
                      DecodeKind{"with a comment, a tile", "comment512.jpg", 512, 512, 24, JPEG_DEFAULT,
                                 Edit::Comment},
                      DecodeKind{"cut short, half a tile", "cut256.jpg", 256, 256, 24, JPEG_DEFAULT, Edit::CutShort},
                      DecodeKind{"progressive, cut short, a tile", "progressivecut512.jpg", 512, 512, 24,
                                 JPEG_PROGRESSIVE, Edit::CutShort},
                      DecodeKind{"progressive without its end-of-image marker, a tile", "progressivenoend512.jpg",
                                 512, 512, 24, JPEG_PROGRESSIVE, Edit::WithoutEndMarker},
                      DecodeKind{"4:4:4 progressive without its end-of-image marker", "finenoend.jpg", 128, 96,
                                 24, JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_444, Edit::WithoutEndMarker},
                      DecodeKind{"with Exif, a tile", "exif512.jpg", 512, 512, 24, JPEG_DEFAULT, Edit::Exif},
                      DecodeKind{"progressive with Exif", "progressiveexif.jpg", 256, 256, 24, JPEG_PROGRESSIVE,
                                 Edit::Exif},
                      DecodeKind{"PNG with alpha", "alpha.png", 40, 30, 32, PNG_DEFAULT},
                      DecodeKind{"PNG of 16-bit RGBA, a tile", "deep512.png", 512, 512, 32, PNG_DEFAULT, Edit::None,
                                 Samples::Sixteen},
                      DecodeKind{"PNG of 16-bit RGB", "deep.png", 33, 17, 24, PNG_DEFAULT, Edit::None, Samples::Sixteen},
                      DecodeKind{"PNG with a palette, a tile", "palette512.png", 512, 512, 24, PNG_DEFAULT, Edit::None,
                                 Samples::Palette},
                      DecodeKind{"PNG interlaced", "interlaced.png", 64, 40, 24, PNG_INTERLACED},
                      DecodeKind{"lossy WebP, a tile", "lossy512.webp", 512, 512, 24, WEBP_DEFAULT},
                      DecodeKind{"lossy WebP, odd size", "lossy.webp", 49, 41, 24, WEBP_DEFAULT},
                      DecodeKind{"PNG without alpha", "rgb.png", 41, 29, 24, PNG_DEFAULT},
                      DecodeKind{"grey PNG", "grey.png", 17, 9, 8, PNG_DEFAULT}),
    [](const ::testing::TestParamInfo<DecodeKind>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

// What a tile file holds beside its pixels reaches no decoder: a JPEG's Exif data (even a
// thumbnail that claims 39216 × 58152 pixels, 6.7 GB and 29 s when FreeImage read it), a PNG's
// compressed text, a WebP's EXIF chunk. Each loads its own pixels, as FreeImage decodes them,
// without a word; so does a PNG named as a JPEG.
TEST_F(ImageTest, WhatATileHoldsBesideItsPixelsIsNeverDecoded) {
    const struct {
        const char* file;
        std::string bytes;
        bool compare;  // with FreeImage's decode of the whole file (not of one that costs gigabytes)
    } cases[] = {
        {"thumbnail.jpg", jpegHoldingThumbnail(tileOf16()), true},
        {"huge-thumbnail.jpg", jpegHoldingThumbnail(oom1()), false},
        {"text.png", pngWithText(3, 1000), true},
        {"exif.webp", webpHolding(tileOf16()), true},
        {"png.jpg", kTwoByTwo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        data.write(c.file, c.bytes);
        const PeakMemory peak;
        LogCapture log;
        ofImage image;
        ASSERT_TRUE(image.load(c.file));
        EXPECT_EQ(log.standardError(), "");
        EXPECT_LT(peak.growthMegabytes(), 50);
        if (!c.compare) continue;
        std::vector<uint8_t> expected;
        {
            LogCapture quiet;
            expected = freeImageRgba(data.read(c.file));
        }
        auto pixels = pixelsOf(image);
        ASSERT_EQ(pixels->rgba.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels->rgba.data()));
    }
}

// The JPEG bytes FreeImage writes for a textured picture.
std::string savedJpeg(int width, int height, int saveFlags) {
    FreeImage_Initialise(FALSE);
    return freeImageSaved(FIF_JPEG, texturedBitmap(width, height, 24), saveFlags);
}

// A JPEG with a comment wherever it stands, or damaged (libjpeg decodes on past the damage, and
// past an error once every row is out): the pixels of FreeImage's decode, and its one line.
TEST_F(ImageTest, JpegWithCommentsOrDamageGivesThePixelsOfTheFreeImageDecode) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 64, "14/1/2");
    // Halfway through the pixel data, which follows the scan header.
    const size_t middle = (jpeg.find("\xFF\xDA") + jpeg.size()) / 2;
    const std::string before = jpeg.substr(0, middle), after = jpeg.substr(middle);
    const std::string premature = "Corrupt JPEG data: premature end of data segment";
    const std::string comment("\xFF\xFE\x00\x07kavel", 9);
    const std::string progressive = savedJpeg(64, 48, JPEG_PROGRESSIVE);
    const size_t secondScan = progressive.find("\xFF\xDA", progressive.find("\xFF\xDA") + 2);
    const struct {
        const char* name;
        std::string bytes;
        std::string line;  // after "[ error ] ofImage: load(): ", the path standing for PATH
    } cases[] = {
        {"a comment after the start marker", jpeg.substr(0, 2) + comment + jpeg.substr(2), ""},
        {"a comment between progressive scans",
         progressive.substr(0, secondScan) + comment + progressive.substr(secondScan), ""},
        {"a comment before the end-of-image marker", jpeg.substr(0, jpeg.size() - 2) + comment + "\xFF\xD9", ""},
        {"a restart marker amid the data", before + "\xFF\xD5" + after, "\"PATH\" may be damaged: " + premature},
        {"20 bytes of the data missing", before + after.substr(20), "\"PATH\" may be damaged: " + premature},
        {"an unknown marker amid the data", before + "\xFF\x99" + after,
         "\"PATH\" may be damaged: " + premature + "; Unsupported marker type 0x99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.write("tile.jpg", c.bytes);
        std::vector<uint8_t> expected;
        {
            LogCapture quiet;  // FreeImage's own complaints, outside a load
            expected = freeImageRgba(data.read("tile.jpg"));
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
