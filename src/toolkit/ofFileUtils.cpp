/*
 * Resolves paths against a data folder found beside the executable, then reads, writes, tests and
 * lists files there. The data root is a function-local static. It is set on first use and replaced
 * by ofSetDataPathRoot. Every other entry point resolves its path through ofToDataPath, and ofFile
 * and ofDirectory keep the path resolved when they were built. Failures come back as return values
 * and logged errors, using error_code overloads and stdio so that nothing throws.
 */
#include "ofFileUtils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ofLog.h"

namespace fs = std::filesystem;

namespace {
std::string executableFolder() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running binary. When it cannot be read, the folder
    // falls back to the current working directory, so relative paths then follow the launch
    // folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string& dataRoot() {
    // Initialised once, on the first call from any function here. ofSetDataPathRoot assigns
    // through the returned reference.
    static std::string root = executableFolder() + "/data/";
    return root;
}
}  // namespace

std::string ofGetDataPathRoot() { return dataRoot(); }

void ofSetDataPathRoot(const std::string& folder) {
    std::error_code ec;
    std::string root = fs::absolute(folder, ec).string();
    if (ec) {
        ofLogError("ofSetDataPathRoot") << "cannot resolve " << folder << ": " << ec.message();
        return;
    }
    // Root and relative path are joined by plain concatenation, so the trailing slash is required:
    // "/tmp/d" becomes "/tmp/d/".
    if (root.empty() || root.back() != '/') root += '/';
    dataRoot() = root;
}

std::string ofToDataPath(const std::string& path) {
    // Only a leading '/' counts as absolute. An empty path yields the root itself.
    if (!path.empty() && path[0] == '/') return path;
    return dataRoot() + path;
}

ofBuffer::ofBuffer(const char* data, size_t size) : bytes(data, size) {}
ofBuffer::ofBuffer(std::string text) : bytes(std::move(text)) {}
void ofBuffer::set(const char* data, size_t size) { bytes.assign(data, size); }

// Read through stdio: a file stream's buffer throws when a read fails (a folder opens fine
// and then fails to read), and nothing here may throw.
ofBuffer ofBufferFromFile(const std::string& path) {
    std::FILE* file = std::fopen(ofToDataPath(path).c_str(), "rb");
    if (file == nullptr) return {};
    std::string bytes;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {};
    return ofBuffer(std::move(bytes));
}

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer) {
    std::string resolved = ofToDataPath(path);
    std::ofstream out(resolved, std::ios::binary | std::ios::trunc);
    // Each step runs only while the stream is good, so the single check after close catches a
    // failed open, write or close.
    if (out) out.write(buffer.getData(), static_cast<std::streamsize>(buffer.size()));
    if (out) out.close();
    if (!out) {
        ofLogError("ofBufferToFile") << "unable to write " << resolved;
        return false;
    }
    return true;
}

ofFile::ofFile(const std::string& path) : resolved(ofToDataPath(path)) {}

bool ofFile::exists() const {
    std::error_code ec;
    return !resolved.empty() && fs::exists(resolved, ec);
}

bool ofFile::isDirectory() const {
    std::error_code ec;
    return fs::is_directory(resolved, ec);
}

bool ofFile::isFile() const {
    std::error_code ec;
    return fs::is_regular_file(resolved, ec);
}

std::string ofFile::path() const { return resolved; }

std::string ofFile::getFileName() const { return fs::path(resolved).filename().string(); }

bool ofFile::doesFileExist(const std::string& path) { return ofFile(path).exists(); }

ofDirectory::ofDirectory(const std::string& path) : resolved(ofToDataPath(path)) {}

bool ofDirectory::exists() const {
    std::error_code ec;
    return fs::is_directory(resolved, ec);
}

size_t ofDirectory::listDir() {
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(resolved, ec);
    if (ec) {
        ofLogError("ofDirectory") << "unable to list " << resolved << ": " << ec.message();
        return 0;
    }
    // increment(ec) reports through ec instead of throwing. A failure mid-listing keeps the
    // entries already read, and the returned count includes them.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            ofLogError("ofDirectory") << "listing " << resolved << " stopped: " << ec.message();
            break;
        }
        entries.emplace_back(it->path().string());
    }
    return entries.size();
}

bool ofDirectory::doesDirectoryExist(const std::string& path) { return ofDirectory(path).exists(); }

bool ofDirectory::createDirectory(const std::string& path, bool recursive) {
    std::string resolved = ofToDataPath(path);
    std::error_code ec;
    if (recursive)
        fs::create_directories(resolved, ec);
    else
        fs::create_directory(resolved, ec);
    std::error_code statusError;
    // Success is judged by the end state, not by ec. A folder that already exists returns true,
    // and ec only feeds the log message.
    if (fs::is_directory(resolved, statusError)) return true;
    ofLogError("ofDirectory") << "unable to create " << resolved << ": " << ec.message();
    return false;
}
