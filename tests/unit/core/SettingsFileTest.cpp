/*
 * Checks how ofApp::loadSettings reads settings.ini from the ScratchData folder and, when the file
 * is absent, writes the default text first. loaded builds a fresh application and loads its
 * settings, as a start of the program would. Each test prepares the file, loads it, then reads the
 * results from the application's fields and the MapSettings singleton. Numbers are cut toward zero
 * and held at the int limits, and missing keys give 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "DefaultSettingsText.h"
#include "LogCapture.h"
#include "MapSettings.h"
#include "ScratchData.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { recorder = ofSetupHeadless(1920, 1080); }

    // A fresh application that has read the settings, as a start of the program would.
    std::unique_ptr<ofApp> loaded() {
        auto app = std::make_unique<ofApp>();
        app->loadSettings();
        return app;
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
};

TEST_F(SettingsFileTest, FirstStartWritesTheDefaultFileByteForByte) {
    ASSERT_FALSE(fs::exists(scratch.path("settings.ini")));
    auto app = loaded();
    EXPECT_EQ(scratch.read("settings.ini"), defaultSettingsText());

    EXPECT_EQ(app->activePage, 0);  // PFD
    EXPECT_EQ(app->frameRate, 60);
    EXPECT_EQ(app->circleResolution, 100);
    EXPECT_EQ(app->outputFrequency, 10);
    EXPECT_EQ(MapSettings::instance().getMinZoom(), 11);
    EXPECT_EQ(MapSettings::instance().getMaxZoom(), 19);
    EXPECT_EQ(MapSettings::instance().getZoom(), 14);
    // The ranges are those read back from the file, not the floats that were written.
    EXPECT_EQ(app->flightData.latitude.min, 45.0184f);
    EXPECT_EQ(app->flightData.latitude.max, 45.1217f);
    EXPECT_EQ(app->flightData.longitude.min, 7.57704f);
    EXPECT_EQ(app->flightData.longitude.max, 7.79399f);
    EXPECT_EQ(app->settings.get("MAP", "MAP_BOX TOKEN"), "");
}

// The file holds the tile service's access token in the clear.
TEST_F(SettingsFileTest, DefaultFileIsReadableByItsOwnerOnly) {
    loaded();
    // Masking with perms::all keeps only the permission bits, so the check demands exactly owner
    // read and write and nothing for group or others.
    fs::perms mode = fs::status(scratch.path("settings.ini")).permissions() & fs::perms::all;
    EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsFileTest, SecondStartOnlyReadsTheFile) {
    loaded();
    std::string text = scratch.read("settings.ini");
    const std::string frameRateLine = "frame_rate = 60\r\n";
    text.erase(text.find(frameRateLine), frameRateLine.size());
    scratch.write("settings.ini", text);

    auto app = loaded();
    EXPECT_EQ(scratch.read("settings.ini"), text);  // the key does not come back
    EXPECT_EQ(app->frameRate, 0);
    EXPECT_EQ(app->circleResolution, 100);
}

TEST_F(SettingsFileTest, StartingTabCountsTheTabsFromTheLeft) {
    struct Case {
        const char* value;
        int startingTab, page;
    };
    // Values are cut toward zero, so 2.9 gives 2 and 0.5 gives 0; an empty value gives 0 and 1e30
    // is held at INT_MAX. Tab 0 shows page 1, tab 2 shows page 2, and every other value here shows
    // page 0.
    const Case cases[] = {
        {"0", 0, 1}, {"1", 1, 0}, {"2", 2, 2}, {"3", 3, 0}, {"-1", -1, 0},
        {"0.5", 0, 1}, {"2.9", 2, 2}, {"", 0, 1}, {"1e30", INT_MAX, 0},
    };
    for (const Case& c : cases) {
        scratch.write("settings.ini", std::string("[general]\r\nstarting_tab = ") + c.value);
        auto app = loaded();
        EXPECT_EQ(app->startingTab, c.startingTab) << "STARTING_TAB " << c.value;
        EXPECT_EQ(app->activePage, c.page) << "STARTING_TAB " << c.value;
    }
}

TEST_F(SettingsFileTest, ZoomInUseIsFiveBelowTheMaximumWhateverTheMinimum) {
    struct Case {
        int minZoom, maxZoom, zoom;
    };
    // The zoom is the maximum minus five: 19 gives 14, 10 gives 5 and 0 gives -5, while INT_MIN
    // stays INT_MIN instead of wrapping.
    for (Case c : {Case{11, 19, 14}, Case{16, 19, 14}, Case{11, 10, 5}, Case{0, 0, -5}, Case{0, INT_MIN, INT_MIN}}) {
        scratch.write("settings.ini", "[map]\r\nmin_zoom = " + std::to_string(c.minZoom) +
                                          "\r\nmax_zoom = " + std::to_string(c.maxZoom));
        loaded();
        EXPECT_EQ(MapSettings::instance().getMinZoom(), c.minZoom);
        EXPECT_EQ(MapSettings::instance().getMaxZoom(), c.maxZoom);
        EXPECT_EQ(MapSettings::instance().getZoom(), c.zoom) << "max " << c.maxZoom;
    }
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadWithoutRegardToCase) {
    scratch.write("settings.ini", "[Map]\nmax_zoom=17\n[ General ]\n  Starting_Tab = 2\n");
    auto app = loaded();
    EXPECT_EQ(MapSettings::instance().getMaxZoom(), 17);
    // max_zoom 17 leaves a zoom of 12, and the indented Starting_Tab under "[ General ]" picks
    // page 2.
    EXPECT_EQ(MapSettings::instance().getZoom(), 12);
    EXPECT_EQ(app->activePage, 2);
}

TEST_F(SettingsFileTest, EqualLatitudeLimitsFixTheLatitude) {
    scratch.write("settings.ini", "[map]\r\nmin_lat = 45.05\r\nmax_lat = 45.05\r\nmin_lon = 7.6\r\nmax_lon = 7.7");
    auto app = loaded();
    // Frames 1 to 2993 in steps of 11 feed times from 0.01 to 29.93 to update; the latitude never
    // leaves 45.05, while the longitude stays within its limits.
    for (int frame = 1; frame < 3000; frame += 11) {
        app->flightData.update(frame * 0.01f, 50);
        ASSERT_EQ(app->flightData.latitude.value, 45.05f);
        ASSERT_GE(app->flightData.longitude.value, 7.6f);
        ASSERT_LE(app->flightData.longitude.value, 7.7f);
    }
}

TEST_F(SettingsFileTest, MissingDataFolderLeavesEverySettingAtZero) {
    const std::string missing = scratch.root() + "/gone/data/";
    // A data root whose folders do not exist makes the default file unwritable. loadSettings must
    // not create the folders, and every value falls to 0.
    ofSetDataPathRoot(missing);
    LogCapture log;
    auto app = loaded();
    EXPECT_FALSE(fs::exists(scratch.root() + "/gone"));
    EXPECT_NE(log.standardError().find("Unable to write the default settings"), std::string::npos);
    EXPECT_EQ(app->activePage, 1);  // "STARTING_TAB" 0: the MAP page
    EXPECT_EQ(app->frameRate, 0);
    EXPECT_EQ(app->outputFrequency, 0);
    EXPECT_EQ(MapSettings::instance().getZoom(), -5);
    app->flightData.update(12.3f, 50);
    EXPECT_EQ(app->flightData.latitude.value, 0);
    EXPECT_EQ(app->flightData.longitude.value, 0);
    // Points the data root back at the scratch folder so later tests find their files there.
    ofSetDataPathRoot(scratch.data());
}

TEST_F(SettingsFileTest, FrameRateAndCircleResolutionAreTruncated) {
    struct Case {
        const char *frameRate, *circleRes;
        int frames, circle;
    };
    const Case cases[] = {
        {"59.9", "100.7", 59, 100},
        {"0", "0", 0, 0},
        {"-3.5", "-1", -3, -1},
        {"1e30", "-1e30", INT_MAX, INT_MIN},
        {"60", "1e30", 60, 10000},  // held, or the first circle would exhaust memory
    };
    for (const Case& c : cases) {
        scratch.write("settings.ini", std::string("[general]\r\nframe_rate = ") + c.frameRate +
                                          "\r\ncircle_res = " + c.circleRes);
        ofApp app;
        app.setup();
        EXPECT_EQ(ofGetTargetFrameRate(), c.frames) << "FRAME_RATE " << c.frameRate;
        EXPECT_EQ(ofGetCircleResolution(), c.circle) << "CIRCLE_RES " << c.circleRes;
        app.update();
        app.draw();
        app.exit();
    }
    // Sets the circle resolution to 20 after the loop so the last case's 10000 does not carry into
    // later tests.
    ofSetCircleResolution(20);
}

TEST_F(SettingsFileTest, TheAccessTokenNeverReachesTheLog) {
    const std::string token = "pk.eyJ1Ijoia2F2ZWwiLCJhIjoic2VjcmV0In0";
    // The token is written into the file and must last through setup, five frames and exit without
    // appearing in either output stream.
    scratch.write("settings.ini", "[map]\r\nmap_box token = " + token + "\r\nmin_zoom = 3\r\nmax_zoom = 1");
    LogCapture log;
    ofApp app;
    app.setup();
    for (int frame = 0; frame < 5; ++frame) {
        app.update();
        app.draw();
    }
    app.exit();
    EXPECT_EQ(app.settings.get("MAP", "MAP_BOX TOKEN"), token);
    EXPECT_EQ(log.standardOutput().find(token), std::string::npos);
    EXPECT_EQ(log.standardError().find(token), std::string::npos);
}

}  // namespace
