// Toolkit-internal: one layer-and-mask pair of the compositor; the layer starts transparent
// black, the mask white. Drawing into either is kept until the composite, since only the mask
// tells which part of the layer can show. The composite then draws straight onto the window
// where the kept drawing allows (ofGLDirectComposite.h), else draws the buffers
// (ofGLLayerTextures.h) and shows them through the mask shader: limited to the region that the
// mask's drawing covers when this frame cleared both buffers and the mask to a colour without
// red (outside it the mask is clear, so the screen is the same), whole otherwise. Each buffer's
// State says where its pixels can be trusted: nowhere, everywhere, or inside the region last drawn.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "ofGLDeferred.h"
#include "ofGLDirectComposite.h"
#include "ofGLLayerTextures.h"
#include "ofGLPrimitiveDrawer.h"
#include "ofGLRect.h"
#include "ofRenderer.h"

class ofGLLayer {
public:
    // Size in layer pixels; at most the largest texture the driver makes.
    ofGLLayer(int width, int height);
    ofGLLayer(const ofGLLayer&) = delete;
    ofGLLayer& operator=(const ofGLLayer&) = delete;

    // Keeps a primitive drawn into the layer, or into the mask when primitive.intoMask; layer
    // drawing wholly outside the buffer is dropped when `dropOutside` (see liesOutsideBuffer).
    void record(ofPrimitive&& primitive, bool dropOutside);
    bool hasPending() const { return !layer.pending.empty() || !mask.pending.empty(); }
    // Bytes of texture memory the two buffers hold now (none until a composite needs them).
    size_t textureBytes() const { return textures.bytes(); }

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

    // The convex outline (layer pixels) around a mask's drawing.
    struct Cover {
        std::vector<glm::vec2> outline;  // empty: the box of the region
        bool inside = false;             // a non-empty outline that the buffer's edges did not cut
    };
    // One buffer's kept drawing, and what its pixels hold against drawing all of it whole.
    struct Buffer {
        enum class State {
            Stale,    // nothing: new textures, or the last drawing went straight to the window
            Whole,    // the whole buffer holds its drawing
            Limited,  // drawn last inside `limit` only, stale outside it
        };
        ofGLLayerTextures::Which which = ofGLLayerTextures::Layer;
        ofColor initial;                // what a buffer holds before any drawing
        std::vector<Deferred> pending;  // kept since the last drawing
        std::vector<Deferred> history;  // the last drawing, when not drawn whole: redraws the buffer
        bool pendingCleared = false;    // pending starts with a clear of the whole buffer
        bool recordingScissor = false;  // a scissor is open in what was kept
        State state = State::Stale;
        ofGLRect limit;  // Limited: the region drawn (layer pixels)
        Cover cover;     // Limited mask: the outline of its drawing in `limit`

        void markStale() { set(State::Stale, {}, {}); }
        // Nothing need be redrawn: the history goes.
        void markWhole() {
            set(State::Whole, {}, {});
            history.clear();
        }
        void markLimitedTo(const ofGLRect& region, Cover around) { set(State::Limited, region, std::move(around)); }
        void dropPending() {
            pending.clear();
            pendingCleared = false;
        }
        void keepPendingAsHistory() {
            history = std::move(pending);
            dropPending();
        }
        // Layer pixels whose values equal drawing the buffer whole; `whole` is the whole buffer.
        ofGLRect valid(const ofGLRect& whole) const;

    private:
        void set(State s, const ofGLRect& region, Cover around) {
            state = s;
            limit = region;
            cover = std::move(around);
        }
    };
    // The region of the layer that the kept mask drawing covers, and its outline.
    struct MaskExtent {
        ofGLRect box;  // layer pixels, whole pixels, within the buffer
        Cover cover;
    };

    bool liesOutsideBuffer(const ofPrimitive& primitive) const;
    ofGLRect whole() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
    // The part of the layer that can show: the mask is clear outside what it last drew.
    ofGLRect maskRegion() const { return mask.state == Buffer::State::Limited ? mask.limit : whole(); }
    bool usable();
    bool holdStorage(const ofGLRect& area);
    void dropAllPending();
    void forgetContents();
    ofGLRect renderWhole(ofGLPrimitiveDrawer& drawer);

    // Around what the kept mask drawing covers, widened by `reach`; the whole buffer when it
    // clears to a colour with red.
    MaskExtent measureMask(float reach) const;
    static float compositeReach(const ofPrimitive& composite, int width, int height);
    bool isOneToOne(const ofPrimitive& composite) const;

    static const std::vector<Deferred>* directSource(const Buffer& buffer);
    void keepUndrawn(Buffer& buffer);
    void flushWhole(Buffer& buffer, ofGLPrimitiveDrawer& drawer);
    void flushLimited(Buffer& buffer, const ofGLRect& region, Cover cover, ofGLPrimitiveDrawer& drawer);
    void repair(Buffer& buffer, ofGLPrimitiveDrawer& drawer);
    void replay(const Buffer& buffer, const std::vector<Deferred>& list, const ofGLRect& region,
                ofGLPrimitiveDrawer& drawer);

    int width, height;
    ofGLLayerTextures textures;
    Buffer layer, mask;
    bool checked = false, failed = false;
};
