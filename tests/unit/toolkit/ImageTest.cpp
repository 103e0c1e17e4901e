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

#include "FixtureFiles.h"
#include "LogCapture.h"
#include "ProcessMemory.h"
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
        {"a JPEG cut before its frame header", jpeg.substr(0, 100), false,
         "could not decode \"PATH\": the JPEG data ends before its frame header"},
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
    const std::string notJpeg = "it is not a JPEG (it does not begin with a JPEG start-of-image marker)";
    const std::string unended =
        "it is incomplete or damaged (the JPEG data does not end with its end-of-image marker)";
    const auto tooLarge = [](const std::string& size) {
        return "it is a JPEG of " + size + " pixels, larger than a tile may be (1024 on each side)";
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
        {"a whole JPEG with bytes after its end", jpeg + "tail", false, "it has 4 bytes after its end-of-image marker"},
        {"20 bytes of its data missing", jpeg.substr(0, middle) + jpeg.substr(middle + 20), false,
         "Corrupt JPEG data: 3 extraneous bytes before marker 0xd9"},
        {"an error page", "<html>quota exceeded</html>", false, notJpeg},
        {"nothing", "", false, notJpeg},
        // A few hundred bytes each, whose frame header claims more than 150 M pixels.
        {"oom1.jpg", fixtureBytes("jpeg-claims/oom1.jpg"), false, tooLarge("39216 x 58152")},
        {"slow1.jpg", fixtureBytes("jpeg-claims/slow1.jpg"), false, tooLarge("39216 x 4136")},
        {"a JPEG without a frame header", "\xFF\xD8\xFF\xD9", false,
         "it is not a JPEG (the JPEG data ends (end-of-image marker) before its frame header)"},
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

// ---- files of the formats FreeImage sizes only by decoding, made by hand -----------------------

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

// The pixel data of a file made here: all of it for a small image, a token for a claim.
std::string someData(uint64_t bytes) { return std::string(std::min<uint64_t>(bytes, 64), '\x55'); }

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

// A GIF whose first image (after a comment) claims width × height on a logical screen of 16 × 16.
std::string gifClaiming(unsigned width, unsigned height) {
    const std::string palette("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9), comment("\x21\xFE\x03\x61\x62\x63\x00", 7);
    return "GIF89a" + littleEndian(16, 2) + littleEndian(16, 2) + palette + comment + "," + littleEndian(0, 4) +
           littleEndian(width, 2) + littleEndian(height, 2) + std::string("\x00\x02\x02\x4C\x01\x00;", 7);
}

std::string sgiClaiming(unsigned width, unsigned height) {
    std::string header = bigEndian(474, 2) + std::string("\x00\x01", 2) + bigEndian(3, 2) + bigEndian(width, 2) +
                         bigEndian(height, 2) + bigEndian(3, 2) + bigEndian(0, 4) + bigEndian(255, 4);
    header.resize(512, '\0');
    return header + someData(uint64_t{width} * height * 3);
}

std::string ddsClaiming(unsigned width, unsigned height) {
    const std::string pixelFormat = littleEndian(32, 4) + littleEndian(0x41, 4) + littleEndian(0, 4) +
                                    littleEndian(32, 4) + littleEndian(0xFF0000, 4) + littleEndian(0xFF00, 4) +
                                    littleEndian(0xFF, 4) + littleEndian(0xFF000000, 4);
    return "DDS " + littleEndian(124, 4) + littleEndian(0x100F, 4) + littleEndian(height, 4) + littleEndian(width, 4) +
           littleEndian(uint64_t{width} * 4, 4) + std::string(52, '\0') + pixelFormat + littleEndian(0x1000, 4) +
           std::string(16, '\0') + someData(uint64_t{width} * height * 4);
}

std::string xbmClaiming(unsigned width, unsigned height) {
    std::string bits;
    for (uint64_t i = 0; i < std::min<uint64_t>(uint64_t{(width + 7) / 8} * height, 16); ++i) bits += "0x55, ";
    return "#define claim_width " + std::to_string(width) + "\n#define claim_height " + std::to_string(height) +
           "\nstatic char claim_bits[] = {\n" + bits + "};\n";
}

std::string wbmpNumber(unsigned value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    for (value >>= 7; value; value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

std::string wbmpClaiming(unsigned width, unsigned height) {
    return std::string("\x00\x00", 2) + wbmpNumber(width) + wbmpNumber(height) +
           someData(uint64_t{(width + 7) / 8} * height);
}

// One bit plane, uncompressed: rows of whole 16-bit words.
std::string iffClaiming(unsigned width, unsigned height) {
    const std::string header = bigEndian(width, 2) + bigEndian(height, 2) + bigEndian(0, 4) +
                               std::string("\x01\x00\x00\x00", 4) + bigEndian(0, 2) + "\x01\x01" + bigEndian(width, 2) +
                               bigEndian(height, 2);
    const std::string body = someData(uint64_t{(width + 15) / 16} * 2 * height);
    const std::string form = "ILBM" + std::string("BMHD") + bigEndian(20, 4) + header + "CMAP" + bigEndian(6, 4) +
                             std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "BODY" + bigEndian(body.size(), 4) + body;
    return "FORM" + bigEndian(form.size(), 4) + form;
}

std::string j2kClaiming(unsigned width, unsigned height) {
    const std::string size = bigEndian(41, 2) + bigEndian(0, 2) + bigEndian(width, 4) + bigEndian(height, 4) +
                             bigEndian(0, 8) + bigEndian(width, 4) + bigEndian(height, 4) + bigEndian(0, 8) +
                             bigEndian(1, 2) + "\x07\x01\x01";
    const std::string coding = bigEndian(12, 2) + std::string("\x00\x00\x00\x01\x00\x05\x04\x04\x00\x01", 10);
    const std::string quantisation = bigEndian(19, 2) + std::string(17, '\x40');
    return std::string("\xFF\x4F\xFF\x51", 4) + size + "\xFF\x52" + coding + "\xFF\x5C" + quantisation +
           std::string("\xFF\x90\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x01\xFF\x93", 14) + someData(16) + "\xFF\xD9";
}

std::string jp2Box(const std::string& type, const std::string& data) {
    return bigEndian(data.size() + 8, 4) + type + data;
}

// The decoder refuses an image header (ihdr) whose size differs from the codestream's.
std::string jp2Claiming(unsigned width, unsigned height) {
    const std::string header = jp2Box("ihdr", bigEndian(height, 4) + bigEndian(width, 4) + bigEndian(1, 2) +
                                                  "\x07\x07" + std::string(2, '\0')) +
                               jp2Box("colr", std::string("\x01\x00\x00", 3) + bigEndian(17, 4));
    return jp2Box("jP  ", "\r\n\x87\n") + jp2Box("ftyp", "jp2 " + bigEndian(0, 4) + "jp2 ") + jp2Box("jp2h", header) +
           jp2Box("jp2c", j2kClaiming(width, height));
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

// A frame of 16 × 16 whose embedded PNG (RGB, a filter byte before each row) claims width × height.
std::string mngClaiming(unsigned width, unsigned height) {
    return "\x8AMNG\r\n\x1A\n" +
           pngChunk("MHDR", bigEndian(16, 4) + bigEndian(16, 4) + bigEndian(1, 4) + std::string(16, '\0')) +
           pngChunk("IHDR", bigEndian(width, 4) + bigEndian(height, 4) + std::string("\x08\x02\x00\x00\x00", 5)) +
           pngChunk("IDAT", zlibStored(std::string(std::min<uint64_t>((uint64_t{width} * 3 + 1) * height, 64), '\0'))) +
           pngChunk("IEND", "") + pngChunk("MEND", "");
}

// A JNG of 16 × 16 by its header (JHDR) around the JPEG `jpeg`: FreeImage sizes and decodes it
// by the JPEG's own frame, whatever the header says; the same JNG inside an MNG.
std::string jngChunks(const std::string& jpeg) {
    return pngChunk("JHDR", bigEndian(16, 4) + bigEndian(16, 4) + std::string("\x08\x08\x08\x00\x00\x00\x00\x00", 8)) +
           pngChunk("JDAT", jpeg) + pngChunk("IEND", "");
}
std::string jngHolding(const std::string& jpeg) { return "\x8BJNG\r\n\x1A\n" + jngChunks(jpeg); }
std::string mngHoldingJng(const std::string& jpeg) {
    return "\x8AMNG\r\n\x1A\n" +
           pngChunk("MHDR", bigEndian(16, 4) + bigEndian(16, 4) + bigEndian(1, 4) + std::string(16, '\0')) +
           jngChunks(jpeg) + pngChunk("MEND", "");
}
// Around the fixture oom1.jpg (39216 × 58152), whatever the size asked: 4.4 GB and 14 s each
// before FreeImage gave up, for its header read of the JNG too.
std::string jngClaiming(unsigned, unsigned) { return jngHolding(fixtureBytes("jpeg-claims/oom1.jpg")); }
std::string mngWithJngClaiming(unsigned, unsigned) { return mngHoldingJng(fixtureBytes("jpeg-claims/oom1.jpg")); }

struct ClaimingFile {
    const char* format;
    const char* file;
    std::string (*claiming)(unsigned width, unsigned height);
    bool knownInMemory;    // FreeImage tells the format from the bytes alone (a WBMP only by its name)
    bool refused = false;  // a format refused whatever its size
};

// A TARGA header, whatever the size asked, as the tile fuzzer found it: 56064 × 17152 pixels.
std::string targaClaiming(unsigned, unsigned) {
    return std::string(
        "\x60\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00\xff\x00\xdb\x00\x43\x08\x06\x06\x07\x06\x05"
        "\x08\x07\x07\x07\x09\x28\x5b\x37\x29\x2c\x7a\x30\x31\x34\x34\x34\x32\xd6\x7f\xff\x74\xd9",
        44);
}

// ---- files that hold what FreeImage decodes beside the image, made by hand ----------------------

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

// An image resource of a PSD (or of a TIFF's Photoshop tag).
std::string psdResource(unsigned id, const std::string& data) {
    return "8BIM" + bigEndian(id, 2) + std::string(2, '\0') + bigEndian(data.size(), 4) + data +
           std::string(data.size() % 2, '\0');
}

// Photoshop's thumbnail (resource 1036): a header of 28 bytes (JFIF, 16 × 16, 24 bits), the JPEG.
std::string psdThumbnail(const std::string& jpeg) {
    return psdResource(1036, bigEndian(1, 4) + bigEndian(16, 4) + bigEndian(16, 4) + bigEndian(48, 4) +
                                 bigEndian(768, 4) + bigEndian(jpeg.size(), 4) + bigEndian(24, 2) + bigEndian(1, 2) +
                                 jpeg);
}

// A PSD of 16 × 16 (RGB, raw) with the image resources `resources`.
std::string psdHolding(const std::string& resources) {
    return "8BPS" + bigEndian(1, 2) + std::string(6, '\0') + bigEndian(3, 2) + bigEndian(16, 4) + bigEndian(16, 4) +
           bigEndian(8, 2) + bigEndian(3, 2) + bigEndian(0, 4) + bigEndian(resources.size(), 4) + resources +
           bigEndian(0, 4) + bigEndian(0, 2) + std::string(16 * 16 * 3, '\x80');
}

std::string tiffEntry(unsigned tag, unsigned type, uint64_t count, uint64_t value) {
    return littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(count, 4) +
           (type == 3 ? littleEndian(value, 2) + littleEndian(0, 2) : littleEndian(value, 4));
}

// A directory of a width × height grey image whose pixels (256 bytes) stand at 8; `extra` entries
// (of larger tags) after its own.
std::string tiffDirectory(unsigned width, unsigned height, const std::string& extra, uint64_t next) {
    const std::string entries = tiffEntry(256, 4, 1, width) + tiffEntry(257, 4, 1, height) + tiffEntry(258, 3, 1, 8) +
                                tiffEntry(259, 3, 1, 1) + tiffEntry(262, 3, 1, 1) + tiffEntry(273, 4, 1, 8) +
                                tiffEntry(277, 3, 1, 1) + tiffEntry(278, 4, 1, height) + tiffEntry(279, 4, 1, 256) +
                                extra;
    return littleEndian(entries.size() / 12, 2) + entries + littleEndian(next, 4);
}

// What a TIFF of 16 × 16 holds beside its image for FreeImage to decode as its thumbnail.
enum class TiffBeside { NextDirectory, SubDirectory, PhotoshopThumbnail };

// The next directory (the first has Exif data) or the first sub-directory of width × height, or
// Photoshop resources holding a thumbnail of the JPEG `jpeg`.
std::string tiffHolding(TiffBeside beside, unsigned width, unsigned height, const std::string& jpeg = "") {
    const uint64_t first = 8 + 256, after = first + 2 + 10 * 12 + 4;
    const std::string start = std::string("II*\0", 4) + littleEndian(first, 4) + std::string(256, '\x80');
    const std::string exif = littleEndian(1, 2) + tiffEntry(0x9000, 7, 4, 0x30333230) + littleEndian(0, 4);
    const std::string photoshop = psdThumbnail(jpeg);
    switch (beside) {
        case TiffBeside::NextDirectory:
            return start + tiffDirectory(16, 16, tiffEntry(34665, 4, 1, after), after + exif.size()) + exif +
                   tiffDirectory(width, height, "", 0);
        case TiffBeside::SubDirectory:
            return start + tiffDirectory(16, 16, tiffEntry(330, 4, 1, after), 0) + tiffDirectory(width, height, "", 0);
        case TiffBeside::PhotoshopThumbnail:
            return start + tiffDirectory(16, 16, tiffEntry(34377, 7, photoshop.size(), after), 0) + photoshop;
    }
    return "";
}

std::string riffChunk(const std::string& name, const std::string& data) {
    return name + littleEndian(data.size(), 4) + data + std::string(data.size() % 2, '\0');
}

// The bytes FreeImage writes for a grey picture of 16 × 16 in `format`.
// The bytes FreeImage saves of `dib` (which it then unloads) in the format, with its flags.
std::string savedBytes(FREE_IMAGE_FORMAT format, FIBITMAP* dib, int saveFlags) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, dib, memory, saveFlags);
    BYTE* bytes = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &bytes, &size);
    std::string saved(reinterpret_cast<const char*>(bytes), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return saved;
}

std::string savedOf16(FREE_IMAGE_FORMAT format) {
    FreeImage_Initialise(FALSE);
    return savedBytes(format, FreeImage_Allocate(16, 16, 24), 0);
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

// An icon whose one image is the PNG `png`.
std::string icoHolding(const std::string& png) {
    return littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2) + std::string("\x10\x10\0\0", 4) +
           littleEndian(1, 2) + littleEndian(32, 2) + littleEndian(png.size(), 4) + littleEndian(22, 4) + png;
}

// A PICT (version 2): 512 bytes for the application, the picture's size and frame, the version
// and header opcodes, then DirectBitsRect: a pixel map of width × height at 32 bits, its source
// and destination rectangles, a mode, a token of its rows.
std::string pictClaiming(unsigned width, unsigned height) {
    const std::string rect = bigEndian(0, 4) + bigEndian(height, 2) + bigEndian(width, 2);
    const std::string pixelMap = bigEndian(0xFF, 4) + bigEndian(0x8000 | std::min(width * 4, 0x3FFFu), 2) + rect +
                                 bigEndian(0, 2) + bigEndian(4, 2) + bigEndian(0, 4) + bigEndian(0x480000, 4) +
                                 bigEndian(0x480000, 4) + bigEndian(16, 2) + bigEndian(32, 2) + bigEndian(3, 2) +
                                 bigEndian(8, 2) + std::string(12, '\0');
    std::string rows;
    for (int i = 0; i < 32; ++i) rows += std::string("\x01\x00", 2);
    return std::string(512, '\0') + bigEndian(0, 2) + rect + bigEndian(0x0011, 2) + bigEndian(0x02FF, 2) +
           bigEndian(0x0C00, 2) + bigEndian(0xFFFE0000, 4) + bigEndian(0x480000, 4) + bigEndian(0x480000, 4) + rect +
           bigEndian(0, 4) + bigEndian(0x9A, 2) + pixelMap + rect + rect + bigEndian(0, 2) + rows + bigEndian(0xFF, 2);
}

// An OpenEXR header whose first attribute, of a type the decoder does not know, claims 1 MiB of
// a file of 88 bytes.
std::string exrWithALongAttribute(unsigned, unsigned) {
    return std::string("\x76\x2F\x31\x01\x02\0\0\0", 8) + std::string("junk\0opaque\0", 12) + littleEndian(1 << 20, 4) +
           std::string(64, '\0');
}

const ClaimingFile kClaimingFiles[] = {
    {"GIF", "claim.gif", gifClaiming, true},     {"SGI", "claim.sgi", sgiClaiming, true},
    {"DDS", "claim.dds", ddsClaiming, true},     {"XBM", "claim.xbm", xbmClaiming, true},
    {"WBMP", "claim.wbmp", wbmpClaiming, false}, {"IFF", "claim.iff", iffClaiming, true},
    {"J2K", "claim.j2k", j2kClaiming, true},     {"JP2", "claim.jp2", jp2Claiming, true},
    {"MNG", "claim.mng", mngClaiming, true},
};

// Files whose claim lies beside their header (FreeImage decodes it with the image, even for its
// header read), or whose format is refused, whatever the size asked. Before they were checked,
// those holding oom1.jpg (39216 × 58152) as a thumbnail took 6.7 GB and 29–72 s each, the TIFFs
// claiming 20000 × 20000 beside their image 790 MB and 5 s, the PNG and icon with 100 chunks of
// text 750 MB and 12 s, the PICT 3.1 GB and 13 s; FreeImage's header read of the OpenEXR file
// was still busy after 120 s (at load 1–14).
const ClaimingFile kFilesClaimingBesideTheirHeader[] = {
    {"TARGA", "huge.jpg", targaClaiming, true},
    {"JNG", "claim.jng", jngClaiming, true},
    {"MNG holding a JNG", "jng.mng", mngWithJngClaiming, true},
    {"JNG with an Exif thumbnail", "thumbnail.jng",
     [](unsigned, unsigned) { return jngHolding(jpegHoldingThumbnail(oom1())); }, true},
    {"PSD thumbnail", "thumbnail.psd", [](unsigned, unsigned) { return psdHolding(psdThumbnail(oom1())); }, true},
    {"PSD Exif thumbnail", "exif.psd",
     [](unsigned, unsigned) { return psdHolding(psdResource(1058, exifHolding(oom1()))); }, true},
    {"TIFF next directory", "next.tif",
     [](unsigned width, unsigned height) { return tiffHolding(TiffBeside::NextDirectory, width, height); }, true},
    {"TIFF sub-directory", "sub.tif",
     [](unsigned width, unsigned height) { return tiffHolding(TiffBeside::SubDirectory, width, height); }, true},
    {"TIFF Photoshop thumbnail", "photoshop.tif",
     [](unsigned, unsigned) { return tiffHolding(TiffBeside::PhotoshopThumbnail, 16, 16, oom1()); }, true},
    {"WebP Exif thumbnail", "exif.webp", [](unsigned, unsigned) { return webpHolding(oom1()); }, true},
    {"PNG with 100 chunks of text", "text.png", [](unsigned, unsigned) { return pngWithText(100, 7u << 20); }, true},
    {"icon of that PNG", "text.ico", [](unsigned, unsigned) { return icoHolding(pngWithText(100, 7u << 20)); }, true},
    {"PICT", "claim.pct", pictClaiming, true, true},
    {"OpenEXR", "attribute.exr", exrWithALongAttribute, true, true},
};

// A file of 35 bytes to a few hundred that claims 20000 × 20000 took 1.1–3.1 GB and 4–45 s in the
// decoders of these formats, which FreeImage cannot size without decoding; a TARGA header that
// claims 56064 × 17152 pixels (3.8 GB as RGBA), as the tile fuzzer found it, is sized by FreeImage;
// what lies beside the header is sized too, and formats no check makes cheap are refused.
TEST_F(ImageTest, FileThatClaimsAnAbsurdSizeIsRefusedBeforeItsPixelsAreRead) {
    std::vector<ClaimingFile> cases(std::begin(kClaimingFiles), std::end(kClaimingFiles));
    cases.insert(cases.end(), std::begin(kFilesClaimingBesideTheirHeader), std::end(kFilesClaimingBesideTheirHeader));
    for (const ClaimingFile& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string bytes = c.claiming(20000, 20000);
        data.write(c.file, bytes);
        const PeakMemory peak;
        LogCapture log;
        ofImage image;
        EXPECT_FALSE(image.load(c.file));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(log.standardError(),
                  "[ error ] ofImage: load(): \"" + data.path(c.file) + "\" " +
                      (c.refused ? "is not an image format that can be read" : "claims more than 67108864 pixels") +
                      "\n");
        EXPECT_LT(peak.growthMegabytes(), 100);
    }
}

// ---- memory that cannot be had -----------------------------------------------------------------

// Runs `body` in a child process whose address space may grow only `headroom` bytes beyond what
// it holds at the fork; the text `body` returns, or "" when the child did not exit normally with 0
// (an exception ends it: it must not go back into the test runner).
template <class Body>
std::string underAddressLimit(size_t headroom, Body body) {
    int ends[2];
    if (pipe(ends) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        [&]() noexcept {
            close(ends[0]);
            const rlim_t limit = static_cast<rlim_t>(processStatusKilobytes("VmSize")) * 1024 + headroom;
            const rlimit bound{limit, limit};
            const std::string text = setrlimit(RLIMIT_AS, &bound) == 0 ? body() : "setrlimit failed";
            const ssize_t written = write(ends[1], text.data(), text.size());
            _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
        }();
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    int status = 0;
    const bool normalExit =
        child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return normalExit ? text : "";
}

// An image of 6000 × 6000 pixels (144 MB as RGBA, well within the pixel limit) in an address space
// with 48 MiB to spare: each way of loading it says so in one line that names it, and the program
// goes on. A JPEG fails for want of its pixels' memory; a PNG already in FreeImage's decode.
TEST_F(ImageTest, ImageWhoseMemoryCannotBeHadIsOneLineAndTheProgramGoesOn) {
    if (kAddressSanitizer) GTEST_SKIP() << "no address-space limit leaves AddressSanitizer room to run";
    const std::string freeImage =
        "FreeImage (PNG): DIB allocation failed, maybe caused by an invalid image size or by a lack of memory";
    const struct {
        const char* file;
        std::string line, trouble;  // "PATH" standing for the file's absolute path
    } cases[] = {
        {"large.jpg", "load(): \"PATH\" needs 144000000 bytes of memory that could not be had",
         "it is a JPEG of 6000 x 6000 pixels, larger than a tile may be (1024 on each side)"},
        {"large.png", "load(): could not decode \"PATH\": " + freeImage,
         "it is not a JPEG (it does not begin with a JPEG start-of-image marker)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeTileImage(data.path(c.file), ofColor(30, 90, 160), 6000));
        const std::string path = data.path(c.file), bytes = data.read(c.file);
        const std::string text = underAddressLimit(size_t{48} << 20, [&] {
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
        EXPECT_EQ(text, "[ error ] ofImage: " + line + "\ndeferred: " + line + "\nfrom memory: " + c.trouble + "\n");
    }
}

// The same files made small are images of the size their headers give, as before.
TEST_F(ImageTest, FileOfAFormatSizedFromItsHeaderLoadsAtThatSize) {
    for (const ClaimingFile& c : kClaimingFiles) {
        SCOPED_TRACE(c.format);
        const std::string bytes = c.claiming(5, 3);
        data.write(c.file, bytes);
        LogCapture quiet;
        ofImage image;
        ASSERT_TRUE(image.load(c.file)) << quiet.standardError();
        EXPECT_EQ(image.getWidth(), 5);
        EXPECT_EQ(image.getHeight(), 3);
    }
    // A JNG and an MNG around a tile of 16 × 16 load as FreeImage decodes them; so do files of
    // 16 × 16 holding such a tile, or a second image of 16 × 16, or a little text, beside them.
    const std::pair<std::string, std::string> holding[] = {
        {"tile.jng", jngHolding(tileOf16())},
        {"tile.mng", mngHoldingJng(tileOf16())},
        {"thumbnail.jpg", jpegHoldingThumbnail(tileOf16())},
        // libjpeg decodes a JPEG's own pixels and skips its markers: the thumbnail is never read.
        {"huge-thumbnail.jpg", jpegHoldingThumbnail(oom1())},
        {"thumbnail.jng", jngHolding(jpegHoldingThumbnail(tileOf16()))},
        {"thumbnail.psd", psdHolding(psdThumbnail(tileOf16()))},
        {"exif.psd", psdHolding(psdResource(1058, exifHolding(tileOf16())))},
        {"next.tif", tiffHolding(TiffBeside::NextDirectory, 16, 16)},
        {"sub.tif", tiffHolding(TiffBeside::SubDirectory, 16, 16)},
        {"photoshop.tif", tiffHolding(TiffBeside::PhotoshopThumbnail, 16, 16, tileOf16())},
        {"exif.webp", webpHolding(tileOf16())},
        {"text.png", pngWithText(3, 1000)},
        {"text.ico", icoHolding(pngWithText(3, 1000))},
    };
    for (const auto& [file, bytes] : holding) {
        SCOPED_TRACE(file);
        data.write(file, bytes);
        LogCapture quiet;
        ofImage image;
        ASSERT_TRUE(image.load(file)) << quiet.standardError();
        EXPECT_EQ(image.getWidth(), 16);
        EXPECT_EQ(image.getHeight(), 16);
    }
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

// What becomes of a file after FreeImage wrote it.
enum class Edit { None, Comment, CutShort };

struct DecodeKind {
    const char* name;
    const char* file;
    int width, height;
    unsigned bitsPerPixel;
    int saveFlags;  // FreeImage's, for the format of the file's ending
    Edit edit = Edit::None;
};

// A comment after the start-of-image marker, or the last tenth cut off.
std::string edited(const std::string& bytes, Edit edit) {
    if (edit == Edit::Comment) return bytes.substr(0, 2) + std::string("\xFF\xFE\x00\x07kavel", 9) + bytes.substr(2);
    if (edit == Edit::CutShort) return bytes.substr(0, bytes.size() * 9 / 10);
    return bytes;
}

class DecodedPixelsTest : public ImageTest, public ::testing::WithParamInterface<DecodeKind> {};

TEST_P(DecodedPixelsTest, AreTheBytesOfTheFreeImageDecode) {
    const DecodeKind& c = GetParam();
    FreeImage_Initialise(FALSE);
    FIBITMAP* dib = texturedBitmap(c.width, c.height, c.bitsPerPixel);
    const std::string path = data.path(c.file);
    const bool saved = FreeImage_Save(FreeImage_GetFIFFromFilename(path.c_str()), dib, path.c_str(), c.saveFlags);
    FreeImage_Unload(dib);
    ASSERT_TRUE(saved);
    data.write(c.file, edited(data.read(c.file), c.edit));
    std::vector<uint8_t> expected;
    {
        LogCapture quiet;  // FreeImage's complaints of a file cut short, outside a load
        expected = freeImageRgba(path);
    }
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height * 4);
    const bool cut = c.edit == Edit::CutShort;
    const std::string complaint = "FreeImage (JPEG): Premature end of JPEG file";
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
                      DecodeKind{"PNG with alpha", "alpha.png", 40, 30, 32, PNG_DEFAULT},
                      DecodeKind{"PNG without alpha", "rgb.png", 41, 29, 24, PNG_DEFAULT},
                      DecodeKind{"grey PNG", "grey.png", 17, 9, 8, PNG_DEFAULT}),
    [](const ::testing::TestParamInfo<DecodeKind>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

// The JPEG bytes FreeImage writes for a textured picture.
std::string savedJpeg(int width, int height, int saveFlags) {
    FreeImage_Initialise(FALSE);
    return savedBytes(FIF_JPEG, texturedBitmap(width, height, 24), saveFlags);
}

// A JPEG that FreeImage reads more of (a comment, wherever it stands) or complains of (damaged
// data, where it may go on after an error that stops libjpeg) still goes through FreeImage: its
// pixels, its one line.
TEST_F(ImageTest, JpegThatFreeImageReadsMoreOfGoesThroughFreeImage) {
    const std::string jpeg = tileJpegBytes(ofColor(10, 120, 200), 64, "14/1/2");
    // Halfway through the pixel data, which follows the scan header.
    const size_t middle = (jpeg.find("\xFF\xDA") + jpeg.size()) / 2;
    const std::string before = jpeg.substr(0, middle), after = jpeg.substr(middle);
    const std::string premature = "FreeImage (JPEG): Corrupt JPEG data: premature end of data segment";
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
