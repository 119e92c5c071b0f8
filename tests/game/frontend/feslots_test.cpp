/*
 * Loads small layouts from generated archives and checks how their LS and LF lines turn into shape
 * and font slots. A test first calls data to write and load the archives, then start to unpack a
 * layout, parse it and bind its pictures and fonts, and finally reads the elements by name.
 * Elements refer to a file by the number of its line within the panel, and binding replaces that
 * number with a slot shared by the whole layout. The last test moves on to the rating bars, which
 * pick among the frames bound this way.
 */
#include "game/frontend/feslots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/layoutwriter.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/locatbig.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace lw = layoutwriter;

namespace {

using Files = std::vector<std::pair<std::string, lw::Bytes>>;

// Each test gets a fresh install folder and file system, while the memory heap stays for the whole
// process. The archives, the bound table and the error flag are globals, so TearDown has to put
// them back.
class Slots : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // Created by the first test that needs it, with 48 << 20 = 50331648 bytes, and then reused
        // by the later ones.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        reporting = SYS_reporterrors;
        // Starts with error reports off; a test that wants them on sets the flag itself, and
        // TearDown restores the saved value.
        SYS_reporterrors = 0;
    }
    void TearDown() override {
        FE_FreePlaceholder();
        FE_FreeFrontEndData();
        // The table a test binds is a local array, already gone by now, so the global must let go
        // of it.
        SCREEN_BindTable(nullptr);
        // The screen's archive belongs to the fixture, since data loaded it. It is freed while the
        // heap still knows it, and the pointer is cleared next so that nothing finds the old
        // block.
        if (void* a = SCREEN_Archive()) MEM_free(a);
        SCREEN_SetArchive(nullptr);
        SYS_reporterrors = reporting;
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    // The shared archives in the Data folder, and the screen's own when given.
    void data(const Files& common, const std::vector<std::pair<std::string, std::string>>& layouts,
              const Files& screen = {}) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its next
        // statement.
        ASSERT_TRUE(dir_.write("inst/Data/zcommon.big", lw::archive(common)));
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", lw::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zscreen1.big", lw::archive(screen)));
        install();
        // The folders must be known before the archives are loaded from them.
        ASSERT_EQ(APP_InitDataDirs(), 1);
        FE_LoadFrontEndData();
        ASSERT_NE(FE_CommonArchive(), nullptr);
        ASSERT_NE(FE_LayoutArchive(), nullptr);
        // The file is written in any case, but without screen files no screen archive is set and
        // the common one stands alone.
        if (!screen.empty()) SCREEN_SetArchive(FE_LoadArchive(APP_FrontendPath("zscreen1.big")));
    }
    // Unpacks a layout of the layout archive, parses it and binds shapes and fonts.
    void start(const char* name) {
        uint32_t bytes = 0;
        const void* entry = FE_FindLayoutEntry(name, &bytes);
        ASSERT_NE(entry, nullptr);
        const int32_t size = PACK_getsize(entry, static_cast<int32_t>(bytes));
        // The buffer gets exactly the size the packed entry states, and unpacking must fill all of
        // it before the text is parsed.
        text.assign(static_cast<size_t>(size), '\0');
        ASSERT_EQ(PACK_unpack(entry, static_cast<int32_t>(bytes), text.data(), size), size);
        FELAYOUT_Load(text.data(), &root, size);
        // Empties the tables first, so a second start in one test counts its slots from zero
        // again.
        FE_ResetSlots();
        FE_LoadLayoutShapes(root);
        FE_LoadLayoutFonts(root);
    }
    FeElement* find(const char* name) { return FELAYOUT_FindByName(root, name); }
    // The pixel value of a bound picture (the frames writer fills each with its number).
    static int pixel(const SHAPE* s) { return s ? reinterpret_cast<const uint8_t*>(s + 1)[0] : -1; }
    // Tells which archive a picture came from: bound shapes point into the loaded archive block.
    // The end is exclusive.
    static bool inside(const void* p, const void* block) {
        auto* b = static_cast<const uint8_t*>(block);
        return p >= b && p < b + MEM_size(block);
    }
    // The slot here is the number of an LS line within the panel, counted from 0, not an index
    // into the slot table.
    static lw::Line sh(const char* name, int slot, const char* tag) {
        auto f = lw::common(name, 1, 0, 0, 2, 2);
        f.push_back(slot);
        f.push_back(tag);
        return {1, "SH", f};
    }
    // Like sh, but with a frame count in place of a picture tag; binding starts it on frame 0.
    static lw::Line sl(const char* name, int slot, int frames) {
        auto f = lw::common(name, 1, 0, 0, 2, 2);
        f.push_back(slot);
        f.push_back(frames);
        return {1, "SL", f};
    }
    static lw::Line load(const char* keyword, const std::string& file) { return {1, keyword, {file}}; }
    // The font is the number of an LF line within the panel, in the same way as the slot of a
    // picture.
    static lw::Line text_line(const char* name, int font) {
        auto f = lw::common(name, 1, 0, 0, 2, 2);
        f.insert(f.end(), {0, 0, font, lw::Field::Text("t")});
        return {1, "TX", f};
    }

    std::string text;
    FeElement* root = nullptr;
    int32_t reporting = 0;
};

