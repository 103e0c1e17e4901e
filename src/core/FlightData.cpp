/*
 * Generates the simulated flight data: each channel step takes ofNoise of channelNoiseInput(t,
 * period), a value in [0, 1], and maps it linearly onto the channel's range. FlightData::update
 * runs one step per channel, feeding the slower channels a scaled clock and period. It also
 * formats GPS seconds as UTC text.
 */
#include "FlightData.h"

#include <cmath>
#include <ctime>

#include "ofMath.h"

namespace {
// A float step argument scaled in double precision, as the slower channels take them.
float scaled(float v, double factor) { return static_cast<float>(static_cast<double>(v) * factor); }
}  // namespace

float channelNoiseInput(float t, float period) {
    // Example: t 12.3 with period 50 gives fmod(1.23, 5) = 1.23; t 51 gives about 0.1, so the
    // noise input repeats every period units of t.
    double a = static_cast<double>(t) * 0.1;
    double b = static_cast<double>(period) * 0.1;
    return static_cast<float>(std::fmod(a, b));
}

FloatChannel::FloatChannel(std::string name_, float value_, float min_, float max_)
    : name(std::move(name_)), value(value_), min(min_), max(max_) {}

float FloatChannel::simulate(float t, float period) { return simulate(t, period, min, max); }

float FloatChannel::simulate(float t, float period, float outMin, float outMax) {
    float n = ofNoise(channelNoiseInput(t, period));
    value = ofMap(n, 0, 1, outMin, outMax);
    return value;
}

float FloatChannel::clamped() const { return ofClamp(value, min, max); }

IntChannel::IntChannel(std::string name_, uint32_t value_, uint32_t min_, uint32_t max_)
    : name(std::move(name_)), value(value_), min(min_), max(max_) {}

uint32_t IntChannel::fromNoise(float n) const {
    float v = ofMap(n, 0, 1, static_cast<float>(min), static_cast<float>(max));
    // Converting a negative or NaN float to uint32_t is undefined behaviour, so those cases give
    // 0.
    if (!(v > 0)) return 0;  // also NaN
    // 4294967296 is 2^32, just past UINT32_MAX, so values at or above it saturate.
    if (v >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

uint32_t IntChannel::simulate(float t, float period) {
    value = fromNoise(ofNoise(channelNoiseInput(t, period)));
    return value;
}

uint32_t IntChannel::clamped() const {
    // Because the clamp runs in float, a value already in range can still change: 1609024062 comes
    // back as 1609024000.
    float v = ofClamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
    if (!(v > 0)) return 0;
    if (v >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

FlightData::FlightData() = default;

void FlightData::update(float t, float p) {
    // Channels given t10 and p10 move ten times slower through the noise, and those given t20 and
    // p20 twenty times slower; clock and period scale together, so each still repeats when t
    // reaches a multiple of the period.
    const float t10 = scaled(t, 0.1), p10 = scaled(p, 0.1);
    const float t20 = scaled(t, 0.05), p20 = scaled(p, 0.05);
    gpsTime.simulate(t, p);
    outsideAirTemperature.simulate(t, p);
    staticPressure.simulate(t10, p10);
    pressureAltitude.simulate(t, p);
    dynamicPressure.simulate(t10, p10);
    indicatedAltitude.simulate(t10, p10);
    indicatedAirspeed.simulate(t, p);
    calibratedAirspeed.simulate(t, p);
    trueAirspeed.simulate(t, p);
    aoaOmre.simulate(t, p);
    aosOmre.simulate(t, p);
    aoaVane.simulate(t, p);
    aosVane.simulate(t, p);
    roll.simulate(t, p);
    pitch.simulate(t, p);
    yaw.simulate(t, p);
    tasRate.simulate(t, p);
    verticalSpeed.simulate(t10, p10);
    magneticHeading.simulate(t, p);
    magneticPitch.simulate(t, p);
    magneticRoll.simulate(t, p);
    angularVelocityX.simulate(t, p);
    angularVelocityY.simulate(t, p);
    angularVelocityZ.simulate(t, p);
    bodyAccelerationX.simulate(t, p);
    // Body acceleration Y alone is mapped onto -1 to 1 instead of its stored ±98.1 range.
    bodyAccelerationY.simulate(t, p, -1, 1);
    bodyAccelerationZ.simulate(t, p);
    latitude.simulate(t, p);
    longitude.simulate(t, p);
    gpsHeight.simulate(t20, p20);
    gpsVelocityNorth.simulate(t, p);
    gpsVelocityEast.simulate(t, p);
    gpsVelocityUp.simulate(t, p);
    rawStaticPressure.simulate(t, p);
    rawDynamicPressure.simulate(t, p);
}

std::string gpsTimeToString(uint32_t seconds) {
    char text[20];
    gpsTimeToChars(seconds, text);
    return text;
}

void gpsTimeToChars(uint32_t seconds, char (&text)[20]) {
    constexpr int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC after 1970-01-01
    constexpr int64_t kLeapSeconds = 18;
    // The sum is formed in 64 bits, so even the largest uint32 second count cannot overflow before
    // it becomes a time_t.
    std::time_t utc = static_cast<std::time_t>(kGpsEpoch + static_cast<int64_t>(seconds) - kLeapSeconds);
    std::tm parts{};
    gmtime_r(&utc, &parts);
    text[0] = '\0';
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
}
