/*
 * Measures how two renderings differ while setting apart pixels near contrast steps, where
 * multisampling or filtering can shift colour. Both public functions first build the same
 * near-edge mask from both frames, then grade each pixel by its largest channel difference against
 * the tolerance: compareFrames counts and averages, and differencePicture paints the result. The
 * mask comes from both frames, so an edge drawn in only one of them still excuses its
 * neighbourhood.
 */
#include "FrameComparison.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The largest of the three channel differences, so a shift in a single channel counts in full; the
// subtraction is done in int, giving 0 to 255.
int channelDifference(const ofPixels& a, const ofPixels& b, int x, int y) {
    ofColor p = a.getColor(x, y), q = b.getColor(x, y);
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// Pixels within `reach` of a contrast step in either frame.
std::vector<bool> nearEdges(const ofPixels& a, const ofPixels& b, int reach, int edgeContrast) {
    const int w = a.getWidth(), h = a.getHeight();
    std::vector<bool> edge(static_cast<size_t>(w) * h, false), near(edge.size(), false);
    auto step = [edgeContrast](const ofPixels& f, int x0, int y0, int x1, int y1) {
        ofColor p = f.getColor(x0, y0), q = f.getColor(x1, y1);
        return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > edgeContrast;
    };
    for (const ofPixels* f : {&a, &b})
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + 1 < w && step(*f, x, y, x + 1, y)) || (y + 1 < h && step(*f, x, y, x, y + 1)))
                    edge[static_cast<size_t>(y) * w + x] = true;
    // Widens each edge pixel into a square that reaches one pixel further right and down: a step
    // lies between a pixel and its right or lower neighbour, so the extra pixel covers that
    // neighbour too. With reach 2, an edge at x = 10 marks x = 8 to 13.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!edge[static_cast<size_t>(y) * w + x]) continue;
            for (int yy = std::max(0, y - reach); yy <= std::min(h - 1, y + reach + 1); ++yy)
                for (int xx = std::max(0, x - reach); xx <= std::min(w - 1, x + reach + 1); ++xx)
                    near[static_cast<size_t>(yy) * w + xx] = true;
        }
    return near;
}

}  // namespace

FrameComparison compareFrames(const ofPixels& a, const ofPixels& b, int tolerance, int reach, int edgeContrast) {
    FrameComparison result;
    // Frames of different sizes: every pixel of the larger one counts as differing away from
    // edges, with the worst possible difference, so the result reads as a full mismatch.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
        result.awayFromEdges = static_cast<size_t>(std::max(a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight()));
        result.largest = 255;
        return result;
    }
    std::vector<bool> near = nearEdges(a, b, reach, edgeContrast);
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            int d = channelDifference(a, b, x, y);
            result.largest = std::max(result.largest, d);
            bool edge = near[static_cast<size_t>(y) * a.getWidth() + x];
            // The mean covers every near-edge pixel, including those within tolerance, so it shows
            // how far the edges moved overall rather than only the failures.
            if (edge) {
                ++result.edgePixels;
                sum += d;
            }
            if (d <= tolerance) continue;
            ++(edge ? result.alongEdges : result.awayFromEdges);
        }
    result.meanAlongEdges = result.edgePixels ? sum / static_cast<double>(result.edgePixels) : 0;
    return result;
}

ofPixels differencePicture(const ofPixels& a, const ofPixels& b, int tolerance, int reach, int edgeContrast) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return {};
    std::vector<bool> near = nearEdges(a, b, reach, edgeContrast);
    ofPixels out(a.getWidth(), a.getHeight(), 3);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            int d = channelDifference(a, b, x, y);
            ofColor c = a.getColor(x, y);
            // Pixels within tolerance show the first frame at a quarter of its brightness, so the
            // marked pixels stand out against the picture's shapes.
            ofColor shown(c.r / 4, c.g / 4, c.b / 4);
            if (d > tolerance)
                shown = near[static_cast<size_t>(y) * a.getWidth() + x] ? ofColor(255, 255, 0) : ofColor(255, 0, 0);
            // Writes the bytes directly, three per pixel in row-major order, which is the layout
            // this offset assumes for a three-channel ofPixels.
            uint8_t* at = out.getData() + (static_cast<size_t>(y) * out.getWidth() + x) * 3;
            at[0] = shown.r;
            at[1] = shown.g;
            at[2] = shown.b;
        }
    return out;
}
