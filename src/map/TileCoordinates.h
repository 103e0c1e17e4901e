// Web-Mercator tile coordinates and tile keys: pure functions that the map view and its tests
// share.
#pragma once

#include <string>

// The zooms at which tiles are positioned, fetched and drawn: 2^zoom tiles a side must fit the
// integer shift and the tile numbers an int.
constexpr int kMinTileZoom = 0;
constexpr int kMaxTileZoom = 30;
bool zoomInRange(int zoom);
// The zoom levels from `first` to `last` (inclusive) that lie outside kMinTileZoom to
// kMaxTileZoom, in words for the log: "-5 to -1 and 31 to 35", "31", "" when there are none
// (also when first > last).
std::string zoomsWithoutTiles(int first, int last);

// Whether Web-Mercator tiles can place the position (degrees): both finite and the latitude
// strictly between −90 and 90, the poles lying at infinity on the projection. A longitude
// beyond ±180 is placed, on tiles that do not exist.
bool positionOnTiles(float latitudeDegrees, float longitudeDegrees);
// Why they cannot, in words for the log; "" when they can.
std::string positionProblem(float latitudeDegrees, float longitudeDegrees);

// Whether the tile exists: its numbers run from 0 to 2^zoom − 1 on each axis, at a zoom in
// range. The map does not wrap across the antimeridian.
bool tileExists(int tileX, int tileY, int zoom);

struct TileCoordinates {
    float tileX = 0, tileY = 0;          // integer parts (truncated toward zero), tile units
    float fractionX = 0, fractionY = 0;  // fractional parts, in [0, 1)
    // False for a zoom out of range, a position that tiles cannot place (positionProblem), or
    // tile numbers beyond what an int holds around them; then all four are 0.
    bool valid = false;
};

// The tile that holds (latitude, longitude), degrees, at the zoom: x = 2^z (lon + 180) / 360 and
// y = 2^z (1 − ln(tan φ + sec φ) / π) / 2, in double precision from φ in single precision, each
// stored as a float.
TileCoordinates webMercatorTile(float latitudeDegrees, float longitudeDegrees, int zoom);

// "zoom_x_y" in decimal, e.g. zoom 3, x −1, y 2 give "3_-1_2".
std::string tileKeyText(int tileX, int tileY, int zoom);
