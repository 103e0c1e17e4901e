// When tile downloads may start, on a clock of the test's own: the rests after failures, their
// growth and its end, their notices, and the download time of a frame.
#include "TileServicePacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "ofUtils.h"

namespace {

std::string restNotice(const std::string& seconds) {
    return "[notice ] Tile downloads rest for " + seconds +
           " s after a transfer that timed out or whose connection failed; the tiles still missing are asked for "
           "after the rest\n";
}

class TileServicePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ofSetElapsedTimeMillisSource([this] { return now; });
    }
    void TearDown() override { ofSetElapsedTimeMillisSource({}); }

    // A download that starts now in `frame`, lasts `millis` and ends so; false when it may not start.
    bool download(uint64_t frame, uint64_t millis, ofHttpOutcome outcome) {
        if (!pacing.mayStart(frame)) return false;
        now += millis;
        pacing.ended(outcome);
        return true;
    }

    uint64_t now = 5000;  // ms
    uint64_t frame = 1;
    TileServicePacing pacing;
};

// While the service keeps failing by time or by its connection, each rest is twice the one
// before, up to 2 minutes; an answer, whatever its status, brings the next one back to 10 s.
// No download starts before a rest's last millisecond has passed, whatever the frame.
TEST_F(TileServicePacingTest, RestsGrowWhileTheServiceFailsAndAnAnswerEndsTheGrowth) {
    const struct {
        ofHttpOutcome outcome;
        const char* rest;  // the notice's seconds; empty: no rest
        uint64_t restMillis;
    } steps[] = {
        {ofHttpOutcome::TimedOut, "10", 10000},
        {ofHttpOutcome::ConnectionFailed, "20", 20000},
        {ofHttpOutcome::TimedOut, "40", 40000},
        {ofHttpOutcome::TimedOut, "80", 80000},
        {ofHttpOutcome::ConnectionFailed, "120", 120000},
        {ofHttpOutcome::TimedOut, "120", 120000},
        {ofHttpOutcome::Completed, "", 0},  // a 404 as much as a tile
        {ofHttpOutcome::TimedOut, "10", 10000},
        {ofHttpOutcome::TimedOut, "20", 20000},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rest);
        LogCapture log;
        ASSERT_TRUE(download(++frame, 3000, step.outcome));
        EXPECT_EQ(log.standardOutput(), *step.rest ? restNotice(step.rest) : "");
        if (step.restMillis == 0) continue;
        now += step.restMillis - 1;
        EXPECT_FALSE(pacing.mayStart(frame));
        EXPECT_FALSE(pacing.mayStart(++frame));
        ++now;
    }
}

// A certificate refused or an answer too large is about that answer: no rest, and a rest grown
// before still grows at the next failure.
TEST_F(TileServicePacingTest, OtherFailuresNeitherRestNorEndTheGrowth) {
    LogCapture log;
    ASSERT_TRUE(download(frame, 3000, ofHttpOutcome::TimedOut));
    now += 10000;
    for (const ofHttpOutcome outcome : {ofHttpOutcome::TooLarge, ofHttpOutcome::OtherFailure})
        EXPECT_TRUE(download(++frame, 20, outcome));
    EXPECT_TRUE(pacing.mayStart(++frame));
    pacing.ended(ofHttpOutcome::TimedOut);
    EXPECT_EQ(log.standardOutput(), restNotice("10") + restNotice("20"));
}

// Once a frame's downloads have taken 100 ms no new one starts in it; the next frame starts
// afresh. Only the downloads count, not the time the frame spends between them.
TEST_F(TileServicePacingTest, FrameStartsNoDownloadOnceItsDownloadsTook100Ms) {
    const struct {
        const char* name;
        std::vector<uint64_t> millis;  // the downloads the frame makes
    } cases[] = {
        {"short ones up to the budget", {40, 40, 19}},
        {"short ones past the budget", {40, 40, 20}},
        {"one slow one", {1000}},
        {"one of the budget", {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++frame;
        uint64_t spent = 0;
        for (const uint64_t millis : c.millis) {
            ASSERT_TRUE(download(frame, millis, ofHttpOutcome::Completed));
            spent += millis;
            now += 500;  // a stored tile read, a decode: no download
        }
        const bool another = pacing.mayStart(frame);
        EXPECT_EQ(another, spent < 100);
        if (another) pacing.ended(ofHttpOutcome::Completed);
        EXPECT_TRUE(pacing.mayStart(++frame));
        pacing.ended(ofHttpOutcome::Completed);
    }
}

}  // namespace
