// MapScene: the moving map, page 1. On a dark slate blue background the page's map view large
// in the middle of the window, heading-up, with the letters N, E, S and W around its disc
// turned with the map, and a box at the top right with the zoom in use.
//
// Placement follows the window's current size on every frame (the zoom box at (0.85 W, 0.12 H),
// the map's centre at (0.5 W, 0.5 H + 0.02 × the monitor's height)); the map keeps the size its
// view took at construction, drawn at 0.93 of it.
#pragma once

#include "BaseScene.h"
#include "MapDisplay.h"
#include "ofMain.h"

class MapScene : public BaseScene {
public:
    void setup() override;
    void update(const FlightData& data) override;
    void draw() override;
    void keyPressed(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;

    const MapDisplay& getMap() const { return map; }

private:
    void drawZoomBox(float windowWidth, float windowHeight);
    void drawMap(float windowWidth, float windowHeight);
    void drawLetters();

    MapDisplay map;
    ofTrueTypeFont letterFont;  // the compass letters, 35 points
    ofTrueTypeFont zoomFont;    // the zoom read-out, 28 points
};
