// The front-end model: loading at fixed places, stances, playback, camera and heading moves,
// posing, display modes, poses and the jersey text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/render/femodeldraw.h"
#include "tests/game/render/femodel_fixture.h"

namespace {

using femodeltest::Loaded;

// The fixture's position defaults to 2 and reaches CREATE_Player before FEMODEL_Init runs, so
// these values describe a load for that position. The totals come from the fixture's sequences: 1
// + 4 frames for 11 and 1 + 2 for 13.
TEST(FeModelLoad, FillsDefaultsAndEntersPoseTwoInModeOne) {
    Loaded l;
    ASSERT_EQ(l.ok, 1) << ANIM_LastError();
    FeModel* m = l.m();
    EXPECT_EQ(m->pose, 2);
    EXPECT_EQ(m->displayMode, 1);
    EXPECT_EQ(m->sequence, 13);
    EXPECT_STREQ(m->jerseyName, "A");
    EXPECT_EQ(FEMODEL_SequenceTotal(11), 5);
    EXPECT_EQ(FEMODEL_SequenceTotal(13), 3);
    EXPECT_EQ(m->camera.v[1], 288);
    EXPECT_EQ(m->camera.v[2], 1408);
    // Mode 1: nine parts, the short number and the even-length name parts closing the list.
    const int parts[] = {5, 15, 9, 14, 7, 13, 4, 10, 12};
    // The count is asserted, not just expected, so the loop never compares entries beyond the
    // built list.
    ASSERT_EQ(m->partCount, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m->parts[i], parts[i]) << i;
}

TEST(FeModelLoad, RefusesMalformedFilesAndKeepsNothing) {
    using animwriter::stripMesh;
    std::vector<uint8_t> truncated = femodeltest::modelFile();
    truncated.resize(48000);
    std::vector<uint8_t> badKeyTable = femodeltest::modelFile();
    // Each sequence's record takes 28 bytes here, so record 3 begins at 456 + 84 = 540 and the
    // bytes changed are 552 and 555, the two ends of a four-byte field.
    badKeyTable[456 + 28 * 3 + 12] = 0xFF;  // sequence 3's key-pointer array far outside
    badKeyTable[456 + 28 * 3 + 15] = 0x7F;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"truncated before the model table", truncated},
        {"key table outside the file", badKeyTable},
        {"a part of 123 vertices", femodeltest::modelFile({{4, stripMesh(0, 1, 123, 1, 0, 0, 3)}})},
        {"a face on slot 30", femodeltest::modelFile({{4, stripMesh(0, 1, 4, 1, 1, 0, 30)}})},
    };
    for (const auto& c : cases) {
        // Each case gets its own fixture, whose destructor calls FEMODEL_Free even when
        // FEMODEL_Init failed. Free must therefore cope with a load that kept nothing.
        Loaded l(c.file);
        EXPECT_EQ(l.ok, 0) << c.what;
        EXPECT_EQ(FEMODEL_State(), nullptr) << c.what;
        EXPECT_EQ(FEMODEL_Model(0), nullptr) << c.what;
    }
    // The accepting side of the vertex limit: 122 vertices load where 123 were refused above,
    // which also shows that the refusal was about the count and not the strip mesh itself.
    Loaded fits(femodeltest::modelFile({{4, stripMesh(0, 1, 122, 1, 0, 0, 3)}}));
    EXPECT_EQ(fits.ok, 1) << ANIM_LastError();
}

