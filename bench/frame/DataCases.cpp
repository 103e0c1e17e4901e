// What the DATA page costs a frame, seen three ways: the application on the DATA page; the
// DATA page drawn alone, as ofApp draws it under another page (the cost every PFD and MAP
// frame carries); and the PFD and MAP pages alone, to set beside the application on those
// pages (which adds the hidden DATA drawing, every page's update and the tab bar). A page
// begins by clearing the whole window, which the frame has done once already; "one more window
// clear" is that alone.
#include <memory>

#include "DataScene.h"
#include "FlightData.h"
#include "FrameCase.h"
#include "MapScene.h"
#include "PfdScene.h"
#include "ofApp.h"
#include "ofMain.h"

namespace {

FrameCase applicationOn(const std::string& name, int page) {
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
            }};
}

// One page set up and driven by its own flight data, as the application drives it.
template <class Page>
FrameCase pageAlone(const std::string& name) {
    return {name, [] {
                auto page = std::make_shared<Page>();
                page->setup();
                auto data = std::make_shared<FlightData>();
                auto clock = std::make_shared<float>(0.0f);
                return std::function<void(int)>([page, data, clock](int) {
                    *clock = static_cast<float>(static_cast<double>(*clock) + 0.01);
                    data->update(*clock, 50);
                    page->update(*data);
                    page->draw();
                });
            }};
}

}  // namespace

std::vector<FrameCase> dataCases() {
    return {{"one more window clear", [] { return std::function<void(int)>([](int) { ofBackground(169, 169, 169); }); }},
            applicationOn("application on the DATA page", 2), applicationOn("application on the MAP page", 1),
            pageAlone<DataScene>("DATA page alone (hidden drawing)"), pageAlone<PfdScene>("PFD page alone"),
            pageAlone<MapScene>("MAP page alone")};
}
