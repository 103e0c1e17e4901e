// MapDisplay: the round moving map. Satellite tiles of a Web-Mercator tile service around the
// aircraft's position, cut to a disc of one tile width in radius, with a white outline and a
// white aircraft symbol at the centre.
//
// The view draws north up, centred on the current origin, at the pixel scale of the window
// width it read at construction; its callers turn it by minus the heading (heading-up on the
// screen) while it turns its symbol by plus the heading, so that the symbol stays upright.
// Three objects own one each: the MAP page (large), the PFD page (its minimap) and the
// application, whose view only fills the tile cache at start-up (loadOfflineTiles).
//
// Tiles come from the process-wide tile cache (TileCache.h), else from the tile cache
// directory "mapTiles/<zoom>/<x>/<y>.jpg" in the data folder, else from the tile service, once
// per run; a downloaded tile is stored in the directory once it has decoded whole, and only a
// JPEG of at most 1024 pixels on each side is decoded at all (a stored file is read whatever
// its format). Only tiles that exist (numbers 0 to 2^zoom − 1) are asked for and drawn.
// Downloads are paced for the whole process (TileServicePacing.h): none while the service rests
// after a failure by time or connection, and none once a frame has spent its download time; a
// tile held back so is drawn blank and asked for again on a later frame.
//
// Settings, section "MAP": "MAP_BOX TOKEN" (the access token), "TILE_SERVICE_URL" (the
// service's base address, https only; none: no request is sent) and "TILE_SERVICE_CA_FILE" (a
// CA bundle to verify the service with, relative to the data folder or absolute; none: the
// system's). Settings that could never work are said once at set-up, and nothing is downloaded
// then (see TileService.h).
//
// Units: degrees for positions and the heading, tile units for tile coordinates, window
// pixels (y down) for sizes.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <utility>

#include "FlightData.h"
#include "IniConfig.h"
#include "layermask/ofxLayerMask.h"
#include "ofMain.h"

class MapDisplay {
public:
    // Reads the window's width; the window must exist.
    MapDisplay();

    // Once, before the first update: settings, the aircraft symbol, the compositor, the sizes.
    void setup();
    // Every frame: heading and position clamped to their channels' ranges, then the tile
    // coordinates at the zoom in use.
    void update(FlightData data);
    // The disc of tiles, its outline and the symbol, centred on the current origin. Leaves the
    // colour white, fill on and the line width 3.
    void draw();

    // Integer parts of the tile coordinates; sets the fractions as a side effect. (0, 0) when
    // the zoom or the position gives no tile (see TileCoordinates).
    std::pair<float, float> latLonToTile(float latitudeDegrees, float longitudeDegrees, int zoom);

    // Tile cache and tile sources.
    static std::string tileKey(int tileX, int tileY, int zoom);
    static bool hasTile(int tileX, int tileY, int zoom);
    // Loads every file of "mapTiles/<zoom>/<x>/" into the cache, logging each entry met.
    void loadOfflineTiles(int zoom);
    enum class Fetch {
        Settled,   // the tile is in the cache, or it could not be had (the caller marks it tried)
        Deferred,  // its download may not start now (see TileServicePacing.h): ask again later
    };
    // The tile from its file or from the service; no cache entry when neither gives an image,
    // and nothing at all for a tile that does not exist.
    Fetch fetchTile(int tileX, int tileY, int zoom);

    float getCircleRadius() const { return circleRadius; }
    float getFractionX() const { return fractionX; }
    float getFractionY() const { return fractionY; }
    glm::vec2 getTilePosition() const { return tilePosition; }
    // The most recent tile request; it holds the access token, so it is never logged.
    const std::string& getLastUrl() const { return lastUrl; }

    float heading = 0;  // magnetic heading, degrees, clamped to 0..360; callers turn the view by it

private:
    void drawTiles();
    void drawLayer();
    void drawMask();
    void drawOutline();
    void drawSymbol();
    // name: "zoom/x/y" for the failure lines.
    Fetch download(const std::string& key, const std::string& tileFile, const std::string& name);
    // The outcome of the one transfer, for the pacing.
    ofHttpOutcome receive(const std::string& key, const std::string& tileFile, const std::string& name);
    void storeDownload(const std::string& key, const std::string& tileFile, const ofBuffer& body);
    // Whether tiles can be drawn this frame; logs once per view when the zoom is out of range,
    // and once when the position is one that tiles cannot place.
    bool tilesDrawable();

    IniConfig settings;
    float latitude = 0;   // degrees, clamped to the latitude channel's range
    float longitude = 0;  // degrees, clamped likewise
    std::string accessToken;
    float fractionX = 0, fractionY = 0;  // fractional parts of the tile coordinates, [0, 1)
    std::string lastUrl;
    float tileWidth = 0, tileHeight = 0;  // drawn tile size, px: 0.25 × windowWidth
    float windowWidth = 0;                // px, read at construction; every size derives from it
    ofxLayerMask mapMask;                 // one layer, 3 × windowWidth square
    float circleRadius = 0;               // px, 0.25 × windowWidth
    ofPath aircraftPath;                  // px, nose up, about the origin
    glm::vec2 tilePosition{0, 0};         // integer parts of the tile coordinates

    std::string serviceUrl;           // base address of the tile service (see TileService.h); empty: none
    bool positionValid = false;       // this frame's position gave tile coordinates
    bool zoomComplaintLogged = false;
    bool positionComplaintLogged = false;
};
