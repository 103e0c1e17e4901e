// The frame size read from a JPEG's markers, before any decoder sees the file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TileImages.h"
#include "ofJpegFrame.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KAVEL_SOURCE_DIR) + "/tests/fixtures/jpeg-claims/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string kStart = "\xFF\xD8";
// A frame header (baseline) of width × height with one component.
std::string frameHeader(unsigned width, unsigned height, char marker = '\xC0') {
    return std::string("\xFF") + marker + std::string("\x00\x0B\x08", 3) + char(height >> 8) + char(height & 0xFF) +
           char(width >> 8) + char(width & 0xFF) + std::string("\x01\x01\x11\x00", 4);
}
const std::string kComment = std::string("\xFF\xFE\x00\x05" "abc", 7);

TEST(JpegFrameTest, FindsTheFrameHeaderAsLibjpegWalksTheMarkers) {
    const struct {
        const char* name;
        std::string bytes;
        bool found;
        unsigned width, height;
    } cases[] = {
        {"a frame header at once", kStart + frameHeader(512, 256), true, 512, 256},
        {"after a comment", kStart + kComment + frameHeader(300, 200), true, 300, 200},
        {"progressive", kStart + frameHeader(39216, 58152, '\xC2'), true, 39216, 58152},
        {"after stray bytes and fill bytes", kStart + "junk" + kComment + "\x12\xFF\xFF\xFF" + frameHeader(7, 9).substr(1),
         true, 7, 9},
        {"a stuffed zero is no marker", kStart + std::string("\xFF\x00", 2) + frameHeader(5, 6), true, 5, 6},
        {"a restart marker has no segment", kStart + "\xFF\xD3" + frameHeader(5, 6), true, 5, 6},
        // The length counts itself; a comment "of length 1" is only its two length bytes.
        {"a segment length below 2", kStart + std::string("\xFF\xFE\x00\x01", 4) + frameHeader(8, 8), true, 8, 8},
        {"a comment hides what looks like a frame header", kStart + std::string("\xFF\xFE\x00\x0F", 4) +
                                                               frameHeader(9999, 9999).substr(0, 13) + frameHeader(16, 16),
         true, 16, 16},
        {"a frame height of 0", kStart + frameHeader(64, 0), true, 64, 0},
        {"no start-of-image marker", frameHeader(16, 16), false, 0, 0},
        {"a PNG", "\x89PNG\r\n\x1a\n", false, 0, 0},
        {"nothing after the start", kStart, false, 0, 0},
        {"a scan first", kStart + std::string("\xFF\xDA\x00\x02", 4) + frameHeader(16, 16), false, 0, 0},
        {"the end first", kStart + "\xFF\xD9" + frameHeader(16, 16), false, 0, 0},
        {"a second start", kStart + "\xFF\xD8" + frameHeader(16, 16), false, 0, 0},
        {"a frame header cut short", kStart + frameHeader(16, 16).substr(0, 7), false, 0, 0},
        {"a segment running past the end", kStart + std::string("\xFF\xE1\xFF\xFF", 4) + frameHeader(16, 16), false, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ofJpegFrame frame = ofReadJpegFrame(c.bytes);
        EXPECT_EQ(frame.found, c.found);
        EXPECT_EQ(frame.problem.empty(), c.found) << frame.problem;
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
    }
}

TEST(JpegFrameTest, ReadsTheSizeOfRealFilesAndOfFilesThatClaimTooMuch) {
    const struct {
        const char* name;
        std::string bytes;
        unsigned width, height;
    } cases[] = {
        {"a tile", tileJpegBytes(ofColor(10, 20, 30), 256), 256, 256},
        {"oom1.jpg", fixture("oom1.jpg"), 39216, 58152},
        {"slow1.jpg", fixture("slow1.jpg"), 39216, 4136},
        {"slow2.jpg", fixture("slow2.jpg"), 39216, 10024},  // its frame header comes after stray bytes of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const ofJpegFrame frame = ofReadJpegFrame(c.bytes);
        EXPECT_TRUE(frame.found) << frame.problem;
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
    }
}

// A scan of component 1 sending coefficients ss to se from bit ah down to bit al, its
// entropy-coded data holding a stuffed zero and a restart marker, which belong to the data, and
// fill bytes before the marker after it.
std::string scan(unsigned ss, unsigned se, unsigned ah, unsigned al) {
    return std::string("\xFF\xDA\x00\x08\x01\x01\x00", 7) + char(ss) + char(se) + char(ah << 4 | al) +
           std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xFF", 9);
}
const std::string kScan = scan(0, 63, 0, 0);  // a sequential scan of all coefficients
const std::string kEnd = "\xFF\xD9";
std::string comments(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string("\xFF\xFE\x00\x02", 4);
    return bytes;
}
// `count` scans of a progressive frame, each sending one AC coefficient of component 1 a bit
// further than its last scan did (bit 13 first): up to 63 × 14 scans without sending any twice.
std::string scans(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const unsigned k = 1 + i % 63, pass = static_cast<unsigned>(i / 63);
        bytes += scan(k, k, pass == 0 ? 0 : 14 - pass, 13 - pass);
    }
    return bytes;
}
std::string progressiveHeader(unsigned side) { return frameHeader(side, side, '\xC2'); }

