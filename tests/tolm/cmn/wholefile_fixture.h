#pragma once
// Heaps and the file system up, a fresh current folder, and a check that the test
// gave back every block it took from the default heap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files/hostfs.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

class WholeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        hostfs_cleardrives();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        FILE_afterloadhook = nullptr;
        free_at_start_ = MEM_totalfree();
    }
    void TearDown() override {
        FILE_afterloadhook = nullptr;
        EXPECT_EQ(MEM_totalfree(), free_at_start_) << "a block was left allocated";
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    static std::vector<uint8_t> block_bytes(const void* block) {
        const auto* p = static_cast<const uint8_t*>(block);
        const int32_t n = MEM_size(block);
        return n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    int32_t free_at_start_ = 0;
};
