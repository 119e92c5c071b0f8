/*
 * Checks the camera definitions from file to live view: loading and lookup, placement, smoothing,
 * bounds, look angles, field of view, blending and the camera path. Records are loaded first; eval
 * then runs CAMERA_EvalDef on a copy, while the blend and path tests go through CAMERA_ApplyDef
 * and the state it keeps from call to call. Evaluated positions are 16.16 fixed point and angles
 * have 65536 units to a full turn, but the live view holds positions in whole units. A record's
 * numbered words change meaning with the mode, so a test sets the mode and its words together.
 */
#include "game/broadcast/camdef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/broadcast/camera_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

using camwriter::open_record;
using camwriter::Record;

// 1.0 in 16.16 fixed point, used for positions, speeds, factors and gains; angles and the offsets
// in words 0 to 2 are plain integers.
constexpr int32_t ONE = 65536;

class CameraDefTest : public CameraTest {
  protected:
    // Evaluates one record from a zero view with nothing switched.
    CameraView eval(const Record& r, int32_t t = 1, CameraView start = {}) {
        load({r});
        // A copy, because evaluation writes into the definition, as with the framing limits;
        // evaluated keeps it for tests that look at those words.
        CameraDef d = *CAMERA_GetDef(0);
        CameraView v = start;
        CAMERA_EvalDef(&d, &v, t);
        evaluated = d;
        return v;
    }
    static Record fixed(const std::string& name, int32_t x, int32_t y, int32_t z) {
        Record r = open_record(name);
        r.words[0] = x, r.words[1] = y, r.words[2] = z;
        // Words 22 and 23 allow a blend into this definition; with both at 0 CAMERA_ApplyDef
        // starts none.
        r.words[22] = 1, r.words[23] = 1;
        return r;
    }
    CameraDef evaluated{};
};

TEST_F(CameraDefTest, LoadingKeepsWholeRecordsAndExactNames) {
    Record blank = open_record("RevCatchCam ");
    Record pov = open_record("CatcherPOV");
    Record longName = open_record(std::string(40, 'L'));
    std::vector<uint8_t> file = camwriter::write_defs({pov, blank, longName});
    // The extra 100 bytes are too few for another record, so they are dropped and the count stays
    // 3.
    file.resize(file.size() + 100, 0xAB);
    files["zgamecam.def"] = file;
    std::array<std::array<int32_t, 12>, 7> rows{};
    // Filled with 7 so that entries replaced by a name lookup stand out from entries taken from
    // the file.
    for (auto& row : rows) row.fill(7);
    files["zgamecam.pha"] = camwriter::write_params(rows);
    ASSERT_EQ(CAMERA_LoadParams(), 1);

    EXPECT_EQ(CAMERA_CountDefs(), 3);
    EXPECT_EQ(CAMERA_FindDef("RevCatchCam "), 1);
    EXPECT_EQ(CAMERA_FindDef("RevCatchCam"), -1);
    // The 40-character name was cut to 31 on loading, and the search compares the whole name, so
    // all 40 no longer match.
    EXPECT_EQ(CAMERA_FindDef(std::string(31, 'L').c_str()), 2);
    EXPECT_EQ(CAMERA_FindDef(std::string(40, 'L').c_str()), -1);
    // The reverse-angle entries are filled by name, -1 where it is missing.
    EXPECT_EQ(CAMERA_Param(1, 4), 0);
    EXPECT_EQ(CAMERA_Param(2, 4), -1);
    EXPECT_EQ(CAMERA_Param(3, 4), 1);
    EXPECT_EQ(CAMERA_Param(4, 4), 1);
    EXPECT_EQ(CAMERA_Param(1, 3), 7);
    EXPECT_EQ(CAMERA_Param(7, 0), -1);

    // The loaded flag stops a second load.
    files["zgamecam.def"] = camwriter::write_defs({pov});
    CAMERA_LoadParams();
    EXPECT_EQ(CAMERA_CountDefs(), 3);
}

TEST_F(CameraDefTest, LoadingRefusesWhatIsMissingOrShortAndCutsLongFiles) {
    files["zgamecam.def"] = std::vector<uint8_t>(291, 0);
    EXPECT_EQ(CAMERA_LoadDefs(), 0);
    EXPECT_EQ(CAMERA_CountDefs(), 0);
    EXPECT_EQ(CAMERA_FindDef(""), -1);
    files.erase("zgamecam.def");
    EXPECT_EQ(CAMERA_LoadDefs(), 0);
    // The table holds 201 records, so index 200 is the last kept and 201 to 204 are lost.
    std::vector<Record> many(205, open_record("x"));
    many[200].name = "last kept";
    many[201].name = "first dropped";
    files["zgamecam.def"] = camwriter::write_defs(many);
    EXPECT_EQ(CAMERA_LoadDefs(), 1);
    EXPECT_EQ(CAMERA_CountDefs(), 201);
    EXPECT_EQ(CAMERA_FindDef("last kept"), 200);
    EXPECT_EQ(CAMERA_FindDef("first dropped"), -1);
    // A missing parameter table leaves every entry missing.
    files.erase("zgamecam.pha");
    EXPECT_EQ(CAMERA_LoadParams(), 0);
    EXPECT_EQ(CAMERA_Param(1, 1), -1);
}

