// What the DATA page costs a frame (the application on each page is in PageCases.cpp): the
// DATA page drawn alone, as ofApp draws it under another page (the cost every PFD and MAP
// frame carries); and the PFD and MAP pages alone, to set beside the application on those
// pages (which adds the hidden DATA drawing, every page's update and the tab bar). A page
// begins by clearing the whole window, which the frame has done once already; "one more window
// clear, as a page begins" is that alone.
#include <cmath>
#include <memory>
#include <vector>

#include "DataScene.h"
#include "FlightData.h"
#include "FrameCase.h"
#include "MapScene.h"
#include "PfdScene.h"
#include "TrendGraph.h"
#include "ofMain.h"

namespace {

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

// The DATA page's parts alone, to see where its time goes: the three tables (about 80 text runs
// and 40 rectangles), or the four graphs of full 3600-sample histories.
FrameCase dataTablesAlone() {
    return {"DATA page tables alone", [] {
                auto page = std::make_shared<DataScene>();
                page->setup();
                auto data = std::make_shared<FlightData>();
                return std::function<void(int)>([page, data](int frame) {
                    data->update(0.01f * static_cast<float>(frame), 50);
                    page->update(*data);
                    ofBackground(169, 169, 169);
                    ofPushMatrix();
                    ofTranslate(480, 302.4f);
                    page->drawAirDataTable();
                    ofTranslate(960, 0);
                    page->drawAttitudeTable();
                    ofTranslate(-960, 518.4f);
                    page->drawGnssTable();
                    ofPopMatrix();
                });
            }};
}

FrameCase dataGraphsAlone() {
    return {"DATA page graphs alone", [] {
                auto values = std::make_shared<std::vector<float>>(4, 0.0f);
                auto graphs = std::make_shared<std::vector<std::unique_ptr<TrendGraph>>>();
                for (int i = 0; i < 4; ++i) {
                    auto g = std::make_unique<TrendGraph>(&(*values)[i], i % 2 ? "" : "AoA - OMRE VS VANE", 3600, true);
                    g->setColor(i % 2 ? ofColor(255, 255, 0) : ofColor(255, 255, 255));
                    g->setBackgroundColor(i % 2 ? ofColor(0, 0, 0, 0) : ofColor(0, 0, 0, 255));
                    g->setShowCaption(i % 2 == 0);
                    g->addGuide(0, ofColor(255, 255, 255));
                    g->setRange(-35, 35);
                    g->setShowSmoothed(true);
                    g->setClipToRect(true);
                    for (int k = 0; k < 3600; ++k) g->update(30 * std::sin(0.01f * static_cast<float>(k + i)));
                    graphs->push_back(std::move(g));
                }
                return std::function<void(int)>([values, graphs](int frame) {
                    for (int i = 0; i < 4; ++i) (*values)[i] = 30 * std::sin(0.01f * static_cast<float>(frame + i));
                    ofBackground(169, 169, 169);
                    for (int i = 0; i < 4; ++i) (*graphs)[i]->draw(996.288f, i < 2 ? 651.888f : 864.432f, 528, 181.44f);
                });
            }};
}

// The same with the renderer's shortcuts off (FrameCase.h): every point of the lines drawn.
FrameCase dataGraphsWithoutShortcuts() {
    FrameCase c = dataGraphsAlone();
    c.name += ", without shortcuts";
    c.withoutShortcuts = true;
    return c;
}

}  // namespace

std::vector<FrameCase> dataCases() {
    return {{"one more window clear, as a page begins", [] { return std::function<void(int)>([](int) { ofBackground(169, 169, 169); }); }},
            pageAlone<DataScene>("DATA page alone (hidden drawing)"), dataTablesAlone(), dataGraphsAlone(), dataGraphsWithoutShortcuts(), pageAlone<PfdScene>("PFD page alone"),
            pageAlone<MapScene>("MAP page alone")};
}
