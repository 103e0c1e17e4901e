/*
 * Stores a rectangle as a corner plus a signed width and height. The edge getters normalise a
 * negative size, and the inside test is built on those edges, so it works either way round.
 */
#include "ofRectangle.h"

#include <algorithm>

ofRectangle::ofRectangle(float x_, float y_, float w, float h) { set(x_, y_, w, h); }

void ofRectangle::set(float x_, float y_, float w, float h) {
    x = x_;
    y = y_;
    width = w;
    height = h;
}

void ofRectangle::setPosition(float x_, float y_) {
    x = x_;
    y = y_;
}

void ofRectangle::setSize(float w, float h) {
    width = w;
    height = h;
}

// With x 50 and width -10, left is 40 and right is 50.
float ofRectangle::getLeft() const { return std::min(x, x + width); }
float ofRectangle::getRight() const { return std::max(x, x + width); }
float ofRectangle::getTop() const { return std::min(y, y + height); }
float ofRectangle::getBottom() const { return std::max(y, y + height); }

// The centre needs no normalising: x 50 with width -10 gives 45.
glm::vec3 ofRectangle::getCenter() const { return {x + width * 0.5f, y + height * 0.5f, 0.0f}; }

bool ofRectangle::inside(float px, float py) const {
    return px > getLeft() && px < getRight() && py > getTop() && py < getBottom();
}
