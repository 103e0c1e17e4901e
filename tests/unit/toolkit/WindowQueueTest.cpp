// What the window's queue keeps of a frame's drawing until it is played. A later clear of the
// whole window drops the drawing it paints over, whether that was drawn inside a scissor box
// or not, and keeps every state change, so that what follows is drawn in the state it was
// given; a clear inside a box, whether the box was opened in the queue or is still applied
// from before the last play, drops nothing. Opaque fills that leave no sample of the window
// showing go in as a clear and drop what they paint over too. Fed primitives; no GL.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "ofGLWindowQueue.h"
#include "ofVboMesh.h"

namespace {

const ofColor kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kSky(30, 110, 200, 255), kGround(120, 80, 40, 255),
    kHaze(30, 110, 200, 200);

// Colours by name, so that a kept entry reads as what was drawn.
std::string colourName(const ofColor& c) {
    const std::pair<ofColor, const char*> names[] = {
        {kBlack, "black"}, {kWhite, "white"}, {kSky, "sky"}, {kGround, "ground"}, {kHaze, "haze"}};
    for (const auto& [colour, name] : names)
        if (colour == c) return name;
    return "unnamed colour";
}

bool isState(ofPrimitiveKind kind) {
    return kind == ofPrimitiveKind::ScissorBegin || kind == ofPrimitiveKind::ScissorEnd ||
           kind == ofPrimitiveKind::MultisampleOn || kind == ofPrimitiveKind::MultisampleOff;
}

// "clear black", "rectangle sky", "scissor begin".
std::string described(const ofPrimitive& p) {
    std::string text = ofPrimitiveKindName(p.kind);
    return isState(p.kind) ? text : text + " " + colourName(p.color);
}

ofPrimitive make(ofPrimitiveKind kind, std::vector<glm::vec2> points = {}, const ofColor& color = kWhite) {
    ofPrimitive p;
    p.kind = kind;
    p.points = std::move(points);
    p.color = color;
    return p;
}

ofPrimitive clear(const ofColor& color = kBlack) { return make(ofPrimitiveKind::Clear, {}, color); }
ofPrimitive line() { return make(ofPrimitiveKind::Line, {{100, 100}, {400, 300}}); }
ofPrimitive text() {
    ofPrimitive p = make(ofPrimitiveKind::Text, {{50, 80}, {50, 60}, {150, 60}, {150, 85}, {50, 85}});
    p.text = "FL 350";
    return p;
}
// Window pixels, y down, top-left first and clockwise on screen, as the front end gives them.
ofPrimitive rectangle(float x, float y, float w, float h, const ofColor& color, bool filled = true) {
    ofPrimitive p = make(ofPrimitiveKind::Rectangle, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, color);
    p.filled = filled;
    return p;
}
ofPrimitive image() { return make(ofPrimitiveKind::Image, {{0, 0}, {256, 0}, {256, 256}, {0, 256}}); }
// A box in GL's frame: (x, y) its bottom-left corner, window pixels from the bottom.
ofPrimitive scissorBegin(float x = 1300, float y = 200, float w = 580, float h = 200) {
    return make(ofPrimitiveKind::ScissorBegin, {{x, y}, {w, h}});
}
ofPrimitive scissorEnd() { return make(ofPrimitiveKind::ScissorEnd); }
ofPrimitive multisample(bool on) { return make(on ? ofPrimitiveKind::MultisampleOn : ofPrimitiveKind::MultisampleOff); }

// A rectangle and a triangle that each hold the whole window with pixels to spare.
ofPrimitive windowFill(const ofColor& color) { return rectangle(-10, -10, 1940, 1100, color); }
ofPrimitive windowTriangle() {
    return make(ofPrimitiveKind::Triangle, {{-100, -100}, {5000, -100}, {-100, 3000}}, kSky);
}
// Sky above a level horizon at y = 360 and ground below it, each far larger than the window:
// neither holds the window alone, the ground holds two thirds of it.
ofPrimitive sky() { return rectangle(-2880, 360 - 7680, 7680, 7680, kSky); }
ofPrimitive ground() { return rectangle(-2880, 360, 7680, 7680, kGround); }

struct Push {
    ofPrimitive primitive;
    bool scissorApplied = false;  // the window's scissor test, as GL has it before the queue is played
};

struct QueueCase {
    const char* name;
    std::vector<Push> pushes;
    std::vector<std::string> kept;
    bool dropping = true;
    bool fillsAsClears = true;
};

void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const ::testing::TestParamInfo<QueueCase>& info) { return info.param.name; }

