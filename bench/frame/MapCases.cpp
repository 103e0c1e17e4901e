// The map view and the pages that show it, with every tile they need in the cache: the view
// alone drawing its 16 tiles, the application on the MAP page, and the PFD page with and
// without its minimap inset. Tiles are generated (one colour each, tests/support/TileImages.h)
// over the default map area at the default zoom in use, 14.
//
// The map view's case also prints the memory its compositor holds: the resident size grown
// over its first frames with no tile to draw (llvmpipe keeps textures in process memory).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "FlightData.h"
#include "FrameCase.h"
#include "MapDisplay.h"
#include "MapSettings.h"
#include "PfdScene.h"
#include "TileCache.h"
#include "TileCoordinates.h"
#include "TileImages.h"
#include "ofMain.h"

namespace {

namespace fs = std::filesystem;

constexpr int kZoom = 14;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Every tile of the default area's 4 × 4 windows, as the start-up preload would leave them.
void cacheGeneratedTiles() {
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path folder = fs::temp_directory_path() / ("kavel-bench-tiles-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int x = 8534; x <= 8547; ++x) {
        for (int y = 5883; y <= 5893; ++y) {
            const std::string file = (folder / (std::to_string(x) + "_" + std::to_string(y) + ".jpg")).string();
            writeTileImage(file, tileColour(x, y), 512, std::to_string(kZoom) + "/" + std::to_string(x) + "/" + std::to_string(y));
            tileCache()[tileKeyText(x, y, kZoom)].load(file);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

FlightData insideTheDefaultArea() {
    FlightData data;
    data.latitude.value = data.latitude.min = data.latitude.max = 45.07f;
    data.longitude.value = data.longitude.min = data.longitude.max = 7.68f;
    data.magneticHeading.value = 30;
    return data;
}

// A record whose position stays in the default map area, as the application's settings hold it.
std::shared_ptr<FlightData> recordInTheDefaultArea() {
    auto data = std::make_shared<FlightData>();
    data->latitude.min = 45.0184f;
    data->latitude.max = 45.1217f;
    data->longitude.min = 7.57704f;
    data->longitude.max = 7.79399f;
    return data;
}

FrameCase mapViewWithTiles() {
    return {"map view, 16 cached tiles", [] {
                cacheGeneratedTiles();
                MapSettings::instance().setZoom(kZoom);
                auto view = std::make_shared<MapDisplay>();
                view->setup();
                view->update(insideTheDefaultArea());
                return std::function<void(int)>([view](int) {
                    ofPushMatrix();
                    ofTranslate(960, 540);
                    ofRotateDeg(-view->heading);
                    ofSetColor(255);
                    view->draw();
                    ofPopMatrix();
                });
            }};
}

// A view whose 16 tiles are all marked tried, so that only the compositor's buffers grow.
FrameCase mapViewCompositorMemory() {
    return {"map view, no tiles (compositor memory)", [] {
                MapSettings::instance().setZoom(kZoom);
                auto view = std::make_shared<MapDisplay>();
                view->setup();
                FlightData data = insideTheDefaultArea();
                data.latitude.value = data.latitude.min = data.latitude.max = -60;  // no tile generated there
                view->update(data);
                const TileCoordinates at = webMercatorTile(-60, 7.68f, kZoom);
                for (int i = -2; i <= 1; ++i)
                    for (int j = -2; j <= 1; ++j)
                        tileCache()[tileKeyText(static_cast<int>(at.tileX) + i, static_cast<int>(at.tileY) + j, kZoom)];
                const double before = residentMegabytes();
                return std::function<void(int)>([view, before](int frame) {
                    ofPushMatrix();
                    ofTranslate(960, 540);
                    ofSetColor(255);
                    view->draw();
                    ofPopMatrix();
                    if (frame == 10)
                        std::printf("frame_bench: map view compositor: resident size grew %.1f MB over its first frames\n",
                                    residentMegabytes() - before);
                });
            }};
}

// The PFD page as it draws, less the inset: the difference to the page case is the inset's cost.
FrameCase pfdWithoutInset() {
    return {"PFD page alone, without the inset", [] {
                auto page = std::make_shared<PfdScene>();
                page->setup();
                auto data = recordInTheDefaultArea();
                auto clock = std::make_shared<float>(0.0f);
                return std::function<void(int)>([page, data, clock](int) {
                    *clock += 0.01f;
                    data->update(*clock, 50);
                    page->update(*data);
                    ofClear(0, 0, 0, 0);
                    page->attitude.draw();
                    page->compass.draw();
                    page->airspeed.draw();
                    page->altitude.draw();
                    page->otherReadings.draw();
                });
            }};
}

FrameCase pfdWithInset() {
    return {"PFD page alone, with the inset", [] {
                cacheGeneratedTiles();
                auto page = std::make_shared<PfdScene>();
                page->setup();
                auto data = recordInTheDefaultArea();
                auto clock = std::make_shared<float>(0.0f);
                return std::function<void(int)>([page, data, clock](int) {
                    *clock += 0.01f;
                    data->update(*clock, 50);
                    page->update(*data);
                    page->draw();
                });
            }};
}

}  // namespace

// The tiles are cached before any case is made, so that no case (the application on the PFD
// page among them) ever asks the tile service or the data folder for one.
std::vector<FrameCase> mapCases() {
    cacheGeneratedTiles();
    return {mapViewCompositorMemory(), mapViewWithTiles(), pfdWithoutInset(), pfdWithInset()};
}
