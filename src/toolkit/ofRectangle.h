// ofRectangle: an axis-aligned rectangle, top-left corner (x, y), y down, in pixels.
#pragma once

#include <glm/vec3.hpp>

class ofRectangle {
public:
    float x = 0, y = 0, width = 0, height = 0;

    ofRectangle() = default;
    ofRectangle(float x, float y, float width, float height);

    void set(float x, float y, float width, float height);
    void setPosition(float x, float y);
    void setSize(float width, float height);

    float getLeft() const;
    float getRight() const;
    float getTop() const;
    float getBottom() const;
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    glm::vec3 getCenter() const;

    // Strict: a point on the border is outside (left < x < right and top < y < bottom).
    bool inside(float px, float py) const;
};
