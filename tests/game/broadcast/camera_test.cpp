/*
 * Checks how the camera code picks, delays, refuses and replaces cameras. Each served definition
 * carries a different x, so a test learns which one is showing by comparing the live view's x with
 * the definition's. CameraSelectTest only prepares the files; tests that need definitions call
 * CAMERA_Init themselves, after setting the options it reads. From there they change the match
 * record or MATCH_state, run an update, and look at the mode, the current id or the live x.
 * FreeCameraTest goes one step further and starts with the user-controlled replay camera already
 * selected.
 */
#include "game/broadcast/camera.h"

#include <gtest/gtest.h>

#include "tests/game/broadcast/camera_fixture.h"

namespace {

using camwriter::open_record;
using camwriter::Record;

// Sets just the position words, of which x serves as the definition's identity in later checks.
Record at(const std::string& name, int32_t x, int32_t y, int32_t z) {
    Record r = open_record(name);
    r.words[0] = x, r.words[1] = y, r.words[2] = z;
    return r;  // cuts, no blends
}

class CameraSelectTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Definitions 0..4 for the .pha table, then a few named cameras.
        std::vector<Record> records = {at("Bat0", 1, 0, 0), at("Bat1", 2, 0, 0), at("Fld0", 3, 0, 0),
                                       at("Fld1", 4, 0, 0), at("Fld2", 5, 0, 0)};
        // The size is read before the push, so x is 100 plus the record's own index: "Close1st" is
        // record 5 and gets 105. The five table cameras have index plus 1 instead, so the two
        // groups cannot be confused.
        for (const char* n : {"Close1st", "Pick1st", "BehindPlate", "RevFldCamCPU", "RevFindBall",
                              "RevGndCam", "InfieldLocked", "LeftfieldLocked", "FaceFld1", "NewCam115"})
            records.push_back(at(n, 100 + static_cast<int32_t>(records.size()), 0, 0));
        std::array<std::array<int32_t, 12>, 7> rows{};
        // -1 marks a cell without a definition, so a lookup in an unfilled column cannot land on
        // definition 0.
        for (auto& row : rows) row.fill(-1);
        // Rows are modes and columns are the view setting plus 1. Batting setting 1 reads
        // rows[1][2], which is definition 1 with x 2.
        rows[1][1] = 0, rows[1][2] = 1;
        for (int m = 2; m <= 5; ++m) rows[m][1] = 2, rows[m][2] = 3, rows[m][3] = 4;
        defs = records;
        files["zgamecam.def"] = camwriter::write_defs(records);
        files["zgamecam.pha"] = camwriter::write_params(rows);
    }
    static int32_t liveX() { return CAMERA_State.live.pos[0]; }
    static int32_t defX(const char* name) { return CAMERA_GetDef(CAMERA_FindDef(name))->w[0]; }
    std::vector<Record> defs;
};

TEST_F(CameraSelectTest, NamesAreTranscribedExactly) {
    EXPECT_STREQ(CAMERA_Names[0], "");
    EXPECT_STREQ(CAMERA_Names[18], "Strikeout B");
    EXPECT_STREQ(CAMERA_Names[118], "RevLineCam");
    // The trailing blank belongs to the name, and a lookup without it would be looking for a
    // different string.
    EXPECT_STREQ(CAMERA_Names[125], "RevCatchCam ");
    EXPECT_STREQ(CAMERA_Names[137], "RevFlyCam");
    EXPECT_STREQ(CAMERA_Names[140], "RevGndCam");
    EXPECT_STREQ(CAMERA_Names[163], "RevBackGnd");
    // Names 53 and 54 appear again at 165 and 166, so entry 54 also reads "Home Run03".
    for (int pair : {53, 54}) EXPECT_STREQ(CAMERA_Names[pair], CAMERA_Names[pair + 112]);
    EXPECT_STREQ(CAMERA_Names[166], "Home Run03");
}

