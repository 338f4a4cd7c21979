// A fresh loaded file with its work buffers for each loader test, the default settings, and a
// folder for its files.
#pragma once

#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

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
