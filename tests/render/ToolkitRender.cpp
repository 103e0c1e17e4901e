// The toolkit's drawing in a real window: shapes land where the recording renderer says,
// rotations turn clockwise, text and images show where and how they were drawn, and layers
// show only through their masks, the same whether the compositor limits itself to the mask's
// region or draws whole buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

#include "FrameComparison.h"
#include "MaskedLayer.h"
#include "RenderHarness.h"
#include "ofGLRenderer.h"
#include "ofMain.h"

namespace {

const ofColor kBlack(0, 0, 0);

// Each test starts with an opaque white fill, width-1 lines, 60-segment circles and region
// limiting on. TearDown switches region limiting and direct composites back on, so a test that
// turns either off leaves the defaults for the next one. SetUp never sets direct composites itself
// and relies on that reset. TearDown returns early when the harness is not ready, which is the
// case where SetUp stopped at ASSERT_RENDER_READY.
class ToolkitRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        ofSetColor(255);
        ofFill();
        ofSetLineWidth(1);
        ofSetCircleResolution(60);
        harness.glRenderer().setRegionLimiting(true);
    }
    void TearDown() override {
        if (!harness.ready()) return;
        harness.glRenderer().setRegionLimiting(true);
        harness.glRenderer().setDirectComposites(true);
    }
    RenderHarness& harness = RenderHarness::get();
};

// Pixels brighter than black (any channel above `threshold`) for which `where` holds.
size_t countLit(const ofPixels& frame, const std::function<bool(int, int)>& where, int threshold = 8) {
    // Scans every pixel of the frame, so one call over 1920 × 1080 visits about two million
    // pixels. The default threshold of 8 ignores near-black: (9, 0, 0) counts, (8, 8, 8) does not.
    size_t lit = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x) {
            ofColor c = frame.getColor(x, y);
            if ((c.r > threshold || c.g > threshold || c.b > threshold) && where(x, y)) ++lit;
        }
    return lit;
}

bool outsideBox(int x, int y, float left, float top, float right, float bottom, float margin) {
    return x < left - margin || x >= right + margin || y < top - margin || y >= bottom + margin;
}

// Captures what the toolkit logs as errors while it lives.
class ErrorLog {
public:
    // `text` is declared before `saved`, so the stream exists before its buffer is handed to
    // std::cerr. The destructor puts the old buffer back before `text` is destroyed. Only output
    // written to std::cerr is captured.
    ErrorLog() : saved(std::cerr.rdbuf(text.rdbuf())) {}
    ~ErrorLog() { std::cerr.rdbuf(saved); }
    std::string str() const { return text.str(); }
    size_t count(const std::string& part) const {
        size_t n = 0;
        std::string all = text.str();
        // The search resumes one character past each match's start, so overlapping matches all
        // count: "aa" in "aaa" counts 2.
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
        return n;
    }

private:
    std::ostringstream text;
    std::streambuf* saved;
};

// ---- shapes --------------------------------------------------------------------------------

TEST_F(ToolkitRender, PositiveRotationTurnsClockwiseOnScreen) {
    // The bar covers local x 0..200, y -5..5. Turned by +90° about (960, 540) with y pointing
    // down, +x maps to +y, so the bar covers x 955..965, y 540..740. (960, 380) is where a
    // counter-clockwise turn would put it, and (1120, 540) is where it would stay unturned.
    ofPixels frame = harness.drawFrame([] {
        ofSetColor(255, 255, 0);
        ofPushMatrix();
        ofTranslate(960, 540);
        ofRotateDeg(90);
        ofDrawRectangle(0, -5, 200, 10);  // a bar along +x, turned a quarter
        ofPopMatrix();
    });
    EXPECT_TRUE(pixelNear(frame, 960, 700, ofColor(255, 255, 0)));  // now points down (y down)
    EXPECT_TRUE(pixelNear(frame, 960, 380, kBlack));
    EXPECT_TRUE(pixelNear(frame, 1120, 540, kBlack));
    EXPECT_TRUE(pixelNear(frame, 800, 540, kBlack));
}

struct ShapeCase {
    const char* name;
    std::function<void()> draw;
};

// gtest finds this through argument lookup in the same namespace and prints the case name instead
// of raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapesRender : public ToolkitRender, public ::testing::WithParamInterface<ShapeCase> {};

