// The format table and the choice of a format by content and by name.
#include "imvex/imvex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/imvex/images.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

// The current format is global to the library and outlives a test, so SetUp puts it back to 0, the
// null format. Without that a test could pass or fail on what an earlier one had selected.
class Imvex : public ::testing::Test {
  protected:
    void SetUp() override {
        imvexfiles::heap();
        IMVEX_setformat(0);
    }
    // A small valid file made by the format's own writer. Its image is 6x5 and opaque, enough for
    // the recognisers to judge real content.
    std::vector<uint8_t> sample(int format) {
        IMVEX_INFO info = imvexfiles::info(6, 5, 32);
        return imvexfiles::encode(format, info, images::argb(info, false));
    }
    TempDir dir;
};

// The order of the rows is the order of the table, which also decides which extension is tried
// first when a name has none. A new or moved format therefore changes this test and the search.
TEST_F(Imvex, TableDescribesSixFormats) {
    struct Row {
        const char *shortname, *name, *longname, *ext0, *version;
        uint32_t flags;
        int quality;
    } rows[] = {
        {"Nil", "Nil", "Nil Imvex", "", "1.02", 0x1000, 100},
        {"BMP", "BMP", "Windows BMP", ".bmp", "1.23", 0x93D7, 100},
        {"JPG", "JPeg", "JPeg", ".jpg", "1.10", 0xB3D7, 70},
        {"TGA", "Targa", "Targa", ".tga", "1.35", 0x93D7, 100},
        {"PCX", "PCX", "ZSoft PCX", ".pcx", "1.05", 0x97D7, 100},
        {"TIF", "Tiff", "Tiff", ".tif", "1.04", 0x9317, 100},
    };
    ASSERT_EQ(IMVEX_formatcount(), 6);
    for (int i = 0; i < 6; ++i) {
        // about() hands over an allocated block that the caller must release with MEM_libfree,
        // here once per format.
        IMVEX_ABOUT* about = IMVEX_formats[i].about();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->size, 220);
        EXPECT_EQ(about->version, 230);
        EXPECT_STREQ(about->shortname, rows[i].shortname);
        EXPECT_STREQ(about->name, rows[i].name);
        EXPECT_STREQ(about->longname, rows[i].longname);
        EXPECT_STREQ(about->extensions[0], rows[i].ext0);
        EXPECT_STREQ(about->versiontext, rows[i].version);
        EXPECT_EQ(about->flags, rows[i].flags);
        EXPECT_EQ(about->defaultquality, rows[i].quality);
        MEM_libfree(about);
    }
    IMVEX_ABOUT* tga = IMVEX_formats[IMVEX_TGA].about();
    EXPECT_STREQ(tga->extensions[3], ".vst");
    MEM_libfree(tga);
    // The entry after the last format has a null about, so a walk over the table can stop there
    // without knowing the count.
    EXPECT_EQ(IMVEX_formats[6].about, nullptr);
}

TEST_F(Imvex, SetFormatOutsideTheTableSelectsTheNullFormat) {
    IMVEX_setformat(3);
    EXPECT_EQ(IMVEX_currentformat(), 3);
    // 7 and -1 both lie outside 0 to 5. They do not leave the earlier choice, 3, in force but fall
    // back to 0.
    IMVEX_setformat(7);
    EXPECT_EQ(IMVEX_currentformat(), 0);
    IMVEX_setformat(-1);
    EXPECT_EQ(IMVEX_currentformat(), 0);
    IMVEX_INSTANCE* instance = reinterpret_cast<IMVEX_INSTANCE*>(1);
    // With the null format selected, opening fails and there is no information to return, so
    // callers must check both results.
    EXPECT_EQ(IMVEX_open(&instance, nullptr, "x"), 0);
    EXPECT_EQ(IMVEX_info(nullptr, 0), nullptr);
}

