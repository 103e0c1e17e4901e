// Toolkit-internal: the triangles that fill a filled shape primitive (rectangle, rounded
// rectangle, triangle, circle, polygon), as the drawer fills it and the stencil of a direct
// composite takes it. Target pixels; no GL.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "ofGLConvexFill.h"
#include "ofRenderer.h"

// Whether the closed outline is convex (ofGLConvexTurn).
bool ofGLIsConvexOutline(const std::vector<glm::vec2>& points);

// Calls emit(a, b, c) for each triangle of the fill: a polygon's tessellation; with `balanced`,
// a convex outline of more than four corners split as ofGLConvexFill splits it (`indices` is
// its scratch); a circle as a fan from its centre; the other shapes, convex, as a fan from
// their first corner.
template <class Emit>
void ofGLFillTriangles(const ofPrimitive& p, bool balanced, std::vector<uint32_t>& indices, Emit&& emit) {
    const auto& pts = p.points;
    if (p.kind == ofPrimitiveKind::Polygon) {
        const auto& t = p.triangles;
        for (size_t i = 0; i + 2 < t.size(); i += 3) emit(t[i], t[i + 1], t[i + 2]);
    } else if (balanced && pts.size() > 4 && ofGLIsConvexOutline(pts)) {
        ofGLConvexFill(pts.size(), indices);
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            emit(pts[indices[i]], pts[indices[i + 1]], pts[indices[i + 2]]);
    } else if (p.kind == ofPrimitiveKind::Circle) {
        if (pts.size() < 3) return;
        for (size_t i = 0; i < pts.size(); ++i) emit(p.center, pts[i], pts[(i + 1) % pts.size()]);
    } else {
        for (size_t i = 1; i + 1 < pts.size(); ++i) emit(pts[0], pts[i], pts[i + 1]);
    }
}
