/*
 * Checks buffered file access through GFILE handles against real files in a temporary directory.
 * Written data collects in 8192-byte blocks, goes to a .tm1 file beside the target, and takes the
 * target's name only when gclose succeeds, so the tests look at the disk both before and after
 * closing. Reading tests compare the bytes, the returned counts and the position with the data
 * that was written. The mixed test drives one handle and an in-memory vector with the same steps
 * and demands that they agree after each one. The last test needs no file and covers the
 * byte-order helpers.
 */
#include "imvex/gfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/imvexfiles.h"
#include "tests/support/tempdir.h"

namespace {

// Since 131 is odd, i * 131 alone would repeat every 256 bytes; adding i >> 8 shifts each such
// stretch by one. With seed 1, v[0] is 7 and v[256] is 8, and bytes one 8192-byte block apart
// differ by 32, so a block read from the wrong place shows up.
std::vector<uint8_t> pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return v;
}

// GoogleTest builds a new fixture for each test, so each has its own TempDir, and
// imvexfiles::heap() has run before the first GFILE is opened.
class GFile : public ::testing::Test {
  protected:
    void SetUp() override { imvexfiles::heap(); }
    TempDir dir;
};

TEST_F(GFile, LargeWriteGoesStraightToTheTemporaryFileAndStandsUnderItsNameOnlyAfterClose) {
    const std::string name = dir.file("pic.bmp");
    auto data = pattern(10000);
    GFILE* f = gwopen(name.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gwrite(f, data.data(), 10000), 10000);
    // Size and position count the buffered bytes too, although only the first whole block has
    // reached the disk at this point.
    EXPECT_EQ(gsize(f), 10000);
    EXPECT_EQ(gtell(f), 10000);
    EXPECT_EQ(dir.read("pic.tm1").size(), 8192u);  // 1808 bytes still buffered
    EXPECT_FALSE(dir.exists("pic.bmp"));
    EXPECT_EQ(gclose(f), 1);
    EXPECT_EQ(dir.read("pic.bmp"), data);
    EXPECT_FALSE(dir.exists("pic.tm1"));
    EXPECT_FALSE(dir.exists("pic.tm2"));
}

TEST_F(GFile, RewriteKeepsTheOldContentsUntilClose) {
    ASSERT_TRUE(dir.write("save.dat", std::vector<uint8_t>(50, 0xAA)));
    GFILE* f = gwopen(dir.file("save.dat").c_str());
    ASSERT_NE(f, nullptr);
    auto data = pattern(20000, 3);
    EXPECT_EQ(gwrite(f, data.data(), 20000), 20000);
    // The flush returns the bytes it had to write: two whole blocks, 16384 bytes, went out during
    // gwrite, which leaves 3616. After it the temporary file is complete, while save.dat still
    // holds its old 50 bytes.
    EXPECT_EQ(gwriteflush(f), int32_t(20000 - 16384));
    EXPECT_EQ(dir.read("save.dat"), std::vector<uint8_t>(50, 0xAA));
    EXPECT_EQ(dir.read("save.tm1"), data);
    EXPECT_EQ(gclose(f), 1);
    EXPECT_EQ(dir.read("save.dat"), data);
}

