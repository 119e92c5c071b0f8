/*
 * Runs the FILE_ functions against real files in a temporary folder that is made the current one,
 * so the tests can use short relative names. Files are opened through a shared table of records,
 * and the number returned is then passed to the read, write, seek and info calls. The fixture
 * resets that table and the list of data roots around each test, which keeps file numbers and
 * drive numbers predictable. Failures show as a return of 0, in places with a code from
 * FILE_lasterror. The path tests at the end need no files and do without the fixture.
 */
#include "tolm/pc/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "platform/files/hostfs.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/tempdir.h"

namespace {

std::vector<uint8_t> pattern_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    // The i >> 8 term keeps the 256-byte pages from being equal: byte 0 is 0 and byte 256 is 1.
    // Without it a block copied to the wrong multiple of 256 would go unnoticed.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return v;
}

class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        // Tests rely on an empty table here, since the first open must give -1.
        FILE_inittable(0);
        hostfs_cleardrives();
    }
    void TearDown() override {
        // Several tests leave files open. They are closed here, before the members are destroyed
        // and the folder goes away.
        FILE_closeall();
        hostfs_cleardrives();
    }
    // Opens a file that is expected to exist or be creatable. A failure is recorded but does not
    // stop the test; the caller then gets whatever number the open left, starting from 0, which no
    // open file has.
    int32_t open(const std::string& name, uint32_t mode, int32_t block = 0) {
        int32_t fileno = 0;
        EXPECT_EQ(FILE_openos(name.c_str(), mode, block, &fileno), 1) << name;
        return fileno;
    }
    // The order of these two members matters: cwd_ is built from the path of dir_, and is
    // destroyed before it.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

TEST_F(FileTest, FileNumbersAreTheNotOfTheIndexAndZeroIsNeverValid) {
    dir_.write("a.bin", "abc");
    // Index 0 gives ~0, which is -1, and index 1 gives -2. Opening the same file twice takes two
    // records.
    EXPECT_EQ(open("a.bin", FILE_OSREAD), -1);
    EXPECT_EQ(open("a.bin", FILE_OSREAD), -2);
    EXPECT_EQ(FILE_close(-1), 1);
    EXPECT_EQ(open("a.bin", FILE_OSREAD), -1);  // the freed record is taken again

    char buffer[4];
    uint32_t mode = 0;
    struct Call {
        const char* what;
        int (*run)(int32_t, char*, uint32_t*);
    };
    // Lambdas without captures convert to plain function pointers, so calls with different
    // signatures fit one table and face the same bad numbers.
    const Call calls[] = {
        {"read", [](int32_t f, char* b, uint32_t*) { return static_cast<int>(FILE_read(f, b, 1)); }},
        {"write", [](int32_t f, char* b, uint32_t*) { return static_cast<int>(FILE_write(f, b, 1)); }},
        {"seek", [](int32_t f, char*, uint32_t*) { return FILE_seek(f, 1); }},
        {"tell", [](int32_t f, char*, uint32_t*) { return static_cast<int>(FILE_tell(f)); }},
        {"info", [](int32_t f, char*, uint32_t* m) { return FILE_info(f, m, nullptr, nullptr); }},
        {"device", [](int32_t f, char*, uint32_t*) { return FILE_device(f); }},
        {"truncate", [](int32_t f, char*, uint32_t*) { return FILE_truncate(f, 0); }},
        {"close", [](int32_t f, char*, uint32_t*) { return FILE_close(f); }},
    };
    // Records 0 and 1 are open here. The numbers -3, -64 and -65 stand for indexes 2, 63 and 64,
    // which are not, while 0 and 5 turn into the negative indexes -1 and -6.
    for (int32_t bad : {0, -3, -64, -65, 5}) {
        for (const Call& c : calls) {
            // Cleared first, so that the error read below must come from this call and not from
            // the one before.
            hostfs_setlasterror(0);
            EXPECT_EQ(c.run(bad, buffer, &mode), 0) << c.what << " " << bad;
            EXPECT_EQ(FILE_lasterror(), HOSTFS_ERROR_INVALID_HANDLE) << c.what << " " << bad;
        }
    }
    EXPECT_EQ(FILE_mapbase(0), nullptr);
}

