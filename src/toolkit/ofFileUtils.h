// The data folder, files and folders.
//
// The data folder is "data/" beside the running executable, found from the executable's own
// path, so relative paths resolve the same from any working directory. Tests may point it
// elsewhere with ofSetDataPathRoot.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An absolute path: a relative path is taken against the data folder, an absolute one is kept.
std::string ofToDataPath(const std::string& path);
// The data folder as an absolute path with a trailing "/".
std::string ofGetDataPathRoot();
void ofSetDataPathRoot(const std::string& folder);

// Bytes read from or written to a file.
class ofBuffer {
public:
    ofBuffer() = default;
    ofBuffer(const char* data, size_t size);
    explicit ofBuffer(std::string text);

    const char* getData() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    std::string getText() const { return bytes; }
    void set(const char* data, size_t size);

private:
    std::string bytes;
};

// The whole file; an empty buffer when it cannot be read. Paths resolve against the data folder.
ofBuffer ofBufferFromFile(const std::string& path);
// Writes the bytes, replacing the file; false (and a logged error) when that fails.
bool ofBufferToFile(const std::string& path, const ofBuffer& buffer);

// One path in the file system. Relative paths resolve against the data folder.
class ofFile {
public:
    ofFile() = default;
    explicit ofFile(const std::string& path);

    bool exists() const;
    bool isDirectory() const;
    bool isFile() const;             // a regular file
    std::string path() const;        // the resolved path
    std::string getFileName() const; // the last component

    static bool doesFileExist(const std::string& path);

private:
    std::string resolved;
};

// A folder and its entries.
class ofDirectory {
public:
    ofDirectory() = default;
    explicit ofDirectory(const std::string& path);

    bool exists() const;
    // Reads the entries in the order the file system lists them; returns their count
    // (0, with a logged error, when the folder cannot be read).
    size_t listDir();
    size_t size() const { return entries.size(); }
    const ofFile& getFile(size_t i) const { return entries[i]; }
    std::vector<ofFile>::const_iterator begin() const { return entries.begin(); }
    std::vector<ofFile>::const_iterator end() const { return entries.end(); }
    std::string path() const { return resolved; }

    static bool doesDirectoryExist(const std::string& path);
    // Creates the folder, with its missing parents when recursive; true when it exists afterwards.
    static bool createDirectory(const std::string& path, bool recursive = true);

private:
    std::string resolved;
    std::vector<ofFile> entries;
};
