/*
 * Checks whole-file loading, saving and archive directories by writing known bytes through the
 * fixture's dir_, calling a loader and comparing the heap block it returns. The caller owns such a
 * block, so each test hands it to MEM_free after the comparison. Failures are judged by the return
 * value and by the list of messages AbortCapture collects; comparing the whole list also shows
 * that the quiet variants called in the same stretch added nothing.
 */
#include "tolm/cmn/hlsfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/bigwriter.h"
#include "tolm/cmn/loadcall.h"
#include "tolm/pc/cpu.h"
#include "tests/tolm/cmn/wholefile_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is start + i * 7 modulo 256, so counting(3, 250) gives 250, 1, 8. As 7 is odd, the
// pattern repeats only after 256 bytes, and data read from a slightly wrong offset doesn't compare
// equal.
Bytes counting(size_t n, uint8_t start = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(start + i * 7);
    return b;
}

// The data followed by "CRCF", 4 free bytes and the CRC-16 of the data.
Bytes with_trailer(Bytes data, uint32_t stored) {
    // The stored value goes lowest byte first: 0xFBEA becomes EA FB 00 00. The four 9s are filler
    // that the check has to ignore.
    const uint8_t tail[12] = {'C',
                              'R',
                              'C',
                              'F',
                              9,
                              9,
                              9,
                              9,
                              uint8_t(stored),
                              uint8_t(stored >> 8),
                              uint8_t(stored >> 16),
                              uint8_t(stored >> 24)};
    data.insert(data.end(), tail, tail + 12);
    return data;
}
Bytes with_trailer(const Bytes& data) { return with_trailer(data, CRC_calc16(data.data(), data.size())); }

TEST_F(WholeFileTest, CrcTrailers) {
    // Installs the after-load hook that checks and cuts trailers. The expected results in the
    // table below depend on it.
    FILE_enablecrc();
    // 988 data bytes and the 12 of the trailer make a file of 1000, so offset 500 lies in the data
    // and offset 988 is the 'C' that opens the trailer.
    const Bytes data = counting(988);
    Bytes damaged = with_trailer(data);
    damaged[500] ^= 1;
    // The low half still matches the data, so this file can only be refused if the stored value is
    // compared as 32 bits.
    Bytes high = with_trailer(data, CRC_calc16(data.data(), data.size()) | 0x10000);
    Bytes nottrailer = with_trailer(data);
    nottrailer[nottrailer.size() - 12] = 'X';
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
        Bytes expect;
    };
    // An empty expect has two meanings, told apart by loads: for a refused file it is unused,
    // while for the trailer over no bytes the load must give a real block of size 0.
    const Case cases[] = {
        {"valid trailer is cut", with_trailer(data), true, data},
        {"one data byte changed", damaged, false, {}},
        {"upper 16 bits of the stored value set", high, false, {}},
        {"no CRCF: loads unchanged", nottrailer, true, nottrailer},
        {"trailer alone over no bytes", with_trailer({}, 0xFBEA), true, {}},
        {"shorter than a trailer", Bytes{'C', 'R', 'C', 'F'}, true, Bytes{'C', 'R', 'C', 'F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir_.write("crc.dat", c.file));
        void* block = FILE_load_report("crc.dat", 0);
        ASSERT_EQ(block != nullptr, c.loads);
        if (block) {
            EXPECT_EQ(block_bytes(block), c.expect);
            MEM_free(block);
        }
    }
}

// The loader passes on what its hook returns, so this null becomes the result of the load.
void* refuse_everything(void*, const char*, uint32_t) { return nullptr; }

TEST_F(WholeFileTest, LoadsAndTheirFailures) {
    const Bytes data = counting(20000);
    ASSERT_TRUE(dir_.write("DATA.BIN", data));
    void* block = FILE_loadfile("data.bin", 0);  // any letter case
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block_bytes(block), data);
    MEM_free(block);
    EXPECT_EQ(FILE_getsize("data.bin"), 20000);

    AbortCapture capture;
    EXPECT_EQ(FILE_loadfile("missing.bin", 0), nullptr);
    EXPECT_EQ(FILE_getsize("missing.bin"), 0);
    EXPECT_EQ(FILE_loadfilequiet("missing.bin", 0), nullptr);
    EXPECT_EQ(FILE_getsizequiet("missing.bin"), 0);
    // Four calls failed but only two messages arrive, in call order: the quiet pair reports
    // nothing and gives the same null and 0.
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_load - unable to open file missing.bin\n",
                                        "FILE_size - unable to open file missing.bin\n"}));

    // A hook that refuses the block fails the load without a message, and frees it.
    AbortCapture::clear();
    // The same file loaded correctly above, so the null below comes from the hook alone.
    FILE_afterloadhook = refuse_everything;
    EXPECT_EQ(FILE_loadfile("data.bin", 0), nullptr);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(WholeFileTest, LoadIntoCallersMemory) {
    const Bytes data = counting(5000, 3);
    ASSERT_TRUE(dir_.write("at.bin", data));
    ASSERT_TRUE(dir_.write("empty.bin", Bytes{}));
    // The buffer is 1000 bytes longer than the file, and the 0xEE fill shows whether a load writes
    // past its end.
    Bytes buffer(6000, 0xEE);
    // With a limit the result is the count of bytes read. Byte 100 of the file is 0xBF (3 + 700 =
    // 703, less 512 is 191), so finding 0xEE there proves that the read stopped at 100.
    EXPECT_EQ(FILE_loadat_quiet("at.bin", buffer.data(), 100), 100);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, buffer.begin()));
    EXPECT_EQ(buffer[100], 0xEE);
    EXPECT_EQ(FILE_loadfileat("at.bin", buffer.data()), buffer.data());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_EQ(buffer[5000], 0xEE);
    // An empty file gives null here, the same result as a file that can't be opened.
    EXPECT_EQ(FILE_loadfileatquiet("empty.bin", buffer.data()), nullptr);

    AbortCapture capture;
    EXPECT_EQ(FILE_loadfileat("nothere.bin", buffer.data()), nullptr);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_loadat - unable to open file nothere.bin\n"}));
}

