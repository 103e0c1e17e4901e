#include "ofGLBatch.h"

void ofGLBatch::useTriangles(bool solid) { use(Kind::Triangles, lineWidth, 0, solid); }
void ofGLBatch::useLines(float width) { use(Kind::Lines, width, 0, false); }
void ofGLBatch::useTexturedTriangles(GLuint tex, bool solid) { use(Kind::Textured, lineWidth, tex, solid); }

void ofGLBatch::use(Kind wanted, float width, GLuint tex, bool solid) {
    bool same = wanted == kind && solid == opaque && (wanted != Kind::Lines || width == lineWidth) &&
                (wanted != Kind::Textured || tex == texture);
    if (same) return;
    flush();
    kind = wanted;
    lineWidth = width;
    texture = tex;
    opaque = solid;
}

void ofGLBatch::flush() {
    if (!vertices.empty()) {
        if (kind == Kind::Lines) glLineWidth(lineWidth);
        GLenum mode = kind == Kind::Lines ? GL_LINES : GL_TRIANGLES;
        bool blendOff = opaque && glIsEnabled(GL_BLEND);
        if (blendOff) glDisable(GL_BLEND);
        draw(mode, vertices.data(), vertices.size(), kind == Kind::Textured ? texture : 0);
        if (blendOff) glEnable(GL_BLEND);
        vertices.clear();
    }
    kind = Kind::None;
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