TEST_F(FileTest, TransferBlocksFollowTheSectorSize) {
    // Files outside the data roots are on drive 0, whose sectors count as 2048 bytes.
    dir_.write("a.bin", "abc");
    // A positive request is rounded up to whole sectors: 2049 needs two, 4096 bytes, and 5000
    // needs three, 6144. Zero and negative requests get 16384.
    const struct {
        int32_t request, block;
    } cases[] = {{0, 16384}, {-5, 16384}, {1, 2048}, {1000, 2048}, {2048, 2048}, {2049, 4096}, {5000, 6144}};
    for (const auto& c : cases) {
        const int32_t f = open("a.bin", FILE_OSREAD, c.request);
        int32_t block = 0, length = 0;
        ASSERT_EQ(FILE_info(f, nullptr, &block, &length), 1);
        EXPECT_EQ(block, c.block) << c.request;
        EXPECT_EQ(length, 3);
        EXPECT_EQ(FILE_device(f), 0);
        FILE_close(f);
    }
}

TEST_F(FileTest, WritesAndReadsGoBlockByBlockAndKeepThePosition) {
    const auto data = pattern_bytes(40000);
    // The request of 1000 becomes a block of 2048, so 40000 bytes are 19 full blocks and a last
    // one of 1088.
    const int32_t w = open("out.bin", FILE_OSREAD | FILE_OSWRITE | FILE_OSCREATE | FILE_OSTRUNCATE, 1000);
    EXPECT_EQ(FILE_write(w, data.data(), 40000), 40000);
    EXPECT_EQ(FILE_tell(w), 40000);
    int32_t length = 0;
    FILE_info(w, nullptr, nullptr, &length);
    EXPECT_EQ(length, 40000);
    FILE_close(w);
    EXPECT_EQ(dir_.read("out.bin"), data);

    const int32_t r = open("OUT.BIN", FILE_OSREAD);
    std::vector<uint8_t> back(40000);
    // 15000 is no multiple of the block size, so the next read has to carry on from the middle of
    // a block.
    EXPECT_EQ(FILE_read(r, back.data(), 15000), 15000);
    EXPECT_EQ(FILE_tell(r), 15000);
    EXPECT_EQ(FILE_read(r, back.data() + 15000, 99999), 25000);  // cut at the end
    EXPECT_EQ(back, data);
    EXPECT_EQ(FILE_read(r, back.data(), 10), 0);
    // Seeks outside the file succeed and are clamped: -5 goes to 0 and 50000 to the length, 40000.
    EXPECT_TRUE(FILE_seek(r, -5));
    EXPECT_EQ(FILE_tell(r), 0);
    EXPECT_TRUE(FILE_seek(r, 50000));
    EXPECT_EQ(FILE_tell(r), 40000);
    EXPECT_TRUE(FILE_seek(r, 39990));
    EXPECT_EQ(FILE_read(r, back.data(), 100), 10);
}