TEST_F(Slots, LinesNamingOneFileShareASlot) {
    data({{"btns.fsh", lw::frames("btn", 2)}, {"bars.fsh", lw::frames("bar", 11)}},
         {{"picktm.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                                  load("LS", "btns"),
                                  load("LS", "bars"),
                                  load("LS", "btns"),
                                  sh("P1", 0, "btn0"),
                                  sh("P2", 2, "btn1"),
                                  sl("BAR", 1, 11)})}});
    start("picktm.qfe");
    EXPECT_EQ(FE_ShapeSlotCount(), 2);
    EXPECT_EQ(find("P1")->shapeSlot, 0);
    EXPECT_EQ(find("P2")->shapeSlot, 0);
    EXPECT_STREQ(find("P2")->fileName, "btns");
    EXPECT_EQ(find("BAR")->shapeSlot, 1);
    EXPECT_EQ(pixel(find("P1")->shape), 0);
    EXPECT_EQ(pixel(find("P2")->shape), 1);
    EXPECT_EQ(pixel(find("BAR")->shape), 0);
}

TEST_F(Slots, AnOverlaysNumbersStartAgain) {
    data({{"btns.fsh", lw::frames("btn", 2)}, {"bars.fsh", lw::frames("bar", 11)}},
         {{"a.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                             load("LS", "btns"),
                             sh("P1", 0, "btn1"),
                             {0, "OV", lw::common("O", 0, 0, 0, 9, 9)},
                             load("LS", "bars"),
                             sl("BAR", 0, 11),
                             load("LS", "btns"),
                             sh("P2", 1, "btn0")})}});
    start("a.qfe");
    EXPECT_EQ(FE_ShapeSlotCount(), 2);
    EXPECT_EQ(find("BAR")->shapeSlot, 1);
    EXPECT_EQ(pixel(find("BAR")->shape), 0);
    EXPECT_EQ(find("P2")->shapeSlot, 0);
    EXPECT_EQ(pixel(find("P2")->shape), 0);
    EXPECT_EQ(pixel(find("P1")->shape), 1);
}

TEST_F(Slots, TheCommonArchiveWinsOverTheScreens) {
    data({{"dup.fsh", lw::frames("dup", 1)}},
         {{"a.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                             load("LS", "dup"),
                             load("LS", "own"),
                             sh("P", 0, "dup0"),
                             sh("Q", 1, "own2")})}},
         {{"dup.fsh", lw::frames("dup", 3)}, {"own.fsh", lw::frames("own", 3)}});
    start("a.qfe");
    // The picture dup0 has pixel 0 in both archives, so the address has to show which one was
    // used.
    EXPECT_TRUE(inside(find("P")->shape, FE_CommonArchive()));
    EXPECT_TRUE(inside(find("Q")->shape, SCREEN_Archive()));
    EXPECT_EQ(pixel(find("Q")->shape), 2);
}