// Only the last extension is replaced, so a.b.c becomes a.b.tm1. The dot in dotted.dir belongs to
// the directory, so that file counts as having no extension and .tm1 is appended.
TEST_F(GFile, TemporaryNameReplacesOrAppendsTheExtension) {
    struct Case {
        const char* name;
        const char* temp;
    } cases[] = {{"noext", "noext.tm1"}, {"a.b.c", "a.b.tm1"}, {"dotted.dir/file", "dotted.dir/file.tm1"}};
    for (const Case& c : cases) {
        // Puts dotted.dir in place, which the third name needs before gwopen can create its
        // temporary file there.
        ASSERT_TRUE(dir.write("dotted.dir/keep", std::string("x")));
        GFILE* f = gwopen(dir.file(c.name).c_str());
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_TRUE(dir.exists(c.temp)) << c.name;
        EXPECT_EQ(gwrite(f, "hello", 5), 5);
        EXPECT_EQ(gclose(f), 1);
        EXPECT_FALSE(dir.exists(c.temp));
        EXPECT_EQ(dir.read(c.name), std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
    }
}

TEST_F(GFile, ReadOnlyFilesAndDirectoriesAreRefusedForWriting) {
    ASSERT_TRUE(dir.write("locked.bmp", std::string("old")));
    ASSERT_EQ(::chmod(dir.file("locked.bmp").c_str(), 0444), 0);
    EXPECT_EQ(gwopen(dir.file("locked.bmp").c_str()), nullptr);
    // The refusal must come before a temporary file is left behind, and the old contents must stay
    // as they were.
    EXPECT_FALSE(dir.exists("locked.tm1"));
    EXPECT_EQ(dir.read("locked.bmp"), std::vector<uint8_t>({'o', 'l', 'd'}));
    ASSERT_TRUE(dir.write("sub/x", std::string("x")));
    EXPECT_EQ(gwopen(dir.file("sub").c_str()), nullptr);
    EXPECT_EQ(gopen(dir.file("missing").c_str()), nullptr);
}

TEST_F(GFile, SeekAndReadAreClampedToTheFile) {
    auto data = pattern(100);
    ASSERT_TRUE(dir.write("f", data));
    GFILE* f = gopen(dir.file("f").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gsize(f), 100);
    // A seek outside a read-only file returns 0 but still moves the position, to the nearer end:
    // 105 becomes 100 and -3 becomes 0.
    EXPECT_EQ(gseek(f, 105), 0);
    EXPECT_EQ(gtell(f), 100);
    EXPECT_EQ(gseek(f, -3), 0);
    EXPECT_EQ(gtell(f), 0);
    EXPECT_EQ(gseek(f, 90), 1);
    uint8_t buf[50] = {};
    // Only 10 bytes lie between position 90 and the end at 100, so the count is cut to 10. At the
    // end, or with a negative count, the result is 0.
    EXPECT_EQ(gread(f, buf, 50), 10);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 10), std::vector<uint8_t>(data.begin() + 90, data.end()));
    EXPECT_EQ(gread(f, buf, 5), 0);
    EXPECT_EQ(gread(f, buf, -5), 0);
    EXPECT_EQ(gwrite(f, buf, 5), 0);  // read-only handle
    EXPECT_EQ(gclose(f), 1);
    // Closing a null handle counts as success, so callers may close without testing the pointer
    // first.
    EXPECT_EQ(gclose(nullptr), 1);
}

// Reads at and across block boundaries, small and whole-block, against the file's bytes.
TEST_F(GFile, ReadsAcrossBlockBoundaries) {
    // Three whole blocks and a part block, 25353 bytes in all, so the last block is shorter than
    // the buffer.
    auto data = pattern(3 * 8192 + 777, 5);
    ASSERT_TRUE(dir.write("big", data));
    GFILE* f = gopen(dir.file("big").c_str());
    ASSERT_NE(f, nullptr);
    // Each step seeks first and so stands alone. {8191, 2} straddles the first boundary, {8193,
    // 16383} ends exactly on the third at 24576, {16384, 8192} is one aligned block, and {8000,
    // 20000} is cut to the 17353 bytes left.
    struct Step {
        int32_t at, count;
    } steps[] = {{0, 1},      {1, 8190},     {8191, 2},     {8193, 16383}, {24576, 777}, {8000, 20000},
                 {100, 8192}, {16384, 8192}, {24000, 2000}, {8192, 0},     {0, 30000}};
    std::vector<uint8_t> buf(40000);
    for (const Step& s : steps) {
        ASSERT_EQ(gseek(f, s.at), 1);
        int32_t expect = std::min<int32_t>(s.count, int32_t(data.size()) - s.at);
        ASSERT_EQ(gread(f, buf.data(), s.count), expect) << s.at << "+" << s.count;
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + expect, data.begin() + s.at)) << s.at;
        EXPECT_EQ(gtell(f), s.at + expect);
    }
    // Sequential small reads over the whole file.
    ASSERT_EQ(gseek(f, 0), 1);
    std::vector<uint8_t> all;
    uint8_t piece[1000];
    // A return of 0 marks the end. Pieces of 1000 do not divide 8192, so pieces cross the block
    // boundaries at changing offsets; the last one holds 353 bytes.
    for (int32_t n; (n = gread(f, piece, 1000)) > 0;) all.insert(all.end(), piece, piece + n);
    EXPECT_EQ(all, data);
    gclose(f);
}