TEST_F(CameraSelectTest, DemoStartsInTheBreakViewWithSettingsZeroAndOne) {
    w.demo = 1;
    // Both options are set to 2 so that the 0 and 1 expected below can't have come from them.
    w.battingOption = 2, w.fieldingOption = 2;
    CAMERA_Init();
    EXPECT_EQ(CAMERA_State.mode, 12);
    EXPECT_EQ(CAMERA_CountDefs(), static_cast<int>(defs.size()));
    EXPECT_EQ(CAMERA_State.live.yaw, 8192);
    // Angles are kept as unsigned 16-bit turns, so -16384 is stored as 49152.
    EXPECT_EQ(CAMERA_State.live.pitch, 65536 - 16384);
    EXPECT_EQ(CAMERA_State.live.pos[1], 2400);
    // The base view holds 16.16 values while the live view holds whole units, hence the same
    // height in two forms.
    EXPECT_EQ(CAMERA_State.base.pos[1], 2400 << 16);
    CAMERA_StartGameView();
    EXPECT_EQ(CAMERA_State.mode, 0);
    EXPECT_EQ(CAMERA_GetRawViewSetting(0), 0);
    EXPECT_EQ(CAMERA_GetRawViewSetting(1), 1);
    EXPECT_EQ(w.breakView, 1);
    EXPECT_EQ(DIRECTOR_LastLabel(), 55);
    // The break view holds while its byte is set.
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 0);
    EXPECT_EQ(CAMERA_State.choice, 1);
}

TEST_F(CameraSelectTest, MatchStartRunsTheIntroOrTheContestView) {
    w.battingOption = 1, w.fieldingOption = 2;
    CAMERA_Init();
    EXPECT_EQ(CAMERA_GetRawViewSetting(0), 1);
    EXPECT_EQ(CAMERA_GetRawViewSetting(1), 2);
    CAMERA_StartGameView();
    EXPECT_EQ(DIRECTOR_LastLabel(), 50);
    EXPECT_EQ(CAMERA_State.introFlag, 1);
    // Shutdown drops the definitions and the loaded mark, so the contest half begins with nothing
    // left from the match half.
    CAMERA_Shutdown();
    EXPECT_EQ(CAMERA_CountDefs(), 0);
    EXPECT_EQ(CAMERA_State.loaded, 0);

    w.contest = 1;
    // The same table is served under a second name, so the row and column expectations hold for
    // the contest too.
    files["zderbcam.pha"] = files["zgamecam.pha"];
    CAMERA_Init();
    // The fielding option is still 2; the contest replaces it with setting 4.
    EXPECT_EQ(CAMERA_GetRawViewSetting(1), 4);
    CAMERA_StartGameView();
    EXPECT_EQ(CAMERA_State.mode, 1);
    EXPECT_EQ(liveX(), 2);  // row 1, column 1 + batting setting 1
}

// Walks one play through its modes, changing one condition at a time: 1 batting, 2 fielding, 3
// live play, 4 after a bounce, 5 once the ball is fielded. The repeated updates in between show
// that a mode holds until its own condition is met.
TEST_F(CameraSelectTest, ModeChoiceFollowsThePlay) {
    CAMERA_Init();
    CAMERA_UpdateViewMode();  // batting
    EXPECT_EQ(CAMERA_State.mode, 1);
    EXPECT_EQ(liveX(), 1);
    CAMERA_State.battingViewFlag = 1;  // fielding from here on
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 2);
    EXPECT_EQ(CAMERA_State.subPhase, 1);
    EXPECT_EQ(liveX(), 3);
    CAMERA_UpdateViewMode();  // not live play: stays
    EXPECT_EQ(CAMERA_State.mode, 2);
    // Flow state 19 is live play, which lets the fielding mode move on.
    MATCH_state.flowState = 19;
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 3);
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 3);  // no bounce yet
    MATCH_state.ball.bounces = 1;
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 4);
    w.fielded = 1;
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 5);
    // A fielding view option of 3 with a human batting keeps the batting view.
    CAMERA_Init();
    CAMERA_State.battingViewFlag = 1;
    // Set after CAMERA_Init, so the view follows the option as it stands at the update and not the
    // setting stored at the start.
    w.fieldingOption = 3;
    CAMERA_UpdateViewMode();
    EXPECT_EQ(CAMERA_State.mode, 1);
}

