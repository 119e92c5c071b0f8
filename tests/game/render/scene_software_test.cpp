#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/broadcast/cine.h"
#include "game/league/settings.h"
#include "game/render/dirty.h"
#include "game/render/groundmap.h"
#include "game/match/ballwall.h"
#include "game/render/balldraw.h"
#include "game/render/scene.h"
#include "game/render/sky.h"
#include "game/render/scenedetail.h"
#include "game/shell/vmode.h"
#include "game/broadcast/camera.h"
#include "tests/game/ingame/hudboard_fixture.h"
#include "tests/game/render/figure_fixture.h"
#include "tests/game/render/stadium_draw_fixture.h"
#include "tests/support/scenebuilder.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/inittmr.h"

using namespace stadiumwriter;

namespace {

constexpr int32_t W = 640, H = 480;

// What the page held when the frame was flipped.
std::vector<uint16_t>* capture = nullptr;
int32_t (*moduleFlip)() = nullptr;
int32_t capturingFlip() {
    if (capture != nullptr) {
        capture->assign(size_t(W) * H, 0);
        VEXHAL_procs.readrect(0, 0, W, H, capture->data());
    }
    return moduleFlip();
}

// The software module in a one-page mode with the software mode's two windows, a small
// stadium and four figures in front of a still camera.
class SoftwareScene : public figuretest::Figures {
  protected:
    std::string module() const override { return std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so"; }
    void SetUp() override {
        Figures::SetUp();
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
        VEXHAL_procs.window(2);
        savedScreen = VMODE_Screen;
        VMODE_Screen = {W, H, 16};
        RenderClass = RENDERCLASS_SOFTWARE;
        scene = WINDOW_createdefault(W, H, 16, 0);
        ASSERT_NE(scene, nullptr);
        page = *WINDOW_hiddenrecord();
        SoftwareModeWindows = {scene, &page};
        DIRTY_Alloc(DIRTY_MATCHCAPACITY);
        Object ground = quad(0x4, -400, -100, 400, 600, 0);
        Object stands = quad(0x2, -300, 300, 300, 500, 0);
        stands.vertices = {{-300, 0, 300}, {-300, 120, 320}, {300, 120, 320}, {300, 0, 300}};
        Object nearGround = quad(0x20000, -200, -50, 200, 100, 0);
        Object wall = quad(0x100, -100, 250, 100, 250, 0);
        wall.vertices = {{-100, 0, 250}, {-100, 40, 250}, {100, 40, 250}, {100, 0, 250}};
        ASSERT_EQ(images.load({ground, stands, nearGround, wall}), 1);
        // The settings the program starts with, whatever earlier tests left (no ball trail).
        savedSettings = SETTINGS_block;
        SETTINGS_block = GameSettings{};
        CINE_Reset();          // no cinematic's end waiting: the figures are posed as the frames ask
        SCENE_SetupSky(2, 0);  // as the scene load does: the background is the sky's average
        SCENE_SetDetailWords();
        SCENE_Detail.players = 1;
        SCENE_Detail.hardwareLighting = 1;
        CAMERA_State.mode = 6;
        CAMERA_State.live.pos[1] = 40;
        CAMERA_State.live.pos[2] = -150;
        CAMERA_State.live.scale[0] = CAMERA_ASPECT_NORMAL;
        CAMERA_State.live.scale[1] = CAMERA_ASPECT_HEIGHT;
        moduleFlip = VEXHAL_procs.pageflip;
        VEXHAL_procs.pageflip = capturingFlip;
        TIMER_setticks(100);
    }
    void TearDown() override {
        VEXHAL_procs.pageflip = moduleFlip;
        capture = nullptr;
        scenebuilder::StadiumImages::unload();
        DIRTY_Free();
        SoftwareModeWindows = {nullptr, nullptr};
        WINDOW_destroy(scene);
        SCENE_HalfHeight = 0;
        SCENE_LowResMode = 0;
        VMODE_Screen = savedScreen;
        SETTINGS_block = savedSettings;
        CINE_Reset();
        RenderClass = RENDERCLASS_NONE;
        Figures::TearDown();
    }
    // Frame n: four players a little further along their way.
    virtual void place(int32_t n) {
        for (int32_t i = 0; i < 4; ++i) {
            PlayerActor& a = MATCH_state.actors[i];
            a.flags |= ACTOR_ACTIVE;
            a.record = MATCH_RecordHandle(0, i);
            a.pos[0] = -60 + 40 * i + 3 * n;
            a.pos[1] = 0;
            a.pos[2] = 20 + 10 * i - 2 * n;
        }
    }
    // The sequence of pictures flipped by frames 0..count-1, drawn whole when asked.
    std::vector<std::vector<uint16_t>> run(int32_t count, bool whole) {
        std::vector<std::vector<uint16_t>> pictures(static_cast<size_t>(count));
        CAMERA_State.still = CameraView{};
        CAMERA_State.stillFrames = 0;
        DIRTY_Reset();
        // The ball's ribbon, spin and wobble start afresh, as after a scene load.
        SCENE_ResetBallTrail();
        SCENE_ResetBallSpin();
        scenebuilder::seed();
        for (int32_t n = 0; n < count; ++n) {
            place(n);
            SCENE_SetSkyEffect(n >= fullDrawFrom && n < fullDrawTo ? 1 : 0);
            capture = &pictures[size_t(n)];
            if (whole) SCENE_FullRepaint = 1;
            SCENE_RenderFrame();
        }
        capture = nullptr;
        SCENE_SetSkyEffect(0);
        return pictures;
    }
    // Frames fullDrawFrom..fullDrawTo-1 are drawn whole by the software mode's own choice
    // (the sky effect is on).
    int32_t fullDrawFrom = 0, fullDrawTo = 0;
    scenebuilder::StadiumImages images;
    WINDOW* scene = nullptr;
    WINDOW page{};
    ScreenSize savedScreen{};
    GameSettings savedSettings{};
};

// The same scene on the software mode's own two pages: the page drawn next is the one
// shown the frame before.
class SoftwareSceneTwoPages : public SoftwareScene {
  protected:
    int32_t pages() const override { return 2; }
};

int32_t painted(const std::vector<uint16_t>& p, uint16_t background) {
    int32_t n = 0;
    for (uint16_t x : p) n += x != background;
    return n;
}

// Every flipped picture equals the whole redraw of the same frame.
void expectSamePictures(const std::vector<std::vector<uint16_t>>& kept,
                        const std::vector<std::vector<uint16_t>>& redrawn) {
    ASSERT_EQ(kept.size(), redrawn.size());
    for (size_t n = 0; n < kept.size(); ++n) {
        ASSERT_EQ(kept[n].size(), size_t(W) * H);
        int32_t differing = 0;
        for (size_t i = 0; i < kept[n].size(); ++i) differing += kept[n][i] != redrawn[n][i];
        EXPECT_EQ(differing, 0) << "frame " << n;
    }
}

// The same scene under the HUD's panels, which change from frame to frame: the score box
// with frame n's count, the diamond with a runner on his way from first to second, and the
// pitch speed bar shown in frames 2 and 3.
class SoftwareScenePanels : public SoftwareScene {
  protected:
    void SetUp() override {
        SoftwareScene::SetUp();
        if (HasFatalFailure()) return;
        savedDriver = FONT_driver;
        ASSERT_TRUE(fonts.open());
        ASSERT_TRUE(tiles->make());
        HUD_LoadFonts();
        HUD_SetScreenSize(W, H);
        DTEX_layoutslots();
        hudboardtest::boardPictures(*tiles);
        hudboardtest::thirdInning();
        SCENE_Detail.hudText = 1;
        CAPTION_Clear();
        HUD_EndKindFilter();
    }
    void TearDown() override {
        hudtest::FontFolder::close();
        FONT_setdriver(savedDriver);
        tiles.reset();  // before the fixture below puts the part table back
        HUD_ResetWidgets();
        HUD_SetTranslucent(0);
        SCENE_ShowOverlays();
        SoftwareScene::TearDown();
    }
    void place(int32_t n) override {
        SoftwareScene::place(n);
        if (n == 0) {
            HUD_ResetWidgets();
            HUD_SetTranslucent(0);
            HUD_Widgets.scoreboardLatch = 1;
        }
        MatchState& m = MATCH_state;
        m.balls = static_cast<uint8_t>(n % 4);
        m.strikes = static_cast<uint8_t>(n / 2 % 3);
        hudboardtest::runner(1, 1, -20 - 60 * n, 1420 + 4 * n).target = 2;
        if (n == 2) HUD_PostWidget(12, 93);
        if (n == 4) {
            HUD_RemoveWidget(12);
            HUD_UpdateWidgets();
        }
    }
    // Six frames kept over the still background equal their whole redraws, and the panels
    // are in them: each picture differs from the same frame drawn without the overlays.
    void expectPanelsKeptLikeWholeRedraws() {
        const auto redrawn = run(6, true);
        const auto kept = run(6, false);
        ASSERT_EQ(CAMERA_State.stillFrames, 5) << "the camera stayed still";
        expectSamePictures(kept, redrawn);
        SCENE_HideOverlays();
        const auto bare = run(6, true);
        SCENE_ShowOverlays();
        for (size_t n = 0; n < kept.size(); ++n) {
            int32_t covered = 0;
            for (size_t i = 0; i < kept[n].size(); ++i) covered += kept[n][i] != bare[n][i];
            EXPECT_GT(covered, 3000) << "frame " << n;
        }
    }
    hudtest::FontFolder fonts;
    std::optional<hudtest::PartTiles> tiles{std::in_place};
    const FONT_DRIVER* savedDriver = nullptr;
};

class SoftwareScenePanelsTwoPages : public SoftwareScenePanels {
  protected:
    int32_t pages() const override { return 2; }
};

}  // namespace

TEST_F(SoftwareScene, StillCameraPagesEqualWholeRedrawsOfTheSameFrames) {
    const auto redrawn = run(6, true);
    const auto kept = run(6, false);
    ASSERT_EQ(CAMERA_State.stillFrames, 5) << "the camera stayed still";
    expectSamePictures(kept, redrawn);
    // The figures moved: consecutive pictures differ.
    int32_t moved = 0;
    for (size_t i = 0; i < kept[4].size(); ++i) moved += kept[4][i] != kept[5][i];
    EXPECT_GT(moved, 0);
    EXPECT_GT(painted(kept[5], kept[5][0]), 1000);
}

TEST_F(SoftwareSceneTwoPages, StillCameraPagesEqualWholeRedrawsOfTheSameFrames) {
    const auto redrawn = run(6, true);
    const auto kept = run(6, false);
    ASSERT_EQ(CAMERA_State.stillFrames, 5);
    expectSamePictures(kept, redrawn);
}

TEST_F(SoftwareScenePanels, StillCameraPagesUnderTheHudEqualWholeRedraws) {
    expectPanelsKeptLikeWholeRedraws();
}

TEST_F(SoftwareScenePanelsTwoPages, StillCameraPagesUnderTheHudEqualWholeRedraws) {
    expectPanelsKeptLikeWholeRedraws();
}

// Frames drawn whole while the camera stands still leave figures on the pages that no
// rectangle recorded; the frames after them must not show those.
TEST_F(SoftwareScene, FramesAfterWholeDrawsOfAStillCameraEqualWholeRedraws) {
    fullDrawFrom = 3;
    fullDrawTo = 5;
    expectSamePictures(run(8, false), run(8, true));
}

TEST_F(SoftwareSceneTwoPages, FramesAfterWholeDrawsOfAStillCameraEqualWholeRedraws) {
    fullDrawFrom = 3;
    fullDrawTo = 5;
    expectSamePictures(run(8, false), run(8, true));
}

// The software ground is painted into the back page through a window of its own; the frame
// goes on drawing on that page (the stands, the figures) and not on the page on screen, which
// would show them for a moment and then a flipped page of ground alone.
TEST_F(SoftwareSceneTwoPages, TheFrameGoesOnDrawingOnTheBackPageAfterTheGround) {
    constexpr uint16_t kInfield = 0x07E0, kOutfield = 0x001F;
    std::vector<uint16_t> infield(512 * 512, kInfield), outfield(64 * 64, kOutfield);
    STADIUM_SetupGroundMap(0, 4);
    SCENE_Ground.infield = infield.data();
    SCENE_Ground.outfield = outfield.data();
    SCENE_Ground.outlineBuilt = 0;
    WallPoint square[4] = {
        {-4000, -4000, 100, 0}, {4000, -4000, 100, 0}, {4000, 4000, 100, 0}, {-4000, 4000, 100, 0}};
    const StadiumWalls savedWalls = STADIUM_Walls;
    STADIUM_Walls = {4, square};
    const auto pictures = run(3, true);
    SCENE_Ground.infield = SCENE_Ground.outfield = nullptr;
    STADIUM_Walls = savedWalls;
    for (size_t n = 0; n < pictures.size(); ++n) {
        const std::vector<uint16_t>& p = pictures[n];
        int32_t ground = 0, other = 0;
        for (uint16_t x : p) {
            ground += x == kInfield || x == kOutfield;
            other += x != kInfield && x != kOutfield && x != p[0];
        }
        EXPECT_GT(ground, 1000) << "frame " << n << ": the ground map is painted";
        EXPECT_GT(other, 1000) << "frame " << n << ": the stands and figures on the flipped page";
    }
}

TEST_F(SoftwareScene, LowResolutionModesDrawHalfHeightAndSpreadTheRows) {
    for (int32_t mode : {1, 2, 3}) {
        SCENE_DetailOptions()[3] = 0;
        SCENE_LowResMode = mode;
        SCENE_SetLowResMode();
        ASSERT_EQ(SCENE_HalfHeight, 1);
        const auto pictures = run(1, true);
        const std::vector<uint16_t>& p = pictures[0];
        auto row = [&](int32_t y) {
            return std::vector<uint16_t>(p.begin() + y * W, p.begin() + (y + 1) * W);
        };
        int32_t blank = 0, copied = 0, between = 0;
        for (int32_t y = 0; y + 2 < H; y += 2) {
            const auto even = row(y), odd = row(y + 1);
            blank += painted(odd, 0) == 0;
            copied += odd == even;
            between += odd != even && odd != row(y + 2);
        }
        EXPECT_GT(painted(p, 0), 1000) << mode;
        if (mode == 1) {
            EXPECT_EQ(blank, H / 2 - 1);
        } else if (mode == 2) {
            EXPECT_EQ(copied, H / 2 - 1);
        } else {
            EXPECT_GT(between, 0);
        }
        EXPECT_EQ(SCENE_HalfHeight, 1) << "the presenter keeps the mode for the next frame";
    }
}

namespace {

// FNV-1a over a picture's pixels.
uint32_t checksum(const std::vector<uint16_t>& pixels) {
    uint32_t h = 2166136261u;
    for (uint16_t p : pixels) {
        h = (h ^ (p & 0xFF)) * 16777619u;
        h = (h ^ (p >> 8)) * 16777619u;
    }
    return h;
}

}  // namespace

// Guards the picture: a change here is a change of what the frame draws, and the values
// are regenerated on purpose only.
TEST_F(SoftwareScene, FixedFramesMatchTheirChecksums) {
    const auto pictures = run(4, false);
    SCENE_LowResMode = 2;
    SCENE_SetLowResMode();
    const auto doubled = run(1, true);
    const uint32_t sums[3] = {checksum(pictures[0]), checksum(pictures[3]), checksum(doubled[0])};
    EXPECT_EQ(sums[0], 3495505765u);
    EXPECT_EQ(sums[1], 3963515415u);
    EXPECT_EQ(sums[2], 793382053u);
}

// The camera's own evaluation places the eye the scene draws from: a definition that puts
// the camera where the hand-placed one stands gives the same picture, ground and all.
TEST_F(SoftwareScene, ACameraDefinitionsViewDrawsTheGroundLikeTheHandPlacedCamera) {
    CAMERA_State.live = CameraView{};
    CAMERA_State.live.pos[1] = 40;
    CAMERA_State.live.pos[2] = -150;
    CAMERA_State.live.scale[0] = CAMERA_ASPECT_NORMAL;
    CAMERA_State.live.scale[1] = CAMERA_ASPECT_HEIGHT;
    const auto byHand = run(1, true);

    ASSERT_EQ(scenebuilder::applyCameraDefinition(40, -150), 1);
    const CameraView& eye = CAMERA_State.live;
    EXPECT_EQ(eye.pos[0], 0);
    EXPECT_EQ(eye.pos[1], 40);
    EXPECT_EQ(eye.pos[2], -150);
    const auto fromDefinition = run(1, true);
    expectSamePictures(fromDefinition, byHand);

    // Sky across the top row, the field over most of the lower half.
    const std::vector<uint16_t>& p = fromDefinition[0];
    const uint16_t sky = p[0];
    EXPECT_EQ(painted(std::vector<uint16_t>(p.begin(), p.begin() + W), sky), 0);
    const std::vector<uint16_t> lower(p.begin() + (H / 2) * W, p.end());
    EXPECT_GT(painted(lower, sky), static_cast<int32_t>(lower.size() * 3 / 4));

    // The scene builder's own definition stands where its hand-placed camera does.
    scenebuilder::placeCamera();
    const CameraView placed = CAMERA_State.live;
    ASSERT_EQ(scenebuilder::applyCameraDefinition(), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(eye.pos[k], placed.pos[k]) << k;
    EXPECT_EQ(eye.pitch, placed.pitch);
    EXPECT_EQ(eye.yaw, placed.yaw);
}

// The scene poses every active figure afresh, in a match and in the home-run contest.
TEST_F(SoftwareScene, FiguresArePosedInAMatchAndInTheContest) {
    for (const int32_t gameMode : {0, 5}) {
        place(0);
        for (int32_t i = 0; i < 4; ++i) {
            FigureAnim& f = MATCH_state.actors[i].figure;
            ANIM_Play(&f, 0, 0, 1);  // the first default sequence, posed afresh
            ASSERT_NE(ANIM_GetSequence(f.id), nullptr);
            f.lastPosedId = -1;
        }
        SETTINGS_block.gameMode = gameMode;
        SCENE_PoseFigures();
        for (int32_t i = 0; i < 4; ++i) {
            const FigureAnim& f = MATCH_state.actors[i].figure;
            EXPECT_EQ(f.lastPosedId, f.id) << "mode " << gameMode << " actor " << i;
        }
    }
}