// Lit: the centroid of a filled shape's outline, or the first point of an outline. Dark: all
// beyond the bounding box of the recorded points.
TEST_P(ShapesRender, LandWhereTheRecordingRendererSays) {
    const ShapeCase& shape = GetParam();
    auto drawShape = [&] {
        ofSetColor(0, 255, 0);
        ofPushMatrix();
        shape.draw();
        ofPopMatrix();
    };
    std::vector<ofPrimitive> recorded = harness.record(drawShape);
    // Each case must record as exactly one primitive, since only that one's points set the probe
    // and the bounds.
    ASSERT_EQ(recorded.size(), 1u);
    const ofPrimitive& p = recorded[0];
    // lo and hi start at ±1e9 so the first point sets both. The centroid is the plain mean of the
    // points. The points are used directly as window pixels, so the scaled rectangle is expected
    // at x 300..380, y 300..360, with its centroid at (340, 330).
    glm::vec2 centroid(0, 0), lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (const auto& v : p.points) {
        centroid += v / static_cast<float>(p.points.size());
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // An outline's centroid can fall in its hollow, as with the circle outline at (960, 540), so
    // unfilled shapes are probed at their first point instead.
    glm::vec2 probe = p.filled ? centroid : p.points[0];
    ofPixels frame = harness.drawFrame(drawShape);
    EXPECT_TRUE(pixelNear(frame, static_cast<int>(probe.x), static_cast<int>(probe.y), ofColor(0, 255, 0), 40));
    // The margin covers the stroke's half-width and antialiasing: 8 px for the width-5 line, 4 px
    // at width 1.
    float margin = p.lineWidth + 3;
    EXPECT_EQ(countLit(frame, [&](int x, int y) { return outsideBox(x, y, lo.x, lo.y, hi.x, hi.y, margin); }), 0u)
        << "pixels lit outside the recorded bounds of the " << shape.name;
    // Without this check an empty frame would pass the outside test trivially.
    EXPECT_GT(countLit(frame, [](int, int) { return true; }), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapesRender,
    ::testing::Values(ShapeCase{"scaled rectangle",
                                [] {
                                    ofTranslate(300, 300);
                                    ofScale(2, 1.5);
                                    ofDrawRectangle(0, 0, 40, 40);
                                }},
                      ShapeCase{"rotated rectangle",
                                [] {
                                    ofTranslate(1200, 600);
                                    ofRotateDeg(30);
                                    ofDrawRectangle(-100, -40, 200, 80);
                                }},
                      ShapeCase{"circle", [] { ofDrawCircle(700, 500, 120); }},
                      ShapeCase{"triangle", [] { ofDrawTriangle(100, 900, 400, 700, 500, 1000); }},
                      ShapeCase{"rounded rectangle", [] { ofDrawRectRounded(1500, 100, 300, 150, 30); }},
                      ShapeCase{"wide line",
                                [] {
                                    // Line width is style, not matrix state, so the matrix pop
                                    // does not undo it. SetUp sets width 1 again before the next
                                    // test.
                                    ofSetLineWidth(5);
                                    ofDrawLine(200, 150, 900, 400);
                                }},
                      ShapeCase{"circle outline",
                                [] {
                                    // Fill is style too, so the case switches it back on itself
                                    // after drawing the outline.
                                    ofNoFill();
                                    ofSetLineWidth(3);
                                    ofTranslate(960, 540);
                                    ofDrawCircle(0, 0, 200);
                                    ofFill();
                                }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// The centroid probe above cannot see an outline's hollow; this one looks at it.
TEST_F(ToolkitRender, OutlineLeavesItsInsideEmpty) {
    ofPixels frame = harness.drawFrame([] {
        ofNoFill();
        ofSetLineWidth(2);
        ofSetColor(255, 255, 255);
        ofDrawRectangle(400, 300, 400, 200);
        ofFill();
    });
    // The rectangle spans x 400..800, y 300..500. Its centre (600, 400) must stay black, while the
    // top edge at y 300 and the left edge at x 400 must be lit.
    EXPECT_TRUE(pixelNear(frame, 600, 400, kBlack));
    EXPECT_GT(frame.getColor(600, 300).r, 100);
    EXPECT_GT(frame.getColor(400, 400).r, 100);
}

// The notch edges run from (800, 400) down to (600, 700) and to (1000, 700). At y 600 they sit at
// x ≈ 667 and ≈ 933, so (800, 600) lies in the notch. A fill that covered the convex hull would
// light it.
TEST_F(ToolkitRender, FilledConcavePolygonLeavesItsNotchEmpty) {
    ofPixels frame = harness.drawFrame([] {
        ofSetColor(255, 128, 0);
        ofBeginShape();
        ofVertex(600, 300);
        ofVertex(1000, 300);
        ofVertex(1000, 700);
        ofVertex(800, 400);  // the notch reaches up into the middle
        ofVertex(600, 700);
        ofEndShape(true);
    });
    EXPECT_TRUE(pixelNear(frame, 800, 330, ofColor(255, 128, 0)));  // above the notch
    EXPECT_TRUE(pixelNear(frame, 615, 650, ofColor(255, 128, 0)));  // left arm
    EXPECT_TRUE(pixelNear(frame, 985, 650, ofColor(255, 128, 0)));  // right arm
    EXPECT_TRUE(pixelNear(frame, 800, 600, kBlack));                // inside the notch
}

TEST_F(ToolkitRender, MeshIsDrawnUnderItsTransform) {
    ofVboMesh mesh;
    mesh.setMode(OF_PRIMITIVE_TRIANGLES);
    // The vertices are three-dimensional with z 0. The mesh is built once, outside the frame, and
    // takes its colour from ofSetColor when drawn.
    for (auto v : {glm::vec3(0, 0, 0), glm::vec3(100, 0, 0), glm::vec3(0, 100, 0)}) mesh.addVertex(v);
    ofPixels frame = harness.drawFrame([&] {
        ofSetColor(0, 0, 255);
        ofPushMatrix();
        ofTranslate(500, 500);
        ofRotateDeg(90);  // +x now points down, +y left
        mesh.draw();
        ofPopMatrix();
    });
    // Under translate (500, 500) and a 90° rotation, local (u, v) lands at (500 - v, 500 + u).
    // (480, 520) is u = 20, v = 20, inside the triangle u + v ≤ 100. (520, 520) has v = -20 and
    // (480, 480) has u = -20, both outside it.
    EXPECT_TRUE(pixelNear(frame, 480, 520, ofColor(0, 0, 255)));
    EXPECT_TRUE(pixelNear(frame, 520, 520, kBlack));
    EXPECT_TRUE(pixelNear(frame, 480, 480, kBlack));
}

TEST_F(ToolkitRender, ScissorLimitsDrawingAndClears) {
    ofPixels frame = harness.drawFrame([] {
        ofSetColor(255, 0, 0);
        // Scissor y counts up from the bottom. With a 1080-high viewport, 1080 - 200 - 100 = 780
        // puts the box's top edge at window y 200, so window rows 200..300 and columns 100..400
        // are drawable.
        ofBeginScissor(100, ofGetViewportHeight() - 200 - 100, 300, 100);  // top-left (100, 200), 300 x 100
        ofDrawRectangle(0, 0, 1920, 1080);
        ofEndScissor();
    });
    EXPECT_TRUE(pixelNear(frame, 250, 250, ofColor(255, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 250, 190, kBlack));
    EXPECT_TRUE(pixelNear(frame, 410, 250, kBlack));
    EXPECT_TRUE(pixelNear(frame, 250, 310, kBlack));
}

// ---- text and images -----------------------------------------------------------------------

TEST_F(ToolkitRender, TextShowsInsideItsMeasuredBox) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/Nord-Regular.ttf", 40));
    const std::string text = "KAVEL 0123";
    ofRectangle box = font.getStringBoundingBox(text, 300, 400);
    ofPixels frame = harness.drawFrame([&] {
        ofSetColor(255);
        font.drawString(text, 300, 400);
    });
    // Lit means brighter than 128 here. With a box of, say, 400 × 40, more than 800 such pixels
    // must lie inside it, and nothing at all may be lit beyond the box plus 2 px.
    auto inBox = [&](int x, int y) { return !outsideBox(x, y, box.x, box.y, box.x + box.width, box.y + box.height, 0); };
    EXPECT_EQ(countLit(frame, [&](int x, int y) {
                  return outsideBox(x, y, box.x, box.y, box.x + box.width, box.y + box.height, 2);
              }),
              0u);
    EXPECT_GT(countLit(frame, inBox, 128), static_cast<size_t>(box.width * box.height / 20));
}

TEST_F(ToolkitRender, RotatedTextTurnsWithItsTransform) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load("fonts/Nord-Regular.ttf", 40));
    const std::string text = "HEADING";
    // Measured at the baseline origin, so box.y is negative for glyph parts above the baseline.
    ofRectangle box = font.getStringBoundingBox(text, 0, 0);  // relative to the baseline start
    ofPixels frame = harness.drawFrame([&] {
        ofPushMatrix();
        ofTranslate(960, 300);
        ofRotateDeg(90);  // the text runs down the screen, its top towards +x
        font.drawString(text, 0, 0);
        ofPopMatrix();
    });
    // Local (u, v) lands at (960 - v, 300 + u).
    float left = 960 - (box.y + box.height), right = 960 - box.y, top = 300 + box.x, bottom = 300 + box.x + box.width;
    // By the mapping above, the largest v (box bottom) gives the smallest x, so `left` comes from
    // box.y + box.height.
    EXPECT_EQ(countLit(frame, [&](int x, int y) { return outsideBox(x, y, left, top, right, bottom, 2); }), 0u);
    EXPECT_GT(countLit(frame, [&](int x, int y) { return !outsideBox(x, y, left, top, right, bottom, 0); }, 128),
              static_cast<size_t>(box.width * box.height / 20));
}

TEST_F(ToolkitRender, BitmapTextShowsInItsCells) {
    ofPixels frame = harness.drawFrame([] {
        ofSetColor(0, 255, 0);
        ofDrawBitmapString("W", 100, 100);  // one 8-pixel cell, baseline at 100
    });
    // The cell spans x 100..108, y 86..104. More than 5 lit pixels inside it, and none more than 2
    // px beyond it.
    EXPECT_GT(countLit(frame, [](int x, int y) { return x >= 100 && x < 108 && y >= 86 && y < 104; }), 5u);
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideBox(x, y, 100, 86, 108, 104, 2); }), 0u);
}

