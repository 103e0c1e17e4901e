// Everything the application uses of the toolkit.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofFileUtils.h"
#include "ofGraphics.h"
#include "ofHttp.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofPath.h"
#include "ofRectangle.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"
#include "ofVboMesh.h"
#include "ofVec2f.h"
