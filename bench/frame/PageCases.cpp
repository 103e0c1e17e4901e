// The whole application on one page: set up as at start-up (settings, pages, fonts, masks,
// data log in the data folder) and run for a minute's worth of updates, then per frame its
// update and its draw, which include every page's update, the DATA page's drawing behind the
// page shown, and the tab bar.
//
// The application sets the circle resolution from its settings; the case keeps that to its
// own frames, so the other cases run with the resolution they had.
#include <limits>
#include <memory>

#include "DataScene.h"
#include "FrameCase.h"
#include "PfdScene.h"
#include "TrendGraph.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

// The DATA page's graphs hold the last 3600 samples; a frame draws all of them only once the
// program has run a minute. Each graph takes here, after each of 3600 updates, the sample that
// the page's drawing would have taken, so that every case draws the histories of a program
// in its stride, not the shorter ones of its first seconds.
void runForAMinute(ofApp& app) {
    auto* data = dynamic_cast<DataScene*>(app.pages[2].get());
    if (!data) return;
    const TrendGraph* graphs[] = {data->getAoaVaneGraph(), data->getAosVaneGraph(), data->getAoaOmreGraph(),
                                  data->getAosOmreGraph()};
    for (int frame = 0; frame < 3600; ++frame) {
        app.update();
        for (const TrendGraph* graph : graphs)
            if (graph) const_cast<TrendGraph*>(graph)->update(std::numeric_limits<float>::quiet_NaN());
    }
}

FrameCase applicationOnPage(const std::string& name, int page, FrameCase::Route route = FrameCase::Route::AsShipped) {
    return {name, [page] {
                int before = ofGetCircleResolution();
                auto app = std::make_shared<ofApp>();
                app->setup();
                runForAMinute(*app);
                app->activePage = page;
                int own = ofGetCircleResolution();
                ofSetCircleResolution(before);
                return std::function<void(int)>([app, own](int) {
                    int others = ofGetCircleResolution();
                    ofSetCircleResolution(own);
                    app->update();
                    app->draw();
                    ofSetCircleResolution(others);
                });
            },
            route};
}

// The same with the renderer's shortcuts off (FrameCase.h), to set beside it in one run.
FrameCase applicationWithoutShortcuts(const std::string& name, int page) {
    FrameCase c = applicationOnPage(name, page);
    c.withoutShortcuts = true;
    return c;
}

// The PFD page's parts on their own, each after the page's clear, fed by the application's
// simulation: where the page's time goes. The application makes the pages (settings, fonts,
// masks); only the one part is drawn.
FrameCase pfdPart(const std::string& name, std::function<void(PfdScene&)> part) {
    return {name, [part] {
                int before = ofGetCircleResolution();
                auto app = std::make_shared<ofApp>();
                app->setup();
                int own = ofGetCircleResolution();
                ofSetCircleResolution(before);
                auto* pfd = dynamic_cast<PfdScene*>(app->pages[0].get());
                return std::function<void(int)>([app, own, pfd, part](int) {
                    int others = ofGetCircleResolution();
                    ofSetCircleResolution(own);
                    app->update();
                    ofClear(0, 0, 0, 0);
                    if (pfd) part(*pfd);
                    ofSetCircleResolution(others);
                });
            }};
}

}  // namespace

std::vector<FrameCase> pfdProfileCases() {
    return {pfdPart("PFD part: page alone (no DATA page, no tabs)", [](PfdScene& p) { p.draw(); }),
            pfdPart("PFD part: attitude indicator", [](PfdScene& p) { p.attitude.draw(); }),
            pfdPart("PFD part: compass", [](PfdScene& p) { p.compass.draw(); }),
            pfdPart("PFD part: airspeed tape", [](PfdScene& p) { p.airspeed.draw(); }),
            pfdPart("PFD part: altitude tape", [](PfdScene& p) { p.altitude.draw(); }),
            pfdPart("PFD part: further readings", [](PfdScene& p) { p.otherReadings.draw(); })};
}

std::vector<FrameCase> pageCases() {
    return {applicationOnPage("application on the PFD page", 0),
            applicationWithoutShortcuts("application on the PFD page, without shortcuts", 0),
            applicationOnPage("application on the PFD page, through buffers", 0, FrameCase::Route::Buffers),
            applicationOnPage("application on the MAP page", 1), applicationOnPage("application on the DATA page", 2)};
}