// A 2 x 1 image, white on the left and mid grey on the right, drawn 200 x 100.
TEST_F(ToolkitRender, ImageIsTintedByTheCurrentColour) {
    ofPixels tint(2, 1, 3);
    std::fill(tint.getData(), tint.getData() + 3, 0xff);
    std::fill(tint.getData() + 3, tint.getData() + 6, 0x80);
    // Written to the harness's data path and loaded by bare name, so the load finds it in the same
    // folder.
    ASSERT_TRUE(ofSaveImage(tint, harness.data().path("tint.png")));
    ofImage image;
    ASSERT_TRUE(image.load("tint.png"));
    ofPixels frame = harness.drawFrame([&] {
        ofSetColor(255, 128, 0);
        image.draw(400, 400, 200, 100);
    });
    // Tinting multiplies per channel: white × (255, 128, 0) gives (255, 128, 0), and grey 128 × it
    // gives (128, 64, 0). The left texel covers x 400..500 and the right one 500..600. Probes at
    // 420 and 580 stay clear of the filtered seam at 500, and y 510 lies below the image's bottom
    // at 500.
    EXPECT_TRUE(pixelNear(frame, 420, 450, ofColor(255, 128, 0)));
    EXPECT_TRUE(pixelNear(frame, 580, 450, ofColor(128, 64, 0), 8));
    EXPECT_TRUE(pixelNear(frame, 420, 510, kBlack));
}

