// AtomicFileWriter: replaces a file's whole content so that the old content survives any
// failure. The bytes go to a new temporary file beside the target (the target's name plus
// ".tmp-" and six characters chosen so that no existing file has the name), which is flushed to
// disk and then renamed over the target; until that rename the target is untouched. On any
// failure, and when the writer goes without a commit, the temporary file is removed.
// Settings and downloaded map tiles are both written so.
//
// A replaced file keeps its permission bits. A file created here gets those its writer asks for:
// the settings file holds the tile service's access token in the clear, so it is readable and
// writable by its owner only (0600); a map tile gets what any new file gets (0666 less the
// umask), so that a tile cache copied for another account can be read there.
// A target that is a symbolic link is resolved, so the link stays and its file is replaced.
#pragma once

#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    // The permission bits of a file that did not exist before.
    enum class NewFile { OwnerOnly, Ordinary };

    // Creates the temporary file; isOpen() tells whether that worked.
    explicit AtomicFileWriter(const std::string& targetPath, NewFile newFile = NewFile::OwnerOnly);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    // Appends bytes to the temporary file; a failure is remembered for commit().
    void write(std::string_view bytes);
    // Flushes and closes the temporary file and renames it over the target. True only when
    // every byte reached the disk and the rename succeeded. Logs the reason of a failure.
    bool commit();

private:
    bool close();
    bool fail(const char* step);
    void discardTemporary();

    std::string targetPath;     // the file replaced (a symbolic link resolved)
    std::string temporaryPath;  // beside it, in the same folder, so rename stays atomic; empty
                                // when there is none
    int descriptor = -1;
    int writeError = 0;         // errno of the first failed write, 0 when none failed
};
