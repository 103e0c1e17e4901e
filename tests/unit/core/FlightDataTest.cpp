/*
 * Tests the simulated flight record, where each update(t, 50) moves every channel from noise at
 * time t. The tests check where channels sit when their noise inputs are zero, and that channels
 * stepped with the same inputs share one fraction of their range. They also check that ranges set
 * on a channel are kept and that copies stay independent of the live record. GPS time is checked
 * as a number and as UTC text in several time zones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "FlightData.h"

namespace {

// Holds one channel's name for failure messages, a reader for its value, and the value expected at
// mid-range.
struct Mid {
    const char* name;
    std::function<float(const FlightData&)> value;
    float expected;
};

// Every noise input is 0 when t is a multiple of the period, so every channel sits at the
// middle of its range.
TEST(FlightDataTest, EveryChannelIsMidRangeWhenTheClockIsAMultipleOfThePeriod) {
    const std::vector<Mid> mids = {
        {"outside air temperature", [](auto& d) { return d.outsideAirTemperature.value; }, 0},
        {"static pressure", [](auto& d) { return d.staticPressure.value; }, 65300},
        {"pressure altitude", [](auto& d) { return d.pressureAltitude.value; }, 6850},
        {"dynamic pressure", [](auto& d) { return d.dynamicPressure.value; }, 3200},
        {"indicated altitude", [](auto& d) { return d.indicatedAltitude.value; }, 6850},
        {"calibrated airspeed", [](auto& d) { return d.calibratedAirspeed.value; }, 77.5f},
        {"aoa omre", [](auto& d) { return d.aoaOmre.value; }, 2},
        {"roll", [](auto& d) { return d.roll.value; }, 0},
        {"vertical speed", [](auto& d) { return d.verticalSpeed.value; }, 0},
        {"magnetic heading", [](auto& d) { return d.magneticHeading.value; }, 180},
        {"body acceleration x", [](auto& d) { return d.bodyAccelerationX.value; }, 0},
        {"body acceleration y", [](auto& d) { return d.bodyAccelerationY.value; }, 0},
        {"latitude", [](auto& d) { return d.latitude.value; }, 0},
        {"gps height", [](auto& d) { return d.gpsHeight.value; }, 10500},
        {"raw dynamic pressure", [](auto& d) { return d.rawDynamicPressure.value; }, 3000},
    };
    // 50 is passed as the period in each update, so 0, 50 and 100 are all multiples of it.
    for (float t : {0.0f, 50.0f, 100.0f}) {
        FlightData data;
        data.update(t, 50);
        for (const Mid& mid : mids)
            EXPECT_NEAR(mid.value(data), mid.expected, 1e-3f * (1 + std::abs(mid.expected))) << mid.name << " at t " << t;
        EXPECT_EQ(data.gpsTime.value, 804512000u) << "t " << t;
    }
}

TEST(FlightDataTest, GpsTimeEndsOfTheNoiseRange) {
    FlightData data;
    // Floats near 1.6e9 lie 128 apart, so 1609024062 rounds to 12570500 * 128 = 1609024000.
    EXPECT_EQ(data.gpsTime.fromNoise(1), 1609024000u);  // the range's maximum as a float, not 1609024062
    EXPECT_EQ(data.gpsTime.fromNoise(0), 0u);
    EXPECT_EQ(gpsTimeToString(data.gpsTime.fromNoise(1)), "2030-12-31 23:06:22");
    EXPECT_EQ(gpsTimeToString(data.gpsTime.fromNoise(0)), "1980-01-05 23:59:42");
}

TEST(FlightDataTest, ChannelsSteppedAlikeShareOneFraction) {
    FlightData data;
    // Frames 1 to 5999 in steps of 37 sample times from 0.01 s to about 60 s.
    for (int frame = 1; frame < 6000; frame += 37) {
        float t = frame * 0.01f;
        data.update(t, 50);
        // Each value is mapped to its fraction of its range: temperature over -70..70, roll over
        // -180..180 and body acceleration y over -1..1. The three fractions must agree.
        float temperature = (data.outsideAirTemperature.value + 70) / 140;
        float roll = (data.roll.value + 180) / 360;
        float bodyY = (data.bodyAccelerationY.value + 1) / 2;
        EXPECT_NEAR(temperature, roll, 1e-5f) << "t " << t;
        EXPECT_NEAR(bodyY, roll, 1e-5f) << "t " << t;
    }
}

// Static pressure takes t and the period scaled by 0.1, so within a period it is where the
// raw static pressure (same range, plain arguments) was at t / 10.
TEST(FlightDataTest, StaticPressureMovesTenTimesSlowerThanRawStaticPressure) {
    for (float t : {3.0f, 12.3f, 30.0f, 47.5f}) {
        FlightData slow, fast;
        slow.update(t, 50);
        // A t ten times smaller gives the raw channel the value the slow channel has at t.
        fast.update(t / 10, 50);
        EXPECT_NEAR(slow.staticPressure.value, fast.rawStaticPressure.value, 1.0f) << "t " << t;
    }
    FlightData data;
    data.update(30, 50);
    // At t 30 the two channels are more than 100 apart, so the first checks do not pass merely
    // because the channels always agree.
    EXPECT_GT(std::abs(data.staticPressure.value - data.rawStaticPressure.value), 100.0f);
}

TEST(FlightDataTest, BodyAccelerationYStaysWithinOneG) {
    FlightData data;
    float lowest = 1, highest = -1;
    for (int frame = 0; frame < 5000; ++frame) {
        data.update(frame * 0.01f, 50);
        lowest = std::min(lowest, data.bodyAccelerationY.value);
        highest = std::max(highest, data.bodyAccelerationY.value);
        // clamped() returning the value unchanged means the value never left the channel's range.
        ASSERT_EQ(data.bodyAccelerationY.clamped(), data.bodyAccelerationY.value);
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    // The spread stays below the full width of 2 yet above 0.1, so the channel moves without being
    // pinned.
    EXPECT_LT(highest - lowest, 2.0f);
    EXPECT_GT(highest - lowest, 0.1f);  // it does move
}

TEST(FlightDataTest, LatitudeKeepsToTheRangeTheSettingsGive) {
    FlightData band, fixed;
    band.latitude.min = 45.0184f;
    band.latitude.max = 45.121662f;
    // With min equal to max the range has no width, so the value must be exactly that bound.
    fixed.latitude.min = fixed.latitude.max = 45.05f;
    for (int frame = 0; frame < 5000; frame += 7) {
        float t = frame * 0.01f;
        band.update(t, 50);
        fixed.update(t, 50);
        ASSERT_GE(band.latitude.value, 45.0184f) << "t " << t;
        ASSERT_LE(band.latitude.value, 45.121662f) << "t " << t;
        ASSERT_EQ(fixed.latitude.value, 45.05f) << "t " << t;
    }
}

TEST(FlightDataTest, ACopyKeepsItsValuesWhenTheLiveRecordSteps) {
    FlightData live;
    live.update(12.34f, 50);
    FlightData copy = live;
    live.update(23.45f, 50);
    // The copy keeps the values from 12.34 while the live record moves on to 23.45.
    EXPECT_NE(copy.roll.value, live.roll.value);
    FlightData again;
    again.update(12.34f, 50);
    // The copied values match those of a fresh record stepped once to the same t.
    EXPECT_EQ(copy.roll.value, again.roll.value);
    EXPECT_EQ(copy.gpsTime.value, again.gpsTime.value);
    EXPECT_EQ(copy.aoaVane.name, "Angle of Attack from vane");
}

// The text is UTC whatever the computer's time zone.
TEST(FlightDataTest, GpsTimeTextIsUtcInEveryTimeZone) {
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {18, "1980-01-06 00:00:00"},
        {0, "1980-01-05 23:59:42"},
        {1609024000u, "2030-12-31 23:06:22"},
        {4294967295u, "2116-02-12 06:27:57"},
    };
    // TZ is saved here and restored at the end, so other tests keep the time zone they started
    // with.
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    // These POSIX zone strings are UTC, nine hours ahead and eleven hours behind; tzset makes each
    // one take effect before the conversions.
    for (const char* zone : {"UTC0", "XST-9", "YST+11"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const Case& c : cases) EXPECT_EQ(gpsTimeToString(c.seconds), c.text) << c.seconds << " in " << zone;
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