// ---- layers and masks ----------------------------------------------------------------------

TEST_F(ToolkitRender, MaskDrawnWhollyOutsideTheBufferHidesTheLayer) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        // The mask circle spans -700..-300 on both axes, wholly off the buffer, so the full-window
        // red layer must leave every pixel black.
        layer.draw([] { ofSetColor(255, 0, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                   [] { ofDrawCircle(-500, -500, 200); });
    });
    EXPECT_EQ(countLit(frame, [](int, int) { return true; }), 0u);
}

TEST_F(ToolkitRender, LayerShowsOnlyWhereItsMaskWasDrawn) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        layer.draw([] { ofSetColor(0, 255, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                   [] { ofDrawRectangle(700, 400, 300, 200); });
    });
    EXPECT_TRUE(pixelNear(frame, 850, 500, ofColor(0, 255, 0)));
    // (701, 401) is the mask's corner pixel. Anything lit more than 1 px beyond the box counts
    // against the test.
    EXPECT_TRUE(pixelNear(frame, 701, 401, ofColor(0, 255, 0)));
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideBox(x, y, 700, 400, 1000, 600, 1); }), 0u);
}

struct TransformCase {
    const char* name;
    std::function<void()> apply;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class LayerTransformRender : public ToolkitRender, public ::testing::WithParamInterface<TransformCase> {};

// The layer holds a 6000-square fill and yellow lines every 100 px across ±3000, far larger than
// the window under every transform case. The inner box, shrunk by 1 px, holds 298 × 198 = 59004
// pixels, so more than 50000 lit means over 85 % of the mask must show.
TEST_P(LayerTransformRender, ContentOutsideTheMaskNeverShows) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        layer.draw(
            [&] {
                // Applied inside the layer callback, so the transform moves the layer's drawing
                // and never the mask.
                GetParam().apply();
                ofSetColor(255, 0, 255);
                ofDrawRectangle(-3000, -3000, 6000, 6000);
                ofSetColor(255, 255, 0);
                ofSetLineWidth(4);
                for (int i = -20; i <= 20; ++i) ofDrawLine(i * 100, -3000, i * 100, 3000);
            },
            [] { ofDrawRectangle(700, 400, 300, 200); });
    });
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideBox(x, y, 700, 400, 1000, 600, 1); }), 0u);
    EXPECT_GT(countLit(frame, [](int x, int y) { return !outsideBox(x, y, 700, 400, 1000, 600, -1); }), 50000u);
}

INSTANTIATE_TEST_SUITE_P(Transforms, LayerTransformRender,
                         ::testing::Values(TransformCase{"none", [] {}},
                                           TransformCase{"translated", [] { ofTranslate(850, 500); }},
                                           TransformCase{"rotated", [] {
                                                             ofTranslate(850, 500);
                                                             ofRotateDeg(33);
                                                         }},
                                           TransformCase{"scaled", [] {
                                                             ofTranslate(200, 100);
                                                             // The content's x then spans 200 ± 12000 and its y
                                                             // 100 ± 1500, still covering the mask box at
                                                             // 700..1000, 400..600.
                                                             ofScale(4, 0.5);
                                                         }}),
                         [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

// A begin starts in the buffer's own pixels whatever transform is current outside it.
TEST_F(ToolkitRender, LayerDrawingIgnoresTheTransformOutside) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        ofPushMatrix();
        ofTranslate(400, 0);
        ofRotateDeg(45);
        layer.drawLayer([] { ofSetColor(0, 255, 255); ofDrawRectangle(100, 100, 100, 100); });
        layer.drawMask([] { ofDrawRectangle(0, 0, 1920, 1080); });
        ofPopMatrix();
        // Composited after the pop with no transform. Had the translate and 45° rotation reached
        // the layer's drawing, the cyan square would lie away from 100..200.
        layer.compositor.draw(0, 0);
    });
    EXPECT_TRUE(pixelNear(frame, 150, 150, ofColor(0, 255, 255)));
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideBox(x, y, 100, 100, 200, 200, 1); }), 0u);
}