TEST_F(FileTest, CreationModes) {
    dir_.write("old.txt", "0123456789");
    int32_t f = 0;
    // Create without truncate means a new file only, so an existing one is refused and the number
    // stays 0.
    EXPECT_EQ(FILE_openos("old.txt", FILE_OSWRITE | FILE_OSCREATE, 0, &f), 0);
    EXPECT_EQ(FILE_lasterror(), HOSTFS_ERROR_FILE_EXISTS);
    EXPECT_EQ(f, 0);
    // Truncate without create needs a file that is already there.
    EXPECT_EQ(FILE_openos("none.txt", FILE_OSWRITE | FILE_OSTRUNCATE, 0, &f), 0);
    EXPECT_EQ(FILE_lasterror(), HOSTFS_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FILE_openos("none.txt", FILE_OSREAD, 0, &f), 0);
    // A missing folder has an error of its own, different from that of a missing file, and create
    // does not make the folder.
    EXPECT_EQ(FILE_openos("nodir/new.txt", FILE_OSWRITE | FILE_OSCREATE, 0, &f), 0);
    EXPECT_EQ(FILE_lasterror(), HOSTFS_ERROR_PATH_NOT_FOUND);

    f = open("OLD.TXT", FILE_OSWRITE | FILE_OSTRUNCATE);
    int32_t length = -1;
    FILE_info(f, nullptr, nullptr, &length);
    EXPECT_EQ(length, 0);
    FILE_close(f);
    // Created again in other letter case: the file that is there is the one truncated.
    f = open("Old.Txt", FILE_OSWRITE | FILE_OSCREATE | FILE_OSTRUNCATE);
    FILE_write(f, "xy", 2);
    FILE_close(f);
    // The name on disk keeps its first spelling. This needs a host file system that tells letter
    // case apart.
    EXPECT_FALSE(dir_.exists("Old.Txt"));
    EXPECT_EQ(dir_.read("old.txt"), std::vector<uint8_t>({'x', 'y'}));

    f = open("brand.new", FILE_OSWRITE | FILE_OSCREATE);
    FILE_close(f);
    EXPECT_TRUE(dir_.exists("brand.new"));
    // Deleting ignores letter case as opening does, and a second delete finds nothing and returns
    // 0.
    EXPECT_EQ(FILE_delete("BRAND.NEW"), 1);
    EXPECT_FALSE(dir_.exists("brand.new"));
    EXPECT_EQ(FILE_delete("brand.new"), 0);
}

TEST_F(FileTest, NamesResolveWithoutRegardToCaseAndEitherSlash) {
    dir_.write("Data/Sub/File.TXT", "found");
    for (const char* name :
         {"Data/Sub/File.TXT", "data\\sub\\file.txt", "DATA/SUB\\FILE.txt", "./data//Sub/file.TXT"}) {
        int32_t f = 0;
        ASSERT_EQ(FILE_openos(name, FILE_OSREAD, 0, &f), 1) << name;
        // Zeroed, so the five bytes read are followed by a terminator for the string comparison.
        char text[8] = {};
        EXPECT_EQ(FILE_read(f, text, 5), 5);
        EXPECT_STREQ(text, "found");
        FILE_close(f);
    }
    char full[512];
    // The parent step is folded away and the result carries the spelling found on disk, not the
    // one asked for.
    ASSERT_EQ(FILE_fullpath("data\\sub\\..\\SUB\\file.txt", full, sizeof full), 1);
    EXPECT_EQ(std::string(full), dir_.path() + "/Data/Sub/File.TXT");
    // A result that does not fit is refused; the name itself stands in, cut.
    char small[8];
    EXPECT_EQ(FILE_fullpath("data\\sub\\file.txt", small, sizeof small), 0);
    EXPECT_STREQ(small, "data\\su");
}

TEST_F(FileTest, TruncateCutsAtTheCurrentPositionThenMoves) {
    const int32_t f = open("t.bin", FILE_OSREAD | FILE_OSWRITE | FILE_OSCREATE | FILE_OSTRUNCATE);
    const auto data = pattern_bytes(100);
    FILE_write(f, data.data(), 100);
    FILE_seek(f, 40);
    // The argument is the position to move to afterwards, not the new length: the file is cut at
    // 40, where the seek left it, and the position becomes 10.
    EXPECT_EQ(FILE_truncate(f, 10), 1);
    int32_t length = 0;
    FILE_info(f, nullptr, nullptr, &length);
    EXPECT_EQ(length, 40);
    EXPECT_EQ(FILE_tell(f), 10);
    FILE_close(f);
    EXPECT_EQ(dir_.read("t.bin").size(), 40u);
}

