/*
 * Gives typed access to the settings document. Every getter reads a key's raw text through get and
 * converts it, either with the openFrameworks ofTo functions or with the local vector and colour
 * parsers. Every setter formats its value into the text those getters read back and stores it
 * through document[section][key]. load and save hand the whole document to IniFile.
 */
#include "IniConfig.h"

#include <sstream>

#include "IniFile.h"
#include "ofUtils.h"

namespace {

// Components start at 0; each is read as a float, then exactly two characters (", ") are
// skipped. Once a component fails the stream stays failed, so the rest stay 0 too.
template <int Count>
glm::vec<Count, float> readVector(const std::string& text) {
    // Example: "1.5, 2" read as a vec3 gives (1.5, 2, 0); "1,2" read as a vec2 gives (1, 0),
    // because the two skipped characters swallow the 2.
    glm::vec<Count, float> result(0.0f);
    std::istringstream in(text);
    for (int i = 0; i < Count; ++i) {
        if (i > 0) in.ignore(2);
        float component = 0;
        if (in >> component) result[i] = component;
    }
    return result;
}

template <int Count>
std::string writeVector(const glm::vec<Count, float>& value) {
    std::string text;
    for (int i = 0; i < Count; ++i) {
        if (i > 0) text += ", ";
        // Joined by ", ", exactly the two characters readVector skips between components.
        text += ofToString(value[i]);
    }
    return text;
}

// Starts opaque white; a channel that cannot be read keeps 255, and so do those after it.
ofColor readColor(const std::string& text) {
    ofColor color;
    unsigned char* channels[] = {&color.r, &color.g, &color.b, &color.a};
    std::istringstream in(text);
    for (unsigned char* channel : channels) {
        int number = 0;
        // Example: "10, 20, 30" gives (10, 20, 30, 255); "300" stores 44 in red and leaves the
        // others at 255.
        if (!(in >> number)) break;
        *channel = static_cast<unsigned char>(number);  // modulo 256
        // Only the comma is skipped here; >> skips the following space itself, so "10,20" and "10,
        // 20" both parse.
        in.ignore(1);
    }
    return color;
}

}  // namespace

bool IniConfig::load(std::string path) { return IniFile(std::move(path)).read(document); }

bool IniConfig::save(std::string path, bool pretty, bool regenerate) const {
    const IniFile file(std::move(path));
    return regenerate ? file.generate(document, pretty) : file.write(document, pretty);
}

std::string IniConfig::get(std::string section, std::string key) const {
    const IniSection* found = document.find(std::move(section));
    // A missing section gives an empty string, which getInt and getFloat turn into 0, getBool into
    // false, readVector into a zero vector and readColor into opaque white.
    return found ? found->get(std::move(key)) : std::string();
}

bool IniConfig::getBool(std::string section, std::string key) const {
    return ofToBool(get(std::move(section), std::move(key)));
}

int IniConfig::getInt(std::string section, std::string key) const {
    return ofToInt(get(std::move(section), std::move(key)));
}

float IniConfig::getFloat(std::string section, std::string key) const {
    return ofToFloat(get(std::move(section), std::move(key)));
}

glm::vec2 IniConfig::getVec2(std::string section, std::string key) const {
    return readVector<2>(get(std::move(section), std::move(key)));
}

glm::vec3 IniConfig::getVec3(std::string section, std::string key) const {
    return readVector<3>(get(std::move(section), std::move(key)));
}

glm::vec4 IniConfig::getVec4(std::string section, std::string key) const {
    return readVector<4>(get(std::move(section), std::move(key)));
}

ofColor IniConfig::getColor(std::string section, std::string key) const {
    return readColor(get(std::move(section), std::move(key)));
}

void IniConfig::set(std::string section, std::string key, std::string value) {
    document[std::move(section)][std::move(key)] = std::move(value);
}

void IniConfig::setBool(std::string section, std::string key, bool value) {
    set(std::move(section), std::move(key), value ? "true" : "false");
}

void IniConfig::setInt(std::string section, std::string key, int value) {
    set(std::move(section), std::move(key), ofToString(value));
}

void IniConfig::setFloat(std::string section, std::string key, float value) {
    set(std::move(section), std::move(key), ofToString(value));
}

void IniConfig::setVec2(std::string section, std::string key, const glm::vec2& value) {
    set(std::move(section), std::move(key), writeVector<2>(value));
}

void IniConfig::setVec3(std::string section, std::string key, const glm::vec3& value) {
    set(std::move(section), std::move(key), writeVector<3>(value));
}

void IniConfig::setVec4(std::string section, std::string key, const glm::vec4& value) {
    set(std::move(section), std::move(key), writeVector<4>(value));
}

void IniConfig::setColor(std::string section, std::string key, const ofColor& value) {
    // Channels go out as integers 0 to 255 separated by ", ", the form readColor parses; int()
    // keeps them from printing as characters.
    const std::string text = ofToString(int(value.r)) + ", " + ofToString(int(value.g)) + ", " +
                             ofToString(int(value.b)) + ", " + ofToString(int(value.a));
    set(std::move(section), std::move(key), text);
}

bool IniConfig::containsSection(std::string section) const {
    return document.has(std::move(section));
}

bool IniConfig::has(std::string section, std::string key) const {
    const IniSection* found = document.find(std::move(section));
    // Unlike get, this tells a key stored with empty text from a missing one.
    return found && found->has(std::move(key));
}
