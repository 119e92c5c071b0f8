/*
 * Builds animation banks and skeletons in memory, damages copies of them, and checks what the
 * loader accepts, refuses and answers. The first tests hand bytes straight to the decoder and the
 * relocation routines. Later ones offer whole file sets through a file source, load the match data
 * and query it by sequence code. The loader's state and the pitcher globals outlive a test, so
 * tests free the data, remove their hooks and set contest and havePitcher back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/render/anim.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/support/animwriter.h"
#include "tests/support/tempdir.h"
#include "platform/files/hostfs.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

using namespace animwriter;

namespace {

// Holds the tables that a bank is relocated into. They have 200 entries, so a larger capacity is
// fit only for a bank that is refused before anything is written. With def set, the bank is read
// in the default bank's fixed layout.
struct Relocated {
    AnimSequence seqs[200];
    uint16_t totals[200];
    uint32_t count = 0;
    int load(const std::vector<uint8_t>& b, uint32_t capacity = 200, int def = 0) {
        return ANIM_RelocateBank(b.data(), static_cast<uint32_t>(b.size()), def, seqs, totals, capacity,
                                 &count);
    }
};

// Copying with memcpy allows any byte offset, aligned or not.
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void wr32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void wr16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

}  // namespace

// The values sit on both sides of each edge between code lengths: -4 and 3 end the shortest range,
// -5 and 4 begin the next, and so on up to the limits of 16 bits.
TEST(AnimBank, NibbleValuesRoundTripAtEveryCodeBoundary) {
    const std::vector<int16_t> values = {-4,   3,   0,     -5,   4,     -32,  31,     -33,   32, -256, 255,
                                         -257, 256, -2048, 2047, -2049, 2048, -32768, 32767, 5,  -1};
    const auto bytes = encodeValues(values);
    // One joint-less key holds 4 values; decode them in groups through a fake joint count.
    std::vector<int16_t> out(values.size() + 8, 0);
    // values.size() = 21 = 3 x 7 + ... decode as joints = (21 - 4) / 3 = 5 joints + 4 = 19, then 2 more
    ASSERT_EQ(ANIM_DecodeKey(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 5, out.data()), 1);
    // Five joints take 5 x 3 + 4 = 19 values. The last two are encoded but not read, so the
    // decoder also has to stop while data is left.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(out[i], values[i]) << i;
}

// Three nibbles and one nibble make four, so the second value shares a byte with the end of the
// first and no padding is needed.
TEST(AnimBank, ThreeNibbleValueThenOneNibbleValueFillTwoBytes) {
    const auto bytes = encodeValues({-200, 1});
    EXPECT_EQ(bytes.size(), 2u);
    EXPECT_EQ(bytes[0] & 15, 12);  // code of a three-nibble value comes first
    // The low nibble of a byte comes first, so the last value lies in the high one. It is stored
    // with 4 added: 1 becomes 5.
    EXPECT_EQ(bytes[1] >> 4, 1 + 4);
}

// With no joints a key still holds four values. One byte less cuts into the last of them, and the
// decoder must report failure instead of reading on.
TEST(AnimBank, DecoderStopsAtTheBlockEnd) {
    const auto bytes = encodeValues({-30000, 1, 2, 3});
    int16_t out[4];
    EXPECT_EQ(ANIM_DecodeKey(bytes.data(), static_cast<uint32_t>(bytes.size() - 1), 0, 0, out), 0);
    EXPECT_EQ(ANIM_DecodeKey(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0, out), 1);
}

TEST(AnimBank, FrameCountsAreTheSumOfKeySpans) {
    Sequence a = simpleSequence(20, 300, {0, 2, 3});
    Sequence b = simpleSequence(16, 450, {0});
    // Two events may share a frame; the second keeps its own id.
    b.events = {{0, 9}, {0, 3}};
    Relocated r;
    const auto bytes = writeBank({a, b});
    ASSERT_EQ(r.load(bytes), 1) << ANIM_LastError();
    ASSERT_EQ(r.count, 2u);
    EXPECT_EQ(r.totals[0], 13);  // 1 + 4 + 8
    EXPECT_EQ(r.totals[1], 1);
    EXPECT_EQ(r.seqs[1].joints, 16);
    EXPECT_EQ(r.seqs[1].rate, 450);
    EXPECT_EQ(ANIM_EventId(&r.seqs[1], 1), 3);
}

// Each case damages one thing in a copy of a good bank, and every refusal must leave the count at
// 0 and set a message with the loader's prefix.
TEST(AnimBank, InvalidBanksAreRefusedWithAMessage) {
    Sequence base = simpleSequence(20, 300, {0, 1});
    base.events = {{0, 1}, {2, 2}};
    const auto good = writeBank({base});
    // The places of the key tables, events and key data are read from the bank's own header, so
    // the cases still hit the right fields if the writer's layout moves.
    const uint32_t keyTables = rd32(good, 8), events = rd32(good, 12), keyData = rd32(good, 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t capacity;
    };
    std::vector<Case> cases;
    cases.push_back({"header only part", std::vector<uint8_t>(good.begin(), good.begin() + 12), 10});
    cases.push_back({"more sequences than the slot holds", good, 0});
    auto c = good;
    // The capacity is set to its maximum here, so only the size of the data can refuse this count.
    wr32(c, 0, 1000000);
    cases.push_back({"huge count", c, 0xFFFFFFFF});
    c = good;
    wr16(c, 22, 0);
    cases.push_back({"rate 0", c, 10});
    c = good;
    wr16(c, 20, 29);
    cases.push_back({"too many joints", c, 10});
    c = good;
    wr16(c, 26, 0);
    cases.push_back({"no keys", c, 10});
    c = good;
    wr16(c, 26, 60000);
    cases.push_back({"key table past the end", c, 10});
    c = good;
    // Added to the start of the key data in 32 bits, this wraps to 16 bytes before it, which a
    // plain test against the end would let through.
    wr32(c, keyTables, 0xFFFFFFF0u);
    cases.push_back({"key offset wraps", c, 10});
    c = good;
    // The second key's offset equals the length of the key data: the first place outside, with
    // nothing left to decode.
    wr32(c, keyTables + 4, static_cast<uint32_t>(good.size() - keyData));
    cases.push_back({"key at the end", c, 10});
    c = good;
    wr16(c, 44, 50000);
    cases.push_back({"event list past the end", c, 10});
    c = good;
    // The bank has 1 + 2 = 3 frames, so frame 2 is the last an event may name.
    wr16(c, events + 2, 40);
    cases.push_back({"event beyond the last frame", c, 10});
    c = good;
    wr16(c, events, 1);
    wr16(c, events + 2, 0);
    cases.push_back({"events out of order", c, 10});
    Sequence shifted = simpleSequence(20, 300, {2});
    cases.push_back({"first key spans more than a frame", writeBank({shifted}), 10});
    Sequence wide = simpleSequence(20, 300, {0, 15});
    cases.push_back({"span shift too large", writeBank({wide}), 10});
    // 1 + 16,384 + 16,384 = 32,769 frames: here the sum is too large, not a single shift.
    Sequence longOne = simpleSequence(20, 300, {0, 14, 14});
    cases.push_back({"too many frames", writeBank({longOne}), 10});
    auto cut = good;
    cut.resize(cut.size() - 3);
    cases.push_back({"key data cut short", cut, 10});
    for (const Case& k : cases) {
        Relocated r;
        EXPECT_EQ(r.load(k.bytes, k.capacity), 0) << k.what;
        EXPECT_EQ(r.count, 0u) << k.what;
        EXPECT_EQ(std::strncmp(ANIM_LastError(), "ANIM_LoadBank - ", 16), 0)
            << k.what << ": " << ANIM_LastError();
    }
    // The undamaged bank loads with room for exactly one sequence, so the refusals above come from
    // the damage.
    Relocated ok;
    EXPECT_EQ(ok.load(good, 1), 1) << ANIM_LastError();
}

TEST(AnimBank, DefaultBankUsesItsFixedPlaces) {
    Sequence s = simpleSequence(20, 600, {0, 1, 1});
    s.events = {{1, 4}};
    auto b = writeDefaultBank({s});
    wr32(b, 4, 999999);  // the header is not used for the default bank
    Relocated r;
    ASSERT_EQ(r.load(b, ANIM_DEFAULTSEQS, 1), 1) << ANIM_LastError();
    // The count is the default bank's full 167, although only one sequence was given to the
    // writer.
    EXPECT_EQ(r.count, 167u);
    EXPECT_EQ(r.totals[0], 5);
    EXPECT_EQ(r.seqs[0].eventFrames, ANIM_DEFAULT_EVENTS);
    // One byte less than the place where the key data begins.
    b.resize(ANIM_DEFAULT_KEYDATA - 1);
    EXPECT_EQ(r.load(b, ANIM_DEFAULTSEQS, 1), 0);
}

TEST(AnimBank, ModelDataIsCheckedAndRelocated) {
    auto b = writeModelData({chainSkeleton(16), chainSkeleton(20), chainSkeleton(20)});
    AnimSkeleton sk[3];
    ModelRecord m[ANIM_MODELS];
    ASSERT_EQ(ANIM_RelocateModels(b.data(), static_cast<uint32_t>(b.size()), sk, m), 1) << ANIM_LastError();
    EXPECT_EQ(sk[0].joints, 16);
    EXPECT_EQ(sk[1].parent[0], -1);
    // In a chain each joint hangs on the one before it, and the root has -1 as its parent.
    EXPECT_EQ(sk[1].parent[5], 4);
    EXPECT_EQ(sk[1].bone[5][1], 16);
    EXPECT_EQ(m[18].skeleton, 1);
    EXPECT_GE(m[18].word[0], 2900u);
    auto bad = b;
    wr32(bad, 20, 40);  // more joints than a figure holds
    EXPECT_EQ(ANIM_RelocateModels(bad.data(), static_cast<uint32_t>(bad.size()), sk, m), 0);
    bad = b;
    // Changes the word at byte 48 of the fourth 52-byte entry counted from byte 456, to an offset
    // far beyond the data.
    wr32(bad, 456 + 52 * 3 + 48, 0xFFFFF000u);
    EXPECT_EQ(ANIM_RelocateModels(bad.data(), static_cast<uint32_t>(bad.size()), sk, m), 0);
}

namespace {

// The hooks are plain functions without a context argument, so tests steer them and read their
// counts through these globals.
int contest = 0;
int pitcherA = 0, pitcherB = 42, havePitcher = 1, marks = 0, resets = 0;
int isContest() { return contest; }
int currentPitcher(int* a, int* b) {
    *a = pitcherA;
    *b = pitcherB;
    return havePitcher;
}
void markPitcher() { ++marks; }
void replayReset() { ++resets; }

ANIM_MatchHooks pitcherHooks() {
    ANIM_MatchHooks h{};
    h.isContest = isContest;
    h.currentPitcher = currentPitcher;
    h.markPitcher = markPitcher;
    h.replayReset = replayReset;
    return h;
}

}  // namespace

// The id is the first number times 100 plus the second, written with four digits: 5 and 0 give 500
// and "0500". In the contest 51 and 52 give bank 6 instead of 5152.
TEST(AnimBank, PitcherBankNames) {
    ANIM_MatchHooks h = pitcherHooks();
    ANIM_SetMatchHooks(&h);
    struct Case {
        int a, b, c;
        const char* name;
        int id;
    } cases[] = {{0, 42, 0, "zzp0042.mot", 42},
                 {10, 11, 0, "zzp1011.mot", 1011},
                 {5, 0, 0, "zzp0500.mot", 500},
                 {7, 9, 0, "zzp0709.mot", 709},
                 {51, 52, 1, "zzp0006.mot", 6}};
    for (const Case& k : cases) {
        pitcherA = k.a;
        pitcherB = k.b;
        contest = k.c;
        // Starts at -1, so an id that was never written would not pass as a real one.
        int id = -1;
        char name[32];
        ANIM_PitcherBankName(&id, name, sizeof name);
        EXPECT_STREQ(name, k.name);
        EXPECT_EQ(id, k.id);
    }
    contest = 0;
    ANIM_SetMatchHooks(nullptr);
}

// Loads a full match set with one known walk of 1 + 4 + 8 = 13 frames, then checks each query
// against values worked out from it.
TEST(AnimBank, MatchDataLoadsAndAnswersTheTimingQueries) {
    Sequence walk = simpleSequence(20, 300, {0, 2, 3});
    walk.travelX = 0;
    walk.travelZ = 400;
    walk.events = {{4, 7}, {9, 12}};
    animtest::Match m({walk});
    EXPECT_EQ(ANIM_GetLength(0), 13);
    EXPECT_EQ(ANIM_GetLength(0xE000), 13);  // codes 0, 14 and 15 read the default bank
    EXPECT_EQ(ANIM_GetLength(0xF000), 13);
    EXPECT_EQ(ANIM_GetSequence(0x1000), nullptr);  // no delivery bank yet
    EXPECT_EQ(ANIM_GetLength(0x2000), 13);
    EXPECT_EQ(ANIM_GetRate(0), 300);
    // The top four bits of a code choose the bank and the rest the sequence; this bank has no
    // second sequence.
    EXPECT_EQ(ANIM_GetSequence(0x2001), nullptr);
    EXPECT_EQ(ANIM_FindEventFrame(12, 0), 9);
    // An event that is not in the list also gives 0, so the answer alone does not tell it from an
    // event on frame 0.
    EXPECT_EQ(ANIM_FindEventFrame(99, 0), 0);
    EXPECT_EQ(ANIM_FindEventTicks(7, 0), 8);  // 4 x 600 / 300
    // ((13 x 600) / 300) x 1.5 = 39; a half tick rounds up.
    EXPECT_EQ(ANIM_FramesToTicks(0, 98304, 13), 39);
    // One frame lasts 600 / 300 = 2 ticks. The scale has 16 fraction bits, so 32,769 is just over
    // a half and the result just over 1.
    EXPECT_EQ(ANIM_FramesToTicks(0, 32768 + 1, 1), 1);
    int32_t x, z;
    ANIM_GetTravel(0, &x, &z);
    EXPECT_EQ(x, 0);
    // The stored travel of 400 comes back as 100, a quarter of it.
    EXPECT_EQ(z, 100);
    int32_t v[3];
    ANIM_ComputeTravel(0, 256, 131072, v, 0);  // a quarter turn, twice the size
    // 100 along z, doubled by the scale 131,072 (2.0), is 200; the quarter turn moves it to
    // negative x.
    EXPECT_EQ(v[0], -200);
    EXPECT_EQ(v[2], 0);
}

TEST(AnimBank, MissingFilesFailTheLoad) {
    auto f = animwriter::matchFiles();
    f.erase("yArgue.mot");
    animtest::useFiles(f);
    // The recorder must be in place before the load, so that the abort is counted and the loader
    // returns its failure value.
    animtest::AbortRecorder recorder;
    EXPECT_EQ(ANIM_LoadMatchData(), 0);
    EXPECT_EQ(animtest::aborts(), 1);
    EXPECT_NE(std::strstr(ANIM_LastError(), "yArgue.mot"), nullptr);
    ANIM_FreeAll();
}

TEST(AnimBank, ContestLoadsOnlyItsBanks) {
    ANIM_MatchHooks h = pitcherHooks();
    contest = 1;
    auto f = animwriter::matchFiles();
    f.erase("yB_PSOT1.mot");  // not needed in the contest
    animtest::useFiles(f);
    ANIM_SetMatchHooks(&h);
    EXPECT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
    EXPECT_NE(ANIM_GetSequence(0xC000), nullptr);
    // The bank is left out by choice and does not count as a failure: the load still returns 1
    // while its codes give null.
    EXPECT_EQ(ANIM_GetSequence(0x3000), nullptr);
    ANIM_FreeAll();
    contest = 0;
    ANIM_SetMatchHooks(nullptr);
}

TEST(AnimBank, DeliveryBankReloadsOnlyWhenThePitcherChanges) {
    ANIM_MatchHooks h = pitcherHooks();
    auto f = animwriter::matchFiles();
    f["zzp0042.mot"] = writeBank({simpleSequence(20, 600, {0, 1})});
    animtest::useFiles(f);
    ANIM_SetMatchHooks(&h);
    ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
    // Cleared after the match data is loaded, so that only the calls made by the pitcher loads
    // below are counted.
    marks = resets = 0;
    pitcherA = 0;
    pitcherB = 42;
    ASSERT_EQ(ANIM_LoadPitcherBank(1), 1) << ANIM_LastError();
    EXPECT_EQ(ANIM_LoadedPitcherBank(), 42);
    // Shifts 0 and 1 give 1 + 2 = 3 frames.
    EXPECT_EQ(ANIM_GetLength(0x1000), 3);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(resets, 1);
    // The same bank again: the pitcher is marked, nothing reloads, no replay reset.
    animtest::files()["zzp0042.mot"] = writeBank({simpleSequence(20, 600, {0, 3})});
    EXPECT_EQ(ANIM_LoadPitcherBank(1), 1);
    EXPECT_EQ(marks, 2);
    EXPECT_EQ(resets, 1);
    // Still 3: the replaced file would give 1 + 8 = 9 frames, so it was not read again.
    EXPECT_EQ(ANIM_GetLength(0x1000), 3);
    // A delivery bank larger than the block sized from the built-in list is refused.
    pitcherB = 6;
    // Two sequences of twelve keys each, to outgrow the block.
    std::vector<Sequence> many(2, simpleSequence(20, 600, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    animtest::files()["zzp0006.mot"] = writeBank(many);
    animtest::AbortRecorder recorder;
    EXPECT_EQ(ANIM_LoadPitcherBank(0), 0);
    EXPECT_EQ(animtest::aborts(), 1);
    EXPECT_NE(std::strstr(ANIM_LastError(), "larger"), nullptr) << ANIM_LastError();
    // Refused before anything changed: the loaded bank stays.
    EXPECT_EQ(ANIM_LoadedPitcherBank(), 42);
    EXPECT_EQ(ANIM_GetLength(0x1000), 3);
    // Without a current pitcher nothing happens.
    havePitcher = 0;
    EXPECT_EQ(ANIM_LoadPitcherBank(0), 0);
    // The third mark comes from the refused load, which marks the pitcher even though the bank
    // does not change. The call without a pitcher adds none.
    EXPECT_EQ(marks, 3);
    havePitcher = 1;
    ANIM_FreeAll();
    ANIM_SetMatchHooks(nullptr);
}

// Without a source of its own the loader reads through the runtime's file system.
TEST(AnimBank, LoadsThroughTheRuntimeFileSystem) {
    // The host drives are cleared before and after, so neither earlier mappings nor this test's
    // reach another test.
    MEM_startup();
    hostfs_cleardrives();
    ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    {
        TempDir dir;
        for (const auto& [name, bytes] : animwriter::matchFiles()) ASSERT_TRUE(dir.write(name, bytes));
        // Declared after the folder, so it is undone first: the process leaves the folder before
        // that is removed. The files are found by bare name in the current folder.
        ScopedCwd cwd(dir.path());
        ANIM_SetFileSource(nullptr);
        EXPECT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
        EXPECT_NE(ANIM_GetSequence(0x3000), nullptr);
        ANIM_FreeAll();
    }
    FILESYS_shutdown();
    FILE_closeall();
    hostfs_cleardrives();
}
