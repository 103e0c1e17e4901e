// Layers drawn straight onto the window at their composite, cut by a scissor box or the
// stencil, against the reference route (whole layer buffers composited through the mask
// shader): the same picture away from edges, close along them; the straight route too shows
// nothing outside the mask's shape or the buffer; and a frame that clears the window after
// drawing shows nothing of what came before. Convex masks cut on the CPU show what the stencil
// shows. The renderer's other shortcuts (opaque fills unblended, drawing of no alpha skipped,
// covering fills drawn as a clear, drawing gathered into runs, layer drawing outside the layer
// dropped, the early flush, balanced fills) give the very same pixels as drawing without them,
// and translucent drawing still blends over what lies beneath.
//
// With KAVEL_SCREENSHOTS set to a folder, each comparison also saves a picture of where the two
// routes differ there (red: away from edges, yellow: along them).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "DataScene.h"
#include "DefaultSettingsText.h"
#include "FlightData.h"
#include "FrameComparison.h"
#include "LogCapture.h"
#include "MapSettings.h"
#include "MaskedLayer.h"
#include "PfdScene.h"
#include "RenderHarness.h"
#include "RendererShortcuts.h"
#include "TileCache.h"
#include "TileImages.h"
#include "ofApp.h"
#include "ofGLRenderer.h"
#include "ofMain.h"

namespace {

class CompositeRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        resetStyle();
        ofBackground(0, 0, 0, 255);  // the DATA page sets its own
    }
    void TearDown() override {
        if (!harness.ready()) return;
        harness.glRenderer().setRegionLimiting(true);
        harness.glRenderer().setDirectComposites(true);
        harness.glRenderer().setCutToConvexMasks(true);
        setPixelExactShortcuts(harness.glRenderer(), true);
    }
    static void resetStyle() {
        ofSetColor(255);
        ofFill();
        ofSetLineWidth(1);
        ofSetCircleResolution(60);
    }
    ofPixels reference(const std::function<void()>& draw) {
        harness.glRenderer().setRegionLimiting(false);
        resetStyle();
        return harness.drawFrame(draw);
    }
    ofPixels direct(const std::function<void()>& draw) {
        harness.glRenderer().setRegionLimiting(true);
        harness.glRenderer().setDirectComposites(true);
        resetStyle();
        ofPixels frame = harness.drawFrame(draw);
        counts = harness.glRenderer().compositeCounts();
        return frame;
    }

    // The frame drawn on the straight route with the shortcuts, and by `again` without them:
    // the very same pixels.
    void expectSamePixels(const std::function<void()>& draw, const std::function<void()>& again,
                          const std::string& name) {
        ofPixels with = direct(draw);
        setPixelExactShortcuts(harness.glRenderer(), false);
        ofPixels without = direct(again);
        setPixelExactShortcuts(harness.glRenderer(), true);
        size_t differing = countDifferentPixels(with, without, 0);
        EXPECT_EQ(differing, 0u) << name;
        if (differing > 0) saveScreenshot(differencePicture(with, without, 0), name + "-shortcuts-difference");
    }

    RenderHarness& harness = RenderHarness::get();
    ofGLRenderer::CompositeCounts counts;
};

// Pixels brighter than black (any channel above 8) for which `where` holds.
size_t countLit(const ofPixels& frame, const std::function<bool(int, int)>& where) {
    size_t lit = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x) {
            ofColor c = frame.getColor(x, y);
            if ((c.r > 8 || c.g > 8 || c.b > 8) && where(x, y)) ++lit;
        }
    return lit;
}

// Equal within 2 away from edges. Along edges, where multisampling and filtering differ, a
// pixel may differ widely (a smoothed line's edge pixel is lit on one route and dark on the
// other), but few do and little on the whole: at most a fifth of the edge pixels, by a mean of
// at most 6 of 255.
void expectSamePicture(const ofPixels& straight, const ofPixels& buffered, const std::string& name) {
    FrameComparison c = compareFrames(straight, buffered);
    saveScreenshot(differencePicture(straight, buffered), name + "-difference");
    EXPECT_EQ(c.awayFromEdges, 0u) << name;
    EXPECT_LE(c.alongEdges, c.edgePixels / 5) << name;
    EXPECT_LE(c.meanAlongEdges, 6.0) << name << ": " << c.alongEdges << " of " << c.edgePixels
                                    << " edge pixels differ";
}

// ---- scenes as the pages draw them ---------------------------------------------------------

// The PFD's four window-sized layers: sky, ground and a ladder turned by the roll behind a
// polygon, roll ticks behind a box, two tapes composited at an offset under a translation.
struct PfdLikeScene {
    MaskedLayer ladder, roll, speed, altitude;
    ofTrueTypeFont font;
    PfdLikeScene() { font.load("fonts/Nord-Regular.ttf", 16); }

