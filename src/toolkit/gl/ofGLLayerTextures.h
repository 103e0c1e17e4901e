// Toolkit-internal: the GL objects of one layer-and-mask pair: two RGBA textures (no
// multisampling) and the framebuffers that draw into them. Both textures always hold the same
// part of the layer, so one texture coordinate serves both.
//
// They hold only the part that drawing needs (on a 64-pixel grid, never shrinking): the
// driver's cost of drawing into a framebuffer grows with its size, and a 5760-pixel pair would
// take 265 MB. Where the driver lets each colour buffer be masked on its own, the two textures
// are the colour buffers of one framebuffer, and drawing switches between them by colour masks:
// the software rasteriser starts a new pass for every change of framebuffer, but not for that.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <optional>

#include "ofGLRect.h"
#include "ofScissorBox.h"

class ofGLLayerTextures {
public:
    enum Which { Layer = 0, Mask = 1 };

    // The whole layer's size in pixels; nothing is made until hold() needs it.
    ofGLLayerTextures(int width, int height);
    ~ofGLLayerTextures();
    ofGLLayerTextures(const ofGLLayerTextures&) = delete;
    ofGLLayerTextures& operator=(const ofGLLayerTextures&) = delete;

    // The longest side, in pixels, that the driver can make and draw into.
    static int largestSide();

    enum class Hold {
        Kept,    // the textures already held the area; their pixels stay
        Remade,  // made or grown to hold it: what they held is lost
        Failed,  // could not be made; everything is released
    };
    // Makes the textures hold at least `area` (layer pixels), with room around it.
    Hold hold(const ofGLRect& area);
    // The part of the layer (layer pixels) that the textures hold.
    const ofGLRect& part() const { return held; }
    // Bytes of texture memory held now.
    size_t bytes() const;

    // Draws into one texture from here on: layer pixels, y down, over the part held.
    void bind(Which which) const;
    // Limits drawing to `region` (layer pixels, y down) and the caller's box, if any (layer
    // pixels, rows counted from the layer's bottom edge); no scissor where neither cuts the part held.
    void scissor(const ofGLRect& region, const std::optional<ofScissorBox>& user) const;
    GLuint texture(Which which) const { return textures[which]; }
    // Nearest or linear filtering of both textures.
    void setFiltering(bool nearest);

private:
    bool makeTexture(Which which, int w, int h);
    bool makeFramebuffers();
    bool attachAlone(Which which);
    void release();

    int width, height;
    ofGLRect held;
    GLuint textures[2] = {0, 0};
    GLuint framebuffers[2] = {0, 0};  // the same one twice when both textures share it
    int attachments[2] = {0, 0};      // each texture's colour buffer in its framebuffer
    bool oneFramebuffer = false;      // both textures in one framebuffer, chosen by colour masks
    bool nearestFiltering = false;
};
