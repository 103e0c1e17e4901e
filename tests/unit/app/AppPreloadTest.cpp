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

class AppPreloadTest : public ::testing::Test {
protected:
    void SetUp() override { tileCache().clear(); }
    void TearDown() override { tileCache().clear(); }

    // Starts the application with the [MAP] zooms given; returns what it logged.
    void start(int minZoom, int maxZoom) {
        scratch.write("settings.ini", "[MAP]\r\nMIN_ZOOM=" + std::to_string(minZoom) +
                                          "\r\nMAX_ZOOM=" + std::to_string(maxZoom));
        LogCapture log;
        app.setup();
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
    const std::string expected = "[notice ] 13\n[notice ] 14\n"
                                 "[notice ] Loading existing tiles from directory: mapTiles/14/\n"
                                 "[notice ] Found directory: 5\n[notice ] Entering directory: mapTiles/14/5\n"
                                 "[notice ] Found file or directory: 6.jpg\n"
                                 "[notice ] Loaded Image offline, key: 14_5_6\n"
                                 "[notice ] OFFLINE MAP LOADING COMPLETE\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_NE(err.find("[ error ] Directory does not exist: mapTiles/13/\n"), std::string::npos) << err;
    EXPECT_EQ(tileCache().count("14_5_6"), 1u);
}

TEST_F(AppPreloadTest, MinimumAboveMaximumLoadsNothingAndStillCompletes) {
    std::filesystem::create_directories(scratch.path("mapTiles/14/5"));
    ASSERT_TRUE(writeTileImage(scratch.path("mapTiles/14/5/6.jpg"), ofColor(9, 99, 199), 16));
    start(15, 14);
    EXPECT_EQ(out.find("[notice ] 1"), std::string::npos) << out;
    EXPECT_NE(out.find("[notice ] OFFLINE MAP LOADING COMPLETE\n"), std::string::npos);
    EXPECT_EQ(tileCache().count("14_5_6"), 0u);
}

}  // namespace
