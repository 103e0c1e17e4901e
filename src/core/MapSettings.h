// MapSettings: the zoom levels of the whole process, set once by the application's settings
// loading at start-up and fixed for the run. All three are 0 until then.
#pragma once

class MapSettings {
public:
    // The one instance, created on first use.
    static MapSettings& instance();

    int getMinZoom() const { return minZoom; }
    int getMaxZoom() const { return maxZoom; }
    int getZoom() const { return zoom; }

    void setMinZoom(int value) { minZoom = value; }
    void setMaxZoom(int value) { maxZoom = value; }
    void setZoom(int value) { zoom = value; }

private:
    MapSettings() = default;

    int minZoom = 0;  // first zoom level whose cached tiles are loaded at start-up
    int maxZoom = 0;  // last zoom level loaded at start-up
    int zoom = 0;     // the level at which every map view positions, loads and draws tiles
};
