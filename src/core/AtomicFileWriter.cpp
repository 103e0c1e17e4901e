#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ofLog.h"

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

std::string resolveSymbolicLink(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

// The permission bits the new file gets: those of the file it replaces, or owner-only.
mode_t permissionsFor(const std::string& targetPath) {
    struct stat status {};
    if (stat(targetPath.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return kOwnerOnly;
}

// A temporary file left by an earlier run that died would otherwise block every later save.
void removeStaleTemporary(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) unlink(path.c_str());
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void syncFolder(const std::string& path) {
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}

}  // namespace

std::string AtomicFileWriter::temporaryPathFor(const std::string& targetPath) {
    return resolveSymbolicLink(targetPath) + ".tmp";
}

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : targetPath(resolveSymbolicLink(path)), temporaryPath(targetPath + ".tmp") {
    removeStaleTemporary(temporaryPath);
    descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      kOwnerOnly);
    if (descriptor < 0) {
        ofLogError("AtomicFileWriter") << "cannot create " << temporaryPath << ": "
                                       << std::strerror(errno);
        return;
    }
    if (fchmod(descriptor, permissionsFor(targetPath)) != 0) writeError = errno;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (isOpen()) discardTemporary();
}

void AtomicFileWriter::write(std::string_view bytes) {
    while (isOpen() && writeError == 0 && !bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            writeError = written < 0 ? errno : EIO;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool AtomicFileWriter::commit() {
    if (!isOpen()) return false;
    if (writeError != 0) {
        errno = writeError;
        return fail("write");
    }
    if (fsync(descriptor) != 0) return fail("flush");
    const int closed = close(descriptor);
    descriptor = -1;
    if (closed != 0) return fail("close");
    if (rename(temporaryPath.c_str(), targetPath.c_str()) != 0) return fail("replace");
    syncFolder(targetPath);
    return true;
}

bool AtomicFileWriter::fail(const char* step) {
    ofLogError("AtomicFileWriter") << "cannot " << step << " " << targetPath << ": "
                                   << std::strerror(errno) << "; the old file is kept";
    discardTemporary();
    return false;
}

void AtomicFileWriter::discardTemporary() {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
    unlink(temporaryPath.c_str());
}