TEST_F(CameraSelectTest, RequestOutsideTheTableRequestsZero) {
    CAMERA_Init();
    CAMERA_Request(5, 0);
    EXPECT_EQ(CAMERA_GetCurrentId(), 5);
    EXPECT_TRUE(CAMERA_IsNamedCameraActive());
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), defX("Close1st"));
    // Entry 166 has a name but is refused like 164 and -1, so having a name is not enough for an
    // id to be requested. Requesting 5 first makes the result visible: a bad id switches back to
    // camera 0 at once instead of being ignored.
    for (int32_t id : {164, 166, -1}) {
        SCOPED_TRACE(id);
        CAMERA_Request(5, 0);
        CAMERA_Request(id, 0);
        EXPECT_EQ(CAMERA_GetCurrentId(), 0);
        EXPECT_EQ(CAMERA_State.namedState, 0);
        CAMERA_Request(5, 0);
    }
}

TEST_F(CameraSelectTest, FrozenRequestsFailButTheDirectorsOwnPasses) {
    CAMERA_Init();
    CAMERA_SetFlag();
    CAMERA_Request(5, 0);
    EXPECT_EQ(CAMERA_GetCurrentId(), 0);
    // The director unfreezes around its own request.
    DIRECTOR_Current()->flags |= DIRECTOR_FRUNNING | DIRECTOR_FCAMERASET;
    CAMERA_ClearFlag();
    CAMERA_Request(5, 0);
    CAMERA_SetFlag();
    EXPECT_EQ(CAMERA_GetCurrentId(), 5);
    // The evaluation of the director's camera runs unfrozen and freezes again after.
    CAMERA_Update(1);
    EXPECT_EQ(liveX(), defX("Close1st"));
    EXPECT_TRUE(CAMERA_IsFrozen());
    // One update uses up the waiting mark.
    EXPECT_EQ(DIRECTOR_CameraSetPending(), 0);
    // While the director shows its camera, others may not cut in...
    CAMERA_ClearFlag();
    CAMERA_Request(1, 0);
    EXPECT_EQ(CAMERA_GetCurrentId(), 5);
    // ... unless the match overrides.
    w.override_ = 1;
    CAMERA_Request(1, 0);
    EXPECT_EQ(CAMERA_GetCurrentId(), 1);
}

TEST_F(CameraSelectTest, RequestIfNewReArmsAShorterDelay) {
    CAMERA_Init();
    CAMERA_Request(5, 10);
    EXPECT_EQ(CAMERA_GetCurrentId(), 0);
    // A repeated plain request for the waiting camera does not restart or shorten its delay;
    // shortening takes CAMERA_RequestIfNew.
    CAMERA_Request(5, 3);
    EXPECT_EQ(CAMERA_State.delay, 10);
    CAMERA_RequestIfNew(5, 12);
    EXPECT_EQ(CAMERA_State.delay, 10);  // a longer one is ignored
    CAMERA_RequestIfNew(5, 3);
    EXPECT_EQ(CAMERA_State.delay, 3);
    // The delay counts down by the ticks passed in: 3 less 2 leaves 1, and the next single tick
    // makes the switch.
    CAMERA_UpdateSwitch(2);
    EXPECT_EQ(CAMERA_GetCurrentId(), 0);
    CAMERA_UpdateSwitch(1);
    EXPECT_EQ(CAMERA_GetCurrentId(), 5);
    CAMERA_RequestIfNew(5, 0);  // current: nothing
    EXPECT_EQ(CAMERA_State.requestedId, 5);
}

TEST_F(CameraSelectTest, NamedCameraWithoutDefinitionIsDropped) {
    CAMERA_Init();
    CAMERA_Request(3, 0);  // "Pick2nd" has no record
    // The request itself succeeds, since the name exists; the lack of a record shows up when the
    // switch is next updated.
    EXPECT_EQ(CAMERA_GetCurrentId(), 3);
    CAMERA_SetFlag();
    CAMERA_State.frozen = 1;
    EXPECT_EQ(CAMERA_UpdateSwitch(1), 0);
    EXPECT_EQ(CAMERA_GetCurrentId(), 0);
    // Dropping the camera also lifts the freeze, or later requests would go on being refused with
    // no camera to show for it.
    EXPECT_FALSE(CAMERA_IsFrozen());
}

