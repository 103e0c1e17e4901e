// scaledBy: a window length times a layout fraction, as the tab bar and the DATA page place
// their boxes. The product is formed in double and rounded to float once, so an edge is the
// float nearest to fraction × length: 0.96 × 1080 gives 1036.80005, where the float product
// 0.96f × 1080 gives 1036.79993. Every box placed at the same fraction of the window thus
// gets the same float for it, whichever file computes it (the tab bar's height and the top of
// the DATA page's frame are both 0.04 × H).
#pragma once

inline float scaledBy(double fraction, double length) { return static_cast<float>(fraction * length); }