TEST_F(CameraDefTest, SelectingWhileFrozenKeepsTheWorkingCopyUnlessReloadForced) {
    load({fixed("A", 1, 0, 0), fixed("B", 2, 0, 0)});
    EXPECT_EQ(CAMERA_SelectDef(0)->w[0], 1);
    // While the flag is set a different index does not replace the working copy, so A's 1 is still
    // read; forceReload lets one replacement through and is then cleared.
    CAMERA_SetFlag();
    EXPECT_EQ(CAMERA_SelectDef(1)->w[0], 1);
    CAMERA_State.forceReload = 1;
    EXPECT_EQ(CAMERA_SelectDef(1)->w[0], 2);
    EXPECT_EQ(CAMERA_State.forceReload, 0);
    CAMERA_ClearFlag();
    // -1 means no definition and sets the working index to -1 as well, whereas -7 below falls back
    // to definition 0.
    EXPECT_EQ(CAMERA_SelectDef(-1), nullptr);
    EXPECT_EQ(CAMERA_State.workingIndex, -1);
    EXPECT_EQ(CAMERA_SelectDef(-7)->w[0], 1);  // a negative index counts as 0
    EXPECT_EQ(CAMERA_SelectDef(2), nullptr);   // outside the records: missing
}

struct PlaceCase {
    const char* name;
    int32_t mode;
    int32_t fraction;
    int32_t ball[3], subject[3];  // subject is the pitcher's joint
    int32_t expect[3];
};

TEST_F(CameraDefTest, PlacementModes) {
    // Offsets 40 on every axis; the subject stands due "south" (smaller z) of the ball, so
    // a = e = 0 and sines vanish.
    const PlaceCase cases[] = {
        {"0 offsets", 0, 0, {100, 50, 200}, {100, 50, 0}, {40, 40, 40}},
        {"1 ball plus offset", 1, 0, {100, 50, 200}, {100, 50, 0}, {140, 90, 240}},
        {"2 around the ball", 2, 0, {100, 50, 200}, {100, 50, 0}, {100, 50, 240}},
        {"3 offset plus part of the ball", 3, ONE / 2, {100, 50, 200}, {100, 50, 0}, {90, 65, 140}},
        {"4 along subject to ball", 4, ONE / 2, {100, 50, 200}, {100, 50, 0}, {100, 90, 60}},
        {"5 behind the subject", 5, 0, {100, 50, 200}, {100, 50, 0}, {100, 50, -40}},
        {"6 subject plus offset", 6, 0, {100, 50, 200}, {100, 50, 0}, {140, 90, 40}},
        {"8 capped at 2080", 8, 0, {100, 50, 3000}, {100, 50, 0}, {100, 90, 2040}},
        {"9 subject plus offset", 9, 0, {100, 50, 200}, {100, 50, 0}, {140, 90, 40}},
        {"unknown mode acts as 0", 77, 0, {100, 50, 200}, {100, 50, 0}, {40, 40, 40}},
        {"negative mode acts as 0", -3, 0, {100, 50, 200}, {100, 50, 0}, {40, 40, 40}},
    };
    // Traced on z with the ball at 200 and the subject at 0: mode 3 gives 40 + 200 / 2 = 140, mode
    // 4 goes halfway to the ball and 40 back, so 60, and mode 5 stands 40 behind the subject at
    // -40. In mode 8 the ball's 3000 is cut to 2080, and 40 back from that is 2040.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        // A tracked figure's position is its joint, HEAD above where it was placed, so HEAD is
        // taken off to put the joint at the subject's height.
        MATCH_state.pitcher = place(0, c.subject[0], c.subject[1] - HEAD, c.subject[2]);
        ball(c.ball[0], c.ball[1], c.ball[2]);
        Record r = fixed("P", 40, 40, 40);
        r.words[9] = 5;
        for (int k = 0; k < 3; ++k) r.words[10 + k] = c.mode, r.words[3 + k] = c.fraction;
        const CameraView v = eval(r);
        EXPECT_EQ(whole(v.pos[0]), c.expect[0]);
        EXPECT_EQ(whole(v.pos[1]), c.expect[1]);
        EXPECT_EQ(whole(v.pos[2]), c.expect[2]);
    }
}

