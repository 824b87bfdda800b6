#pragma once
// A fresh working folder for one test: created, entered, and removed again
// with the previous working folder restored.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Files.h"

class TempFolder {
public:
    TempFolder() {
        previous_ = platform::WorkingFolder();
        char pattern[] = "/tmp/mwtest.XXXXXX";
        path_ = mkdtemp(pattern);
        platform::SetWorkingFolder(path_);
    }
    ~TempFolder() {
        platform::SetWorkingFolder(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Copies a file of the repository's data/ folder into this folder.
    void CopyData(const std::string& name) const {
        std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/" + name, path_ + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Writes or reads a whole file by its program (GBK) name.
    static void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(platform::NativePath(name), std::ios::binary) << bytes;
    }
    static std::string Contents(const std::string& name) {
        std::ifstream in(platform::NativePath(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::string previous_;
    std::string path_;
};
