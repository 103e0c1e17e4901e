// ofPolyline and ofPath: outlines made of straight lines and arcs, filled and/or stroked.
// Angles of arcs are screen angles in degrees from the +x axis, growing clockwise on screen
// (y down), so 270 is straight up; an arc runs from its begin angle in the direction of
// increasing angle to its end angle (an end below the begin is taken one turn further).
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "ofColor.h"

class ofPolyline {
public:
    void addVertex(float x, float y);
    void addVertex(const glm::vec3& point);
    void close() { closed = true; }
    bool isClosed() const { return closed; }
    size_t size() const { return vertices.size(); }
    const std::vector<glm::vec3>& getVertices() const { return vertices; }

private:
    std::vector<glm::vec3> vertices;
    bool closed = false;
};

class ofPath {
public:
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    // Points at the path's circle resolution, both ends included.
    void arc(const glm::vec3& centre, float radiusX, float radiusY, float angleBegin, float angleEnd);
    void close();
    void clear();

    void setFilled(bool filled);
    void setFillColor(const ofColor& color);
    void setStrokeColor(const ofColor& color);
    void setColor(const ofColor& color);  // fill and stroke
    void setStrokeWidth(float width);     // 0: no stroke (the default)
    void setCircleResolution(int resolution);  // 20 by default

    bool isFilled() const { return filled; }
    const ofColor& getFillColor() const { return fillColor; }
    const ofColor& getStrokeColor() const { return strokeColor; }
    float getStrokeWidth() const { return strokeWidth; }

    const std::vector<ofPolyline>& getOutline() const { return outline; }

    // Fills in the fill colour (when filled), then strokes in the stroke colour (when the stroke
    // width is above 0), under the current transform; the current style is left unchanged.
    void draw() const;

private:
    std::vector<ofPolyline> outline;
    bool filled = true;
    ofColor fillColor = ofColor::white;
    ofColor strokeColor = ofColor::white;
    float strokeWidth = 0;
    int circleResolution = 20;
    mutable std::vector<glm::vec3> fillTriangles;  // tessellation in path coordinates
    mutable bool tessellated = false;
};