TEST(FeModelStance, NamesSkipTwelveAndTwentyFour) {
    // The file number is the stance number plus 1, plus 2 from stance 11 and plus 3 from stance
    // 22, so 10 gives 11, 11 gives 13 and 22 gives 25. Batting accepts 0 to 23 and pitching 0 to
    // 9; a number outside its kind's range yields null.
    const struct {
        int number, kind;
        const char* name;
    } cases[] = {
        {0, 0, "yB_CRS1.mot"},   {10, 0, "yB_CRS11.mot"}, {11, 0, "yB_CRS13.mot"}, {21, 0, "yB_CRS23.mot"},
        {22, 0, "yB_CRS25.mot"}, {23, 0, "yB_CRS26.mot"}, {0, 1, "yP_CRS1.mot"},   {9, 1, "yP_CRS10.mot"},
        {24, 0, nullptr},        {-1, 0, nullptr},        {10, 1, nullptr},        {-1, 1, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = FEMODEL_StanceName(c.number, c.kind);
        if (!c.name)
            EXPECT_EQ(got, nullptr) << c.number;
        else
            EXPECT_STREQ(got, c.name) << c.number;
    }
}

TEST(FeModelStance, LoadsTheNamedFileAndKeepsTheStanceOnABadNumber) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    // Only stance 11's file gets a length of its own: the name decides which one loads.
    animtest::files()["yB_CRS13.mot"] =
        animwriter::writeStance(animwriter::simpleSequence(femodeltest::joints, 1200, {0, 3}));
    // The replacement has to follow the construction of Loaded, which installs the whole file set.
    // The fixture's own file for stance 11 would give 12 frames, so the 9 expected next can only
    // come from the replaced one.
    ASSERT_EQ(FEMODEL_LoadStance(11, 0), 1) << ANIM_LastError();
    // A key of length code n spans 2 to the power n frames, so {0, 3} makes 1 + 8 = 9.
    EXPECT_EQ(FEMODEL_StanceSequence()->frames, 9);
    ASSERT_EQ(FEMODEL_LoadStance(23, 0), 1);
    EXPECT_EQ(FEMODEL_StanceSequence()->frames, 24);  // "yB_CRS26.mot": 24 one-frame keys
    // The pointer alone would not reveal a reload into the same storage, so the loop compares the
    // frame count as well.
    const AnimSequence* before = FEMODEL_StanceSequence();
    for (int bad : {24, -1, 99}) {
        EXPECT_EQ(FEMODEL_LoadStance(bad, 0), 0);
        EXPECT_EQ(FEMODEL_StanceSequence(), before);
        EXPECT_EQ(FEMODEL_StanceSequence()->frames, 24);
    }
    // The limit depends on the kind: 10 is a good batting stance but one past the last pitching
    // stance.
    EXPECT_EQ(FEMODEL_LoadStance(10, 1), 0);
    EXPECT_EQ(FEMODEL_LoadStance(9, 1), 1);
    EXPECT_EQ(FEMODEL_StanceSequence()->frames, 10);
}

TEST(FeModelPlayback, HeldPoseStopsOnItsLastFrame) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FEMODEL_SetPose(5);
    FeModel* m = l.m();
    EXPECT_EQ(m->sequence, 11);
    EXPECT_EQ(m->frame, 0);
    for (int i = 0; i < 3; ++i) FEMODEL_Animate(1);
    EXPECT_EQ(m->frame, 3);
    // The first single tick moves from frame 3 to the last frame, 4. The rest, however large, must
    // neither wrap to 0 nor run past the end.
    for (int ticks : {1, 1, 7, 500, 12345}) {
        FEMODEL_Animate(ticks);
        EXPECT_EQ(m->frame, 4) << ticks;
    }
    // The position counts 65536ths of a frame. The hold stops one unit short of 5 frames, at
    // 327679, whose whole part is still 4; a full 5 * 65536 would name a frame that doesn't exist.
    EXPECT_EQ(m->position, 5 * 65536 - 1);
}

