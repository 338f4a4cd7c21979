// A fresh line store with its work buffers for each loader test, and a folder for its files.
#pragma once

#include "model/linestore.h"
#include "model/options.h"
#include "platform/testing.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

class LoaderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        fnDefaultSettings(&g_settings);
        fnDestroyLineStore();
        ASSERT_TRUE(fnCreateLineStore());
        ASSERT_TRUE(fnAllocWorkBuffers(nullptr));
    }
    void TearDown() override {
        fnFreeWorkBuffers(nullptr);
        fnDestroyLineStore();
    }

    TempDir m_dir;
};
