// The start-up tile preload: every zoom from "MIN_ZOOM" to "MAX_ZOOM", each announced by its
// number, then "OFFLINE MAP LOADING COMPLETE", all before the first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LogCapture.h"
#include "ScratchData.h"
#include "TileCache.h"
#include "TileImages.h"
#include "ofApp.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

// Members are built in order, so the headless renderer and the scratch data folder exist before
// ofApp, and the settings and tiles a test writes through scratch are in place before start()
// calls setup.
class AppPreloadTest : public ::testing::Test {
protected:
    // tileCache() is reached without the app, so it is emptied on both sides of every test to keep
    // loaded keys from passing between tests.
    void SetUp() override { tileCache().clear(); }
    void TearDown() override { tileCache().clear(); }

    // Starts the application with the [MAP] zooms given, as the file's texts; keeps what it logged.
    void start(int minZoom, int maxZoom) { start(std::to_string(minZoom), std::to_string(maxZoom)); }
    void start(const std::string& minZoom, const std::string& maxZoom) {
        // The settings file has CRLF line ends and no final line end.
        scratch.write("settings.ini", "[MAP]\r\nMIN_ZOOM=" + minZoom + "\r\nMAX_ZOOM=" + maxZoom);
        LogCapture log;
        app.setup();
        // Both streams are read right after setup, so out and err hold what setup logged.
        out = log.standardOutput();
        err = log.standardError();
    }

    std::shared_ptr<ofRecordingRenderer> recorder = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    ofApp app;
    std::string out, err;
};

TEST_F(AppPreloadTest, EveryZoomInTurnThenTheCompletionNotice) {
    std::filesystem::create_directories(scratch.path("mapTiles/14/5"));
    ASSERT_TRUE(writeTileImage(scratch.path("mapTiles/14/5/6.jpg"), ofColor(9, 99, 199), 16));
    start(13, 14);
    // Level 13 has no folder and only logs an error. Level 14 walks mapTiles/14/5 and loads 6.jpg
    // under key 14_5_6. Both numbers are announced first, and the completion notice comes last.
    const std::string expected = "[notice ] 13\n[notice ] 14\n"
                                 "[notice ] Loading existing tiles from directory: mapTiles/14/\n"
                                 "[notice ] Found directory: 5\n[notice ] Entering directory: mapTiles/14/5\n"
                                 "[notice ] Found file or directory: 6.jpg\n"
                                 "[notice ] Loaded Image offline, key: 14_5_6\n"
                                 "[notice ] OFFLINE MAP LOADING COMPLETE\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // The missing level is reported on standard error, outside the run of notices.
    EXPECT_NE(err.find("[ error ] Directory does not exist: mapTiles/13/\n"), std::string::npos) << err;
    EXPECT_EQ(tileCache().count("14_5_6"), 1u);
}

TEST_F(AppPreloadTest, MinimumAboveMaximumLoadsNothingAndStillCompletes) {
    std::filesystem::create_directories(scratch.path("mapTiles/14/5"));
    ASSERT_TRUE(writeTileImage(scratch.path("mapTiles/14/5/6.jpg"), ofColor(9, 99, 199), 16));
    start(15, 14);
    // With 15 above 14, no zoom number is announced; any notice starting "1" would be one.
    EXPECT_EQ(out.find("[notice ] 1"), std::string::npos) << out;
    EXPECT_NE(out.find("[notice ] OFFLINE MAP LOADING COMPLETE\n"), std::string::npos);
    EXPECT_EQ(tileCache().count("14_5_6"), 0u);
}

// Only levels 0 to 30 hold tiles: those of the range are loaded and logged as ever, the rest
// are named in one error, and start-up does not walk through billions of levels.
TEST_F(AppPreloadTest, LevelsOutsideThoseThatHoldTilesAreNamedOnceAndSkipped) {
    // first above last, as in 0 and -1, means no level is preloaded. Out-of-int texts are reported
    // at the int limits: 99999999999 as 2147483647, -99999999999 as -2147483648.
    const struct {
        const char* minZoom;
        const char* maxZoom;
        int first, last;    // the levels preloaded
        std::string error;  // "" for none
    } cases[] = {
        {"11", "99999999999", 11, 30,
         "[ error ] MIN_ZOOM 11 to MAX_ZOOM 2147483647: zoom levels 31 to 2147483647 hold no tiles (only 0 to 30 do) "
         "and are not loaded\n"},
        {"-5", "35", 0, 30,
         "[ error ] MIN_ZOOM -5 to MAX_ZOOM 35: zoom levels -5 to -1 and 31 to 35 hold no tiles (only 0 to 30 do) and "
         "are not loaded\n"},
        {"-99999999999", "-1", 0, -1,
         "[ error ] MIN_ZOOM -2147483648 to MAX_ZOOM -1: zoom levels -2147483648 to -1 hold no tiles (only 0 to 30 do) "
         "and are not loaded\n"},
        {"0", "30", 0, 30, ""},
        {"31", "12", 0, -1, ""},  // none at all, as any minimum above the maximum
    };
    // Only level 30 holds a tile, so a range reaching 30 ends with its load, and every lower level
    // of the range logs a missing folder.
    std::filesystem::create_directories(scratch.path("mapTiles/30/5"));
    ASSERT_TRUE(writeTileImage(scratch.path("mapTiles/30/5/6.jpg"), ofColor(9, 99, 199), 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minZoom) + " to " + c.maxZoom);
        tileCache().clear();
        start(c.minZoom, c.maxZoom);
        std::string levels, missing;
        // Builds the expected output: each level from first to last announced, and each except 30
        // with a missing-folder error. For example, -5 to 35 gives levels 0 to 30 and errors for 0
        // to 29.
        for (int zoom = c.first; zoom <= c.last; ++zoom) {
            levels += "[notice ] " + std::to_string(zoom) + "\n";
            if (zoom != 30) missing += "[ error ] Directory does not exist: mapTiles/" + std::to_string(zoom) + "/\n";
        }
        if (c.last == 30)
            levels += "[notice ] Loading existing tiles from directory: mapTiles/30/\n[notice ] Found directory: 5\n"
                      "[notice ] Entering directory: mapTiles/30/5\n[notice ] Found file or directory: 6.jpg\n"
                      "[notice ] Loaded Image offline, key: 30_5_6\n";
        EXPECT_NE(out.find(levels + "[notice ] OFFLINE MAP LOADING COMPLETE\n"), std::string::npos) << out;
        // 31 and -1 lie just outside 0..30, so neither may be announced in any case.
        EXPECT_EQ(out.find("[notice ] 31\n"), std::string::npos);
        EXPECT_EQ(out.find("[notice ] -1\n"), std::string::npos);
        // The range error must come directly before the missing-folder errors; with no range
        // error, those errors alone must appear.
        EXPECT_NE(err.find(c.error + missing), std::string::npos) << err;
        EXPECT_EQ(err.find("hold no tiles") != std::string::npos, !c.error.empty()) << err;
        // find and rfind agree only when the phrase occurs at most once.
        EXPECT_EQ(err.find("hold no tiles"), err.rfind("hold no tiles")) << "said once";
        EXPECT_EQ(tileCache().count("30_5_6"), c.last == 30 ? 1u : 0u);
    }
}

}  // namespace
