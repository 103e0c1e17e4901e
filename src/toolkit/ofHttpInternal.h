// Toolkit-internal knobs of the HTTP client, for tests that meet a silent server and must not
// wait the full public timeouts. The application never calls these.
#pragma once

namespace ofHttpInternal {

// Connect and whole-transfer timeouts, in milliseconds, for every later ofLoadURL call.
// Values of 0 or less are ignored (curl would read 0 as "no timeout").
void setTimeouts(long connectMillis, long totalMillis);
// The stall limit for every later ofLoadURL call: a transfer that receives fewer than
// bytesPerSecond a second over `seconds` (whole seconds) ends as timed out. Values of 0 or less
// are ignored.
void setStallLimit(long bytesPerSecond, long seconds);
// Back to the public defaults: 5000 ms to connect, 15000 ms for the whole transfer, and a stall
// of less than 1024 bytes a second for 3 s.
void restoreDefaultTimeouts();

}  // namespace ofHttpInternal
