#include "ofGLRenderer.h"

#include <GL/glew.h>

#include <map>
#include <optional>

#include "ofGLLayer.h"
#include "ofGLPrimitiveDrawer.h"
#include "ofGLWindowQueue.h"
#include "ofGlyphAtlas.h"
#include "ofLog.h"
#include "ofScissorBox.h"

namespace {

bool contextIsAlive = false;

void releaseTexture(unsigned texture) {
    if (!contextIsAlive || texture == 0) return;
    GLuint t = texture;
    ofGLPrimitiveDrawer::forgetTexture(t);
    glDeleteTextures(1, &t);
}

}  // namespace

struct ofGLRenderer::Impl {
    int width = 0, height = 0;
    ofGLPrimitiveDrawer drawer;
    ofGLWindowQueue windowQueue;
    bool playingWindow = false;
    std::map<int, std::unique_ptr<ofGLLayer>> layers;
    int nextLayerId = 0;
    bool alphaBlending = false;
    bool multisampling = true;  // GL's own initial state
    bool regionLimiting = true;
    bool directComposites = true;
    bool hasStencil = false;
    bool dropOutsideLayers = true;
    bool cutToConvexMasks = true;
    ofGLRenderer::CompositeCounts counts;
    std::optional<ofScissorBox> windowScissor;  // window pixels
    int drawingInto = -1;  // the layer whose begin came last without its end, -1 the window
    bool loggedNestedComposite = false;
    bool earlyFlush = true;
    bool flushedEarly = false;  // this frame
    GLuint resolveFbo = 0, resolveColor = 0;
    int resolveWidth = 0, resolveHeight = 0;

