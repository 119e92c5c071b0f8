// The fielders' alignments: the outfield rows built from the park's fences, the transition
// tables, the computer's rows for a batter and the two pad menus.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/align.h"
#include "game/match/ballwall.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// Distance from home plate where the outfield depth scales begin; a row stands here plus its share
// of the way to the fence.
constexpr int32_t kHome = 2720;
constexpr uint16_t kLayerOne = 0x0100, kLayerTwo = 0x0200;
constexpr uint16_t kArrowRight = 0x0080;  // the third of the arrows: toward third

// Home plate is the origin, so the length of the vector is the distance; it is rounded to the
// nearest unit.
int32_t distance(AlignPoint p) {
    return static_cast<int32_t>(std::lround(std::hypot(double(p.x), double(p.z))));
}

// Outfield rows by their depth scale (16.16), as the build names them.
struct RowScale {
    int32_t row, scale;
};
// 65536 is the whole way from kHome to the fence, so 52428 is about 0.8 and 26214 about 0.4. With
// the fence at 4800, row 8 stands at 2720 + 0.8 * 2080 = 4384.
const RowScale kRowScales[] = {{8, 52428},  {7, 45875},  {2, 45875},  {9, 45875}, {6, 39321}, {1, 39321},
                               {0, 39321},  {3, 39321},  {10, 39321}, {5, 32768}, {4, 32768}, {11, 32768},
                               {13, 26214}, {12, 26214}, {14, 26214}, {15, 0}};

// A round park: wall points on a circle of the radius around home plate.
struct RoundPark {
    // STADIUM_Walls points into this vector while the park exists, so the vector must not change
    // after the constructor; the destructor puts the saved walls back before it is freed.
    std::vector<WallPoint> points;
    StadiumWalls saved = STADIUM_Walls;
    explicit RoundPark(int32_t radius) {
        // With 256 points the straight pieces between them come less than half a unit inside the
        // circle even at radius 6000, well within the tolerance of 8 used below.
        for (int i = 0; i < 256; ++i) {
            const double a = i * 2 * M_PI / 256;
            points.push_back({static_cast<int16_t>(std::lround(radius * std::cos(a))),
                              static_cast<int16_t>(std::lround(radius * std::sin(a))), 400, 0});
        }
        // Set after the loop, because push_back can move the points to new memory.
        STADIUM_Walls = {static_cast<int32_t>(points.size()), points.data()};
    }
    ~RoundPark() { STADIUM_Walls = saved; }
};

TEST(Alignment, WithoutAWallTheOutfieldStandsAtItsDepthShareOf4800) {
    const StadiumWalls saved = STADIUM_Walls;
    STADIUM_Walls = {0, nullptr};
    EXPECT_EQ(MANAGER_FenceDistance(0), 4800);
    MANAGER_BuildOutfieldRows();
    for (const RowScale& r : kRowScales)
        for (int32_t f = 0; f < 3; ++f) {
            // 2080 is 4800 - 2720, and adding 0x8000 before the shift rounds to the nearest unit.
            const int32_t expected = kHome + static_cast<int32_t>((int64_t{r.scale} * 2080 + 0x8000) >> 16);
            EXPECT_NEAR(distance(MANAGER_OutfieldPoint(r.row, f)), expected, 2)
                << "row " << r.row << " fielder " << f;
        }
    // The left fielder plays toward third (x < 0, small z), the right fielder toward first.
    EXPECT_LT(MANAGER_OutfieldPoint(0, 0).x, -3 * MANAGER_OutfieldPoint(0, 0).z);
    // The right fielder's z must be more than twice his distance in -x, the mirror of the left
    // fielder, whose -x must exceed three times z.
    EXPECT_GT(MANAGER_OutfieldPoint(0, 2).z, -2 * MANAGER_OutfieldPoint(0, 2).x);
    STADIUM_Walls = saved;
}

