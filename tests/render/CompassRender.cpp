// The compass rose and the further-readings panel in a real window: letters stand upright
// and numbers turn with the rose, the fixed parts stay where they belong, the panel's colours.
//
// With KAVEL_SCREENSHOTS set to a folder, the frames drawn here are also saved there as PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CompassIndicator.h"
#include "FlightData.h"
#include "OtherReadings.h"
#include "RenderHarness.h"
#include "ofMain.h"

namespace {

const float degToRad = 3.14159265f / 180.0f;

glm::vec2 turned(glm::vec2 p, float degrees) {
    const float c = std::cos(degrees * degToRad), s = std::sin(degrees * degToRad);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// White text covers more than half of a pixel over a background of the given red level.
bool ink(const ofPixels& frame, int x, int y, int background) {
    return frame.getColor(x, y).r > background + (255 - background) / 2;
}

// The red level of the rose's disc: slate grey at alpha 80 over black.
const int discRed = 112 * 80 / 255;

// A text drawn upright at a baseline start, and the share of its ink box whose pixels differ
// between a frame (text over a background of red level `background`) and a reference frame
// (the text alone over black), each turned into ink or no ink.
struct PlacedText {
    std::string text;
    glm::vec2 start;
};
float inkMismatch(const ofPixels& a, int background, const ofPixels& b, const ofTrueTypeFont& font,
                  const PlacedText& t) {
    const ofRectangle box = font.getStringBoundingBox(t.text, t.start.x, t.start.y);
    const int x0 = static_cast<int>(std::floor(box.x)), x1 = static_cast<int>(std::ceil(box.x + box.width));
    const int y0 = static_cast<int>(std::floor(box.y)), y1 = static_cast<int>(std::ceil(box.y + box.height));
    int differing = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++total;
            if (ink(a, x, y, background) != ink(b, x, y, 0)) ++differing;
        }
    return total ? static_cast<float>(differing) / total : 1.0f;
}

class CompassRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_RENDER_READY();
        harness.data().write("settings.ini", "[NAV]\r\ncenter_x = 0.5\r\ncenter_y = 0.8\r\ncompass_radius = 0.19");
        compass.loadSettings();
        compass.setup();
        letterFont.load("fonts/Orbitron-Regular.ttf", 20);
        numberFont.load("fonts/Orbitron-Regular.ttf", 14);
        ASSERT_TRUE(letterFont.isLoaded());
    }
    ofPixels compassAt(float heading) {
        data.magneticHeading.value = heading;
        compass.update(data);
        ofPixels frame = harness.drawFrame([this] { compass.draw(); });
        saveScreenshot(frame, "compass-" + std::to_string(static_cast<int>(heading)));
        return frame;
    }
    ofPixels referenceFrame(const ofTrueTypeFont& font, const std::vector<PlacedText>& texts) {
        return harness.drawFrame([&] {
            ofSetColor(255);
            for (const PlacedText& t : texts) font.drawString(t.text, t.start.x, t.start.y);
        });
    }
    // Where the rose puts a cardinal letter: upright, centred on its turned point.
    PlacedText letterAt(const std::string& letter, float roseAngle, float heading) const {
        const float tw = letterFont.stringWidth(letter), th = letterFont.stringHeight(letter);
        const glm::vec2 point = centre + turned({0, -0.874f * radius + 1 + th / 2}, roseAngle - heading);
        return {letter, point + glm::vec2(-tw / 2, th / 2)};
    }
    // Where a number would stand if the rose put it at the top, upright.
    PlacedText numberAtTop(const std::string& number) const {
        const float tw = numberFont.stringWidth(number), th = numberFont.stringHeight(number);
        return {number, centre + glm::vec2(-tw / 2, -0.874f * radius + 1 + th)};
    }

    RenderHarness& harness = RenderHarness::get();
    CompassIndicator compass;
    FlightData data;
    ofTrueTypeFont letterFont, numberFont;
    const glm::vec2 centre{960, 864};
    const float radius = 0.19f * 1080;
};

TEST_F(CompassRender, LettersStandUprightAtHeadingNinety) {
    const float heading = 90;
    ofPixels frame = compassAt(heading);
    const std::vector<PlacedText> letters = {letterAt("N", 0, heading), letterAt("E", 90, heading),
                                             letterAt("S", 180, heading), letterAt("W", 270, heading)};
    ofPixels reference = referenceFrame(letterFont, letters);
    for (const PlacedText& letter : letters)
        EXPECT_LT(inkMismatch(frame, discRed, reference, letterFont, letter), 0.03f) << letter.text;
}

