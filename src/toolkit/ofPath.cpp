/*
 * Builds outlines as a list of polylines and draws them as primitives under the current matrix.
 * moveTo starts a new polyline; lineTo and arc extend the last open one, or start one after a
 * closed polyline. Every change to the outline clears `tessellated`. draw() then re-tessellates
 * all contours into fillTriangles once and reuses them until the next change. Colour, width and
 * fill setters leave the cached tessellation as it is.
 */
#include "ofPath.h"

#include <cmath>
#include <glm/trigonometric.hpp>

#include "ofGraphics.h"
#include "ofGraphicsState.h"
#include "ofTessellator.h"

void ofPolyline::addVertex(float x, float y) { vertices.emplace_back(x, y, 0.0f); }
void ofPolyline::addVertex(const glm::vec3& point) { vertices.push_back(point); }

namespace {
// A closed polyline is never extended, so a lineTo or arc after close() begins a new contour of
// its own.
ofPolyline& current(std::vector<ofPolyline>& outline) {
    if (outline.empty() || outline.back().isClosed()) outline.emplace_back();
    return outline.back();
}
}  // namespace

void ofPath::moveTo(float x, float y) {
    // An empty open polyline is reused, so repeated moveTo calls leave no empty contours behind.
    if (outline.empty() || outline.back().size() > 0 || outline.back().isClosed()) outline.emplace_back();
    outline.back().addVertex(x, y);
    tessellated = false;
}

void ofPath::lineTo(float x, float y) {
    current(outline).addVertex(x, y);
    tessellated = false;
}

void ofPath::arc(const glm::vec3& centre, float radiusX, float radiusY, float angleBegin, float angleEnd) {
    while (angleEnd < angleBegin) angleEnd += 360.0f;
    float span = angleEnd - angleBegin;
    // The segment count grows with the span. At resolution 20, a span of 90 gives ceil(5) = 5
    // segments and 6 points, since i runs to segments inclusive. A zero span still gives one
    // segment of two equal points.
    int segments = std::max(1, static_cast<int>(std::ceil(static_cast<float>(circleResolution) * span / 360.0f)));
    ofPolyline& line = current(outline);
    for (int i = 0; i <= segments; ++i) {
        float a = glm::radians(angleBegin + span * static_cast<float>(i) / static_cast<float>(segments));
        line.addVertex(centre.x + radiusX * std::cos(a), centre.y + radiusY * std::sin(a));
    }
    tessellated = false;
}

void ofPath::close() {
    // On an empty outline nothing is closed, but the tessellation is still marked stale.
    if (!outline.empty()) outline.back().close();
    tessellated = false;
}

void ofPath::clear() {
    outline.clear();
    fillTriangles.clear();
    tessellated = false;
}

void ofPath::setFilled(bool on) { filled = on; }
void ofPath::setFillColor(const ofColor& color) { fillColor = color; }
void ofPath::setStrokeColor(const ofColor& color) { strokeColor = color; }
void ofPath::setColor(const ofColor& color) {
    fillColor = color;
    strokeColor = color;
}
void ofPath::setStrokeWidth(float width) { strokeWidth = width; }
// The resolution only affects arcs added after this call.
void ofPath::setCircleResolution(int resolution) { circleResolution = resolution; }

void ofPath::draw() const {
    const glm::mat4& m = ofGetCurrentMatrix();
    auto at = [&m](const glm::vec3& p) { return ofLocalToTarget(m, p.x, p.y); };
    if (filled) {
        // The triangles are cached in path coordinates, so a draw under a different matrix reuses
        // them.
        if (!tessellated) {
            std::vector<std::vector<glm::vec2>> contours;
            for (const auto& line : outline) {
                // Each polyline becomes one contour, whether or not it was closed.
                contours.emplace_back();
                for (const auto& v : line.getVertices()) contours.back().emplace_back(v.x, v.y);
            }
            fillTriangles.clear();
            for (const auto& t : ofTessellate(contours)) fillTriangles.emplace_back(t.x, t.y, 0.0f);
            tessellated = true;
        }
        ofPrimitive p;
        p.kind = ofPrimitiveKind::Polygon;
        p.color = fillColor;
        p.filled = true;
        p.matrix = m;
        // The fill primitive carries every polyline's vertices, one after another, and its
        // triangles separately.
        for (const auto& line : outline)
            for (const auto& v : line.getVertices()) p.points.push_back(at(v));
        p.triangles.reserve(fillTriangles.size());
        for (const auto& t : fillTriangles) p.triangles.push_back(at(t));
        ofSubmitPrimitive(std::move(p));
    }
    if (strokeWidth > 0) {
        // Each polyline is stroked as its own primitive, so separate contours are never joined by
        // a line.
        for (const auto& line : outline) {
            ofPrimitive p;
            p.kind = ofPrimitiveKind::Polygon;
            p.color = strokeColor;
            p.filled = false;
            p.closed = line.isClosed();
            p.lineWidth = strokeWidth;
            p.matrix = m;
            for (const auto& v : line.getVertices()) p.points.push_back(at(v));
            ofSubmitPrimitive(std::move(p));
        }
    }
}
