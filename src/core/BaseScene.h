// BaseScene: the page interface. The application calls setup once, update and (for the page
// shown, and the DATA page always) draw every frame, and keyPressed and mousePressed on the
// page shown; the other handlers exist for pages that want them and do nothing by default.
#pragma once

class FlightData;

class BaseScene {
public:
    virtual ~BaseScene() = default;

    virtual void setup() = 0;
    virtual void update(const FlightData& data) = 0;
    virtual void draw() = 0;
    virtual void keyPressed(int key);
    virtual void mouseMoved(int x, int y);
    virtual void mouseDragged(int x, int y, int button);
    virtual void mousePressed(int x, int y, int button);
    virtual void mouseReleased(int x, int y, int button);
};