TEST_F(WholeFileTest, ShortReadFailsTheLoad) {
    // Kernel attribute files claim a page of size and hold a few bytes.
    const char* name = "/sys/devices/system/cpu/online";
    struct stat st {};
    // The test needs a claimed size well above the few bytes a read delivers; where the path is
    // absent or the size is honest, there is no short read to provoke.
    if (stat(name, &st) != 0 || st.st_size <= 16) GTEST_SKIP() << "no attribute file that reads short";
    AbortCapture capture;
    EXPECT_EQ(FILE_load_quiet(name, 0), nullptr);
    EXPECT_TRUE(AbortCapture::reports().empty());
    EXPECT_EQ(FILE_load_report(name, 0), nullptr);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{std::string("FILE_load - unable to read file ") + name + "\n"}));
    uint8_t buffer[8192];
    // This call returns a count, so its failure shows as 0, not as null.
    EXPECT_EQ(FILE_loadat_quiet(name, buffer, 0), 0);
}

TEST_F(WholeFileTest, ScatterLoadGoesOnPastAFailure) {
    ASSERT_TRUE(dir_.write("a.bin", counting(10, 1)));
    ASSERT_TRUE(dir_.write("c.bin", counting(30, 2)));
    const char* names[] = {"a.bin", "b.bin", "c.bin"};
    void* results[3] = {};
    AbortCapture capture;
    // One missing file makes the overall result 0, yet the others stay loaded. A caller must
    // therefore look at each slot and free the blocks that are there, even after a failure.
    EXPECT_EQ(FILE_loadscatter(3, names, results, 0), 0);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[1], nullptr);
    ASSERT_NE(results[2], nullptr);
    EXPECT_EQ(block_bytes(results[2]), counting(30, 2));
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_scatterload - unable to load file b.bin\n"}));
    MEM_free(results[0]);
    MEM_free(results[2]);

    const char* good[] = {"a.bin", "c.bin"};
    EXPECT_EQ(FILE_loadscatterquiet(2, good, results, 0), 1);
    MEM_free(results[0]);
    MEM_free(results[1]);
    // Loading no files also returns 0, so this result alone doesn't prove that a load failed.
    EXPECT_EQ(FILE_loadscatterquiet(0, good, results, 0), 0);
}

TEST_F(WholeFileTest, SaveCreatesAndTruncates) {
    const Bytes data = counting(30000, 9);
    EXPECT_EQ(FILE_savefile("out.bin", data.data(), int32_t(data.size())), 1);
    EXPECT_EQ(dir_.read("out.bin"), data);
    // Saves 10 bytes over the 30000 already there. Without truncation the old tail would remain
    // and the comparison below would fail.
    EXPECT_EQ(FILE_savefilequiet("out.bin", data.data(), 10), 1);
    EXPECT_EQ(dir_.read("out.bin"), Bytes(data.begin(), data.begin() + 10));

    AbortCapture capture;
    EXPECT_EQ(FILE_savefile("nofolder/out.bin", data.data(), 10), 0);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_save - unable to open file nofolder/out.bin\n"}));
}

