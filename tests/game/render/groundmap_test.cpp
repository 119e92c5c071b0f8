/*
 * Checks painting a ground map into a 16-bit memory window and loading ground-map files from a
 * temporary game folder. The painting tests fill infield, outfield and window with three different
 * pixel values, build one camera in the two forms the painter takes, and then read whole screen
 * rows back to see which source reached them. The loading tests write map files for a chosen
 * display depth, run the stadium loader and look at either the texels it left in SCENE_Ground or
 * the abort reports it raised. Both fixtures work on program-wide state, so their tear-downs put
 * back or clear what they set.
 */
#include "game/render/groundmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/broadcast/camdef.h"
#include "game/match/ballwall.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/render/view.h"
#include "game/shell/appmain.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/groundmapwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

// The three values must differ, because a row is judged by the set of values found in it.
constexpr uint16_t INFIELD = 0x07E0, OUTFIELD = 0x001F, UNTOUCHED = 0xDEAD;
// One angle unit in radians, 2π / 65536, so 8192 units are 45 degrees and 32768 a half turn.
constexpr float TURN = 9.587379924285257e-05f;

// Painting into a memory window the size of the screen, from a map set up in memory.
class GroundPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heap outlives a single test, so it is created only when no earlier test has done so.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        STADIUM_SetupGroundMap(0, 4);
        infield.assign(512 * 512, INFIELD);
        outfield.assign(64 * 64, OUTFIELD);
        SCENE_Ground.infield = infield.data();
        SCENE_Ground.outfield = outfield.data();
        // Marks the outline as not yet built, so the next paint derives it from the walls in force
        // then and not from those of an earlier test.
        SCENE_Ground.outlineBuilt = 0;
        STADIUM_Walls = {4, square};
        window = WINDOW_createdefault(640, 480, 16, 0);
        ASSERT_NE(window, nullptr);
        WINDOW_set(window);
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) *pixel(x, y) = UNTOUCHED;
        SCENE_HalfHeight = 0;
    }
    void TearDown() override {
        WINDOW_unset();
        WINDOW_destroy(window);
        SCENE_Ground.infield = SCENE_Ground.outfield = nullptr;
        STADIUM_Walls = {};
        SCENE_HalfHeight = 0;
    }
    uint16_t* pixel(int32_t x, int32_t y) {
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast; x
        // then counts 16-bit pixels.
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(window->pixels) + y * window->pitch) + x;
    }
    // Describes the same eye twice, in integer angle units for the CameraView and in radians for
    // the ViewRecord; the two must agree. The result is the number of rows painted.
    int32_t paint(int32_t yaw, int32_t pitch, int32_t x, int32_t y, int32_t z) {
        CameraView eye{};
        eye.yaw = yaw, eye.pitch = pitch;
        eye.pos[0] = x, eye.pos[1] = y, eye.pos[2] = z;
        eye.scale[0] = eye.scale[1] = 8192;
        // A line-doubled display has half the rows to project onto, so the view is built 240 high
        // while the window stays at 480.
        const int32_t rows = SCENE_HalfHeight ? 240 : 480;
        VIEW_Build(&view, static_cast<float>(pitch) * TURN, static_cast<float>(yaw) * TURN, 0,
                   static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 640, rows, 0, 0,
                   8192 * TURN, 8192 * TURN);
        return SCENE_DrawGroundMap(&view, eye);
    }
    // The distinct pixel values of a screen row.
    std::set<uint16_t> row(int32_t y) {
        std::set<uint16_t> out;
        for (int32_t x = 0; x < 640; ++x) out.insert(*pixel(x, y));
        return out;
    }
    static WallPoint square[4];
    std::vector<uint16_t> infield, outfield;
    WINDOW* window = nullptr;
    ViewRecord view{};
};
// Static storage keeps the corners valid for as long as STADIUM_Walls refers to them.
WallPoint GroundPaint::square[4] = {
    {-4000, -4000, 100, 0}, {4000, -4000, 100, 0}, {4000, 4000, 100, 0}, {-4000, 4000, 100, 0}};