TEST(FeModelPlayback, SwitchHitterChangesSidesEachCycle) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FeModel* m = l.m();
    FEMODEL_SetBattingSide(2);
    ASSERT_EQ(m->pose, 2);
    const int start = m->mirrored;
    // Sequence 13: three frames at one frame a tick.
    int flips = 0;
    int last = start;
    // Twelve ticks over a three-frame sequence make four cycles, so flips are due on ticks 3, 6, 9
    // and 12, each as the frame returns to 0.
    for (int tick = 1; tick <= 12; ++tick) {
        FEMODEL_Animate(1);
        if (m->mirrored != last) {
            ++flips;
            EXPECT_EQ(tick % 3, 0) << "flip between cycles, tick " << tick;
            EXPECT_EQ(m->frame, 0);
        }
        last = m->mirrored;
    }
    EXPECT_EQ(flips, 4);
    // A right-handed batter loops without changing sides.
    FEMODEL_SetBattingSide(0);
    last = m->mirrored;
    // Nine ticks make three cycles. The odd number matters: had each cycle changed sides, the
    // figure would end up mirrored the other way, while an even number would hide it.
    for (int tick = 0; tick < 9; ++tick) FEMODEL_Animate(1);
    EXPECT_EQ(m->mirrored, last);
}

TEST(FeModelCamera, MoveReachesItsTargetOnTheCallAfterSixtyOneTicks) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FeModel* m = l.m();
    FEMODEL_SetPose(5);  // to the close-up
    // Start and target are copied because the checks below need them after FEMODEL_Animate has
    // changed the model.
    const FeCamera target = m->cameraTarget;
    EXPECT_EQ(target.v[2], 512);
    const FeCamera start = m->cameraStart;
    // Each call eases by the progress from before its own ticks.
    EXPECT_EQ(FEMODEL_Animate(61), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->camera.v[i], start.v[i]) << i;
    EXPECT_EQ(m->heading, 0);
    EXPECT_EQ(FEMODEL_Animate(1), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->camera.v[i], target.v[i]) << i;
    EXPECT_EQ(m->heading, 512);
    // In single ticks the move is still under way after 60 of them.
    FEMODEL_SetPose(0);
    for (int call = 1; call <= 60; ++call) EXPECT_EQ(FEMODEL_Animate(1), 1) << call;
    EXPECT_GT(m->camera.v[2], 512);
    EXPECT_EQ(FEMODEL_Animate(1), 0);
}

TEST(FeModelCamera, EaseCurve) {
    const struct {
        // Both columns are fractions of 65536. The samples fit 2t² in the first half and 1 - 2(1 -
        // t)² in the second: a quarter gives 2/16 = 8192/65536, and three quarters gives 7/8 =
        // 57344/65536.
        int32_t t, e;
    } cases[] = {{0, 0}, {16384, 8192}, {32768, 32768}, {49152, 57344}, {65536, 65536}};
    for (const auto& c : cases) EXPECT_EQ(FEMODEL_Ease(c.t), c.e) << c.t;
}

TEST(FeModelCamera, HeightMovesTheStandingEye) {
    // The eye stays at 288 up to height 84 and then rises 7 for each unit: 90 gives 288 + 6 * 7 =
    // 330, and 96 gives 288 + 12 * 7 = 372.
    const struct { int32_t height, eye; } cases[] = {{72, 288}, {84, 288}, {90, 330}, {96, 372}};
    for (const auto& c : cases) {
        Loaded l;
        ASSERT_EQ(l.ok, 1);
        FEMODEL_SetBodySize(200, c.height);
        EXPECT_EQ(l.m()->cameraTarget.v[1], c.eye) << c.height;
        // One tick is enough to bring the camera to the new eye; a height change isn't spread over
        // the 61 ticks of a move.
        FEMODEL_Animate(1);
        EXPECT_EQ(l.m()->camera.v[1], c.eye) << c.height;
        // The close-up keeps its own eye; going back to the standing view takes the new one.
        FEMODEL_SetPose(5);
        FEMODEL_SetBodySize(200, c.height);
        EXPECT_NE(l.m()->cameraTarget.v[1], c.eye);
        FEMODEL_SetPose(0);
        EXPECT_EQ(l.m()->cameraTarget.v[1], c.eye) << c.height;
    }
}

