// The data folder and file operations the settings, the data log and the tile cache stand on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScratchData.h"
#include "ofFileUtils.h"

namespace {

namespace fs = std::filesystem;

// Runs the test from another working directory and comes back afterwards.
class WorkingDirectory {
public:
    // ec is declared before previous, so it is constructed first and can be used in previous's
    // initialiser. previous is captured before the move so that the destructor can go back.
    explicit WorkingDirectory(const std::string& folder) : previous(fs::current_path(ec)) {
        // A failure to enter is recorded as a test failure rather than thrown, and the test goes
        // on in the old directory.
        fs::current_path(folder, ec);
        EXPECT_FALSE(ec) << "cannot enter " << folder;
    }
    // The error_code overload does not throw, so a failed return cannot escape the destructor.
    ~WorkingDirectory() { fs::current_path(previous, ec); }

private:
    std::error_code ec;
    fs::path previous;
};

TEST(DataPathTest, DefaultFolderIsBesideTheExecutable) {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running binary. The expected root is its folder plus
    // "data/", with a trailing slash.
    std::string executable = fs::read_symlink("/proc/self/exe", ec).string();
    std::string expected = fs::path(executable).parent_path().string() + "/data/";
    EXPECT_EQ(ofGetDataPathRoot(), expected);
    // Moving to / shows that a relative name still resolves against the executable's folder, not
    // the working directory.
    WorkingDirectory elsewhere("/");
    EXPECT_EQ(ofToDataPath("settings.ini"), expected + "settings.ini");
}

TEST(DataPathTest, RelativePathsIgnoreTheWorkingDirectory) {
    ScratchData scratch;
    std::string before = ofToDataPath("fonts/Nord-Regular.ttf");
    {
        WorkingDirectory elsewhere(scratch.path("mapTiles"));
        EXPECT_EQ(ofToDataPath("fonts/Nord-Regular.ttf"), before);
        // ofFile resolves through the same data root, so the check holds while the working
        // directory is mapTiles.
        EXPECT_TRUE(ofFile("fonts/Nord-Regular.ttf").isFile());
    }
    EXPECT_EQ(before, scratch.data() + "fonts/Nord-Regular.ttf");
}

TEST(DataPathTest, AbsolutePathsAreKept) {
    ScratchData scratch;
    // Absolute paths pass through unchanged, whether or not they lie under the data folder.
    EXPECT_EQ(ofToDataPath("/etc/hostname"), "/etc/hostname");
    EXPECT_EQ(ofToDataPath(scratch.path("output/log.txt")), scratch.path("output/log.txt"));
}

TEST(DataPathTest, RelativeRootIsTakenFromTheWorkingDirectoryOnce) {
    ScratchData scratch;
    {
        // The relative root is resolved against the working directory at the moment it is set.
        // Leaving the block afterwards does not move it, and the missing trailing slash is added.
        WorkingDirectory inRoot(scratch.root());
        ofSetDataPathRoot("data");  // no trailing slash
    }
    EXPECT_EQ(ofGetDataPathRoot(), scratch.data());
    EXPECT_EQ(ofToDataPath("settings.ini"), scratch.data() + "settings.ini");
}

TEST(DataPathTest, RelativeRootWithoutAWorkingDirectoryIsRefusedWithALogLine) {
    ScratchData scratch;
    // Creating a folder, entering it and then removing it leaves the process in a working
    // directory that no longer exists, so a relative root cannot be resolved.
    std::string gone = scratch.root() + "/gone";
    std::error_code ec;
    fs::create_directory(gone, ec);
    WorkingDirectory inGone(gone);
    fs::remove(gone, ec);  // the working directory no longer exists
    LogCapture capture;
    ofSetDataPathRoot("data");
    // The root keeps its earlier value instead of becoming a broken path.
    EXPECT_EQ(ofGetDataPathRoot(), scratch.data());
    EXPECT_NE(capture.standardError().find("[ error ] ofSetDataPathRoot: "), std::string::npos);
}

struct EntryCase {
    const char* path;  // relative to the scratch data folder
    bool exists, isDirectory, isFile;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.path; }

class FileKindTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(FileKindTest, ExistsAndKind) {
    ScratchData scratch;
    // Writing the one file also makes its parent folders, which gives the folder cases.
    scratch.write("mapTiles/3/4/2.jpg", "jpeg");
    ofFile entry(GetParam().path);
    EXPECT_EQ(entry.exists(), GetParam().exists);
    EXPECT_EQ(entry.isDirectory(), GetParam().isDirectory);
    EXPECT_EQ(entry.isFile(), GetParam().isFile);
    EXPECT_EQ(ofFile::doesFileExist(GetParam().path), GetParam().exists);
}

// A trailing slash still names the folder. A path that runs through a file counts as nothing at
// all: not existing, and neither kind.
INSTANTIATE_TEST_SUITE_P(Cases, FileKindTest,
                         ::testing::Values(EntryCase{"mapTiles/3/4/2.jpg", true, false, true},
                                           EntryCase{"mapTiles/3/4", true, true, false},
                                           EntryCase{"mapTiles/3/4/", true, true, false},
                                           EntryCase{"mapTiles/3/4/9.jpg", false, false, false},
                                           EntryCase{"mapTiles/3/4/2.jpg/x", false, false, false}));

// Listing order is not relied on: the names are sorted before they are compared.
std::vector<std::string> namesOf(const ofDirectory& dir) {
    std::vector<std::string> names;
    for (const ofFile& entry : dir) names.push_back(entry.getFileName());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectoryTest, ListsFilesAndFolders) {
    ScratchData scratch;
    scratch.write("mapTiles/3/4/2.jpg", "a");
    scratch.write("mapTiles/3/4/-1.jpg", "b");
    scratch.write("mapTiles/3/5/0.jpg", "c");
    scratch.write("mapTiles/3/note.txt", "d");
    ofDirectory zoom("mapTiles/3/");
    EXPECT_TRUE(zoom.exists());
    // listDir returns the count of direct entries only: the two folders and note.txt, not the
    // tiles inside them.
    EXPECT_EQ(zoom.listDir(), 3u);
    ASSERT_EQ(zoom.size(), 3u);
    EXPECT_EQ(namesOf(zoom), (std::vector<std::string>{"4", "5", "note.txt"}));
    for (const ofFile& entry : zoom) EXPECT_EQ(entry.isDirectory(), entry.getFileName() != "note.txt");
    // zoom.path() must end in a slash for + "4" to name the subfolder.
    ofDirectory column(zoom.path() + "4");  // an absolute path works the same
    EXPECT_EQ(column.listDir(), 2u);
    EXPECT_EQ(namesOf(column), (std::vector<std::string>{"-1.jpg", "2.jpg"}));
}

TEST(DirectoryTest, ListingAgainStartsAfresh) {
    ScratchData scratch;
    scratch.write("mapTiles/3/4/2.jpg", "a");
    ofDirectory column("mapTiles/3/4");
    // Both calls give 1, so a second listing replaces the first rather than adding to it.
    EXPECT_EQ(column.listDir(), 1u);
    EXPECT_EQ(column.listDir(), 1u);
    EXPECT_EQ(column.size(), 1u);
}

TEST(DirectoryTest, MissingFolderListsNothingAndLogs) {
    ScratchData scratch;
    ofDirectory missing("mapTiles/9/");
    LogCapture capture;
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(ofDirectory::doesDirectoryExist("mapTiles/9/"));
    // A missing folder lists 0 entries, and an ofDirectory error line is logged.
    EXPECT_EQ(missing.listDir(), 0u);
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_NE(capture.standardError().find("[ error ] ofDirectory: "), std::string::npos);
}

TEST(DirectoryTest, CreatesMissingParentsWhenRecursive) {
    ScratchData scratch;
    // Recursion is the default: every missing parent is made.
    EXPECT_TRUE(ofDirectory::createDirectory("mapTiles/12/-3/"));
    EXPECT_TRUE(ofDirectory::doesDirectoryExist("mapTiles/12/-3"));
    EXPECT_TRUE(ofDirectory::createDirectory("mapTiles/12/-3/"));  // already there: still true
}

TEST(DirectoryTest, NonRecursiveNeedsTheParent) {
    ScratchData scratch;
    LogCapture capture;
    // Without recursion a missing parent makes the call fail, and nothing is created. mapTiles/12
    // then succeeds because its parent exists.
    EXPECT_FALSE(ofDirectory::createDirectory("mapTiles/12/4", false));
    EXPECT_FALSE(ofDirectory::doesDirectoryExist("mapTiles/12"));
    EXPECT_TRUE(ofDirectory::createDirectory("mapTiles/12", false));
    EXPECT_NE(capture.standardError().find("[ error ] ofDirectory: "), std::string::npos);
}

TEST(DirectoryTest, FileInThePlaceOfAFolderFailsWithALogLine) {
    ScratchData scratch;
    // A plain file where a folder belongs blocks both creating beneath it and creating the folder
    // itself. The log names its full path, and the file is left as it was.
    scratch.write("mapTiles/3", "a file where the zoom folder should be");
    LogCapture capture;
    EXPECT_FALSE(ofDirectory::createDirectory("mapTiles/3/4/"));
    EXPECT_FALSE(ofDirectory::createDirectory("mapTiles/3"));
    EXPECT_NE(capture.standardError().find(scratch.path("mapTiles/3")), std::string::npos);
    EXPECT_TRUE(ofFile("mapTiles/3").isFile());
}

struct BytesCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

class BufferRoundTripTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BufferRoundTripTest, BytesComeBackUnchanged) {
    ScratchData scratch;
    const std::string& bytes = GetParam().bytes;
    // The bytes are checked by length and read back through the scratch helper as well. So the
    // embedded NUL, kept by the explicit length 7, and the empty file must both survive.
    EXPECT_TRUE(ofBufferToFile("mapTiles/1.jpg", ofBuffer(bytes.data(), bytes.size())));
    ofBuffer read = ofBufferFromFile("mapTiles/1.jpg");
    EXPECT_EQ(read.size(), bytes.size());
    EXPECT_EQ(read.getText(), bytes);
    EXPECT_EQ(scratch.read("mapTiles/1.jpg"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferRoundTripTest,
                         ::testing::Values(BytesCase{"empty", std::string()},
                                           BytesCase{"binary", std::string("a\0b\xff\r\n\x1a", 7)},
                                           BytesCase{"large", std::string(100000, '\xd8')}));

TEST(BufferTest, WritingReplacesTheWholeFile) {
    ScratchData scratch;
    scratch.write("output/x.txt", "a much longer old content");
    // The write truncates, so the longer old content leaves no tail.
    EXPECT_TRUE(ofBufferToFile("output/x.txt", ofBuffer(std::string("new"))));
    EXPECT_EQ(scratch.read("output/x.txt"), "new");
}

TEST(BufferTest, WriteUnderARegularFileFailsWithALogLine) {
    ScratchData scratch;
    scratch.write("output/plain.txt", "x");
    LogCapture capture;
    // Writing beneath a regular file cannot make the folder it needs. The call fails, logs the
    // path, and the file keeps its content "x".
    EXPECT_FALSE(ofBufferToFile("output/plain.txt/tile.jpg", ofBuffer(std::string("jpeg"))));
    EXPECT_NE(capture.standardError().find("[ error ] ofBufferToFile: "), std::string::npos);
    EXPECT_NE(capture.standardError().find("plain.txt/tile.jpg"), std::string::npos);
    EXPECT_EQ(scratch.read("output/plain.txt"), "x");
}

TEST(BufferTest, FailedWritesAreReportedNotSucceeded) {
    ScratchData scratch;
    LogCapture capture;
    // Writing to a folder's path fails and leaves the folder in place.
    EXPECT_FALSE(ofBufferToFile("output", ofBuffer(std::string("x"))));  // a folder
    std::error_code ec;
    if (fs::exists("/dev/full", ec)) {  // accepts the open, refuses every write: a full disk
        EXPECT_FALSE(ofBufferToFile("/dev/full", ofBuffer(std::string(10000, 'x'))));
    }
    EXPECT_TRUE(ofDirectory::doesDirectoryExist("output"));
    EXPECT_NE(capture.standardError().find("[ error ] ofBufferToFile: "), std::string::npos);
}

TEST(BufferTest, UnreadableSourcesGiveAnEmptyBuffer) {
    ScratchData scratch;
    // A missing file, a folder and the empty name each give an empty buffer rather than an error.
    EXPECT_EQ(ofBufferFromFile("output/none.txt").size(), 0u);
    EXPECT_EQ(ofBufferFromFile("output").size(), 0u);  // a folder
    EXPECT_EQ(ofBufferFromFile("").size(), 0u);        // the data folder itself
}

}  // namespace
