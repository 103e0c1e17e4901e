#include "ofGLBatch.h"

namespace {

// Beyond these, a primitive starts a run of its own rather than being checked further: the
// checks stay a small part of a frame whatever the drawing (a page gathers about 150).
constexpr size_t kMaxRuns = 32;
constexpr size_t kMaxBoxesChecked = 1024;
// From this many window pixels an opaque run is drawn with blending off (see ofGLBatch.h).
constexpr float kUnblendedPixels = 40000;

}  // namespace

void ofGLBatch::useTriangles(bool opaque, const ofGLRect* boxes, size_t count, float pixelSize) {
    Key key;
    key.kind = Kind::Triangles;
    key.opaque = opaque;
    use(key, boxes, count, pixelSize);
}

void ofGLBatch::useLines(float lineWidth, const ofGLRect* boxes, size_t count) {
    Key key;
    key.kind = Kind::Lines;
    key.lineWidth = lineWidth;
    use(key, boxes, count);
}

void ofGLBatch::useTexturedTriangles(GLuint texture, bool opaque, const ofGLRect& box, float pixelSize) {
    Key key;
    key.kind = Kind::Textured;
    key.texture = texture;
    key.opaque = opaque;
    use(key, &box, 1, pixelSize);
}

void ofGLBatch::use(const Key& key, const ofGLRect* boxes, size_t count, float pixelSize) {
    size_t run = joinableRun(key, boxes, count);
    if (run == used) {
        if (used == kMaxRuns) flush();
        startRun(key);
        run = used - 1;
    }
    current = run;
    if (joining) runs[run].boxes.insert(runs[run].boxes.end(), boxes, boxes + count);
    if (key.opaque)
        for (size_t k = 0; k < count; ++k) runs[run].pixels += boxes[k].width() * boxes[k].height() / (pixelSize * pixelSize);
}

size_t ofGLBatch::joinableRun(const Key& key, const ofGLRect* boxes, size_t count) const {
    if (used == 0) return used;
    if (runs[used - 1].key == key) return used - 1;
    if (!joining) return used;
    size_t checked = 0;
    for (size_t i = used - 1; i-- > 0;) {
        // Everything in the runs after i would be drawn before this primitive instead of after.
        for (const ofGLRect& later : runs[i + 1].boxes) {
            checked += count;
            if (checked > kMaxBoxesChecked) return used;
            for (size_t k = 0; k < count; ++k)
                if (later.overlaps(boxes[k])) return used;
        }
        if (runs[i].key == key) return i;
    }
    return used;
}

void ofGLBatch::startRun(const Key& key) {
    if (used == runs.size()) runs.emplace_back();
    Run& run = runs[used++];
    run.key = key;
    run.vertices.clear();
    run.boxes.clear();
    run.pixels = 0;
}

// GL state is changed only where a run needs it other than the run before: on the software
// rasteriser each change of blending, texture or line width costs the main thread some 16 to
// 18 us at the next draw call, while a draw call in unchanged state costs about 1 us (300
// calls alternating lines and translucent rectangles: 0.23 ms; alternating opaque and
// translucent rectangles, blending switched each time: 5.2 ms).
void ofGLBatch::flush() {
    if (used == 0) return;
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    RunState state{blending, 0, 0};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (size_t i = 0; i < used; ++i) drawRun(runs[i], blending, state);
    if (state.blending != blending) blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    if (state.texture != 0) useTexture(0, state);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    used = 0;
}

void ofGLBatch::drawRun(const Run& run, bool blending, RunState& state) const {
    if (run.vertices.empty()) return;
    const bool blend = blending && !(unblendedOpaque && run.key.opaque && run.pixels >= kUnblendedPixels);
    if (blend != state.blending) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        state.blending = blend;
    }
    useTexture(run.key.kind == Kind::Textured ? run.key.texture : 0, state);
    if (run.key.kind == Kind::Lines && run.key.lineWidth != state.lineWidth) {
        glLineWidth(run.key.lineWidth);
        state.lineWidth = run.key.lineWidth;
    }
    const auto stride = static_cast<GLsizei>(sizeof(ofGLVertex));
    const ofGLVertex* first = run.vertices.data();
    glVertexPointer(2, GL_FLOAT, stride, &first->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &first->r);
    if (state.texture != 0) glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
    glDrawArrays(run.key.kind == Kind::Lines ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(run.vertices.size()));
}

void ofGLBatch::useTexture(GLuint texture, RunState& state) {
    if (texture == state.texture) return;
    if (texture == 0) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    } else {
        if (state.texture == 0) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    state.texture = texture;
}

void ofGLBatch::draw(GLenum mode, const ofGLVertex* first, size_t count, GLuint tex) {
    if (count == 0) return;
    const auto stride = static_cast<GLsizei>(sizeof(ofGLVertex));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, &first->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &first->r);
    if (tex != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    if (tex != 0) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