// Random writes, seeks (also past the end) and reads on a written file against a plain model.
TEST_F(GFile, MixedWritesSeeksAndReadsMatchAModel) {
    // The fixed seed gives the same steps on every run, so a step number in a failure message can
    // be reproduced.
    std::mt19937 rng(1234);
    GFILE* f = gwopen(dir.file("model.bin").c_str());
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> model;
    int32_t pos = 0;
    for (int step = 0; step < 400; ++step) {
        int op = int(rng() % 3);
        // About a third of the lengths range up to 19999 and can span several blocks; the others
        // stay below 300 and mostly remain within one.
        int32_t n = int32_t(rng() % 3 == 0 ? rng() % 20000 : rng() % 300);
        if (op == 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(n));
            for (auto& b : bytes) b = uint8_t(rng());
            ASSERT_EQ(gwrite(f, bytes.data(), n), n);
            // A write beyond the end fills the gap with zeros. With 100 bytes in the model, a seek
            // to 150 and a write of 10 give 160 bytes, of which 100 to 149 are zero.
            if (model.size() < size_t(pos + n)) model.resize(size_t(pos + n), 0);
            std::copy(bytes.begin(), bytes.end(), model.begin() + pos);
            pos += n;
        } else if (op == 1) {
            // Up to 8999 bytes past the end, more than one block. Unlike on a read-only handle,
            // such a seek succeeds here and is not clamped. It does not change the size either, as
            // the gsize check below shows.
            int32_t to = int32_t(rng() % (model.size() + 9000));
            ASSERT_EQ(gseek(f, to), 1);
            pos = to;
        } else {
            std::vector<uint8_t> got(static_cast<size_t>(n) + 1);
            // A read from beyond the end returns 0 and leaves the position where it was.
            int32_t expect =
                pos >= int32_t(model.size()) ? 0 : std::min<int32_t>(n, int32_t(model.size()) - pos);
            ASSERT_EQ(gread(f, got.data(), n), expect) << "step " << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + expect, model.begin() + pos))
                << "step " << step;
            pos += expect;
        }
        ASSERT_EQ(gtell(f), pos);
        ASSERT_EQ(gsize(f), int32_t(model.size()));
        // Flushes in mid-sequence must not disturb position, size or contents; the checks of the
        // following steps would show it.
        if (step % 50 == 49) gwriteflush(f);
    }
    EXPECT_EQ(gclose(f), 1);
    EXPECT_EQ(dir.read("model.bin"), model);
}

TEST(GFileBytes, LittleAndBigEndianHelpers) {
    const uint8_t b[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The second argument is the number of bytes to take, lowest first: two bytes 12 34 give
    // 0x3412, and none give 0.
    EXPECT_EQ(ggetlsb(b, 0), 0u);
    EXPECT_EQ(ggetlsb(b, 2), 0x3412u);
    EXPECT_EQ(ggetlsb(b, 4), 0x78563412u);
    uint8_t out[4] = {};
    // Three bytes store DD CC BB. The top byte AA is dropped and out[3] must stay untouched.
    gputlsb(out, 0xAABBCCDD, 3);
    EXPECT_EQ(out[0], 0xDD);
    EXPECT_EQ(out[2], 0xBB);
    EXPECT_EQ(out[3], 0);
    gputmsb(out, 0x11223344, 4);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[3], 0x44);
}

}  // namespace