// A form 2 directory of `dirsize` bytes at the start of an archive of `total` bytes.
Bytes archive(uint32_t dirsize, uint32_t total) {
    // Only the first 16 bytes are replaced, so total must be at least 16. The directory size sits
    // at offset 12, highest byte first, unlike the CRC trailer: 3000 is 00 00 0B B8.
    Bytes b = counting(total, 5);
    const uint8_t head[16] = {'B',
                              'I',
                              'G',
                              'F',
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(dirsize >> 24),
                              uint8_t(dirsize >> 16),
                              uint8_t(dirsize >> 8),
                              uint8_t(dirsize)};
    std::memcpy(b.data(), head, 16);
    return b;
}

TEST_F(WholeFileTest, BigDirectories) {
    const Bytes big = archive(3000, 5000);
    ASSERT_TRUE(dir_.write("long.big", big));
    void* block = FILE_loadbig("long.big", 0);
    ASSERT_NE(block, nullptr);
    // The block is cut to the 3000 bytes of the directory, though the file has 5000.
    EXPECT_EQ(block_bytes(block), Bytes(big.begin(), big.begin() + 3000));
    MEM_free(block);

    ASSERT_TRUE(dir_.write("short.big", archive(100, 400)));
    block = FILE_loadbigheader_quiet("short.big", 0);
    ASSERT_NE(block, nullptr);
    // MEM_size is therefore no measure of a short directory: only its first 100 bytes are compared
    // below.
    EXPECT_EQ(MEM_size(block), FILE_BIGHEADERFIRST);  // a short directory stays in the first block
    EXPECT_EQ(std::memcmp(block, archive(100, 400).data(), 100), 0);
    MEM_free(block);

    // Three ways to be refused: a directory of 6000 bytes in a file of 5000, one of 500 in a file
    // of 400, and a file that doesn't start with "BIGF".
    ASSERT_TRUE(dir_.write("liar.big", archive(6000, 5000)));
    ASSERT_TRUE(dir_.write("small.big", archive(500, 400)));
    ASSERT_TRUE(dir_.write("plain.big", counting(4000)));
    AbortCapture capture;
    EXPECT_EQ(FILE_loadbig("liar.big", 0), nullptr);
    EXPECT_EQ(FILE_loadbig("small.big", 0), nullptr);
    EXPECT_EQ(FILE_loadbig("plain.big", 0), nullptr);
    EXPECT_EQ(FILE_loadbig("none.big", 0), nullptr);
    EXPECT_EQ(AbortCapture::reports(),
              (std::vector<std::string>{"FILE_loadbigheader - invalid big file header in file liar.big\n",
                                        "FILE_loadbigheader - invalid big file header in file small.big\n",
                                        "FILE_loadbigheader - invalid big file header in file plain.big\n",
                                        "FILE_loadbigheader - unable to open file none.big\n"}));
}

TEST_F(WholeFileTest, LoadFindsEntriesOfMappedArchives) {
    ASSERT_TRUE(big_write(dir_.file("pack.big"), {big_entry("inside.txt", "from the archive"),
                                                  big_entry("here.txt", "archive copy")}));
    ASSERT_TRUE(dir_.write("here.txt", std::string("disk copy")));
    int32_t id = 0;
    ASSERT_EQ(FILE_maparchivesync("pack.big", 0, FILE_DEFAULTPRIORITY, &id), 1);
    // Copies the text out before freeing the block, and takes the length from MEM_size instead of
    // relying on a terminating zero.
    auto text = [](void* block) {
        std::string s(static_cast<const char*>(block), size_t(MEM_size(block)));
        MEM_free(block);
        return s;
    };
    EXPECT_EQ(text(FILE_loadfile("inside.txt", 0)), "from the archive");
    EXPECT_EQ(text(FILE_loadfile("here.txt", 0)), "disk copy");  // the disk goes first
    // Naming the archive before the bar reaches its entry even though a disk file of that name
    // exists.
    EXPECT_EQ(text(FILE_loadfile("pack.big|here.txt", 0)), "archive copy");
    EXPECT_EQ(FILE_testexists("inside.txt"), 1);
    EXPECT_EQ(FILE_exists("gone.txt"), 0);
    EXPECT_EQ(FILE_unmaparchivesync(id, FILE_DEFAULTPRIORITY), 1);
}

}  // namespace