TEST_F(GroundPaint, RowsFollowTheWallOutlineAndMixAtTheInfieldEdge) {
    // From beyond the walls, looking away: no part of the outline is seen.
    EXPECT_EQ(paint(32768, 1000, 0, 300, -20000), 0);
    // Top, middle and bottom rows stand for the whole window, which must still hold the fill
    // value.
    for (int32_t y : {0, 240, 479}) EXPECT_EQ(row(y), std::set<uint16_t>{UNTOUCHED}) << y;

    // Inside the field toward the infield's corner: the rows reaching past the map take
    // outfield tiles beside infield texels.
    const int32_t rows = paint(8192, -1000, 0, 300, -1000);
    EXPECT_GT(rows, 200);
    int32_t mixed = 0, infieldOnly = 0, untouched = 0;
    for (int32_t y = 0; y < 480; ++y) {
        // Comparing whole sets makes the classes exclusive: a row with even one unpainted pixel
        // beside painted ones counts in none of the three.
        const std::set<uint16_t> r = row(y);
        mixed += r == std::set<uint16_t>{INFIELD, OUTFIELD} ? 1 : 0;
        infieldOnly += r == std::set<uint16_t>{INFIELD} ? 1 : 0;
        untouched += r == std::set<uint16_t>{UNTOUCHED} ? 1 : 0;
    }
    EXPECT_GT(mixed, 0);
    EXPECT_GT(infieldOnly, 0);
    // Ties the returned count to the pixels: each row that was not reported as painted must still
    // be wholly untouched.
    EXPECT_EQ(untouched, 480 - rows);
}

TEST_F(GroundPaint, ALineDoubledDisplayIsPaintedOnEverySecondRow) {
    const int32_t full = paint(8192, -1000, 0, 300, -1000);
    SetUp();
    // Set after SetUp, which clears the flag and refills the window with the untouched value.
    SCENE_HalfHeight = 1;
    const int32_t half = paint(8192, -1000, 0, 300, -1000);
    // Two rows of slack allow for rounding at the edges of the painted range.
    EXPECT_NEAR(half, full / 2, 2);
    int32_t painted = 0;
    for (int32_t y = 0; y < 480; ++y) {
        const bool touched = row(y) != std::set<uint16_t>{UNTOUCHED};
        // Painted rows land on even lines, so the odd ones must keep the fill value.
        if (y % 2) {
            EXPECT_FALSE(touched) << y;
        }
        painted += touched ? 1 : 0;
    }
    EXPECT_EQ(painted, half);
}

TEST_F(GroundPaint, AnOutlineOfMorePointsThanKeptUsesTheFirst200) {
    std::vector<WallPoint> many(300);
    // Points run along z = 3000 with x equal to the index, so an outline entry shows which wall
    // point it came from.
    for (size_t i = 0; i < many.size(); ++i) many[i] = {static_cast<int16_t>(i), 3000, 100, 0};
    STADIUM_Walls = {300, many.data()};
    paint(8192, -1000, 0, 300, -1000);
    EXPECT_EQ(SCENE_Ground.outlineCount, GROUND_OUTLINEPOINTS);
    // Kept points are pushed 1120 outward from the origin. Point 199 is at (199, 3000), about
    // 3006.6 away, so its x becomes 199 * 4126.6 / 3006.6, about 273.1.
    const float length = std::sqrt(199.0f * 199.0f + 3000.0f * 3000.0f);
    EXPECT_FLOAT_EQ(SCENE_Ground.outline[199][0], 199.0f * (length + 1120.0f) / length);
}

