// Placeholder until the FreeType loader lands.
#include "ofTrueTypeFont.h"

#include "ofGlyphAtlas.h"
#include "ofGraphicsState.h"
#include "ofLog.h"

bool ofTrueTypeFont::load(const std::string&, int, bool, bool, bool, float, int) { return false; }
bool ofTrueTypeFont::isLoaded() const { return atlas != nullptr; }
int ofTrueTypeFont::getSize() const { return atlas ? atlas->size : 0; }
void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!atlas) {
        ofLogError("ofTrueTypeFont") << "drawString(): font not allocated";
        return;
    }
    ofSubmitText(ofPrimitiveKind::Text, atlas, text, x, y);
}
ofRectangle ofTrueTypeFont::getStringBoundingBox(const std::string& text, float x, float y) const {
    if (!atlas) return {x, y, 0, 0};
    return ofTextBounds(*atlas, text, x, y);
}
float ofTrueTypeFont::stringWidth(const std::string& text) const { return getStringBoundingBox(text, 0, 0).width; }
float ofTrueTypeFont::stringHeight(const std::string& text) const { return getStringBoundingBox(text, 0, 0).height; }
