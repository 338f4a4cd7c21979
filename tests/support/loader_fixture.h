// A fresh loaded file with its work buffers for each loader test, the default settings, and a
// folder for its files.
#pragma once

#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Every file of at most 4 MiB the tests and samples hold, and those of any folder named in
// TQ_LOADER_CORPUS (colon-separated).
inline std::vector<std::string> fnFixtureFiles() {
    std::vector<std::filesystem::path> roots = {TQ_SAMPLES,
                                                std::filesystem::path(TQ_TEST_DATA).parent_path()};
    if (const char *szMore = std::getenv("TQ_LOADER_CORPUS")) {
        std::stringstream in(szMore);
        for (std::string sz; std::getline(in, sz, ':');)
            if (!sz.empty())
                roots.push_back(sz);
    }
    std::vector<std::string> files;
    for (const std::filesystem::path &root : roots) {
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.file_size() <= (4u << 20))
                files.push_back(entry.path().string());
    }
    return files;
}

class LoaderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_pFile = std::make_unique<LoadedFile>();
        ASSERT_TRUE(fnCreateLineStore(file()));
        ASSERT_TRUE(fnAllocWorkBuffers(file()));
    }
    void TearDown() override { m_pFile.reset(); }

    LoadedFile *file() { return m_pFile.get(); }
    // Loads szPath as Read File's load does; 1 or 0.
    int loadPath(const std::string &szPath) {
        fnResetFileRead(file());
        return linesplit(file(), m_settings, szPath.c_str());
    }

    std::unique_ptr<LoadedFile> m_pFile;
    Settings m_settings;
    TempDir m_dir;
};
