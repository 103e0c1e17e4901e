// Factors from the channels' metric values to the units the PFD tapes and the DATA page show.
// Each is a float constant, and a value is converted by one float product (value × factor),
// so that a tape and the DATA page's table turn the same value into the same number. The
// airspeed tape's ground speed alone is converted in double: it is the length of the (north,
// east) velocity, a double square root, and the factor joins it there so that the speed is
// rounded to float once.
#pragma once

constexpr float kKnotsPerMps = 1.9438444f;            // knots per m/s
constexpr float kFeetPerMetre = 3.28084f;             // feet per metre
constexpr float kFeetPerMinutePerMps = 196.85f;       // ft/min per m/s: the altitude tape's vertical speed
constexpr float kInHgPerPa = 0.000295f;               // inches of mercury per pascal
constexpr float kMetresPerSecondSquaredPerG = 9.81f;  // m/s² per g: the DATA page's accelerations
