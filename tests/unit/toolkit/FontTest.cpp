/*
 * Exercises ofTrueTypeFont loading, measuring and drawing, and the built-in bitmap font, using two
 * font files from the test data folder. Sizes come from stringWidth, stringHeight and
 * getStringBoundingBox. Drawing is checked by starting a headless recording renderer and reading
 * back the Text primitives it kept, whose atlas holds each glyph's place and a one-byte alpha
 * coverage buffer. Failure paths are checked through LogCapture, which collects what reaches
 * standard error. Each fixture owns a ScratchData, which builds absolute paths and writes the
 * broken files the failure cases load.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "LogCapture.h"
#include "ScratchData.h"
#include "ofGlyphAtlas.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

constexpr const char* kNord = "fonts/Nord-Regular.ttf";
constexpr const char* kOrbitron = "fonts/Orbitron-Regular.ttf";
// The exact line one drawString on an unloaded font writes to standard error; a test concatenates
// it once per expected call.
constexpr const char* kNotAllocated = "[ error ] ofTrueTypeFont: drawString(): font not allocated\n";

// Counts overlapping matches, because each search restarts one past the last hit: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& haystack, const std::string& needle) {
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

// Strict comparisons, so rectangles that only share an edge do not overlap: a at x 0 width 10 and
// b at x 10 give 10 < 10, false. A zero-width rectangle never overlaps anything.
bool overlap(const ofRectangle& a, const ofRectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The atlas a font draws with, taken from the primitive its drawString submits.
std::shared_ptr<const ofGlyphAtlas> atlasOf(const ofTrueTypeFont& font) {
    // Each call starts a fresh 64 by 64 recorder and draws "A" at the origin. It yields nullptr
    // when nothing of kind Text was recorded, as for a font that is not loaded.
    auto recorder = ofSetupHeadless(64, 64);
    font.drawString("A", 0, 0);
    auto texts = recorder->ofKind(ofPrimitiveKind::Text);
    return texts.empty() ? nullptr : texts[0]->atlas;
}

class FontTest : public ::testing::Test {
protected:
    // Used to build absolute paths and to read and write files for the failure cases.
    ScratchData data;
};

TEST_F(FontTest, LoadsEitherFontFromTheDataFolderWithItsNameAndSize) {
    for (const char* path : {kNord, kOrbitron}) {
        SCOPED_TRACE(path);
        ofTrueTypeFont font;
        // An ASSERT inside the loop ends the whole test at the first font that fails to load.
        ASSERT_TRUE(font.load(path, 18));
        EXPECT_TRUE(font.isLoaded());
        EXPECT_EQ(font.getSize(), 18);
        auto atlas = atlasOf(font);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->name, std::string(path).substr(6));  // the file name without "fonts/"
        EXPECT_EQ(atlas->size, 18);
    }
}

TEST_F(FontTest, LoadsFromAnAbsolutePath) {
    ofTrueTypeFont font;
    EXPECT_TRUE(font.load(data.path(kNord), 12));
    EXPECT_GT(font.stringWidth("A"), 0);
}

TEST_F(FontTest, WidthGrowsWithTheText) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kNord, 20));
    // Each added capital must strictly widen the text, so the pen advance has to accumulate.
    float t = font.stringWidth("T"), ta = font.stringWidth("TA"), tas = font.stringWidth("TAS");
    EXPECT_GT(t, 0);
    EXPECT_GT(ta, t);
    EXPECT_GT(tas, ta);
}

// The font's capitals stand 0.75 em tall: 20 pixels at 20 points and 96 dpi. Flat-topped and
// flat-bottomed capitals measure exactly that, sitting on the baseline; the round S overshoots
// by a pixel above and below, and the ink box includes it.
TEST_F(FontTest, HeightIsTheInkBoxOfTheCapitals) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kNord, 20));
    ofRectangle flat = font.getStringBoundingBox("TE", 10, 100);
    // At 96 dpi, 20 points is 20 × 96 / 72 ≈ 26.7 px to the em, and 0.75 of that is exactly 20 px.
    EXPECT_EQ(flat.height, 20);
    EXPECT_EQ(flat.y + flat.height, 100);  // on the baseline

    ofRectangle tas = font.getStringBoundingBox("TAS", 10, 100);
    EXPECT_EQ(tas.height, font.stringHeight("TAS"));
    EXPECT_LE(tas.y, flat.y);
    EXPECT_GE(tas.y + tas.height, 100);
    // At most one pixel of overshoot above and one below the flat capitals, hence the allowance of
    // 2.
    EXPECT_LE(tas.height, flat.height + 2);

    // The box is computed twice only to read its bottom edge. The g must reach more than 3 px
    // under the baseline at y 100.
    EXPECT_GT(font.getStringBoundingBox("Tg", 10, 100).y + font.getStringBoundingBox("Tg", 10, 100).height, 103)
        << "a descender reaches below the baseline";
}

// Spaces advance the pen but have no ink: they never count in a width on their own or at the
// ends of a text, only between inked characters.
TEST_F(FontTest, SpacesCountOnlyBetweenInk) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kNord, 20));
    // A text with no ink collapses to an empty box at the pen position passed in, not to the
    // origin.
    ofRectangle blank = font.getStringBoundingBox("   ", 10, 50);
    EXPECT_EQ(blank.width, 0);
    EXPECT_EQ(blank.height, 0);
    EXPECT_EQ(blank.x, 10);
    EXPECT_EQ(blank.y, 50);
    EXPECT_EQ(font.stringWidth(""), 0);

    // Leading and trailing spaces add nothing to the width.
    EXPECT_EQ(font.stringWidth(" A "), font.stringWidth("A"));
    // A leading space still moves the ink, and so the box, to the right.
    EXPECT_GT(font.getStringBoundingBox(" A", 0, 0).x, font.getStringBoundingBox("A", 0, 0).x);
    // A space between inked characters adds its advance.
    EXPECT_GT(font.stringWidth("A A"), font.stringWidth("AA"));
}

TEST_F(FontTest, MeasuresIdenticallyAcrossLoads) {
    ofTrueTypeFont first, second;
    ASSERT_TRUE(first.load(kOrbitron, 16));
    ASSERT_TRUE(second.load(kOrbitron, 16));
    // Covers digits and punctuation, descenders, a bar, and a multibyte UTF-8 sequence, so that
    // any state left between loads would show in one of the four box values.
    for (const char* text : {"TAS", "1013.25", "N 45.0184", "gy|", "\xC3\xA9t\xC3\xA9"}) {
        SCOPED_TRACE(text);
        ofRectangle a = first.getStringBoundingBox(text, 3, 40), b = second.getStringBoundingBox(text, 3, 40);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
    }
}

TEST_F(FontTest, FontsLoadedOnSeveralThreadsAtOnceMeasureAlike) {
    // The vector is never resized after this, so the references captured by the threads stay
    // valid. Each thread writes only its own element.
    std::vector<ofTrueTypeFont> fonts(6);
    std::vector<std::thread> threads;
    // The result of load is not checked inside the threads; isLoaded is checked after every join.
    for (auto& font : fonts) threads.emplace_back([&font] { font.load(kNord, 24); });
    for (auto& t : threads) t.join();
    for (const auto& font : fonts) {
        ASSERT_TRUE(font.isLoaded());
        EXPECT_EQ(font.stringWidth("ALT 35000"), fonts[0].stringWidth("ALT 35000"));
    }
}

TEST_F(FontTest, BiggerSizeMeasuresBigger) {
    ofTrueTypeFont small, big;
    ASSERT_TRUE(small.load(kNord, 12));
    ASSERT_TRUE(big.load(kNord, 24));
    // Doubling the point size should double both sizes; the 1.8 to 2.2 band leaves room for pixel
    // rounding.
    float widthRatio = big.stringWidth("HEADING") / small.stringWidth("HEADING");
    float heightRatio = big.stringHeight("HEADING") / small.stringHeight("HEADING");
    EXPECT_GT(widthRatio, 1.8f);
    EXPECT_LT(widthRatio, 2.2f);
    EXPECT_GT(heightRatio, 1.8f);
    EXPECT_LT(heightRatio, 2.2f);
}

TEST_F(FontTest, DpiScalesTheSize) {
    ofTrueTypeFont at96, at192;
    // The last argument is the dpi. 0 measures like 96 dpi (capitals 20 px tall, as above); 192
    // doubles them to 40.
    ASSERT_TRUE(at96.load(kNord, 20, true, true, false, 0, 0));
    ASSERT_TRUE(at192.load(kNord, 20, true, true, false, 0, 192));
    EXPECT_EQ(at96.stringHeight("TE"), 20);
    EXPECT_EQ(at192.stringHeight("TE"), 40);
}

TEST_F(FontTest, DrawnTextCarriesTheMeasuredBox) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kNord, 20));
    // The translate below moves the pen from (5, 30) to (105, 230), so the recorded points are in
    // screen space after the matrix.
    auto recorder = ofSetupHeadless(1920, 1080);
    ofSetColor(0, 255, 0);
    ofPushMatrix();
    ofTranslate(100, 200);
    font.drawString("GS 250", 5, 30);
    ofPopMatrix();

    auto texts = recorder->texts("GS 250");
    ASSERT_EQ(texts.size(), 1u);
    const ofPrimitive& p = *texts[0];
    EXPECT_EQ(p.kind, ofPrimitiveKind::Text);
    EXPECT_EQ(p.fontName, "Nord-Regular.ttf");
    EXPECT_EQ(p.fontSize, 20);
    EXPECT_EQ(p.color, ofColor(0, 255, 0));
    ofRectangle box = font.getStringBoundingBox("GS 250", 105, 230);
    // Five points: the baseline start, then the ink box corners from top-left, clockwise.
    ASSERT_EQ(p.points.size(), 5u);
    EXPECT_EQ(p.points[0], glm::vec2(105, 230));  // baseline start
    EXPECT_EQ(p.points[1], glm::vec2(box.x, box.y));
    EXPECT_EQ(p.points[2], glm::vec2(box.x + box.width, box.y));
    EXPECT_EQ(p.points[3], glm::vec2(box.x + box.width, box.y + box.height));
    EXPECT_EQ(p.points[4], glm::vec2(box.x, box.y + box.height));
}

// The basic set stops at 127: a Latin-1 letter then has no glyph, draws nothing and adds no width.
TEST_F(FontTest, BasicCharacterSetLacksLatin1) {
    ofTrueTypeFont basic, full;
    // The fourth argument selects the full set; the basic set should not change ASCII
    // measurements.
    ASSERT_TRUE(basic.load(kNord, 20, true, false));
    ASSERT_TRUE(full.load(kNord, 20, true, true));
    const char* eAcute = "\xC3\xA9";
    EXPECT_EQ(basic.stringWidth(eAcute), 0);
    EXPECT_GT(full.stringWidth(eAcute), 0);
    EXPECT_EQ(basic.stringWidth("AB"), full.stringWidth("AB"));
    EXPECT_FALSE(atlasOf(basic)->glyphs[0xE9].present);
    EXPECT_TRUE(atlasOf(full)->glyphs[0xE9].present);
}

TEST_F(FontTest, AtlasHoldsEveryGlyphInItsOwnPlace) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(kNord, 30));
    auto atlas = atlasOf(font);
    ASSERT_NE(atlas, nullptr);
    // One alpha byte per atlas pixel, row by row.
    ASSERT_EQ(atlas->alpha.size(), static_cast<size_t>(atlas->atlasWidth) * atlas->atlasHeight);
    std::vector<ofRectangle> placed;
    for (unsigned cp = 0; cp < 256; ++cp) {
        const auto& g = atlas->glyphs[cp];
        // Control codes below 32 never get a glyph.
        if (cp < 32) {
            EXPECT_FALSE(g.present) << cp;
        }
        // Glyphs without ink, such as the space, take no place in the atlas and are left out of
        // the overlap check.
        if (!g.present || g.width == 0) continue;
        ofRectangle r(g.atlasX, g.atlasY, g.width, g.height);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, atlas->atlasWidth);
        EXPECT_LE(r.y + r.height, atlas->atlasHeight);
        // Each new glyph is compared against every one placed before, so any two boxes sharing a
        // pixel fail.
        for (const auto& other : placed) EXPECT_FALSE(overlap(r, other)) << "glyph " << cp;
        placed.push_back(r);
    }
    EXPECT_GT(placed.size(), 180u);  // the Latin-1 letters, digits and signs

    const auto& a = atlas->glyphs['A'];
    int ink = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ink += atlas->alpha[static_cast<size_t>(a.atlasY + y) * atlas->atlasWidth + a.atlasX + x] > 128;
    // More than an eighth of the cell of A must be strongly covered, above 128.
    EXPECT_GT(ink, a.width * a.height / 8);
    EXPECT_EQ(atlas->glyphs[' '].width, 0);
    EXPECT_GT(atlas->glyphs[' '].advance, 0);
}

TEST_F(FontTest, AntialiasingDecidesWhetherCoverageHasGreys) {
    for (bool antialiased : {true, false}) {
        SCOPED_TRACE(antialiased);
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(kNord, 20, antialiased));
        auto atlas = atlasOf(font);
        bool greys = false;
        // Any value strictly between 0 and 255 counts as grey; without antialiasing, coverage may
        // only be 0 or 255.
        for (uint8_t v : atlas->alpha) greys = greys || (v != 0 && v != 255);
        EXPECT_EQ(greys, antialiased);
        EXPECT_EQ(atlas->antialiased, antialiased);
    }
}

struct FailedLoad {
    const char* name;
    const char* path;
    bool written;          // the file is written with `contents` first
    std::string contents;
    int size;
    // A substring the single logged error line must contain.
    const char* logged;
};

TEST_F(FontTest, FailedLoadLogsAndLeavesTheFontUnloaded) {
    // The truncated case keeps only the first 300 bytes of a real font file. Cases that write
    // nothing rely on the path being absent, being a folder, or on a bad size.
    const FailedLoad cases[] = {
        {"missing file", "fonts/Absent.ttf", false, "", 20, "couldn't find font"},
        {"a folder", "fonts", false, "", 20, "couldn't find font"},
        {"not a font", "fonts/Corrupt.ttf", true, "this is no font at all, just text", 20, "not a font"},
        {"empty file", "fonts/Empty.ttf", true, "", 20, "not a font"},
        {"truncated font", "fonts/Truncated.ttf", true, data.read(kNord).substr(0, 300), 20, "not a font"},
        {"size zero", kNord, false, "", 0, "must be above 0"},
        {"negative size", kNord, false, "", -12, "must be above 0"},
        {"absurd size", kNord, false, "", 100000, "not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written) data.write(c.path, c.contents);
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load(kNord, 20));  // a failed load also drops what was loaded before
        // Started after the good load, so only the failing load's output is captured.
        LogCapture errors;
        EXPECT_FALSE(font.load(c.path, c.size));
        EXPECT_FALSE(font.isLoaded());
        // A failed load resets size and measurements to 0, even though a font was loaded a moment
        // before.
        EXPECT_EQ(font.getSize(), 0);
        EXPECT_EQ(font.stringWidth("TAS"), 0);
        std::string log = errors.standardError();
        // rfind at position 0 checks only the prefix.
        EXPECT_EQ(log.rfind("[ error ] ofTrueTypeFont: ", 0), 0u) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // Exactly one newline: one log line per failed load.
        EXPECT_EQ(occurrences(log, "\n"), 1u) << log;
    }
}

TEST_F(FontTest, UnloadedFontLogsAtEveryDrawAndDrawsNothing) {
    ofTrueTypeFont neverLoaded, failed;
    {
        // Swallows the load error so it neither prints nor reaches the captures below.
        LogCapture quiet;
        failed.load("fonts/Absent.ttf", 20);
    }
    auto recorder = ofSetupHeadless(1920, 1080);
    for (const ofTrueTypeFont* font : {&neverLoaded, &failed}) {
        LogCapture errors;
        font->drawString("ALT", 10, 10);
        font->drawString("ALT", 10, 10);
        font->drawString("", 10, 10);
        // Every call logs, including the empty string; repeats are not suppressed.
        EXPECT_EQ(errors.standardError(), std::string(kNotAllocated) + kNotAllocated + kNotAllocated);
    }
    EXPECT_TRUE(recorder->primitives().empty());
    // As with blank text, the box of an unloaded font collapses to the given position.
    ofRectangle box = neverLoaded.getStringBoundingBox("ALT", 7, 9);
    EXPECT_EQ(box.x, 7);
    EXPECT_EQ(box.y, 9);
    EXPECT_EQ(box.width, 0);
}

TEST(BitmapFontTest, AdvancesEightPixelsAndHasInk) {
    auto atlas = ofBitmapFontAtlas();
    ASSERT_NE(atlas, nullptr);
    // Counts the nonzero alpha pixels inside one glyph's cell.
    auto inkOf = [&](unsigned cp) {
        const auto& g = atlas->glyphs[cp];
        int ink = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                ink += atlas->alpha[static_cast<size_t>(g.atlasY + y) * atlas->atlasWidth + g.atlasX + x] != 0;
        return ink;
    };
    // Every printable ASCII code, 32 up to 126, has a glyph advancing exactly 8 px.
    for (unsigned cp = 32; cp < 127; ++cp) {
        ASSERT_TRUE(atlas->glyphs[cp].present) << cp;
        EXPECT_EQ(atlas->glyphs[cp].advance, 8) << cp;
    }
    EXPECT_EQ(inkOf(' '), 0);
    for (unsigned cp : {'A', 'g', '0', '8', '#', '.'}) EXPECT_GT(inkOf(cp), 0) << static_cast<char>(cp);
    // Different ink counts show the glyphs are not all one shape.
    EXPECT_NE(inkOf('O'), inkOf('.'));

    auto recorder = ofSetupHeadless(200, 100);
    ofDrawBitmapString("AB", 10, 20);
    // Bitmap text is recorded under its own kind, apart from Text.
    auto texts = recorder->ofKind(ofPrimitiveKind::BitmapText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->fontName, "bitmap");
    EXPECT_EQ(texts[0]->points[0], glm::vec2(10, 20));
}

}  // namespace