TEST(Alignment, TheOutfieldFollowsTheFenceAndRowFifteenNeverMoves) {
    for (int32_t radius : {3400, 4200, 6000}) {
        RoundPark park(radius);
        EXPECT_NEAR(MANAGER_FenceDistance(8192), radius, 8);
        MANAGER_BuildOutfieldRows();
        for (const RowScale& r : kRowScales)
            for (int32_t f = 0; f < 3; ++f) {
                const int32_t expected =
                    kHome + static_cast<int32_t>((int64_t{r.scale} * (radius - kHome)) >> 16);
                EXPECT_NEAR(distance(MANAGER_OutfieldPoint(r.row, f)), expected, 8)
                    << radius << " row " << r.row;
            }
        // Scale 0 makes the depth independent of the radius, so the row stays at kHome in every
        // park tried.
        for (int32_t f = 0; f < 3; ++f) EXPECT_NEAR(distance(MANAGER_OutfieldPoint(15, f)), kHome, 1);
        // The own rows start as copies of the normal row.
        for (int32_t f = 0; f < 3; ++f) {
            EXPECT_EQ(MANAGER_OutfieldPoint(17, f).x, MANAGER_OutfieldPoint(0, f).x);
            EXPECT_EQ(MANAGER_OutfieldPoint(18, f).z, MANAGER_OutfieldPoint(0, f).z);
        }
    }
}

TEST(Alignment, TransitionsStayWithinTheirGroupAndOwnRowsStepFromNormal) {
    // Row 1 leads to itself, so a second step toward third goes no further.
    EXPECT_EQ(MANAGER_InfieldStep(0, MANAGER_TOWARD_THIRD), 1);
    EXPECT_EQ(MANAGER_InfieldStep(1, MANAGER_TOWARD_THIRD), 1);
    struct Case {
        int32_t row, direction, infield, outfield;
    };
    // Infield and outfield have separate tables, so one row and direction can lead to different
    // rows: from 5 toward first the infield goes to 8 and the outfield to 4.
    const Case cases[] = {
        {0, MANAGER_DEEPER, 2, 2},          {2, MANAGER_SHALLOWER, 0, 0}, {5, MANAGER_TOWARD_FIRST, 8, 4},
        {17, MANAGER_SHALLOWER, 15, 0},     {19, MANAGER_DEEPER, 15, 0},  {13, MANAGER_TOWARD_THIRD, 10, 13},
        {15, MANAGER_TOWARD_THIRD, 16, 15}, {9, MANAGER_SHALLOWER, 9, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MANAGER_InfieldStep(c.row, c.direction), c.infield) << c.row << " " << c.direction;
        // From row 16 on, the outfield column is a filler and is not checked.
        if (c.row < 16) {
            EXPECT_EQ(MANAGER_OutfieldStep(c.row, c.direction), c.outfield) << c.row << " " << c.direction;
        }
    }
    // The own rows, 20 and 21 in the infield and 17 and 18 in the outfield, step as if the
    // fielders stood in row 0.
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(MANAGER_InfieldStep(20, d), MANAGER_InfieldStep(0, d));
        EXPECT_EQ(MANAGER_InfieldStep(21, d), MANAGER_InfieldStep(0, d));
        EXPECT_EQ(MANAGER_OutfieldStep(17, d), MANAGER_OutfieldStep(0, d));
        EXPECT_EQ(MANAGER_OutfieldStep(18, d), MANAGER_OutfieldStep(0, d));
    }
}

// A prepared match with the visitors at bat and pad 0 on the side the test names.
struct AlignMenus : flowtest::MatchFlow {
    void SetUp() override {
        // The match has to be prepared and have its teams and a batter before the alignment is
        // reset.
        MatchFlow::SetUp();
        PLAY_AssignTeams();
        PLAY_NextBatter();
        MANAGER_ResetAlignment();
    }
    // Sets pad 0 up for one tick. The pressed bits are replaced in every call and are 0 by
    // default, so a press does not carry over to the next tick.
    static void hold(int32_t side, uint16_t held, uint16_t pressed = 0) {
        MatchState& m = MATCH_state;
        m.padSides[0] = static_cast<uint8_t>(side);
        m.pads[0].held = held;
        m.pads[0].pressed = pressed;
    }
    // Follows the match's batter number to the actor, and the actor's record number to the player
    // record.
    static PlayerRecord* batterRecord() {
        const PlayerActor* b = MATCH_Actor(MATCH_state, MATCH_state.batter);
        return MATCH_Record(MATCH_state, b->record);
    }
};