// Home plate is the origin, with first base along positive z and third along negative x. The
// expected numbers are named camera ids: 5 to 7 for throws to first, 8 to 11 to second, 12 to 15
// to third, 16 and 17 to home.
TEST_F(CameraSelectTest, ThrowCamerasByBaseAndFielderPlace) {
    CAMERA_Init();
    w.fieldingOption = 1;
    struct Case {
        const char* name;
        int base;
        int32_t x, z;
        uint8_t hitType;
        int32_t expect;
    };
    const Case cases[] = {
        {"first: close to the bag", 1, -100, 100, 0, 7},
        {"first: bunt", 1, -2000, 2000, 5, 7},
        {"first: from short", 1, -800, 1000, 0, 6},
        {"first: from deep", 1, -800, 1441, 0, 5},
        {"second: infield", 2, -900, 900, 0, 8},
        {"second: deep right", 2, -100, 2500, 0, 9},
        {"second: deep center", 2, -2000, 2000, 0, 10},
        {"second: deep left", 2, -2500, 100, 0, 11},
        {"third: infield", 3, -900, 900, 0, 12},
        {"third: deep right", 3, -100, 2500, 0, 13},
        {"third: deep left", 3, -2500, 100, 0, 15},
        {"home: from right", 4, -100, 2500, 0, 17},
        {"home: from left", 4, -2500, 100, 0, 16},
        {"home: from the first base side", 4, 300, 300, 0, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to camera 0 first, so a case can't pass on the id the previous one requested.
        CAMERA_Request(0, 0);
        // The same actor is moved for each case, and its handle stays 4.
        const uint32_t f = place(3, c.x, 0, c.z);
        MATCH_state.hitType = c.hitType;
        w.throwBase = c.base;
        CAMERA_RequestThrowView(f, 1);
        EXPECT_EQ(CAMERA_State.requestedId, c.expect);
        EXPECT_EQ(CAMERA_State.delay, 0);
    }
    // No runner to beat: camera 0 after 5 ticks.
    CAMERA_Request(5, 0);
    w.throwBase = 2;
    w.runnerNeedsTime = 0;
    CAMERA_RequestThrowView(place(3, -900, 0, 900), 1);
    EXPECT_EQ(CAMERA_State.requestedId, 0);
    EXPECT_EQ(CAMERA_State.delay, 5);
    // The fielding view options 3 and 5 never cut to a throw.
    CAMERA_UpdateSwitch(5);
    // The runner needs time again, which leaves the view option as the reason for not cutting.
    w.runnerNeedsTime = 1;
    for (int option : {3, 5}) {
        CAMERA_Request(5, 0);
        w.fieldingOption = option;
        CAMERA_RequestThrowView(place(3, -900, 0, 900), 1);
        // Camera 5 was showing, so 0 here means the call returned to the ordinary view at once and
        // did not merely do nothing.
        EXPECT_EQ(CAMERA_GetCurrentId(), 0);
    }
}

// The limit is 1176 from the infield centre, moved by 32 in favour of the zone the ball was in.
// From zone 0 the ball has to pass 1208, and from zone 1 it has to come within 1144, so a ball
// rolling along the edge doesn't make the camera flicker. A previous zone of -1 means none, and
// the plain limit applies.
TEST_F(CameraSelectTest, ZonesAtTheirBoundaries) {
    struct Case {
        const char* name;
        int32_t x, z;
        int previous;
        int expect;
    };
    // Points due "left-centre" of the infield centre (-848, 848) at a given distance.
    auto out = [](int32_t d) { return -848 - d; };
    const Case cases[] = {
        {"infield centre", -848, 848, -1, 0},
        {"near home", -600, 600, -1, 0},
        {"just inside", out(1176), 848, -1, 0},
        {"just outside", out(1177), 848, -1, 1},
        {"leaving needs 32 more", out(1208), 848, 0, 0},
        {"left at 33 more", out(1209), 848, 0, 1},
        {"entering from left field needs 32 less", out(1145), 848, 1, 1},
        {"entered from left field", out(1144), 848, 1, 0},
        {"behind the plate", 200, -200, -1, 5},
        {"centre field", -1800, 1800, -1, 2},
        {"right field", -200, 2400, -1, 3},
        {"beyond first base line", 300, 2000, -1, 6},
        {"beyond third base line", -2000, -300, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CAMERA_ClassifyBallZone(c.x, c.z, c.previous), c.expect);
    }
}

TEST_F(CameraSelectTest, LockedZoneCameraFollowsTheBall) {
    CAMERA_Init();
    // Setting 5 on the fielding side selects the cameras that are locked to a zone.
    CAMERA_SetViewSetting(5, 1);
    ball(-848, 0, 848);
    CAMERA_SetMode(2);
    EXPECT_EQ(liveX(), defX("InfieldLocked"));
    // 1300 is beyond the 1208 needed to leave the infield, so the zone changes even though the
    // previous one is favoured.
    ball(-848 - 1300, 0, 848);
    CAMERA_UpdateMode(1);
    EXPECT_EQ(CAMERA_State.lockedZone, 1);
    EXPECT_EQ(liveX(), defX("LeftfieldLocked"));
}

TEST_F(CameraSelectTest, FieldingDefinitionChoice) {
    CAMERA_Init();
    // Ball out in fair territory: the table.
    MATCH_state.ball.landingPoint[0] = -1000, MATCH_state.ball.landingPoint[2] = 1000;
    // Row 2, column 1 + 1 holds definition 3.
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 1), 3);
    EXPECT_EQ(w.reverseUsed, 0);
    // Behind the plate.
    MATCH_state.ball.landingPoint[0] = 300, MATCH_state.ball.landingPoint[2] = -300;
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 1), CAMERA_FindDef("BehindPlate"));
    EXPECT_EQ(w.reverseUsed, 1);
    // A pop-up near home.
    w.reverseUsed = 0;
    // Fair ground close to home, where the place alone would not call for this camera; hit type 4
    // does.
    MATCH_state.ball.landingPoint[0] = -200, MATCH_state.ball.landingPoint[2] = 200;
    MATCH_state.hitType = 4;
    EXPECT_EQ(CAMERA_ChooseFieldingDef(3, 0), CAMERA_FindDef("BehindPlate"));
    // Live play reads the ball itself.
    MATCH_state.flowState = 19;
    // The landing point still lies near home, so getting the table's definition 2 shows that the
    // ball's own position was used.
    ball(-1000, 0, 1000);
    EXPECT_EQ(CAMERA_ChooseFieldingDef(3, 0), 2);
    // Reverse angles.
    EXPECT_EQ(CAMERA_ChooseFieldingDef(4, 3), -1);  // the table's entry: no "RevCatchCam "
    // Setting 3 asks for reverse angles, and with no human batting the choice is "RevFldCamCPU".
    // Once battingHuman is back at 1, the ball decides: at this speed a height of 15 gives
    // "RevFindBall" and 16 gives "RevGndCam".
    w.battingHuman = 0;
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 3), CAMERA_FindDef("RevFldCamCPU"));
    w.battingHuman = 1;
    MATCH_state.ball.speed = 0x3FFFF;
    ball(0, 15, 0);
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 3), CAMERA_FindDef("RevFindBall"));
    ball(0, 16, 0);
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 3), CAMERA_FindDef("RevGndCam"));
    // A table entry outside the records counts as missing.
    std::array<std::array<int32_t, 12>, 7> rows{};
    // Setting 0 reads column 1, and 500 is far past the 15 records.
    rows[2][1] = 500;
    // Clears the pop-up, which would otherwise choose "BehindPlate" before the table is consulted.
    MATCH_state.hitType = 0;
    files["zgamecam.pha"] = camwriter::write_params(rows);
    // Marks the data as not loaded, so that the replaced file is read.
    CAMERA_State.loaded = 0;
    CAMERA_LoadParams();
    EXPECT_EQ(CAMERA_ChooseFieldingDef(2, 0), -1);
}

