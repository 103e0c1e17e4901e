/*
 * Turns polygon contours into flat triangles with the GLU tessellator, using the odd winding rule.
 * All four callbacks share one TessState through the polygon data pointer. Each emitted vertex is
 * appended to the output, and vertices made at crossings are kept in a deque. Any error marks the
 * run as failed. A failed run, or a vertex count that is not a multiple of three, gives an empty
 * list.
 */
#include "ofTessellator.h"

#include <GL/glu.h>

#include <deque>

#include "ofLog.h"

namespace {

struct TessState {
    std::vector<glm::vec2>* out;
    // A deque keeps earlier elements in place as it grows, so pointers already handed to GLU stay
    // valid.
    std::deque<GLdouble> extra;  // storage of vertices the tessellator creates at crossings
    bool failed = false;
};

void GLAPIENTRY onVertex(void* data, void* user) {
    auto* state = static_cast<TessState*>(user);
    const auto* v = static_cast<const GLdouble*>(data);
    state->out->emplace_back(static_cast<float>(v[0]), static_cast<float>(v[1]));
}

// With an edge-flag callback registered, GLU hands out plain triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* user) {
    auto* state = static_cast<TessState*>(user);
    for (int i = 0; i < 3; ++i) state->extra.push_back(coords[i]);
    *outData = &state->extra[state->extra.size() - 3];
}

void GLAPIENTRY onError(GLenum error, void* user) {
    auto* state = static_cast<TessState*>(user);
    // Only the first error of a polygon is logged.
    if (!state->failed)
        ofLogError("ofTessellator") << "polygon tessellation failed: "
                                    << reinterpret_cast<const char*>(gluErrorString(error));
    state->failed = true;
}

}  // namespace

std::vector<glm::vec2> ofTessellate(const std::vector<std::vector<glm::vec2>>& contours) {
    std::vector<glm::vec2> triangles;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return triangles;
    TessState state{&triangles, {}, false};
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&onVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&onError));
    // Under the odd rule, a region covered by two contours is a hole.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // A fixed +z normal spares GLU from computing one from the points.
    gluTessNormal(tess, 0, 0, 1);

    // GLU keeps pointers to the coordinates until the polygon ends.
    std::vector<std::vector<GLdouble>> coords;
    coords.reserve(contours.size());
    gluTessBeginPolygon(tess, &state);
    for (const auto& contour : contours) {
        // Fewer than three points enclose no area.
        if (contour.size() < 3) continue;
        coords.emplace_back();
        auto& c = coords.back();
        c.reserve(contour.size() * 3);
        for (const auto& p : contour) {
            c.push_back(p.x);
            c.push_back(p.y);
            c.push_back(0);
        }
        gluTessBeginContour(tess);
        // The same address serves as the location and as the vertex data, so onVertex reads the
        // coordinates back.
        for (size_t i = 0; i < contour.size(); ++i) gluTessVertex(tess, &c[i * 3], &c[i * 3]);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // A failure, for example, clears any partial output rather than returning triangles for part
    // of the polygon.
    if (state.failed || triangles.size() % 3 != 0) triangles.clear();
    return triangles;
}
