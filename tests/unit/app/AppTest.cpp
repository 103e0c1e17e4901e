/*
 * Tests ofApp's page handling on a headless recording renderer. start sets up the renderer at a
 * chosen size, runs setup, and clears the recording so that only later drawing is checked.
 * spyOnPages swaps the three real pages for SpyPage objects that log each call, together with the
 * page shown at that moment, into calls. With them the tests check page order, tab rectangles and
 * hit testing, key switching, which page receives input, draw and update order, and the tab bar,
 * including after a resize.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataScene.h"
#include "EventFlag.h"
#include "MapScene.h"
#include "PfdScene.h"
#include "ScratchData.h"
#include "ofApp.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"
#include "ofWindowBackend.h"

namespace {

// Indices into app.pages and values of app.activePage, in the order setup creates the pages.
constexpr int kPfd = 0, kMap = 1, kData = 2;

// A page that writes down what reached it, with the page shown at that moment.
class SpyPage : public BaseScene {
public:
    SpyPage(std::string name, const ofApp& app, std::vector<std::string>& calls)
        : name(std::move(name)), app(app), calls(calls) {}
    void setup() override {}
    void update(const FlightData&) override { note("update"); }
    void draw() override {
        note("draw");
        ofClear(1, 2, 3, 4);  // a mark in the drawing, so the tab bar can be told apart
    }
    void keyPressed(int key) override { note("key " + std::to_string(key)); }
    void mousePressed(int x, int y, int) override { note("press"); }

private:
    // Reading app.activePage at call time shows whether input reached a page before or after the
    // app switched pages.
    void note(const std::string& what) { calls.push_back(name + " " + what + " on " + std::to_string(app.activePage)); }
    std::string name;
    const ofApp& app;
    std::vector<std::string>& calls;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { eventFlag = false; }
    void TearDown() override { eventFlag = false; }

    void start(int width = 1920, int height = 1080) {
        // The window size is set before setup, which lays out the tabs from it.
        recorder = ofSetupHeadless(width, height);
        app.setup();
        recorder->clear();
    }
    void spyOnPages() {
        // The spies replace the pages after setup, so the app's tabs and indices stay while every
        // page call goes to a spy.
        app.pages.clear();
        for (const char* name : {"pfd", "map", "data"}) app.pages.push_back(std::make_unique<SpyPage>(name, app, calls));
    }
    void frame() {
        // Follows the loop's order: begin, update, draw, end.
        ofBeginFrame();
        app.update();
        app.draw();
        ofEndFrame();
    }

    ScratchData scratch;
    std::shared_ptr<ofRecordingRenderer> recorder;
    ofApp app;
    std::vector<std::string> calls;
};

void expectRect(const ofRectangle& r, float x, float y, float w, float h, const char* which) {
    EXPECT_NEAR(r.x, x, 1e-3f) << which;
    EXPECT_NEAR(r.y, y, 1e-3f) << which;
    EXPECT_NEAR(r.width, w, 1e-3f) << which;
    EXPECT_NEAR(r.height, h, 1e-3f) << which;
}

TEST_F(AppTest, SetupCreatesThePagesInIndexOrder) {
    start();
    ASSERT_EQ(app.pages.size(), 3u);
    EXPECT_NE(dynamic_cast<PfdScene*>(app.pages[kPfd].get()), nullptr);
    EXPECT_NE(dynamic_cast<MapScene*>(app.pages[kMap].get()), nullptr);
    EXPECT_NE(dynamic_cast<DataScene*>(app.pages[kData].get()), nullptr);
    EXPECT_EQ(app.simPeriod, 50);
    EXPECT_EQ(app.simClock, 0);
    EXPECT_EQ(ofGetBackgroundColor(), ofColor(0, 255));
    EXPECT_TRUE(recorder->alphaBlending);
    EXPECT_TRUE(recorder->lineSmoothing);
}

TEST_F(AppTest, TabRectanglesAtFullHd) {
    start();
    // Expected tabs are 8% of the window height wide (86.4), 3.6% tall (38.88) and 0.2% down
    // (2.16). They are centred at a quarter, a half and three quarters of the width: MAP 480 −
    // 43.2 = 436.8, PFD 960 − 43.2 = 916.8, DATA 1440 − 43.2 = 1396.8.
    expectRect(app.pfdTab, 916.8f, 2.16f, 86.4f, 38.88f, "PFD");
    expectRect(app.mapTab, 436.8f, 2.16f, 86.4f, 38.88f, "MAP");
    expectRect(app.dataTab, 1396.8f, 2.16f, 86.4f, 38.88f, "DATA");
}

// In a 1000 × 1000 window the tabs have whole-pixel edges: PFD 460..540, MAP 210..290,
// DATA 710..790, all from y 2 to 38. A press on an edge selects nothing.
TEST_F(AppTest, PressesStrictlyInsideATabSelectIt) {
    start(1000, 1000);
    spyOnPages();
    struct Case {
        int x, y, tab;
        bool selects;
    };
    const Case cases[] = {
        {460, 20, kPfd, false}, {461, 20, kPfd, true},  {540, 20, kPfd, false}, {539, 20, kPfd, true},
        {500, 2, kPfd, false},  {500, 3, kPfd, true},   {500, 38, kPfd, false}, {500, 37, kPfd, true},
        {210, 20, kMap, false}, {211, 20, kMap, true},  {290, 20, kMap, false}, {289, 37, kMap, true},
        {710, 3, kData, false}, {711, 3, kData, true},  {790, 20, kData, false}, {789, 20, kData, true},
        {500, 500, kPfd, false}, {-5, -5, kMap, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the page after the tab's own, so a selection always shows as a
        // change.
        const int before = (c.tab + 1) % 3;
        app.activePage = before;
        // Button 2 here, and 0 in other tests, so selection does not depend on the button.
        app.mousePressed(c.x, c.y, 2);  // any button
        EXPECT_EQ(app.activePage, c.selects ? c.tab : before) << "press at " << c.x << ", " << c.y;
    }
}

TEST_F(AppTest, OnlyTheLowerCasePageKeysSwitch) {
    start();
    spyOnPages();
    struct Case {
        int from, key, to;
    };
    const Case cases[] = {
        {kMap, 'p', kPfd}, {kData, 'p', kPfd}, {kPfd, 'p', kPfd}, {kPfd, 'm', kMap}, {kMap, 'm', kMap},
        {kData, 'm', kMap}, {kPfd, 'd', kData}, {kData, 'd', kData}, {kMap, 'P', kMap}, {kData, 'M', kData},
        {kPfd, 'D', kPfd}, {kMap, 'f', kMap}, {kPfd, OF_KEY_ESC, kPfd},
    };
    for (const Case& c : cases) {
        app.activePage = c.from;
        app.keyPressed(c.key);
        EXPECT_EQ(app.activePage, c.to) << "key " << c.key << " from page " << c.from;
    }
}

TEST_F(AppTest, KeysAndPressesReachTheShownPageBeforeTheSwitch) {
    start();
    spyOnPages();
    app.activePage = kData;
    // The data page logs 'p' (112) while page 2 is shown, and the switch to PFD follows. The press
    // at 480, 20 reaches PFD, then selects MAP, so 'x' (120) reaches map on page 1.
    app.keyPressed('p');
    app.mousePressed(480, 20, 0);  // inside the MAP tab
    app.keyPressed('x');
    EXPECT_EQ(calls, (std::vector<std::string>{"data key 112 on 2", "pfd press on 0", "map key 120 on 1"}));
}

TEST_F(AppTest, FlagKeyWorksOnTheDataPageOnly) {
    start();
    app.activePage = kData;
    // 'f' sets the global eventFlag through the data page; 'F' there leaves it false again.
    app.keyPressed('f');
    EXPECT_TRUE(eventFlag);
    EXPECT_EQ(app.activePage, kData);
    app.keyPressed('F');
    EXPECT_FALSE(eventFlag);
    app.keyPressed('p');
    EXPECT_FALSE(eventFlag);
    EXPECT_EQ(app.activePage, kPfd);
    app.keyPressed('f');  // keys reach the shown page only
    EXPECT_FALSE(eventFlag);
}

TEST_F(AppTest, DataPageIsDrawnFirstOnlyWhenAnotherPageIsShown) {
    start();
    spyOnPages();
    // Data is drawn first and once in each case: alone when shown, beneath the shown page
    // otherwise.
    for (int page : {kPfd, kMap, kData}) {
        app.activePage = page;
        calls.clear();
        app.draw();
        std::vector<std::string> drawn;
        for (const auto& call : calls) drawn.push_back(call.substr(0, call.find(' ')));
        std::vector<std::string> expected = {"data"};
        if (page == kPfd) expected.push_back("pfd");
        if (page == kMap) expected.push_back("map");
        EXPECT_EQ(drawn, expected) << "page " << page;
    }
}

TEST_F(AppTest, EveryPageIsUpdatedEveryFrameWhicheverIsShown) {
    start();
    spyOnPages();
    app.activePage = kMap;
    // Two updates reach all three pages in index order each time. simClock, 0 after setup, has
    // reached 0.02, and roll has left zero.
    app.update();
    app.update();
    EXPECT_EQ(calls, (std::vector<std::string>{"pfd update on 1", "map update on 1", "data update on 1",
                                               "pfd update on 1", "map update on 1", "data update on 1"}));
    EXPECT_NEAR(app.simClock, 0.02f, 1e-6f);
    EXPECT_NE(app.flightData.roll.value, 0);
}

// Each page clears the window as its drawing begins and leaves the fill mode filled.
TEST_F(AppTest, PagesClearTheWindowWithTheirOwnColour) {
    start();
    struct Case {
        int page;
        ofColor clear;
    };
    // PFD clears to transparent black, MAP and DATA to opaque colours; each page's first primitive
    // must be its clear.
    for (Case c : {Case{kPfd, ofColor(0, 0, 0, 0)}, Case{kMap, ofColor(72, 61, 139)}, Case{kData, ofColor(169, 169, 169)}}) {
        recorder->clear();
        ofFill();
        app.pages[c.page]->draw();
        ASSERT_FALSE(recorder->primitives().empty());
        EXPECT_EQ(recorder->primitives()[0].kind, ofPrimitiveKind::Clear) << "page " << c.page;
        EXPECT_EQ(recorder->primitives()[0].color, c.clear) << "page " << c.page;
        EXPECT_TRUE(ofGetStyle().filled) << "page " << c.page;
    }
}

TEST_F(AppTest, TabBarHighlightsTheShownTab) {
    start();
    spyOnPages();
    app.activePage = kMap;
    app.draw();
    // The bar is the only opaque black rectangle. It reaches the window width and 4% of the window
    // height: 0.04 × 1080 = 43.2.
    auto bars = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Rectangle && p.color == ofColor(0, 0, 0);
    });
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(bars[0]->filled);
    EXPECT_NEAR(bars[0]->points[0].x, 0, 1e-3f);
    EXPECT_NEAR(bars[0]->points[2].x, 1920, 1e-3f);
    EXPECT_NEAR(bars[0]->points[2].y, 43.2f, 1e-3f);

    auto tabs = recorder->ofKind(ofPrimitiveKind::RoundedRectangle);
    ASSERT_EQ(tabs.size(), 3u);
    // The two other tabs are slate grey, and the shown tab is drawn last in green, so the MAP tab
    // comes third here.
    EXPECT_EQ(tabs[0]->color, ofColor(112, 128, 144));
    EXPECT_EQ(tabs[1]->color, ofColor(112, 128, 144));
    EXPECT_EQ(tabs[2]->color, ofColor(34, 139, 34));
    EXPECT_NEAR(tabs[2]->points[0].x, 436.8f, 5.01f);  // the MAP tab, corners rounded by 5
    for (const ofPrimitive* tab : tabs) EXPECT_EQ(tab->radius, 5);

    // The bar comes after both pages' drawing.
    const auto& all = recorder->primitives();
    ASSERT_GE(all.size(), 2u);
    // Both spies' marks, data's and then map's, come first, so the bar is the third primitive.
    EXPECT_EQ(all[0].color, ofColor(1, 2, 3, 4));
    EXPECT_EQ(all[1].color, ofColor(1, 2, 3, 4));
    EXPECT_EQ(bars[0], &all[2]);
}

TEST_F(AppTest, TabLabelsAreCentredInTheirTabs) {
    start();
    // Label positions come from font metrics, which exist only when the font has loaded.
    if (!app.tabFont.isLoaded()) GTEST_SKIP() << "the tab font did not load";
    spyOnPages();
    app.draw();
    auto texts = recorder->ofKind(ofPrimitiveKind::Text);
    ASSERT_EQ(texts.size(), 3u);
    const ofRectangle* tabs[] = {&app.pfdTab, &app.mapTab, &app.dataTab};
    const char* labels[] = {"PFD", "MAP", "DATA"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i]->text, labels[i]);
        EXPECT_EQ(texts[i]->color, ofColor(255, 255, 255));
        EXPECT_EQ(texts[i]->fontSize, 16);
        // Each label's baseline start is the tab centre, moved left by half the string width and
        // down by half its height.
        float x = tabs[i]->x + tabs[i]->width / 2 - app.tabFont.stringWidth(labels[i]) / 2;
        float y = tabs[i]->y + tabs[i]->height / 2 + app.tabFont.stringHeight(labels[i]) / 2;
        EXPECT_NEAR(texts[i]->points[0].x, x, 1e-3f) << labels[i];
        EXPECT_NEAR(texts[i]->points[0].y, y, 1e-3f) << labels[i];
    }
}

TEST_F(AppTest, AfterAResizeTheBarSpansTheWindowWhileTheTabsStay) {
    start();
    const ofRectangle pfdBefore = app.pfdTab;
    // The resize does not re-lay the tabs. The next frame draws the bar 1280 wide and 0.04 × 720 =
    // 28.8 tall.
    ofNotifyWindowResized(1280, 720);
    spyOnPages();
    frame();
    auto bars = recorder->where([](const ofPrimitive& p) {
        return p.kind == ofPrimitiveKind::Rectangle && p.color == ofColor(0, 0, 0);
    });
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0]->points[2].x, 1280, 1e-3f);
    EXPECT_NEAR(bars[0]->points[2].y, 28.8f, 1e-3f);
    expectRect(app.pfdTab, pfdBefore.x, pfdBefore.y, pfdBefore.width, pfdBefore.height, "PFD");
    app.activePage = kMap;
    // At 1920 × 1080 the PFD tab spans 916.8 to 1003.2. A tab centred at 640 for the new width
    // would span 611.2 to 668.8, which 920 misses.
    app.mousePressed(920, 20, 0);  // inside the PFD tab's start-up place, outside a re-laid one
    EXPECT_EQ(app.activePage, kPfd);
}

}  // namespace