TEST(FeModelPose, ReenteringChangesNothingAndPoseSevenIsIgnored) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FEMODEL_SetPose(0);
    // These 21 ticks fall short of the 61 a move takes, so any move begun by SetPose(0) is still
    // under way and restarting it would show in the comparison.
    for (int i = 0; i < 7; ++i) FEMODEL_Animate(3);
    FeModel before;
    // memcpy also carries over the padding bytes, which plain assignment needn't do; without them
    // the memcmp below could differ although no field changed.
    std::memcpy(&before, l.m(), sizeof before);
    for (int pose : {0, 7, 8, -1}) {
        FEMODEL_SetPose(pose);
        EXPECT_EQ(std::memcmp(&before, l.m(), sizeof before), 0) << pose;
    }
    FEMODEL_SetPose(6);
    EXPECT_EQ(l.m()->pose, 6);
    EXPECT_EQ(l.m()->headingEnd, 100);
}

TEST(FeModelPose, RootIsSetByEachKeyNotAdded) {
    // The lengths add up to 1 + 1 + 1 + 4 = 7 frames, so the loop over frames 0 to 6 crosses three
    // key boundaries and then steps through a long key.
    animwriter::Sequence s = animwriter::simpleSequence(femodeltest::joints, 1200, {0, 0, 0, 2});
    for (auto& k : s.keys) k.root[0] = 10;
    auto seqs = femodeltest::sequences();
    seqs[11] = s;
    Loaded l(femodeltest::modelFile({}, seqs));
    ASSERT_EQ(l.ok, 1) << ANIM_LastError();
    int16_t root[3], angles[ANIM_MAXJOINTS * 4];
    int previous = FEMODEL_NONE;
    for (int frame = 0; frame < 7; ++frame) {
        // The third and fourth arguments name the sequence and frame posed last, with FEMODEL_NONE
        // on the first call. A root of 10 is scaled by 32 to 320; if keys added their roots, the
        // second frame would already give -640.
        FEMODEL_Pose(11, frame, frame ? 11 : FEMODEL_NONE, previous, root, angles, FEMODEL_ONE, FEMODEL_ONE,
                     0, 0);
        previous = frame;
        EXPECT_EQ(root[0], -320) << frame;  // negated on an unmirrored figure
        EXPECT_EQ(root[1], 40 * 32) << frame;
    }
    FEMODEL_Pose(11, 6, FEMODEL_NONE, FEMODEL_NONE, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 1);
    EXPECT_EQ(root[0], 320);
}

TEST(FeModelPose, StepsIntoASpanFromTheLastCoveredFrame) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    // Sequence 11: key 0 then a key of four frames adding (64, -32, 16) to every joint.
    int16_t root[3], angles[ANIM_MAXJOINTS * 4];
    FEMODEL_Pose(11, 0, FEMODEL_NONE, FEMODEL_NONE, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 100);
    // The same buffers go back in with the frame they hold, here frame 0. Each of the key's four
    // frames adds a quarter of its change, 64 / 4 = 16 and -32 / 4 = -8, so frame 2 reads 132 and
    // -16 on joint 1.
    FEMODEL_Pose(11, 2, 11, 0, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 100 + 2 * 16);
    EXPECT_EQ(angles[4 * 1 + 1], -2 * 8);
    FEMODEL_Pose(11, 3, 11, 2, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 100 + 3 * 16);
    FEMODEL_Pose(11, 4, 11, 3, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 164);
    // Going back restarts from key 0; frames past the end are clamped.
    FEMODEL_Pose(11, 0, 11, 4, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 100);
    // Sequence 11 ends at frame 4, so frame 40 gives that frame's full sum, 100 + 64 = 164.
    FEMODEL_Pose(11, 40, 11, 0, root, angles, FEMODEL_ONE, FEMODEL_ONE, 0, 0);
    EXPECT_EQ(angles[4 * 1 + 0], 164);
}