TEST_F(CameraSelectTest, ViewSettingsAndReverseAngle) {
    CAMERA_Init();
    CAMERA_SetMode(1);
    CAMERA_State.changed = 0;
    // The second argument is the side, 1 for fielding and 0 for batting. Mode 1 is a batting view,
    // so a new batting setting is what raises the changed mark.
    CAMERA_SetViewSetting(1, 1);  // the other side: no switch
    EXPECT_EQ(CAMERA_State.changed, 0);
    CAMERA_SetViewSetting(3, 0);
    EXPECT_EQ(CAMERA_State.changed, 1);
    EXPECT_TRUE(CAMERA_IsReverseAngle());
    CAMERA_SetViewSetting(4, 1);
    // Raw setting 4 leaves the fielding view to be chosen automatically. The chosen view 2 is
    // reported by the ordinary getter, while the raw getter still gives 4.
    CAMERA_SetAutoFieldingView(2);
    EXPECT_EQ(CAMERA_GetViewSetting(1), 2);
    EXPECT_EQ(CAMERA_GetRawViewSetting(1), 4);
    EXPECT_EQ(CAMERA_GetModeClass(), 0);
    EXPECT_TRUE(CAMERA_IsPlainBattingView());
}

TEST_F(CameraSelectTest, ReplayTargets) {
    CAMERA_Init();
    CAMERA_ResetReplayTarget();
    EXPECT_EQ(CAMERA_State.mode, 10);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 0);
    // Target 0 follows the camera recorded in the replay frame, here definition 1 with x 2.
    replayFrame().cameraDef = 1;
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), 2);
    CAMERA_SetReplayTarget(7);  // "NewCam115"
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), defX("NewCam115"));
    const int32_t before = liveX();
    CAMERA_SetReplayTarget(8);  // no "NewCam116": nothing new shown
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), before);
    // Targets run from 0 to 20 and wrap both ways: argument 1 steps up, so 20 goes to 0, and
    // argument 2 steps down, so 0 goes to 20.
    CAMERA_SetReplayTarget(19);
    CAMERA_State.changed = 0;
    CAMERA_CycleReplayTarget(1);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 20);
    EXPECT_EQ(CAMERA_State.changed, 1);
    CAMERA_CycleReplayTarget(1);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 0);
    CAMERA_CycleReplayTarget(2);
    EXPECT_EQ(CAMERA_GetReplayTarget(), 20);
    CAMERA_LeaveReplayMode();
    EXPECT_EQ(CAMERA_State.mode, 12);
}

