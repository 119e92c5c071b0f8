/*
 * Checks lookups in archives of named entries, in both directory forms, against archives made by
 * big_build and against bytes written by hand. The BigTest cases run once for each form and
 * compare lookups by name, by index and by list with what went into the archive. Whether a failed
 * lookup is reported hangs on the global SYS_reporterrors, so the fixture clears it before each
 * test and captures the reports. Damaged directories go through the bounded functions, which take
 * the buffer's size and must answer null with zeroed outputs.
 */
#include "tolm/cmn/locatbig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/bigwriter.h"

namespace {

// Reports go to a list instead of ending the test.
class BigTest : public ::testing::TestWithParam<int> {
  protected:
    // The switch is global and some tests set it to 1, so each test has to start from 0.
    void SetUp() override { SYS_reporterrors = 0; }
    // Builds in the form the test is running for. The check is EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::vector<uint8_t> build(const std::vector<BigWriterEntry>& entries) {
        BigWriterOptions options;
        options.form = GetParam();
        auto image = big_build(entries, options);
        EXPECT_FALSE(image.empty());
        return image;
    }
    std::vector<std::string> reports() const { return AbortCapture::reports(); }
    AbortCapture capture_;
};

// Covers a name with a folder, one in mixed case and an entry with no data. With their NULs the
// names take 15, 11 and 6 bytes.
std::vector<BigWriterEntry> three() {
    return {big_entry("data/first.bin", "alpha"), big_entry("Second.TXT", "beta!"), big_entry("third", "")};
}

// Entry data has no NUL at its end, so the length must come from the directory.
std::string text_at(const void* p, uint32_t size) { return std::string(static_cast<const char*>(p), size); }

TEST_P(BigTest, HeaderFieldsAndLookupsAgreeWithTheWriter) {
    const auto image = build(three());
    const void* dir = image.data();
    EXPECT_EQ(BIG_headertype(dir), GetParam());
    EXPECT_EQ(BIG_entrycount(dir), 3);
    // Form 1 has 6 fixed bytes and 6 for each entry, form 2 has 16 and 8. With 32 bytes of names
    // that makes 56 and 72.
    const int32_t expected = GetParam() == 1 ? 6 + 3 * 6 + 15 + 11 + 6 : 16 + 3 * 8 + 15 + 11 + 6;
    EXPECT_EQ(BIG_headersize(dir), expected);

    uint32_t offset = 0, size = 0;
    // Case is ignored in the search, but the name comes back as the archive spells it.
    const char* name = BIG_findentry(dir, "SECOND.txt", 0, &offset, &size);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Second.TXT");
    EXPECT_EQ(text_at(image.data() + offset, size), "beta!");
    // The first entry's data starts right where the directory ends.
    EXPECT_EQ(BIG_entryoffset(dir, "data/FIRST.bin"), static_cast<uint32_t>(expected));

    for (int32_t i = 0; i < 3; ++i) {
        char buffer[64];
        ASSERT_NE(BIG_entryname(dir, i, buffer, sizeof buffer), nullptr) << i;
        EXPECT_EQ(buffer, three()[static_cast<size_t>(i)].name);
        // Both ways in must give the same address, even for "third", whose size is 0.
        EXPECT_EQ(BIG_entrydatabyindex(dir, i), BIG_entrydata(dir, buffer));
    }
    EXPECT_EQ(text_at(BIG_entrydata(dir, "data/first.bin"), 5), "alpha");
}

