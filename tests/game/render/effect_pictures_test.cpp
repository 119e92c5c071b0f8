// Pictures the software module draws when it is loaded under the name of a render class
// that draws effects: one banner frame and one dust frame, read back from the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/match/matchstate.h"
#include "game/render/effects.h"
#include "game/render/scene.h"
#include "game/render/uniform.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tests/game/broadcast/banner_fixture.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/viewport.h"

namespace {

constexpr int32_t W = 640, H = 480;
constexpr uint16_t BLUE = 0x001F, RED = 0xF800;

class EffectPictures : public bannertest::Banners {
  protected:
    void SetUp() override {
        const std::string module = std::string("!") + HWSOFT_MODULEDIR + "/hwdx6.so";
        ASSERT_TRUE(display.open(module.c_str(), 1));
        Banners::SetUp();
        RenderClass = RENDERCLASS_DX6;
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.window(2);
        VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF000000);
        VEXHAL_procs.clearwindow();
        savedParticle = UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture;
        UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture = nullptr;
    }
    void TearDown() override {
        UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture = savedParticle;
        SCENE_ClearEffects();
        RenderClass = RENDERCLASS_NONE;
        Banners::TearDown();
    }
    std::vector<uint16_t> picture() {
        if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
        std::vector<uint16_t> p(size_t(W) * H, 0);
        VEXHAL_procs.readrect(0, 0, W, H, p.data());
        return p;
    }
    // Pixels of a colour by row band: inside [top, bottom] and outside it.
    static void count(const std::vector<uint16_t>& p, uint16_t colour, int32_t top, int32_t bottom,
                      int32_t* inside, int32_t* outside) {
        *inside = *outside = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (p[size_t(y) * W + size_t(x)] == colour) ++(y >= top && y <= bottom ? *inside : *outside);
    }
    recdisplay::Display display;
    DTEX* savedParticle = nullptr;
};

TEST_F(EffectPictures, ABannerAtRestShowsItsBlueAndRedLinesAboutTheCentre) {
    BANNER_Show(5);  // "STOLEN|BASE!" in two tones, at rest by clock 40 with its ghost gone
    ASSERT_TRUE(BANNER_IsRunning());
    SCENE_BannerClock = 40;
    ASSERT_EQ(BANNER_RenderBig(), 0);
    const auto p = picture();
    // 800-unit letters at depth 14848: about 42 pixels a letter and 35 rows high; the first
    // line hangs from 60 rows above the centre, the second from 2 rows below it.
    int32_t in = 0, out = 0;
    count(p, BLUE, 175, 220, &in, &out);
    EXPECT_GT(in, 6 * 30 * 30);
    EXPECT_EQ(out, 0);
    count(p, RED, 238, 286, &in, &out);
    EXPECT_GT(in, 5 * 30 * 30);
    EXPECT_EQ(out, 0);
    // Centred: the first line's paint spans about as far left of the centre as right.
    int32_t left = W, right = 0;
    for (int32_t x = 0; x < W; ++x)
        if (p[size_t(200) * W + size_t(x)] == BLUE) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR(left + right, W, 6);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size_t(H - 1) * W + W - 1], 0);
}

namespace {

// Where the runtime's current viewport puts one view-space point.
struct Projected {
    float x = 0, y = 0;
};
Projected project() {
    const float point[3] = {200.0f, 100.0f, 1000.0f};
    Projected p;
    GRAPH_projectpoint(point, &p.x, &p.y, nullptr, nullptr, nullptr);
    return p;
}
Projected duringBanner;
int bannerLetters = 0;
void noteViewport(const BannerLetterDraw&) {
    duringBanner = project();
    ++bannerLetters;
}

}  // namespace

// The banner's letters fly in a viewport of their own (near 1, far 10000, its own angles);
// the frame's later steps get the camera's viewport back.
TEST_F(EffectPictures, ARunningBannerDrawsInItsOwnViewportAndGivesTheCamerasBack) {
    const CameraState savedCamera = CAMERA_State;
    CAMERA_State.live.scale[0] = CAMERA_ASPECT_NORMAL;
    CAMERA_State.live.scale[1] = CAMERA_ASPECT_HEIGHT;
    GRAPH_setviewport(0, 0, W, H, 1.0f, 10000.0f, 0.0625f, 0.04791259765625f);
    const Projected banner = project();
    GRAPH_setviewport(0, 0, W, H, 1.0f, 100000.0f, CAMERA_ASPECT_NORMAL / 65536.0f,
                      CAMERA_ASPECT_HEIGHT / 65536.0f);
    const Projected camera = project();
    ASSERT_NE(banner.x, camera.x);
    ASSERT_NE(banner.y, camera.y);

    GRAPH_setviewport(0, 0, W, H, 1.0f, 500.0f, 0.2f, 0.2f);  // whatever the frame had set
    BANNER_Show(5);
    ASSERT_TRUE(BANNER_IsRunning());
    bannerLetters = 0;
    BANNER_SetLetterObserverForTest(noteViewport);
    SCENE_RunBanner();
    EXPECT_GT(bannerLetters, 0);
    EXPECT_FLOAT_EQ(duringBanner.x, banner.x);
    EXPECT_FLOAT_EQ(duringBanner.y, banner.y);
    const Projected after = project();
    EXPECT_FLOAT_EQ(after.x, camera.x);
    EXPECT_FLOAT_EQ(after.y, camera.y);
    CAMERA_State = savedCamera;
}

TEST_F(EffectPictures, APuffIsADustColouredSquareStandingOnItsPoint) {
    ViewRecord view{};
    VIEW_Build(&view, 0, 0, 0, 0, 0, 0, W, H, 0, 0, 0.78539816f, 0.78539816f);
    TIMER_setticks(500);
    SCENE_InitEffects();
    const int32_t at[3] = {0, -20, 100};
    ASSERT_EQ(SCENE_SpawnEffect(5, at, 0), 1);
    TIMER_setticks(510);  // ten ticks old: eleven times its size, four fifths of its colour
    SCENE_UpdateEffects();
    SCENE_DrawEffects(&view);
    const auto p = picture();
    int32_t top = H, bottom = 0, left = W, right = 0, painted = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint16_t c = p[size_t(y) * W + size_t(x)];
            if (c == 0) continue;
            ++painted;
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
            const int32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
            EXPECT_GT(r * 2, g) << x << "," << y;  // brown: more red than green, little blue
            EXPECT_GT(g, b * 2) << x << "," << y;
        }
    // The point projects to (320, 288); the square is 2 x 35 pixels wide and 26 high above it.
    EXPECT_NEAR(left, 320 - 35, 2);
    EXPECT_NEAR(right, 320 + 35, 2);
    EXPECT_NEAR(bottom, 288, 2);
    EXPECT_NEAR(top, 288 - 26, 2);
    EXPECT_GT(painted, 60 * 30);
}

}  // namespace
