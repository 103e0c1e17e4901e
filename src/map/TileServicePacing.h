// TileServicePacing: when a map view may start a tile download. One for the whole process: the
// MAP page's view and the PFD page's minimap ask the same service, both on the drawing thread.
//
// A download holds the frame that makes it: meanwhile the instruments stand still and Escape is
// not read. Two rules keep those waits short, whatever the service does:
// - A rest after a transfer that timed out (a stall included) or whose connection failed: for a
//   while no download starts, as the next would most likely cost the frame the same wait. The
//   first rest is 10 s; while the service keeps failing each next one is twice as long, up to
//   2 minutes; a completed transfer (an answer, whatever its status) brings the next back to
//   10 s. A notice says, each time one begins, how long it lasts. Other failures (a certificate
//   refused, an answer too large) are about that one answer, and change nothing here.
// - A budget per frame: once the downloads of one frame have taken 100 ms, no new one starts in
//   that frame. A download is counted from its request until its answer is checked and stored.
// A tile that may not be downloaded now stays missing, not tried, and is asked for again on a
// later frame. Reading a stored tile file is no download, and is never held back.
//
// Time is the toolkit's ofGetElapsedTimeMillis (tests give it a source of their own); frames are
// the numbers the caller passes (ofGetFrameNum).
#pragma once

#include <cstdint>
#include <optional>

#include "ofHttp.h"

class TileServicePacing {
public:
    struct Limits {
        uint64_t firstRestMillis = 10000;     // the first rest, and the one after a failure that follows an answer
        uint64_t longestRestMillis = 120000;  // what doubling rests grow to at most
        uint64_t frameBudgetMillis = 100;     // download time after which a frame starts no more
    };

    TileServicePacing();  // the limits above
    explicit TileServicePacing(Limits limits);

    // Whether a download may start now, in frame `frame`. When it may, its time counts against
    // that frame from now until ended().
    bool mayStart(uint64_t frame);
    // The download that mayStart allowed is over, its transfer having ended so.
    void ended(ofHttpOutcome outcome);

private:
    void beginRest(uint64_t now);

    Limits limits;
    uint64_t restEndsAt = 0;                    // ms; no download starts before it
    uint64_t nextRestMillis;                    // the length of the next rest
    uint64_t budgetFrame = 0;                   // the frame whose download time spentMillis is
    uint64_t spentMillis = 0;                   // download time of budgetFrame so far
    std::optional<uint64_t> downloadStartedAt;  // ms; while a download that mayStart allowed runs
};

// The pacing of every download of the process.
TileServicePacing& tileServicePacing();
// A fresh pacing with these limits, as at a new start: for tests, which must not wait minutes.
void resetTileServicePacing(TileServicePacing::Limits limits = {});