// Layer pixel (u, v) composited at (0, 0) under translate (960, 540), rotate 90, scale 2 lands
// at (960 - 2 v, 540 + 2 u).
TEST_F(ToolkitRender, CompositeUnderRotationAndScaleShowsTheLayerThroughItsMask) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        layer.drawLayer([] {
            ofSetColor(0, 255, 0);
            ofDrawRectangle(100, 100, 100, 100);
            ofSetColor(255, 0, 0);
            ofDrawRectangle(200, 100, 100, 100);
        });
        layer.drawMask([] { ofDrawRectangle(150, 120, 100, 60); });
        ofPushMatrix();
        ofTranslate(960, 540);
        ofRotateDeg(90);
        ofScale(2, 2);
        layer.compositor.draw(0, 0);
        ofPopMatrix();
    });
    // Mask box u 150..250, v 120..180 -> x 600..720, y 840..1040; green for u < 200 (y < 940).
    EXPECT_TRUE(pixelNear(frame, 660, 880, ofColor(0, 255, 0)));
    EXPECT_TRUE(pixelNear(frame, 660, 1000, ofColor(255, 0, 0)));
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideBox(x, y, 600, 840, 720, 1040, 2); }), 0u);
}

TEST_F(ToolkitRender, SemiTransparentLayerContentKeepsItsColourAndOpacity) {
    MaskedLayer layer;
    auto background = [] {
        ofSetColor(0, 0, 255);
        ofDrawRectangle(0, 0, 1920, 1080);
    };
    auto content = [] {
        ofSetColor(255, 0, 0, 128);
        ofDrawRectangle(500, 300, 400, 300);
        ofSetColor(255, 255, 255, 64);
        ofDrawRectangle(700, 400, 400, 300);  // over the red and over nothing
    };
    // The same content is drawn once straight onto the window and once through a layer with a
    // full-window mask. The pixels must agree at each probe: red alone, white over red, white over
    // nothing, and bare ground.
    ofPixels direct = harness.drawFrame([&] {
        background();
        content();
    });
    ofPixels masked = harness.drawFrame([&] {
        background();
        layer.draw(content, [] { ofDrawRectangle(0, 0, 1920, 1080); });
    });
    for (auto [x, y] : {std::pair{600, 350}, std::pair{800, 500}, std::pair{1000, 650}, std::pair{100, 100}})
        EXPECT_TRUE(pixelNear(masked, x, y, direct.getColor(x, y), 2)) << "at " << x << ", " << y;
    // Red at alpha 128 over blue: 255 × 128/255 = 128 red and 255 × 127/255 = 127 blue.
    EXPECT_TRUE(pixelNear(masked, 600, 350, ofColor(128, 0, 127), 2));
}

TEST_F(ToolkitRender, MaskClearedToRedShowsTheWholeLayer) {
    MaskedLayer layer;
    ofPixels frame = harness.drawFrame([&] {
        layer.drawLayer([] { ofSetColor(255, 255, 0); ofDrawRectangle(0, 0, 1920, 1080); });
        // Nothing is drawn into the mask; only its clear colour, opaque red, is given. Both far
        // corners must then show the yellow layer.
        layer.drawMask([] {}, ofColor(255, 0, 0, 255));
        layer.compositor.draw(0, 0);
    });
    EXPECT_TRUE(pixelNear(frame, 10, 10, ofColor(255, 255, 0)));
    EXPECT_TRUE(pixelNear(frame, 1910, 1070, ofColor(255, 255, 0)));
}

// ---- region limiting against whole buffers --------------------------------------------------

// Several layers as the pages use them: window-sized ones with disc and box masks, one larger
// layer shown scaled and turned through a disc, with lines, text and translucent shapes.
struct CompositorScene {
    // Two window-sized layers and one 2000 × 2000 layer. The map's disc of radius 480 is shown at
    // scale 0.35, so it appears about 168 px across in radius.
    MaskedLayer disc, box, map{2000, 2000};
    // `frame` moves every layer's content: the blue area grows 7 px per frame, the lines move 1
    // px, the boxes move up 3 px, and the map's colours and rotation change. Each frame therefore
    // has to redraw the buffers.
    void draw(int frame) {
        ofSetColor(40, 40, 40);
        ofDrawRectangle(0, 0, 1920, 1080);
        disc.draw(
            [&] {
                ofSetColor(30, 90, 200);
                ofDrawRectangle(0, 0, 1920, 540 + frame * 7);
                ofSetColor(255);
                ofSetLineWidth(3);
                for (int i = 0; i < 12; ++i) ofDrawLine(760, 300 + i * 30 + frame, 1160, 300 + i * 30 + frame);
                ofDrawBitmapString("PITCH 10", 900, 420);
                ofSetColor(255, 0, 0, 100);
                ofDrawCircle(960, 400, 150);
            },
            [] { ofDrawCircle(960, 400, 245); });
        ofPushMatrix();
        ofTranslate(100, 50);
        ofRotateDeg(10);
        box.draw(
            [&] {
                ofSetColor(0, 200, 0);
                ofNoFill();
                ofSetLineWidth(2);
                for (int i = 0; i < 40; ++i) ofDrawRectangle(200, 100 + i * 20 - frame * 3, 500, 10);
                ofFill();
            },
            [] { ofDrawRectangle(150, 100, 648, 540); });
        ofPopMatrix();
        ofPushMatrix();
        ofTranslate(1500, 800);
        ofRotateDeg(-25.0f + frame);
        ofScale(0.35, 0.35);
        map.draw(
            [&] {
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j) {
                        ofSetColor((i * 37 + frame * 5) % 256, (j * 53) % 256, 128);
                        ofDrawRectangle(i * 256, j * 256, 256, 256);
                    }
            },
            [] { ofDrawCircle(1000, 1000, 480); }, -1000, -1000);
        ofPopMatrix();
    }
};

