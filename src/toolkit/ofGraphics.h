// Two-dimensional drawing in window pixels: origin at the top-left corner, y down, rotations
// in degrees, positive clockwise on the screen.
//
// The front end keeps the transform stack and the style (colour, fill mode, line width) and
// the circle resolution, resolves every shape to target pixels and hands it to the current
// renderer (ofRenderer.h).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "ofColor.h"
#include "ofRectangle.h"

struct ofStyle {
    ofColor color = ofColor::white;
    bool filled = true;
    float lineWidth = 1;
};

// Background: setting it also clears the window to it.
void ofBackground(int grey, int alpha = 255);
void ofBackground(int r, int g, int b, int alpha = 255);
void ofBackground(const ofColor& color);
ofColor ofGetBackgroundColor();
// Clears the current target (window, layer or mask) to a colour; the background colour stays.
void ofClear(float r, float g, float b, float a = 0);
void ofClear(float grey, float a = 0);

void ofSetColor(int grey);
void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(const ofColor& color);
void ofSetColor(const ofColor& color, int alpha);
void ofFill();
void ofNoFill();
void ofSetLineWidth(float width);
const ofStyle& ofGetStyle();
// At most 32 nested pushes; a deeper push is ignored with a logged error.
void ofPushStyle();
void ofPopStyle();

void ofSetCircleResolution(int resolution);
int ofGetCircleResolution();

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofTranslate(const glm::vec2& offset);
void ofTranslate(const glm::vec3& offset);
void ofRotateDeg(float degrees);  // about the screen normal, clockwise on screen for positive
void ofScale(float x, float y, float z = 1);
const glm::mat4& ofGetCurrentMatrix();

void ofDrawLine(float x1, float y1, float x2, float y2);
void ofDrawRectangle(float x, float y, float w, float h);
void ofDrawRectangle(const ofRectangle& rect);
void ofDrawRectRounded(float x, float y, float w, float h, float radius);
void ofDrawRectRounded(const ofRectangle& rect, float radius);
void ofDrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofDrawCircle(float x, float y, float radius);

// A polygon from the vertices given between begin and end; filled polygons may be concave.
void ofBeginShape();
void ofVertex(float x, float y);
void ofVertex(const glm::vec3& point);
void ofEndShape(bool close = false);

// The built-in fixed-width bitmap font: 8 pixels per character, (x, y) the start of the baseline.
void ofDrawBitmapString(const std::string& text, float x, float y);

// Multisampling on or off (drawing state of the window).
void ofEnableAntiAliasing();
void ofDisableAntiAliasing();
void ofEnableSmoothing();
void ofDisableSmoothing();
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();

// A scissor box in window coordinates with the origin at the bottom-left corner, as OpenGL
// counts them; ofEndScissor turns it off.
void ofBeginScissor(int x, int y, int w, int h);
void ofEndScissor();
// Height in pixels of the buffer drawn into now.
int ofGetViewportHeight();