TEST_F(FileTest, MappedFilesReadFromMemory) {
    const auto data = pattern_bytes(50000);
    dir_.write("m.bin", data);
    const int32_t f = open("m.bin", FILE_OSREAD | FILE_OSSHAREREAD | FILE_OSMAP, 4096);
    const void* base = FILE_mapbase(f);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(std::memcmp(base, data.data(), data.size()), 0);
    uint32_t mode = 0;
    FILE_info(f, &mode, nullptr, nullptr);
    // The map bit stays in the mode only when the mapping was made; the empty file below loses it.
    EXPECT_TRUE(mode & FILE_OSMAP);
    std::vector<uint8_t> back(50000);
    FILE_seek(f, 1000);
    // From position 1000 only 49000 of the 50000 bytes are left, so the read is cut as it is for
    // an ordinary file.
    EXPECT_EQ(FILE_read(f, back.data(), 50000), 49000);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 49000, data.begin() + 1000));
    // No write access: a write through the mapping is refused.
    FILE_seek(f, 0);
    EXPECT_EQ(FILE_write(f, "x", 1), 0);
    FILE_close(f);

    // An empty file cannot be mapped: it stays open as an ordinary file.
    dir_.write("empty.bin", "");
    const int32_t e = open("empty.bin", FILE_OSREAD | FILE_OSMAP);
    EXPECT_EQ(FILE_mapbase(e), nullptr);
    FILE_info(e, &mode, nullptr, nullptr);
    EXPECT_EQ(mode, FILE_OSREAD);
    EXPECT_EQ(FILE_read(e, back.data(), 10), 0);
}

TEST_F(FileTest, WritableMappingWritesOnlyInsideTheLength) {
    dir_.write("w.bin", "0123456789");
    const int32_t f = open("w.bin", FILE_OSREAD | FILE_OSWRITE | FILE_OSMAP);
    ASSERT_NE(FILE_mapbase(f), nullptr);
    FILE_seek(f, 7);
    // A mapping cannot grow the file. From position 7 of 10 there is room for three bytes, so the
    // write returns 3 and drops DEF.
    EXPECT_EQ(FILE_write(f, "ABCDEF", 6), 3);
    EXPECT_EQ(FILE_tell(f), 10);
    FILE_close(f);
    // Read back after the close, so this checks the file itself and not the mapping.
    EXPECT_EQ(dir_.read("w.bin"), std::vector<uint8_t>({'0', '1', '2', '3', '4', '5', '6', 'A', 'B', 'C'}));
}

TEST_F(FileTest, ViewsReadMemoryAndRefuseWrites) {
    const auto data = pattern_bytes(3000);
    int32_t f = 0;
    // The arguments after the memory and its length are the device number and the block size,
    // where 0 selects the default.
    ASSERT_EQ(FILE_openview(data.data(), 3000, 7, 0, &f), 1);
    uint32_t mode = 0;
    int32_t block = 0, length = 0;
    FILE_info(f, &mode, &block, &length);
    // A view has neither the read nor the write bit, yet reading works; writing and truncating are
    // refused.
    EXPECT_EQ(mode, FILE_OSMAP);
    EXPECT_EQ(block, FILE_DEFAULTBLOCK);
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(FILE_device(f), 7);
    // The view points straight at the caller's bytes without a copy, so they must stay alive until
    // it is closed.
    EXPECT_EQ(FILE_mapbase(f), data.data());
    std::vector<uint8_t> back(3000);
    EXPECT_EQ(FILE_read(f, back.data(), 5000), 3000);
    EXPECT_EQ(back, data);
    FILE_seek(f, 0);
    EXPECT_EQ(FILE_write(f, "x", 1), 0);
    EXPECT_EQ(FILE_truncate(f, 0), 0);
    EXPECT_EQ(FILE_takecancel(f), 0);
    EXPECT_EQ(FILE_close(f), 1);
}

