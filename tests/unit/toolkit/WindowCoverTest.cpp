// Whether opaque fills leave no sample of the window showing beneath them: one that holds the
// window, or two that meet along an edge and hold it between them, as the attitude
// indicator's sky and ground do at every attitude.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <limits>
#include <vector>

#include "ofGLWindowCover.h"

namespace {

const ofGLRect window(0, 0, 1920, 1080);

// The corners of a rectangle as the front end hands them over: (x, y) to (x + w, y + h) in
// local units under a turn by `degrees` about `centre`, top-left first.
std::vector<glm::vec2> rectangle(glm::vec2 centre, float degrees, float x, float y, float w, float h) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(centre, 0));
    m = glm::rotate(m, glm::radians(degrees), glm::vec3(0, 0, 1));
    std::vector<glm::vec2> out;
    for (glm::vec2 local : {glm::vec2(x, y), glm::vec2(x + w, y), glm::vec2(x + w, y + h), glm::vec2(x, y + h)}) {
        glm::vec4 t = m * glm::vec4(local, 0, 1);
        out.emplace_back(t.x, t.y);
    }
    return out;
}

// Sky above and ground below a horizon `offset` local units below `centre`, turned by
// `degrees`, each `size` local units wide and deep.
struct SkyAndGround {
    std::vector<glm::vec2> sky, ground;
};
SkyAndGround skyAndGround(glm::vec2 centre, float degrees, float offset, float size = 7680) {
    return {rectangle(centre, degrees, -size / 2, offset - size, size, size),
            rectangle(centre, degrees, -size / 2, offset, size, size)};
}

struct PairCase {
    const char* name;
    std::vector<glm::vec2> first, second;
    bool covers, firstIsLarger;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PairCover : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairCover, TellsWhetherTheTwoHoldTheWindowBetweenThem) {
    const PairCase& c = GetParam();
    ofGLPairCover cover = ofGLCoverOfPair(c.first, c.second, window, 1);
    EXPECT_EQ(cover.covers, c.covers);
    if (c.covers) {
        EXPECT_EQ(cover.firstIsLarger, c.firstIsLarger);
    }
}

SkyAndGround level = skyAndGround({960, 360}, 0, 0);
SkyAndGround turned = skyAndGround({960, 540}, 30, 100);  // the horizon below the centre
SkyAndGround climbing = skyAndGround({960, 360}, 10, 800);     // the horizon below the window
SkyAndGround small = skyAndGround({960, 540}, 0, 0, 1000);      // neither reaches the corners
SkyAndGround upsideDown = skyAndGround({960, 360}, 180, 0);    // the ground above
std::vector<glm::vec2> groundWithAGap = rectangle({960, 360}, 0, -3840, 0.01f, 7680, 7680);
std::vector<glm::vec2> groundOverlapping = rectangle({960, 360}, 0, -3840, -100, 7680, 7680);

INSTANTIATE_TEST_SUITE_P(
    Cases, PairCover,
    ::testing::Values(PairCase{"level_the_ground_larger", level.sky, level.ground, true, false},
                      PairCase{"level_in_either_order", level.ground, level.sky, true, true},
                      PairCase{"turned_the_sky_larger", turned.sky, turned.ground, true, true},
                      PairCase{"the_sky_alone_in_the_window", climbing.sky, climbing.ground, true, true},
                      PairCase{"upside_down", upsideDown.sky, upsideDown.ground, true, true},
                      PairCase{"too_small_for_the_window", small.sky, small.ground, false, false},
                      PairCase{"a_gap_between_them", level.sky, groundWithAGap, false, false},
                      PairCase{"overlapping", level.sky, groundOverlapping, false, false},
                      PairCase{"the_same_fill_twice", level.sky, level.sky, false, false},
                      PairCase{"the_window_itself_split", rectangle({0, 0}, 0, 0, 0, 1920, 540),
                               rectangle({0, 0}, 0, 0, 540, 1920, 540), false, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(WindowCover, OneFillHoldsTheWindowWithTheMarginToSpare) {
    EXPECT_TRUE(ofGLConvexHoldsBox(rectangle({960, 540}, 0, -1000, -600, 2000, 1200), window, 1));
    EXPECT_TRUE(ofGLConvexHoldsBox(rectangle({960, 540}, 45, -2000, -2000, 4000, 4000), window, 1));
    EXPECT_TRUE(ofGLConvexHoldsBox({{-5000, -100}, {5000, -100}, {960, 9000}}, window, 1));
    EXPECT_FALSE(ofGLConvexHoldsBox(rectangle({0, 0}, 0, 0, 0, 1920, 1080), window, 1));
    EXPECT_FALSE(ofGLConvexHoldsBox(rectangle({960, 540}, 30, -1000, -600, 2000, 1200), window, 1));
}

TEST(WindowCover, NoShapeHoldsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ofGLConvexHoldsBox({}, window, 1));
    EXPECT_FALSE(ofGLConvexHoldsBox({{-5000, -5000}, {5000, 5000}, {0, 0}}, window, 1));  // flat
    EXPECT_FALSE(ofGLConvexHoldsBox({{nan, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}}, window, 1));
    EXPECT_FALSE(ofGLCoverOfPair({}, level.ground, window, 1).covers);
    EXPECT_FALSE(ofGLCoverOfPair(level.sky, level.ground, ofGLRect(), 1).covers);
}

}  // namespace
