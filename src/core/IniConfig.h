// IniConfig: the settings document, a typed front on an IniDocument.
//
// Section and key names are trimmed and their letters A to Z lowered before every use, so
// lookups ignore surrounding blanks and ASCII letter case, and documents filled through `set`
// hold lower-case names. Values are texts, converted on every call; a missing section or key
// reads as the empty text, false, 0 or a vector of zeros. Reading never creates anything.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "IniDocument.h"
#include "ofColor.h"

class IniConfig {
public:
    IniConfig() = default;

    // Empties the document, then fills it from the file. False (document empty) when the path
    // is empty or the file cannot be opened; true otherwise, also for an empty file.
    bool load(std::string path);
    // regenerate: write the whole file from the document; otherwise merge the document into
    // the file at the path (or write it whole when there is none). pretty: " = " separators and
    // an empty line between sections. The writer's result.
    bool save(std::string path, bool pretty, bool regenerate) const;

    std::string get(std::string section, std::string key) const;
    bool getBool(std::string section, std::string key) const;
    int getInt(std::string section, std::string key) const;
    float getFloat(std::string section, std::string key) const;
    glm::vec2 getVec2(std::string section, std::string key) const;
    glm::vec3 getVec3(std::string section, std::string key) const;
    glm::vec4 getVec4(std::string section, std::string key) const;
    ofColor getColor(std::string section, std::string key) const;

    // A missing section is appended at the end, a missing key at the end of its section; an
    // existing key's value is replaced where it stands. The text is stored unchanged.
    void set(std::string section, std::string key, std::string value);
    void setBool(std::string section, std::string key, bool value);
    void setInt(std::string section, std::string key, int value);
    void setFloat(std::string section, std::string key, float value);
    void setVec2(std::string section, std::string key, const glm::vec2& value);
    void setVec3(std::string section, std::string key, const glm::vec3& value);
    void setVec4(std::string section, std::string key, const glm::vec4& value);
    void setColor(std::string section, std::string key, const ofColor& value);

    bool containsSection(std::string section) const;
    bool has(std::string section, std::string key) const;

    const IniDocument& getDocument() const { return document; }

private:
    IniDocument document;
};
