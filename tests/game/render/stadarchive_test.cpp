#include <gtest/gtest.h>

#include <string>

#include "game/broadcast/camera.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/moveobj.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadload.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/stadiumwriter.h"
#include "tests/support/uniformwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

using namespace stadiumwriter;

// Stadium archives installed in a temporary game folder, loaded the way a match does.
class StadiumArchive : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        saved_ = SETTINGS_block;
        savedStadium_ = MATCH_state.stadium;
        RenderClass = 1;
        install();
    }
    void TearDown() override {
        STADIUM_Free();
        DTEX_reset();
        FILESYS_shutdown();
        FILE_closeall();
        SETTINGS_block = saved_;
        MATCH_state.stadium = savedStadium_;
        RenderClass = 0;
        STADIUM_Select(0);
        ShellInstallTest::TearDown();
    }
    // Variant v of the stadium holds v + 1 plain objects, so a load shows which it took.
    void put(int32_t id, const std::string& omit = "") {
        Stadium s = standard();
        for (int v = 0; v < 3; ++v) {
            std::vector<Object> objects(size_t(v + 1), quad(0x2, 0, 0, 10, 10, 0));
            s.objects[v] = objectFile(objects);
            s.lights[v] = lightBank({{1, 2, 3, 0}}, lightsFor(objects));
        }
        const std::string stem = STADIUM_Table[id].stem;
        ASSERT_TRUE(dir_.write("inst/Art/Vexhal/Stadium/x" + stem + ".viv", archive(stem, s, omit)));
        // The load ends by dressing the figures of the match's teams.
        ASSERT_TRUE(uniformwriter::install(dir_.file("inst"), {MATCH_state.teams[0], MATCH_state.teams[1]}));
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    GameSettings saved_{};
    int32_t savedStadium_ = 0;
};

TEST_F(StadiumArchive, LoadsTheVariantOfTheTimeSlot) {
    struct Case {
        int32_t stadium;
        uint8_t slot;
        int32_t objects;
    };
    // Stadium 8 is covered: its D files at every slot; stadium 30 is always lit as code 0.
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 5, 1}, {8, 2, 1}, {8, 3, 1}, {30, 3, 1}};
    AbortCapture aborts;
    for (const Case& c : cases) {
        put(c.stadium);
        SETTINGS_block.lightingCode = c.slot;
        MATCH_state.stadium = c.stadium;
        SCENE_InitForMatch();
        EXPECT_EQ(STADIUM_Objects.groups[2].count, c.objects) << c.stadium << "/" << int(c.slot);
        // With no render module the slot layout reports its lack of texture memory;
        // nothing of the stadium may be refused.
        for (const std::string& r : AbortCapture::reports())
            EXPECT_EQ(r.find("STADIUM"), std::string::npos) << r;
        EXPECT_STREQ(STADIUM_Current->stem, STADIUM_Table[c.stadium].stem);
        SCENE_Unload();
    }
    EXPECT_EQ(SETTINGS_block.lightingCode, 0);
}

TEST_F(StadiumArchive, ArchiveLackingAFileIsRefusedByName) {
    put(0, "ambrN.3ob");
    AbortCapture aborts;
    SETTINGS_block.lightingCode = 3;
    STADIUM_Select(0);
    EXPECT_EQ(STADIUM_Load(), 0);
    ASSERT_FALSE(AbortCapture::reports().empty());
    EXPECT_NE(AbortCapture::reports()[0].find("ambrN.3ob"), std::string::npos);
    // The other variants are whole.
    SETTINGS_block.lightingCode = 1;
    EXPECT_EQ(STADIUM_Load(), 1);
}

TEST_F(StadiumArchive, PurgeFreesEveryBlock) {
    put(0);
    SETTINGS_block.lightingCode = 1;
    MATCH_state.stadium = 0;
    DTEX_reset();
    const int32_t before = MEM_totalfree();
    AbortCapture aborts;  // the slot layout without a render module
    SCENE_InitForMatch();
    EXPECT_EQ(STADIUM_Objects.groups[2].count, 1);
    EXPECT_LT(MEM_totalfree(), before);
    testing::internal::CaptureStderr();
    SCENE_Purge();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Purging\n overlays\n anims\n render\nDone\n");
    EXPECT_EQ(MEM_totalfree(), before);
}

// The match's load brings the HUD's fonts for the screen in use, and the purge frees them.
TEST_F(StadiumArchive, LoadBringsTheHudFontsAndPurgeFreesThem) {
    put(0);
    ASSERT_TRUE(hudtest::writeFonts(dir_));
    SETTINGS_block.lightingCode = 1;
    MATCH_state.stadium = 0;
    const ScreenSize savedScreen = VMODE_Screen;
    VMODE_Screen = {800, 600, 16};
    DTEX_reset();
    const int32_t before = MEM_totalfree();
    AbortCapture aborts;  // the slot layout without a render module
    SCENE_InitForMatch();
    for (const std::string& r : AbortCapture::reports()) EXPECT_EQ(r.find(".ffn"), std::string::npos) << r;
    EXPECT_NE(HUD_Metrics.font, nullptr);
    EXPECT_GT(HUD_Metrics.lineHeight, 0);
    EXPECT_FLOAT_EQ(HUD_Metrics.xScale, 800.0f / 640.0f);
    testing::internal::CaptureStderr();
    SCENE_Purge();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(HUD_Metrics.font, nullptr);
    EXPECT_EQ(MEM_totalfree(), before);
    VMODE_Screen = savedScreen;
}

TEST_F(StadiumArchive, LoadStartsTheFrameCountersAndTriggersAfresh) {
    put(0);
    SETTINGS_block.lightingCode = 1;
    MATCH_state.stadium = 0;
    AbortCapture aborts;  // the slot layout without a render module
    SCENE_RenderFrame();
    SCENE_RenderFrame();
    STADIUM_EventWord = 0x100;
    CAMERA_State.stillFrames = 5;
    CTRLHELP_State = {3, 4, 0x5};  // the last match closed with the help control held
    SCENE_InitForMatch();
    EXPECT_EQ(SCENE_FramesRendered(), 0);
    EXPECT_EQ(STADIUM_EventWord, 0u);
    EXPECT_EQ(CAMERA_State.stillFrames, 0);
    EXPECT_EQ(CTRLHELP_State.page, 0u);
    EXPECT_EQ(CTRLHELP_State.deviceType, 0);
    EXPECT_EQ(CTRLHELP_State.previous, 0u);
    SCENE_Unload();
}

TEST_F(StadiumArchive, LoadSelectsTheModeInUseInTheResolutionMenu) {
    put(0);
    SETTINGS_block.lightingCode = 1;
    MATCH_state.stadium = 0;
    const VideoModeList savedModes = VMODE_List;
    const uint8_t savedCount = MENU_ResolutionList()->count;
    VMODE_List = {};
    VMODE_List.count = 3;
    VMODE_List.chosen = 2;
    SETTINGS_block.videoMenuIndex = 0;
    AbortCapture aborts;  // the slot layout without a render module
    SCENE_InitForMatch();
    EXPECT_EQ(MENU_ResolutionList()->count, 4);
    EXPECT_EQ(MENU_ResolutionList()->current, 3);
    EXPECT_EQ(SETTINGS_block.videoMenuIndex, 2);
    SCENE_Unload();
    MENU_ResolutionList()->count = savedCount;
    VMODE_List = savedModes;
}
