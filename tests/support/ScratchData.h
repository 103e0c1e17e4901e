// A scratch data folder for one test or one benchmark run: a fresh temporary folder holding
// "data/" with the program's fonts and mask shaders (copied from bin/data/) and empty "output/"
// and "mapTiles/" folders. The toolkit's data path points at it while the object lives; the
// folder is removed afterwards. Settings files, data logs and tiles written while it lives
// land there, never in a user's bin/data/.
#pragma once

#include <string>

class ScratchData {
public:
    // withOutput false leaves "output/" out, for tests of a missing log folder.
    explicit ScratchData(bool withOutput = true);
    ~ScratchData();
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    const std::string& root() const { return rootFolder; }  // the folder that holds data/
    const std::string& data() const { return dataFolder; }  // .../data/ with a trailing "/"
    std::string path(const std::string& relative) const { return dataFolder + relative; }

    // Whole file as bytes; empty when missing.
    std::string read(const std::string& relative) const;
    void write(const std::string& relative, const std::string& bytes) const;

private:
    std::string rootFolder, dataFolder, previousDataRoot;
};