// Through the buffers, limiting them to the mask's region changes no pixel at all.
TEST_F(ToolkitRender, RegionLimitingGivesTheSamePixelsAsWholeBuffers) {
    // Direct composites are off so both routes go through buffers. Two separate scenes keep their
    // own buffers across frames while the setting alternates between them.
    harness.glRenderer().setDirectComposites(false);
    CompositorScene limited, whole;
    std::vector<ofPixels> limitedFrames, wholeFrames;
    for (int frame = 0; frame < 3; ++frame) {
        harness.glRenderer().setRegionLimiting(true);
        limitedFrames.push_back(harness.drawFrame([&] { limited.draw(frame); }));
        harness.glRenderer().setRegionLimiting(false);
        wholeFrames.push_back(harness.drawFrame([&] { whole.draw(frame); }));
    }
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(countDifferentPixels(limitedFrames[frame], wholeFrames[frame], 1), 0u) << "frame " << frame;
    // The disc spans y 155..645 at x 960, so y 200 is inside it and in the blue area below 540. y
    // 100 is above the disc, on the grey ground.
    EXPECT_TRUE(pixelNear(limitedFrames[0], 960, 200, ofColor(30, 90, 200), 4));  // inside the disc
    EXPECT_TRUE(pixelNear(limitedFrames[0], 960, 100, ofColor(40, 40, 40), 2));   // above it
}

