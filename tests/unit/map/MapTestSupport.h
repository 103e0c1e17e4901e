// Shared set-up of the map view's unit tests: a headless 1920 × 1080 window with the recording
// renderer, a scratch data folder, an empty tile cache, nothing said yet about the tile service
// nor any rest of it, and the zoom in use set for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "MapSettings.h"
#include "ScratchData.h"
#include "TileCache.h"
#include "TileService.h"
#include "TileServicePacing.h"
#include "ofMain.h"
#include "ofRecordingRenderer.h"

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        tileCache().clear();
        forgetTileServiceReports();  // each test is a start of its own
        resetTileServicePacing();
        previousZoom = MapSettings::instance().getZoom();
        MapSettings::instance().setZoom(14);
    }
    void TearDown() override {
        tileCache().clear();
        MapSettings::instance().setZoom(previousZoom);
    }

    static std::set<std::string> cachedKeys() {
        std::set<std::string> keys;
        for (const auto& [key, image] : tileCache()) keys.insert(key);
        return keys;
    }

    std::shared_ptr<ofRecordingRenderer> rec = ofSetupHeadless(1920, 1080);
    ScratchData scratch;
    int previousZoom = 0;
};
