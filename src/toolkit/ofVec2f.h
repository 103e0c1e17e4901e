// ofVec2f: a pair of floats (x, y); the unit is the caller's (pixels in this program).
#pragma once

struct ofVec2f {
    float x = 0, y = 0;
    ofVec2f() = default;
    ofVec2f(float x_, float y_) : x(x_), y(y_) {}
    void set(float x_, float y_) {
        x = x_;
        y = y_;
    }
};
