// Generated map tiles for tests, screenshots and benchmarks: no satellite imagery is to be had
// here, so each tile is one colour (picked from its numbers), optionally with "zoom/x/y"
// written across it in black, stored as a JPEG.
#pragma once

#include <string>

#include "ofColor.h"
#include "ofImage.h"

// A colour for the tile (x, y) that differs clearly from its neighbours' in the 4 × 4 window.
ofColor tileColour(int x, int y);

// Writes a size × size JPEG of one colour to the path (absolute, or relative to the data
// folder), with "zoom/x/y" written on it when `label` is not empty. False when it failed.
bool writeTileImage(const std::string& path, const ofColor& colour, int size, const std::string& label = "");

// "mapTiles/<zoom>/<x>/<y>.jpg" of the data folder, its folders made, coloured by tileColour
// and labelled with its numbers.
bool writeGeneratedTile(int zoom, int x, int y, int size = 512);

// The JPEG bytes of a one-coloured image (through a temporary file), with `label` written on it
// when not empty (a labelled tile has enough detail that a cut through its bytes falls in the
// pixel data, not in the tables before it).
std::string tileJpegBytes(const ofColor& colour, int size, const std::string& label = "");

// Paints RGB (or RGBA) pixels of any size with gradients and grain that differ with `seed`: detail of the
// kind a satellite image gives the decoder, where a one-coloured tile would give it nothing.
void paintTexturedTile(ofPixels& pixels, int seed);