TEST_F(Slots, AFileFoundNowhereLeavesItsSlotToTheNext) {
    data({{"btns.fsh", lw::frames("btn", 2)}},
         {{"a.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                             load("LS", "nothere"),
                             sh("P0", 0, "xxx0"),
                             load("LS", "btns"),
                             sh("P1", 1, "btn1")})}});
    // Runs with reports off and on. The search for the missing file must stay silent either way
    // and leave the flag as it found it.
    for (int32_t before : {0, 1}) {
        SCOPED_TRACE(before);
        SYS_reporterrors = before;
        // In place before the layout loads, so a report made during binding would be caught.
        AbortCapture capture;
        start("a.qfe");
        EXPECT_EQ(SYS_reporterrors, before);
        EXPECT_TRUE(AbortCapture::reports().empty());
        EXPECT_EQ(FE_ShapeSlotCount(), 1);
        EXPECT_STREQ(FE_GetShapeSlot(0)->fileName, "btns");
        EXPECT_EQ(find("P1")->shapeSlot, 0);
        EXPECT_EQ(pixel(find("P1")->shape), 1);
        EXPECT_EQ(find("P0")->shape, nullptr);
    }
    // The next quiet lookup stays quiet.
    SYS_reporterrors = 0;
    AbortCapture capture;
    const size_t bytes = static_cast<size_t>(MEM_size(FE_CommonArchive()));
    EXPECT_EQ(BIG_locateentryin(FE_CommonArchive(), bytes, bytes, "absent", 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(AbortCapture::reports().empty())
        << (AbortCapture::reports().empty() ? "" : AbortCapture::reports()[0]);
}

// Neither archive holds this file: the common one is empty and no screen archive is set. The
// picture can come only from the loose file.
TEST_F(Slots, ThePlaceholderComesFromTheArtFolder) {
    ASSERT_TRUE(dir_.write("inst/Art/Frontend/placeholder.fsh", lw::frames("plh", 1)));
    data({}, {{"a.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                                 load("LS", "placeholder"),
                                 sh("P", 0, "plh0")})}});
    start("a.qfe");
    ASSERT_NE(find("P")->shape, nullptr);
    EXPECT_EQ(pixel(find("P")->shape), 0);
}

TEST_F(Slots, SlotsBeyondTheTablesAreRefused) {
    Files common;
    std::vector<lw::Line> lines{{0, "SC", lw::common("S", 1, 0, 0, 640, 480)}};
    // One file more than the table holds, each under its own name so that none can share a slot.
    // The last one has line number FE_SHAPESLOTS, and the picture asking for it ends with slot -1
    // and no shape.
    for (int i = 0; i < FE_SHAPESLOTS + 1; ++i) {
        const std::string name = "f" + std::to_string(i);
        common.push_back({name + ".fsh", lw::frames("abc", 1)});
        lines.push_back(load("LS", name));
    }
    for (int i = 0; i < FE_FONTSLOTS + 1; ++i) lines.push_back(load("LF", "font" + std::to_string(i)));
    lines.push_back(sh("LASTPIC", FE_SHAPESLOTS, "abc0"));
    lines.push_back(sh("FIRSTPIC", 0, "abc0"));
    lines.push_back(text_line("LASTTEXT", FE_FONTSLOTS));
    lines.push_back(text_line("TEXT", 3));
    data(common, {{"a.fel", lw::fel(lines)}});
    start("a.qfe");
    EXPECT_EQ(FE_ShapeSlotCount(), FE_SHAPESLOTS);
    EXPECT_EQ(FE_FontSlotCount(), FE_FONTSLOTS);
    EXPECT_EQ(find("LASTPIC")->shapeSlot, -1);
    EXPECT_EQ(find("LASTPIC")->shape, nullptr);
    EXPECT_NE(find("FIRSTPIC")->shape, nullptr);
    EXPECT_EQ(find("LASTTEXT")->font, -1);
    EXPECT_EQ(find("TEXT")->font, 3);
}