TEST_P(BigTest, MissingEntriesGiveNullAndZeroOutputs) {
    const auto image = build(three());
    const void* dir = image.data();
    // Nonzero at the start, so the checks below show that a miss writes zeros.
    uint32_t offset = 7, size = 7;
    // A trailing blank is part of the name; index == entries walked is past the end.
    EXPECT_EQ(BIG_findentry(dir, "third ", 0, &offset, &size), nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 0u);
    // A null name selects by index, and with three entries only 0 to 2 are valid.
    EXPECT_EQ(BIG_findentry(dir, nullptr, 3, &offset, &size), nullptr);
    EXPECT_EQ(BIG_findentry(dir, nullptr, -1, nullptr, nullptr), nullptr);
    EXPECT_EQ(BIG_entrydata(dir, "nothing"), nullptr);
    EXPECT_EQ(BIG_entrydata(dir, nullptr), nullptr);
    EXPECT_EQ(BIG_entryoffset(dir, nullptr), 0u);
    // Filled beforehand so that clearing it on failure can be seen. Entry 0 needs 15 bytes with
    // its NUL, and there are 8.
    char buffer[8] = "junk";
    EXPECT_EQ(BIG_entryname(dir, 3, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    // A name longer than the caller's buffer is refused, not cut.
    EXPECT_EQ(BIG_entryname(dir, 0, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(reports().empty());
}

TEST_P(BigTest, DuplicateNamesGiveTheFirst) {
    // The two names are equal once case is ignored, so the order in the directory decides.
    const auto image = build({big_entry("same", "one"), big_entry("SAME", "two")});
    uint32_t offset = 0, size = 0;
    ASSERT_NE(BIG_findentry(image.data(), "Same", 0, &offset, &size), nullptr);
    EXPECT_EQ(text_at(image.data() + offset, size), "one");
}

TEST_P(BigTest, ReportsFollowTheSwitch) {
    const auto image = build(three());
    EXPECT_EQ(BIG_locateentry(image.data(), "gone", 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(reports().empty());
    // From here misses are reported, by name or, when the name is null, by number. The hit on
    // "third" adds nothing, which leaves two reports.
    SYS_reporterrors = 1;
    EXPECT_EQ(BIG_locateentry(image.data(), "gone", 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(BIG_locateentry(image.data(), nullptr, 9, nullptr, nullptr), nullptr);
    EXPECT_NE(BIG_locateentry(image.data(), "third", 0, nullptr, nullptr), nullptr);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0], "BIG_locateentry: ENTRY \"gone\" NOT FOUND\n");
    EXPECT_EQ(reports()[1], "BIG_locateentry: ENTRY #9 NOT FOUND\n");
}

TEST_P(BigTest, LocateManyFillsOneResultPerName) {
    const auto image = build(three());
    // Results follow the order of this list, and a missing name takes a null slot without stopping
    // the ones after it.
    const char* names = "SECOND.TXT,missing,data/first.bin";
    void* results[3] = {};
    SYS_reporterrors = 1;
    BIG_locatemany(image.data(), names, results);
    EXPECT_EQ(results[0], BIG_entrydata(image.data(), "Second.TXT"));
    EXPECT_EQ(results[1], nullptr);
    EXPECT_EQ(results[2], BIG_entrydata(image.data(), "data/first.bin"));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "BIG_locatemany - FILE NOT FOUND 'missing'\n");
    // The list is a string literal, so it has to be split without writing into it.
    EXPECT_STREQ(names, "SECOND.TXT,missing,data/first.bin");
}

// The values are the form numbers that GetParam returns, and they give the names Form1 and Form2.
INSTANTIATE_TEST_SUITE_P(BothForms, BigTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Form" + std::to_string(info.param); });

TEST(BigDirectory, SizeFieldTwoHasNoEntriesWhateverTheCount) {
    // Form 1, directory of 6 bytes, count 5, followed by what looks like an entry.
    const uint8_t dir[] = {0xC0, 0xFB, 0x00, 0x02, 0x00, 0x05, 0, 0, 6, 0, 0, 1, 'a', 0};
    EXPECT_EQ(BIG_headertype(dir), 1);
    // The size field leaves out the first four bytes, so 2 means 2 + 4 = 6. The directory ends
    // before its first entry, and the walk stops there although the count reads 5.
    EXPECT_EQ(BIG_headersize(dir), 6);
    EXPECT_EQ(BIG_entrycount(dir), 5);
    EXPECT_EQ(BIG_findentry(dir, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(BIG_findentry(dir, "a", 0, nullptr, nullptr), nullptr);
}

TEST(BigDirectory, EntryAtOffsetZeroHasNoData) {
    // One entry with offset 0 and size 4 in a directory of 10 + 4 = 14 bytes. The entry is found
    // and its size given, but offset 0 counts as having no data.
    const uint8_t dir[] = {0xC0, 0xFB, 0x00, 0x0A, 0x00, 0x01, 0, 0, 0, 0, 0, 4, 'z', 0};
    uint32_t size = 0;
    EXPECT_NE(BIG_findentry(dir, "z", 0, nullptr, &size), nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(BIG_entrydata(dir, "z"), nullptr);
    EXPECT_EQ(BIG_entrydatabyindex(dir, 0), nullptr);
}

TEST(BigDirectory, NeitherFormHasNothing) {
    // The numbers after the signature look usable, yet the signature alone decides the form, and
    // without a known one each query gives zero or null.
    const uint8_t dir[] = {'B', 'I', 'G', '4', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 30};
    EXPECT_EQ(BIG_headertype(dir), 0);
    EXPECT_EQ(BIG_headersize(dir), 0);
    EXPECT_EQ(BIG_entrycount(dir), 0);
    EXPECT_EQ(BIG_findentry(dir, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(BIG_headertype(nullptr), 0);
}

TEST(BigWriter, RefusesWhatFormOneCannotHold) {
    BigWriterOptions form1;
    form1.form = 1;
    // Form 1 stores sizes in three bytes, so 0xFFFFFF is the largest and this is one more.
    EXPECT_TRUE(big_build({BigWriterEntry{"big", std::vector<uint8_t>(0x1000000)}}, form1).empty());
    form1.align = 0x1000000;  // the first entry's offset would need 25 bits
    EXPECT_TRUE(big_build({big_entry("far", "x")}, form1).empty());
    form1.align = 1;
    // The directory size is a 16-bit field, which this name alone overflows.
    EXPECT_TRUE(big_build({BigWriterEntry{std::string(0x10000, 'n'), {}}}, form1).empty());
    EXPECT_FALSE(big_build({BigWriterEntry{"ok", std::vector<uint8_t>(1 << 20)}}, form1).empty());
    BigWriterOptions aligned;
    aligned.align = 64;
    const auto image = big_build({big_entry("a", "x"), big_entry("b", "y")}, aligned);
    EXPECT_EQ(BIG_entryoffset(image.data(), "a") % 64, 0u);
    // The data of "a" is one byte, so "b" moves up to the next multiple of 64.
    EXPECT_EQ(BIG_entryoffset(image.data(), "b"), BIG_entryoffset(image.data(), "a") + 64);
}

// Directories from outside, read through the bounded forms with the buffer's own size.
struct Malformed {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* name;  // looked up by name, or by index 0 when null
};

// Works on a copy, so one good archive serves many cases. The patch must fit inside the image, as
// nothing grows it.
std::vector<uint8_t> with(std::vector<uint8_t> image, size_t at, std::vector<uint8_t> patch) {
    for (size_t i = 0; i < patch.size(); ++i) image[at + i] = patch[i];
    return image;
}

std::vector<Malformed> malformed_cases() {
    BigWriterOptions f1;
    f1.form = 1;
    const auto one = big_build({big_entry("name", "payload")}, f1);
    const auto two = big_build({big_entry("name", "payload")});
    // Nine bytes are the 6 fixed ones and the entry's 3-byte offset, with its size missing.
    std::vector<uint8_t> cut1(one.begin(), one.begin() + 9);
    // The name starts at 16 + 8 = 24, so only its first two letters remain.
    std::vector<uint8_t> cut2(two.begin(), two.begin() + 26);
    // The good archives are 24 and 36 bytes long, with the payload at 17 and 29. A form 1 size of
    // 8 ends at 25, one byte too far. In form 2, 29 + 0xFFFFFFFF wraps to 28, which would pass a
    // plain 32-bit check.
    return {
        {"form 1 cut inside the fixed part", cut1, "name"},
        {"form 2 cut inside the name", cut2, "name"},
        {"form 2 cut inside the name, by index", cut2, nullptr},
        // The walk runs on to the buffer's end looking for a name that is not there.
        {"form 1 directory larger than the buffer", with(one, 2, {0xFF, 0xFF}), "absent"},
        {"form 2 directory larger than the buffer", with(two, 12, {0x7F, 0xFF, 0xFF, 0xFF}), "absent"},
        {"form 2 directory smaller than its header", with(two, 12, {0, 0, 0, 8}), nullptr},
        {"form 1 name runs to the end without NUL", with(one, 2, {0, 9}), "name"},
        {"form 1 entry data past the archive", with(one, 9, {0, 0, 8}), "name"},
        {"form 2 entry offset past the archive", with(two, 16, {0, 0, 1, 0}), "name"},
        {"form 2 offset + size wraps 32 bits", with(two, 20, {0xFF, 0xFF, 0xFF, 0xFF}), nullptr},
        {"form 2 header only", std::vector<uint8_t>(two.begin(), two.begin() + 15), nullptr},
        {"form 1 signature only", {0xC0, 0xFB, 0, 0}, nullptr},
    };
}

TEST(BigDirectory, MalformedDirectoriesFindNothingAndStayInBounds) {
    for (const auto& c : malformed_cases()) {
        // A copy of exactly the reported size, so that a read past it is caught.
        std::vector<uint8_t> exact(c.bytes);
        uint32_t offset = 1, size = 1;
        EXPECT_EQ(BIG_findentryin(exact.data(), exact.size(), exact.size(), c.name, 0, &offset, &size),
                  nullptr)
            << c.what;
        EXPECT_EQ(offset, 0u) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
        EXPECT_EQ(c.name ? BIG_entrydatain(exact.data(), exact.size(), c.name)
                         : BIG_entrydatabyindexin(exact.data(), exact.size(), 0),
                  nullptr)
            << c.what;
    }
}

TEST(BigDirectory, BoundedFormsAcceptAWellFormedArchive) {
    const auto image = big_build({big_entry("name", "payload")});
    EXPECT_EQ(BIG_entrydatain(image.data(), image.size(), "NAME"), image.data() + image.size() - 7);
    // The directory alone, with the archive's size known from elsewhere.
    const size_t dirbytes = static_cast<size_t>(BIG_headersize(image.data()));
    uint32_t size = 0;
    EXPECT_NE(BIG_findentryin(image.data(), dirbytes, image.size(), "name", 0, nullptr, &size), nullptr);
    EXPECT_EQ(size, 7u);
    // The directory is whole, but 29 + 7 = 36 passes an archive size of 35, so the entry is
    // refused.
    EXPECT_EQ(BIG_findentryin(image.data(), dirbytes, image.size() - 1, "name", 0, nullptr, nullptr),
              nullptr);
}

}  // namespace