    void ladderContent(int frame) {
        ofPushMatrix();
        ofTranslate(960, 360);
        ofRotateDeg(static_cast<float>(frame * 17 % 60) - 30.0f);
        ofSetColor(0, 0, 255);
        ofDrawRectangle(-1200, -1200, 2400, 1200 + frame * 9);
        ofSetColor(165, 42, 42);
        ofDrawRectangle(-1200, static_cast<float>(frame * 9), 2400, 1200);
        ofSetColor(255);
        ofSetLineWidth(2);
        for (int i = -9; i <= 9; ++i) {
            float y = static_cast<float>(i * 40 + frame * 9);
            ofDrawLine(-60, y, 60, y);
            font.drawString(std::to_string(std::abs(i) * 10), 70, y + 6);
        }
        ofPopMatrix();
    }
    static void ladderMask() {
        ofSetColor(255, 0, 0);
        ofBeginShape();
        for (int i = 0; i < 40; ++i) {
            float a = static_cast<float>(i) * 2 * static_cast<float>(M_PI) / 40;
            float r = i > 10 && i < 30 ? 245.0f : 180.0f;  // a notch, not convex
            ofVertex(960 + r * std::cos(a), 360 + r * std::sin(a));
        }
        ofEndShape(true);
    }
    void rollContent(int frame) {
        ofPushMatrix();
        ofTranslate(960, 360);
        ofRotateDeg(static_cast<float>(frame * 7));
        ofSetLineWidth(3);
        for (int a = -60; a <= 60; a += 10) {
            ofPushMatrix();
            ofRotateDeg(static_cast<float>(a));
            ofDrawLine(0, -270, 0, a % 30 == 0 ? -320 : -300);
            ofPopMatrix();
        }
        ofPopMatrix();
    }
    void tape(float centreX, int frame) {
        ofPushMatrix();
        ofTranslate(centreX, 360);
        ofSetColor(0, 0, 0, 100);
        ofDrawRectRounded(-80, -270, 160, 540, 2);
        ofSetColor(255);
        ofSetLineWidth(2);
        for (int i = 0; i < 30; ++i) {
            float y = static_cast<float>(-270 + i * 20 + frame * 5 % 20);
            ofDrawLine(40, y, 70, y);
            if (i % 5 == 0) font.drawString(std::to_string(300 - i * 10), -60, y + 6);
        }
        ofPopMatrix();
    }
    void drawTape(MaskedLayer& layer, float centreX, int frame) {
        ofPushMatrix();
        ofTranslate(centreX + 30, 360);
        layer.draw([&] { tape(centreX, frame); }, [&] { ofDrawRectangle(centreX - 80, 90, 160, 540); },
                   static_cast<int>(-centreX - 30), -360);
        ofPopMatrix();
    }
    void draw(int frame) {
        ofClear(0, 0, 0, 255);
        ladder.draw([&] { ladderContent(frame); }, ladderMask);
        roll.draw([&] { rollContent(frame); }, [] { ofDrawRectangle(663, 63, 648, 540); });
        drawTape(speed, 480, frame);
        drawTape(altitude, 1440, frame);
    }
};

// A 256-pixel tile image with a pattern, so that sampling shows in its inside too, as a PNG.
ofPixels tileImage(int seed) {
    ofPixels pixels(256, 256, 3);
    uint8_t* p = pixels.getData();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x, p += 3) {
            p[0] = static_cast<uint8_t>((x + seed * 40) % 256);
            p[1] = static_cast<uint8_t>((y * 3 / 4 + seed * 25) % 256);
            p[2] = static_cast<uint8_t>(((x / 32 + y / 32) % 2) * 120 + 60);
        }
    return pixels;
}

// The map view: 16 tiles in a 5760-pixel layer behind a disc, turned heading-up on the MAP page
// and turned and shrunk to 35 % for the PFD's inset.
struct MapLikeScene {
    MaskedLayer page{5760, 5760}, inset{5760, 5760};
    std::vector<ofImage> tiles;
    explicit MapLikeScene(ScratchData& data) {
        for (int i = 0; i < 4; ++i) {
            ofSaveImage(tileImage(i), data.path("tile" + std::to_string(i) + ".png"));
            tiles.emplace_back();
            tiles.back().load("tile" + std::to_string(i) + ".png");
        }
    }
    void content(int frame) {
        ofSetColor(255);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                tiles[(i + j) % 4].draw(2880 - 512 + i * 256 - frame * 13 % 256, 2880 - 512 + j * 256, 256, 256);
        ofSetColor(255, 0, 255);
        ofSetLineWidth(3);
        ofDrawLine(2880, 2880, 2880 + 400, 2880 - 300);
    }
    void draw(int frame) {
        ofClear(0, 0, 0, 255);
        ofPushMatrix();
        ofTranslate(960, 540);
        ofRotateDeg(-static_cast<float>(frame * 37 % 360));
        page.draw([&] { content(frame); }, [] { ofDrawCircle(2880, 2880, 480); }, -2880, -2880);
        ofPopMatrix();
        ofPushMatrix();
        ofTranslate(480, 864);
        ofRotateDeg(static_cast<float>(frame * 23 % 360));
        ofScale(0.35, 0.35);
        inset.draw([&] { content(frame); }, [] { ofDrawCircle(2880, 2880, 480); }, -2880, -2880);
        ofPopMatrix();
    }
};

