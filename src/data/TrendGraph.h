// TrendGraph: a scrolling line graph of the recent history of one float value, drawn into a
// rectangle given at every draw (window pixels, y down).
//
// Samples are pushed with update(v), or pulled from a watched float with update(NaN), which
// draw() does by itself when auto-update is on, so a graph drawn once per frame advances one
// sample per frame. A draw shows, in this order: the background, the grid, the caption, the
// bounds of the vertical range, the guide lines, and the value line (with, when smoothing is
// on, the dimmed raw line under the exponentially smoothed one), optionally mirrored and
// clipped to the rectangle. Nothing it sets (colour, fill, line width, transform, scissor)
// outlives the draw.
//
// Cases the widget settles itself: a range of no height draws the lines flat half-way up the
// plot; a sample count below 1 is held at 1; a grid spacing below one pixel draws no grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SampleHistory.h"
#include "ofMain.h"

class TrendGraph {
public:
    // Which bounds the graph uses: Fixed both set by hand, FixedLow the lower one set by hand
    // and the upper one from the data, Automatic both from the data.
    enum RangeMode { Fixed = 0, FixedLow = 1, Automatic = 2 };

    // source: the watched value, read by update(NaN); not owned, and must outlive the graph
    // (none: nullptr). samplesKept is truncated toward zero and held at 1 or more.
    TrendGraph(const float* source, std::string caption, float samplesKept, bool autoUpdate);

    // One sample; NaN takes the watched value instead, or is stored as NaN without one.
    void update(float v);
    void draw(float x, float y, float w, float h);
    void draw(float x, float y);  // 160 x 120
    void draw(int x, int y);
    // Empties both histories and restarts the update count and the automatic range (-1..1).
    void reset();

    void setRange(float low, float high);
    void setLowerBound(float low);
    void setAutoRange();
    float getRangeLow() const;
    float getRangeHigh() const;
    // On: every recomputation takes the history's extremes outright; off: it only narrows.
    void setRangeFollowsData(bool follows);

    void addGuide(float value, const ofColor& color);
    void clearGuides();
    void setShowGuideLabels(bool show);

    // Held at 1 or more; the histories are cut down at the next update.
    void setMaxSamples(int samples);
    // Decimals of the bound and guide texts, held within 0 to 15.
    void setPrecision(int decimals);
    void setColor(const ofColor& color);
    ofColor getColor() const;
    void setBackgroundColor(const ofColor& color);
    void setShowGrid(bool show);
    void setGridColor(const ofColor& color);
    // Pixels; the grid is rebuilt only when the rectangle changes or the grid is empty.
    void setGridSpacing(float spacing);
    void setShowRangeLabels(bool show);
    // On: the top 12 pixels of the rectangle stay free of the value lines.
    void setLabelMargin(bool margin);
    // Every n-th sample becomes a vertex; held at 1 or more.
    void setSampleStep(int n);
    void setLineWidth(float width);
    void setShowBackground(bool show);
    void setShowCaption(bool show);
    // On: the newest sample on the left, the trace scrolling to the right.
    void setMirrored(bool mirrored);
    float getDataLow() const { return dataLow; }
    float getDataHigh() const { return dataHigh; }
    void setShowSmoothed(bool show);
    // Weight of the newest sample in the smoothed value; not limited.
    void setSmoothingFactor(float factor);
    void setClipToRect(bool clip);
    const SampleHistory& getValues() const { return values; }
    const SampleHistory& getSmoothedValues() const { return smoothedValues; }
    std::string getCaption() const { return caption; }
    void setCaption(const std::string& text);

private:
    void rebuildGrid(float x, float y, float w, float h);
    void rebuildLine(ofVboMesh& mesh, const SampleHistory& history) const;
    void recomputeRange();

    void drawRangeLabels(float x, float y, float h, float plotLow, float plotHigh) const;
    void drawGuides(float x, float y, float w, float h, float plotLow, float plotHigh) const;
    void drawLines(float x, float y, float w, float h, float plotLow, float plotHigh, bool rebuild);
    std::string fixedText(float value) const;

    std::string caption;
    const float* source = nullptr;
    SampleHistory values;          // oldest first
    SampleHistory smoothedValues;  // oldest first; filled only while showSmoothed
    std::vector<float> guideValues;
    bool showGuideLabels = false;
    std::vector<ofColor> guideColors;  // same index as guideValues
    float dataLow = -1, dataHigh = 1;  // automatic range
    float manualLow = 0, manualHigh = 0;
    RangeMode rangeMode = Automatic;
    bool showBackground = true;
    bool autoUpdate = false;
    bool showRangeLabels = true;
    bool labelMargin = true;
    bool showGrid = true;
    bool rangeFollowsData = false;
    bool mirrored = false;
    bool showCaption = true;
    bool clipToRect = false;
    int maxSamples = 1;
    int precision = 2;
    uint32_t updateCount = 0;  // update calls since construction or reset; wraps
    ofColor lineColor{255, 0, 0, 255};
    ofColor backgroundColor{0, 0, 0, 255};
    ofColor gridColor{255, 255, 255, 16};
    int sampleStep = 1;
    float lineWidth = 1;     // pixels
    float gridSpacing = 40;  // pixels
    bool showSmoothed = false;
    float smoothedValue = 0;
    float smoothingFactor = 0.1f;
    bool needsRebuild = true;
    ofVboMesh gridMesh;      // separate segments, window pixels of lastRect
    ofVboMesh valueMesh;     // line strip of (sample index, value)
    ofVboMesh smoothedMesh;  // line strip of (sample index, smoothed value)
    ofRectangle lastRect;    // window pixels
};