TEST(JpegFrameTest, WalksTheSegmentsAndScansToTheEndOfImageMarker) {
    const std::string header = kStart + kComment + frameHeader(16, 8, '\xC2');
    const std::string bytes = header + scan(0, 0, 0, 0) + kComment + scan(1, 63, 0, 0) + kEnd + "after";
    const ofJpegLayout layout = ofReadJpegLayout(bytes);
    ASSERT_TRUE(layout.frame.found);
    EXPECT_EQ(layout.frame.components, 1u);
    EXPECT_EQ(layout.scans, 2u);
    EXPECT_EQ(layout.end, bytes.size() - 5);
    std::string codes;
    for (const ofJpegSegment& segment : layout.segments) codes += std::to_string(segment.code) + " ";
    EXPECT_EQ(codes, "254 194 218 254 218 ");
    // A scan's segment runs over its data to the marker after it, fill bytes excluded.
    const ofJpegSegment& first = layout.segments[2];
    EXPECT_EQ(first.at, header.size());
    const std::string dc = scan(0, 0, 0, 0);
    EXPECT_EQ(bytes.substr(first.at, first.size), dc.substr(0, dc.size() - 2));
    // Without the end-of-image marker the walk ends with the bytes.
    EXPECT_EQ(ofReadJpegLayout(header + kScan).end, std::string::npos);
    // Past a limit it stops at once: one segment or scan beyond it is enough to tell.
    EXPECT_EQ(ofReadJpegLayout(header + scans(800) + kEnd, 2000, 10).scans, 11u);
    // So it does at a scan that sends a coefficient again.
    const ofJpegLayout again = ofReadJpegLayout(header + scans(70) + scan(5, 9, 0, 13) + scans(3) + kEnd, 2000, 2000);
    EXPECT_TRUE(again.resendsCoefficients);
    EXPECT_EQ(again.scans, 70u);
    EXPECT_FALSE(ofReadJpegLayout(header + scans(800) + kEnd, 2000, 2000).resendsCoefficients);
    EXPECT_EQ(ofReadJpegLayout(kStart + comments(5000) + kEnd, 300, 10).segments.size(), 301u);
}

// What keeps bytes from being a tile, worded after "the answer for FILE ".
TEST(JpegFrameTest, TileProblemTellsWhatKeepsTheBytesFromATile) {
    const std::string start = kStart + frameHeader(1024, 1024);
    std::string fourComponents = frameHeader(16, 16);
    fourComponents[9] = 4;
    const struct {
        const char* name;
        std::string bytes, problem;
    } cases[] = {
        {"a tile", start + kScan + kEnd, ""},
        {"24 scans and 256 segments", kStart + comments(255 - 24) + progressiveHeader(16) + scans(24) + kEnd, ""},
        {"25 scans", kStart + progressiveHeader(1024) + scans(25) + kEnd,
         "is a JPEG of more scans than a tile may have (24)"},
        {"a sequential scan sent twice", start + kScan + kScan + kEnd,
         "is a JPEG whose scans send a coefficient again, which no encoder does"},
        {"a coefficient sent whole twice", kStart + progressiveHeader(64) + scan(1, 63, 0, 0) + scan(1, 63, 0, 0) + kEnd,
         "is a JPEG whose scans send a coefficient again, which no encoder does"},
        {"a refinement from another bit", kStart + progressiveHeader(64) + scan(1, 63, 0, 2) + scan(1, 63, 1, 0) + kEnd,
         "is a JPEG whose scans send a coefficient again, which no encoder does"},
        {"a first scan, then its refinements", kStart + progressiveHeader(64) + scan(0, 0, 0, 1) + scan(1, 63, 0, 2) +
                                                  scan(1, 63, 2, 1) + scan(0, 0, 1, 0) + scan(1, 63, 1, 0) + kEnd,
         ""},
        {"257 segments", start + comments(255) + kScan + kEnd,
         "is a JPEG of more marker segments than a tile may have (256)"},
        {"more bytes than a tile", start + std::string(2 << 20, '\0'), "is 2097167 bytes, more than a tile may be (2097152)"},
        {"arithmetic coding", kStart + frameHeader(16, 16, '\xC9') + kScan + kEnd,
         "is a JPEG of a coding that a tile does not have (arithmetic, lossless or hierarchical)"},
        {"extended sequential", kStart + frameHeader(16, 16, '\xC1') + kScan + kEnd, ""},
        {"a PNG", "\x89PNG\r\n\x1a\n", "is not a JPEG (it does not begin with a JPEG start-of-image marker)"},
        {"no frame header", kStart + kEnd,
         "is not a JPEG (the JPEG data ends (end-of-image marker) before its frame header)"},
        {"too wide", kStart + frameHeader(1025, 16) + kScan + kEnd,
         "is a JPEG of 1025 x 16 pixels, larger than a tile may be (1024 on each side)"},
        {"CMYK", kStart + fourComponents + kScan + kEnd,
         "is a JPEG of 4 colour components, which a tile does not have (1, grey, or 3, colour)"},
        {"no end", start + kScan,
         "is incomplete or damaged (the JPEG data does not end with its end-of-image marker)"},
        {"bytes after the end", start + kScan + kEnd + std::string(100, '\0') + kEnd,
         "has 102 bytes after its end-of-image marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofJpegTileProblem(c.bytes), c.problem);
    }
}

}  // namespace