TEST_F(CompositeRoutes, PfdLikeLayersMatchTheReference) {
    PfdLikeScene straight, buffered;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ofPixels a = direct([&] { straight.draw(frame); });
        EXPECT_EQ(counts.direct, 4);
        EXPECT_EQ(counts.buffered, 0);
        ofPixels b = reference([&] { buffered.draw(frame); });
        expectSamePicture(a, b, "pfd-like-" + std::to_string(frame));
    }
}

TEST_F(CompositeRoutes, MapLikeLayersMatchTheReference) {
    MapLikeScene straight(harness.data()), buffered(harness.data());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ofPixels a = direct([&] { straight.draw(frame); });
        EXPECT_EQ(counts.direct, 2);
        EXPECT_EQ(counts.buffered, 0);
        ofPixels b = reference([&] { buffered.draw(frame); });
        expectSamePicture(a, b, "map-like-" + std::to_string(frame));
    }
}

// ---- the PFD page --------------------------------------------------------------------------

struct PfdAttitude {
    float pitch, roll, heading, airspeed, altitude;
};

FlightData flightDataAt(PfdAttitude at) {
    FlightData data;
    data.pitch.value = at.pitch;
    data.roll.value = at.roll;
    data.magneticHeading.value = at.heading;
    data.indicatedAirspeed.value = at.airspeed;
    data.indicatedAltitude.value = at.altitude;
    return data;
}

const std::string pfdSettings =
    "[ATTITUDE INDICATOR]\r\ncenter_x = 0.5\r\ncenter_y = 0.333\r\nroll_indicator_radius = 0.25\r\n"
    "[NAV]\r\ncenter_x = 0.5\r\ncenter_y = 0.8\r\ncompass_radius = 0.19\r\n"
    "[AIRSPEED INDICATOR]\r\nmeasurement_system = 1\r\ncenter_x = 0.25\r\n"
    "center_y = 0.333\r\nwidth = 0.085\r\nheight = 0.5\r\n"
    "[ALTITUDE INDICATOR]\r\nmeasurement_system = 1\r\ncenter_x = 0.75\r\n"
    "center_y = 0.333\r\nwidth = 0.08\r\nheight = 0.5\r\n"
    "[MAP]\r\ncenter_x = 0.25\r\ncenter_y = 0.8";

TEST_F(CompositeRoutes, PfdPageMatchesTheReferenceAtSeveralAttitudesAndHeadings) {
    harness.data().write("settings.ini", pfdSettings);
    auto straight = std::make_unique<PfdScene>(), buffered = std::make_unique<PfdScene>();
    straight->setup();
    buffered->setup();
    for (PfdAttitude at : {PfdAttitude{0, 0, 0, 110, 1500}, PfdAttitude{20, 30, 45, 180, 3200},
                           PfdAttitude{-35, -90, 200, 60, 150}, PfdAttitude{8, 150, 359, 250, 8000}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << at.pitch << " roll " << at.roll << " heading " << at.heading);
        FlightData data = flightDataAt(at);
        straight->update(data);
        buffered->update(data);
        ofPixels a = direct([&] { straight->draw(); });
        EXPECT_GT(counts.direct, 0);
        EXPECT_EQ(counts.buffered, 0);
        ofPixels b = reference([&] { buffered->draw(); });
        expectSamePicture(a, b, "pfd-page-roll" + std::to_string(static_cast<int>(at.roll)));
    }
}

// ---- nothing outside the mask or the buffer, on the straight route -------------------------

struct MaskCase {
    const char* name;
    std::function<void()> shape;  // layer pixels of a 1920 x 1080 layer
    std::function<bool(int, int)> outside;  // window pixels the composite below must leave dark
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

// Layer (u, v), composited at (0, 0) under translate (1230, 60), rotate 90, scale 0.5, lands at
// (1230 - 0.5 v, 60 + 0.5 u); the buffer covers x 690 to 1230, y 60 to 1020.
glm::vec2 onWindow(float u, float v) { return {1230 - 0.5f * v, 60 + 0.5f * u}; }

bool outsideDisc(int x, int y, glm::vec2 centre, float radius) {
    return glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre) > radius + 2;
}

class MaskPromises : public CompositeRoutes, public ::testing::WithParamInterface<MaskCase> {};

