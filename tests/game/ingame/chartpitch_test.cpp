/*
 * Checks the pitch log, the toggles of the pitch and spray charts and the spray markers. A
 * crossing is first set as pending, then recorded into the log of MATCH_state.battingSide and read
 * back by index, 0 being the oldest. The toggle tests write held buttons into a pad slot, run one
 * update per step and check the chart together with the overlay mark, pause and camera view it
 * takes over. Those globals outlive a test, so the fixtures reset them.
 */
#include <gtest/gtest.h>

#include "game/broadcast/banner.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "pad_fixture.h"

namespace {

using padtest::PadWorld;

constexpr uint16_t kPitchChartButtons = 0x0C00;  // condition 27 on the common map
constexpr uint16_t kSprayChartButtons = 0x0600;  // condition 28

struct PitchChartLog : PadWorld {
    void SetUp() override {
        PadWorld::SetUp();
        CHART_ClearPitchLog(0);
        CHART_ClearPitchLog(1);
        CHART_ClearPendingPitch();
        // The zone: top 69, bottom 32, left -16, right 16.
        const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
        for (int i = 0; i < 6; ++i) MATCH_state.zoneWords[i] = zone[i];
        MATCH_state.battingSide = 1;
    }
    // An unforced crossing leaves one already pending in place, so the clear comes first and every
    // call logs a fresh pitch.
    static void pitch(int32_t x, int32_t y, int strike) {
        CHART_ClearPendingPitch();
        CHART_SetPendingPitch(x, y, 0, 0, 0);
        CHART_RecordPitch(strike);
    }
};

// A half width of 16 maps to 78 either side of 128, so the edges come out near 50 and 206. The y
// axis is flipped: the top, 69, gives the small value. Far crossings are held at 0 and 255 instead
// of wrapping in the byte.
TEST_F(PitchChartLog, ZoneEdgesMapTo128Plus78) {
    const struct {
        int32_t x, y;
        uint8_t cx, cy;
    } cases[] = {
        {0, 50, 128, 128}, {-16, 69, 49, 49}, {16, 32, 206, 206}, {-500, 500, 0, 0}, {500, -500, 255, 255},
    };
    for (const auto& c : cases) {
        uint8_t cx = 0, cy = 0;
        CHART_PitchCoordinates(c.x, c.y, &cx, &cy);
        EXPECT_NEAR(cx, c.cx, 1) << c.x;
        EXPECT_NEAR(cy, c.cy, 1) << c.y;
    }
}

// The second record finds no new crossing, so it must neither add an entry nor turn the foul's
// strike bit back to 0.
TEST_F(PitchChartLog, AFouledPitchThatIsThenCalledIsLoggedOnce) {
    CHART_SetPendingPitch(0, 50, 0, 0, 0);
    CHART_SetPendingPitch(40, 10, 0, 0, 0);  // not forced: the first crossing stays
    CHART_RecordPitch(1);                    // the foul
    CHART_RecordPitch(0);                    // the call on the same pitch
    ASSERT_EQ(CHART_PitchCount(1), 1);
    EXPECT_EQ(CHART_PitchCount(0), 0) << "the batting team's log only";
    // The 9s are values no reader should store here, so one that leaves its output alone fails the
    // checks. The readers return false on success and true for an index past the newest entry.
    uint8_t at[2], strike = 9, zone = 9;
    EXPECT_FALSE(CHART_ReadPitchLocation(1, 0, at));
    EXPECT_EQ(at[0], 128);
    EXPECT_FALSE(CHART_ReadPitchStrike(1, 0, &strike));
    EXPECT_EQ(strike, 1);
    EXPECT_FALSE(CHART_ReadPitchInZone(1, 0, &zone));
    EXPECT_EQ(zone, 1);
    EXPECT_TRUE(CHART_ReadPitchLocation(1, 1, at)) << "past the newest";
    pitch(40, 10, 0);
    EXPECT_EQ(CHART_PitchCount(1), 2);
}

TEST_F(PitchChartLog, AForcedCrossingReplacesThePendingOne) {
    CHART_SetPendingPitch(300, 300, 0, 0, 0);
    CHART_SetPendingPitch(0, 50, 0, 0, 1);
    CHART_RecordPitch(0);
    uint8_t at[2];
    CHART_ReadPitchLocation(1, 0, at);
    EXPECT_EQ(at[0], 128);
    EXPECT_EQ(at[1], 128);
}

// The strike and zone bits vary independently, so a bit written into a neighbour's place shows as
// a mismatch. At x 16 or y 69 a pitch is inside, at 17 or 70 it is not.
TEST_F(PitchChartLog, FieldsOfEachEntryStayApartInTheirPackedRings) {
    // Strike and zone bits, and the edges that count as inside.
    const struct {
        int32_t x, y;
        int strike;
        uint8_t zone;
    } cases[] = {
        {-16, 32, 0, 1}, {16, 69, 1, 1},  {17, 50, 1, 0}, {0, 70, 0, 0}, {0, 31, 1, 0},
        {0, 50, 0, 1},   {-17, 50, 0, 0}, {5, 40, 1, 1},  {5, 40, 0, 1},
    };
    for (int round = 0; round < 30; ++round)  // across the ring's wrap
        for (const auto& c : cases) pitch(c.x, c.y, c.strike);
    const int32_t n = CHART_PitchCount(1);
    ASSERT_EQ(n, 255);
    for (int32_t i = 0; i < n; ++i) {
        // Of 270 pitches the first 15 have been dropped, so entry 0 is pitch 15, which is case 15
        // % 9 = 6, the one at x -17.
        const auto& c = cases[(270 - 255 + i) % 9];
        uint8_t strike = 9, zone = 9, slot = 9;
        CHART_ReadPitchStrike(1, i, &strike);
        CHART_ReadPitchInZone(1, i, &zone);
        CHART_ReadPitchSlot(1, i, &slot);
        EXPECT_EQ(strike, c.strike) << i;
        EXPECT_EQ(zone, c.zone) << i;
        EXPECT_EQ(slot, 0) << i;
    }
    EXPECT_TRUE(CHART_IsNewestPitch(1, n - 1));
    EXPECT_FALSE(CHART_IsNewestPitch(1, n - 2));
}

// Even pitches lie at x -16 and odd ones at 16; once pitch 0 falls out, entry 0 is pitch 1 at
// column 206.
TEST_F(PitchChartLog, TwoHundredFiftySixPitchesKeepTheLatest255) {
    for (int i = 0; i < 256; ++i) pitch(i % 2 ? 16 : -16, 50, 1);
    ASSERT_EQ(CHART_PitchCount(1), 255);
    uint8_t at[2];
    CHART_ReadPitchLocation(1, 0, at);
    EXPECT_NEAR(at[0], 206, 1) << "the first pitch (at the left edge) was dropped";
}

TEST_F(PitchChartLog, APitchingChangeEmptiesOneTeamsLog) {
    pitch(0, 50, 1);
    MATCH_state.battingSide = 0;
    pitch(0, 50, 0);
    CHART_ClearPitchLog(1);
    EXPECT_EQ(CHART_PitchCount(1), 0);
    EXPECT_EQ(CHART_PitchCount(0), 1);
}

TEST_F(PitchChartLog, ColoursSegmentsAndBlink) {
    EXPECT_EQ(CHART_PitchColour(0), 0xFF6464FFu);
    EXPECT_EQ(CHART_PitchColour(3), 0xFFFFB66Cu);
    EXPECT_EQ(CHART_PitchColour(4), CHART_PitchColour(0)) << "outside the list: the first colour";
    EXPECT_EQ(CHART_PitchColour(-1), CHART_PitchColour(0));
    // A pitch whose type is not in the pitcher's list is logged in slot 0.
    CHART_SetPendingPitch(0, 50, 7, 0, 0);
    CHART_RecordPitch(1);
    uint8_t slot = 9;
    CHART_ReadPitchSlot(1, 0, &slot);
    EXPECT_EQ(slot, 0);

    const struct {
        int32_t energy, rating, segments;
    } bars[] = {{255, 99, 20}, {0, 99, 0},  {127, 99, 9}, {255, 50, 20},
                {300, 99, 20}, {-5, 99, 0}, {10, 0, 20}};
    // Energy 127 of 255 would fill 9.96 of 20 segments and counts as 9. Energies outside the range
    // give an empty or a full bar, and a rating of 0 gives the full 20 even at energy 10.
    for (const auto& b : bars) EXPECT_EQ(CHART_EnergySegments(b.energy, b.rating), b.segments) << b.energy;

    int shown = 0;
    for (uint8_t count = 0; count <= 8; ++count) shown += CHART_BlinkShows(count) ? 1 : 0;
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(CHART_BlinkShows(1));
    EXPECT_FALSE(CHART_BlinkShows(4));
}

// Starts with both charts closed and the conditions for opening met, among them the batting camera
// and a batter. TearDown closes the charts again so that a later test does not inherit an open one
// or a banner.
struct ChartToggles : PadWorld {
    void SetUp() override {
        PadWorld::SetUp();
        CHART_PitchChart = ChartOverlay{CHART_CLOSED, CHART_NO_OWNER, 0, 0, 0};
        CHART_SprayChart = ChartOverlay{CHART_CLOSED, CHART_NO_OWNER, 0, 0, 0};
        BANNER_Reset();
        CAMERA_State.mode = 1;  // the batting camera
        MATCH_state.batter = 1;
    }
    void TearDown() override {
        CHART_PitchChart = ChartOverlay{CHART_CLOSED, CHART_NO_OWNER, 0, 0, 0};
        CHART_SprayChart = ChartOverlay{CHART_CLOSED, CHART_NO_OWNER, 0, 0, 0};
        BANNER_Reset();
        PadWorld::TearDown();
    }
    static void hold(int pad, uint16_t buttons) { slot(pad).held = buttons; }
};

// Opening claims the overlay, pauses the match and swaps view setting 2 for 0, and closing has to
// give all three back. The state moves from closed to frames to shown, and the chart draw mode is
// checked one update after that.
TEST_F(ChartToggles, APressOpensAndOnlyTheOwnerClosesThePitchChart) {
    CAMERA_SetViewSetting(2, 0);
    hold(2, kPitchChartButtons);
    CHART_UpdatePitchChartToggle();
    EXPECT_EQ(CHART_PitchChart.owner, 2);
    EXPECT_EQ(CHART_PitchChart.state, CHART_FRAMES);
    EXPECT_EQ(CHART_PitchChart.drawMode, CHART_DRAW_OPENING);
    EXPECT_EQ(CTRLHELP_OverlayShown, OVERLAY_PITCHCHART);
    EXPECT_EQ(MATCH_state.paused, 1);
    EXPECT_EQ(CAMERA_GetViewSetting(0), 0) << "the plain batting view under the chart";

    CHART_PitchChart.frame = 4;  // the renderer drew the opening frames
    CHART_UpdatePitchChartToggle();
    EXPECT_EQ(CHART_PitchChart.state, CHART_SHOWN);
    CHART_UpdatePitchChartToggle();
    EXPECT_EQ(CHART_PitchChart.drawMode, CHART_DRAW_CHART);

    hold(5, kPitchChartButtons);  // another pad cannot take it over...
    CHART_UpdatePitchChartToggle();
    hold(5, 0);  // ...nor close it
    CHART_UpdatePitchChartToggle();
    EXPECT_EQ(CHART_PitchChart.owner, 2);
    EXPECT_EQ(CHART_PitchChart.state, CHART_SHOWN);

    hold(2, 0);
    CHART_UpdatePitchChartToggle();
    EXPECT_EQ(CHART_PitchChart.state, CHART_CLOSED);
    EXPECT_EQ(CHART_PitchChart.owner, CHART_NO_OWNER);
    EXPECT_EQ(CHART_PitchChart.drawMode, CHART_DRAW_NOTHING);
    EXPECT_EQ(CTRLHELP_OverlayShown, 0);
    EXPECT_EQ(MATCH_state.paused, 0);
    EXPECT_EQ(CAMERA_GetViewSetting(0), 2);
}

TEST_F(ChartToggles, NothingOpensWhileBlocked) {
    const struct {
        const char* what;
        void (*set)();
    } blocks[] = {
        {"another overlay", [] { CTRLHELP_OverlayShown = OVERLAY_CONTROLSHELP; }},
        {"a banner", [] { BANNER_State.renderer = BANNER_RenderFlyIn; }},
        {"a replay", [] { MATCH_state.replayShown = 1; }},
        {"a pitch under way", [] { MATCH_state.pitchInFlight = 1; }},
        {"the demo", [] { MATCH_state.demoMatch = 1; }},
        {"the contest", [] { MATCH_state.contest = 1; }},
        {"no batter", [] { MATCH_state.batter = 0; }},
        {"a far view setting", [] { CAMERA_State.viewSetting[0] = 4; }},
    };
    for (const auto& b : blocks) {
        // Running SetUp again removes the previous case's block, so each line of the table is
        // tried alone against a chart that could otherwise open.
        SetUp();
        b.set();
        hold(0, kPitchChartButtons | kSprayChartButtons);
        CHART_UpdateToggles();
        EXPECT_EQ(CHART_PitchChart.state, CHART_CLOSED) << b.what;
        EXPECT_EQ(CHART_SprayChart.state, CHART_CLOSED) << b.what;
    }
}

TEST_F(ChartToggles, TheSprayChartWaitsForTheBattingCamera) {
    hold(1, kSprayChartButtons);
    CHART_UpdateSprayChartToggle();
    ASSERT_EQ(CHART_SprayChart.owner, 1);
    EXPECT_EQ(CTRLHELP_OverlayShown, OVERLAY_SPRAYCHART);
    CAMERA_State.mode = 3;  // another camera mode: an open chart neither closes nor advances
    hold(1, 0);
    // Frame 4 would carry the chart on to the shown state and the released button would close it,
    // so staying in the frames state proves the update held still under camera mode 3. Back in
    // mode 1 the release closes it without passing through shown.
    CHART_SprayChart.frame = 4;
    CHART_UpdateSprayChartToggle();
    EXPECT_EQ(CHART_SprayChart.state, CHART_FRAMES);
    CAMERA_State.mode = 1;
    CHART_UpdateSprayChartToggle();
    EXPECT_EQ(CHART_SprayChart.state, CHART_CLOSED);
    EXPECT_EQ(MATCH_state.paused, 0);
}

// Kinds do not run in even threes: 5 is the home run glyph of the second colour, but 8 is already
// a cross in the fourth. Kind 99 has its own dash, while 10, 15 and 200 fall back to a grey cross.
TEST_F(ChartToggles, SprayMarkersByKind) {
    const struct {
        uint8_t kind;
        SprayGlyph glyph;
        uint32_t colour;
    } cases[] = {
        {0, SprayGlyph::Cross, 0xFF6464FF},   {1, SprayGlyph::Box, 0xFF6464FF},
        {2, SprayGlyph::HomeRun, 0xFF6464FF}, {3, SprayGlyph::Cross, 0xFFFF95FF},
        {5, SprayGlyph::HomeRun, 0xFFFF95FF}, {7, SprayGlyph::Box, 0xFF8CFF8C},
        {8, SprayGlyph::Cross, 0xFFFFB66C},   {9, SprayGlyph::Box, 0xFFFFB66C},
        {99, SprayGlyph::Dash, 0xFF999999},   {10, SprayGlyph::Cross, 0xFF999999},
        {15, SprayGlyph::Cross, 0xFF999999},  {200, SprayGlyph::Cross, 0xFF999999},
    };
    for (const auto& c : cases) {
        const SprayMarker m = CHART_SprayMarker(c.kind);
        EXPECT_EQ(m.glyph, c.glyph) << int(c.kind);
        EXPECT_EQ(m.colour, c.colour) << int(c.kind);
    }
    int32_t x, y;
    // Distance 0 gives the origin itself. Screen y grows downwards, so a distance of 200 at scale
    // 1 has to bring y below 226.
    CHART_SprayPoint(0, 0, 224.0f, 326.0f, 1.0f, 1.0f, &x, &y);
    EXPECT_EQ(x, 224);
    EXPECT_EQ(y, 326);
    CHART_SprayPoint(0, 200, 224.0f, 326.0f, 1.0f, 1.0f, &x, &y);
    EXPECT_EQ(x, 224) << "angle 0 points straight up";
    EXPECT_LT(y, 326 - 100);
    CHART_SprayPoint(60, 200, 224.0f, 326.0f, 1.0f, 1.0f, &x, &y);
    EXPECT_LT(x, 224) << "positive angles lie to the left";
}

}  // namespace