// Selects replay target 20, the user's free camera, with a replay showing. Yaw is set to 0 so that
// the forward key moves along z and the right key along x, which lets the tests expect round
// numbers.
class FreeCameraTest : public CameraSelectTest {
  protected:
    void SetUp() override {
        CameraSelectTest::SetUp();
        CAMERA_Init();
        MATCH_state.replayShown = 1;
        CAMERA_SetReplayTarget(20);
        CAMERA_State.userView.yaw = 0;
    }
    // One frame of input: the keys replace those of the frame before, so a key is held by passing
    // it again.
    static void frame(uint32_t keys) {
        MENU_State.heldKeys = keys;
        CAMERA_UpdateUserCam();
    }
};

TEST_F(FreeCameraTest, KeysMoveTheLookPointWithinItsLimits) {
    frame(CAMKEY_FORWARD);
    EXPECT_EQ(CAMERA_State.look[0], -720);
    EXPECT_EQ(CAMERA_State.look[2], 800);
    // The fine key cuts the step from 80 to 20.
    frame(CAMKEY_FORWARD | CAMKEY_FINE);
    EXPECT_EQ(CAMERA_State.look[2], 820);
    // Twenty steps of 80 from -720 would reach 880, so 80 is the limit and not the sum.
    for (int i = 0; i < 20; ++i) frame(CAMKEY_RIGHT);
    EXPECT_EQ(CAMERA_State.look[0], 80);
    CAMERA_State.look[2] = 0;
    // Five steps from 0 would reach -400; the limit stops them at -80.
    for (int i = 0; i < 5; ++i) frame(CAMKEY_BACK);
    EXPECT_EQ(CAMERA_State.look[2], -80);
    // Held with a stop bit, nothing moves.
    frame(CAMKEY_FORWARD | CAMKEY_STOP1);
    EXPECT_EQ(CAMERA_State.look[2], -80);
    // The camera itself stands behind the look point.
    EXPECT_EQ(CAMERA_State.live.pos[0], CAMERA_State.userView.pos[0] >> 16);
    // The camera stays at least 80 high wherever the look point goes.
    EXPECT_GE(CAMERA_State.live.pos[1], 80);
}

TEST_F(FreeCameraTest, WallsUndoTheMove) {
    w.wallX = -700;
    frame(CAMKEY_RIGHT);  // -720 -> -640 would cross
    EXPECT_EQ(CAMERA_State.look[0], -720);
    // Both -720 and -800 lie on the same side of the wall, so this step is kept.
    frame(CAMKEY_LEFT);
    EXPECT_EQ(CAMERA_State.look[0], -800);
}

