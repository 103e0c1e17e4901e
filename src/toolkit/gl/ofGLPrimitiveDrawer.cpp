#include "ofGLPrimitiveDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>
#include <unordered_set>
#include <glm/vec4.hpp>

#include "ofGLShapeFill.h"
#include "ofGLStripThinning.h"
#include "ofGlyphAtlas.h"
#include "ofImage.h"
#include "ofLog.h"

namespace {

std::unordered_set<GLuint>& opaqueTextures() {
    static std::unordered_set<GLuint> textures;
    return textures;
}

// Beyond a shape's outline, smoothed and wide lines reach at most half their width plus a
// pixel of coverage; this covers both with room to spare.
float marginFor(const ofPrimitive& p) { return std::max(p.lineWidth, 1.0f) + 2.0f; }

GLuint makeTexture(GLint format, int width, int height, const void* pixels, bool nearest) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(format), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

bool fitsTexture(int width, int height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

}  // namespace

void ofGLPrimitiveDrawer::forgetTexture(GLuint texture) { opaqueTextures().erase(texture); }

ofGLPrimitiveDrawer::MeshVertices ofGLPrimitiveDrawer::meshOf(const ofPrimitive& primitive) {
    MeshVertices mesh;
    if (primitive.mesh) {
        mesh.data = primitive.mesh->getVertices().data();
        mesh.count = primitive.mesh->getNumVertices();
        mesh.mode = primitive.mesh->getMode();
    }
    return mesh;
}

ofGLRect ofGLPrimitiveDrawer::bounds(const ofPrimitive& p, const MeshVertices& mesh) {
    if (p.kind == ofPrimitiveKind::Clear) {
        float big = std::numeric_limits<float>::max();
        return {-big, -big, big, big};
    }
    ofGLRect box;
    for (const auto& v : p.points) box.add(v.x, v.y);
    for (const auto& v : p.triangles) box.add(v.x, v.y);
    if (p.kind == ofPrimitiveKind::Mesh) {
        for (size_t i = 0; i < mesh.count; ++i) {
            glm::vec4 t = p.matrix * glm::vec4(mesh.data[i], 1.0f);
            box.add(t.x, t.y);
        }
    }
    return box.inflated(marginFor(p));
}

void ofGLPrimitiveDrawer::draw(const ofPrimitive& p, const MeshVertices& mesh) {
    if (p.kind == ofPrimitiveKind::Clear) {
        batch.flush();
        glClearColor(p.color.r / 255.0f, p.color.g / 255.0f, p.color.b / 255.0f, p.color.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Weighed by an alpha of 0, the colour adds nothing and the target's alpha stays: every
    // pixel is left as it was. (The DATA page's overlay graphs fill their rectangles in
    // transparent black every frame, 190,000 pixels blended for nothing.)
    if (skipInvisible && blending && p.color.a == 0) return;
    if (p.kind == ofPrimitiveKind::Mesh) {
        drawMesh(p, mesh);
        return;
    }
    if (!bounds(p, mesh).overlaps(cullBox)) return;
    switch (p.kind) {
        case ofPrimitiveKind::Line: drawOutline(p); break;
        case ofPrimitiveKind::Rectangle:
        case ofPrimitiveKind::RoundedRectangle:
        case ofPrimitiveKind::Triangle:
        case ofPrimitiveKind::Circle:
        case ofPrimitiveKind::Polygon: p.filled ? drawFilled(p) : drawOutline(p); break;
        case ofPrimitiveKind::Text:
        case ofPrimitiveKind::BitmapText: drawText(p); break;
        case ofPrimitiveKind::Image: drawImage(p); break;
        default: break;
    }
}

// ---- what a primitive touches, for the batch --------------------------------------------------
//
// A filled shape, a glyph or an image touches only pixels that its outline crosses or holds: a
// pixel (and a half, for rounding) past its corners. A line reaches half its width past its
// ends and sides, and smoothing adds a pixel of coverage beyond that.

ofGLRect ofGLPrimitiveDrawer::shapeReach(ofGLRect box) const { return box.inflated(1.5f * pixelSize); }

void ofGLPrimitiveDrawer::countFilled(const ofGLRect& box) {
    const ofGLRect seen = box.intersected(cullBox);
    filled += seen.width() * seen.height() / (pixelSize * pixelSize);
}

ofGLRect ofGLPrimitiveDrawer::lineReach(const glm::vec2& a, const glm::vec2& b, float glWidth) const {
    ofGLRect box;
    box.add(a.x, a.y);
    box.add(b.x, b.y);
    return box.inflated((0.5f * glWidth + 2.5f) * pixelSize);
}

// The segments of an outline in boxes: consecutive segments share a box while it stays close
// to theirs (the arcs of a rounded corner), so that a box does not reach across the shape's
// inside (a rectangle's four sides get one each, leaving what is drawn inside them free).
void ofGLPrimitiveDrawer::outlineReach(const std::vector<glm::vec2>& points, bool loop, float glWidth) {
    boxes.clear();
    const size_t segments = loop ? points.size() : points.size() - 1;
    float grouped = 0;  // summed area of the segment boxes in the last box
    for (size_t i = 0; i < segments; ++i) {
        ofGLRect box = lineReach(points[i], points[(i + 1) % points.size()], glWidth);
        float area = box.width() * box.height();
        if (!boxes.empty()) {
            ofGLRect joined = boxes.back();
            joined.unite(box);
            if (joined.width() * joined.height() <= 2 * (grouped + area)) {
                boxes.back() = joined;
                grouped += area;
                continue;
            }
        }
        boxes.push_back(box);
        grouped = area;
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void ofGLPrimitiveDrawer::drawFilled(const ofPrimitive& p) {
    if (clip) {
        drawFilledCut(p);
        return;
    }
    const auto& pts = p.points;
    ofGLRect box;
    for (const auto& v : pts) box.add(v.x, v.y);
    for (const auto& v : p.triangles) box.add(v.x, v.y);
    if (p.kind == ofPrimitiveKind::Circle) box.add(p.center.x, p.center.y);
    countFilled(box);
    batch.useTriangles(p.color.a == 255, shapeReach(box), pixelSize);
    ofGLFillTriangles(p, balancedFills, fillIndices, [&](const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
        batch.add(a.x, a.y, p.color);
        batch.add(b.x, b.y, p.color);
        batch.add(c.x, c.y, p.color);
    });
}

void ofGLPrimitiveDrawer::drawOutline(const ofPrimitive& p) {
    const float width = p.lineWidth * lineScale;
    if (clip) {
        const size_t n = p.points.size();
        const bool loop = p.kind != ofPrimitiveKind::Line && (p.kind != ofPrimitiveKind::Polygon || p.closed);
        const size_t segments = n < 2 ? 0 : (loop ? n : n - 1);
        for (size_t i = 0; i < segments; ++i) addCutLine(p.points[i], p.points[(i + 1) % n], p);
        return;
    }
    if (p.kind == ofPrimitiveKind::Line) {
        if (p.points.size() < 2) return;
        ofGLRect box = lineReach(p.points[0], p.points[1], width);
        batch.useLines(width, &box, 1);
        batch.add(p.points[0].x, p.points[0].y, p.color);
        batch.add(p.points[1].x, p.points[1].y, p.color);
        return;
    }
    bool loop = p.kind != ofPrimitiveKind::Polygon || p.closed;
    if (stripsAsLines)
        addStripAsLines(p.points, loop, p.color, width);
    else
        drawStrip(loop ? GL_LINE_LOOP : GL_LINE_STRIP, p.points, p.color, width);
}

// GL draws a strip or loop of wide or smoothed lines segment by segment, each as a line of its
// own: the same segments as lines join the batch instead of costing a draw call each.
void ofGLPrimitiveDrawer::addStripAsLines(const std::vector<glm::vec2>& points, bool loop, const ofColor& color,
                                          float lineWidth) {
    if (points.size() < 2) return;
    outlineReach(points, loop, lineWidth);
    batch.useLines(lineWidth, boxes.data(), boxes.size());
    const size_t segments = loop ? points.size() : points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const glm::vec2& a = points[i];
        const glm::vec2& b = points[(i + 1) % points.size()];
        batch.add(a.x, a.y, color);
        batch.add(b.x, b.y, color);
    }
}

void ofGLPrimitiveDrawer::drawStrip(GLenum mode, const std::vector<glm::vec2>& points, const ofColor& color,
                                    float lineWidth) {
    if (points.size() < 2) return;
    batch.flush();
    scratch.clear();
    for (const auto& v : points) scratch.push_back({v.x, v.y, 0, 0, color.r, color.g, color.b, color.a});
    glLineWidth(lineWidth);
    ofGLBatch::draw(mode, scratch.data(), scratch.size(), 0);
}

void ofGLPrimitiveDrawer::drawText(const ofPrimitive& p) {
    if (!p.atlas || p.points.empty() || p.atlas->alpha.empty()) return;
    const ofGlyphAtlas& atlas = *p.atlas;
    if (atlas.texture == 0) {
        if (!fitsTexture(atlas.atlasWidth, atlas.atlasHeight)) return;
        atlas.texture = makeTexture(GL_ALPHA, atlas.atlasWidth, atlas.atlasHeight, atlas.alpha.data(), !atlas.antialiased);
    }
    // Glyph quads are laid out from the baseline start and carried by the linear part of the
    // primitive's matrix, so rotated and scaled text turns and scales with its transform.
    const glm::vec2 origin = p.points[0];
    const glm::vec2 ax(p.matrix[0][0], p.matrix[0][1]), ay(p.matrix[1][0], p.matrix[1][1]);
    const float iw = 1.0f / static_cast<float>(atlas.atlasWidth), ih = 1.0f / static_cast<float>(atlas.atlasHeight);
    scratch.clear();
    ofGLRect box;
    ofLayoutText(atlas, p.text, 0, 0, [&](const ofRectangle& r, const ofGlyphAtlas::Glyph& g) {
        auto at = [&](float dx, float dy) { return origin + ax * dx + ay * dy; };
        glm::vec2 c[4] = {at(r.x, r.y), at(r.x + r.width, r.y), at(r.x + r.width, r.y + r.height), at(r.x, r.y + r.height)};
        float u0 = static_cast<float>(g.atlasX) * iw, v0 = static_cast<float>(g.atlasY) * ih;
        float u1 = static_cast<float>(g.atlasX + g.width) * iw, v1 = static_cast<float>(g.atlasY + g.height) * ih;
        const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
        for (int i : {0, 1, 2, 0, 2, 3}) scratch.push_back({c[i].x, c[i].y, u[i], v[i], 0, 0, 0, 0});
        for (const auto& corner : c) box.add(corner.x, corner.y);
    });
    if (scratch.empty()) return;
    batch.useTexturedTriangles(atlas.texture, false, shapeReach(box), pixelSize);
    if (clip) {
        // Each glyph's quad, corners 0, 1, 2 and 5 of its two triangles.
        for (size_t i = 0; i + 5 < scratch.size(); i += 6) {
            const ofGLVertex* q = &scratch[i];
            const ofGLClipVertex quad[4] = {{{q[0].x, q[0].y}, {q[0].u, q[0].v}}, {{q[1].x, q[1].y}, {q[1].u, q[1].v}},
                                            {{q[2].x, q[2].y}, {q[2].u, q[2].v}}, {{q[5].x, q[5].y}, {q[5].u, q[5].v}}};
            addCut(quad, 4, p.color);
        }
        return;
    }
    for (const ofGLVertex& q : scratch) batch.add(q.x, q.y, q.u, q.v, p.color);
}

void ofGLPrimitiveDrawer::drawImage(const ofPrimitive& p) {
    if (!p.image || p.points.size() < 4 || p.image->rgba.empty()) return;
    const ofImageData& image = *p.image;
    if (image.texture == 0) {
        if (static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4 != image.rgba.size()) return;
        if (!fitsTexture(image.width, image.height)) {
            if (!loggedTooLarge)
                ofLogError("ofGLRenderer") << "an image of " << image.width << " x " << image.height
                                           << " pixels is larger than the largest texture; it is not drawn";
            loggedTooLarge = true;
            return;
        }
        image.texture = makeTexture(GL_RGBA, image.width, image.height, image.rgba.data(), false);
        bool opaque = true;
        for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
        if (opaque) opaqueTextures().insert(image.texture);
    }
    ofGLRect box;
    for (size_t i = 0; i < 4; ++i) box.add(p.points[i].x, p.points[i].y);
    countFilled(box);
    batch.useTexturedTriangles(image.texture, p.color.a == 255 && opaqueTextures().count(image.texture) > 0,
                               shapeReach(box), pixelSize);
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    if (clip) {
        const ofGLClipVertex quad[4] = {{p.points[0], {u[0], v[0]}}, {p.points[1], {u[1], v[1]}},
                                        {p.points[2], {u[2], v[2]}}, {p.points[3], {u[3], v[3]}}};
        addCut(quad, 4, p.color);
        return;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) batch.add(p.points[i].x, p.points[i].y, u[i], v[i], p.color);
}

// ---- drawing cut to the clip polygon ----------------------------------------------------------

void ofGLPrimitiveDrawer::addCut(const ofGLClipVertex* shape, size_t count, const ofColor& color) {
    clip->clip(shape, count, cutCorners);
    for (size_t i = 1; i + 1 < cutCorners.size(); ++i)
        for (const ofGLClipVertex* v : {&cutCorners[0], &cutCorners[i], &cutCorners[i + 1]})
            batch.add(v->position.x, v->position.y, v->uv.x, v->uv.y, color);
}

// Multisampling fills a line as the rectangle of its width about the segment, so that
// rectangle, cut, gives the line's samples inside the polygon (but for a sample or two along
// its sides, where GL works the rectangle's edges out its own way). Under a composite that
// keeps proportions, the width in target units is the primitive's own.
void ofGLPrimitiveDrawer::addCutLine(const glm::vec2& a, const glm::vec2& b, const ofPrimitive& p) {
    const glm::vec2 along = b - a;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    if (!(length > 0)) return;
    const glm::vec2 across = glm::vec2(-along.y, along.x) * (0.5f * p.lineWidth / length);
    ofGLRect box = lineReach(a, b, p.lineWidth * lineScale);
    batch.useTriangles(false, box, pixelSize);
    const ofGLClipVertex quad[4] = {{a + across, {0, 0}}, {b + across, {0, 0}}, {b - across, {0, 0}}, {a - across, {0, 0}}};
    addCut(quad, 4, p.color);
}

// Convex shapes are cut whole; a polygon's fill triangle by triangle.
void ofGLPrimitiveDrawer::drawFilledCut(const ofPrimitive& p) {
    ofGLRect box;
    for (const auto& v : p.points) box.add(v.x, v.y);
    for (const auto& v : p.triangles) box.add(v.x, v.y);
    batch.useTriangles(p.color.a == 255, shapeReach(box), pixelSize);
    shapeCorners.clear();
    if (p.kind == ofPrimitiveKind::Polygon) {
        for (size_t i = 0; i + 2 < p.triangles.size(); i += 3) {
            const ofGLClipVertex triangle[3] = {{p.triangles[i], {0, 0}}, {p.triangles[i + 1], {0, 0}}, {p.triangles[i + 2], {0, 0}}};
            addCut(triangle, 3, p.color);
        }
        return;
    }
    for (const auto& v : p.points) shapeCorners.push_back({v, {0, 0}});
    addCut(shapeCorners.data(), shapeCorners.size(), p.color);
}

void ofGLPrimitiveDrawer::drawMesh(const ofPrimitive& p, const MeshVertices& mesh) {
    if (mesh.count == 0 || !mesh.data) return;

    batch.flush();
    if (mesh.mode == OF_PRIMITIVE_LINE_STRIP && drawThinnedStrip(p, mesh)) return;
    GLenum mode = GL_TRIANGLES;
    switch (mesh.mode) {
        case OF_PRIMITIVE_TRIANGLES: mode = GL_TRIANGLES; break;
        case OF_PRIMITIVE_LINES: mode = GL_LINES; break;
        case OF_PRIMITIVE_LINE_STRIP: mode = GL_LINE_STRIP; break;
        case OF_PRIMITIVE_LINE_LOOP: mode = GL_LINE_LOOP; break;
        case OF_PRIMITIVE_POINTS: mode = GL_POINTS; break;
    }
    // The mesh's transform is applied by GL, after the target's own (a composite drawn straight
    // onto the window): its vertices go up as they are.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(&p.matrix[0][0]);
    glColor4ub(p.color.r, p.color.g, p.color.b, p.color.a);
    glLineWidth(p.lineWidth * lineScale);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(glm::vec3), mesh.data);
    glDrawArrays(mode, 0, static_cast<GLsizei>(mesh.count));
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// Only long strips in an opaque colour: where a translucent strip's segments overlap, GL blends
// the colour in once for each of them, and thinning would change how often.
bool ofGLPrimitiveDrawer::drawThinnedStrip(const ofPrimitive& p, const MeshVertices& mesh) {
    if (!thinStrips || mesh.count < kThinFrom || p.color.a != 255) return false;
    stripPoints.clear();
    for (size_t i = 0; i < mesh.count; ++i) {
        const glm::vec4 t = p.matrix * glm::vec4(mesh.data[i], 1.0f);
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) return false;  // GL's own rules for these
        stripPoints.push_back({t.x, t.y});
    }
    // A window pixel may span less than a target unit (a composite drawn enlarged).
    ofGLThinStrip(stripPoints.data(), stripPoints.size(), kThinTolerance * std::min(1.0f, pixelSize), thinned);
    glColor4ub(p.color.r, p.color.g, p.color.b, p.color.a);
    glLineWidth(p.lineWidth * lineScale);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(glm::vec2), thinned.data());
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(thinned.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}
