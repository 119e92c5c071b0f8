#include "game/render/sky.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/camera.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;

class Sky : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        CAMERA_State.live = {};
        CAMERA_State.live.scale[1] = 8192;
        VMODE_Board = -1;
        SCENE_HorizonRow = 300;
    }
    void TearDown() override { VMODE_Board = -1; }
    // Sets the sky up and draws its second frame (the first after set-up draws nothing).
    void draw(int32_t lighting, int32_t cover, int32_t pitch) {
        SCENE_SetupSky(lighting, cover);
        CAMERA_State.live.pitch = pitch;
        SCENE_DrawSky(&view);
        EXPECT_TRUE(display.calls().empty());
        SCENE_DrawSky(&view);
    }
    struct Band {
        float top, bottom;
        uint32_t upper, lower;
        bool operator==(const Band&) const = default;
    };
    std::vector<Band> bands() const {
        std::vector<Band> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == QUAD && c.vertices[0].y != c.vertices[2].y)
                out.push_back({c.vertices[0].y, c.vertices[2].y, c.vertices[0].colour, c.vertices[2].colour});
        return out;
    }
};

TEST_F(Sky, LightingCodesGiveTheirHorizonAndZenithColours) {
    struct Case {
        int32_t lighting;
        float horizon[3], zenith[3];
    };
    for (const Case& c :
         {Case{0, {72, 72, 72}, {10, 10, 10}}, Case{1, {115, 115, 115}, {22, 22, 22}},
          Case{4, {189, 108, 86}, {116, 139, 198}}, Case{5, {157, 137, 102}, {104, 104, 104}}}) {
        SCENE_SetupSky(c.lighting, 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(SCENE_Sky.horizon[k], c.horizon[k]) << c.lighting << " " << k;
            EXPECT_EQ(SCENE_Sky.zenith[k], c.zenith[k]) << c.lighting << " " << k;
        }
        EXPECT_EQ(SCENE_Sky.covered, 0);
    }
    SCENE_SetupSky(4, 1);
    SCENE_SetupSky(0, 3);  // an unused cover code leaves the sky as it was
    EXPECT_EQ(SCENE_Sky.horizon[0], 189.0f);
}

TEST_F(Sky, GradientAndBandsFollowThePitchAndAreCutToTheScreen) {
    // Horizon 0xE2E4E5, zenith 0x6C8AD4; the stadium's backdrop below row 300.
    static StadiumRecord record{};
    record.skyColour = 0x123456;
    const StadiumRecord* saved = STADIUM_Current;
    STADIUM_Current = &record;
    struct Case {
        int32_t pitch;
        std::vector<Band> bands;
    };
    const uint32_t h = 0xFFE2E4E5, z = 0xFF6C8AD4, back = 0xFF123456;
    const Case cases[] = {
        // Horizon line at row 240, the gradient's top at 144.
        {0, {{144, 240, z, h}, {240, 300, h, h}, {300, 479, back, back}, {0, 144, z, z}}},
        // Horizon above the screen: no gradient, the horizon band runs from the top.
        {-10000, {{0, 300, h, h}, {300, 479, back, back}}},
        // Even the gradient's top below the screen: zenith down to the last row.
        {20000, {{300, 479, back, back}, {0, 479, z, z}}},
        // Top cut off: row 0 carries the colour the gradient has there (y1 64, y2 -31).
        {-6000, {{0, 64, 0xFF92A7D9, h}, {64, 300, h, h}, {300, 479, back, back}}},
    };
    for (const Case& c : cases) {
        display.mark();
        draw(2, 0, c.pitch);
        EXPECT_EQ(bands(), c.bands) << c.pitch;
    }
    STADIUM_Current = saved;
}

TEST_F(Sky, ACoveredStadiumIsClearedBlackOnlyOnTheOneBoardClass) {
    for (int32_t board : {-1, 0, 2}) {
        VMODE_Board = board;
        display.mark();
        draw(2, 2, 0);
        const auto cleared = display.named("_VEXHAL_clearwindow@0");
        EXPECT_TRUE(bands().empty()) << board;
        EXPECT_EQ(cleared.size(), board == 2 ? 1u : 0u) << board;
    }
}

}  // namespace
