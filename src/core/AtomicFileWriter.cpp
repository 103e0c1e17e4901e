#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "ofLog.h"

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kOrdinary = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // less the umask

std::string resolveSymbolicLink(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

// The permission bits of the file replaced; false when there is none.
bool replacedPermissions(const std::string& targetPath, mode_t& bits) {
    struct stat status {};
    if (stat(targetPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    bits = status.st_mode & 07777;
    return true;
}

// Creates a file of a name not yet taken: the pattern's last six characters are replaced at
// random until O_EXCL finds the name free, so no file of the user's is ever taken for a
// temporary one, and a temporary one left by a run that died blocks nothing. The kernel gives
// it `mode` less the umask (mkstemp would give 0600 whatever the writer asked for).
int createUnique(std::string& path, mode_t mode) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = path.size() - 6; i < path.size(); ++i) path[i] = kLetters[pick(random)];
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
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

AtomicFileWriter::AtomicFileWriter(const std::string& path, NewFile newFile)
    : targetPath(resolveSymbolicLink(path)), temporaryPath(targetPath + ".tmp-XXXXXX") {
    mode_t bits = kOwnerOnly;
    const bool replacing = replacedPermissions(targetPath, bits);
    const bool ordinary = !replacing && newFile == NewFile::Ordinary;
    descriptor = createUnique(temporaryPath, ordinary ? kOrdinary : kOwnerOnly);
    if (descriptor < 0) {
        ofLogError("AtomicFileWriter") << "cannot create a temporary file beside " << targetPath << ": "
                                       << std::strerror(errno);
        temporaryPath.clear();
        return;
    }
    // Exactly these bits, whatever the umask.
    if (!ordinary && fchmod(descriptor, bits) != 0) writeError = errno;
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
