/*
 * Builds and tears down a scratch data folder. The constructor makes a uniquely named temporary
 * root, lays out data/ with copies of the fonts and mask shaders, then points the toolkit's data
 * path at it and keeps the old path. The destructor restores that path before deleting the tree.
 * read and write resolve names through path().
 */
#include "ScratchData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ofFileUtils.h"

namespace fs = std::filesystem;

ScratchData::ScratchData(bool withOutput) {
    std::string pattern = (fs::temp_directory_path() / "kavel-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; when it returns null,
    // the unreplaced pattern becomes the root.
    char* made = mkdtemp(pattern.data());
    rootFolder = made ? made : pattern;
    dataFolder = rootFolder + "/data/";
    fs::create_directories(dataFolder + "mapTiles");
    if (withOutput) fs::create_directories(dataFolder + "output");
    fs::copy(std::string(KAVEL_DATA_DIR) + "/fonts", dataFolder + "fonts", fs::copy_options::recursive);
    fs::copy(std::string(KAVEL_DATA_DIR) + "/mask_shaders", dataFolder + "mask_shaders", fs::copy_options::recursive);
    previousDataRoot = ofGetDataPathRoot();
    ofSetDataPathRoot(dataFolder);
}

ScratchData::~ScratchData() {
    ofSetDataPathRoot(previousDataRoot);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(rootFolder, ec);
}

std::string ScratchData::read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void ScratchData::write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(path(relative)).parent_path());
    std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
}