TEST_F(FileTest, AFullTableRefusesOpens) {
    // Room for two records, which a file and a view use up together because both come from the
    // same table.
    FILE_inittable(2);
    dir_.write("a", "a");
    const uint8_t bytes[4] = {};
    int32_t f = 0;
    EXPECT_EQ(FILE_openos("a", FILE_OSREAD, 0, &f), 1);
    EXPECT_EQ(FILE_openview(bytes, 4, 0, 0, &f), 1);
    EXPECT_EQ(FILE_openos("a", FILE_OSREAD, 0, &f), 0);
    // The number held the view's value before this call, so a failed open sets it back to 0.
    EXPECT_EQ(f, 0);
    EXPECT_EQ(FILE_openview(bytes, 4, 0, 0, &f), 0);
    // With indexes 0 and 1 taken, the result equals the table size, which means that no record is
    // free.
    EXPECT_EQ(FILE_newrecord(), 2);
}

TEST_F(FileTest, DataRootsAreDrivesOfTheirOwn) {
    dir_.write("install/Data/x.big", "x");
    dir_.write("cd/y.big", "y");
    // Roots are numbered from 3, so the first is drive C and the second D.
    const int install = FILE_adddataroot(dir_.file("install").c_str());
    const int cd = FILE_adddataroot((dir_.path() + "\\CD").c_str());
    EXPECT_EQ(install, 3);
    EXPECT_EQ(cd, 4);
    // The same folder with a trailing slash is recognized and keeps its number instead of taking a
    // new one.
    EXPECT_EQ(FILE_adddataroot(dir_.file("install/").c_str()), 3);
    // Drive n is bit n - 1: drives 3 and 4 set bits 2 and 3.
    EXPECT_EQ(FILE_logicaldrives(), 0b1100u);

    EXPECT_EQ(FILE_driveletter("install\\data\\x.big"), 'C');
    EXPECT_EQ(FILE_drivenumber("INSTALL/DATA/X.BIG"), 3);
    EXPECT_EQ(FILE_drivenumber("cd\\y.big"), 4);
    EXPECT_EQ(FILE_drivenumber("elsewhere.big"), 0);
    // A name with a bar in it belongs to no drive, even though the part before the bar lies in a
    // root.
    EXPECT_EQ(FILE_drivenumber("install\\data\\x.big|entry"), 0);
    EXPECT_EQ(FILE_driveletter("cd.big|y"), 0);
    // A drive letter names its root.
    int32_t f = 0;
    ASSERT_EQ(FILE_openos("D:\\Y.BIG", FILE_OSREAD, 0, &f), 1);
    EXPECT_EQ(FILE_device(f), 4);
    // The slash after the colon may be left out; the rest is still taken from the root of drive C.
    ASSERT_EQ(FILE_openos("c:data/x.big", FILE_OSREAD, 0, &f), 1);
    EXPECT_EQ(FILE_device(f), 3);
    // No root has this letter, so the open fails and does not fall back to the current folder.
    EXPECT_EQ(FILE_openos("Q:\\y.big", FILE_OSREAD, 0, &f), 0);

    char root[4096];
    // Returns the letter and fills in the root with its slash at the end.
    EXPECT_EQ(FILE_driveindex("cd/y.big", root), 'D');
    EXPECT_EQ(std::string(root), dir_.path() + "/cd/");
    EXPECT_EQ(FILE_driveindex("nowhere", root), 0);
}

TEST_F(FileTest, FreeSpaceSaturatesAt32Bits) {
    const uint64_t full = FILE_diskfree64(".");
    EXPECT_GT(full, 0u);
    const uint32_t small = FILE_diskfree(".");
    // A larger amount is held at the 32-bit maximum. If it wrapped, 5 GiB free would be reported
    // as 1 GiB.
    EXPECT_EQ(small, full > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(full));
    EXPECT_EQ(FILE_diskfreeof("."), small);
    EXPECT_EQ(FILE_diskfree("no/such/folder"), 0u);
}

