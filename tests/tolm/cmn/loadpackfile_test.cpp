// Packed files through the loaders: unpacking, plain files, placement and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/packwriter.h"
#include "tests/tolm/cmn/wholefile_fixture.h"
#include "tolm/cmn/loadcall.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/pc/cpu.h"

namespace {

using packwriter::Bytes;

// A 15-character phrase over and over, with each byte raised by one more after every 700. It has
// repeats for all writers to pack, yet sections far apart differ.
Bytes sample(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t("catcher's mitt "[i % 15] + (i / 700));
    return b;
}

using PackedFileTest = WholeFileTest;

TEST_F(PackedFileTest, LoadersUnpackEveryMethod) {
    const Bytes data = sample(5000);
    const Bytes files[] = {packwriter::lz(data), packwriter::huffman(data, 0x34), packwriter::pairs(data),
                           packwriter::runs(data)};
    for (const Bytes& file : files) {
        SCOPED_TRACE(int(file[0]));
        ASSERT_TRUE(dir_.write("packed.dat", file));
        // Answers the unpacked size, not the size of the file on disk; 0 stands for a file that is
        // not packed.
        EXPECT_EQ(FILE_packedsize("packed.dat"), 5000);
        void* block = FILE_loadpacked("packed.dat", 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block_bytes(block), data);
        MEM_free(block);
        // The call is given no buffer size, so the caller must provide room for the whole unpacked
        // file. The 100 marked bytes behind it show whether the loader writes past that.
        Bytes buffer(5100, 0xEE);
        EXPECT_EQ(FILE_loadpackedatquiet("packed.dat", buffer.data()), buffer.data());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
        EXPECT_EQ(buffer[5000], 0xEE);
    }
}

TEST_F(PackedFileTest, PlainFilesComeBackUnchanged) {
    Bytes plain = sample(300);
    plain[0] = 0x10;
    plain[1] = 0xFA;  // neither 0xFB nor '2'
    ASSERT_TRUE(dir_.write("plain.dat", plain));
    EXPECT_EQ(FILE_packedsize("plain.dat"), 0);
    void* block = FILE_loadpackquiet("plain.dat", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block_bytes(block), plain);
    MEM_free(block);
    Bytes buffer(300);
    // A maximum of 0 sets no limit, so all 300 bytes are copied and counted.
    EXPECT_EQ(FILE_loadpackatquiet("plain.dat", buffer.data(), 0), 300);
    EXPECT_EQ(buffer, plain);
}

TEST_F(PackedFileTest, MaximumCutsTheCopy) {
    const Bytes data = sample(5000);
    ASSERT_TRUE(dir_.write("packed.dat", packwriter::lz(data)));
    Bytes buffer(200, 0xEE);
    // The result is the number of bytes copied, not the unpacked size, and the byte behind the
    // maximum must stay as it was.
    EXPECT_EQ(FILE_loadpackatquiet("packed.dat", buffer.data(), 100), 100);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, buffer.begin()));
    EXPECT_EQ(buffer[100], 0xEE);
}

TEST_F(PackedFileTest, UnpackedBlockTakesThePlaceTheFileWasReadInto) {
    ASSERT_TRUE(dir_.write("packed.dat", packwriter::lz(sample(20000))));
    // Loading and freeing once only finds out which address a plain load gets. The unpacked block,
    // though larger than the file, must come back at that same address.
    void* plain = FILE_load_quiet("packed.dat", 0);
    ASSERT_NE(plain, nullptr);
    MEM_free(plain);
    void* unpacked = FILE_loadpackquiet("packed.dat", 0);
    EXPECT_EQ(unpacked, plain);
    MEM_free(unpacked);
}

TEST_F(PackedFileTest, FailuresFreeEverything) {
    Bytes broken = packwriter::lz(sample(3000));
    broken.pop_back();  // loses the end command
    ASSERT_TRUE(dir_.write("broken.dat", broken));
    AbortCapture capture;
    EXPECT_EQ(FILE_loadpackquiet("broken.dat", 0), nullptr);
    Bytes buffer(3000);
    EXPECT_EQ(FILE_loadpackedatquiet("broken.dat", buffer.data()), nullptr);
    // The quiet calls report failure by nullptr alone; the reports expected below come from the
    // calls after this point.
    EXPECT_TRUE(AbortCapture::reports().empty());
    EXPECT_EQ(FILE_loadpack("broken.dat", 0), nullptr);
    EXPECT_EQ(FILE_loadpackat("broken.dat", buffer.data(), 0), 0);
    EXPECT_EQ(FILE_unpacksize("gone.dat"), 0);
    // A missing file is 0 here without a report, whereas FILE_unpacksize reports it, hence three
    // entries for the four calls.
    EXPECT_EQ(FILE_packedsize("gone.dat"), 0);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_loadpack - unable to unpack file broken.dat\n",
                                        "FILE_loadpackat - unable to unpack file broken.dat\n",
                                        "FILE_unpacksize - unable to open file gone.dat\n"}));
}

TEST_F(PackedFileTest, TrailerIsCheckedBeforeUnpacking) {
    FILE_enablecrc();
    const Bytes data = sample(4000);
    Bytes file = packwriter::runs(data);
    const uint32_t crc = CRC_calc16(file.data(), file.size());
    // Twelve bytes behind the packed data: the letters CRCF, four zeros, then the CRC with its low
    // byte first. The CRC covers the packed bytes and is taken before the trailer is appended.
    const uint8_t tail[12] = {'C', 'R', 'C', 'F', 0, 0, 0, 0, uint8_t(crc), uint8_t(crc >> 8), 0, 0};
    file.insert(file.end(), tail, tail + 12);
    ASSERT_TRUE(dir_.write("crc.dat", file));
    void* block = FILE_loadpackedquiet("crc.dat", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block_bytes(block), data);
    MEM_free(block);
    // One bit of the packed data changes while the trailer keeps the old CRC, so the load must
    // fail even where the block would still decode.
    file[7] ^= 1;
    ASSERT_TRUE(dir_.write("crc.dat", file));
    EXPECT_EQ(FILE_loadpackedquiet("crc.dat", 0), nullptr);
}

}  // namespace
