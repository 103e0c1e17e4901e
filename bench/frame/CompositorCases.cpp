// The compositor's costs as the pages incur them: the PFD's four window-sized layers behind a
// disc and three boxes, and the map view's 5760-pixel layer behind a disc, each with the
// content its instrument draws in kind (lines, text, filled shapes, tiles).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FrameCase.h"
#include "MaskedLayer.h"
#include "ofMain.h"

namespace {

struct PfdMasks {
    MaskedLayer ladder{1920, 1080}, roll{1920, 1080}, speed{1920, 1080}, altitude{1920, 1080};
    ofTrueTypeFont font;

    PfdMasks() { font.load("fonts/Nord-Regular.ttf", 16); }

    void label(const std::string& text, float x, float y) {
        if (font.isLoaded())
            font.drawString(text, x, y);
        else
            ofDrawBitmapString(text, x, y);
    }

    // Sky and ground turned by the roll, and a pitch ladder of lines and numbers.
    void drawLadder(int frame) {
        ofPushMatrix();
        ofTranslate(960, 360);
        ofRotateDeg(static_cast<float>(frame % 60) - 30.0f);
        ofSetColor(30, 110, 200);
        ofDrawRectangle(-1200, -1200, 2400, 1200 + (frame % 40));
        ofSetColor(120, 80, 40);
        ofDrawRectangle(-1200, static_cast<float>(frame % 40), 2400, 1200);
        ofSetColor(255);
        ofSetLineWidth(2);
        for (int i = -9; i <= 9; ++i) {
            float y = static_cast<float>(i * 40 + frame % 40);
            float half = i % 2 == 0 ? 80.0f : 40.0f;
            ofDrawLine(-half, y, half, y);
            if (i % 2 == 0) label(std::to_string(std::abs(i) * 5), half + 8, y + 6);
        }
        ofPopMatrix();
    }

    // Ticks on an arc and a pointer.
    void drawRoll(int frame) {
        ofPushMatrix();
        ofTranslate(960, 360);
        ofSetColor(255);
        ofSetLineWidth(3);
        for (int a = -60; a <= 60; a += 10) {
            ofPushMatrix();
            ofRotateDeg(static_cast<float>(a + frame % 5));
            ofDrawLine(0, -300, 0, a % 30 == 0 ? -330 : -315);
            ofPopMatrix();
        }
        ofDrawTriangle(-10, -285, 10, -285, 0, -300);
        ofPopMatrix();
    }

    // A moving tape of ticks and numbers.
    void drawTape(float x, int frame) {
        ofSetColor(50, 50, 50, 200);
        ofDrawRectangle(x, 90, 170, 540);
        ofSetColor(255);
        ofSetLineWidth(2);
        for (int i = 0; i < 30; ++i) {
            float y = static_cast<float>(90 + i * 20 + frame % 20);
            ofDrawLine(x + 120, y, x + 150, y);
            if (i % 5 == 0) label(std::to_string(300 - i * 10 + frame % 10), x + 20, y + 6);
        }
    }

    void draw(int frame) {
        ladder.draw([&] { drawLadder(frame); }, [] { ofDrawCircle(960, 360, 245); }, 0, 0);
        roll.draw([&] { drawRoll(frame); }, [] { ofDrawRectangle(636, 0, 648, 540); }, 0, 0);
        speed.draw([&] { drawTape(400, frame); }, [] { ofDrawRectangle(400, 90, 163, 540); }, 0, 0);
        altitude.draw([&] { drawTape(1360, frame); }, [] { ofDrawRectangle(1360, 90, 154, 540); }, 0, 0);
    }
};

// Four 256-pixel tile images with a pattern, written to a temporary folder and loaded from it.
struct TileImages {
    std::vector<ofImage> images;
    TileImages() {
        auto folder = std::filesystem::temp_directory_path() / ("frame_bench_tiles_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        for (int t = 0; t < 4; ++t) {
            ofPixels pixels(256, 256, 3);
            uint8_t* p = pixels.getData();
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x, p += 3) {
                    p[0] = static_cast<uint8_t>((x + t * 40) % 256);
                    p[1] = static_cast<uint8_t>((y + t * 70) % 256);
                    p[2] = static_cast<uint8_t>(((x / 32 + y / 32) % 2) * 120 + 60);
                }
            auto path = folder / ("tile" + std::to_string(t) + ".png");
            ofSaveImage(pixels, path.string());
            images.emplace_back();
            images.back().load(path.string());
        }
        std::filesystem::remove_all(folder);
    }
};