std::vector<std::string> keptIn(ofGLWindowQueue& queue) {
    std::vector<std::string> kept;
    for (const ofGLDeferred& d : queue.entriesToPlay()) kept.push_back(described(d.primitive));
    return kept;
}

std::vector<std::string> keptAfter(const QueueCase& c) {
    ofGLWindowQueue queue;
    queue.setWindowSize(1920, 1080);
    queue.setDropping(c.dropping);
    queue.setFillsAsClears(c.fillsAsClears);
    for (const Push& push : c.pushes) {
        ofPrimitive p = push.primitive;
        queue.push(std::move(p), push.scissorApplied);
    }
    return keptIn(queue);
}

class WindowQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(WindowQueue, KeepsWhatTheWindowWillStillShowAndTheStateItIsDrawnIn) {
    EXPECT_EQ(keptAfter(GetParam()), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    ClearOfTheWholeWindow, WindowQueue,
    ::testing::Values(
        QueueCase{"drops_every_kind_of_drawing_before_it",
                  {{line()},
                   {text()},
                   {rectangle(10, 10, 200, 100, kGround)},
                   {image()},
                   {rectangle(300, 300, 50, 50, kWhite, false)},
                   {make(ofPrimitiveKind::Polygon, {{0, 0}, {9, 0}, {4, 6}})},
                   {make(ofPrimitiveKind::Mesh)},
                   {clear()}},
                  {"clear black"}},
        QueueCase{
            "keeps_the_drawing_after_it", {{clear()}, {line()}, {text()}}, {"clear black", "line white", "text white"}},
        QueueCase{"drops_an_earlier_clear", {{clear(kWhite)}, {line()}, {clear()}}, {"clear black"}},
        QueueCase{"keeps_the_state_changes_in_their_order_and_drops_the_drawing_in_a_box_it_paints_over",
                  {{multisample(false)},
                   {line()},
                   {scissorBegin()},
                   {line()},
                   {scissorEnd()},
                   {multisample(true)},
                   {clear()}},
                  {"multisample off", "scissor begin", "scissor end", "multisample on", "clear black"}},
        QueueCase{
            "keeps_everything_when_dropping_is_off", {{line()}, {clear()}}, {"line white", "clear black"}, false}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    ClearInsideABox, WindowQueue,
    ::testing::Values(QueueCase{"opened_in_the_queue_drops_nothing",
                                {{line()}, {scissorBegin()}, {clear()}, {scissorEnd()}},
                                {"line white", "scissor begin", "clear black", "scissor end"}},
                      QueueCase{"counts_from_its_entry_before_the_window_applies_it",
                                {{line()}, {scissorBegin(), false}, {line(), false}, {clear(), false}},
                                {"line white", "scissor begin", "line white", "clear black"}},
                      QueueCase{"still_applied_from_before_the_last_play_drops_nothing",
                                {{line(), true}, {clear(), true}},
                                {"line white", "clear black"}},
                      QueueCase{"closed_in_the_queue_no_longer_counts_though_the_window_still_applies_it",
                                {{line(), true}, {scissorEnd(), true}, {line(), true}, {clear(), true}},
                                {"scissor end", "clear black"}},
                      // The renderer ignores a scissor entry without its box when it plays it.
                      QueueCase{"an_entry_without_its_box_opens_none",
                                {{line()}, {make(ofPrimitiveKind::ScissorBegin)}, {line()}, {clear()}},
                                {"scissor begin", "clear black"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    FillsThatCoverTheWindow, WindowQueue,
    ::testing::Values(
        QueueCase{"an_opaque_rectangle_goes_in_as_a_clear_in_its_colour_and_drops_what_came_before",
                  {{line()}, {windowFill(kSky)}, {line()}},
                  {"clear sky", "line white"}},
        QueueCase{"an_opaque_triangle_too", {{text()}, {windowTriangle()}}, {"clear sky"}},
        QueueCase{"a_translucent_one_blends_over_what_lies_beneath",
                  {{line()}, {windowFill(kHaze)}},
                  {"line white", "rectangle haze"}},
        QueueCase{"an_outline_covers_nothing",
                  {{line()}, {rectangle(-10, -10, 1940, 1100, kSky, false)}},
                  {"line white", "rectangle sky"}},
        QueueCase{"one_short_of_the_window_stays_a_fill",
                  {{line()}, {rectangle(-10, -10, 1940, 1000, kSky)}},
                  {"line white", "rectangle sky"}},
        QueueCase{"one_inside_a_box_stays_a_fill",
                  {{line()}, {scissorBegin()}, {windowFill(kSky)}, {scissorEnd()}},
                  {"line white", "scissor begin", "rectangle sky", "scissor end"}},
        QueueCase{"sky_and_ground_meeting_at_the_horizon_go_in_as_the_larger_cleared_and_the_other_filled",
                  {{line()}, {sky()}, {ground()}, {line()}},
                  {"clear ground", "rectangle sky", "line white"}},
        QueueCase{"the_same_in_the_other_order", {{ground()}, {sky()}}, {"clear ground", "rectangle sky"}},
        QueueCase{"sky_and_ground_with_drawing_between_stay_fills",
                  {{sky()}, {line()}, {ground()}},
                  {"rectangle sky", "line white", "rectangle ground"}},
        QueueCase{"sky_in_a_box_and_ground_after_it_stay_fills",
                  {{scissorBegin()}, {sky()}, {scissorEnd()}, {ground()}},
                  {"scissor begin", "rectangle sky", "scissor end", "rectangle ground"}},
        QueueCase{"stay_fills_when_that_is_off",
                  {{line()}, {sky()}, {ground()}},
                  {"line white", "rectangle sky", "rectangle ground"},
                  true,
                  false},
        QueueCase{"go_in_as_a_clear_that_drops_nothing_when_dropping_is_off",
                  {{line()}, {windowFill(kSky)}},
                  {"line white", "clear sky"},
                  false}),
    caseName);

// A mesh may change or go before the queue is played: the queue keeps its vertices as they were.
TEST(WindowQueueMesh, KeepsTheMeshAsItWasWhenDrawn) {
    ofVboMesh mesh;
    mesh.setMode(OF_PRIMITIVE_LINE_STRIP);
    const std::vector<glm::vec3> drawn = {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}};
    for (const auto& v : drawn) mesh.addVertex(v);
    ofGLWindowQueue queue;
    queue.setWindowSize(1920, 1080);
    ofPrimitive p = make(ofPrimitiveKind::Mesh);
    p.mesh = &mesh;
    queue.push(std::move(p), false);
    mesh.clear();
    mesh.setMode(OF_PRIMITIVE_TRIANGLES);
    mesh.addVertex({99, 99, 0});

    ASSERT_EQ(queue.entriesToPlay().size(), 1u);
    const ofGLDeferred& kept = queue.entriesToPlay().front();
    EXPECT_EQ(kept.meshVertices, drawn);
    EXPECT_EQ(kept.meshMode, OF_PRIMITIVE_LINE_STRIP);
    EXPECT_EQ(kept.primitive.mesh, nullptr);
}

// Once played, the box the queue had seen opened is the window's: what GL reports decides.
TEST(WindowQueuePlayed, EmptiesTheQueueAndLeavesTheBoxToTheWindow) {
    ofGLWindowQueue queue;
    queue.setWindowSize(1920, 1080);
    queue.push(scissorBegin(), false);
    queue.played();
    EXPECT_TRUE(queue.empty());

    queue.push(line(), false);
    queue.push(clear(), false);
    EXPECT_EQ(keptIn(queue), (std::vector<std::string>{"clear black"}));
}

}  // namespace