TEST_F(FreeCameraTest, FollowsTheNearestPlayer) {
    // Index 4, so the handle to expect is 5. He stands 50 from where the look point lands after
    // one step, at z 800.
    place(4, -720, 0, 850);
    frame(CAMKEY_FORWARD);
    EXPECT_EQ(CAMERA_State.followed, 5u);
    MATCH_state.actors[4].pos[0] = -600;
    // With no key held, the look point goes along with the followed player.
    frame(0);
    EXPECT_EQ(CAMERA_State.look[0], -600);
    frame(CAMKEY_FORWARD);
    frame(CAMKEY_FORWARD);
    EXPECT_EQ(CAMERA_State.followed, 0u);  // walked away from him
}

TEST_F(FreeCameraTest, TurnAndZoomStayInTheirRanges) {
    // A hundred frames are more than enough to reach each stop, so the checks see the limits and
    // not a running total.
    for (int i = 0; i < 100; ++i) frame(CAMKEY_ROTATE | CAMKEY_BACK);
    EXPECT_EQ(CAMERA_State.userView.pitch, 46422);
    for (int i = 0; i < 100; ++i) frame(CAMKEY_ZOOM | CAMKEY_BACK);
    EXPECT_EQ(CAMERA_State.distance, 2080);
    for (int i = 0; i < 100; ++i) frame(CAMKEY_ZOOM | CAMKEY_FORWARD);
    EXPECT_EQ(CAMERA_State.distance, 320);
    for (int i = 0; i < 100; ++i) frame(CAMKEY_ZOOM | CAMKEY_LEFT);
    // Zoom is a 16.16 factor, from 13107, about 0.2, to 98304, which is 1.5.
    EXPECT_EQ(CAMERA_State.zoom, 98304);
    for (int i = 0; i < 100; ++i) frame(CAMKEY_ZOOM | CAMKEY_RIGHT);
    EXPECT_EQ(CAMERA_State.zoom, 13107);
    // The normal scale of 5461 times the smallest zoom gives 1092.
    EXPECT_EQ(CAMERA_State.live.scale[0], (13107 * 5461) >> 16);
    // No replay or an open menu: the camera stays put.
    const CameraView before = CAMERA_State.userView;
    MENU_State.open = 1;
    frame(CAMKEY_ROTATE | CAMKEY_FORWARD);
    EXPECT_EQ(CAMERA_State.userView.pitch, before.pitch);
}

TEST_F(CameraSelectTest, StillFramesAndHeadings) {
    CAMERA_Init();
    // The first call has no earlier view to match and returns 0. Later calls return just yes or
    // no, while the running count is kept in stillFrames.
    EXPECT_EQ(CAMERA_CountStillFrames(1), 0);
    EXPECT_EQ(CAMERA_CountStillFrames(1), 1);
    EXPECT_EQ(CAMERA_CountStillFrames(1), 1);
    EXPECT_EQ(CAMERA_State.stillFrames, 2);
    EXPECT_EQ(CAMERA_CountStillFrames(0), 0);
    EXPECT_EQ(CAMERA_State.stillFrames, 0);
    // A change of a single unit is enough to end the stillness.
    CAMERA_State.live.scale[0] += 1;
    EXPECT_EQ(CAMERA_CountStillFrames(1), 0);
    // Yaw 8192 shifted down by 6 is 128, and taking off 128 gives heading 0.
    EXPECT_EQ(CAMERA_GetHeading(), (8192 >> 6) - 128);
    EXPECT_EQ(CAMERA_YawToHeading(0), -128);
    CAMERA_SetWidescreen(1);
    EXPECT_EQ(CAMERA_State.aspect[0], 6842);
    // The height is shifted to 16.16 before dividing: 4262 over 6842 is about 0.62, stored as
    // 40823.
    EXPECT_EQ(CAMERA_State.projectionRatio, (4262 << 16) / 6842);
    // Widescreen was set directly while the option stayed 0; the reset goes by the option and
    // brings back 5461.
    CAMERA_ResetLiveView();  // the option says normal
    EXPECT_EQ(CAMERA_State.live.scale[0], 5461);
}

TEST_F(CameraSelectTest, ViewHoldEndsAfterTheBallIsFree) {
    CAMERA_Init();
    w.viewHold = 1;
    // This only arms the release; the hold ends at a tick that finds nobody holding the ball.
    CAMERA_ReleaseViewHoldSoon();
    MATCH_state.holder = 3;
    CAMERA_TickViewHold();
    EXPECT_EQ(w.viewHold, 1);
    MATCH_state.holder = 0;
    CAMERA_TickViewHold();
    EXPECT_EQ(w.viewHold, 0);
    EXPECT_EQ(CAMERA_State.viewHoldArmed, 0);
}

