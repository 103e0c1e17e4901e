// Toolkit-internal: vertices gathered across primitives and drawn with few client-array calls.
// A run holds one kind of drawing (plain triangles, lines of one width, or triangles textured
// by one texture); the runs are drawn in the order they were begun.
//
// On the software rasteriser a draw call costs the main thread about 1 us, but a change of
// blending, texture or line width before it some 16 to 18 us (300 calls alternating lines and
// small translucent rectangles: 0.23 ms; alternating text and rectangles, the texture switched
// at each: 5.5 ms), and the pages interleave kinds (a tick, its label, the next tick). So a
// primitive joins the latest run of its kind when it overlaps nothing gathered into a later
// run, instead of starting a run of its own: drawing that shares no pixel may be drawn in any
// order, only overlapping drawing keeps its order. The boxes given must hold every pixel the
// primitive can touch (past line widths, smoothing and multisampling). The PFD page, DATA page
// hidden beneath, draws in 71 calls instead of 147.
//
// Runs of wholly opaque triangles (opaque colour, and an opaque texture if any) that cover many
// pixels are drawn with blending off: blending them would give the very same pixels, and the
// software rasteriser fills a third faster without reading what lies beneath (the attitude
// indicator's sky and ground: +3.3 to +3.7 ms over a bare frame blended, +1.9 to +2.6 ms
// not). Small ones are blended all the same: switching blending off and on again costs the
// main thread more than the rasteriser saves below some 40,000 pixels.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "ofColor.h"
#include "ofGLRect.h"

struct ofGLVertex {
    float x, y;  // target pixels, y down
    float u, v;  // texture coordinates, 0 to 1 (textured batches only)
    uint8_t r, g, b, a;
};

class ofGLBatch {
public:
    // Prepares for the vertices of one primitive of the given kind, which touches no pixel
    // outside the boxes given (target units; `pixelSize` of them span a window pixel).
    void useTriangles(bool opaque, const ofGLRect& box, float pixelSize) { useTriangles(opaque, &box, 1, pixelSize); }
    void useTriangles(bool opaque, const ofGLRect* boxes, size_t count, float pixelSize);
    void useLines(float lineWidth, const ofGLRect* boxes, size_t count);
    void useTexturedTriangles(GLuint texture, bool opaque, const ofGLRect& box, float pixelSize);

    void add(float x, float y, const ofColor& color) { add(x, y, 0, 0, color); }
    void add(float x, float y, float u, float v, const ofColor& color) {
        runs[current].vertices.push_back({x, y, u, v, color.r, color.g, color.b, color.a});
    }

    // Draws what was gathered, run by run.
    void flush();

    // Off starts a new run whenever the kind changes, drawing strictly in the order given (the
    // reference, and to measure what joining runs saves).
    void setJoiningRuns(bool on) { joining = on; }
    // Off blends opaque triangles too (the reference, to test that leaving it off changes nothing).
    void setOpaqueUnblended(bool on) { unblendedOpaque = on; }

    // One immediate draw call of the given vertices (textured when texture is not 0).
    static void draw(GLenum mode, const ofGLVertex* first, size_t count, GLuint texture);

private:
    enum class Kind { Triangles, Lines, Textured };
    struct Key {
        Kind kind = Kind::Triangles;
        bool opaque = false;
        float lineWidth = 1;  // lines only
        GLuint texture = 0;   // textured only
        bool operator==(const Key& o) const {
            return kind == o.kind && opaque == o.opaque && (kind != Kind::Lines || lineWidth == o.lineWidth) &&
                   (kind != Kind::Textured || texture == o.texture);
        }
    };
    struct Run {
        Key key;
        std::vector<ofGLVertex> vertices;
        std::vector<ofGLRect> boxes;  // bounds of the primitives gathered, target units
        float pixels = 0;             // the window pixels their boxes cover, summed (opaque runs)
    };

    void use(const Key& key, const ofGLRect* boxes, size_t count, float pixelSize = 1);
    // The run that a primitive of this kind and boxes may join, or `used` when none may.
    size_t joinableRun(const Key& key, const ofGLRect* boxes, size_t count) const;
    void startRun(const Key& key);
    // The GL state that the runs drawn so far in a flush left set.
    struct RunState {
        bool blending;
        GLuint texture;   // 0: texturing off
        float lineWidth;  // 0: not set in this flush
    };
    void drawRun(const Run& run, bool blending, RunState& state) const;
    static void useTexture(GLuint texture, RunState& state);

    std::vector<Run> runs;  // the first `used` are this batch's; the rest keep their storage
    size_t used = 0;
    size_t current = 0;
    bool joining = true;
    bool unblendedOpaque = true;
};
