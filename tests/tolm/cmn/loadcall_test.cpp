/*
 * Checks the CRC trailer functions directly on heap blocks, without any file access. Blocks are
 * built by block_of and trailer, then passed to the query functions and to loadfile, which cuts a
 * valid trailer or refuses a bad one. The fixture compares the heap's free total before and after,
 * so a block left unfreed fails its test.
 */
#include "tolm/cmn/loadcall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/pc/cpu.h"

namespace {

using Bytes = std::vector<uint8_t>;

void* block_of(const Bytes& bytes) {
    void* block = MEM_alloc("t", int32_t(bytes.size()), 0);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

Bytes trailer(const Bytes& data, uint32_t stored) {
    Bytes out = data;
    const uint8_t tail[12] = {'C',
                              'R',
                              'C',
                              'F',
                              1,
                              2,
                              3,
                              4,
                              uint8_t(stored),
                              uint8_t(stored >> 8),
                              uint8_t(stored >> 16),
                              uint8_t(stored >> 24)};
    out.insert(out.end(), tail, tail + 12);
    return out;
}

class TrailerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        // Taken after the heap is up, so that TearDown measures only what the test itself
        // allocated.
        free_at_start_ = MEM_totalfree();
    }
    void TearDown() override { EXPECT_EQ(MEM_totalfree(), free_at_start_); }
    int32_t free_at_start_ = 0;
};

TEST_F(TrailerTest, CheckAndCut) {
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
    const uint32_t crc = CRC_calc16(data.data(), data.size());
    void* block = block_of(trailer(data, crc));
    EXPECT_EQ(FILE_hascrc(block), 1);
    EXPECT_EQ(FILE_checkcrc(block), 1);
    EXPECT_EQ(loadfile(block, "t", 0), block);  // cut in place
    ASSERT_EQ(MEM_size(block), 40);
    EXPECT_EQ(std::memcmp(block, data.data(), 40), 0);
    MEM_free(block);

    // Flipping the lowest bit guarantees a value that differs from the right one.
    block = block_of(trailer(data, crc ^ 1));
    EXPECT_EQ(FILE_checkcrc(block), 0);
    EXPECT_EQ(loadfile(block, "t", 0), nullptr);  // left for the caller to free
    MEM_free(block);

    block = block_of(trailer(data, crc | 0x10000));  // the high half must be 0
    EXPECT_EQ(FILE_checkcrc(block), 0);
    MEM_free(block);

    Bytes other = trailer(data, crc);
    // Offset 40 is the first byte after the data, where the trailer's mark begins.
    other[40] = 'c';  // "cRCF" is no trailer
    block = block_of(other);
    EXPECT_EQ(FILE_hascrc(block), 0);
    // A block without a trailer passes the check; only FILE_hascrc tells it from one whose CRC
    // matched.
    EXPECT_EQ(FILE_checkcrc(block), 1);
    EXPECT_EQ(loadfile(block, "t", 0), block);
    EXPECT_EQ(MEM_size(block), int32_t(other.size()));
    MEM_free(block);

    EXPECT_EQ(loadfile(nullptr, "t", 0), nullptr);
    EXPECT_EQ(FILE_hascrc(nullptr), 0);
}

TEST_F(TrailerTest, TrailerOverNoBytes) {
    // The CRC of no bytes is the start value.
    void* block = block_of(trailer({}, 0xFBEA));
    EXPECT_EQ(FILE_checkcrc(block), 1);
    // Continue with cut only: the old block has been released by then, or the free total in
    // TearDown wouldn't match.
    void* cut = loadfile(block, "t", 0);  // the heap keeps 8 bytes at least: a block of its own
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(MEM_size(cut), 0);
    MEM_free(cut);

    block = block_of({'C', 'R', 'C', 'F'});  // shorter than a trailer
    EXPECT_EQ(FILE_hascrc(block), 0);
    MEM_free(block);
}

TEST_F(TrailerTest, EnableInstallsTheHook) {
    // Cleared first, so that the comparison proves the call installed the hook.
    FILE_afterloadhook = nullptr;
    FILE_enablecrc();
    EXPECT_EQ(FILE_afterloadhook, loadfile);
    // The hook is global and would otherwise stay active in later tests.
    FILE_afterloadhook = nullptr;
}

}  // namespace
