// The DATA page as the application drives it: its graphs advance under the other pages, and
// its flag reaches the data log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataScene.h"
#include "EventFlag.h"
#include "ScratchData.h"
#include "ofApp.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

namespace {

namespace fs = std::filesystem;
// Indices into app.pages, also used as values of app.activePage.
constexpr int kPfd = 0, kMap = 1, kData = 2;

class DataPageInAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        eventFlag = false;
        recorder = ofSetupHeadless(1920, 1080);
        // The elapsed-time source returns now, so each frame runs at the millisecond frameAt sets;
        // TearDown removes the source again.
        ofSetElapsedTimeMillisSource([this] { return now; });
        // An output frequency of 10 makes a log line due every 100 ms, as the last test's frames
        // at 100, 150 and 200 show.
        scratch.write("settings.ini", "[data]\r\noutput_frequency = 10\r\n[map]\r\nmin_zoom = 1\r\nmax_zoom = 0");
        app.setup();
    }
    void TearDown() override {
        ofSetElapsedTimeMillisSource({});
        eventFlag = false;
    }
    void frameAt(uint64_t ms) {
        now = ms;
        recorder->clear();
        app.update();
        app.draw();
    }
    // pages[kData] is taken as a DataScene without a check.
    DataScene& page() { return *static_cast<DataScene*>(app.pages[kData].get()); }
    std::string lastLogLine() const {
        // Reads only the first file found in output/ and returns its last line, or an empty string
        // when the folder holds no file.
        for (const auto& entry : fs::directory_iterator(scratch.path("output/"))) {
            std::ifstream in(entry.path());
            std::string line, last;
            while (std::getline(in, line)) last = line;
            return last;
        }
        return {};
    }

    // The FLAG field: the last of the line, filled up with spaces.
    std::string loggedFlag() const {
        const std::string line = lastLogLine();
        // If the line has no tab, rfind gives npos and the +1 wraps to 0, so the first character
        // is returned.
        return line.substr(line.rfind('\t') + 1, 1);
    }

    uint64_t now = 0;
    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    ofApp app;
};

TEST_F(DataPageInAppTest, GraphsAdvanceOneSamplePerFrameOnEveryPage) {
    // Each frame adds one sample to both graphs whichever page is shown, so the count climbs 2, 3,
    // 4 on PFD and on to 10 on DATA.
    size_t expected = 1;  // the sample 0 of set-up
    for (int shown : {kPfd, kMap, kData}) {
        SCOPED_TRACE(shown);
        app.activePage = shown;
        for (int i = 0; i < 3; ++i) {
            frameAt(now + 16);
            ++expected;
            EXPECT_EQ(page().getAoaVaneGraph()->getValues().size(), expected);
            EXPECT_EQ(page().getAosOmreGraph()->getValues().size(), expected);
        }
        EXPECT_EQ(page().getAoaVaneGraph()->getValues().back(), app.flightData.aoaVane.value);
    }
}

TEST_F(DataPageInAppTest, ButtonPressesReachThePageOnlyWhileItIsShown) {
    app.activePage = kPfd;
    // (1800, 1000) lies inside the DATA page's flag button, yet with PFD shown neither the click
    // nor 'f' reaches it. 'd' switches to DATA, and after that the click toggles the flag.
    app.mousePressed(1800, 1000, 0);
    EXPECT_FALSE(eventFlag);
    app.keyPressed('f');
    EXPECT_FALSE(eventFlag);
    app.keyPressed('d');
    EXPECT_EQ(app.activePage, kData);
    app.mousePressed(1800, 1000, 0);
    EXPECT_TRUE(eventFlag);
    EXPECT_EQ(app.activePage, kData);
    frameAt(now + 16);
    auto buttons = recorder->ofKind(ofPrimitiveKind::RoundedRectangle);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front()->color, ofColor(255, 0, 0));  // the page's button, before the tabs
}

TEST_F(DataPageInAppTest, NextDueLogLineCarriesTheFlag) {
    app.activePage = kData;
    frameAt(100);
    ASSERT_EQ(loggedFlag(), "0");
    app.keyPressed('f');
    // At 150 ms no line is due, so the last line is still the one from 100 ms.
    frameAt(150);  // not due yet
    EXPECT_EQ(lastLogLine().substr(0, 4), "100\t");
    frameAt(200);
    EXPECT_EQ(lastLogLine().substr(0, 4), "200\t");
    EXPECT_EQ(loggedFlag(), "1");
}

}  // namespace