// A JPEG stored under a .bmp name must be found as JPEG. The search also selects the format,
// reports the full path it opened, and returns the file at position 0, ready for IMVEX_open.
TEST_F(Imvex, ContentWinsOverTheName) {
    ASSERT_TRUE(dir.write("face.bmp", sample(IMVEX_JPEG)));
    char name[GFILE_NAMELEN];
    GFILE* f = IMVEX_findformat(dir.file("face.bmp").c_str(), name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(IMVEX_currentformat(), IMVEX_JPEG);
    EXPECT_EQ(std::string(name), dir.file("face.bmp"));
    EXPECT_EQ(gtell(f), 0);
    gclose(f);
}

// Content and extension both count towards a format's score. A wrong extension costs points
// without hiding good content, a missing one does no harm, and .TIFF matches in capitals. The
// winner is returned and also becomes the current format.
TEST_F(Imvex, ScoresByContentAndExtension) {
    struct Case {
        int writer;
        const char* name;
        int expect;
    } cases[] = {
        {IMVEX_TIFF, "pic.xyz", IMVEX_TIFF},  // 60 - 10, still the best
        {IMVEX_TIFF, "pic.TIFF", IMVEX_TIFF}, {IMVEX_PCX, "pic", IMVEX_PCX},
        {IMVEX_TGA, "pic.tga", IMVEX_TGA},    {IMVEX_BMP, "pic.tga", IMVEX_BMP},
        {IMVEX_JPEG, "pic.jfif", IMVEX_JPEG},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.name);
        ASSERT_TRUE(dir.write(c.name, sample(c.writer)));
        GFILE* f = gopen(path.c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(IMVEX_matchformat(path.c_str(), f), c.expect) << c.name;
        EXPECT_EQ(IMVEX_currentformat(), c.expect) << c.name;
        gclose(f);
        // pic.tga is used by two cases with different writers, so each case clears away its file
        // before the next.
        std::remove(path.c_str());
    }
    // Names alone only ever name the null format.
    EXPECT_EQ(IMVEX_matchformat("Nil Imvex", nullptr), 0);
    EXPECT_EQ(IMVEX_matchformat("pic.bmp", nullptr), 0);
}

TEST_F(Imvex, UnrecognisedContentGivesNoFile) {
    ASSERT_TRUE(dir.write("junk.bmp", std::string("\x01\x02\x03 nothing here")));
    // The old text in the buffer must be replaced by an empty string on failure, so that a caller
    // cannot mistake it for a name that was found.
    char name[GFILE_NAMELEN] = "stale";
    EXPECT_EQ(IMVEX_findformat(dir.file("junk.bmp").c_str(), name), nullptr);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(IMVEX_findformat("Nil", name), nullptr);
    EXPECT_EQ(IMVEX_findformat("Nil", nullptr), nullptr);
}

TEST_F(Imvex, NameWithoutExtensionTriesEachFormatsExtensions) {
    // face.bmp is not a bitmap, so the search goes on to the next format's names.
    ASSERT_TRUE(dir.write("face.bmp", std::string("not a bitmap")));
    ASSERT_TRUE(dir.write("face.pcx", sample(IMVEX_PCX)));
    // Both this file and face.pcx are valid. PCX stands before TIFF in the table, so face.pcx is
    // the one found.
    ASSERT_TRUE(dir.write("face.tif", sample(IMVEX_TIFF)));
    char name[GFILE_NAMELEN];
    GFILE* f = IMVEX_findformat(dir.file("face").c_str(), name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(name), dir.file("face.pcx"));
    EXPECT_EQ(IMVEX_currentformat(), IMVEX_PCX);
    gclose(f);
    // Without a buffer for the name no other name is tried.
    EXPECT_EQ(IMVEX_findformat(dir.file("face").c_str(), nullptr), nullptr);
}

// What the face editor does: find, open, describe, read, close.
TEST_F(Imvex, ImportThroughTheCurrentFormat) {
    IMVEX_INFO written = imvexfiles::info(10, 7, 32);
    std::vector<uint8_t> px = images::argb(written, false);
    ASSERT_TRUE(dir.write("import.tga", imvexfiles::encode(IMVEX_TGA, written, px)));
    char name[GFILE_NAMELEN];
    // The name has no extension, so the search finds import.tga and selects Targa. The calls below
    // take no format argument and depend on that selection.
    GFILE* f = IMVEX_findformat(dir.file("import").c_str(), name);
    ASSERT_NE(f, nullptr);
    IMVEX_INSTANCE* instance = nullptr;
    ASSERT_EQ(IMVEX_open(&instance, f, name), 1);
    IMVEX_INFO* info = IMVEX_info(instance, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, 10384);
    EXPECT_EQ(info->version, 230);
    EXPECT_EQ(info->width, 10);
    EXPECT_EQ(info->bpp, 32);
    // Seven rows of 48 bytes, 336 in all: 40 bytes of pixels and 8 of padding in each. Row 2
    // therefore starts at byte 80 in px but at byte 96 in got, and only the 40 pixel bytes are
    // compared.
    std::vector<uint8_t> got(10 * 7 * 4 + 8 * 7);
    ASSERT_EQ(IMVEX_read(instance, info, got.data(), 10 * 4 + 8), 1);  // a wider pitch
    for (int y = 0; y < 7; ++y)
        EXPECT_TRUE(std::equal(px.begin() + y * 40, px.begin() + y * 40 + 40, got.begin() + y * 48)) << y;
    // The information block belongs to the caller, like the one from about(). Closing the instance
    // leaves the GFILE open, so the caller closes that itself, afterwards.
    MEM_libfree(info);
    EXPECT_EQ(IMVEX_close(instance), 1);
    EXPECT_EQ(gclose(f), 1);
}

TEST(ImvexNames, CaseIgnoringComparison) {
    EXPECT_EQ(IMVEX_stricmp(".TIF", ".tif"), 0);
    // The result carries an order as well as equality: c sorts before d whatever the case, and a
    // longer string sorts after its own prefix.
    EXPECT_LT(IMVEX_stricmp("abc", "ABD"), 0);
    EXPECT_GT(IMVEX_stricmp("abcd", "ABC"), 0);
    // The codes of these two, 0x5B and 0x7B, differ by 0x20 just as capital and small letters do.
    // Folding by that bit alone would make them equal.
    EXPECT_NE(IMVEX_stricmp("[", "{"), 0);  // only letters fold
}

}  // namespace
