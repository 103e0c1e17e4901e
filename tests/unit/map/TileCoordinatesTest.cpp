// Web-Mercator tile coordinates and tile keys.
#include "TileCoordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// One row of the parameterized test: a position and zoom, the exact tile numbers expected
// (compared with EXPECT_EQ, so they must match bit for bit), and the fractions of the tile that
// the position falls at, checked to within 1e-5.
struct TileCase {
    const char* name;
    float latitude, longitude;
    int zoom;
    float tileX, tileY, fractionX, fractionY;
};
// Googletest finds this PrintTo by argument lookup, so a failing case is reported by its name
// rather than by the struct's raw bytes.
void PrintTo(const TileCase& c, std::ostream* out) { *out << c.name; }

class TileCoordinatesTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileCoordinatesTest, IntegerPartsAndFractions) {
    const TileCase& c = GetParam();
    const TileCoordinates tile = webMercatorTile(c.latitude, c.longitude, c.zoom);
    // ASSERT ends the case at once, so the fields of a tile that is not valid are never compared
    // with expected numbers.
    ASSERT_TRUE(tile.valid);
    EXPECT_EQ(tile.tileX, c.tileX);
    EXPECT_EQ(tile.tileY, c.tileY);
    EXPECT_NEAR(tile.fractionX, c.fractionX, 1e-5);
    EXPECT_NEAR(tile.fractionY, c.fractionY, 1e-5);
    // Each fraction must lie in [0, 1). For example, zoom 1 at the equator and prime meridian
    // lands exactly on the corner of tile 1/1 with fractions 0, not at fraction 1 of tile 0.
    EXPECT_GE(tile.fractionX, 0.0f);
    EXPECT_LT(tile.fractionX, 1.0f);
    EXPECT_GE(tile.fractionY, 0.0f);
    EXPECT_LT(tile.fractionY, 1.0f);
}

// Expected values from the formulas in double precision with the latitude in radians rounded
// to a float, each coordinate rounded to a float.
INSTANTIATE_TEST_SUITE_P(
    Points, TileCoordinatesTest,
    ::testing::Values(TileCase{"default area south-west corner at zoom 14", 45.0184f, 7.577037f, 14, 8536, 5892,
                               0.83984375f, 0.55078125f},
                      TileCase{"default area north-east corner at zoom 14", 45.121662f, 7.793988f, 14, 8546, 5885,
                               0.712890625f, 0.896484375f},
                      TileCase{"equator and prime meridian at zoom 0", 0, 0, 0, 0, 0, 0.5f, 0.5f},
                      TileCase{"equator and prime meridian at zoom 1", 0, 0, 1, 1, 1, 0, 0},
                      TileCase{"near the north edge", 85.0511f, 0, 3, 4, 0, 0, 7.4e-6f},
                      TileCase{"near the south-west edge", -85.0511f, -180, 3, 0, 7, 0, 0.999993f},
                      TileCase{"the largest zoom", 45.0184f, 7.577037f, 30, 559470336.0f, 386174208.0f, 0, 0}));

// No tile numbers where the int shift or the int tile numbers would overflow, or the position
// is not a number: all zero, so no conversion is undefined.
TEST(TileCoordinates, UnusablePositionsAndZoomsGiveNoTile) {
    // The rejected inputs are zooms outside 0 to 30, NaN and infinite coordinates, and the poles,
    // where the Mercator y is infinite. A longitude of 3e38 is rejected too, because at zoom 30
    // its tile number cannot be an int.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float latitude, longitude;
        int zoom;
    } cases[] = {{45, 7, -1}, {45, 7, 31}, {45, 7, 99999}, {nan, 7, 14}, {45, nan, 14}, {inf, 7, 14},
                 {45, -inf, 14}, {90, 7, 14}, {-90, 7, 14}, {90, 7, 30}, {45, 3e38f, 30}};
    for (const auto& c : cases) {
        const TileCoordinates tile = webMercatorTile(c.latitude, c.longitude, c.zoom);
        EXPECT_FALSE(tile.valid) << c.latitude << " " << c.longitude << " zoom " << c.zoom;
        // Even an invalid tile must have zeroed fields; tileX and fractionY are the two checked
        // here.
        EXPECT_EQ(tile.tileX, 0);
        EXPECT_EQ(tile.fractionY, 0);
    }
    // Both ends of the accepted zoom range pass, next to the rejected -1 and 31 above.
    EXPECT_TRUE(zoomInRange(0));
    EXPECT_TRUE(zoomInRange(30));
}

// At zoom 30 the last tile number is 2^30 − 1; at 31 the shift would not fit an int.
TEST(TileCoordinates, TilesExistFromZeroToTwoToTheZoomLessOne) {
    // last30 is 1073741823. last30 + 1 still fits an int, yet it names no tile at zoom 30. In the
    // same way, tiles at zoom 3 run from 0 to 7, so 8 is refused.
    const int last30 = (1 << 30) - 1;
    const struct {
        int x, y, zoom;
        bool exists;
    } cases[] = {{0, 0, 0, true},   {1, 0, 0, false},          {0, -1, 0, false},        {7, 7, 3, true},
                 {8, 3, 3, false},  {3, 8, 3, false},          {-1, 3, 3, false},        {last30, last30, 30, true},
                 {0, 0, 31, false}, {last30 + 1, 0, 30, false}, {0, 0, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(tileExists(c.x, c.y, c.zoom), c.exists) << c.x << " " << c.y << " " << c.zoom;
}

TEST(TileCoordinates, KeysJoinZoomXAndYWithSigns) {
    // The key is zoom, x and y joined by underscores, and negative numbers keep their minus sign.
    EXPECT_EQ(tileKeyText(4, 2, 3), "3_4_2");
    EXPECT_EQ(tileKeyText(-1, 2, 3), "3_-1_2");
    EXPECT_EQ(tileKeyText(0, -12, 0), "0_0_-12");
}

// A range wholly inside 0 to 30, or a reversed one, gives "". Otherwise the part below 0 ends at
// -1, the part above starts at 31, and a part of a single zoom is written alone. The int extremes
// must come out exactly.
TEST(TileCoordinates, ZoomLevelsWithoutTilesAreNamedInParts) {
    const struct {
        int first, last;
        const char* words;
    } cases[] = {
        {11, 19, ""},
        {0, 30, ""},
        {20, 10, ""},
        {-5, 35, "-5 to -1 and 31 to 35"},
        {-1, 31, "-1 and 31"},
        {31, 2147483647, "31 to 2147483647"},
        {-2147483647 - 1, -2147483647 - 1, "-2147483648"},
        {-2147483647 - 1, 2147483647, "-2147483648 to -1 and 31 to 2147483647"},
        {40, 50, "40 to 50"},
    };
    for (const auto& c : cases) EXPECT_EQ(zoomsWithoutTiles(c.first, c.last), c.words) << c.first << " to " << c.last;
}

}  // namespace