TEST_F(CameraSelectTest, FaceFielderSkipsOccupiedBases) {
    CAMERA_Init();
    MATCH_state.firstBaseman = place(2, -100, 0, 1000);
    MATCH_state.outfielders[0] = place(6, -2000, 0, 500);
    CAMERA_FaceFielder(0);
    EXPECT_EQ(CAMERA_State.faceFielder, MATCH_state.firstBaseman);
    // Both words are set to 23, the tracked target that stands for the chosen fielder, as the
    // position lookup below confirms with his z of 1000.
    EXPECT_EQ(CAMERA_WorkingDef()->w[9], 23);
    EXPECT_EQ(CAMERA_WorkingDef()->w[13], 23);
    int32_t p[3];
    ASSERT_EQ(CAMERA_TrackedPosition(23, p), 1);
    EXPECT_EQ(p[2], 1000);
    MATCH_state.runnerSlot[1] = 9;
    // Repeated because a single call could miss the first baseman by chance if the choice varies.
    for (int i = 0; i < 20; ++i) {
        CAMERA_FaceFielder(0);
        EXPECT_NE(CAMERA_State.faceFielder, MATCH_state.firstBaseman);
    }
}

TEST_F(CameraSelectTest, SaveStateRestoresDefinitionViewAndFreeze) {
    CAMERA_Init();
    CAMERA_SelectDef(1);
    CAMERA_SetFlag();
    const CameraView before = CAMERA_State.live;
    // Argument 0 saves and also unfreezes, so other cameras can be shown in between; argument 1
    // restores, including the freeze.
    CAMERA_SaveState(0);
    EXPECT_FALSE(CAMERA_IsFrozen());
    // Changes both the definition and the live view, so the restore has something to undo in each.
    CAMERA_SelectDef(3);
    CAMERA_State.live.pos[0] = 12345;
    CAMERA_SaveState(1);
    EXPECT_TRUE(CAMERA_IsFrozen());
    // Definition 1 has x 2.
    EXPECT_EQ(CAMERA_WorkingDef()->w[0], 2);
    EXPECT_EQ(CAMERA_State.live.pos[0], before.pos[0]);
    EXPECT_EQ(CAMERA_State.forceReload, 1);
}

}  // namespace

namespace {

TEST_F(CameraSelectTest, UserReplayKeepsNamedCamerasOffAndSeesTheFrameRunners) {
    CAMERA_Init();
    CAMERA_Request(5, 0);
    MATCH_state.replayShown = 1;
    replayFrame().cameraDef = 1;
    CAMERA_SetReplayTarget(0);
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), 2);  // the frame's camera, not "Close1st"
    // An automatic replay lets the camera requested earlier show again; the request was kept all
    // along, not dropped.
    REPLAY_Buffer()->playMode = REPLAY_AUTO;
    CAMERA_UpdateMode(1);
    EXPECT_EQ(liveX(), defX("Close1st"));

    int32_t p[3];
    EXPECT_EQ(CAMERA_TrackedPosition(30, p), 0);
    // Target 30 is looked up in the frame's runners, entry 1, so it fails until the frame names
    // somebody there.
    replayFrame().runners[1] = place(12, -900, 0, 900);
    ASSERT_EQ(CAMERA_TrackedPosition(30, p), 1);
    EXPECT_EQ(p[0], -900);
}

TEST_F(CameraSelectTest, PathWaitsWhileAMenuIsOpen) {
    CAMERA_Init();
    CAMERA_Path(CAMPATH_ADD, 5, 100, nullptr, nullptr);
    MENU_State.open = 1;
    // The step is swallowed while the menu is open, so the path has not begun and its position is
    // still that of the live camera.
    CAMERA_Path(CAMPATH_STEP, 0, 1, nullptr, nullptr);
    int32_t p[3];
    CAMERA_Path(CAMPATH_POSITION, 0, 0, nullptr, p);
    EXPECT_EQ(p[0], CAMERA_State.live.pos[0]);
    MENU_State.open = 0;
    CAMERA_Path(CAMPATH_STEP, 0, 1, nullptr, nullptr);
    CAMERA_Path(CAMPATH_POSITION, 0, 0, nullptr, p);
    EXPECT_EQ(p[0], defX("Close1st"));
}

}  // namespace
