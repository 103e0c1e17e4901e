// Math helpers: clamp, linear map, one-dimensional noise, degree and radian conversion.
#pragma once

// lo if v < lo, hi if v > hi, else v.
float ofClamp(float v, float lo, float hi);

// v mapped linearly from [a, b] onto [c, d], unclamped; c when |a - b| < float epsilon.
float ofMap(float v, float a, float b, float c, float d);

// One-dimensional simplex noise scaled to [0, 1]: smooth, deterministic, exactly 0.5 at
// every whole number.
float ofNoise(float x);

float ofDegToRad(float degrees);
float ofRadToDeg(float radians);
