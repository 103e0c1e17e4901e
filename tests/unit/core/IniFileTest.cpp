// Writing the settings file safely: every failure returns false and leaves the old file whole,
// and the file (which holds an access token) is private to its owner unless it was not before.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "IniFile.h"
#include "ScratchData.h"

namespace fs = std::filesystem;

namespace {

const std::string kOldFile = "; mine\r\n[map]\r\nmap_box token = old-token\r\n";

class IniFileTest : public ::testing::Test {
protected:
    IniFileTest() {
        document["map"]["map_box token"] = "secret-token-value";
        document["map"]["min_zoom"] = "11";
    }

    // Both writers on the path: generate, then merge.
    struct Results {
        bool generated, merged;
    };
    Results writeBoth(const std::string& path) {
        const IniFile file(path);
        return {file.generate(document, true), file.write(document, true)};
    }

    // Names of the temporary files left in the data folder.
    std::vector<std::string> leftTemporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.data())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    static mode_t permissions(const std::string& path) {
        struct stat status {};
        stat(path.c_str(), &status);
        return status.st_mode & 07777;
    }

    ScratchData scratch;
    IniDocument document;
};

TEST_F(IniFileTest, EmptyFileNameFailsForEveryOperation) {
    const IniFile file("");
    IniDocument read;
    EXPECT_FALSE(file.read(read));
    EXPECT_FALSE(file.generate(document, true));
    EXPECT_FALSE(file.write(document, true));
}

TEST_F(IniFileTest, FolderThatIsARegularFileFailsWithoutCreatingAnything) {
    scratch.write("plain", "x");
    const Results results = writeBoth(scratch.path("plain/settings.ini"));
    EXPECT_FALSE(results.generated);
    EXPECT_FALSE(results.merged);
    EXPECT_EQ(scratch.read("plain"), "x");
}

// The temporary file gets a name of its own: a file of the user's beside the settings, even one
// called as the temporary file used to be, is neither removed nor overwritten.
TEST_F(IniFileTest, FilesBesideTheSettingsAreLeftAlone) {
    scratch.write("settings.ini", kOldFile);
    scratch.write("settings.ini.tmp", "the user's own");
    fs::create_directory(scratch.path("settings.ini.tmp-XXXXXX"));
    const Results results = writeBoth(scratch.path("settings.ini"));
    EXPECT_TRUE(results.generated);
    EXPECT_TRUE(results.merged);
    EXPECT_EQ(scratch.read("settings.ini.tmp"), "the user's own");
    EXPECT_TRUE(fs::is_directory(scratch.path("settings.ini.tmp-XXXXXX")));
    EXPECT_NE(scratch.read("settings.ini"), kOldFile);
}

TEST_F(IniFileTest, TargetThatIsAFolderFailsAndLeavesNoTemporaryFile) {
    const std::string path = scratch.path("settings.ini");
    fs::create_directory(path);
    const Results results = writeBoth(path);
    EXPECT_FALSE(results.generated);  // the rename over a folder fails
    EXPECT_FALSE(results.merged);     // a folder cannot be read as the old file
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(leftTemporaries().empty());
}

// A file size limit makes the write fail half-way, as a full disk would, even for root.
TEST_F(IniFileTest, WriteThatFailsHalfWayKeepsTheOldFile) {
    scratch.write("settings.ini", kOldFile);
    const std::string path = scratch.path("settings.ini");
    for (int i = 0; i < 200; ++i) document["filler"]["key" + std::to_string(i)] = "value";

    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limited);
    const Results results = writeBoth(path);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(results.generated);
    EXPECT_FALSE(results.merged);
    EXPECT_EQ(scratch.read("settings.ini"), kOldFile);
    EXPECT_TRUE(leftTemporaries().empty());
}

// The settings hold the access token: 0600 even under a umask that lets others read new files.
TEST_F(IniFileTest, CreatedFileIsPrivateWhateverTheUmask) {
    for (const mode_t mask : {0000u, 0022u, 0077u}) {
        SCOPED_TRACE(mask);
        fs::remove(scratch.path("generated.ini"));
        fs::remove(scratch.path("merged.ini"));
        const mode_t previousMask = umask(mask);
        const bool generated = IniFile(scratch.path("generated.ini")).generate(document, true);
        const bool merged = IniFile(scratch.path("merged.ini")).write(document, true);
        umask(previousMask);
        ASSERT_TRUE(generated);
        ASSERT_TRUE(merged);
        EXPECT_EQ(permissions(scratch.path("generated.ini")), 0600u);
        EXPECT_EQ(permissions(scratch.path("merged.ini")), 0600u);
    }
}

TEST_F(IniFileTest, ReplacedFileKeepsItsPermissionBits) {
    for (const mode_t mode : {0644u, 0640u, 0600u}) {
        scratch.write("settings.ini", kOldFile);
        const std::string path = scratch.path("settings.ini");
        chmod(path.c_str(), mode);
        const Results results = writeBoth(path);
        EXPECT_TRUE(results.generated);
        EXPECT_TRUE(results.merged);
        EXPECT_EQ(permissions(path), mode);
    }
}

TEST_F(IniFileTest, SymbolicLinkStaysAndItsFileIsReplaced) {
    scratch.write("real.ini", kOldFile);
    const std::string link = scratch.path("settings.ini");
    fs::create_symlink(scratch.path("real.ini"), link);
    ASSERT_TRUE(IniFile(link).write(document, true));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(scratch.read("real.ini"),
              "; mine\r\n[map]\r\nmap_box token = secret-token-value\r\nmin_zoom = 11\r\n");
}

// A file of that name may be the user's own: it neither blocks saving nor is removed.
TEST_F(IniFileTest, FileNamedAsTheOldTemporaryDoesNotBlockSaving) {
    const std::string path = scratch.path("settings.ini");
    scratch.write("settings.ini.tmp", "left by a crash");
    ASSERT_TRUE(IniFile(path).generate(document, false));
    EXPECT_EQ(scratch.read("settings.ini"),
              "[map]\r\nmap_box token=secret-token-value\r\nmin_zoom=11");
    EXPECT_EQ(scratch.read("settings.ini.tmp"), "left by a crash");
    EXPECT_TRUE(leftTemporaries().empty());
}

TEST_F(IniFileTest, FailureIsLoggedWithoutTheValues) {
    scratch.write("plain", "x");
    std::ostringstream captured;
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    writeBoth(scratch.path("plain/settings.ini"));
    std::cerr.rdbuf(previous);
    EXPECT_NE(captured.str().find("settings.ini"), std::string::npos);
    EXPECT_EQ(captured.str().find("secret-token-value"), std::string::npos);
}

}  // namespace
