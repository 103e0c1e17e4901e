#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// mkstemp picks the six letters so that the file is new (O_EXCL): no file of the user's is
// ever taken for a temporary one, and a temporary one left by a run that died blocks nothing.
AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : targetPath(resolveSymbolicLink(path)), temporaryPath(targetPath + ".tmp-XXXXXX") {
    descriptor = mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        ofLogError("AtomicFileWriter") << "cannot create a temporary file beside " << targetPath << ": "
                                       << std::strerror(errno);
        temporaryPath.clear();
        return;
    }
    if (fchmod(descriptor, permissionsFor(targetPath)) != 0) writeError = errno;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!temporaryPath.empty()) discardTemporary();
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

bool AtomicFileWriter::close() {
    if (!isOpen()) return !temporaryPath.empty();
    if (writeError != 0) {
        errno = writeError;
        return fail("write");
    }
    if (fsync(descriptor) != 0) return fail("flush");
    const int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0) return fail("close");
    return true;
}

bool AtomicFileWriter::commit() {
    if (temporaryPath.empty() || !close()) return false;
    if (rename(temporaryPath.c_str(), targetPath.c_str()) != 0) return fail("replace");
    temporaryPath.clear();
    syncFolder(targetPath);
    return true;
}

void AtomicFileWriter::discard() {
    if (!temporaryPath.empty()) discardTemporary();
}

bool AtomicFileWriter::fail(const char* step) {
    ofLogError("AtomicFileWriter") << "cannot " << step << " " << targetPath << ": "
                                   << std::strerror(errno) << "; the old file is kept";
    discardTemporary();
    return false;
}

void AtomicFileWriter::discardTemporary() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
    unlink(temporaryPath.c_str());
    temporaryPath.clear();
}
