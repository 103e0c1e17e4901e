// Fonts and images on screen: glyphs show exactly the coverage they were rasterised with, in
// the current colour; images keep their row order and their alpha and are tinted, alpha
// included, by the current colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderHarness.h"
#include "ofGlyphAtlas.h"
#include "ofMain.h"

namespace {

const ofColor kBlack(0, 0, 0);

// A 2 × 2 RGB image: red, green on the top row; blue, white below.
ofPixels quadrants() {
    ofPixels pixels(2, 2, 3);
    const uint8_t rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::copy(rgb, rgb + 12, pixels.getData());
    return pixels;
}
ofPixels whitePixel() {
    ofPixels pixels(1, 1, 3);
    std::fill(pixels.getData(), pixels.getData() + 3, 255);
    return pixels;
}

class TextImageRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        ofSetColor(255);
        ofFill();
    }
    RenderHarness& harness = RenderHarness::get();
};

std::shared_ptr<const ofGlyphAtlas> atlasDrawnBy(RenderHarness& harness, const ofTrueTypeFont& font) {
    auto primitives = harness.record([&] { font.drawString("A", 0, 0); });
    return primitives.empty() ? nullptr : primitives[0].atlas;
}

uint8_t coverageAt(const ofGlyphAtlas& atlas, const ofGlyphAtlas::Glyph& g, int x, int y) {
    return atlas.alpha[static_cast<size_t>(g.atlasY + y) * atlas.atlasWidth + g.atlasX + x];
}

// White text on black at a whole-pixel baseline: every window pixel of a glyph's rectangle
// equals the glyph's coverage, the next glyph starts one advance on, and the ring of pixels
// around each glyph stays black. Catches a misplaced atlas rectangle, a half-pixel offset, a
// glyph bleeding from its atlas neighbour and a wrong advance.
TEST_F(TextImageRender, GlyphPixelsEqualTheirCoverage) {
    for (bool antialiased : {true, false}) {
        SCOPED_TRACE(antialiased ? "antialiased" : "monochrome");
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load("fonts/Nord-Regular.ttf", 36, antialiased));
        auto atlas = atlasDrawnBy(harness, font);
        ASSERT_NE(atlas, nullptr);
        const int baseX = 500, baseY = 400;
        ofPixels frame = harness.drawFrame([&] {
            ofSetColor(255);
            font.drawString("gR", baseX, baseY);
        });
        int pen = baseX;
        for (unsigned cp : {unsigned('g'), unsigned('R')}) {
            const auto& g = atlas->glyphs[cp];
            int left = pen + g.left, top = baseY - g.top;
            int mismatches = 0;
            for (int y = -2; y < g.height + 2; ++y)
                for (int x = -2; x < g.width + 2; ++x) {
                    bool inside = x >= 0 && y >= 0 && x < g.width && y < g.height;
                    int want = inside ? coverageAt(*atlas, g, x, y) : 0;
                    ofColor got = frame.getColor(left + x, top + y);
                    if (std::abs(got.r - want) > 3 || got.r != got.g || got.g != got.b) ++mismatches;
                }
            EXPECT_EQ(mismatches, 0) << "glyph " << static_cast<char>(cp);
            pen += static_cast<int>(g.advance);
        }
    }
}

TEST_F(TextImageRender, TextTakesTheCurrentColourAndAlpha) {
    struct Case {
        ofColor colour;
        ofColor brightest;  // over black
    };
    const Case cases[] = {{ofColor(0, 255, 0), ofColor(0, 255, 0)}, {ofColor(255, 0, 255, 128), ofColor(128, 0, 128)}};
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/Orbitron-Regular.ttf", 48));
    ofRectangle box = font.getStringBoundingBox("WM", 200, 300);
    for (const auto& c : cases) {
        ofPixels frame = harness.drawFrame([&] {
            ofSetColor(c.colour);
            font.drawString("WM", 200, 300);
        });
        ofColor brightest(0, 0, 0);
        for (int y = static_cast<int>(box.y); y < box.y + box.height; ++y)
            for (int x = static_cast<int>(box.x); x < box.x + box.width; ++x) {
                ofColor p = frame.getColor(x, y);
                brightest = ofColor(std::max(brightest.r, p.r), std::max(brightest.g, p.g), std::max(brightest.b, p.b));
            }
        EXPECT_NEAR(brightest.r, c.brightest.r, 2);
        EXPECT_NEAR(brightest.g, c.brightest.g, 2);
        EXPECT_NEAR(brightest.b, c.brightest.b, 2);
    }
}

TEST_F(TextImageRender, ImageShowsItsRowsTopDown) {
    ASSERT_TRUE(ofSaveImage(quadrants(), "quadrants.png"));
    ofImage image;
    ASSERT_TRUE(image.load("quadrants.png"));
    ofPixels frame = harness.drawFrame([&] { image.draw(300, 300, 200, 200); });
    EXPECT_TRUE(pixelNear(frame, 350, 350, ofColor(255, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 450, 350, ofColor(0, 255, 0)));
    EXPECT_TRUE(pixelNear(frame, 350, 450, ofColor(0, 0, 255)));
    EXPECT_TRUE(pixelNear(frame, 450, 450, ofColor(255, 255, 255)));
    EXPECT_TRUE(pixelNear(frame, 297, 350, kBlack));
    EXPECT_TRUE(pixelNear(frame, 450, 503, kBlack));
}

// A white image takes the tint's colour; the tint's alpha blends it over what is below.
TEST_F(TextImageRender, WhiteImageComesOutInTheTint) {
    struct Case {
        const char* name;
        ofColor tint;
        ofColor expected;  // over a blue ground
    };
    const Case cases[] = {
        {"red", ofColor(255, 0, 0), ofColor(255, 0, 0)},
        {"half-transparent red", ofColor(255, 0, 0, 128), ofColor(128, 0, 127)},
        {"invisible", ofColor(255, 255, 255, 0), ofColor(0, 0, 255)},
        {"grey", ofColor(100), ofColor(100, 100, 100)},
    };
    ASSERT_TRUE(ofSaveImage(whitePixel(), "white.png"));
    ofImage image;
    ASSERT_TRUE(image.load("white.png"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofPixels frame = harness.drawFrame([&] {
            ofSetColor(0, 0, 255);
            ofDrawRectangle(0, 0, 800, 800);
            ofSetColor(c.tint);
            image.draw(100, 100, 300, 200);
        });
        EXPECT_TRUE(pixelNear(frame, 250, 200, c.expected, 3));
        EXPECT_TRUE(pixelNear(frame, 500, 200, ofColor(0, 0, 255), 3));
    }
}

// The program's own PNG writer and reader: a transparent pixel lets the ground show through.
TEST_F(TextImageRender, ImageAlphaShowsTheGroundThrough) {
    ofPixels pixels(2, 1, 4);
    const uint8_t bytes[8] = {255, 0, 0, 255, 255, 0, 0, 0};
    std::copy(bytes, bytes + 8, pixels.getData());
    ASSERT_TRUE(ofSaveImage(pixels, harness.data().path("alpha.png")));
    ofImage image;
    ASSERT_TRUE(image.load("alpha.png"));
    ofPixels frame = harness.drawFrame([&] {
        ofSetColor(0, 255, 0);
        ofDrawRectangle(0, 0, 800, 800);
        ofSetColor(255);
        image.draw(100, 100, 400, 100);
    });
    EXPECT_TRUE(pixelNear(frame, 150, 150, ofColor(255, 0, 0), 3));
    EXPECT_TRUE(pixelNear(frame, 450, 150, ofColor(0, 255, 0), 3));
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