TEST_F(AlignMenus, TheAggressivenessMenuNeverOpensWithoutAutomaticBaseRunning) {
    MatchState& m = MATCH_state;
    SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING, 0);
    for (int tick = 0; tick < 4; ++tick) {
        // The first tick just holds the layer button, the later ones press a choice as well;
        // neither may open the menu or change the lead setting.
        hold(1, kLayerOne, tick ? 0x8000 : 0);
        MANAGER_AggressionMenu();
        EXPECT_EQ(m.cpuManager[1], MANAGER_NO_MENU);
    }
    EXPECT_EQ(m.leadAggression[0], 1);
    SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING, 1);
    // The first tick with the button held opens the menu, and the choice is pressed in a later
    // one, since the menu does not act in the tick it opens.
    hold(1, kLayerOne);
    MANAGER_AggressionMenu();
    EXPECT_EQ(m.cpuManager[1], 0);
    hold(1, kLayerOne, 0x8000);  // aggressive
    MANAGER_AggressionMenu();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(m.runAggression[s], 0);
    hold(1, 0);
    MANAGER_AggressionMenu();
    EXPECT_EQ(m.cpuManager[1], MANAGER_NO_MENU) << "release closes it";
}

TEST_F(AlignMenus, TowardThirdTwiceFromNormalStaysOneStepOver) {
    MatchState& m = MATCH_state;
    hold(0, kLayerTwo);
    MANAGER_AlignmentMenu();
    ASSERT_EQ(m.cpuManager[0], 0);
    EXPECT_EQ(m.infieldRow, 0) << "the menu acts from the tick after it opens";
    // The first press goes from row 0 to 1 and the second from 1 to 1, so the expected row is the
    // same both times.
    for (int press = 0; press < 2; ++press) {
        hold(0, kLayerTwo, kArrowRight);
        MANAGER_AlignmentMenu();
        EXPECT_EQ(m.infieldRow, 1);
    }
    const AlignPoint shortstop = MANAGER_InfieldPoint(1, 2);
    // The chosen row must also reach the place where the fielder stands: fielder 2 of the infield
    // row is spot 4 on the field.
    EXPECT_EQ(m.fieldSpot[4].x, shortstop.x);
    EXPECT_EQ(m.fieldSpot[4].z, shortstop.z);
    hold(0, kLayerTwo, 0x1000);  // double-play depth
    MANAGER_AlignmentMenu();
    EXPECT_EQ(m.infieldRow, 5);
    hold(0, 0);
    MANAGER_AlignmentMenu();
    EXPECT_EQ(m.cpuManager[0], MANAGER_NO_MENU);
}

TEST_F(AlignMenus, TheComputerShadesTheOutfieldByThePowerAndTheSideOfTheBatter) {
    PlayerRecord* r = batterRecord();
    struct Case {
        int32_t power, bats, row;
    };
    // More power picks a deeper row. For bats 0, power 10, 25, 50 and 65 give rows 13, 5, 1 and 7,
    // whose scales are about 0.4, 0.5, 0.6 and 0.7. For bats 1, rows 3, 9 and 11 have the same
    // depths as 1, 7 and 5.
    const Case cases[] = {
        {50, 0, 1}, {65, 0, 7}, {90, 0, 7}, {25, 0, 5}, {10, 0, 13}, {50, 1, 3}, {65, 1, 9}, {25, 1, 11},
    };
    for (const Case& c : cases) {
        PLAYER_SetRecordField(r, 20, c.power);
        PLAYER_SetRecordField(r, 8, c.bats);
        EXPECT_EQ(MANAGER_OutfieldRowForBatter(), c.row) << "power " << c.power << " bats " << c.bats;
    }
    // The loop ended on another batter, so the record is set again before the chosen row is
    // applied to the match.
    PLAYER_SetRecordField(r, 20, 90);
    PLAYER_SetRecordField(r, 8, 0);
    MANAGER_AlignOutfieldForBatter(true);
    EXPECT_EQ(MATCH_state.outfieldRow, 7);
}

}  // namespace