// Frames that leave one of the buffers undrawn or uncleared: what shows must still be what
// whole buffers would show.
struct SequenceCase {
    const char* name;
    std::function<void(MaskedLayer&, int frame)> frame;  // frames 0 and 1
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class CompositorSequenceRender : public ToolkitRender, public ::testing::WithParamInterface<SequenceCase> {};

void stripes(const ofColor& color) {
    ofSetColor(color);
    // Twenty bars 50 px wide, one every 100 px across x 0..2000, so any mask wider than 50 px
    // covers both lit and dark columns.
    for (int i = 0; i < 20; ++i) ofDrawRectangle(i * 100, 0, 50, 1080);
}

// Region-limited buffers give whole buffers' pixels exactly; layers drawn straight onto the
// window (or through buffers redrawn from what the straight route kept) the same away from
// edges.
TEST_P(CompositorSequenceRender, ShowsWhatWholeBuffersWould) {
    // One layer per route, so each keeps its own buffers from frame 0 into frame 1. Only the last
    // frame of each route is compared.
    MaskedLayer limitedLayer, wholeLayer, straightLayer;
    ofPixels limited, whole, straight;
    for (int frame = 0; frame < 2; ++frame) {
        harness.glRenderer().setRegionLimiting(true);
        harness.glRenderer().setDirectComposites(false);
        limited = harness.drawFrame([&] { GetParam().frame(limitedLayer, frame); });
        harness.glRenderer().setDirectComposites(true);
        straight = harness.drawFrame([&] { GetParam().frame(straightLayer, frame); });
        harness.glRenderer().setRegionLimiting(false);
        whole = harness.drawFrame([&] { GetParam().frame(wholeLayer, frame); });
    }
    EXPECT_EQ(countDifferentPixels(limited, whole, 1), 0u);
    // Straight composites may differ at edges, so only pixels away from edges must match.
    EXPECT_EQ(compareFrames(straight, whole).awayFromEdges, 0u);
    // Guards against comparing frames that are all black.
    EXPECT_GT(countLit(whole, [](int, int) { return true; }), 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CompositorSequenceRender,
    ::testing::Values(
        SequenceCase{"MaskMovesLayerNotRedrawn",
                     [](MaskedLayer& l, int frame) {
                         // The layer is drawn once, while the mask moves from x 400 to x 1200.
                         // Frame 1 shows parts of the buffer that lay outside frame 0's mask.
                         if (frame == 0) l.drawLayer([] { stripes(ofColor(255, 0, 0)); });
                         l.drawMask([&] { ofDrawCircle(400 + frame * 800, 500, 200); });
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"LayerRedrawnMaskKept",
                     [](MaskedLayer& l, int frame) {
                         l.drawLayer([&] { stripes(frame == 0 ? ofColor(255, 0, 0) : ofColor(0, 255, 0)); });
                         // The mask is drawn once, while the layer changes from red to green.
                         if (frame == 0) l.drawMask([] { ofDrawCircle(600, 500, 200); });
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"CompositeOnlyInSecondFrame",
                     [](MaskedLayer& l, int frame) {
                         // Frame 0 only draws into the buffers; the composite that follows in
                         // frame 1 shows them.
                         if (frame == 0) {
                             l.drawLayer([] { stripes(ofColor(0, 0, 255)); });
                             l.drawMask([] { ofDrawRectangle(300, 300, 500, 300); });
                         }
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"LayerAddedToWithoutClear",
                     [](MaskedLayer& l, int frame) {
                         // The second argument is true only in frame 0, so frame 1 draws cyan over
                         // what the red frame left.
                         l.drawLayer([&] { stripes(frame == 0 ? ofColor(255, 0, 0) : ofColor(0, 255, 255)); },
                                     frame == 0);
                         l.drawMask([&] { ofDrawCircle(500 + frame * 600, 500, 300); });
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"LayerDrawnBeforeItsFirstComposite",
                     [](MaskedLayer& l, int frame) {
                         if (frame == 0) {
                             l.drawLayer([] { stripes(ofColor(255, 255, 0)); });
                             // Frame 0 returns before any mask or composite.
                             return;
                         }
                         l.drawMask([] { ofDrawCircle(960, 540, 400); });
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"MaskNeverDrawnShowsTheWholeLayer",
                     [](MaskedLayer& l, int frame) {
                         // The mask is never drawn in either frame.
                         l.drawLayer([] { stripes(ofColor(255, 0, 255)); });
                         l.compositor.draw(0, 0);
                     }},
        SequenceCase{"MaskJumpsFarEveryFrame",
                     [](MaskedLayer& l, int frame) {
                         l.draw([&] { stripes(frame == 0 ? ofColor(255, 0, 0) : ofColor(0, 0, 255)); },
                                [&] { ofDrawCircle(frame == 0 ? 200 : 1500, frame == 0 ? 200 : 800, 100 + frame * 150); });
                     }},
        SequenceCase{"CompositedTwiceInAFrame",
                     [](MaskedLayer& l, int frame) {
                         l.draw([] { stripes(ofColor(0, 255, 0)); }, [] { ofDrawCircle(500, 500, 250); });
                         // A second composite of the same buffers, 600 px to the right of the
                         // first.
                         l.compositor.draw(600, 0);
                     }}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// ---- the window -----------------------------------------------------------------------------

// What reaches the application between frames.
struct InputRecorder : ofBaseApp {
    // Each event becomes a string such as "press 300,400 0", so a test can look events up with
    // has.
    std::vector<std::string> seen;
    void keyPressed(int key) override { seen.push_back("key " + std::to_string(key)); }
    void keyReleased(int key) override { seen.push_back("release " + std::to_string(key)); }
    void mousePressed(int x, int y, int button) override { seen.push_back(describe("press", x, y, button)); }
    void mouseReleased(int x, int y, int button) override { seen.push_back(describe("up", x, y, button)); }
    void mouseDragged(int x, int y, int button) override { seen.push_back(describe("drag", x, y, button)); }
    static std::string describe(const char* what, int x, int y, int button) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(button);
    }
    bool has(const std::string& event) const { return std::find(seen.begin(), seen.end(), event) != seen.end(); }
};

// Runs an X client command against the test's own display; false when it did not succeed.
bool runX(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Input goes through the X server as a user's would (xdotool's XTEST events).
TEST_F(ToolkitRender, KeysAndButtonsReachTheApplication) {
    if (!runX("command -v xdotool")) GTEST_SKIP() << "xdotool is not installed";
    auto app = std::make_shared<InputRecorder>();
    // The recorder is handed in here and nullptr again after input, so the recorder receives only
    // the events in between. One frame is drawn before xdotool looks for the window by its title.
    ofRunApp(nullptr, app);
    harness.drawFrame([] {});
    ASSERT_TRUE(runX("xdotool search --name 'KAVEL AVIONIC DISPLAY' windowfocus"));
    ASSERT_TRUE(runX("xdotool key shift+a Return Escape Left && xdotool mousemove 300 400 click 1 click 3 "
                     "mousedown 1 mousemove 320 410 mouseup 1"));
    // The mouseup at (320, 410) is the last action sent, so waiting for it waits for the whole
    // sequence, for at most 100 frames. xdotool buttons 1 and 3 arrive as 0 and 2.
    for (int i = 0; i < 100 && !app->has("up 320,410 0"); ++i) harness.drawFrame([] {});
    ofRunApp(nullptr, nullptr);
    for (const char* event : {"key 65", "release 65", "key 13", "key 27", "key 57419", "press 300,400 0",
                              "up 300,400 0", "press 300,400 2", "drag 320,410 0", "up 320,410 0"})
        EXPECT_TRUE(app->has(event)) << event << " among " << testing::PrintToString(app->seen);
    // With shift held, "a" must arrive as 65 ('A') and never as 97 ('a').
    EXPECT_FALSE(app->has("key 97")) << "shift must apply to the character";
}

TEST_F(ToolkitRender, WindowCanBeResized) {
    ofSetWindowShape(1280, 720);
    // The resize takes effect over frames, so the loop waits up to 100 of them for the width to
    // change.
    for (int i = 0; i < 100 && ofGetWidth() != 1280; ++i) harness.drawFrame([] {});
    ofPixels small = harness.drawFrame([] {
        ofSetColor(255, 0, 0);
        // At 1280 × 720 this rectangle fills the new bottom-right corner, x 1200..1280, y
        // 650..720.
        ofDrawRectangle(1200, 650, 80, 70);  // the new bottom-right corner
    });
    // The window is restored before the checks, so later tests still get 1920 × 1080.
    ofSetWindowShape(1920, 1080);
    for (int i = 0; i < 100 && ofGetWidth() != 1920; ++i) harness.drawFrame([] {});
    EXPECT_EQ(small.getWidth(), 1280);
    EXPECT_EQ(small.getHeight(), 720);
    EXPECT_TRUE(pixelNear(small, 1270, 710, ofColor(255, 0, 0)));
    EXPECT_EQ(ofGetWidth(), 1920);
    EXPECT_EQ(ofGetHeight(), 1080);
}

// ---- failures ------------------------------------------------------------------------------

struct BrokenShaderCase {
    const char* name;
    std::function<void(ScratchData&)> breakIt;
    // A substring that the error log must contain exactly once.
    const char* logged;
};

void PrintTo(const BrokenShaderCase& c, std::ostream* os) { *os << c.name; }

class BrokenShaderRender : public ToolkitRender, public ::testing::WithParamInterface<BrokenShaderCase> {};

TEST_P(BrokenShaderRender, IsLoggedOnceAndItsLayersShowNothing) {
    ScratchData data;
    GetParam().breakIt(data);
    // The log is made after the shader is broken, so it holds only what the layer's two frames
    // log. Two frames show that the error is not logged again.
    ErrorLog log;
    MaskedLayer layer;
    ofPixels frame;
    for (int i = 0; i < 2; ++i)
        frame = harness.drawFrame([&] {
            layer.draw([] { ofSetColor(255); ofDrawRectangle(0, 0, 1920, 1080); }, [] { ofDrawCircle(960, 540, 300); });
            ofSetColor(255, 0, 0);
            ofDrawRectangle(0, 0, 10, 10);  // the frame goes on
        });
    EXPECT_EQ(log.count(GetParam().logged), 1u) << log.str();
    // The layer shows nothing inside its mask, while the red square drawn after it still appears.
    EXPECT_TRUE(pixelNear(frame, 960, 540, kBlack));
    EXPECT_TRUE(pixelNear(frame, 5, 5, ofColor(255, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Shaders, BrokenShaderRender,
                         ::testing::Values(BrokenShaderCase{"missing",
                                                            [](ScratchData& d) {
                                                                // Only the GL2 fragment shader is removed.
                                                                std::remove(d.path("mask_shaders/alphaMask_GL2.frag").c_str());
                                                            },
                                                            "unable to read the shader pair"},
                                           BrokenShaderCase{"not_compiling",
                                                            [](ScratchData& d) {
                                                                // The file exists but is not valid GLSL.
                                                                d.write("mask_shaders/alphaMask_GL2.frag",
                                                                        "void main() { this is not GLSL }");
                                                            },
                                                            "fragment shader does not compile"}),
                         [](const ::testing::TestParamInfo<BrokenShaderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ToolkitRender, LayerThatCannotBeMadeIsLoggedOnceAndTheFrameGoesOn) {
    // An empty size and a 40000 × 100 size must each log "cannot be made" once over two frames.
    // The log is scoped per size so the counts do not add up.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{40000, 100}}) {
        ErrorLog log;
        MaskedLayer bad(w, h), good;
        ofPixels frame;
        for (int i = 0; i < 2; ++i)
            frame = harness.drawFrame([&] {
                bad.draw([] { ofSetColor(255, 0, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                         [] { ofDrawRectangle(0, 0, 1920, 1080); });
                good.draw([] { ofSetColor(0, 255, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                          [] { ofDrawRectangle(100, 100, 100, 100); });
            });
        EXPECT_EQ(log.count("cannot be made"), 1u) << w << " x " << h << ": " << log.str();
        EXPECT_TRUE(pixelNear(frame, 150, 150, ofColor(0, 255, 0)));
        // (500, 500) lies outside the good layer's mask, so the red full-window bad layer must
        // show nothing there.
        EXPECT_TRUE(pixelNear(frame, 500, 500, kBlack));
    }
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
