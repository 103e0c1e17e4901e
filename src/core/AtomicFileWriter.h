// AtomicFileWriter: replaces a file's whole content so that the old content survives any
// failure. The bytes go to a temporary file beside the target (the target's name plus ".tmp"),
// which is flushed to disk and then renamed over the target; until that rename the target is
// untouched. On any failure the temporary file is removed and commit() returns false.
//
// The settings file holds the tile service's access token in the clear, so a file created here
// is readable and writable by its owner only (0600); a replaced file keeps its permission bits.
// A target that is a symbolic link is resolved, so the link stays and its file is replaced.
#pragma once

#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    // Creates the temporary file; isOpen() tells whether that worked.
    explicit AtomicFileWriter(const std::string& targetPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    // Appends bytes to the temporary file; a failure is remembered for commit().
    void write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target. True only when every
    // byte reached the disk and the rename succeeded. Logs the reason of a failure.
    bool commit();

    // Where the bytes go before commit(); tests use it to provoke failures.
    static std::string temporaryPathFor(const std::string& targetPath);

private:
    bool fail(const char* step);
    void discardTemporary();

    std::string targetPath;     // the file replaced (a symbolic link resolved)
    std::string temporaryPath;  // beside it, in the same folder, so rename stays atomic
    int descriptor = -1;
    int writeError = 0;         // errno of the first failed write, 0 when none failed
};
