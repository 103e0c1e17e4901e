/*
 * Keeps a rolling history of one value, with an optional exponentially smoothed copy, and draws
 * both as line meshes in a rectangle with an optional background, grid, caption, range labels and
 * horizontal guides. update appends one sample and widens the tracked data bounds at once; it
 * narrows them only when an extreme sample falls out or every kRecomputeEvery updates. When
 * autoUpdate is set, draw first samples the source pointer, then rebuilds the line meshes if the
 * data or the rectangle changed, and maps sample index and value onto the rectangle with one
 * transform. The plotted range is chosen by getRangeLow and getRangeHigh from the fixed, fixed-low
 * or automatic mode.
 */
#include "TrendGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "TrendGraphGeometry.h"
#include "Truncate.h"

namespace {

constexpr int kRecomputeEvery = 60;     // updates between two narrowing passes of the range
constexpr float kLabelMarginPx = 12;    // band at the top kept free for the upper bound text
constexpr float kBitmapCharWidthPx = 8;  // the built-in font's advance

int atLeastOne(int n) { return std::max(1, n); }

bool sameRect(const ofRectangle& a, const ofRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// maxSamples is made an int by truncateToInt and kept at least 1. With a source, the data bounds
// start at 99% and 101% of its current value.
TrendGraph::TrendGraph(const float* source_, std::string caption_, float samplesKept, bool autoUpdate_)
    : caption(std::move(caption_)), source(source_), autoUpdate(autoUpdate_),
      maxSamples(atLeastOne(truncateToInt(samplesKept))) {
    if (source) {
        dataLow = static_cast<float>(0.99 * static_cast<double>(*source));
        dataHigh = static_cast<float>(1.01 * static_cast<double>(*source));
    }
    gridMesh.setMode(OF_PRIMITIVE_LINES);
    valueMesh.setMode(OF_PRIMITIVE_LINE_STRIP);
    smoothedMesh.setMode(OF_PRIMITIVE_LINE_STRIP);
    valueMesh.reserve(2 * static_cast<size_t>(maxSamples));
    // One more than kept: a sample is appended before the oldest is dropped.
    values.reserve(static_cast<size_t>(maxSamples) + 1);
}

// ---- samples ------------------------------------------------------------------------------

void TrendGraph::update(float v) {
    // Seeded from the argument, so a first sample pulled from the source starts from 0.
    if (updateCount == 0 && !std::isnan(v)) smoothedValue = v;
    ++updateCount;
    // NaN asks for a sample from the source. With no source the NaN itself is stored; it leaves
    // the bounds alone, because comparisons with NaN are false.
    if (std::isnan(v) && source) v = *source;
    if (v > dataHigh) dataHigh = v;
    if (v < dataLow) dataLow = v;
    values.push_back(v);
    if (showSmoothed) {
        // Exponential smoothing: with factor 0.1, a previous value of 0 and a sample of 10, the
        // smoothed value becomes 1.
        smoothedValue = v * smoothingFactor + smoothedValue * (1 - smoothingFactor);
        smoothedValues.push_back(smoothedValue);
    }

    bool droppedExtreme = false;
    // Usually one sample over the limit is dropped; after setMaxSamples lowers the limit, the loop
    // drops the whole excess at once.
    while (values.size() > static_cast<size_t>(maxSamples)) {
        const float oldest = values.front();
        // A dropped sample at or beyond a bound may be what set that bound, so the bounds are
        // recomputed from the samples that remain.
        if (oldest <= dataLow || oldest >= dataHigh) droppedExtreme = true;
        values.pop_front();
    }
    if (droppedExtreme || updateCount % kRecomputeEvery == 0) recomputeRange();
    if (showSmoothed)
        while (smoothedValues.size() > static_cast<size_t>(maxSamples)) smoothedValues.pop_front();
    needsRebuild = true;
}

// Scans the kept raw samples and skips NaN; an empty or all-NaN history gives -1 to 1.
void TrendGraph::recomputeRange() {
    float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        if (std::isnan(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi) {  // no number in the history
        lo = -1;
        hi = 1;
    }
    if (rangeFollowsData) {
        dataLow = lo;
        dataHigh = hi;
        return;
    }
    // Without rangeFollowsData the scan can only narrow the bounds: a low of -5 becomes -2 when -2
    // is the smallest kept sample.
    if (lo > dataLow) dataLow = lo;
    if (hi < dataHigh) dataHigh = hi;
}

// updateCount is back to 0, so the next non-NaN update sets smoothedValue again from that sample.
void TrendGraph::reset() {
    values.clear();
    smoothedValues.clear();
    updateCount = 0;
    dataLow = -1;
    dataHigh = 1;
}

// ---- drawing ------------------------------------------------------------------------------

void TrendGraph::draw(float x, float y) { draw(x, y, 160, 120); }
void TrendGraph::draw(int x, int y) { draw(static_cast<float>(x), static_cast<float>(y)); }

void TrendGraph::draw(float x, float y, float w, float h) {
    const ofRectangle r(x, y, w, h);
    const bool rectChanged = !sameRect(r, lastRect);
    // autoUpdate forces a rebuild on every draw, since each such draw adds a sample.
    const bool rebuild = rectChanged || autoUpdate || needsRebuild;
    if (rebuild) needsRebuild = false;
    // Taken before this draw's own sample: a widening sample moves the bounds from the next draw.
    const float plotLow = getRangeLow(), plotHigh = getRangeHigh();

    ofPushStyle();
    if (autoUpdate) update(std::numeric_limits<float>::quiet_NaN());
    const bool hasData = !values.empty();

    if (showBackground) {
        ofSetColor(backgroundColor);
        ofDrawRectangle(x, y, w, h);
    }
    if (showGrid) {
        // The grid depends only on the rectangle and the spacing, so it is rebuilt when the
        // rectangle moves or the mesh is empty; a change of spacing alone waits for one of those.
        if (rectChanged || gridMesh.getNumVertices() == 0) rebuildGrid(x, y, w, h);
        ofSetColor(gridColor);
        ofSetLineWidth(1);
        ofDisableAntiAliasing();  // one-pixel lines stay crisp and light
        gridMesh.draw();
        ofEnableAntiAliasing();
    }
    ofSetColor(lineColor);
    if (showCaption)
        ofDrawBitmapString(caption, x + w / 2 - kBitmapCharWidthPx / 2 * static_cast<float>(caption.size()), y + 15);
    if (showRangeLabels) drawRangeLabels(x, y, h, plotLow, plotHigh);
    drawGuides(x, y, w, h, plotLow, plotHigh);
    if (hasData) drawLines(x, y, w, h, plotLow, plotHigh, rebuild);
    ofPopStyle();
    lastRect = r;
}

std::string TrendGraph::fixedText(float value) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(value));
    return text;
}

void TrendGraph::drawRangeLabels(float x, float y, float h, float plotLow, float plotHigh) const {
    ofSetColor(85, 85, 85, 255);
    ofDrawBitmapString("+" + fixedText(plotHigh), x + 1, y + 15);
    ofDrawBitmapString(fixedText(plotLow), x + 1, y + h - 7);
}

// Guides use the whole height, not the plot height under the label margin.
void TrendGraph::drawGuides(float x, float y, float w, float h, float plotLow, float plotHigh) const {
    for (size_t i = 0; i < guideValues.size(); ++i) {
        const float g = guideValues[i];
        // Only guides strictly inside the plotted range are drawn.
        if (!(plotLow < g && g < plotHigh)) continue;
        const float m = ofClamp(ofMap(g, plotLow, plotHigh, 0, h), 0, h);
        const float gy = y + h - m;
        if (showGuideLabels) {
            ofSetColor(guideColors[i], 50);
            ofDrawBitmapString(fixedText(g), x + 10, gy + 10);
        }
        ofSetColor(guideColors[i], 64);
        ofDrawLine(x, gy, x + w, gy);
    }
}

void TrendGraph::drawLines(float x, float y, float w, float h, float plotLow, float plotHigh, bool rebuild) {
    ofNoFill();
    ofSetLineWidth(lineWidth);
    if (rebuild) {
        rebuildLine(valueMesh, values);
        if (showSmoothed) rebuildLine(smoothedMesh, smoothedValues);
    }
    // With smoothing on, the raw line is dimmed to a quarter of each channel, e.g. yellow
    // 255,255,0 becomes 63,63,0, and the smoothed line is drawn over it in full colour.
    if (showSmoothed)
        ofSetColor(static_cast<int>(lineColor.r * 0.25), static_cast<int>(lineColor.g * 0.25),
                   static_cast<int>(lineColor.b * 0.25), lineColor.a);
    else
        ofSetColor(lineColor);

    ofPushMatrix();
    if (clipToRect) {
        const ofScissorBox box = trendScissorBox(x, y, w, h, ofGetViewportHeight());
        ofBeginScissor(box.x, box.y, box.w, box.h);
    }
    // With the margin on, the line plots in a height reduced by kLabelMarginPx, which keeps it
    // clear of the upper bound text.
    const float plotHeight = labelMargin ? h - kLabelMarginPx : h;
    const TrendLineTransform t = trendLineTransform(x, y, w, h, plotHeight, maxSamples, plotLow, plotHigh, mirrored);
    // Vertices hold the sample index and the raw value, so this transform alone places them; a
    // change of range alone needs no mesh rebuild.
    ofTranslate(t.originX, t.originY);
    ofScale(t.scaleX, t.scaleY);
    ofTranslate(0, -t.valueAtOrigin);
    valueMesh.draw();
    if (showSmoothed) {
        ofSetColor(lineColor);
        smoothedMesh.draw();
    }
    if (clipToRect) ofEndScissor();
    ofPopMatrix();
}

void TrendGraph::rebuildGrid(float x, float y, float w, float h) {
    gridMesh.clear();
    gridMesh.setMode(OF_PRIMITIVE_LINES);
    const int s = truncateToInt(gridSpacing);
    // A spacing below 1 leaves the mesh empty, so draw tries to rebuild it on every frame.
    if (s < 1) return;  // no defined line count
    const float spacing = static_cast<float>(s);
    // Horizontal lines run from the top edge every spacing pixels: a spacing of 20 and a height of
    // 100 give lines at 0, 20, 40, 60 and 80.
    const int rows = truncateToInt(std::floor(h / spacing));
    for (int i = 0; i < rows; ++i) {
        const float gy = y + spacing * static_cast<float>(i);
        gridMesh.addVertex({x, gy, 0});
        gridMesh.addVertex({x + w, gy, 0});
    }
    const int columns = truncateToInt(std::floor(w / spacing));
    // Vertical lines are offset by half the spacing, rounded down: with a spacing of 25 the first
    // one is 12 px in.
    const double firstX = std::floor(spacing / 2);
    for (int j = 0; j < columns; ++j) {
        const float gx = static_cast<float>(static_cast<double>(x) + firstX + static_cast<double>(s) * j);
        gridMesh.addVertex({gx, y, 0});
        gridMesh.addVertex({gx, y + h, 0});
    }
}

// One vertex every sampleStep samples, at x = index and y = value: a step of 3 over 10 samples
// keeps indices 0, 3, 6 and 9.
void TrendGraph::rebuildLine(ofVboMesh& mesh, const SampleHistory& history) const {
    mesh.clear();
    for (size_t i = 0; i < history.size(); i += static_cast<size_t>(sampleStep))
        mesh.addVertex({static_cast<float>(i), history[i], 0});
}

// ---- settings -----------------------------------------------------------------------------

void TrendGraph::setRange(float low, float high) {
    rangeMode = Fixed;
    manualLow = low;
    manualHigh = high;
}

void TrendGraph::setLowerBound(float low) {
    rangeMode = FixedLow;
    manualLow = low;
}

void TrendGraph::setAutoRange() { rangeMode = Automatic; }

// Fixed takes both bounds from setRange, FixedLow takes only the lower one from setLowerBound, and
// Automatic takes both from the tracked data.
float TrendGraph::getRangeLow() const { return rangeMode == Automatic ? dataLow : manualLow; }
float TrendGraph::getRangeHigh() const { return rangeMode == Fixed ? manualHigh : dataHigh; }

void TrendGraph::setRangeFollowsData(bool follows) { rangeFollowsData = follows; }

// guideValues and guideColors are read by the same index in drawGuides, so each push to one needs
// a matching push to the other.
void TrendGraph::addGuide(float value, const ofColor& color) {
    guideValues.push_back(value);
    needsRebuild = true;
    guideColors.push_back(color);
}

void TrendGraph::clearGuides() {
    guideValues.clear();
    needsRebuild = true;
    guideColors.clear();
}

void TrendGraph::setShowGuideLabels(bool show) { showGuideLabels = show; }

// The history is not cut here; the next update drops the excess.
void TrendGraph::setMaxSamples(int samples) {
    maxSamples = atLeastOne(samples);
    values.reserve(static_cast<size_t>(maxSamples) + 1);
}

void TrendGraph::setPrecision(int decimals) {
    // Clamped to 0 to 15 decimals, e.g. 20 gives 15 and -2 gives 0.
    precision = static_cast<int>(ofClamp(static_cast<float>(decimals), 0, 15));
}

void TrendGraph::setColor(const ofColor& color) { lineColor = color; }
ofColor TrendGraph::getColor() const { return lineColor; }
void TrendGraph::setBackgroundColor(const ofColor& color) { backgroundColor = color; }
void TrendGraph::setShowGrid(bool show) { showGrid = show; }
void TrendGraph::setGridColor(const ofColor& color) { gridColor = color; }
void TrendGraph::setGridSpacing(float spacing) { gridSpacing = spacing; }
void TrendGraph::setShowRangeLabels(bool show) { showRangeLabels = show; }
void TrendGraph::setLabelMargin(bool margin) { labelMargin = margin; }
void TrendGraph::setSampleStep(int n) { sampleStep = atLeastOne(n); }
void TrendGraph::setLineWidth(float width) { lineWidth = width; }
void TrendGraph::setShowBackground(bool show) { showBackground = show; }
void TrendGraph::setShowCaption(bool show) { showCaption = show; }
void TrendGraph::setMirrored(bool mirror) { mirrored = mirror; }
void TrendGraph::setShowSmoothed(bool show) { showSmoothed = show; }
void TrendGraph::setSmoothingFactor(float factor) { smoothingFactor = factor; }
void TrendGraph::setClipToRect(bool clip) { clipToRect = clip; }
void TrendGraph::setCaption(const std::string& text) { caption = text; }
