// OrderedMap: a dictionary from a name to a value that remembers the order in which names were
// first added. The settings file is written back in that order, so a document read from a file
// and written again keeps its sections and keys where the user put them.
//
// Every name is normalised (blanks trimmed from both ends, letters A to Z lowered) before it is
// looked up or stored, so lookups ignore surrounding blanks and ASCII letter case. Entries are
// only ever appended; a position, once given, never changes. Only clear() removes entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Trims blanks from both ends and lowers A to Z in place (defined in IniDocument.cpp).
void normaliseIniName(std::string& name);

template <class Value>
class OrderedMap {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using iterator = typename std::vector<Entry>::iterator;

    // The value stored under the name, appended empty when missing. The reference stays valid
    // until the next append.
    Value& operator[](std::string name) {
        normaliseIniName(name);
        auto found = index.find(name);
        const uint64_t position = found != index.end() ? found->second : appendEmpty(name);
        return entries[position].second;
    }

    // A copy of the value, or an empty value when the name is missing; adds nothing.
    Value get(std::string name) const {
        const Value* value = find(std::move(name));
        return value ? *value : Value();
    }

    bool has(std::string name) const { return find(std::move(name)) != nullptr; }

    // The stored value or null; adds nothing and copies nothing.
    const Value* find(std::string name) const {
        normaliseIniName(name);
        auto found = index.find(name);
        return found == index.end() ? nullptr : &entries[found->second].second;
    }

    // Appends (name, empty value); the name must already be normalised and new.
    uint64_t appendEmpty(const std::string& normalisedName) {
        const uint64_t position = entries.size();
        index[normalisedName] = position;
        entries.emplace_back(normalisedName, Value());
        return position;
    }

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

    void clear() {
        entries.clear();
        index.clear();
    }

    bool operator==(const OrderedMap& other) const { return entries == other.entries; }

private:
    std::unordered_map<std::string, uint64_t> index;  // name -> position in entries
    std::vector<Entry> entries;                       // in the order names were first added
};