// "12" reads upright when the rose brings it to the top, and is turned anywhere else.
TEST_F(CompassRender, NumbersTurnWithTheRose) {
    const PlacedText twelve = numberAtTop("12");
    ofPixels reference = referenceFrame(numberFont, {twelve});
    ofPixels atTop = compassAt(120);
    EXPECT_LT(inkMismatch(atTop, discRed, reference, numberFont, twelve), 0.03f);
    ofPixels turnedAway = compassAt(90);
    EXPECT_GT(inkMismatch(turnedAway, discRed, reference, numberFont, twelve), 0.2f);
}

TEST_F(CompassRender, FixedPartsAndDisc) {
    ofPixels frame = compassAt(90);
    const float k = 0.19f / 0.185f;
    const float s = 0.05f * 1080;
    auto at = [&](float x, float y) { return glm::ivec2(std::lround(x), std::lround(y)); };
    struct Probe {
        const char* what;
        glm::ivec2 pixel;
        ofColor colour;
    };
    const std::vector<Probe> probes = {
        {"disc, slate grey at alpha 80 over black", at(centre.x + 0.5f * radius, centre.y + 0.3f * radius), ofColor(35, 40, 45)},
        {"outside the disc", at(centre.x + 0.6f * radius, centre.y + 0.9f * radius), ofColor(0, 0, 0)},
        {"heading index", at(centre.x, centre.y - radius), ofColor(255, 255, 255)},
        {"heading box", at(centre.x - 0.25f * radius, centre.y - 1.25f * radius), ofColor(0, 0, 0)},
        {"heading box outline", at(centre.x - 0.2f * radius, centre.y - 1.3f * radius), ofColor(255, 255, 255)},
        {"symbol origin", at(centre.x, centre.y + 10), ofColor(255, 255, 255)},
        {"symbol wing", at(centre.x + 1.2f * k * 0.37f * s, centre.y + 10 + 1.7f * k * (-0.15f * s)), ofColor(255, 255, 255)},
        {"ahead of the wing", at(centre.x + 1.2f * k * 0.37f * s, centre.y + 10 + 1.7f * k * (-0.3f * s)),
         ofColor(35, 40, 45)},
    };
    for (const Probe& p : probes) EXPECT_TRUE(pixelNear(frame, p.pixel.x, p.pixel.y, p.colour, 8)) << p.what;

    const float tw = letterFont.stringWidth("90"), th = letterFont.stringHeight("90");
    const PlacedText readOut{"90", centre + glm::vec2(-tw / 2, -1.185f * radius + th / 2)};
    ofPixels reference = referenceFrame(letterFont, {readOut});
    EXPECT_LT(inkMismatch(frame, 0, reference, letterFont, readOut), 0.03f);
}

TEST(OtherReadingsRender, PanelColoursAndDivider) {
    ASSERT_RENDER_READY();
    RenderHarness& harness = RenderHarness::get();
    OtherReadings panel;
    panel.setup();
    FlightData data;
    data.gpsTime.value = 1609024062u;
    data.latitude.value = 45.0712345f;
    panel.update(data);
    ofPixels frame = harness.drawFrame([&] { panel.draw(); });
    saveScreenshot(frame, "other-readings");
    // Left edge 1363.2, right 1827.6, top 691.2, bottom 961.2.
    EXPECT_TRUE(pixelNear(frame, 1400, 700, ofColor(47, 79, 79)));
    EXPECT_TRUE(pixelNear(frame, 1500, 955, ofColor(47, 79, 79)));
    EXPECT_TRUE(pixelNear(frame, 1595, 700, ofColor(255, 255, 255), 40));  // the 1-pixel divider
    EXPECT_TRUE(pixelNear(frame, 1363, 800, ofColor(255, 255, 255), 40));  // the outline
    EXPECT_TRUE(pixelNear(frame, 1355, 800, ofColor(0, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 1835, 800, ofColor(0, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 1600, 685, ofColor(0, 0, 0)));
    EXPECT_TRUE(pixelNear(frame, 1600, 967, ofColor(0, 0, 0)));
}

}  // namespace

int main(int argc, char** argv) { return runRenderTests(argc, argv); }
