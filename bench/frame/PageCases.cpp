// The whole application on one page: set up as at start-up (settings, pages, fonts, masks,
// data log in the data folder), then per frame its update and its draw, which include every
// page's update, the DATA page's drawing behind the page shown, and the tab bar.
//
// The application sets the circle resolution from its settings; the case keeps that to its
// own frames, so the other cases run with the resolution they had.
#include <memory>

#include "FrameCase.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

FrameCase applicationOnPage(const std::string& name, int page, FrameCase::Route route = FrameCase::Route::AsShipped) {
    return {name, [page] {
                int before = ofGetCircleResolution();
                auto app = std::make_shared<ofApp>();
                app->setup();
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

}  // namespace

std::vector<FrameCase> pageCases() {
    return {applicationOnPage("application on the PFD page", 0),
            applicationOnPage("application on the PFD page, through buffers", 0, FrameCase::Route::Buffers),
            applicationOnPage("application on the MAP page", 1), applicationOnPage("application on the DATA page", 2)};
}