TEST_F(Slots, FontLinesNumberPerPanelAndShareByName) {
    auto grid = lw::common("G", 1, 0, 0, 9, 9);
    grid.insert(grid.end(), {1, 0, 0, 0, 0, 0, 0, 2, 1, 1});  // header font 1, body font 2
    data({{"small.ffn", {1, 2, 3}}, {"big.ffn", {4, 5, 6}}},
         {{"a.fel", lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                             load("LF", "small.ffn"),
                             load("LF", "big.ffn"),
                             load("LF", "small.ffn"),
                             text_line("T0", 2),
                             text_line("T1", 1),
                             {1, "DG", grid},
                             {0, "OV", lw::common("O", 0, 0, 0, 9, 9)},
                             load("LF", "big.ffn"),
                             text_line("T2", 0)})}});
    start("a.qfe");
    EXPECT_EQ(FE_FontSlotCount(), 2);
    EXPECT_EQ(find("T0")->font, 0);
    EXPECT_EQ(find("T1")->font, 1);
    EXPECT_EQ(find("G")->headerFont, 1);
    EXPECT_EQ(find("G")->bodyFont, 0);
    EXPECT_EQ(find("T2")->font, 1);
    // The first byte of big.ffn is 4, so slot 1 holds that file's data and not just its number.
    EXPECT_EQ(static_cast<const uint8_t*>(FE_GetFontSlot(1)->font)[0], 4);
}

TEST_F(Slots, RatingBarsSelectFramesOfTheirShapes) {
    std::vector<lw::Line> lines{{0, "SC", lw::common("S", 1, 0, 0, 640, 480)}, load("LS", "bars")};
    const char* names[] = {"B1", "B2", "B3", "B4", "B5", "B6"};
    for (const char* n : names) lines.push_back(sl(n, 0, 11));
    data({{"bars.fsh", lw::frames("bar", 11)}}, {{"a.fel", lw::fel(lines)}});
    start("a.qfe");
    FeBinding table[] = {{"B1", nullptr}, {"B2", nullptr}, {"B3", nullptr},   {"B4", nullptr},
                         {"B5", nullptr}, {"B6", nullptr}, {nullptr, nullptr}};
    // Comes after start, since the names are looked up in the loaded layout. From here on the bars
    // are addressed by their index in the table.
    SCREEN_BindTable(table);

    FE_SetRatingBar(0, 37, 37);  // a bar at its maximum shows frame 10
    EXPECT_EQ(find("B1")->state, 10);
    EXPECT_EQ(pixel(find("B1")->shape), 10);
    FE_SetRatingBar(0, 38, 37);  // past the frames: ignored
    EXPECT_EQ(find("B1")->state, 10);
    FE_SetRatingBar(0, 5, 0);  // no maximum: the empty bar
    EXPECT_EQ(find("B1")->state, 0);
    // No element has index -1; the call just has to return without harm.
    FE_SetRatingBar(-1, 5, 10);

    uint8_t ratings[3 * 7] = {};
    const uint8_t team2[7] = {1, 2, 3, 4, 5, 6, 7};
    // Each team has seven bytes, so team 2 begins at 2 * 7 = 14. The other two teams are all zero,
    // and reading the wrong row would show empty bars.
    std::memcpy(ratings + 14, team2, 7);
    FE_SetRatingBars(ratings, 10, 2, 0, 1, 2, 3, 4, -1);
    // With a maximum of 10 the frame equals the rating. The values 1 to 7 all differ, so this
    // shows which byte feeds which bar: the first bar takes byte 5, the next three take bytes 2 to
    // 4 and the fifth takes byte 1.
    const int expected[] = {6, 3, 4, 5, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(find(names[i])->state, expected[i] * 10 / 10) << names[i];
        EXPECT_EQ(pixel(find(names[i])->shape), expected[i]) << names[i];
    }
    // Its index was given as -1, so this bar is left alone.
    EXPECT_EQ(find("B6")->state, 0);
    // Without a ratings table the third argument is the rating itself, used for all six bars. 36
    // of 37 gives 360 / 37 = 9.7, which is cut to frame 9, so a bar looks full only at its
    // maximum.
    FE_SetRatingBars(nullptr, 37, 36, 0, 1, 2, 3, 4, 5);
    for (const char* n : names) EXPECT_EQ(find(n)->state, 9) << n;

    // Finds the bar by its layout name instead of a table index and moves it from frame 9 to 4.
    FE_SetShapeFrameByName("B6", 4);
    EXPECT_EQ(pixel(find("B6")->shape), 4);
}

}  // namespace