TEST_F(FileTest, DirectorySearchMatchesWildcardsWithoutRegardToCase) {
    dir_.write("a.big", "1");
    dir_.write("B.BIG", "22");
    dir_.write("c.txt", "333");
    dir_.write("noext", "");
    dir_.write("Sub/d.big", "4444");
    const struct {
        const char* pattern;
        // A set, because the order in which a folder lists its entries is not fixed. The names
        // come without their folder, as d.big shows.
        std::set<std::string> names;
    } cases[] = {
        {"*.big", {"a.big", "B.BIG"}},
        {"?.TXT", {"c.txt"}},
        {"*.*", {"a.big", "B.BIG", "c.txt", "noext", "Sub"}},
        {"noext.*", {"noext"}},
        {"sub\\*.BIG", {"d.big"}},
        {"b.big", {"B.BIG"}},
        {"*.wav", {}},
        {"missing/*", {}},
    };
    // The patterns *.* and noext.* both match a name that has no dot, and *.* returns folders too.
    for (const auto& c : cases) {
        std::set<std::string> seen;
        FILE_FindRecord record;
        for (int more = FILE_findfirst(c.pattern, &record); more; more = FILE_findnext(&record)) {
            seen.insert(record.name);
            if (std::string(record.name) == "Sub") {
                EXPECT_EQ(record.attributes, HOSTFS_ATTR_DIRECTORY);
            }
            if (std::string(record.name) == "d.big") {
                EXPECT_EQ(record.size, 4u);
            }
        }
        // Called even when the first search found nothing, so closing has to accept a record
        // without a match.
        FILE_findclose(&record);
        EXPECT_EQ(seen, c.names) << c.pattern;
    }
}

TEST_F(FileTest, CurrentFolderAndItsFailures) {
    dir_.write("Inner/f.txt", "f");
    char buffer[512];
    ASSERT_EQ(FILE_setdir("INNER"), 1);
    ASSERT_EQ(FILE_getdir(buffer), 1);
    // The folder was asked for in capitals but is reported with its spelling on disk.
    EXPECT_EQ(std::string(buffer), dir_.path() + "/Inner");
    int32_t f = 0;
    // Relative names now start from the new folder.
    EXPECT_EQ(FILE_openos("F.TXT", FILE_OSREAD, 0, &f), 1);

    AbortCapture capture;
    // Unlike the plain return value checked above, this call also reports the failure as an abort,
    // naming the folder. The capture keeps the report and lets the call return 0.
    EXPECT_EQ(setdirectory("no-such-folder"), 0);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0], "setdirectory - FAILED ON 'no-such-folder'\n");
}

TEST(FilePaths, RootOfPath) {
    // A drive or server share keeps the slash after it if the path has one, and none is added to
    // //server/share. A path without a root comes back whole.
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"C:\\game\\data", "C:\\"},
        {"\\\\server\\share\\dir\\f", "\\\\server\\share\\"},
        {"//server/share", "//server/share"},
        {"/opt/game", "/"},
        {"relative", "relative"},
    };
    for (const auto& c : cases) {
        char buffer[261];
        EXPECT_STREQ(FILE_rootofpath(c.path, buffer), c.root) << c.path;
    }
    const std::string longpath(400, 'x');
    char buffer[261];
    // This name has no root, so it would be copied whole; it is cut to 260 characters, which with
    // the terminator fill the buffer.
    EXPECT_EQ(std::strlen(FILE_rootofpath(longpath.c_str(), buffer)), 260u);
    EXPECT_EQ(FILE_isslash('/') + FILE_isslash('\\') + FILE_isslash(':'), 2);
}

TEST(FilePaths, SetenvKeepsItsOwnCopy) {
    EXPECT_EQ(SYS_setenv("BALLYARD_FILE_TEST", "one"), 0);
    EXPECT_STREQ(std::getenv("BALLYARD_FILE_TEST"), "one");
    // Setting the variable again must replace the first value.
    SYS_setenv("BALLYARD_FILE_TEST", "two");
    EXPECT_STREQ(std::getenv("BALLYARD_FILE_TEST"), "two");
}

}  // namespace
