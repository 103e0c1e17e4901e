/*
 * Paces tile downloads for the whole process. mayStart refuses during a rest or once the frame's
 * budget is spent, and otherwise stamps the start time. ended adds the elapsed time to the frame
 * and starts a rest after a timeout or a failed connection. beginRest doubles the next rest, up to
 * the cap.
 */
#include "TileServicePacing.h"

#include <algorithm>

#include "ofLog.h"
#include "ofUtils.h"

namespace {

bool failedByTimeOrConnection(ofHttpOutcome outcome) {
    return outcome == ofHttpOutcome::TimedOut || outcome == ofHttpOutcome::ConnectionFailed;
}

}  // namespace

TileServicePacing::TileServicePacing() : TileServicePacing(Limits{}) {}

TileServicePacing::TileServicePacing(Limits limits) : limits(limits), nextRestMillis(limits.firstRestMillis) {}

bool TileServicePacing::mayStart(uint64_t frame) {
    const uint64_t now = ofGetElapsedTimeMillis();
    if (now < restEndsAt) return false;
    if (frame != budgetFrame) {
        budgetFrame = frame;
        spentMillis = 0;
    }
    if (spentMillis >= limits.frameBudgetMillis) return false;
    downloadStartedAt = now;
    return true;
}

void TileServicePacing::ended(ofHttpOutcome outcome) {
    const uint64_t now = ofGetElapsedTimeMillis();
    // value_or(now) makes an ended() with no running download add nothing to the frame's time.
    spentMillis += now - downloadStartedAt.value_or(now);
    downloadStartedAt.reset();
    // Only a completed transfer shortens the next rest again; other failures leave both the rest
    // and its length unchanged.
    if (outcome == ofHttpOutcome::Completed) nextRestMillis = limits.firstRestMillis;
    if (failedByTimeOrConnection(outcome)) beginRest(now);
}

void TileServicePacing::beginRest(uint64_t now) {
    restEndsAt = now + nextRestMillis;
    ofLogNotice() << "Tile downloads rest for " << ofToString(static_cast<double>(nextRestMillis) / 1000)
                  << " s after a transfer that timed out or whose connection failed; the tiles still missing are "
                     "asked for after the rest";
    // With the default limits, successive rests last 10, 20, 40, 80 and 120 s, and then stay at
    // 120 s.
    nextRestMillis = std::min(2 * nextRestMillis, limits.longestRestMillis);
}

TileServicePacing& tileServicePacing() {
    static TileServicePacing pacing;
    return pacing;
}

// Assigning a whole new object drops any rest, budget or running download that was in progress.
void resetTileServicePacing(TileServicePacing::Limits limits) { tileServicePacing() = TileServicePacing(limits); }