// Ground-map files installed in a temporary game folder, loaded as a software match does.
class GroundLoad : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        savedDepth = VMODE_Screen.depth;
        savedStadium = STADIUM_Current;
        // Must match the map number used in the file names the tests write.
        record.groundMap = 4;
        STADIUM_Current = &record;
        RenderClass = RENDERCLASS_SOFTWARE;
        APP_LargeMemory = 0;
    }
    void TearDown() override {
        // The map is released while the file system and the software render class set up for it
        // are still in place.
        STADIUM_FreeGroundMap();
        FILESYS_shutdown();
        FILE_closeall();
        RenderClass = RENDERCLASS_NONE;
        VMODE_Screen.depth = savedDepth;
        STADIUM_Current = savedStadium;
        ShellInstallTest::TearDown();
    }
    void put(const char* name, const groundmapwriter::Map& map) {
        ASSERT_TRUE(dir_.write(std::string("cd/Art/Vexhal/Stadium/") + name, groundmapwriter::write(map)));
    }
    // Gives every infield texel the same value, so a single texel tells which file was loaded.
    static groundmapwriter::Map marked(int32_t depth, uint16_t texel, bool packed = false) {
        groundmapwriter::Map m;
        m.depth = depth;
        m.infield = [texel](int32_t, int32_t) { return texel; };
        m.packed = packed;
        return m;
    }
    StadiumRecord record{};
    const StadiumRecord* savedStadium = nullptr;
    // TearDown also runs when an assertion stops SetUp early, and then writes this default back.
    int32_t savedDepth = 16;
};

TEST_F(GroundLoad, TheDisplayDepthChoosesTheFile) {
    struct Case {
        int32_t depth;
        bool packed;
        uint16_t texel;
    };
    // Both files exist in every case with different texels, so a wrong choice shows up as the
    // other file's value. The third case repeats the first with packed maps.
    for (const Case c : {Case{16, false, 0x1111}, Case{15, false, 0x2222}, Case{16, true, 0x1111}}) {
        put(groundmapwriter::name(16, false, 4), marked(16, 0x1111, c.packed));
        put(groundmapwriter::name(15, false, 4), marked(15, 0x2222, c.packed));
        VMODE_Screen.depth = c.depth;
        AbortCapture aborts;
        STADIUM_LoadGroundMap();
        for (const std::string& r : AbortCapture::reports()) ADD_FAILURE() << r;
        ASSERT_NE(SCENE_Ground.infield, nullptr) << c.depth;
        // Index 511 * 512 + 511 is the last texel of the 512 by 512 infield, so a load that
        // stopped short would show here.
        EXPECT_EQ(SCENE_Ground.infield[511 * 512 + 511], c.texel) << c.depth << " " << c.packed;
        EXPECT_EQ(SCENE_Ground.outfield[0], 0x001F);
        STADIUM_FreeGroundMap();
    }
}

TEST_F(GroundLoad, AMissingOrMalformedMapIsRefusedNamingTheFile) {
    const std::string file = groundmapwriter::name(16, false, 4);
    groundmapwriter::Map noInfield, noOutfield, smallTile, otherFormat;
    noInfield.withInfield = false;
    noOutfield.withOutfield = false;
    smallTile.writtenTile = 32;
    // A 15-bit map stored under the 16-bit name, so the contents contradict the file name.
    otherFormat.depth = 15;
    VMODE_Screen.depth = 16;
    const groundmapwriter::Map* cases[] = {&noInfield, &noOutfield, &smallTile, &otherFormat, nullptr};
    for (const groundmapwriter::Map* m : cases) {
        // Clears the previous case's file; the null case writes none and so tests a missing map.
        std::remove(dir_.file("cd/Art/Vexhal/Stadium/" + file).c_str());
        if (m != nullptr) put(file.c_str(), *m);
        AbortCapture aborts;
        STADIUM_LoadGroundMap();
        const std::vector<std::string> reports = AbortCapture::reports();
        // Has to stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(reports.empty());
        EXPECT_NE(reports.back().find(file), std::string::npos) << reports.back();
        EXPECT_EQ(SCENE_Ground.infield, nullptr);
        EXPECT_EQ(SCENE_Ground.block, nullptr);
    }
}

}  // namespace