    void applyBlending() const {
        if (alphaBlending) {
            glEnable(GL_BLEND);
            // Source alpha weighs colour; the window's own alpha accumulates coverage instead
            // of being blended down.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    }

    void applyMultisampling() const {
        if (multisampling)
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
    }

    void applyWindowScissor() const {
        if (windowScissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(windowScissor->x, windowScissor->y, std::max(0, windowScissor->w), std::max(0, windowScissor->h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }

    // Window pixels, origin top left, y down.
    void bindWindow() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // a layer may have masked one buffer off
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        applyWindowScissor();
        drawer.setCullBox({0, 0, static_cast<float>(width), static_cast<float>(height)});
    }

    ofGLDirectComposite::Window directWindow() const {
        ofGLDirectComposite::Window w;
        w.width = width;
        w.height = height;
        if (windowScissor)
            w.scissor = ofGLRect(static_cast<float>(windowScissor->x),
                                 static_cast<float>(height - windowScissor->y - std::max(0, windowScissor->h)),
                                 static_cast<float>(windowScissor->x + std::max(0, windowScissor->w)),
                                 static_cast<float>(height - windowScissor->y));
        w.hasStencil = hasStencil;
        w.cutToConvexMasks = cutToConvexMasks;
        w.alphaBlending = alphaBlending;
        return w;
    }

    // A single-sampled framebuffer of the window's size, to resolve the back buffer into.
    void holdResolveTarget() {
        if (resolveFbo && resolveWidth == width && resolveHeight == height) return;
        if (!resolveFbo) {
            glGenFramebuffers(1, &resolveFbo);
            glGenRenderbuffers(1, &resolveColor);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        resolveWidth = width;
        resolveHeight = height;
    }

    ofGLLayer* layer(int id) {
        auto it = layers.find(id);
        return it == layers.end() ? nullptr : it->second.get();
    }

    // The software rasteriser starts on a frame's drawing only when it is flushed, at the swap
    // if nobody flushes sooner. Flushed once the window's drawing before the frame's first
    // composite has been handed over, when that fills a good part of the window (on the PFD
    // page the sky over the ground's clear), it is filled by the rasteriser's threads while
    // the main thread goes on with the layers, the tapes and the rest of the frame: the PFD
    // page 0.14 to 0.2 times the bare frame faster (8 threads). Only then, and only once:
    // every flush begins a new scene, and each costs the rasteriser about 0.3 ms whatever it
    // holds (16 small composites with a flush after each: +4.7 ms; the MAP page flushed after
    // its background and zoom box: 0.03 to 0.05 times slower).
    void startRasterising() {
        if (!earlyFlush || flushedEarly) return;
        flushedEarly = true;
        if (drawer.filledPixels() >= 0.25f * static_cast<float>(width) * static_cast<float>(height)) glFlush();
    }

    void composite(const ofPrimitive& p) {
        if (drawingInto >= 0) {
            if (!loggedNestedComposite)
                ofLogError("ofxLayerMask") << "a layer cannot be composited while another layer or mask is drawn; "
                                              "the composite is skipped";
            loggedNestedComposite = true;
            return;
        }
        ofGLLayer* target = layer(p.layer);
        if (!target) return;
        drawer.flush();
        startRasterising();
        if (regionLimiting && directComposites && target->compositeDirect(drawer, p, directWindow())) {
            bindWindow();
            ++counts.direct;
            return;
        }
        ++counts.buffered;
        ofGLRect region = target->render(drawer, regionLimiting, p);
        bindWindow();
        target->drawComposite(p, region, multisampling);
        applyBlending();
        applyMultisampling();
    }

    // Plays the kept window drawing; runs before every flush of the drawer, so that nothing
    // touches GL state while window drawing waits.
    void playWindow() {
        if (playingWindow || windowQueue.empty()) return;
        playingWindow = true;
        for (ofGLDeferred& d : windowQueue.entriesToPlay()) drawToWindow(d);
        windowQueue.played();
        playingWindow = false;
    }

    void drawToWindow(const ofGLDeferred& d) {
        const ofPrimitive& p = d.primitive;
        switch (p.kind) {
            case ofPrimitiveKind::ScissorBegin:
                if (std::optional<ofScissorBox> box = ofScissorBoxOf(p)) {
                    drawer.flush();
                    windowScissor = box;
                    applyWindowScissor();
                }
                return;
            case ofPrimitiveKind::ScissorEnd:
                drawer.flush();
                windowScissor.reset();
                applyWindowScissor();
                return;
            case ofPrimitiveKind::MultisampleOn:
            case ofPrimitiveKind::MultisampleOff:
                // Drawing state of the context, as it would be for immediate drawing.
                drawer.flush();
                multisampling = p.kind == ofPrimitiveKind::MultisampleOn;
                applyMultisampling();
                return;
            default: drawer.draw(p, ofGLPrimitiveDrawer::meshOf(d));
        }
    }
};

ofGLRenderer::ofGLRenderer(int windowWidth, int windowHeight) : impl(std::make_unique<Impl>()) {
    setContextAlive(true);
    ofReleaseTextureHook = releaseTexture;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);  // textures tinted by colour
    impl->applyBlending();
    impl->width = windowWidth;
    impl->height = windowHeight;
    impl->windowQueue.setWindowSize(windowWidth, windowHeight);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    impl->hasStencil = stencilBits > 0;
    impl->drawer.setBeforeFlush([impl = impl.get()] { impl->playWindow(); });
    impl->bindWindow();
}

ofGLRenderer::~ofGLRenderer() {
    impl->layers.clear();
    if (contextIsAlive && impl->resolveFbo) {
        glDeleteFramebuffers(1, &impl->resolveFbo);
        glDeleteRenderbuffers(1, &impl->resolveColor);
    }
}

bool ofGLRenderer::contextAlive() { return contextIsAlive; }
void ofGLRenderer::setContextAlive(bool alive) { contextIsAlive = alive; }

void ofGLRenderer::beginFrame(int windowWidth, int windowHeight) {
    impl->drawer.flush();
    impl->width = windowWidth;
    impl->height = windowHeight;
    impl->windowQueue.setWindowSize(windowWidth, windowHeight);
    impl->drawingInto = -1;
    impl->counts = {};
    impl->flushedEarly = false;
    impl->drawer.resetFilledPixels();
    impl->bindWindow();
}

void ofGLRenderer::endFrame() {
    impl->drawer.flush();
    bool flushed = false;
    for (auto& [id, layer] : impl->layers) {
        if (!layer->hasPending()) continue;
        layer->flush(impl->drawer);
        flushed = true;
    }
    if (flushed) impl->bindWindow();
}

int ofGLRenderer::createLayer(int width, int height) {
    int id = impl->nextLayerId++;
    impl->layers[id] = std::make_unique<ofGLLayer>(width, height);
    return id;
}

void ofGLRenderer::destroyLayer(int id) { impl->layers.erase(id); }

void ofGLRenderer::submit(ofPrimitive&& p) {
    switch (p.kind) {
        case ofPrimitiveKind::LayerBegin:
        case ofPrimitiveKind::MaskBegin: impl->drawingInto = p.layer; return;
        case ofPrimitiveKind::LayerEnd:
        case ofPrimitiveKind::MaskEnd: impl->drawingInto = -1; return;
        case ofPrimitiveKind::Composite: impl->composite(p); return;
        case ofPrimitiveKind::MultisampleOn:
        case ofPrimitiveKind::MultisampleOff:
            impl->windowQueue.push(std::move(p), impl->windowScissor.has_value());
            return;
        default: break;
    }
    if (p.layer < 0) {
        // A clear asks GL itself whether a box is applied, so that no way of setting one is missed.
        bool scissorApplied = p.kind == ofPrimitiveKind::Clear ? glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE
                                                               : impl->windowScissor.has_value();
        impl->windowQueue.push(std::move(p), scissorApplied);
        return;
    }
    if (ofGLLayer* layer = impl->layer(p.layer)) layer->record(std::move(p), impl->dropOutsideLayers);
}

void ofGLRenderer::setAlphaBlending(bool on) {
    impl->drawer.flush();
    impl->alphaBlending = on;
    impl->drawer.setBlending(on);
    impl->applyBlending();
}

void ofGLRenderer::setLineSmoothing(bool on) {
    impl->drawer.flush();
    if (on) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

void ofGLRenderer::setRegionLimiting(bool on) { impl->regionLimiting = on; }
void ofGLRenderer::setDirectComposites(bool on) { impl->directComposites = on; }
void ofGLRenderer::setDropCoveredDrawing(bool on) { impl->windowQueue.setDropping(on); }
void ofGLRenderer::setFillsAsClears(bool on) { impl->windowQueue.setFillsAsClears(on); }
void ofGLRenderer::setGathering(bool on) { impl->drawer.setGathering(on); }
void ofGLRenderer::setBlendShortcuts(bool on) { impl->drawer.setBlendShortcuts(on); }
void ofGLRenderer::setThinStrips(bool on) { impl->drawer.setThinStrips(on); }
void ofGLRenderer::setDropOutsideLayers(bool on) { impl->dropOutsideLayers = on; }
void ofGLRenderer::setEarlyFlush(bool on) { impl->earlyFlush = on; }
void ofGLRenderer::setCutToConvexMasks(bool on) { impl->cutToConvexMasks = on; }
void ofGLRenderer::setBalancedFills(bool on) { impl->drawer.setBalancedFills(on); }
ofGLRenderer::CompositeCounts ofGLRenderer::compositeCounts() const { return impl->counts; }

size_t ofGLRenderer::layerTextureBytes() const {
    size_t bytes = 0;
    for (const auto& [id, layer] : impl->layers) bytes += layer->textureBytes();
    return bytes;
}

ofPixels ofGLRenderer::readBackBuffer() {
    Impl& s = *impl;
    s.drawer.flush();
    int w = s.width, h = s.height;
    if (w <= 0 || h <= 0) return {};
    s.holdResolveTarget();
    // A multisampled back buffer reads back unsmoothed; resolving it first gives what shows.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    s.bindWindow();
    ofPixels pixels(w, h, 3);
    const size_t stride = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * stride, stride,
                    pixels.getData() + static_cast<size_t>(y) * stride);
    return pixels;
}
