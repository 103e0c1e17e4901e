// The flight-data record: 35 named channels, each a current value and a fixed range, all
// regenerated once per frame from one-dimensional noise of the simulation clock.
//
// Units are those of the value as stored: m, m/s, m/s², Pa, degrees, degrees/s, °C, and
// seconds since the GPS epoch for the GPS time. Displays show a channel's value clamped to
// its range (`clamped`); the data log and the trend graphs use the raw `value`.
#pragma once

#include <cstdint>
#include <string>

struct FloatChannel {
    std::string name;  // descriptive name; the pages show labels of their own
    float value = 0;
    float min = 0;
    float max = 0;

    FloatChannel(std::string name, float value, float min, float max);

    // One simulation step over [min, max] (or the given output range); stores and returns it.
    float simulate(float t, float period);
    float simulate(float t, float period, float outMin, float outMax);

    // The value held within [min, max], as every display shows it.
    float clamped() const;
};

struct IntChannel {
    std::string name;
    uint32_t value = 0;
    uint32_t min = 0;
    uint32_t max = 0;

    IntChannel(std::string name, uint32_t value, uint32_t min, uint32_t max);

    // One simulation step: the range in single precision (1609024062 becomes 1609024000),
    // mapped as for a float channel and truncated toward zero.
    uint32_t simulate(float t, float period);
    // The value for a noise value n in [0, 1].
    uint32_t fromNoise(float n) const;

    // Clamped as a float to [min, max] and truncated back, as the displays show it.
    uint32_t clamped() const;
};

// The noise input of a channel step: (t × 0.1) modulo (period × 0.1), in double precision,
// the remainder taking the sign of t, narrowed to float.
float channelNoiseInput(float t, float period);

class FlightData {
public:
    FlightData();

    // One step of every channel with the simulation clock t and the period (never 0).
    void update(float t, float period);

    IntChannel gpsTime{"GPS Time", 0, 0, 1609024062u};
    FloatChannel outsideAirTemperature{"Outside Air Temperature", 0, -70, 70};
    FloatChannel staticPressure{"Outside Static Pressure", 0, 22600, 108000};
    FloatChannel pressureAltitude{"Pressure Altitude", 0, -300, 14000};
    FloatChannel dynamicPressure{"Dynamic Pressure", 0, 0, 6400};
    FloatChannel indicatedAltitude{"Indicated Altitude", 0, -300, 14000};
    FloatChannel indicatedAirspeed{"Indicated Air Speed", 0, 0, 237};
    FloatChannel calibratedAirspeed{"Cadicated Air Speed", 0, 0, 155};
    FloatChannel trueAirspeed{"True Airspeed", 0, 0, 237};
    FloatChannel aoaOmre{"Angle of Attack from OMRE", 0, -20, 24};
    FloatChannel aosOmre{"Angle of Sideslip from OMRE", 0, -20, 24};
    FloatChannel aoaVane{"Angle of Attack from vane", 0, -90, 90};
    FloatChannel aosVane{"Angle of Sideslip from vane", 0, -90, 90};
    FloatChannel roll{"Roll angle", 0, -180, 180};
    FloatChannel pitch{"Pitch angle", 0, -90, 90};
    FloatChannel yaw{"Yaw angle", 0, -180, 180};
    FloatChannel tasRate{"TAS Time Derivative", 0, -50, 50};
    FloatChannel verticalSpeed{"Vertical Speed", 0, -50, 50};
    FloatChannel magneticHeading{"Magnetic Heading", 0, 0, 360};
    FloatChannel magneticPitch{"Magnetic Pitch", 0, 0, 360};
    FloatChannel magneticRoll{"Magnetic Roll", 0, 0, 360};
    FloatChannel angularVelocityX{"Angular Velocity X", 0, -400, 400};
    FloatChannel angularVelocityY{"Angular Velocity Y", 0, -400, 400};
    FloatChannel angularVelocityZ{"Angular Velocity Z", 0, -400, 400};
    FloatChannel bodyAccelerationX{"Body accelleration X", 0, -98.1f, 98.1f};
    FloatChannel bodyAccelerationY{"Body accelleration Y", 0, -98.1f, 98.1f};
    FloatChannel bodyAccelerationZ{"Body accelleration Z", 0, -98.1f, 98.1f};
    FloatChannel latitude{"Latitude", 0, -90, 90};     // range replaced by the settings' map limits
    FloatChannel longitude{"Longitude", 0, -180, 180};  // likewise
    FloatChannel gpsHeight{"GPS Height", 0, -1000, 22000};
    FloatChannel gpsVelocityNorth{"GPS Velocity North", 0, -300, 300};
    FloatChannel gpsVelocityEast{"GPS Velocity East", 0, -300, 300};
    FloatChannel gpsVelocityUp{"GPS Velocity Up", 0, -300, 300};
    FloatChannel rawStaticPressure{"Raw Static Pressure", 0, 22600, 108000};
    FloatChannel rawDynamicPressure{"Raw Dynamic Pressure", 0, 0, 6000};
};

// GPS seconds as the UTC text "%Y-%m-%d %H:%M:%S" (always 19 characters), counted from the
// GPS epoch 1980-01-06 00:00:00 UTC less the 18 leap seconds GPS time runs ahead of UTC.
std::string gpsTimeToString(uint32_t seconds);
// The same text written into a buffer of 20 bytes (19 characters and the terminator), for
// callers that rebuild it every frame without allocating.
void gpsTimeToChars(uint32_t seconds, char (&text)[20]);