// Content that covers far beyond the buffer, turned and scaled inside the layer, shows only
// inside the mask shape as the turned and shrunk composite places it, and only inside the
// buffer: a mask reaching past the buffer's edge shows nothing beyond it. Convex masks are
// cut on the CPU, or by the stencil like any other.
TEST_P(MaskPromises, ContentOutsideTheMaskNeverShowsOnTheStraightRoute) {
    MaskedLayer layer;
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "convex masks cut on the CPU" : "every mask cut by the stencil");
        harness.glRenderer().setCutToConvexMasks(cut);
        ofPixels frame = direct([&] {
            ofPushMatrix();
            ofTranslate(1230, 60);
            ofRotateDeg(90);
            ofScale(0.5, 0.5);
            layer.draw(
                [] {
                    ofTranslate(900, 500);
                    ofRotateDeg(33);
                    ofScale(3, 0.7);
                    ofSetColor(255, 0, 255);
                    ofDrawRectangle(-3000, -3000, 6000, 6000);
                    ofSetColor(255, 255, 0);
                    ofSetLineWidth(4);
                    for (int i = -20; i <= 20; ++i) ofDrawLine(i * 100, -3000, i * 100, 3000);
                },
                GetParam().shape);
            ofPopMatrix();
        });
        EXPECT_EQ(counts.direct, 1);
        EXPECT_EQ(countLit(frame, GetParam().outside), 0u);
        EXPECT_GT(countLit(frame, [](int, int) { return true; }), 1000u);
    }
    harness.glRenderer().setCutToConvexMasks(true);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MaskPromises,
    ::testing::Values(
        MaskCase{"disc", [] { ofDrawCircle(600, 500, 300); },
                 [](int x, int y) { return outsideDisc(x, y, onWindow(600, 500), 150); }},
        MaskCase{"disc_past_the_buffer_edge", [] { ofDrawCircle(1800, 100, 400); },
                 [](int x, int y) {
                     // The buffer's edges u = 1920 and v = 0 land at y = 1020 and x = 1230.
                     return outsideDisc(x, y, onWindow(1800, 100), 200) || y > 1021 || x > 1231;
                 }},
        MaskCase{"box_turned_by_the_composite", [] { ofDrawRectangle(300, 200, 400, 300); },
                 [](int x, int y) { return x < 980 - 2 || x > 1130 + 2 || y < 210 - 2 || y > 410 + 2; }},
        MaskCase{"two_boxes", [] {
                     ofDrawRectangle(100, 100, 200, 200);
                     ofDrawRectangle(1500, 800, 200, 200);
                 },
                 [](int x, int y) {
                     bool first = x >= 1080 - 2 && x <= 1180 + 2 && y >= 110 - 2 && y <= 210 + 2;
                     bool second = x >= 730 - 2 && x <= 830 + 2 && y >= 810 - 2 && y <= 910 + 2;
                     return !first && !second;
                 }}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST_F(CompositeRoutes, MaskWhollyOutsideTheBufferHidesEverything) {
    MaskedLayer layer;
    for (auto shape : std::vector<std::function<void()>>{[] { ofDrawCircle(-500, -500, 200); },
                                                         [] { ofDrawRectangle(2000, 0, 300, 300); }}) {
        ofPixels frame = direct([&] {
            ofPushMatrix();
            ofTranslate(960, 540);
            ofRotateDeg(30);
            layer.draw([] { ofSetColor(255, 0, 0); ofDrawRectangle(-4000, -4000, 8000, 8000); }, shape, -960, -540);
            ofPopMatrix();
        });
        EXPECT_EQ(counts.direct, 1);
        EXPECT_EQ(countLit(frame, [](int, int) { return true; }), 0u);
    }
}

// Layer (u, v) composited at (-100, -100) under translate (960, 540), rotate 90, scale 2 lands
// at (960 - 2 (v - 100), 540 + 2 (u - 100)): the disc about (300, 200) of radius 50 at (760, 940).
TEST_F(CompositeRoutes, DiscCompositeUnderRotationAndScaleShowsTheLayerThroughItsMask) {
    MaskedLayer layer;
    ofPixels frame = direct([&] {
        ofPushMatrix();
        ofTranslate(960, 540);
        ofRotateDeg(90);
        ofScale(2, 2);
        layer.draw(
            [] {
                ofSetColor(0, 255, 0);
                ofDrawRectangle(200, 100, 100, 200);  // u below 300: green
                ofSetColor(255, 0, 0);
                ofDrawRectangle(300, 100, 100, 200);  // u from 300: red
            },
            [] { ofDrawCircle(300, 200, 50); }, -100, -100);
        ofPopMatrix();
    });
    EXPECT_EQ(counts.direct, 1);
    EXPECT_TRUE(pixelNear(frame, 760, 880, ofColor(0, 255, 0)));   // u 270
    EXPECT_TRUE(pixelNear(frame, 760, 1000, ofColor(255, 0, 0)));  // u 330
    EXPECT_EQ(countLit(frame, [](int x, int y) { return outsideDisc(x, y, {760, 940}, 100); }), 0u);
}

// A composite inside the caller's scissor box is cut by both.
TEST_F(CompositeRoutes, CompositeInsideAScissorBoxIsCutByBoth) {
    MaskedLayer layer;
    ofPixels frame = direct([&] {
        ofBeginScissor(0, 1080 - 540, 960, 540);  // the top-left quarter
        layer.draw([] { ofSetColor(255); ofDrawRectangle(0, 0, 1920, 1080); }, [] { ofDrawCircle(960, 540, 300); });
        ofEndScissor();
    });
    EXPECT_EQ(counts.direct, 1);
    EXPECT_TRUE(pixelNear(frame, 900, 500, ofColor(255, 255, 255)));
    EXPECT_EQ(countLit(frame, [](int x, int y) { return x >= 961 || y >= 541 || outsideDisc(x, y, {960, 540}, 300); }),
              0u);
}

// ---- clearing the window -------------------------------------------------------------------

// Shapes, text and a composite, then a clear of the whole window, then one small square: only
// the square shows, on either route.
TEST_F(CompositeRoutes, ClearingTheWindowAfterDrawingShowsNothingOfWhatCameBefore) {
    MaskedLayer straightLayer, bufferedLayer;
    auto frameWith = [](MaskedLayer& layer) {
        return [&layer] {
            ofSetColor(255, 0, 0);
            ofDrawRectangle(0, 0, 1920, 1080);
            ofSetColor(255);
            ofDrawBitmapString("BEFORE THE CLEAR", 100, 100);
            layer.draw([] { ofSetColor(0, 255, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                       [] { ofDrawCircle(960, 540, 300); });
            ofClear(0, 0, 0, 255);
            ofSetColor(0, 0, 255);
            ofDrawRectangle(10, 10, 20, 20);
        };
    };
    for (bool straight : {true, false}) {
        SCOPED_TRACE(straight ? "straight" : "reference");
        ofPixels frame = straight ? direct(frameWith(straightLayer)) : reference(frameWith(bufferedLayer));
        EXPECT_TRUE(pixelNear(frame, 20, 20, ofColor(0, 0, 255)));
        EXPECT_EQ(countLit(frame, [](int x, int y) { return x < 9 || x > 30 || y < 9 || y > 30; }), 0u);
    }
}

// What a page hidden behind the one shown draws: text, lines and a graph in a scissor box.
void hiddenPage(int frame) {
    ofSetColor(20, 60, 20);
    ofDrawRectangle(0, 0, 1920, 1080);
    ofSetColor(255);
    for (int row = 0; row < 30; ++row) ofDrawBitmapString("CHANNEL " + std::to_string(row + frame), 100, 100 + row * 30);
    ofBeginScissor(800, 200, 900, 400);
    ofNoFill();
    ofSetLineWidth(2);
    ofBeginShape();
    for (int i = 0; i < 3600; ++i) ofVertex(800 + i * 0.25f, 400 + 150 * std::sin(i * 0.01f + frame));
    ofEndShape(false);
    ofFill();
    ofEndScissor();
}

// Dropping what the clear covers changes no pixel, and the state given before the clear
// (a scissor box opened and closed, multisampling off and on) holds after it as if drawn.
TEST_F(CompositeRoutes, DroppingWhatAClearCoversChangesNoPixel) {
    PfdLikeScene dropped, kept;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        auto draw = [frame](PfdLikeScene& scene) {
            return [frame, &scene] {
                hiddenPage(frame);
                ofDisableAntiAliasing();
                ofEnableAntiAliasing();
                scene.draw(frame);  // starts with a clear of the whole window
                ofSetColor(255, 255, 0);
                ofSetLineWidth(3);
                ofDrawLine(100, 1000, 1800, 900);
            };
        };
        harness.glRenderer().setDropCoveredDrawing(true);
        ofPixels a = direct(draw(dropped));
        harness.glRenderer().setDropCoveredDrawing(false);
        ofPixels b = direct(draw(kept));
        harness.glRenderer().setDropCoveredDrawing(true);
        EXPECT_EQ(countDifferentPixels(a, b, 0), 0u);
        EXPECT_TRUE(pixelNear(a, 100, 100, ofColor(0, 0, 0)));
    }
}

// A clear inside a scissor box covers only the box: what lies outside it stays, also when a
// composite came between the box's begin and the clear.
TEST_F(CompositeRoutes, ClearInsideAScissorBoxKeepsWhatLiesOutsideIt) {
    MaskedLayer layer;
    for (bool compositeBetween : {false, true}) {
        SCOPED_TRACE(compositeBetween ? "composite between" : "no composite");
        ofPixels frame = direct([&] {
            ofSetColor(255, 0, 0);
            ofDrawRectangle(0, 0, 1920, 1080);
            ofBeginScissor(100, 1080 - 300, 200, 200);  // top-left (100, 100), 200 x 200
            if (compositeBetween)
                layer.draw([] { ofSetColor(0, 255, 0); ofDrawRectangle(0, 0, 1920, 1080); },
                           [] { ofDrawCircle(200, 200, 50); });
            ofClear(0, 0, 0, 255);
            ofEndScissor();
        });
        EXPECT_TRUE(pixelNear(frame, 200, 200, ofColor(0, 0, 0)));
        EXPECT_TRUE(pixelNear(frame, 50, 50, ofColor(255, 0, 0)));
        EXPECT_TRUE(pixelNear(frame, 1000, 600, ofColor(255, 0, 0)));
    }
}


// ---- the renderer's shortcuts --------------------------------------------------------------

// The attitude indicator's sky and ground cover the window between them at every attitude:
// level, turned, upside down, and pitched until one of them fills it alone.
TEST_F(CompositeRoutes, PfdPageDrawsTheSamePixelsWithoutTheShortcuts) {
    harness.data().write("settings.ini", pfdSettings);
    auto with = std::make_unique<PfdScene>(), without = std::make_unique<PfdScene>();
    with->setup();
    without->setup();
    for (PfdAttitude at : {PfdAttitude{0, 0, 0, 110, 1500}, PfdAttitude{20, 30, 45, 180, 3200},
                           PfdAttitude{-35, -90, 200, 60, 150}, PfdAttitude{8, 150, 359, 250, 8000},
                           PfdAttitude{0, 180, 90, 120, 500}, PfdAttitude{60, 10, 120, 90, 2000},
                           PfdAttitude{-70, -20, 300, 300, 12000}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << at.pitch << " roll " << at.roll << " heading " << at.heading);
        FlightData data = flightDataAt(at);
        with->update(data);
        without->update(data);
        expectSamePixels([&] { with->draw(); }, [&] { without->draw(); },
                         "pfd-page-pitch" + std::to_string(static_cast<int>(at.pitch)));
    }
}

// The application on each page as it runs: the DATA page drawn under the others, the tab bar,
// tiles in the map view and in the inset.
TEST_F(CompositeRoutes, ApplicationPagesDrawTheSamePixelsWithoutTheShortcuts) {
    namespace fs = std::filesystem;
    harness.data().write("settings.ini", defaultSettingsText());
    tileCache().clear();
    for (int x = 8534; x <= 8547; ++x)
        for (int y = 5883; y <= 5893; ++y) ASSERT_TRUE(writeGeneratedTile(14, x, y, 64));
    const int circles = ofGetCircleResolution();
    const int zoom = MapSettings::instance().getZoom();
    auto with = std::make_shared<ofApp>(), without = std::make_shared<ofApp>();
    {
        LogCapture quiet;
        with->setup();
        without->setup();
    }
    for (int i = 0; i < 600; ++i) {
        with->update();
        without->update();
    }
    for (int page : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        with->activePage = without->activePage = page;
        with->update();
        without->update();
        expectSamePixels([&] { with->draw(); }, [&] { without->draw(); }, "application-page" + std::to_string(page));
    }
    with->exit();
    without->exit();
    ofSetCircleResolution(circles);
    MapSettings::instance().setZoom(zoom);
    tileCache().clear();
    std::error_code ec;
    fs::remove_all(harness.data().path("mapTiles"), ec);
    fs::create_directories(harness.data().path("mapTiles"), ec);
}

// Brightness summed over the DATA page's two graphs (red, green and blue of every pixel).
double graphInk(const ofPixels& frame) {
    double sum = 0;
    for (int y = 651; y < 1050; ++y)
        for (int x = 996; x < 1525; ++x) {
            const ofColor c = frame.getColor(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum;
}

// The DATA page with a minute of samples in its graphs (3,600 points a line), its lines drawn
// thinned and with every point: the same pixels away from the lines. Along them the thinned
// lines are smooth where the 3,600 segments of a seventh of a pixel each leave the line
// ragged, short of coverage here and there, never thinner.
TEST_F(CompositeRoutes, ThinnedTrendLinesDifferOnlyAlongTheLines) {
    harness.data().write("settings.ini", defaultSettingsText());
    auto page = std::make_unique<DataScene>();
    page->setup();
    FlightData data;
    for (int frame = 0; frame < 3600; ++frame) {
        data.update(0.01f * static_cast<float>(frame), 50);
        page->update(data);
        harness.record([&] { page->draw(); });  // each draw takes one sample
    }
    const ofPixels thinned = direct([&] { page->draw(); });
    harness.glRenderer().setThinStrips(false);
    const ofPixels whole = direct([&] { page->draw(); });
    harness.glRenderer().setThinStrips(true);
    const FrameComparison c = compareFrames(thinned, whole, 0);
    EXPECT_EQ(c.awayFromEdges, 0u);
    EXPECT_GT(c.alongEdges, 0u);  // the lines were drawn thinned
    const double ratio = graphInk(thinned) / graphInk(whole);
    EXPECT_GE(ratio, 1.0);
    EXPECT_LE(ratio, 1.1);
    if (HasFailure()) saveScreenshot(differencePicture(thinned, whole, 0), "data-thinned-lines-difference");
}

// A translucent strip blends once for every segment over a pixel, and a short one is not worth
// the pass: both are drawn with every point.
TEST_F(CompositeRoutes, TranslucentAndShortStripsAreNotThinned) {
    const struct {
        const char* name;
        int points;
        int alpha;
    } cases[] = {{"translucent", 3600, 128}, {"short", 60, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofVboMesh strip;
        strip.setMode(OF_PRIMITIVE_LINE_STRIP);
        for (int i = 0; i < c.points; ++i)
            strip.addVertex({200 + 500.0f * i / c.points, 500 + 80 * std::sin(0.02f * i), 0});
        auto draw = [&] {
            ofSetColor(255, 255, 0, c.alpha);
            strip.draw();
        };
        const ofPixels thinned = direct(draw);
        harness.glRenderer().setThinStrips(false);
        const ofPixels whole = direct(draw);
        harness.glRenderer().setThinStrips(true);
        EXPECT_EQ(countDifferentPixels(thinned, whole, 0), 0u);
    }
}

struct BlendCase {
    const char* name;
    std::function<void()> draw;
    std::vector<std::pair<glm::ivec2, ofColor>> probes;  // window pixels and the colour there
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class TranslucentDrawing : public CompositeRoutes, public ::testing::WithParamInterface<BlendCase> {};

// Translucent drawing blends over the opaque drawing beneath it, also over fills that went in
// as a clear of the window; a translucent fill that covers the window is no clear, nor is an
// opaque one inside a scissor box; a fill of no alpha leaves what lies beneath, unless
// blending is off. The same pixels without the shortcuts.
TEST_P(TranslucentDrawing, BlendsOverWhatLiesBeneath) {
    const BlendCase& c = GetParam();
    ofPixels frame = direct(c.draw);
    for (const auto& [at, colour] : c.probes)
        EXPECT_TRUE(pixelNear(frame, at.x, at.y, colour, 3)) << "at " << at.x << ", " << at.y;
    expectSamePixels(c.draw, c.draw, c.name);
}

// Sky over ground, split by a horizon turned 30 degrees through the window's centre, as the
// attitude indicator draws them.
void skyAndGround() {
    ofPushMatrix();
    ofTranslate(960, 540);
    ofRotateDeg(30);
    ofSetColor(0, 0, 255);
    ofDrawRectangle(-4000, -4000, 8000, 4000);
    ofSetColor(255, 0, 0);
    ofDrawRectangle(-4000, 0, 8000, 4000);
    ofPopMatrix();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslucentDrawing,
    ::testing::Values(
        BlendCase{"half_blue_over_an_opaque_red_box",
                  [] {
                      ofSetColor(255, 0, 0);
                      ofDrawRectangle(100, 100, 200, 200);
                      ofSetColor(0, 0, 255, 128);
                      ofDrawRectangle(200, 100, 200, 200);
                  },
                  {{{150, 200}, ofColor(255, 0, 0)}, {{250, 200}, ofColor(127, 0, 128)}, {{350, 200}, ofColor(0, 0, 128)}}},
        BlendCase{"a_quarter_white_over_sky_and_ground",
                  [] {
                      skyAndGround();
                      ofSetColor(255, 255, 255, 64);
                      ofDrawRectangle(0, 0, 1920, 1080);
                  },
                  {{{960, 100}, ofColor(64, 64, 255)}, {{960, 1000}, ofColor(255, 64, 64)}}},
        BlendCase{"sky_and_ground_over_other_drawing",
                  [] {
                      ofSetColor(0, 255, 0);
                      ofDrawRectangle(0, 0, 1920, 1080);
                      ofSetColor(255);
                      ofDrawBitmapString("UNDER THE SKY", 900, 540);
                      skyAndGround();
                  },
                  {{{960, 100}, ofColor(0, 0, 255)}, {{960, 1000}, ofColor(255, 0, 0)}, {{1600, 540}, ofColor(0, 0, 255)}}},
        BlendCase{"a_half_red_fill_over_the_window_is_no_clear",
                  [] {
                      ofSetColor(0, 255, 0);
                      ofDrawRectangle(100, 100, 200, 200);
                      ofSetColor(255, 0, 0, 128);
                      ofDrawRectangle(-10, -10, 1940, 1100);
                  },
                  {{{200, 200}, ofColor(128, 127, 0)}, {{1000, 600}, ofColor(128, 0, 0)}}},
        BlendCase{"half_red_ground_under_an_opaque_sky",
                  [] {
                      ofSetColor(0, 0, 255);
                      ofDrawRectangle(-10, -10, 1940, 550);
                      ofSetColor(255, 0, 0, 128);
                      ofDrawRectangle(-10, 540, 1940, 550);
                  },
                  {{{960, 100}, ofColor(0, 0, 255)}, {{960, 1000}, ofColor(128, 0, 0)}}},
        BlendCase{"a_fill_of_no_alpha_leaves_the_box_beneath",
                  [] {
                      ofSetColor(255, 0, 0);
                      ofDrawRectangle(100, 100, 200, 200);
                      ofSetColor(0, 0, 255, 0);
                      ofDrawRectangle(150, 150, 200, 200);
                  },
                  {{{200, 200}, ofColor(255, 0, 0)}, {{320, 320}, ofColor(0, 0, 0)}}},
        BlendCase{"without_blending_a_fill_of_no_alpha_paints_over",
                  [] {
                      ofSetColor(255, 0, 0);
                      ofDrawRectangle(100, 100, 200, 200);
                      ofDisableAlphaBlending();
                      ofSetColor(0, 0, 255, 0);
                      ofDrawRectangle(150, 150, 200, 200);
                      ofEnableAlphaBlending();
                  },
                  {{{120, 120}, ofColor(255, 0, 0)}, {{200, 200}, ofColor(0, 0, 255)}}},
        BlendCase{"an_opaque_fill_over_the_window_inside_a_scissor_box",
                  [] {
                      ofSetColor(255, 0, 0);
                      ofDrawRectangle(0, 0, 1920, 1080);
                      ofBeginScissor(100, 1080 - 300, 200, 200);
                      ofSetColor(0, 0, 255);
                      ofDrawRectangle(-10, -10, 1940, 1100);
                      ofEndScissor();
                  },
                  {{{200, 200}, ofColor(0, 0, 255)}, {{50, 50}, ofColor(255, 0, 0)}, {{1000, 600}, ofColor(255, 0, 0)}}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Drawing of different kinds that overlaps keeps its order when gathered: each box hides the
// line drawn before it, and its label stands over it.
TEST_F(CompositeRoutes, OverlappingDrawingKeepsItsOrderWhenGathered) {
    ofTrueTypeFont font;
    font.load("fonts/Nord-Regular.ttf", 16);
    auto draw = [&] {
        for (int i = 0; i < 12; ++i) {
            float x = 100 + 60.0f * static_cast<float>(i);
            ofSetColor(255);
            ofSetLineWidth(3);
            ofDrawLine(x, 100, x + 200, 300);
            ofSetColor(20 * i, 200, 255 - 20 * i);
            ofDrawRectangle(x + 20, 150, 80, 100);
            ofSetColor(0);
            font.drawString(std::to_string(i), x + 30, 180);
        }
    };
    ofPixels frame = direct(draw);
    // The last box, clear of its label, lies over the line drawn just before it.
    EXPECT_TRUE(pixelNear(frame, 100 + 660 + 90, 240, ofColor(220, 200, 35)));
    expectSamePixels(draw, draw, "gathered-order");
}

// ---- convex masks cut on the CPU -----------------------------------------------------------

// Layers seen through a convex mask (the pitch ladder's window, the map view's disc), their
// drawing cut to it on the CPU, against the same layers cut by the stencil: the same picture
// away from edges, and along them but for a few samples where GL works out a line's
// rectangle its own way and where the map's tiles are cut.
TEST_F(CompositeRoutes, ConvexMasksCutOnTheCpuShowWhatTheStencilShows) {
    harness.data().write("settings.ini", pfdSettings);
    auto page = std::make_unique<PfdScene>();
    page->setup();
    MapLikeScene map(harness.data());
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        FlightData data;
        data.pitch.value = -20.0f + 13.0f * static_cast<float>(frame);
        data.roll.value = -50.0f + 37.0f * static_cast<float>(frame);
        data.magneticHeading.value = 95.0f * static_cast<float>(frame);
        page->update(data);
        for (int scene = 0; scene < 2; ++scene) {
            auto draw = [&] { scene == 0 ? page->draw() : map.draw(frame); };
            ofPixels cut = direct(draw);
            harness.glRenderer().setCutToConvexMasks(false);
            ofPixels stencil = direct(draw);
            harness.glRenderer().setCutToConvexMasks(true);
            const std::string name = (scene == 0 ? "pfd-convex-cut-" : "map-convex-cut-") + std::to_string(frame);
            expectSamePicture(cut, stencil, name);
            // Measured: 6 to 465 pixels differ at all, by a sample or two; 5 to 23 beyond 2.
            EXPECT_LE(compareFrames(cut, stencil).alongEdges, 100u) << name;
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
