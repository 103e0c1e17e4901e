// ofApp: the application object the main loop drives. It owns the three pages, the one live
// flight-data record, the settings document, the tab bar and the data log.
//
// Pages by index: 0 PFD (tab in the centre, key 'p'), 1 MAP (left, 'm'), 2 DATA (right, 'd').
// Every frame: the simulation clock advances, the channels are regenerated, a log line is
// written when one is due, every page is updated; then the DATA page is drawn first when
// another page is shown (its drawing feeds its trend graphs), the page shown draws, and the
// tab bar goes on top. Before the first frame the tile cache is filled from the tile cache
// directory for every zoom from "MIN_ZOOM" to "MAX_ZOOM". Keys and presses reach the page shown before they switch pages.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BaseScene.h"
#include "FlightData.h"
#include "IniConfig.h"
#include "MapDisplay.h"
#include "ofMain.h"

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;

    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseEntered(int x, int y) override;
    void mouseExited(int x, int y) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage msg) override;

    // Creates "settings.ini" with its defaults when it is missing, then reads the
    // application's own keys into the members, MapSettings and the latitude and longitude
    // ranges of the flight data.
    void loadSettings();
    void writeDefaultSettings();
    // "OMRE_vs_VANE_" + local year_month_day_hour_minute_second + ".txt".
    std::string makeLogFileName() const;

    IniConfig settings;
    MapDisplay mapDisplay;  // never set up, updated or drawn: it only fills the tile cache at start-up

    ofTrueTypeFont tabFont;
    FlightData flightData;
    float simPeriod = 50;  // simulation clock units after which every channel input returns to 0
    float simClock = 0;    // simulation clock: +0.01 per frame, not tied to elapsed time
    ofRectangle pfdTab, mapTab, dataTab;  // window pixels, placed once at set-up
    int startingTab = 0;                  // "STARTING_TAB" truncated: 0 MAP, 1 PFD, 2 DATA
    float circleResolution = 0;
    float frameRate = 0;                  // frames per second
    float outputFrequency = 0;            // data log lines per second
    std::vector<std::unique_ptr<BaseScene>> pages;  // position = page index
    int activePage = 0;                   // always 0, 1 or 2
    std::ofstream logFile;
    uint64_t lastLogTime = 0;             // elapsed milliseconds of the last due line
    uint64_t logInterval = 0;             // milliseconds between lines

private:
    void createPages();
    void preloadTiles();
    void openLog();
    void writeLogLine(uint64_t nowMs);
    void layOutTabs();
    void drawTabBar();
    void drawTab(const ofRectangle& tab, const ofColor& color);
    void drawTabLabel(const std::string& label, const ofRectangle& tab);
};
