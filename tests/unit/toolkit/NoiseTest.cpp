// One-dimensional noise drives every simulated channel: it must stay in [0, 1], move smoothly,
// repeat itself exactly, and sit at one half on whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ofMath.h"

namespace {

// A long sweep in the frame counter's step, on both sides of zero.
template <class Visit>
void sweep(Visit visit) {
    for (int i = -200000; i <= 200000; ++i) visit(static_cast<float>(i) * 0.01f);
}

TEST(NoiseTest, OneHalfAtWholeNumbers) {
    for (float x : {0.0f, 1.0f, 2.0f, 17.0f, 255.0f, 256.0f, 1000.0f, -1.0f, -2.0f, -255.0f, -256.0f, -1000.0f})
        EXPECT_EQ(ofNoise(x), 0.5f) << "x = " << x;
}

TEST(NoiseTest, StaysWithinZeroToOne) {
    float lowest = 1, highest = 0;
    sweep([&](float x) {
        float n = ofNoise(x);
        lowest = std::fmin(lowest, n);
        highest = std::fmax(highest, n);
    });
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 1.0f);
    // ... and it is not constant: the sweep uses most of that range.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(NoiseTest, EqualInputsGiveEqualOutputs) {
    sweep([](float x) {
        float copy = x;
        ASSERT_EQ(ofNoise(x), ofNoise(copy)) << "x = " << x;
    });
}

TEST(NoiseTest, SmallStepsGiveSmallChanges) {
    // The slope of the noise stays below about 3.2 per unit, so a step of 0.001 moves it by
    // well under 0.01; a jump at a cell border would show here.
    float worst = 0;
    for (int i = -20000; i < 20000; ++i) {
        float x = static_cast<float>(i) * 0.001f;
        worst = std::fmax(worst, std::fabs(ofNoise(x + 0.001f) - ofNoise(x)));
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_GT(worst, 0.0f);
}

TEST(NoiseTest, HugeAndNonFiniteInputsGiveOneHalf) {
    // Every float this large is a whole number; nothing beyond the float range may misbehave.
    for (float x : {3.0e9f, -3.0e9f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(ofNoise(x), 0.5f) << "x = " << x;
}

}  // namespace
