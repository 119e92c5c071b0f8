/*
 * Tests of the in-game score box, base diamond, runner markers, line score and widgets. Most tests
 * set fields of the shared match block, draw one frame, and then look up the recorded texts and
 * textured quads; others call a single panel or calculation directly. The fixture starts each test
 * from a fresh match block and reset widgets, but the cases inside one test share that state, so a
 * case has to set or undo whatever the one before it left. The last two tests render real pixels
 * through the software module and compare a checksum of the page.
 */
#include "game/ingame/hudboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/hud.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/hudboard_fixture.h"
#include "tests/game/render/recording_fixture.h"
#include "tests/support/pagechecksum.h"

namespace {

using namespace hudboardtest;
using hudtest::findText;
using hudtest::recorder;

// The runner on first is needed because the diamond is left out while the bases are empty. The
// batter's side picks the corner of the box, and the diamond takes the opposite one.
TEST_F(HudBoard, TheScoreBoxAndTheDiamondSwapCornersWithTheBatterSide) {
    HUD_Widgets.scoreboardLatch = 1;
    runner(1, 1, -20, 1420);
    MATCH_state.totals[1].runs = 4;
    MATCH_state.balls = 2;
    MATCH_state.strikes = 1;
    MATCH_state.outs = 1;
    // The box is as wide as its longest title, 13 characters of 8 pixels, which makes 104.
    const int32_t box = 13 * 8;  // " Bottom 20th "
    for (uint8_t side : {0, 1}) {
        SCOPED_TRACE(side);
        MATCH_state.batterSide = side;
        frame();
        // For side 0 the box starts at 10; for side 1 it starts at 640 - 104 - 10 = 526, the same
        // margin from the right edge.
        const int32_t x0 = side ? 640 - box - 10 : 10;
        const hudtest::Text* title = findText("Top 3rd");
        ASSERT_NE(title, nullptr);
        // "Top 3rd" is 7 characters or 56 pixels wide, so half of it, 28, is taken off the middle
        // of the box: 10 + 52 - 28 = 34 for side 0.
        EXPECT_EQ(title->x, x0 + box / 2 - 28);
        const hudtest::Text* away = findText("AWAY");
        ASSERT_NE(away, nullptr);
        EXPECT_EQ(away->x, x0 + 11);
        ASSERT_NE(findText("HOME"), nullptr);
        EXPECT_EQ(findText("HOME")->y, away->y + HUD_Metrics.lineHeight);
        ASSERT_NE(findText("4"), nullptr);
        EXPECT_EQ(findText("4")->x, x0 + box - 6 - 16);  // "4 " right-aligned
        ASSERT_NE(findText("2-1  1 Out"), nullptr);
        ASSERT_NE(diamond(), nullptr);
        // The diamond keeps 28 pixels from its edge: x is 640 - 40 - 28 = 572 for side 0 and 28
        // for side 1.
        EXPECT_EQ(diamond()->x, side ? 28 : 640 - DIAMOND - 28);
        EXPECT_EQ(diamond()->y, 34);
    }
}

// The box needs the latch as well as a visible score area, while the diamond needs only the area.
// Between them the cases show that the area is hidden when the game view is on and hudState is 0,
// and that either hudState or a game view of 0 brings the diamond back.
TEST_F(HudBoard, TheScoreAreaFollowsTheGameViewAndTheLatch) {
    runner(2, 2, -1440, 1440);
    struct Case {
        const char* name;
        uint16_t latchBefore;
        uint8_t gameView, shown;
        bool pitchMarker;
        bool box, drawnDiamond;
        uint16_t latch;
    };
    // The second case posts a pitch's marker too, yet the latch drops, because with hudState at 0
    // the marker doesn't hold it. The first case keeps its latch although nothing is drawn, so
    // hiding the area by the game view doesn't clear it.
    const Case cases[] = {
        {"the game view hides it", 1, 1, 0, false, false, false, 1},
        {"neither: the latch drops, the diamond stays", 1, 0, 0, true, false, true, 0},
        {"a pitch's marker latches the box", 0, 0, 1, true, true, true, 1},
        {"without the marker the latch stays off", 0, 1, 1, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the latch is written, so a marker posted by the previous case is
        // gone and the starting latch is the one in the table.
        HUD_ResetWidgets();
        HUD_Widgets.scoreboardLatch = c.latchBefore;
        if (c.pitchMarker) HUD_PostWidget(1, 0);
        MATCH_state.gameView = c.gameView;
        MATCH_state.hudState = c.shown;
        frame();
        EXPECT_EQ(findText("Top 3rd") != nullptr, c.box);
        EXPECT_EQ(diamond() != nullptr, c.drawnDiamond);
        EXPECT_EQ(HUD_Widgets.scoreboardLatch, c.latch);
    }
}

// Each obstacle is put up alone and taken away before the next, so a missing diamond can have only
// one cause. The batter stays on the bases from the third frame on, which rules out empty bases as
// the reason.
TEST_F(HudBoard, TheDiamondStepsAsideForNoticesIntroductionsAndEmptyBases) {
    MatchState& m = MATCH_state;
    frame();
    EXPECT_EQ(diamond(), nullptr) << "no base is occupied";
    // The helper puts a runner of slot 0 on base 1 with target 1, so the base is set back to 0 to
    // make him a batter still at home, while his entry in the runner slots remains.
    PlayerActor& batter = runner(0, 0, 0, 0);
    batter.base = 0;
    frame();
    EXPECT_EQ(diamond(), nullptr) << "the batter at home counts only while he runs";
    batter.base = 1;
    frame();
    ASSERT_NE(diamond(), nullptr);
    HUD_QueueSubstitutionNotice(1, 3, 4, 5);
    frame();
    EXPECT_EQ(diamond(), nullptr) << "substitution notices";
    HUD_ResetWidgets();
    m.cameraIntro = 1;
    frame();
    EXPECT_EQ(diamond(), nullptr) << "the camera introduction";
    m.cameraIntro = 0;
    m.flowState = 26;
    frame();
    EXPECT_EQ(diamond(), nullptr) << "state 26";
    // State 25 is the neighbour of the hiding state 26. The last frame, drawn in it without the
    // filter, shows that the filter alone hid the diamond here.
    m.flowState = 25;
    HUD_BeginKindFilter();
    frame();
    EXPECT_EQ(diamond(), nullptr) << "the kind filter";
    HUD_EndKindFilter();
    frame();
    EXPECT_NE(diamond(), nullptr);
}

// The positions are compared with the middle of the picture, here (120, 54), instead of with fixed
// pixels. This keeps the test on the layout: home below, second above, first and third level with
// each other and equally far to the sides.
TEST_F(HudBoard, RunnerMarkersLandOnTheirBasesOfThePicture) {
    const int32_t x = 100, y = 34;
    struct Case {
        int32_t base, fx, fz;
    };
    const Case cases[] = {{0, -10, 10}, {1, -20, 1420}, {2, -1440, 1440}, {3, -1420, 20}};
    int32_t at[4][2];
    for (const Case& c : cases) {
        const int32_t pos[3] = {c.fx, 0, c.fz};
        // The results are stored by base number, so at[0] is home and at[1] to at[3] are the three
        // bases.
        HUD_RunnerPoint(pos, x, y, DIAMOND, DIAMOND, 26, 0, at[c.base]);
    }
    const int32_t cx = x + DIAMOND / 2, cy = y + DIAMOND / 2;
    EXPECT_GT(at[0][1], cy);  // home at the bottom
    EXPECT_NEAR(at[0][0], cx, 1);
    EXPECT_GT(at[1][0], cx);  // first to the right
    EXPECT_LT(at[2][1], cy);  // second at the top
    EXPECT_NEAR(at[2][0], cx, 1);
    EXPECT_LT(at[3][0], cx);  // third to the left
    EXPECT_NEAR(at[1][0] - cx, cx - at[3][0], 1);
    EXPECT_EQ(at[1][1], at[3][1]);
    // Mirrored, first and third change sides.
    const int32_t first[3] = {-20, 0, 1420};
    int32_t mirrored[2];
    HUD_RunnerPoint(first, x, y, DIAMOND, DIAMOND, 26, 1, mirrored);
    // Mirroring flips only the horizontal offset from the middle; the height stays the same.
    EXPECT_EQ(mirrored[0] - cx, cx - at[1][0]);
    EXPECT_EQ(mirrored[1], at[1][1]);
}

// A runner looks as if he is reaching only when he is advancing, not out and near enough to his
// target. The danger look replaces that one when the fielder with the ball stands at the base, or
// when the ball is close to a receiver who covers it.
TEST_F(HudBoard, RunnerLooks) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* name;
        int32_t distance;  // short of second base, along the line from first
        bool advancing, out, holderAtSecond, receiverCovering;
        int32_t ballFromReceiver;
        int32_t look;
    };
    // The distance window ends at 121, as 122 already gives the normal look. A runner 40 past the
    // base still counts as reaching. The ball must be less than 480 from the receiver: 479 is
    // danger and 480 is not.
    const Case cases[] = {
        {"standing on his base", 100, false, false, false, false, 0, HUD_RUNNER_NORMAL},
        {"reaching for second", 100, true, false, false, false, 0, HUD_RUNNER_REACHING},
        {"just inside the window", 121, true, false, false, false, 0, HUD_RUNNER_REACHING},
        {"too far away", 122, true, false, false, false, 0, HUD_RUNNER_NORMAL},
        {"past the base", -40, true, false, false, false, 0, HUD_RUNNER_REACHING},
        {"out", 100, true, true, false, false, 0, HUD_RUNNER_NORMAL},
        {"the holder stands at second", 100, true, false, true, false, 0, HUD_RUNNER_DANGER},
        {"the throw comes to the coverer", 100, true, false, false, true, 479, HUD_RUNNER_DANGER},
        {"the throw is still far", 100, true, false, false, true, 480, HUD_RUNNER_REACHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerActor& r = runner(1, 1, -1440 + c.distance, 1440);
        // The helper sets the target to the runner's own base, so the target has to be written
        // after it on each pass.
        r.target = c.advancing ? 2 : 1;
        r.flags = c.out ? uint32_t{ACTOR_OUT} : 0u;
        PlayerActor& shortstop = m.actors[4];
        // Away from the base the shortstop stands at -1900, which is 460 from second. He is the
        // holder in each case, so this also shows that holding the ball at that distance is no
        // danger.
        shortstop.pos[0] = c.holderAtSecond ? -1440 : -1900;
        shortstop.pos[2] = 1440;
        // The holder, coverer and receiver fields hold the actor's index plus one, with 0 for
        // nobody, so actor 4 is written as 5.
        m.holder = 4 + 1;
        m.coverer[2] = 4 + 1;
        m.throwReceiver = c.receiverCovering ? 4 + 1 : 0;
        // The ball is placed relative to the receiver, not to second base. With 479 it lies at
        // -2379, which is 939 from the base, and the runner is still in danger.
        m.ball.pos[0] = shortstop.pos[0] - c.ballFromReceiver;
        m.ball.pos[2] = shortstop.pos[2];
        EXPECT_EQ(HUD_RunnerLook(&r), c.look);
    }
    // The lead word takes 0.9 of itself off a slow runner's distance, 1.5 off a fast one's.
    PlayerActor& r = runner(1, 1, -1440 + 100, 1440);
    r.target = 2;
    // With no holder and no receiver the danger look can't arise, so the lead cases test the
    // distance alone.
    m.holder = m.throwReceiver = 0;
    struct Lead {
        int32_t lead, rating, look;
    };
    // The runner is 100 from second. For the slow one a lead of 128 leaves 100 - 115.2 = -15.2,
    // still reaching, and 129 leaves -16.1, which is too far past. For the fast one 76 leaves -14
    // and 77 leaves -15.5. A lead of -25 adds 22.5 instead, and 122.5 is outside the window of
    // 121.
    const Lead leads[] = {{20, 0, HUD_RUNNER_REACHING},   {129, 0, HUD_RUNNER_NORMAL},
                          {128, 0, HUD_RUNNER_REACHING},  {77, 255, HUD_RUNNER_NORMAL},
                          {76, 255, HUD_RUNNER_REACHING}, {-25, 0, HUD_RUNNER_NORMAL}};
    for (const Lead& l : leads) {
        m.leadWord = l.lead;
        r.speed = RUNNER_SpeedValue(l.rating);
        EXPECT_EQ(HUD_RunnerLook(&r), l.look) << l.lead << " " << l.rating;
    }
    m.leadWord = 0;
}

// The holder stands at second, so the runner has the danger look and one marker is expected. The
// runners are drawn without the diamond picture, which would otherwise be counted among the quads.
TEST_F(HudBoard, MarkersTakeTheirLooksPartsAndSizes) {
    MatchState& m = MATCH_state;
    PlayerActor& r = runner(1, 1, -1440 + 100, 1440);
    r.target = 2;
    m.actors[4].pos[0] = -1440;
    m.actors[4].pos[2] = 1440;
    m.holder = 5;
    struct Case {
        int32_t w, h;
        float u;  // the part's left edge on the tile
        float size;
    };
    // Large danger marker at 640, small at 320, large and scaled above 1.0.
    const Case cases[] = {{640, 480, 16 / 64.0f, 8}, {320, 240, 40 / 64.0f, 8}, {800, 600, 16 / 64.0f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        HUD_SetScreenSize(c.w, c.h);
        display_.mark();
        HUD_DrawBaseRunners(279, 50, 60, 26, 0);
        const std::vector<Sprite> s = sprites();
        ASSERT_EQ(s.size(), 1u);
        int32_t at[2];
        // The expected point is computed with the picture's size at the current scale. The marker
        // is centred on it, so half of its size is taken off both coordinates.
        HUD_RunnerPoint(r.pos, 50, 60, HUD_ShapeWidth(279), HUD_ShapeHeight(279), 26, 0, at);
        EXPECT_FLOAT_EQ(s[0].u, c.u);
        EXPECT_EQ(s[0].w, c.size);
        EXPECT_EQ(s[0].x, at[0] - static_cast<int32_t>(c.size) / 2);
        EXPECT_EQ(s[0].y, at[1] - static_cast<int32_t>(c.size) / 2);
    }
}

// The table has nine inning columns followed by the three totals. In the 12th inning the columns
// slide to show 4 to 12, so column 0 holds the runs stored at index 3.
TEST_F(HudBoard, LineScoreColumns) {
    MatchState& m = MATCH_state;
    m.inning = 12;
    m.battingSide = 0;
    for (int i = 0; i < 12; ++i) {
        m.runsByInning[0][i] = static_cast<uint8_t>(i % 3);
        m.runsByInning[1][i] = static_cast<uint8_t>(i % 2);
    }
    setTotals(0, 7, 9, 1);
    setTotals(1, 6, 11, 2);
    HUD_FillLineScore();
    const char* labels[12] = {"4", "5", "6", "7", "8", "9", "10", "11", "12", "R", "H", "E"};
    for (int c = 0; c < 12; ++c) EXPECT_STREQ(HUD_LineScore.labels[c], labels[c]) << c;
    EXPECT_EQ(HUD_LineScore.values[0][0], 0);  // inning 4: 3 % 3
    EXPECT_EQ(HUD_LineScore.values[0][1], 1);
    EXPECT_EQ(HUD_LineScore.values[10][1], 11);
    EXPECT_EQ(HUD_LineScore.values[11][0], 1);
    // Drawn: each label once, the values in their rows.
    HUD_DrawLineScoreIfShown();
    for (const char* l : {"10", "12", "R", "E"}) EXPECT_NE(findText(l), nullptr) << l;
    EXPECT_NE(findText("HOME"), nullptr);
    m.inning = 30;
    HUD_FillLineScore();
    // Column 8 is the last inning column. In inning 30 it reads 25, so the label stops there
    // instead of following the inning further.
    EXPECT_STREQ(HUD_LineScore.labels[8], "25");
}

// The cell of the inning in play stays blank, given here as -1, until there is something to show.
// A zero appears once the half has an out or a pitch is under way, and runs already scored are
// shown in either half.
TEST_F(HudBoard, TheCurrentInningsBlanks) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* name;
        uint8_t inning, battingSide, flowState, outs;
        uint8_t homeRuns, awayRuns;
        int32_t home, away;  // column of the current inning
    };
    // In the second case a visitors' run also turns the home cell from blank to 0. In the last
    // case the home side's 2 runs are shown although the visitors are batting.
    const Case cases[] = {
        {"top of the 1st, first batter", 1, 1, 2, 0, 0, 0, -1, -1},
        {"top of the 1st after a run", 1, 1, 2, 0, 0, 1, 0, 1},
        {"bottom of the 1st, no home runs", 1, 0, 2, 0, 0, 2, -1, 2},
        {"bottom of the 1st with one out", 1, 0, 2, 1, 0, 2, 0, 2},
        {"top of the 1st during a pitch", 1, 1, 6, 0, 0, 0, -1, 0},
        {"bottom of the 1st during a pitch", 1, 0, 6, 0, 0, 0, 0, 0},
        {"top of the 4th, home scored there", 4, 1, 6, 0, 2, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.inning = c.inning;
        m.battingSide = c.battingSide;
        m.flowState = c.flowState;
        m.outs = c.outs;
        m.runsByInning[0][c.inning - 1] = c.homeRuns;
        m.runsByInning[1][c.inning - 1] = c.awayRuns;
        HUD_FillLineScore();
        EXPECT_EQ(HUD_LineScore.values[c.inning - 1][0], c.home);
        EXPECT_EQ(HUD_LineScore.values[c.inning - 1][1], c.away);
        EXPECT_EQ(HUD_LineScore.values[c.inning][0], HUD_LINE_BLANK);  // the next inning
        // The runs are cleared so that those of one inning don't stay in the row when a later case
        // moves to another inning.
        m.runsByInning[0][c.inning - 1] = m.runsByInning[1][c.inning - 1] = 0;
    }
    // Before the visitors' first half has ended the line score stays away.
    m.inning = 1;
    m.battingSide = 1;
    recorder.texts.clear();
    HUD_DrawLineScoreIfShown();
    EXPECT_TRUE(recorder.texts.empty());
}

// The fixture advances one tick per frame, so the frame counts are also durations. The line score
// ends by itself after 600 frames; a pressed button ends it sooner, but not before frame 241, even
// if it is down from the start.
TEST_F(HudBoard, TheEndOfHalfLineScoreHoldsThenEnds) {
    MatchState& m = MATCH_state;
    struct Case {
        bool held;
        int frames;
    };
    const Case cases[] = {{true, 241}, {false, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        m.pads[0].pressed = c.held ? 0x1000 : 0;
        m.endOfHalf = 1;
        int n = 0;
        // The limit of 1000 lets the test fail on the count instead of running forever if the flag
        // is never cleared.
        while (m.endOfHalf != 0 && n < 1000) {
            frame();
            ++n;
            ASSERT_NE(findText("R"), nullptr);
            EXPECT_EQ(findText("Top 3rd"), nullptr) << "nothing else is drawn";
        }
        EXPECT_EQ(n, c.frames);
    }
    m.pads[0].pressed = 0;
    // In a contest the flag is neither counted down nor cleared, and nothing is drawn for it.
    m.contest = 1;
    m.endOfHalf = 1;
    frame();
    EXPECT_EQ(m.endOfHalf, 1);
    EXPECT_TRUE(recorder.texts.empty());
}

// The box reacts one frame late in both directions: it is still drawn in the first frame of the
// scoreboard and still absent in the first frame after its removal. Two frames are therefore drawn
// after each change.
TEST_F(HudBoard, TheContestBoxStaysAwayWhileTheContestScoreboardShows) {
    MatchState& m = MATCH_state;
    m.contest = 1;
    m.flowState = 31;
    DERBY_Write(DERBY_TURN_OUTS, 2, 2);  // the outs of the participant's turn
    frame();
    EXPECT_NE(findText("2 Outs"), nullptr);
    HUD_PostWidget(20, 0);
    frame();
    EXPECT_NE(findText("2 Outs"), nullptr) << "the scoreboard's first frame";
    frame();
    EXPECT_EQ(findText("2 Outs"), nullptr);
    HUD_RemoveWidget(20);
    HUD_UpdateWidgets();
    frame();
    EXPECT_EQ(findText("2 Outs"), nullptr) << "the frame after";
    frame();
    EXPECT_NE(findText("2 Outs"), nullptr);
    // One out changes the text to the singular, so the loop below looks for "1 Out".
    DERBY_Write(DERBY_TURN_OUTS, 2, 1);
    for (uint8_t state : {35, 38, 39}) {
        m.flowState = state;
        frame();
        EXPECT_EQ(findText("1 Out"), nullptr) << int(state);
    }
}

// The ids sit on both sides of each limit: 32 to 36 and 55 to 57 hide the HUD, while 31, 37, 54
// and 58 don't. The latch is set so that the score box gives the visible shots some text to find.
TEST_F(HudBoard, NamedCameraShotsHideTheHud) {
    HUD_Widgets.scoreboardLatch = 1;
    for (int32_t id : {31, 32, 36, 37, 54, 55, 57, 58}) {
        SCOPED_TRACE(id);
        CAMERA_State.currentId = id;
        frame();
        const bool hidden = (id >= 32 && id <= 36) || (id >= 55 && id <= 57);
        EXPECT_EQ(display_.calls().empty(), hidden);
        EXPECT_EQ(recorder.texts.empty(), hidden);
    }
}

TEST_F(HudBoard, WidgetsDrawByKindAndFilter) {
    MatchState& m = MATCH_state;
    // With hudState at 0 and the game view on the score area is hidden, so the texts found come
    // from the widgets.
    m.hudState = 0;
    m.gameView = 1;
    HUD_PostWidget(13, HUD_CALL_FOUL);
    HUD_PostWidget(12, 93);
    frame();
    const hudtest::Text* call = findText("Foul");
    ASSERT_NE(call, nullptr);
    // "Foul" is 32 pixels wide, so centring it on 320 starts it at 304.
    EXPECT_EQ(call->x, 320 - 16 + 0.0f);
    ASSERT_NE(findText("93 MPH"), nullptr);
    EXPECT_GT(findText("93 MPH")->x, 320);  // the batter's stance puts the bar on the right
    m.batterSide = 1;
    frame();
    EXPECT_LT(findText("93 MPH")->x, 320);
    // Starting the filter blocks the kinds until they are allowed one by one. Only kind 12 is
    // allowed here, so the speed stays and the call goes.
    HUD_BeginKindFilter();
    HUD_AllowKind(12);
    frame();
    EXPECT_EQ(findText("Foul"), nullptr);
    EXPECT_NE(findText("93 MPH"), nullptr);
    HUD_EndKindFilter();
    // During a replay only its controls are drawn: the focus name, not the widgets.
    m.replayShown = 1;
    frame();
    EXPECT_EQ(findText("Foul"), nullptr);
    EXPECT_EQ(findText("93 MPH"), nullptr);
    EXPECT_NE(findText("Game Play"), nullptr);
}

TEST_F(HudBoard, TheContestSummaryFollowsThePlayerInfoOption) {
    struct Case {
        uint16_t option;
        int shown;
    };
    // With both bits the at-bat card test decides: before the first pitch it gives 0.
    MATCH_state.atBatPitches = 255;
    // The summary is shown when neither 0x0100 nor 0x0200 is set and hidden when just one of them
    // is. The two values with 0xC000 show that the upper bits don't matter: 0xC000 behaves like 0
    // and 0xC200 like 0x0200.
    const Case cases[] = {{0x0000, 1}, {0x0100, 0}, {0x0200, 0}, {0x0300, 1}, {0xC000, 1}, {0xC200, 0}};
    for (const Case& c : cases) {
        SETTINGS_block.optionWord = c.option;
        EXPECT_EQ(HUD_CardOptionShowsSummary(), c.shown) << c.option;
    }
    // At a pitch whose card is the ratings card the summary makes way.
    MATCH_state.atBatPitches = 1;
    SETTINGS_block.optionWord = 0x0300;
    EXPECT_EQ(HUD_CardOptionShowsSummary(), 0);
    SETTINGS_block.optionWord = 0;
}

TEST_F(HudBoard, TheDemonstrationNoticeBlinks) {
    MatchState& m = MATCH_state;
    m.demoMatch = 1;
    // Bit 0x20 of the tick counter switches the notice, so it is on for 32 ticks and off for 32.
    // The values are the first and last tick of one visible stretch, the ticks on either side of
    // it, and the start of the next.
    for (int32_t tick : {0x20, 0x3F, 0x40, 0x1F, 0x60}) {
        m.tickCounter = tick;
        frame();
        EXPECT_EQ(findText("Demo Mode - Press Esc") != nullptr, (tick & 0x20) != 0) << tick;
    }
}

// ---- The boards' pixels through the software render module ------------------------------

class HudSoftwareBoard : public SoftwareBoard {
  protected:
    // Score box, diamond with a runner on second and the line score on a black page.
    std::vector<uint16_t> draw() {
        MatchState& m = MATCH_state;
        HUD_Widgets.scoreboardLatch = 1;
        // This runner is 80 from second and already heading for third, while the other stands on
        // first, so the picture has markers both on and between the bases.
        runner(2, 3, -1440 + 80, 1440).target = 3;
        runner(1, 1, -20, 1420);
        setTotals(0, 2, 5, 0);
        setTotals(1, 3, 6, 1);
        m.runsByInning[0][0] = 2;
        m.runsByInning[1][1] = 3;
        // The match state is complete before the page is cleared, and only the two panels draw on
        // it. What is read back and summed therefore comes from them alone.
        return page([] {
            HUD_DrawBaseDiamond();
            HUD_DrawLineScoreIfShown();
        });
    }
};

// The fixture asks for the size through virtual methods while it sets up, so overriding them is
// enough to open the display and load the HUD at 800 x 600, where the pictures are scaled by 1.25.
class HudSoftwareBoard800 : public HudSoftwareBoard {
  protected:
    int32_t width() const override { return 800; }
    int32_t height() const override { return 600; }
};

TEST_F(HudSoftwareBoard, At640x480TheBoardsMatchTheirChecksum) {
    const std::vector<uint16_t> page = draw();
    // The count of painted pixels separates a nearly empty page from one that differs only in
    // detail. The checksum covers the exact pixels, so a change to the fixture's pictures, teams
    // or totals that alters the drawing needs a new value here and in the 800 x 600 test.
    EXPECT_GT(painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 1225288469u) << painted(page);
}

TEST_F(HudSoftwareBoard800, At800x600TheBoardsMatchTheirChecksum) {
    const std::vector<uint16_t> page = draw();
    EXPECT_GT(painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 3826796141u) << painted(page);
}

}  // namespace
