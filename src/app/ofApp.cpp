/*
 * Runs the avionic display's application. Set-up writes default settings to settings.ini when the
 * file is absent, loads it, sets up the PFD, MAP and DATA pages, preloads offline tiles over the
 * configured zoom range, and opens a data log. Each update advances a simulated clock, refreshes
 * the shared flightData, appends a log line when one is due, and passes the data to every page,
 * whether shown or not. Drawing puts the DATA page under the page shown, then the page, then the
 * tab bar. Key presses and clicks go to the page shown first, then may switch pages.
 */
#include "ofApp.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "DataLog.h"
#include "DataScene.h"
#include "EventFlag.h"
#include "MapScene.h"
#include "MapSettings.h"
#include "PfdScene.h"
#include "ScaledBy.h"
#include "TileCoordinates.h"
#include "Truncate.h"

namespace {

// These are indices into pages, in the order createPages pushes them; draw, drawTabBar and the
// input handlers index pages and tabs by them.
constexpr int kPfdPage = 0, kMapPage = 1, kDataPage = 2;
const std::string kSettingsFile = "settings.ini";

// "STARTING_TAB" counts the tabs from the left: MAP, PFD, DATA.
int pageForStartingTab(int startingTab) {
    // Any other value, including the default 1 and values out of range, falls through to the PFD
    // page.
    if (startingTab == 0) return kMapPage;
    if (startingTab == 2) return kDataPage;
    return kPfdPage;
}

// Five levels below the maximum, not held within the minimum and maximum; saturated rather
// than overflowing for an absurd maximum.
int zoomInUse(int maxZoom) { return maxZoom < INT_MIN + 5 ? INT_MIN : maxZoom - 5; }

// Every circle and rounded corner is drawn with this many points, so an absurd setting would
// exhaust memory at the first frame; far beyond any visible smoothness, it is held here.
constexpr int kMaxCircleResolution = 10000;

// The default 100 passes unchanged; 50000 logs once and returns 10000. Values at or below the
// limit, negative ones included, are returned unchanged.
int boundedCircleResolution(int resolution) {
    if (resolution <= kMaxCircleResolution) return resolution;
    ofLogNotice() << "CIRCLE_RES " << resolution << " is too large; " << kMaxCircleResolution << " is used";
    return kMaxCircleResolution;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void ofApp::setup() {
    ofEnableSmoothing();
    ofEnableAntiAliasing();
    ofEnableAlphaBlending();
    ofSetVerticalSync(false);

    createPages();
    loadSettings();
    // Pages are set up only after loadSettings has run.
    for (auto& page : pages) page->setup();
    // preloadTiles reads the zoom range that loadSettings stored in MapSettings, so it must come
    // after it.
    preloadTiles();

    tabFont.load(ofToDataPath("fonts/Nord-Regular.ttf"), 16, true, true, false, 0.0f, 0);
    ofBackground(0, 255);
    // circleResolution is read as a float, so it is truncated before the bound is applied.
    ofSetCircleResolution(boundedCircleResolution(truncateToInt(circleResolution)));
    ofSetFrameRate(truncateToInt(frameRate));

    // simPeriod goes with simClock into flightData.update on every update.
    simPeriod = 50;
    simClock = 0;
    // The log interval is counted from set-up, not from time zero.
    lastLogTime = ofGetElapsedTimeMillis();
    logInterval = logIntervalMs(outputFrequency);
    openLog();
    // Tab positions come from the window size here, once; later resizes do not move them.
    layOutTabs();
}

void ofApp::createPages() {
    pages.push_back(std::make_unique<PfdScene>());
    pages.push_back(std::make_unique<MapScene>());
    pages.push_back(std::make_unique<DataScene>());
}

void ofApp::layOutTabs() {
    // The centres place the tabs left to right as MAP, PFD, DATA. At a width of 1920 they sit at
    // 480, 960 and 1440, and each x is its centre less half the tab's width.
    const double w = ofGetWidth(), h = ofGetHeight();
    const double centres[] = {0.5, 0.25, 0.75};
    ofRectangle* tabs[] = {&pfdTab, &mapTab, &dataTab};
    for (int i = 0; i < 3; ++i) {
        tabs[i]->setSize(scaledBy(0.08, h), scaledBy(0.036, h));
        tabs[i]->setPosition(static_cast<float>(centres[i] * w - tabs[i]->width / 2.0), scaledBy(0.002, h));
    }
}

// Only zoom levels 0 to 30 hold tiles; an absurd "MAX_ZOOM" (the reader saturates
// 99999999999 to the int's largest value) would otherwise log two lines a level for hours
// before the first frame. The levels outside are named once.
void ofApp::preloadTiles() {
    const MapSettings& map = MapSettings::instance();
    const std::string outside = zoomsWithoutTiles(map.getMinZoom(), map.getMaxZoom());
    if (!outside.empty())
        ofLogError() << "MIN_ZOOM " << map.getMinZoom() << " to MAX_ZOOM " << map.getMaxZoom() << ": zoom levels "
                     << outside << " hold no tiles (only " << kMinTileZoom << " to " << kMaxTileZoom
                     << " do) and are not loaded";
    // With the defaults 11 and 19 the loop loads levels 11 to 19, nine in all. If the minimum
    // exceeds the maximum, nothing loads but the completion notice is still logged.
    const int first = std::max(map.getMinZoom(), kMinTileZoom), last = std::min(map.getMaxZoom(), kMaxTileZoom);
    for (int zoom = first; zoom <= last; ++zoom) {
        ofLogNotice() << zoom;
        mapDisplay.loadOfflineTiles(zoom);
    }
    ofLogNotice() << "OFFLINE MAP LOADING COMPLETE";
}

// ---- settings -----------------------------------------------------------------------------

void ofApp::loadSettings() {
    const std::string path = ofToDataPath(kSettingsFile);
    // The defaults are written into settings and saved, and the load below reads them back from
    // the file.
    if (!ofFile::doesFileExist(path)) writeDefaultSettings();
    settings.load(path);

    // The tab is read as a float and truncated; pageForStartingTab maps any value to a page.
    startingTab = truncateToInt(settings.getFloat("GENERAL", "STARTING_TAB"));
    activePage = pageForStartingTab(startingTab);
    frameRate = settings.getFloat("GENERAL", "FRAME_RATE");
    circleResolution = settings.getFloat("GENERAL", "CIRCLE_RES");
    outputFrequency = settings.getFloat("DATA", "OUTPUT_FREQUENCY");

    MapSettings& map = MapSettings::instance();
    map.setMinZoom(settings.getInt("MAP", "MIN_ZOOM"));
    map.setMaxZoom(settings.getInt("MAP", "MAX_ZOOM"));
    // The zoom in use is derived from MAX_ZOOM alone and is not held within MIN_ZOOM: the default
    // 19 gives 14, and MAX_ZOOM 12 with MIN_ZOOM 11 gives 7.
    map.setZoom(zoomInUse(settings.getInt("MAP", "MAX_ZOOM")));

    // These bounds are stored on the shared flightData.
    flightData.latitude.min = settings.getFloat("MAP", "MIN_LAT");
    flightData.latitude.max = settings.getFloat("MAP", "MAX_LAT");
    flightData.longitude.min = settings.getFloat("MAP", "MIN_LON");
    flightData.longitude.max = settings.getFloat("MAP", "MAX_LON");
}

void ofApp::writeDefaultSettings() {
    settings.setInt("GENERAL", "STARTING_TAB", 1);
    settings.setFloat("GENERAL", "FRAME_RATE", 60);
    settings.setFloat("GENERAL", "CIRCLE_RES", 100);

    settings.setFloat("ATTITUDE INDICATOR", "CENTER_X", 0.5f);
    settings.setFloat("ATTITUDE INDICATOR", "CENTER_Y", 0.333f);
    settings.setFloat("ATTITUDE INDICATOR", "ROLL_INDICATOR_RADIUS", 0.25f);

    settings.setFloat("NAV", "CENTER_X", 0.5f);
    settings.setFloat("NAV", "CENTER_Y", 0.8f);
    settings.setFloat("NAV", "COMPASS_RADIUS", 0.19f);

    settings.setInt("AIRSPEED INDICATOR", "MEASUREMENT_SYSTEM", 1);
    settings.setFloat("AIRSPEED INDICATOR", "CENTER_X", 0.25f);
    settings.setFloat("AIRSPEED INDICATOR", "CENTER_Y", 0.333f);
    settings.setFloat("AIRSPEED INDICATOR", "WIDTH", 0.085f);
    settings.setFloat("AIRSPEED INDICATOR", "HEIGHT", 0.5f);

    settings.setInt("ALTITUDE INDICATOR", "MEASUREMENT_SYSTEM", 1);
    settings.setFloat("ALTITUDE INDICATOR", "CENTER_X", 0.75f);
    settings.setFloat("ALTITUDE INDICATOR", "CENTER_Y", 0.333f);
    settings.setFloat("ALTITUDE INDICATOR", "WIDTH", 0.08f);
    settings.setFloat("ALTITUDE INDICATOR", "HEIGHT", 0.5f);

    settings.set("MAP", "MAP_BOX TOKEN", "");
    settings.setInt("MAP", "MIN_ZOOM", 11);
    settings.setInt("MAP", "MAX_ZOOM", 19);
    settings.setFloat("MAP", "MIN_LAT", 45.0184f);
    settings.setFloat("MAP", "MAX_LAT", 45.121662f);
    settings.setFloat("MAP", "MIN_LON", 7.577037f);
    settings.setFloat("MAP", "MAX_LON", 7.793988f);
    settings.setFloat("MAP", "CENTER_X", 0.25f);
    settings.setFloat("MAP", "CENTER_Y", 0.8f);

    settings.setInt("OTHER_READINGS", "MEASUREMENT_SYSTEM", 1);

    settings.setInt("DATA", "MEASUREMENT_SYSTEM", 1);
    settings.setFloat("DATA", "OUTPUT_FREQUENCY", 10);

    const std::string path = ofToDataPath(kSettingsFile);
    if (!settings.save(path, true, false))
        ofLogError() << "Unable to write the default settings to " << path << "; every setting reads as 0";
}

// ---- data log -----------------------------------------------------------------------------

std::string ofApp::makeLogFileName() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return formatLogFileName(local);
}

void ofApp::openLog() {
    // An empty result means the file did not open; logFile stays closed, and writeLogLine then
    // logs a notice on every due line.
    if (openNewLogFile(logFile, ofToDataPath("output/"), makeLogFileName()).empty()) {
        ofLogNotice() << "Unable to open file for writing";
        return;
    }
    logFile << formatLogHeader() << std::flush;
    // A failed header write clears the stream's error state so that later lines are still
    // attempted.
    if (!logFile) {
        ofLogNotice() << "Unable to write to file";
        logFile.clear();
    }
}

void ofApp::writeLogLine(uint64_t nowMs) {
    if (logFile.is_open()) {
        const FlightData& d = flightData;
        logFile << formatLogLine(nowMs, d.aoaOmre.value, d.aoaVane.value, d.aosOmre.value, d.aosVane.value, eventFlag)
                << std::flush;
        if (logFile) return;
        logFile.clear();  // so that the next due line tries again, e.g. once the disk has room
    }
    // Reached both when the log never opened and when a write failed.
    ofLogNotice() << "Unable to write to file";
}

// ---- frame --------------------------------------------------------------------------------

void ofApp::update() {
    // The step is added in double precision and then narrowed back to float.
    simClock = static_cast<float>(static_cast<double>(simClock) + 0.01);
    flightData.update(simClock, simPeriod);

    const uint64_t now = ofGetElapsedTimeMillis();
    if (isLogLineDue(now, lastLogTime, logInterval)) {
        writeLogLine(now);
        // The next line is timed from when this one was written, so a late frame pushes every
        // later line back.
        lastLogTime = now;
    }

    // Every page is updated on every frame, not only the page shown.
    for (auto& page : pages) page->update(flightData);
}

void ofApp::draw() {
    // When the DATA page is the one shown, it is drawn only once, by the next line.
    if (activePage != kDataPage) pages[kDataPage]->draw();
    pages[activePage]->draw();
    drawTabBar();
}

void ofApp::drawTabBar() {
    const double w = ofGetWidth(), h = ofGetHeight();
    ofFill();
    ofSetColor(0, 0, 0);
    // The bar is drawn after the pages, so it covers their top strip across the full current
    // width.
    ofDrawRectangle(0, 0, static_cast<float>(w), scaledBy(0.04, h));

    const ofRectangle* tabs[] = {&pfdTab, &mapTab, &dataTab};
    // Inactive tabs are drawn grey first and the active tab green last, so the active tab ends up
    // on top.
    for (int i = 0; i < 3; ++i)
        if (i != activePage) drawTab(*tabs[i], ofColor(112, 128, 144));
    drawTab(*tabs[activePage], ofColor(34, 139, 34));

    ofSetColor(255, 255, 255);
    drawTabLabel("PFD", pfdTab);
    drawTabLabel("MAP", mapTab);
    drawTabLabel("DATA", dataTab);
}

void ofApp::drawTab(const ofRectangle& tab, const ofColor& color) {
    ofSetColor(color);
    ofDrawRectRounded(tab, 5);
}

void ofApp::drawTabLabel(const std::string& label, const ofRectangle& tab) {
    const double centreX = tab.x + tab.width / 2.0, centreY = tab.y + tab.height / 2.0;
    // The label is centred on the tab; half its height is added to y because the string is drawn
    // upward from y.
    const float x = static_cast<float>(centreX - tabFont.stringWidth(label) / 2.0);
    const float y = static_cast<float>(centreY + tabFont.stringHeight(label) / 2.0);
    tabFont.drawString(label, x, y);
}

void ofApp::exit() {
    if (logFile.is_open()) logFile.close();
}

// ---- input --------------------------------------------------------------------------------

void ofApp::keyPressed(int key) {
    // The key reaches the page that was shown when it was pressed, before any switch happens.
    pages[activePage]->keyPressed(key);
    if (key == 'p') activePage = kPfdPage;
    if (key == 'm') activePage = kMapPage;
    if (key == 'd') activePage = kDataPage;
}

void ofApp::mousePressed(int x, int y, int button) {
    pages[activePage]->mousePressed(x, y, button);
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    // Tests run in order, so if a point falls inside several tabs, the last match wins.
    if (pfdTab.inside(px, py)) activePage = kPfdPage;
    if (mapTab.inside(px, py)) activePage = kMapPage;
    if (dataTab.inside(px, py)) activePage = kDataPage;
}

// A resize changes nothing here: the bar takes the width on every frame, the tabs stay put.
void ofApp::windowResized(int, int) {}
void ofApp::keyReleased(int) {}
void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}