TEST(FeModelPose, FieldsPickModeAndPose) {
    // Position normally decides the mode: 0 gives mode 0, 1 gives mode 2, and 2 and 5 give mode 1.
    // Fields 3 and 4 override it with mode 3 and field 6 with mode 1, as position 0 shows by
    // getting modes 0, 3 and 1 from different fields.
    const struct {
        int position, field, mode, pose;
    } cases[] = {
        {2, 0, 1, 0}, {0, 1, 0, 1}, {1, 2, 2, 0}, {5, 8, 1, 0}, {0, 3, 3, 2}, {4, 4, 3, 3},
        {1, 5, 2, 5}, {0, 6, 1, 6}, {3, 6, 1, 6}, {2, 7, 1, 4}, {0, 5, 0, 5},
    };
    for (const auto& c : cases) {
        Loaded l(femodeltest::modelFile(), c.position);
        ASSERT_EQ(l.ok, 1);
        FEMODEL_ShowForField(c.field, 0);
        EXPECT_EQ(l.m()->displayMode, c.mode) << c.position << "/" << c.field;
        EXPECT_EQ(l.m()->pose, c.pose) << c.position << "/" << c.field;
    }
}

TEST(FeModelParts, ModesBuildTheirListsAndSlots) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FeModel* m = l.m();
    // A two-digit number puts part 11 in the list where the short number had part 10.
    FEMODEL_SetUniformNumber(12);
    FEMODEL_SetJerseyName("Bo Abc");
    FEMODEL_SetSkinTone(4);
    FEMODEL_SetDisplayMode(0);
    const int catcher[] = {2, 15, 9, 14, 7, 13, 4, 11, 12};
    ASSERT_EQ(m->partCount, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m->parts[i], catcher[i]);
    EXPECT_EQ(m->slots[2], FECH_MASK);
    EXPECT_EQ(m->slots[23], FECH_LEGGUARD);
    // Skin choices lie in consecutive entries, so the tone is added to the first entry of the arms
    // and of the hands.
    EXPECT_EQ(m->slots[16], FECH_ARMS + 4);
    EXPECT_EQ(m->slots[19], FECH_HANDS + 4);
    FEMODEL_SetDisplayMode(3);
    ASSERT_EQ(m->partCount, 11);
    EXPECT_EQ(m->parts[10], 0);
    EXPECT_EQ(m->slots[15], FECH_HELM);
    EXPECT_EQ(m->slots[13], FECH_BATTINGGLOVE);
    EXPECT_EQ(m->slots[19], FECH_BATTINGGLOVE);
    FEMODEL_SetGlove(1);
    EXPECT_EQ(m->slots[13], FECH_BATTINGGLOVE);  // mode 3 keeps its batting glove
    // The glove chosen during mode 3 was remembered, and it appears once mode 1 fills the slots.
    FEMODEL_SetDisplayMode(1);
    EXPECT_EQ(m->slots[13], FECH_GLOVE2);
}