// 16 tiles around the aircraft in a 5760-pixel layer behind a disc, turned heading-up: on the
// MAP page at full size, on the PFD's inset at 35 %.
struct MapDisc {
    MaskedLayer map{5760, 5760};
    TileImages tiles;
    float scale = 1;
    glm::vec2 centre{960, 540};

    void draw(int frame) {
        ofPushMatrix();
        ofTranslate(centre);
        ofRotateDeg(-static_cast<float>(frame % 360));
        ofScale(scale, scale);
        map.draw(
            [&] {
                ofSetColor(255);
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        tiles.images[(i + j) % 4].draw(2880 - 512 + i * 256 - frame % 256, 2880 - 512 + j * 256, 256, 256);
                ofSetColor(255, 0, 255);
                ofSetLineWidth(3);
                ofDrawLine(2880, 2880, 2880 + 400, 2880 - 300);
            },
            [] { ofDrawCircle(2880, 2880, 480); }, -2880, -2880);
        ofPopMatrix();
    }
};

struct MapInset : MapDisc {
    MapInset() {
        scale = 0.35f;
        centre = {480, 864};
    }
};

// What the DATA page draws behind the page shown, in kind: three tables of 35 rows of text
// with their rules, and four trend graphs of 3,600 samples each in scissor boxes; then the
// page shown clears the window and draws the PFD's masked layers.
struct HiddenPageThenPfd {
    PfdMasks pfd;
    void tables() {
        ofSetColor(255);
        ofSetLineWidth(1);
        for (int t = 0; t < 3; ++t)
            for (int row = 0; row < 35; ++row) {
                float x = 40.0f + t * 420.0f, y = 120.0f + row * 26.0f;
                pfd.label("CHANNEL " + std::to_string(row), x, y);
                pfd.label(std::to_string(row * 13 % 97), x + 260, y);
                ofDrawLine(x, y + 6, x + 380, y + 6);
            }
    }
    void graphs(int frame) {
        for (int g = 0; g < 4; ++g) {
            int x = 1300, y = 80 + g * 240, w = 580, h = 200;
            ofBeginScissor(x, 1080 - y - h, w, h);
            ofSetColor(0, 255, 0);
            ofNoFill();
            ofSetLineWidth(2);
            ofBeginShape();
            for (int i = 0; i < 3600; ++i)
                ofVertex(x + i * w / 3600.0f, y + h / 2 + 80 * std::sin(i * 0.02f + frame * 0.1f + g));
            ofEndShape(false);
            ofFill();
            ofEndScissor();
        }
    }
    void draw(int frame) {
        ofClear(0, 0, 0, 255);
        tables();
        graphs(frame);
        ofClear(0, 0, 0, 0);
        pfd.draw(frame);
    }
};

template <class Scene>
std::function<std::function<void(int)>()> maker() {
    return [] {
        auto scene = std::make_shared<Scene>();
        return std::function<void(int)>([scene](int frame) { scene->draw(frame); });
    };
}

}  // namespace

std::vector<FrameCase> compositorCases() {
    using Route = FrameCase::Route;
    return {
        {"PFD masks: 4 window-sized layers", maker<PfdMasks>()},
        {"map disc: 16 tiles, 5760 layer, turned", maker<MapDisc>()},
        {"map inset: the same at 35 %", maker<MapInset>()},
        {"hidden DATA-like page, clear, PFD masks", maker<HiddenPageThenPfd>()},
        {"the same, covered drawing not dropped", maker<HiddenPageThenPfd>(), Route::AsShipped, true},
        {"PFD masks, through buffers", maker<PfdMasks>(), Route::Buffers},
        {"map disc, through buffers", maker<MapDisc>(), Route::Buffers},
        {"PFD masks, whole buffers (reference)", maker<PfdMasks>(), Route::WholeBuffers},
        {"map disc, whole buffers (reference)", maker<MapDisc>(), Route::WholeBuffers},
    };
}
