/*
 * Tests the replay panel in three stages: the layout computed from plain sizes, the click targets
 * registered from that layout, and the focus list that turns a cursor height into a camera target.
 * Scales of 1 and a line height of 16 are fixed in SetUp so that positions can be worked out by
 * hand. Hotspots, match and camera are globals, so they are cleared around every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/aim.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudreplay.h"
#include "game/match/matchstate.h"

namespace {

struct ReplayPanel : ::testing::Test {
    HudMetrics saved{};
    void SetUp() override {
        saved = HUD_Metrics;
        HUD_Metrics.xScale = 1.0f;
        HUD_Metrics.yScale = 1.0f;
        HUD_Metrics.lineHeight = 16;
        AIM_ClearHotspots();
        MATCH_state = MatchState{};
        CAMERA_State = CameraState{};
    }
    void TearDown() override {
        HUD_Metrics = saved;
        AIM_ClearHotspots();
        MATCH_state = MatchState{};
        CAMERA_State = CameraState{};
    }
    static std::vector<int32_t> hotspotValues() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < AIM_HotspotCount(); ++i) out.push_back(AIM_Hotspot(i)->value);
        return out;
    }
};

TEST_F(ReplayPanel, ButtonsSitInTheirRowWithGaps) {
    // The row is 20 + 264 = 284 wide and the whole panel 120 + 284 + 4 = 408, which puts x0 at
    // (635 - 408) / 2 = 113.5. Button 9 then starts at 243, button 6 at 272 and button 5 at 416.
    const ReplayLayout l = HUD_ReplayLayout(640, 120, 24, 20);
    EXPECT_EQ(l.row, 20 + 11 * 24);
    EXPECT_EQ(l.total, 120 + l.row + 4);
    EXPECT_EQ(l.height, 28) << "the larger of Bh + 8 and L + 2P";
    EXPECT_FLOAT_EQ(l.x0, (640.0f - 5.0f - float(l.total)) / 2);
    EXPECT_EQ(l.panel.y, 12);
    const int32_t x9 = int32_t(l.x0 + 10 + 120);
    EXPECT_EQ(l.buttons[9].x, x9);
    const int32_t order[7] = {6, 4, 2, 0, 1, 3, 5};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(l.buttons[order[i]].x, x9 + 24 + 5 + i * 24) << order[i];
    EXPECT_EQ(l.buttons[7].x, l.buttons[5].x + 24 + 5);
    EXPECT_EQ(l.buttons[8].x, l.buttons[7].x + 24);
    EXPECT_EQ(l.buttons[10].x, l.buttons[8].x + 24);
    for (const HudRect& r : l.buttons) {
        EXPECT_EQ(r.y, 16);
        EXPECT_EQ(r.w, 24);
        EXPECT_EQ(r.h, 20);
    }
}

TEST_F(ReplayPanel, ProgressRunsFromNothingToThePanelsSpan) {
    const ReplayLayout l = HUD_ReplayLayout(640, 120, 24, 20);
    const int32_t span = 120 + l.row + 4;
    const struct {
        // The full span is 408, so half the frames give 204. Positions outside the range are
        // clamped, and a replay of 0 frames gives 0 instead of a division by zero.
        int32_t position, frames, width;
    } cases[] = {{0, 500, 0}, {500, 500, span}, {250, 500, span / 2},
                 {1, 0, 0},   {700, 500, span}, {-3, 500, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HUD_ReplayProgressWidth(l, c.position, c.frames), c.width) << c.position << "/" << c.frames;
}

TEST_F(ReplayPanel, ClickTargets) {
    const ReplayLayout l = HUD_ReplayLayout(640, 120, 24, 20);
    HUD_AddReplayHotspots(l, false);
    // The value 8 is listed twice, once for a button and once for the right button over the whole
    // screen. Sorted vectors keep that duplicate in the comparison, where a set would lose it.
    const std::vector<int32_t> all = {8,      0x4000, 0x080C, 0x004C, 0x2000, 0x8000,
                                      0x001C, 0x002C, 0x1000, 0x0001, 0x0008};
    std::vector<int32_t> got = hotspotValues();
    std::sort(got.begin(), got.end());
    std::vector<int32_t> want = all;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "every button but the save picture";
    AIM_ClearHotspots();
    HUD_AddReplayHotspots(l, true);
    got = hotspotValues();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{8, 0x1000})) << "hidden menu: the help button and the right button";
    for (int32_t i = 0; i < AIM_HotspotCount(); ++i) {
        const AimHotspot* h = AIM_Hotspot(i);
        if (h->value == 0x1000) {
            EXPECT_EQ(h->x, l.buttons[HUD_REPLAY_HELP_BUTTON].x);
            EXPECT_EQ(h->buttons, 1);
        } else {
            EXPECT_EQ(h->buttons, 2) << "the whole screen answers the right button";
        }
    }
}

TEST_F(ReplayPanel, TheFocusListRefusesRowsThatCannotBeChosen) {
    // Rows are 16 high from 80 on, so row 20 ends at 415. Height 79 needs its own check, since -1
    // / 16 truncates to 0 in C++ and would pass for the first row.
    EXPECT_EQ(HUD_ReplayFocusRow(79), -1);
    EXPECT_EQ(HUD_ReplayFocusRow(80), 0);
    EXPECT_EQ(HUD_ReplayFocusRow(80 + 16 * 20 + 15), 20);
    EXPECT_EQ(HUD_ReplayFocusRow(80 + 16 * 21), -1);
    MATCH_state.atBatCompleted = 1;  // the batter is no longer a target
    CAMERA_SetReplayTarget(0);
    HUD_PickReplayTarget(80 + 16 * 1 + 3);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 0);
    HUD_PickReplayTarget(80 + 16 * 2 + 3);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 2);
    // The target stays at 2, which shows that a refused row keeps the previous choice and does not
    // fall back to 0.
    HUD_PickReplayTarget(80 + 16 * 8);  // no runner on second in this replay
    EXPECT_EQ(CAMERA_GetReplayTarget(), 2);
    HUD_PickReplayTarget(80 + 16 * 20);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 20);
}

TEST(ReplayTables, NamesAndPictures) {
    EXPECT_STREQ(HUD_ReplayFocusNames[0], "Game Play");
    EXPECT_STREQ(HUD_ReplayFocusNames[9], "3rd Base Runner");
    EXPECT_STREQ(HUD_ReplayFocusNames[20], "Manual");
    // A click value of 0 marks the picture that gets no hotspot, which is why ClickTargets finds
    // one button fewer than the layout has.
    EXPECT_EQ(HUD_ReplayButtonPictures[7].click, 0);
    EXPECT_EQ(HUD_ReplayButtonPictures[7].normal, 357);
    EXPECT_EQ(HUD_ReplayButtonPictures[8].lit, 372);
}

}  // namespace
