// Which kept drawing of a layer and of its mask may be drawn straight onto the window at the
// composite instead of through the buffers: only drawing whose picture through the buffers
// that route gives exactly. The layer: cleared to transparent black (buffer pixels are
// premultiplied, so that alone adds nothing to the window), then anything but clears and
// scissor boxes. The mask: cleared without red, then only filled shapes in full red (white
// included), which cover wholly where they are drawn; a stencil cannot weigh partial cover.
// Pure checks on the kept drawing; no GL.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "ofGLDirectComposite.h"

namespace {

const ofColor kTransparentBlack(0, 0, 0, 0), kWhite(255, 255, 255, 255), kRed(255, 0, 0, 255);

ofGLDeferred kept(ofPrimitiveKind kind, const ofColor& color = kWhite, bool filled = true) {
    ofGLDeferred d;
    d.primitive.kind = kind;
    d.primitive.color = color;
    d.primitive.filled = filled;
    return d;
}

ofGLDeferred clear(const ofColor& color = kTransparentBlack) { return kept(ofPrimitiveKind::Clear, color); }
ofGLDeferred shape(ofPrimitiveKind kind, const ofColor& color = kWhite) { return kept(kind, color); }
ofGLDeferred outline(ofPrimitiveKind kind) { return kept(kind, kWhite, false); }

struct QualifyCase {
    const char* name;
    std::vector<ofGLDeferred> drawing;
    bool qualifies;
};

void PrintTo(const QualifyCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const ::testing::TestParamInfo<QualifyCase>& info) { return info.param.name; }

class LayerQualifies : public ::testing::TestWithParam<QualifyCase> {};

TEST_P(LayerQualifies, OnlyWhenClearedToTransparentBlackAndNeitherClearedNorBoxedAgain) {
    EXPECT_EQ(ofGLDirectComposite::layerQualifies(GetParam().drawing), GetParam().qualifies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerQualifies,
    ::testing::Values(
        QualifyCase{"cleared_and_nothing_drawn", {clear()}, true},
        QualifyCase{
            "cleared_then_every_kind_of_drawing",
            {clear(), shape(ofPrimitiveKind::Rectangle, ofColor(50, 50, 50, 200)), outline(ofPrimitiveKind::Circle),
             kept(ofPrimitiveKind::Line), kept(ofPrimitiveKind::Text), kept(ofPrimitiveKind::BitmapText),
             kept(ofPrimitiveKind::Image), kept(ofPrimitiveKind::Mesh), shape(ofPrimitiveKind::Polygon),
             shape(ofPrimitiveKind::RoundedRectangle), shape(ofPrimitiveKind::Triangle)},
            true},
        // The buffer keeps what an earlier frame drew into it.
        QualifyCase{"nothing_kept", {}, false},
        QualifyCase{"drawn_into_without_a_clear", {kept(ofPrimitiveKind::Line), kept(ofPrimitiveKind::Text)}, false},
        QualifyCase{"cleared_to_opaque_black", {clear(ofColor(0, 0, 0, 255)), kept(ofPrimitiveKind::Line)}, false},
        QualifyCase{"cleared_to_transparent_white", {clear(ofColor(255, 255, 255, 0))}, false},
        QualifyCase{"cleared_to_a_translucent_colour", {clear(ofColor(0, 0, 0, 1))}, false},
        QualifyCase{"cleared_again_after_drawing", {clear(), kept(ofPrimitiveKind::Line), clear()}, false},
        QualifyCase{"drawn_inside_a_scissor_box",
                    {clear(), kept(ofPrimitiveKind::ScissorBegin), kept(ofPrimitiveKind::Line)},
                    false},
        QualifyCase{
            "a_scissor_box_closed", {clear(), kept(ofPrimitiveKind::Line), kept(ofPrimitiveKind::ScissorEnd)}, false}),
    caseName);

class MaskQualifies : public ::testing::TestWithParam<QualifyCase> {};

TEST_P(MaskQualifies, OnlyWhenClearedWithoutRedAndCoveredWhollyByFilledShapes) {
    EXPECT_EQ(ofGLDirectComposite::maskQualifies(GetParam().drawing), GetParam().qualifies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskQualifies,
    ::testing::Values(
        QualifyCase{"cleared_and_nothing_drawn", {clear()}, true},
        QualifyCase{
            "cleared_opaque_without_red", {clear(ofColor(0, 255, 255, 255)), shape(ofPrimitiveKind::Circle)}, true},
        QualifyCase{"every_filled_shape_in_white",
                    {clear(), shape(ofPrimitiveKind::Rectangle), shape(ofPrimitiveKind::RoundedRectangle),
                     shape(ofPrimitiveKind::Triangle), shape(ofPrimitiveKind::Circle), shape(ofPrimitiveKind::Polygon)},
                    true},
        QualifyCase{"a_disc_in_full_red", {clear(), shape(ofPrimitiveKind::Circle, kRed)}, true},
        QualifyCase{
            "a_box_in_red_with_some_green", {clear(), shape(ofPrimitiveKind::Rectangle, ofColor(255, 40, 0))}, true},
        // The buffer keeps what an earlier frame drew into it.
        QualifyCase{"nothing_kept", {}, false},
        QualifyCase{"drawn_into_without_a_clear", {shape(ofPrimitiveKind::Circle)}, false},
        // Red shows the layer: a clear with red shows it over the whole buffer, or partly.
        QualifyCase{"cleared_to_red", {clear(kRed)}, false},
        QualifyCase{"cleared_with_some_red", {clear(ofColor(1, 0, 0, 0)), shape(ofPrimitiveKind::Circle)}, false},
        QualifyCase{"a_shape_in_partial_red", {clear(), shape(ofPrimitiveKind::Circle, ofColor(254, 255, 255))}, false},
        QualifyCase{"a_shape_without_red", {clear(), shape(ofPrimitiveKind::Rectangle, ofColor(0, 255, 0))}, false},
        QualifyCase{
            "a_translucent_shape", {clear(), shape(ofPrimitiveKind::Circle, ofColor(255, 255, 255, 128))}, false},
        QualifyCase{"an_outline", {clear(), outline(ofPrimitiveKind::Rectangle)}, false},
        QualifyCase{"a_line", {clear(), kept(ofPrimitiveKind::Line)}, false},
        QualifyCase{"text", {clear(), kept(ofPrimitiveKind::Text)}, false},
        QualifyCase{"an_image", {clear(), kept(ofPrimitiveKind::Image)}, false},
        QualifyCase{"a_mesh", {clear(), kept(ofPrimitiveKind::Mesh)}, false},
        QualifyCase{"cleared_again_after_a_shape", {clear(), shape(ofPrimitiveKind::Circle), clear()}, false},
        QualifyCase{"a_shape_inside_a_scissor_box",
                    {clear(), kept(ofPrimitiveKind::ScissorBegin), shape(ofPrimitiveKind::Circle)},
                    false}),
    caseName);

}  // namespace