TEST(FeModelParts, JerseyLettersAndDigits) {
    const struct {
        const char* name;
        int number, mirrored;
        const char* letters;  // the eight slots, blank for "spac"
        int tensSlot25;       // slot 25 shows the tens (else the units)
    } cases[] = {
        {"Jo Abc", 7, 0, "  ABC   ", 1},        {"Jo Abc", 7, 1, "  CBA   ", 1},
        {"Jo Abcd", 23, 0, "  ABCD  ", 1},      {"Jo Abcd", 23, 1, "  DCBA  ", 0},
        {"Al Abcdefghij", 5, 0, "ABCDEFGH", 1},
    };
    for (const auto& c : cases) {
        Loaded l;
        ASSERT_EQ(l.ok, 1);
        FeModel* m = l.m();
        // Mode 3 must come first: it is the mode in which SetBattingSide changes the mirroring at
        // once, which the assertion below relies on.
        FEMODEL_SetDisplayMode(3);
        FEMODEL_SetJerseyName(c.name);
        FEMODEL_SetUniformNumber(c.number);
        FEMODEL_SetBattingSide(c.mirrored);
        FEMODEL_SetJerseyText();
        ASSERT_EQ(m->mirrored, c.mirrored);
        for (int i = 0; i < 8; ++i) {
            // Only the surname is shown, in capitals and cut to eight letters. Shorter ones start
            // at (8 - length) / 2 rounded down, so three and four letters both start at position
            // 2; mirroring reverses the letters within the same positions.
            const int want = c.letters[i] == ' ' ? FECH_BLANK : FECH_LETTERS + (c.letters[i] - 'A');
            EXPECT_EQ(m->slots[5 + i], want) << c.name << " " << c.mirrored << " position " << i;
        }
        // A single digit has a tens digit of 0, and its slots stay put when mirrored. With 23 the
        // mirrored figure swaps them: slot 25 takes the 3 and slot 24 the 2.
        const int tens = FECH_DIGITS + c.number / 10, units = FECH_DIGITS + c.number % 10;
        EXPECT_EQ(m->slots[25], c.tensSlot25 ? tens : units) << c.name;
        EXPECT_EQ(m->slots[24], c.tensSlot25 ? units : tens) << c.name;
    }
}

TEST(FeModelParts, ShortenName) {
    // The full name is used if it fits, then initial and surname ("R. Smith" is exactly 8), then
    // the surname alone; surnameOnly goes straight to the last. A separate Jr stays only if it
    // fits, so "Longname JR", 11 long, loses it at 8. Whatever is still too long is cut.
    const struct {
        const char* name;
        int max, surnameOnly;
        const char* out;
    } cases[] = {
        {"Al Bo", 8, 0, "Al Bo"},
        {"Robert Smith", 8, 0, "R. Smith"},
        {"Robert Smith", 20, 1, "Smith"},
        {"Robert Smithers", 8, 0, "Smithers"},
        {"Bob Smith Jr", 12, 1, "Smith Jr"},
        {"Bob Smith JR.", 12, 1, "Smith JR."},
        {"Bob Longname JR", 8, 1, "Longname"},
        {"Bob Longname Jr.", 8, 1, "Longname"},
        {"Bob Abcdefghijk", 8, 1, "Abcdefgh"},
        {"Abcdefghijk", 8, 1, "Abcdefgh"},
        {"Bob Smith   ", 8, 1, "Smith"},
        {"Bob Jrsmith", 8, 1, "Jrsmith"},
    };
    for (const auto& c : cases) {
        char out[64];
        FEMODEL_ShortenName(out, c.name, c.max, c.surnameOnly);
        EXPECT_STREQ(out, c.out) << c.name << " / " << c.max;
    }
}

TEST(FeModelParts, SingleSlotChoices) {
    Loaded l;
    ASSERT_EQ(l.ok, 1);
    FeModel* m = l.m();
    FEMODEL_SetPose(0);
    FEMODEL_SetDisplayMode(1);
    EXPECT_EQ(m->slots[4], FECH_HAT);
    EXPECT_EQ(m->slots[28], FECH_JERSEY);
    FEMODEL_SetThrowingHand(1);
    EXPECT_EQ(m->mirrored, 1);
    EXPECT_EQ(m->slots[4], FECH_HAT2);
    FEMODEL_SetPose(2);  // batting: helmet, mirrored by the batting side
    EXPECT_EQ(m->mirrored, 0);
    EXPECT_EQ(m->slots[4], FECH_HELMET);
    FEMODEL_SetBattingSide(1);
    EXPECT_EQ(m->mirrored, 0);  // only display mode 3 follows the batting side at once
    FEMODEL_SetDisplayMode(3);
    // Side 1 was already set above, so passing through 0 makes the next call a real change of
    // side.
    FEMODEL_SetBattingSide(0);
    FEMODEL_SetBattingSide(1);
    EXPECT_EQ(m->mirrored, 1);
    EXPECT_EQ(m->slots[4], FECH_HELMET2);
}

}  // namespace
