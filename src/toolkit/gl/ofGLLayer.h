// Toolkit-internal: one layer-and-mask pair of the compositor, as two colour textures with
// framebuffer objects (no multisampling). The layer starts transparent black, the mask white.
//
// Drawing into either buffer is kept, not drawn, until the composite: the mask is drawn after
// the layer, and only the mask tells which part of the layer can show. When this frame cleared
// both buffers and the mask was cleared to a colour without red, the composite region is the
// bounding box of what was drawn into the mask; the buffers are then drawn only inside it
// (scissor), and only the convex outline of the mask's drawing is composited. Outside it the
// mask is clear, so the screen is the same as for whole buffers. Both are widened by what
// smoothing, filtering and a shrinking composite can reach. In other sequences (a buffer not
// cleared this frame) the buffers are drawn whole, first redrawn from what was kept of their
// last limited drawing where that left them partly stale.
//
// The textures hold only the part of the buffers that the drawing needs (the region, with room
// to move, on a 64-pixel grid; the whole buffer once whole drawing was needed): the driver's
// cost of drawing into a framebuffer grows with its size, and a 5760-pixel pair would take
// 265 MB. Both textures always cover the same part, so one texture coordinate serves both.
//
// Where the driver lets each colour buffer be masked on its own, the layer and its mask are the
// two colour buffers of one framebuffer, and drawing switches between them by colour masks:
// the software rasteriser starts a new pass for every change of framebuffer, but not for that.
//
// A composite that puts buffer pixels one to one on window pixels samples them unfiltered,
// which gives the same pixels as filtering at less cost. A composite whose outline lies inside
// the buffer is drawn without multisampling: its edges fall where the mask is clear, so
// smoothing them would change no pixel and costs four samples a pixel.
#pragma once

#include <GL/glew.h>

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "ofGLDeferred.h"
#include "ofGLDirectComposite.h"
#include "ofGLPrimitiveDrawer.h"
#include "ofGLRect.h"
#include "ofRenderer.h"
#include "ofScissorBox.h"

class ofGLLayer {
public:
    // Size in layer pixels; at most the largest texture the driver makes.
    ofGLLayer(int width, int height);
    ~ofGLLayer();
    ofGLLayer(const ofGLLayer&) = delete;
    ofGLLayer& operator=(const ofGLLayer&) = delete;

    // Keeps a primitive drawn into the layer, or into the mask when primitive.intoMask; layer
    // drawing wholly outside the buffer is dropped when `dropOutside` (see liesOutsideBuffer).
    void record(ofPrimitive&& primitive, bool dropOutside);
    bool hasPending() const { return !layer.pending.empty() || !mask.pending.empty(); }
    // Bytes of texture memory the two buffers hold now (none until a composite needs them).
    size_t textureBytes() const;

    // Draws what was kept into the buffers for the given composite and returns the part of the
    // layer (layer pixels) that the composite must cover; empty when nothing can show.
    // limitToMask false draws and composites whole buffers (reference mode). Leaves a layer
    // framebuffer bound.
    ofGLRect render(ofGLPrimitiveDrawer& drawer, bool limitToMask, const ofPrimitive& composite);
    // Draws the composite straight onto the bound window when the kept drawing allows it
    // (ofGLDirectComposite.h): this frame's drawing, or the last drawing when a buffer was not
    // drawn again. True when done; false leaves everything to render and drawComposite. The
    // buffers are not drawn: what was kept stays kept, to draw them whole should a later
    // composite need them.
    bool compositeDirect(ofGLPrimitiveDrawer& drawer, const ofPrimitive& composite,
                         const ofGLDirectComposite::Window& window);
    // Draws what was kept, whole, without compositing (end of frame).
    void flush(ofGLPrimitiveDrawer& drawer);

    // Draws the region of the layer through its mask onto the bound target, on the composite
    // primitive's four corners (window pixels), premultiplied blending. Blending is left on
    // with (ONE, ONE_MINUS_SRC_ALPHA) and multisampling as `multisampling` says: the caller
    // restores its own.
    void drawComposite(const ofPrimitive& composite, const ofGLRect& region, bool multisampling);

private:
    using Deferred = ofGLDeferred;
    struct Buffer {
        GLuint fbo = 0, texture = 0;
        int attachment = 0;  // its colour buffer in `fbo` when both buffers share one
        ofColor initial;
        std::vector<Deferred> pending;  // kept since the last drawing
        std::vector<Deferred> history;  // the last limited drawing, to redraw the buffer whole
        bool pendingCleared = false;    // pending starts with a clear of the whole buffer
        bool recordingScissor = false;  // a scissor is open in what was kept
        ofGLRect valid;                 // where the pixels equal whole-buffer drawing
        bool limited = false;           // drawn last inside `valid` only
    };

    bool liesOutsideBuffer(const ofPrimitive& primitive) const;
    ofGLRect whole() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
    bool usable();
    bool holdStorage(const ofGLRect& area);
    bool makeTexture(Buffer& buffer, int w, int h);
    bool makeFramebuffers();
    bool attachAlone(Buffer& buffer);
    void releaseAll();
    void forgetContents();
    ofGLRect renderWhole(ofGLPrimitiveDrawer& drawer);

    // The box and the convex outline (layer pixels) around what the kept mask drawing covers,
    // widened by `reach`; whole buffer when it clears to a colour with red. `inside` tells
    // whether the widened drawing stayed within the buffer.
    void measureMask(float reach, ofGLRect& box, std::vector<glm::vec2>& outline, bool& inside) const;
    static float compositeReach(const ofPrimitive& composite, int width, int height);
    bool isOneToOne(const ofPrimitive& composite) const;
    void setFiltering(bool nearest);

    static const std::vector<Deferred>* directSource(const Buffer& buffer);
    void keepUndrawn(Buffer& buffer);
    void flushWhole(Buffer& buffer, ofGLPrimitiveDrawer& drawer);
    void flushLimited(Buffer& buffer, const ofGLRect& region, ofGLPrimitiveDrawer& drawer);
    void repair(Buffer& buffer, ofGLPrimitiveDrawer& drawer);
    void replay(Buffer& buffer, const std::vector<Deferred>& list, const ofGLRect& region, ofGLPrimitiveDrawer& drawer);
    void bind(const Buffer& buffer) const;
    void applyScissor(const ofGLRect& region, const std::optional<ofScissorBox>& user) const;

    int width, height;
    ofGLRect storage;  // the part of the buffers (layer pixels) that the textures hold
    Buffer layer, mask;
    std::vector<glm::vec2> cover;  // convex outline of the mask's last limited drawing; empty: the region box
    bool coverInside = false;      // the outline was not cut by the buffer's edges
    bool nearestFiltering = false;
    bool oneFramebuffer = false;  // both buffers in one framebuffer, chosen by colour masks
    bool checked = false, failed = false;
};
