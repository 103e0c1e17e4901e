/*
 * Keeps a layer texture and a mask texture of one size over a 64-pixel-aligned part of a layer,
 * with the framebuffers that draw into them. hold() grows that part to take an area, remaking both
 * textures and then the framebuffers. bind() and scissor() then set up drawing in layer pixels, y
 * down, over that part. Where a framebuffer with both textures attached is complete, they share it
 * and bind() picks one by per-buffer colour masks; otherwise each gets its own. release() frees
 * everything on failure and on destruction.
 */
#include "ofGLLayerTextures.h"

#include <algorithm>
#include <cmath>

#include "ofGLRenderer.h"

ofGLLayerTextures::ofGLLayerTextures(int width_, int height_) : width(width_), height(height_) {}

ofGLLayerTextures::~ofGLLayerTextures() { release(); }

// The smaller of the largest texture side and the smaller viewport dimension, since a side must
// both be made and be drawn into.
int ofGLLayerTextures::largestSide() {
    GLint maxTexture = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    return std::min(maxTexture, std::min(maxViewport[0], maxViewport[1]));
}

size_t ofGLLayerTextures::bytes() const {
    if (textures[Layer] == 0) return 0;
    // Two RGBA8 textures at 4 bytes a pixel: a held part of 256 x 128 gives 2 * 256 * 128 * 4 =
    // 262144.
    return 2 * static_cast<size_t>(held.width()) * static_cast<size_t>(held.height()) * 4;
}

