/*
 * Turns latitude and longitude into Web-Mercator tile numbers with fractions, checks zooms,
 * positions and tile numbers, and builds log wording and the "zoom_x_y" cache keys. Each function
 * depends only on its arguments. webMercatorTile refuses before computing when the zoom or
 * position fails, and again after computing when a coordinate would not fit the int window around
 * the aircraft's tile.
 */
#include "TileCoordinates.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ofMath.h"

namespace {

// The tile window reaches two tiles west and north and one east and south of the aircraft's
// tile; those numbers must stay ints.
constexpr float kLargestTileNumber = 2147483520.0f;  // the largest float below 2^31 − 4

// Both NaN and infinity fail isfinite, so a non-finite result of the projection is refused along
// with magnitudes past the limit.
bool usable(float value) { return std::isfinite(value) && std::fabs(value) <= kLargestTileNumber; }

}  // namespace

bool zoomInRange(int zoom) { return zoom >= kMinTileZoom && zoom <= kMaxTileZoom; }

namespace {

std::string levels(long long first, long long last) {
    return first == last ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

// In 64 bits: the neighbours of the range's ends must not wrap.
std::string zoomsWithoutTiles(int first, int last) {
    if (first > last) return "";
    std::string below, above;
    // With first −3 and last 10, below becomes "−3 to −1" and above stays empty, so the result is
    // just "−3 to −1" with no "and".
    if (first < kMinTileZoom) below = levels(first, std::min<long long>(last, kMinTileZoom - 1LL));
    if (last > kMaxTileZoom) above = levels(std::max<long long>(first, kMaxTileZoom + 1LL), last);
    return below.empty() || above.empty() ? below + above : below + " and " + above;
}

bool positionOnTiles(float latitudeDegrees, float longitudeDegrees) {
    // Only the longitude needs isfinite; both latitude comparisons are already false for NaN or
    // infinity.
    return std::isfinite(longitudeDegrees) && latitudeDegrees > -90 && latitudeDegrees < 90;  // false for NaN
}

std::string positionProblem(float latitudeDegrees, float longitudeDegrees) {
    if (positionOnTiles(latitudeDegrees, longitudeDegrees)) return "";
    std::ostringstream why;
    // The branches follow positionOnTiles' tests, so the latitude-range message is reached only
    // when both values are finite.
    if (!std::isfinite(latitudeDegrees)) {
        why << "latitude " << latitudeDegrees << " is not a finite number";
    } else if (!std::isfinite(longitudeDegrees)) {
        why << "longitude " << longitudeDegrees << " is not a finite number";
    } else {
        why << "latitude " << latitudeDegrees << " is not between -90 and 90 (poles excluded)";
    }
    return why.str();
}

bool tileExists(int tileX, int tileY, int zoom) {
    if (!zoomInRange(zoom)) return false;
    // Shifting in 64 bits keeps 1 << 30 and the comparisons from overflowing; zoom 2 gives side 4,
    // so tiles 0 to 3 exist.
    const long long side = 1LL << zoom;
    return tileX >= 0 && tileY >= 0 && tileX < side && tileY < side;
}

TileCoordinates webMercatorTile(float latitudeDegrees, float longitudeDegrees, int zoom) {
    if (!zoomInRange(zoom) || !positionOnTiles(latitudeDegrees, longitudeDegrees)) return {};
    // At zoom 1, n is 2, so longitude 0 gives x = 2 · 180 / 360 = 1.0, which is tile 1 with
    // fraction 0.
    const double n = static_cast<double>(1LL << zoom);
    const float phi = ofDegToRad(latitudeDegrees);
    const auto x = static_cast<float>(n * (static_cast<double>(longitudeDegrees) + 180.0) / 360.0);
    const double phiD = phi;
    // Latitude 0 gives tan 0 + 1/cos 0 = 1 and ln 1 = 0, so y = n / 2, the horizontal middle row.
    const auto y = static_cast<float>(n * (1.0 - std::log(std::tan(phiD) + 1.0 / std::cos(phiD)) / M_PI) / 2.0);
    if (!usable(x) || !usable(y)) return {};

    TileCoordinates tile;
    tile.fractionX = x - std::floor(x);
    tile.fractionY = y - std::floor(y);
    tile.tileX = std::trunc(x);
    tile.tileY = std::trunc(y);
    tile.valid = true;
    return tile;
}

std::string tileKeyText(int tileX, int tileY, int zoom) {
    return std::to_string(zoom) + "_" + std::to_string(tileX) + "_" + std::to_string(tileY);
}