TEST_F(CameraDefTest, PlacementFromFixedPointsLinesAndSecondSubject) {
    MATCH_state.pitcher = place(0, 100, 50 - HEAD, 0);
    MATCH_state.batter = place(1, 100, 50 - HEAD, 300);
    ball(100, 50, 200);
    struct Case {
        const char* name;
        std::map<int, int32_t> words;
        int32_t expect[3];
    };
    // Modes 10 and 11 stand in the x mode word alone yet also set z, and 10 sets y too. In 11,
    // words 0 and 2 are the target point and word 3 the distance: 1000 x 76 / 256 cuts to 296,
    // just short of the 300 asked for. Word 72 names the second subject used by mode 12.
    const Case cases[] = {
        // 7: towards the fixed point (100, -500) from the subject: aF = 0.
        {"7 fixed point", {{10, 7}, {11, 7}, {12, 7}, {6, 100}, {8, -500}}, {100, 90, 40}},
        // 10: the ball's distance along (0, 0, 1) from the subject, times 1.0.
        {"10 along a line", {{10, 10}, {0, 0}, {1, 0}, {2, 100}, {3, ONE}}, {100, 50, 200}},
        // 11: 300 units from the subject towards (100, 1000): g = 76800 / 1000 = 76.
        {"11 towards a point",
         {{10, 11}, {11, 0}, {0, 100}, {1, 7}, {2, 1000}, {3, 300 << 16}},
         {100, 7, 296}},
        // 11 with the subject on the point: x and z stay at the subject.
        {"11 on the point", {{10, 11}, {11, 0}, {0, 100}, {1, 7}, {2, 0}, {3, 300 << 16}}, {100, 7, 0}},
        // 12: around the second subject (the batter, due south of the pitcher).
        {"12 second subject", {{10, 12}, {11, 12}, {12, 12}, {72, 6}}, {100, 50, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r = fixed("P", 40, 40, 40);
        r.words[9] = 5;
        for (const auto& [k, v] : c.words) r.words[k] = v;
        const CameraView v = eval(r);
        EXPECT_EQ(whole(v.pos[0]), c.expect[0]);
        EXPECT_EQ(whole(v.pos[1]), c.expect[1]);
        EXPECT_EQ(whole(v.pos[2]), c.expect[2]);
    }
}

TEST_F(CameraDefTest, AbsentAndUnknownObjectsPlaceFromZero) {
    ball(100, 50, 200);
    // No position can be found for these, so the subject counts as the origin and mode 6 leaves
    // the bare offset of 40.
    for (int32_t subject : {5 /* pitcher not on the field */, 37, -1, 1000}) {
        SCOPED_TRACE(subject);
        Record r = fixed("P", 40, 40, 40);
        r.words[9] = subject;
        for (int k = 0; k < 3; ++k) r.words[10 + k] = 6;
        const CameraView v = eval(r);
        EXPECT_EQ(whole(v.pos[0]), 40);
        EXPECT_EQ(whole(v.pos[2]), 40);
    }
    int32_t p[3];
    // Handle 1 belongs to actor 0: the lookup fails until place makes that actor active, and then
    // returns its joint.
    MATCH_state.pitcher = 1;  // handle to an actor that is not active
    EXPECT_EQ(CAMERA_TrackedPosition(5, p), 0);
    place(0, 1, 2, 3);
    EXPECT_EQ(CAMERA_TrackedPosition(5, p), 1);
    EXPECT_EQ(p[1], 2 + HEAD);
}

TEST_F(CameraDefTest, SpringRunsAtMostOneHundredFiftySubSteps) {
    const int32_t limits[4] = {0, 50 * ONE, 0, 500 * ONE};
    auto run = [&](int32_t t) {
        int32_t p = 0, v = 0;
        CAMERA_Smooth(1, &p, &v, 1000 * ONE, t, limits);
        return std::pair{p, v};
    };
    // 15 ticks at 10 sub-steps each already reach the limit of 150, so longer times give the same
    // result, while 14 ticks, 140 sub-steps, do not.
    EXPECT_EQ(run(15), run(16));
    EXPECT_EQ(run(15), run(400));
    EXPECT_NE(run(14), run(15));
    const auto [p, v] = run(1);
    EXPECT_GT(v, 0);  // pulled towards the target
    // Equal after ten sub-steps, so the position moves once per call, not once per sub-step.
    EXPECT_EQ(p, v);  // then moved by the new velocity
    int32_t p0 = 5 * ONE, v0 = 3 * ONE;
    CAMERA_Smooth(1, &p0, &v0, 0, 0, limits);  // no time: only the old velocity moves it
    EXPECT_EQ(p0, 8 * ONE);
    EXPECT_EQ(v0, 3 * ONE);
}

TEST_F(CameraDefTest, LimitedProportionalHoldAndJump) {
    struct Case {
        const char* name;
        int mode;
        int32_t limits[4];
        int32_t p, v, g, t;
        int32_t expectP, expectV;
    };
    // The limits are lowest and highest acceleration, then lowest and highest speed. Speeds of
    // -1000 and 1000 count as no limit; 999, in a case below, still limits.
    const int32_t free_[4] = {-100 * ONE, 100 * ONE, -1000 * ONE, 1000 * ONE};
    // With limits off, the velocity becomes the whole distance moved, as in -20 - 50 = -70,
    // whatever the time. Mode 6 divides the way left by limits[1] and multiplies by the time: 100
    // / 4 = 25 for one tick, while ten ticks would give 250 and stop at the target. It leaves the
    // velocity alone, and where -3 / 4 would cut to 0 it still moves one unit.
    const Case cases[] = {
        {"unlimited reaches the target",
         2,
         {free_[0], free_[1], free_[2], free_[3]},
         0,
         77 * ONE,
         900 * ONE,
         1,
         900 * ONE,
         900 * ONE},
        {"unlimited backwards",
         4,
         {free_[0], free_[1], free_[2], free_[3]},
         50 * ONE,
         0,
         -20 * ONE,
         3,
         -20 * ONE,
         -70 * ONE},
        {"speed 5 per tick over 2 ticks",
         2,
         {-100 * ONE, 100 * ONE, -5 * ONE, 5 * ONE},
         0,
         0,
         900 * ONE,
         2,
         10 * ONE,
         10 * ONE},
        {"acceleration 1 per tick", 2, {-ONE, ONE, -5 * ONE, 5 * ONE}, 0, 0, 900 * ONE, 1, ONE, ONE},
        {"almost unlimited speed still limits",
         2,
         {free_[0], free_[1], -999 * ONE, 999 * ONE},
         0,
         0,
         5000 * ONE,
         1,
         999 * ONE,
         999 * ONE},
        {"proportional quarter", 6, {0, 4 * ONE, 0, 0}, 0, 7, 100 * ONE, 1, 25 * ONE, 7},
        {"proportional never past", 6, {0, 4 * ONE, 0, 0}, 0, 0, 100 * ONE, 10, 100 * ONE, 0},
        {"proportional at least one unit", 6, {0, 4 * ONE, 0, 0}, 0, 0, -3, 1, -1, 0},
        {"proportional divisor 10 when not positive",
         6,
         {0, -2 * ONE, 0, 0},
         0,
         0,
         100 * ONE,
         1,
         10 * ONE,
         0},
        {"hold", 9, {}, 5, 6, 100, 1, 5, 6},
        {"jump 0", 0, {}, 5, 6, 100, 1, 100, 0},
        {"jump 5", 5, {}, 5, 6, 100, 1, 100, 0},
        {"jump 7", 7, {}, 5, 6, 100, 1, 100, 0},
        {"jump unknown", 40, {}, 5, 6, 100, 1, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t p = c.p, v = c.v;
        CAMERA_Smooth(c.mode, &p, &v, c.g, c.t, c.limits);
        EXPECT_EQ(p, c.expectP);
        EXPECT_EQ(v, c.expectV);
    }
}

TEST_F(CameraDefTest, SwitchReplacesSmoothingModesForOneEvaluation) {
    // From 0 towards 100 with the unlimited limited mode 4, or the hold mode 5.
    struct Case {
        int mode;
        bool switched;
        int32_t expectX;
    };
    // The move starts at 0, so 100 means the target was reached and 0 that x was held. The switch
    // turns mode 5 from a jump into a hold and mode 9 from a hold into a jump. Mode 6 would move
    // 100 / 50 = 2 units but jumps when switched.
    const Case cases[] = {{4, false, 100}, {4, true, 100}, {5, false, 100}, {5, true, 0},
                          {2, true, 100},  {9, false, 0},  {9, true, 100},  {6, true, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.switched ? " switched" : ""));
        Record r = fixed("S", 100, 0, 0);
        r.words[57] = c.mode;
        r.words[25] = -100 * ONE, r.words[28] = 100 * ONE, r.words[31] = -1000 * ONE,
        r.words[34] = 1000 * ONE;
        r.words[28] = 100 * ONE;
        if (c.mode == 6) r.words[28] = 50 * ONE;  // proportional would move 2 units
        CAMERA_State.changed = c.switched;
        const CameraView v = eval(r);
        EXPECT_EQ(whole(v.pos[0]), c.expectX);
        EXPECT_EQ(evaluated.w[57], c.mode);  // restored
    }
}

TEST_F(CameraDefTest, PlacementModesTwoAndFourJumpOnXAndZ) {
    ball(100, 50, 200);
    Record r = fixed("J", 0, 0, 0);
    for (int k = 0; k < 3; ++k) r.words[10 + k] = 2, r.words[57 + k] = 9;  // hold, but x and z jump
    const CameraView v = eval(r);
    EXPECT_EQ(whole(v.pos[0]), 100);
    EXPECT_EQ(whole(v.pos[1]), 0);
    EXPECT_EQ(whole(v.pos[2]), 200);
}

TEST_F(CameraDefTest, BoundsWithCornerRadiusAndDepth) {
    struct Case {
        const char* name;
        std::map<int, int32_t> words;
        double in[3];
        double expect[3];
    };
    // Corner at the origin, radius 100; x >= -5000, z <= 5000, y in [0, 500].
    const std::map<int, int32_t> base = {{37, -5000}, {38, 0},    {39, 0},   {40, 0},
                                         {41, 500},   {42, 5000}, {55, 100}, {56, 1000}};
    const double h = 46340.0 / 65536.0;
    // Works in axes turned by 45 degrees, h being about cos 45. A point with u of 1 or more is
    // left alone; otherwise w is held within the radius and u no lower than minus the depth. For
    // (-10, -200), u is about -134 and w about -148; w becomes -100 and the point turns back to
    // about (24, -166).
    auto turned = [&](double dx, double dz, double r, double depth, double out[2]) {
        double u = h * (dz - dx), w = h * (dz + dx);
        if (u < 1) {
            w = std::clamp(w, -r, r);
            u = std::max(u, -depth);
            dx = h * (w - u), dz = h * (w + u);
        }
        out[0] = dx, out[1] = dz;
    };
    double a[2], b[2], c[2];
    turned(-10, -200, 100, 1000, a);
    // A depth of 50 stops u at -50 instead of -134, giving about (-35, -106).
    turned(-10, -200, 100, 50, b);
    turned(-10, -500, 100, 1000, c);  // dz first raised to 100^2 / (2 x -10)
    const Case cases[] = {
        {"inside the open side", {}, {-300, 100, 50}, {-300, 100, 50}},
        {"below lowest x", {}, {-6000, 100, 50}, {-5000, 100, 50}},
        {"above highest z", {}, {-300, 100, 6000}, {-300, 100, 5000}},
        {"y clamped", {}, {-300, 900, 50}, {-300, 500, 50}},
        {"y raised", {}, {-300, -9, 50}, {-300, 0, 50}},
        {"near the corner", {}, {-10, 0, -200}, {a[0], 0, a[1]}},
        {"depth limit", {{56, 50}}, {-10, 0, -200}, {b[0], 0, b[1]}},
        {"curve raises z", {}, {-10, 0, -1000}, {c[0], 0, c[1]}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        CameraDef d{};
        for (const auto& [k, v] : base) d.w[k] = v;
        for (const auto& [k, v] : cs.words) d.w[k] = v;
        int32_t p[3];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<int32_t>(cs.in[k] * ONE);
        CAMERA_ApplyBounds(&d, p);
        // The expected values are worked out in doubles and the positions are fixed point, so a
        // difference of up to one unit is allowed.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k] / double(ONE), cs.expect[k], 1.0) << "axis " << k;
    }
}

struct LookCase {
    const char* name;
    int32_t mode;
    std::map<int, int32_t> words;
    int32_t a[3];
    int32_t expectYaw, expectPitch;
};

TEST_F(CameraDefTest, LookModesAndFramingPair) {
    // The camera sits at the origin; A is the ball, B the pitcher's joint at (-1000, 0, 100).
    MATCH_state.pitcher = place(0, -1000, -HEAD, 100);
    // A quarter turn is 16384: an object at -x gives yaw 16384, and one as high as it is far gives
    // pitch 8192. Mode 5 moves A by words 15 to 17, to (-100, 100, 0). In mode 3, B lies about
    // 15340 to the side and the middle would be about 7670, but the yaw stops 7000 from A.
    const LookCase cases[] = {
        {"0 base angles", 0, {{18, 1000}, {19, 2000}}, {0, 0, 100}, 1000, 2000},
        {"1 look point", 1, {{15, 100}, {16, 0}, {17, 0}}, {0, 0, 100}, 49152, 0},
        {"2 at A ahead", 2, {}, {0, 0, 100}, 0, 0},
        {"2 at A left", 2, {}, {-100, 0, 0}, 16384, 0},
        {"2 at A above", 2, {}, {0, 100, 100}, 0, 8192},
        {"4 with offsets", 4, {{18, 300}, {19, 400}}, {-100, 0, 0}, 16684, 400},
        {"5 with a shifted A", 5, {{15, -100}, {16, 100}, {17, -100}}, {0, 0, 100}, 16384, 8192},
        {"8 at the midpoint", 8, {}, {1000, 0, 100}, 0, 0},
        {"3 pair kept near A", 3, {}, {0, 0, 100}, 7000, 0},
        {"11 heading and head", 11, {{9, 5}}, {0, 0, 100}, -49152, 0},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        ball(c.a[0], c.a[1], c.a[2]);
        MATCH_state.actors[0].figure.heading = 256;
        w.jointAngles[0] = 2048, w.jointAngles[2] = 2048;
        Record r = fixed("L", 0, 0, 0);
        r.words[13] = 1, r.words[14] = 5;
        r.words[20] = c.mode, r.words[21] = c.mode;
        for (const auto& [k, v] : c.words) r.words[k] = v;
        const CameraView v = eval(r);
        // Angles wrap at 65536, so the -49152 of mode 11 is stored as 16384.
        EXPECT_EQ(v.yaw, c.expectYaw & 0xFFFF);
        EXPECT_EQ(v.pitch, c.expectPitch & 0xFFFF);
    }
}

TEST_F(CameraDefTest, FramingPairWithOneOrNoObject) {
    Record r = fixed("F", 0, 0, 0);
    r.words[20] = 3, r.words[21] = 3;
    r.words[13] = 1, r.words[14] = 0;
    ball(0, 100, 50);  // close: pitched as if 200 away
    CameraView v = eval(r);
    EXPECT_EQ(v.yaw, 0);
    EXPECT_EQ(v.pitch, FIXED_atan2_16(100, 200));
    r.words[13] = 5;  // an absent pitcher and no B
    CameraView start{};
    // Non-zero start angles, so that 0 shows the angles are set and not just left as they were.
    start.yaw = 5, start.pitch = 6;
    v = eval(r, 1, start);
    EXPECT_EQ(v.yaw, 0);
    EXPECT_EQ(v.pitch, 0);
}

TEST_F(CameraDefTest, MirroredFigureTurnsTheOtherWay) {
    MATCH_state.pitcher = place(0, 0, 0, 100);
    MATCH_state.actors[0].figure.heading = 0;
    w.jointAngles[2] = 3072;  // j = 8192
    Record r = fixed("M", 0, 0, 0);
    r.words[9] = 5, r.words[20] = 12;
    // The joint's turn of 8192 is added for a plain figure, giving 8192, and subtracted for a
    // mirrored one, giving 57344 after wrapping.
    EXPECT_EQ(eval(r).yaw, (-65536 + 8192) & 0xFFFF);
    MATCH_state.actors[0].figure.flags |= ANIMF_MIRRORED;
    EXPECT_EQ(eval(r).yaw, (-65536 - 8192) & 0xFFFF);
}

TEST_F(CameraDefTest, SoftAndHardAngleLimits) {
    struct Case {
        const char* name;
        int32_t mode, lower, upper, gain;
        int32_t a[3];
        int32_t expectYaw;
    };
    // In mode 6 word 18 is a 16.16 gain, not an angle: the push is 1000 at either limit and 0
    // halfway, at 8192. The last pair runs from 64536 through 0 to 2000; yaw 49152 lies outside it
    // and goes to the nearer end, 15384 away against 18384.
    const Case cases[] = {
        {"soft pushes in from the lower edge", 6, 0, 16384, 1000 * ONE, {0, 0, 100}, 1000},
        {"soft leaves the middle", 6, 0, 16384, 1000 * ONE, {-100, 0, 100}, 8192},
        {"soft pushes in from the upper edge", 6, 0, 16384, 1000 * ONE, {-100, 0, 0}, 15384},
        {"hard clamps below", 2, 1000, 3000, 0, {0, 0, 100}, 1000},
        {"hard clamps above", 2, 1000, 3000, 0, {-100, 0, 0}, 3000},
        {"equal limits mean none", 2, 3000, 3000, 0, {-100, 0, 0}, 16384},
        {"a pair across zero", 2, 64536, 2000, 0, {100, 0, 0}, 64536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball(c.a[0], c.a[1], c.a[2]);
        Record r = fixed("S", 0, 0, 0);
        r.words[13] = 1, r.words[20] = c.mode, r.words[21] = 2;
        r.words[51] = c.lower, r.words[53] = c.upper, r.words[18] = c.gain;
        EXPECT_EQ(eval(r).yaw, c.expectYaw);
    }
}

TEST_F(CameraDefTest, FieldOfViewByMode) {
    MATCH_state.pitcher = place(0, -100, -HEAD, 100);
    ball(0, 0, 100);
    struct Case {
        const char* name;
        std::map<int, int32_t> words;
        bool wide;
        int32_t expectX, expectY;
    };
    // Height over width of the normal pair, 4262 to 5461, in 16.16; modes 7 and 8 find the x scale
    // and derive y from it.
    const int32_t ratio = (4262 << 16) / 5461;
    // Twice the normal pair is 10922 by 8524; the wide one changes x to 2 x 6842 = 13684 and
    // leaves y. In mode 7, words 15 to 17 are the width and the nearest and farthest distance:
    // width 100 at distance 100 is 45 degrees, 8192, and a nearest distance of 100000 replaces the
    // ball's 100.
    const Case cases[] = {
        {"plain: scale times the pair", {{20, 0}, {63, 2 * ONE}}, false, 10922, 8524},
        {"plain wide", {{20, 0}, {63, 2 * ONE}}, true, 13684, 8524},
        {"7: width over distance",
         {{20, 7}, {15, 100}, {16, 0}, {17, 1000}},
         false,
         8192,
         (8192 * ratio) >> 16},
        {"7: distance raised to the near limit",
         {{20, 7}, {15, 100}, {16, 100000}, {17, 200000}},
         false,
         FIXED_atan2_16(100, 100000),
         (FIXED_atan2_16(100, 100000) * ratio) >> 16},
        {"8: pair spread",
         {{20, 8}, {14, 5}, {15, 100}, {17, 900}, {63, ONE}},
         false,
         FIXED_atan2_16(100, 111),
         (FIXED_atan2_16(100, 111) * ratio) >> 16},
        {"8: one missing", {{20, 8}, {14, 0}}, false, 3640, (3640 * ratio) >> 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wide)
            CAMERA_SetWideProjection();
        else
            CAMERA_SetNormalProjection();
        Record r = fixed("V", 0, 0, 0);
        r.words[13] = 1;
        for (const auto& [k, v] : c.words) r.words[k] = v;
        const CameraView v = eval(r);
        EXPECT_EQ(v.scale[0], c.expectX);
        EXPECT_EQ(v.scale[1], c.expectY);
    }
    // The framing limits are enforced in the working copy.
    Record r = fixed("V", 0, 0, 0);
    r.words[13] = 1, r.words[20] = 7, r.words[15] = 10, r.words[17] = 20;
    eval(r);
    EXPECT_EQ(evaluated.w[15], 80);
    EXPECT_EQ(evaluated.w[17], 160);
}

class CameraBlendTest : public CameraDefTest {
  protected:
    void SetUp() override {
        CameraDefTest::SetUp();
        Record a = fixed("A", 0, 0, 0), b = fixed("B", 1000, 0, 0), c = fixed("C", 0, 0, 3000);
        for (Record* r : {&a, &b, &c}) r->words[24] = 10 * ONE;  // 0.5 a tick
        load({a, b, c});
    }
    static int32_t x() { return CAMERA_State.live.pos[0]; }
};

TEST_F(CameraBlendTest, BlendFinishesAtOne) {
    CAMERA_ApplyDef(0, 1);
    EXPECT_EQ(x(), 0);
    // The view is mixed with the factor before it advances: factor 0 leaves x at 0, then 32760
    // gives 499 and 65520 gives 999. The blend is over once the factor reaches 1, so exactly 1000
    // appears a call later.
    CAMERA_ApplyDef(1, 1);
    EXPECT_EQ(x(), 0);
    EXPECT_TRUE(CAMERA_State.blending);
    CAMERA_ApplyDef(1, 1);
    EXPECT_EQ(x(), 1000 * 32760 / 65536);
    CAMERA_ApplyDef(1, 1);
    EXPECT_EQ(x(), (1000LL * 65520) >> 16);
    EXPECT_FALSE(CAMERA_State.blending);
    CAMERA_ApplyDef(1, 1);
    EXPECT_EQ(x(), 1000);
    EXPECT_EQ(CAMERA_State.defInUse, 1);
    EXPECT_EQ(CAMERA_State.lastApplied, 1);
    EXPECT_EQ(CAMERA_State.blendSpeed, 10 * ONE);
}

TEST_F(CameraBlendTest, GoingBackReversesAndAThirdEndsTheBlend) {
    CAMERA_ApplyDef(0, 1);
    CAMERA_ApplyDef(1, 1);  // factor 0 -> 0.49988
    CAMERA_ApplyDef(0, 1);  // back: the weight of A is now 1 - 0.49988
    // A's weight is 65536 - 32760 = 32776, so x is 499. One more step of 32760 makes exactly
    // 65536, which ends the blend in this same call.
    EXPECT_EQ(x(), ((1000LL << 16) - (((1000LL << 16) * (65536 - 32760)) >> 16)) >> 16);
    EXPECT_EQ(CAMERA_State.defInUse, 0);
    EXPECT_FALSE(CAMERA_State.blending);  // 1 - 0.49988 plus one more step is 1.0
    CAMERA_ApplyDef(1, 1);
    EXPECT_EQ(CAMERA_State.blendFrom, 0);
    // Definition 2 is neither end of the running blend between 0 and 1, so the blend is dropped
    // and the view jumps to it.
    CAMERA_ApplyDef(2, 1);
    EXPECT_FALSE(CAMERA_State.blending);
    EXPECT_EQ(CAMERA_State.live.pos[2], 3000);
    EXPECT_EQ(CAMERA_State.defInUse, 2);
}

TEST_F(CameraBlendTest, NoBlendWithoutTheFlagsAndMissingIndexIgnored) {
    CAMERA_ApplyDef(0, 1);
    // This returns the working copy, and CAMERA_ApplyDef uses it as it stands while the index is
    // unchanged, so clearing the flags here takes effect.
    CameraDef* b = CAMERA_SelectDef(1);
    b->w[22] = 0, b->w[23] = 0;
    CAMERA_State.base.pos[0] = 0;
    CAMERA_ApplyDef(1, 1);
    EXPECT_FALSE(CAMERA_State.blending);
    const CameraView before = CAMERA_State.live;
    CAMERA_ApplyDef(9, 1);
    EXPECT_EQ(std::memcmp(&before, &CAMERA_State.live, sizeof before), 0);
}

TEST_F(CameraBlendTest, LerpAngleTakesTheShortWay) {
    // From 65000 to 1000 is 1536 through zero, so halfway is 65000 + 768, which wraps to 232. A
    // weight of 1 gives the first angle, 0 the second.
    EXPECT_EQ(CAMERA_LerpAngle(1000, 65000, ONE / 2), (65000 + 768) & 0xFFFF);
    EXPECT_EQ(CAMERA_LerpAngle(100, 300, ONE), 100);
    EXPECT_EQ(CAMERA_LerpAngle(100, 300, 0), 300);
}

class CameraPathTest : public CameraDefTest {
  protected:
    void SetUp() override {
        CameraDefTest::SetUp();
        // Named cameras 1 and 3.
        load({fixed("Pick1st", 100, 0, 0), fixed("Pick2nd", 300, 0, 0)});
    }
    static int32_t pathX() {
        int32_t p[3];
        CAMERA_Path(CAMPATH_POSITION, 0, 0, nullptr, p);
        return p[0];
    }
};

TEST_F(CameraPathTest, OneCameraHolds) {
    CAMERA_Path(CAMPATH_ADD, 1, 600, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {
        // Five steps of 200 go past the entry's 600, yet a sole entry stays and keeps its
        // position.
        CAMERA_Path(CAMPATH_STEP, 0, 200, nullptr, nullptr);
        EXPECT_EQ(pathX(), 100);
        EXPECT_EQ(CAMERA_PathLength(), 1);
    }
}

TEST_F(CameraPathTest, TwoCamerasBlendOverTheSecondsDuration) {
    CAMERA_Path(CAMPATH_ADD, 1, 0, nullptr, nullptr);
    CAMERA_Path(CAMPATH_ADD, 3, 100, nullptr, nullptr);
    CAMERA_Path(CAMPATH_STEP, 0, 25, nullptr, nullptr);
    EXPECT_EQ(pathX(), 150);
    CAMERA_Path(CAMPATH_STEP, 0, 50, nullptr, nullptr);
    EXPECT_EQ(pathX(), 200);
    CAMERA_Path(CAMPATH_STEP, 0, 60, nullptr, nullptr);
    EXPECT_EQ(pathX(), 300);
    EXPECT_EQ(CAMERA_PathLength(), 1);
    // While the path is on, evaluations take their target from it.
    CAMERA_ApplyDef(0, 1);
    EXPECT_EQ(CAMERA_State.live.pos[0], 300);
    // Definition 0 itself stands at x = 100, so the 300 came from the path and clearing it gives
    // 100 back.
    CAMERA_Path(CAMPATH_CLEAR, 0, 0, nullptr, nullptr);
    CAMERA_ApplyDef(0, 1);
    EXPECT_EQ(CAMERA_State.live.pos[0], 100);
}

TEST_F(CameraDefTest, TheLiveViewIsInWholeFieldUnitsAndSlowMovesKeepTheirFraction) {
    // High behind the plate, aimed level out over the field; x creeps towards 100 at a
    // quarter of a unit a tick.
    Record r = fixed("Bat0", 100, 120, -700);
    // Mode 1 looks at the fixed point of words 15 to 17; it is as high as the camera, 120, so the
    // pitch is 0.
    r.words[20] = r.words[21] = 1;
    r.words[15] = 0, r.words[16] = 120, r.words[17] = 300;
    r.words[57] = 2;
    r.words[25] = -100 * ONE, r.words[28] = 100 * ONE;  // any acceleration
    r.words[31] = -ONE / 4, r.words[34] = ONE / 4;
    load({r});
    CAMERA_ApplyDef(0, 1);
    const CameraView& live = CAMERA_State.live;
    EXPECT_EQ(live.pos[1], 120);
    EXPECT_EQ(live.pos[2], -700);
    EXPECT_EQ(live.pitch, 0);
    EXPECT_EQ(live.yaw, 0);
    EXPECT_EQ(CAMERA_State.base.pos[1], 120 * ONE);
    struct Step {
        int applies;
        int32_t x;
    };
    // Four ticks make one whole unit: the fraction is carried from frame to frame.
    for (const Step& s : {Step{3, 1}, Step{4, 2}, Step{400, 100}}) {
        // With the call above, 3 more make 4 x 0.25 = 1, the next 4 make 2, and 400 more would
        // reach 102 but stop at the target of 100.
        for (int i = 0; i < s.applies; ++i) CAMERA_ApplyDef(0, 1);
        EXPECT_EQ(live.pos[0], s.x) << s.applies;
        EXPECT_EQ(CAMERA_State.base.pos[0] >> 16, s.x) << s.applies;
    }
}

TEST_F(CameraPathTest, AtMostNineEntriesAndMissingNamesKeepTheirPlace) {
    for (int i = 0; i < 9; ++i) EXPECT_EQ(CAMERA_Path(CAMPATH_ADD, 1, 10, nullptr, nullptr), 1);
    EXPECT_EQ(CAMERA_Path(CAMPATH_ADD, 1, 10, nullptr, nullptr), 0);
    EXPECT_EQ(CAMERA_PathLength(), 9);
    CAMERA_Path(CAMPATH_CLEAR, 0, 0, nullptr, nullptr);
    EXPECT_EQ(CAMERA_PathLength(), 0);
    CAMERA_Path(CAMPATH_ADD, 2, 10, nullptr, nullptr);  // "pickoff1stb" has no definition
    CAMERA_Path(CAMPATH_STEP, 0, 5, nullptr, nullptr);
    // The entry without a definition still counts and is not removed by the step.
    EXPECT_EQ(CAMERA_PathLength(), 1);
}

TEST_F(CameraDefTest, SetDefRatesChangesTheWorkingCopyOnly) {
    load({fixed("Pick1st", 0, 0, 0)});
    CAMERA_State.currentId = 1;
    CAMERA_SetDefRates(3, 4);
    const CameraDef* d = CAMERA_WorkingDef();
    // Words 28 to 30 are the highest accelerations of the three axes, in 16.16 like the limits
    // they sit among; the loaded record keeps its 0.
    for (int k : {28, 29, 30}) EXPECT_EQ(d->w[k], 3 << 16);
    for (int k : {45, 46}) EXPECT_EQ(d->w[k], 4 << 16);
    EXPECT_EQ(CAMERA_GetDef(0)->w[28], 0);
}

}  // namespace