// What the textures held is lost when they grow; the buffers' kept drawing redraws it where it
// is needed.
ofGLLayerTextures::Hold ofGLLayerTextures::hold(const ofGLRect& area) {
    // An empty area counts as Kept even when nothing has been made yet.
    if (area.empty() || (framebuffers[Layer] != 0 && held.contains(area))) return Hold::Kept;
    // The one-framebuffer choice is made only while nothing exists; once makeFramebuffers() has
    // turned it off, it stays off until the textures are released.
    if (textures[Layer] == 0) oneFramebuffer = GLEW_VERSION_3_0 || GLEW_EXT_draw_buffers2;
    constexpr float grid = 64;
    ofGLRect grown = area.inflated(grid);
    // Snapped outward to the grid: x 10..100 inflates to -54..164, then floors to -64 and ceils to
    // 192; the clamp at the layer's edge then gives 0..192.
    ofGLRect wanted(std::floor(grown.x0 / grid) * grid, std::floor(grown.y0 / grid) * grid,
                    std::ceil(grown.x1 / grid) * grid, std::ceil(grown.y1 / grid) * grid);
    if (framebuffers[Layer] != 0) wanted.unite(held);  // never shrink: no churn when the region moves
    held = wanted.intersected(ofGLRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    int w = static_cast<int>(held.width()), h = static_cast<int>(held.height());
    // Textures come first because the framebuffers attach them; any failure frees both textures
    // and every framebuffer.
    if (!makeTexture(Layer, w, h) || !makeTexture(Mask, w, h) || !makeFramebuffers()) {
        release();
        return Hold::Failed;
    }
    return Hold::Remade;
}

// Layer pixels, y down, over the part held.
void ofGLLayerTextures::bind(Which which) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[which]);
    if (oneFramebuffer) {
        // In separate framebuffers the masks are left untouched, since each has only its own
        // texture attached.
        GLboolean layerOn = attachments[which] == 0, maskOn = attachments[which] == 1;
        glColorMaski(0, layerOn, layerOn, layerOn, layerOn);
        glColorMaski(1, maskOn, maskOn, maskOn, maskOn);
    }
    glViewport(0, 0, static_cast<GLsizei>(held.width()), static_cast<GLsizei>(held.height()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom y1 and top y0 flip the axis, so layer rows grow downward and held.x0, held.y0 land at
    // the viewport's top-left.
    glOrtho(held.x0, held.x1, held.y1, held.y0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLLayerTextures::scissor(const ofGLRect& region, const std::optional<ofScissorBox>& user) const {
    // Turns the scissor off only when the region covers the whole held part and there is no
    // caller's box.
    if (region.contains(held) && !user) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // GL counts the texture's rows from its bottom, which is the held part's lowest layer row.
    const int left = static_cast<int>(held.x0), bottom = static_cast<int>(held.y1);
    int x0 = static_cast<int>(region.x0) - left, x1 = static_cast<int>(region.x1) - left;
    // Rows flip to GL's bottom-up order: with held y 64..192 and region y 100..150, this gives y0
    // = 42 and y1 = 92.
    int y0 = bottom - static_cast<int>(region.y1), y1 = bottom - static_cast<int>(region.y0);
    if (user) {
        // height - bottom is how many layer rows lie below the held part; with height 480 and
        // bottom 192, a box at y 300 starts at texture row 12.
        int ux = user->x - left, uy = user->y - (height - bottom);
        x0 = std::max(x0, ux);
        y0 = std::max(y0, uy);
        x1 = std::min(x1, ux + user->w);
        y1 = std::min(y1, uy + user->h);
    }
    glEnable(GL_SCISSOR_TEST);
    // Boxes that do not overlap give a zero size, so nothing is drawn.
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void ofGLLayerTextures::setFiltering(bool nearest) {
    // Textures made later pick this setting up in makeTexture().
    if (nearest == nearestFiltering) return;
    nearestFiltering = nearest;
    GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool ofGLLayerTextures::makeTexture(Which which, int w, int h) {
    // Clears errors left by earlier calls, so the check on return covers only this texture.
    while (glGetError() != GL_NO_ERROR) {}
    if (textures[which] == 0) glGenTextures(1, &textures[which]);
    glBindTexture(GL_TEXTURE_2D, textures[which]);
    GLint filter = nearestFiltering ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No data is given, so the contents are undefined: this is why Remade loses what was held.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// One framebuffer with both textures where colour masks can pick one, else one each.
bool ofGLLayerTextures::makeFramebuffers() {
    if (oneFramebuffer) {
        GLuint& shared = framebuffers[Layer];
        // Also links the mask back to the shared framebuffer when it was cleared or separate.
        if (shared == 0 || shared != framebuffers[Mask]) {
            if (shared == 0) glGenFramebuffers(1, &shared);
            framebuffers[Mask] = shared;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shared);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[Layer], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures[Mask], 0);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
        attachments[Layer] = 0;
        attachments[Mask] = 1;
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) return true;
        // From here on the textures use separate framebuffers, and the mask's is made by
        // attachAlone().
        oneFramebuffer = false;
        framebuffers[Mask] = 0;  // the shared one stays the layer's
    }
    return attachAlone(Layer) && attachAlone(Mask);
}

bool ofGLLayerTextures::attachAlone(Which which) {
    GLuint& framebuffer = framebuffers[which];
    if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[which], 0);
    // Detaches a mask texture left over from when this framebuffer was shared.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    attachments[which] = 0;
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// GL objects are given back while the context lives; after the window has gone there is nothing
// left to give back to.
void ofGLLayerTextures::release() {
    if (ofGLRenderer::contextAlive()) {
        if (framebuffers[Layer]) glDeleteFramebuffers(1, &framebuffers[Layer]);
        // A shared framebuffer sits in both slots, so it is deleted only once.
        if (framebuffers[Mask] && framebuffers[Mask] != framebuffers[Layer])
            glDeleteFramebuffers(1, &framebuffers[Mask]);
        for (GLuint& texture : textures)
            if (texture) glDeleteTextures(1, &texture);
    }
    // The names are zeroed even without a context, so hold() and bytes() see nothing held.
    for (Which which : {Layer, Mask}) {
        framebuffers[which] = 0;
        textures[which] = 0;
    }
}
