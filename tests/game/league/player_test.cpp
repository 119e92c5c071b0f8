/*
 * Checks how packed player attributes are read and written by field number, and what is built from
 * them: compact records, pitcher records, names, base statistics and body scales. Most tests fill
 * a zeroed attribute block through set(), build the result and compare it with worked values. The
 * file tests write a whole player image, load it through Loaded and look players up by id, with
 * full records first and shorter ones after them. Loaded data and the special model are global
 * state, so a test must put both back before it ends.
 */
#include "game/league/player.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/league_files.h"

using namespace league_files;

namespace {

PlayerAttributes blank() {
    PlayerAttributes a{};
    return a;
}

// The split selects one of several repeated statistics blocks. Fields below 100 are used without
// one.
void set(PlayerAttributes& a, int32_t field, int32_t value, uint32_t split = 0) {
    PLAYER_SetAttributeField(&a, field, value, split);
}

// Loads a file image for the duration of a test.
struct Loaded {
    // Owns the bytes for as long as they are loaded: the destructor clears the attribute data
    // before the vector itself is freed.
    explicit Loaded(Bytes b) : bytes(std::move(b)) {
        ok = PLAYER_SetAttributeData(bytes.data(), bytes.size());
    }
    ~Loaded() { PLAYER_ClearAttributeData(); }
    Bytes bytes;
    int ok;
};

TEST(PlayerAttributes, EveryStoredFieldKeepsItsOwnBits) {
    // Each field at its maximum, alone in a record, reads back and leaves all others at 0.
    for (int32_t field = 0; field <= 128; ++field) {
        // Picks a split other than 0 for the split fields, 10 from field 116 up and 3 for 100 to
        // 115, so that a wrong block offset shows up as well.
        const uint32_t split = field >= 116 ? 10 : field >= 100 ? 3 : 0;
        PlayerAttributes a = blank();
        set(a, field, -1, split);
        const int32_t got = PLAYER_GetAttributeField(&a, field, split);
        // These have no stored bits to read back: 14 is worked out from 13 and 11, while 23 and 57
        // read 0.
        if (field == 14 || field == 23 || field == 57) continue;
        // Writing -1 sets all bits of the field. Field 22 is signed and reads that as -1, hence
        // the lower limit.
        EXPECT_GT(got, field == 22 ? -2 : 0) << "field " << field;
        for (int32_t other = 0; other <= 128; ++other) {
            if (other == field || other == 14 || other == 7) continue;
            EXPECT_EQ(PLAYER_GetAttributeField(&a, other, split), 0)
                << "field " << field << " leaks into " << other;
        }
    }
}

TEST(PlayerAttributes, SpecialReadings) {
    PlayerAttributes a = blank();
    // field 7 exchanges the codes 2 and 3 on reading
    PLAYER_SetAttributeField(&a, 7, 2, 0);
    uint32_t word;
    std::memcpy(&word, a.bytes + 40, 4);
    // The exchange happens on writing too: the given 2 is stored as 3 in bits 9 to 11 and turned
    // back into 2 on reading.
    EXPECT_EQ((word >> 9) & 7u, 3u);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 7, 0), 2);
    // field 22 is signed
    set(a, 22, -2);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 22, 0), -2);
    set(a, 22, 1);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 22, 0), 1);
    // field 14 from 13 and 11
    set(a, 13, 70);
    set(a, 11, 2);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 14, 0), 30);
    set(a, 11, 3);
    // With field 13 still at 70, raising field 11 from 2 to 3 lowers the derived value by one.
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 14, 0), 29);
    // fields 23, 57 and above 128 read 0
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 23, 0), 0);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 129, 0), 0);
    // split bit 31 is ignored; split blocks sit where the layout puts them
    set(a, 105, 77, 4);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 105, 4 | 0x80000000u), 77);
    // Split 4 puts the field at byte 120, and it crosses into byte 121. 77 is 38 * 2 + 1, so the 1
    // sits in the top bit of byte 120 and 38 in the low six bits of byte 121.
    EXPECT_EQ(a.bytes[44 + 16 * 4 + 12] >> 7 | (a.bytes[44 + 16 * 4 + 13] & 0x3F) << 1, 77);
    set(a, 100, 200, 20);
    // This block counts from 104, not 44, so split 20 lands on byte 430. The low six bits of 200
    // are 8 and sit above two other bits; the remaining 3 goes into byte 431, giving 8 + 3 * 64.
    EXPECT_EQ(a.bytes[104 + 16 * 20 + 6] >> 2 | (a.bytes[104 + 16 * 20 + 7] & 0x3) << 6, 200);
    set(a, 122, 2047, 14);
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 122, 14), 2047);
    // 2047 fills all eleven bits, so the split next to it would show an overrun.
    EXPECT_EQ(PLAYER_GetAttributeField(&a, 122, 13), 0);
    set(a, 125, 201);
    EXPECT_EQ(a.bytes[316], 201);
}

TEST(PlayerRecord, PackingRules) {
    struct Case {
        int32_t attribute, value, field, expected;
    };
    const Case cases[] = {
        {6, 95, 3, 351}, {6, 180, 3, 180}, {6, 100, 3, 100}, {33, 9, 32, 4},   {33, 8, 32, 8},
        {7, 2, 5, 2},    {7, 3, 5, 3},     {5, 77, 4, 77},   {2, 1, 10, 1},    {0, 29, 29, 29},
        {22, -1, 17, 3}, {9, 15, 31, 15},  {4, 1, 14, 1},    {37, 99, 18, 99}, {42, 88, 50, 88},
    };
    // One attribute goes in and one record field comes out, under different numbers. Attribute 6
    // gains 256 below 100 (95 gives 351, 100 stays), attribute 33 turns 9 into 4, and the -1 of
    // attribute 22 is kept as the two bits 3.
    for (const Case& c : cases) {
        PlayerAttributes a = blank();
        set(a, c.attribute, c.value);
        PlayerRecord r;
        PLAYER_BuildRecord(&r, &a);
        EXPECT_EQ(PLAYER_GetRecordField(&r, c.field), c.expected) << "attribute " << c.attribute;
    }
    PlayerRecord r{};
    // These field numbers have no storage: a write is ignored and a read gives 0. The check after
    // the loop shows that none of the six words was touched.
    for (int32_t f : {9, 15, 33, 43}) {
        PLAYER_SetRecordField(&r, f, 5);
        EXPECT_EQ(PLAYER_GetRecordField(&r, f), 0);
    }
    EXPECT_EQ(r.w[0] | r.w[1] | r.w[2] | r.w[3] | r.w[4] | r.w[5], 0u);
    PLAYER_SetRecordField(&r, 4, 75);
    // Field 4 takes the top seven bits of the first word, so values up to 127 fit.
    EXPECT_EQ(r.w[0], 75u << 25);
    PLAYER_SetRecordField(&r, 29, 40);
    EXPECT_EQ(r.w[4], 40u << 15);
}

PlayerAttributes pitcher(std::initializer_list<std::pair<int32_t, int32_t>> candidates) {
    PlayerAttributes a = blank();
    for (auto [field, value] : candidates) set(a, field, value);
    return a;
}

TEST(PitcherRecord, ThreePitchesFillThreeSlots) {
    // kinds: 7 (field 77), 3 (81), 0 (79)
    PlayerAttributes a =
        pitcher({{77, 90}, {81, 70}, {79, 50}, {59, 11}, {58, 12}, {67, 21}, {66, 22}, {63, 31}, {62, 32}});
    PitcherRecord r;
    PLAYER_BuildPitcherRecord(&r, &a);
    EXPECT_EQ(r.mask, (1u << 0) | (1u << 3) | (1u << 7));
    // Slots are filled in ascending kind, not in the order given or by value: kinds 0, 3 and 7
    // take slots 0, 1 and 2.
    EXPECT_EQ(PLAYER_FindPitchSlot(&r, 0), 0);
    EXPECT_EQ(PLAYER_FindPitchSlot(&r, 3), 1);
    EXPECT_EQ(PLAYER_FindPitchSlot(&r, 7), 2);
    EXPECT_EQ(PLAYER_FindPitchSlot(&r, 4), -1);
    EXPECT_EQ(PLAYER_GetPitchValueA(&r, 7), 90);
    EXPECT_EQ(PLAYER_GetPitchValueB(&r, 7), 11);
    EXPECT_EQ(PLAYER_GetPitchValueC(&r, 7), 12);
    EXPECT_EQ(PLAYER_GetPitchValueB(&r, 3), 21);
    EXPECT_EQ(PLAYER_GetPitchValueC(&r, 0), 32);
    // A kind the pitcher does not have finds slot -1 and reads as 0.
    EXPECT_EQ(PLAYER_GetPitchValueA(&r, 4), 0);
    // fields by kind: 59 is kind 7, 62 kind 0, 63 kind 3
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 59), 90);
    // Pitcher fields have their own numbering. Attribute 59 was the 11 of kind 7, but pitcher
    // field 59 reads that kind's A value, 90. Fields from 83 read C and those from 91 read B.
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 62), 50);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 91), 11);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 83), 12);
    EXPECT_EQ(r.valueA[3], 0);
}

TEST(PitcherRecord, TopFourThenKindOrderAndTies) {
    // Five candidates; kinds 1 and 5 tie at 60 for the last place: the earlier kind (1) stays.
    PlayerAttributes a = pitcher({{77, 95}, {84, 80}, {81, 70}, {78, 60}, {82, 60}});
    PitcherRecord r;
    PLAYER_BuildPitcherRecord(&r, &a);
    // The four best values decide which kinds stay, and the kept ones are then laid out by kind.
    // That is why the 95 ends up in the last slot.
    EXPECT_EQ(r.mask, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7));
    const uint8_t expected[4] = {60, 80, 70, 95};  // kinds 1, 2, 3, 7
    EXPECT_EQ(std::memcmp(r.valueA, expected, 4), 0);
}

TEST(PitcherRecord, StaminaAndFlags) {
    struct Case {
        int32_t rating, byte;
    };
    // The numbers fit rating * 255 / 99 rounded down: 50 gives 128.8 and is kept as 128, 1 gives
    // 2.6 and is kept as 2.
    for (Case c : {Case{99, 255}, Case{50, 128}, Case{0, 0}, Case{1, 2}}) {
        PlayerAttributes a = blank();
        set(a, 76, c.rating);
        PitcherRecord r;
        PLAYER_BuildPitcherRecord(&r, &a);
        EXPECT_EQ(r.stamina, c.byte);
        EXPECT_EQ(PLAYER_GetPitcherField(&r, 51), c.byte);
        // Gives the rating back exactly. Truncating 128 * 99 / 255 = 49.7 would give 49 here.
        EXPECT_EQ(PLAYER_GetPitcherField(&r, 58), c.rating);
    }
    PlayerAttributes a = blank();
    set(a, 74, 4);
    set(a, 75, 5);
    set(a, 85, 1);
    set(a, 96, 1);
    set(a, 97, 1);
    set(a, 98, 45);
    set(a, 99, 9);
    PitcherRecord r;
    PLAYER_BuildPitcherRecord(&r, &a);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 67), 4);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 57), 5);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 68), 1);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 79), 1);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 69), 0);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 80), 1);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 81), 45);
    EXPECT_EQ(PLAYER_GetPitcherField(&r, 82), 9);
    // The record is declared without an initialiser, so the build has to write these zeros itself.
    EXPECT_EQ(r.word24 & 0x7Fu, 0u);
    EXPECT_EQ(r.flags16, 0u);
}

TEST(PitcherRecord, KindTables) {
    const int32_t expected[8] = {7, 1, 4, 0, 3, 5, 6, 2};
    // The three field ranges, each eight long, share one table of kinds.
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(PLAYER_FieldToPitchKind(59 + i), expected[i]);
        EXPECT_EQ(PLAYER_FieldToPitchKind(83 + i), expected[i]);
        EXPECT_EQ(PLAYER_FieldToPitchKind(91 + i), expected[i]);
    }
    // Field 67 lies just past the first range and falls back to kind 7. The order lookup below
    // does the same for index 8.
    EXPECT_EQ(PLAYER_FieldToPitchKind(67), 7);
    const int32_t order[8] = {7, 4, 3, 2, 0, 1, 6, 5};
    for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(PLAYER_PitchKindOrder(n), order[n]);
    EXPECT_EQ(PLAYER_PitchKindOrder(8), 7);
}

TEST(PlayerFile, RoundTripThroughTheWriter) {
    const std::vector<PlayerAttributes> players = sample_players();
    Loaded file(write_player_file(players, 369));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(PLAYER_FullRecordCount(), 369);
    // 368 and 369 lie on either side of the change from full to short records, and 824 is the last
    // id of the file.
    for (int32_t id : {0, 100, 368, 369, 500, 824}) {
        PlayerAttributes got{};
        const int32_t n = PLAYER_CopyAttributes(id, &got);
        EXPECT_EQ(n, id < 369 ? 488 : 220);
        // Compares the copied length only, since a short record carries just the first 220 bytes.
        EXPECT_EQ(std::memcmp(got.bytes, players[id].bytes, n), 0) << id;
        PlayerRecord built, base;
        PLAYER_BuildRecord(&built, &players[id]);
        // The record from the loaded file must equal one built straight from the source
        // attributes, for full and short players alike.
        PLAYER_GetBaseRecord(id, &base);
        EXPECT_EQ(std::memcmp(&built, &base, sizeof built), 0) << id;
    }
    PitcherRecord built, base;
    PLAYER_BuildPitcherRecord(&built, &players[5]);
    PLAYER_GetBasePitcherRecord(5, &base);
    EXPECT_EQ(std::memcmp(&built, &base, sizeof built), 0);
    EXPECT_EQ(PLAYER_GetKey(77), 77);
    // 830 lies beyond the last id of the file, and its key is not the id itself.
    EXPECT_EQ(PLAYER_GetKey(830), 831);
}

TEST(PlayerFile, MalformedFilesAreRefused) {
    // Too short even for the four-byte count at the start of the file.
    Bytes tiny = {1, 0};
    EXPECT_FALSE(PLAYER_SetAttributeData(tiny.data(), tiny.size()));
    Bytes good = write_player_file(sample_players(), 369);
    Bytes cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(PLAYER_SetAttributeData(cut.data(), cut.size()));
    Bytes many = good;
    // One more than the 825 players of the file. The count is compared with a limit as well as
    // with the file's length.
    const uint32_t n = 826;
    std::memcpy(many.data(), &n, 4);
    EXPECT_FALSE(PLAYER_SetAttributeData(many.data(), many.size()));
    // After the refusals nothing counts as loaded, and copying a player yields 0 bytes.
    EXPECT_FALSE(PLAYER_AttributesLoaded());
    PlayerAttributes out{};
    EXPECT_EQ(PLAYER_CopyAttributes(3, &out), 0);
}

TEST(PlayerFile, ShortRecordPitcherRecordIsCleared) {
    // Only ids 0..9 have full records; id 20 is a pitcher with a short record.
    Loaded file(write_player_file(sample_players(), 10));
    ASSERT_TRUE(file.ok);
    PitcherRecord r;
    // The filling makes a record that was cleared differ from one that was left alone.
    std::memset(&r, 0xAB, sizeof r);
    PLAYER_GetBasePitcherRecord(20, &r);
    const PitcherRecord zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
}

TEST(PlayerNames, Rules) {
    struct Case {
        const char* first;
        const char* last;
        int32_t key;
        const char* expected;
    };
    // A leading underscore drops the whole first name, one trailing underscore is cut from the
    // last name and no more, key 798 replaces the last name, and 16-letter names lose their last
    // letter. The longest result is 15 + 1 + 15 = 31 characters.
    const Case cases[] = {
        {"Abel", "Harrowby", 1, "Abel Harrowby"},
        {"_X", "Fallowby", 2, "Fallowby"},
        {"Jory", "Sallow_", 3, "Jory Sallow"},
        {"Jory", "Sallow__", 4, "Jory Sallow_"},
        {"Ivo", "Anything", 798, "Ivo Tamberlin"},
        {"ABCDEFGHIJKLMNOP", "QRSTUVWXYZABCDEF", 5, "ABCDEFGHIJKLMNO QRSTUVWXYZABCDE"},
    };
    std::vector<PlayerAttributes> players(PLAYER_BUILTIN_COUNT);
    for (size_t i = 0; i < std::size(cases); ++i) {
        PlayerAttributes& a = players[i];
        // Copies at most 16 bytes and no terminator, so a 16-letter name fills its field
        // completely and the reader has to bound it.
        std::memcpy(a.bytes, cases[i].first, strnlen(cases[i].first, 16));
        std::memcpy(a.bytes + 16, cases[i].last, strnlen(cases[i].last, 16));
        set(a, 20, cases[i].key);
    }
    Loaded file(write_player_file(players, 825));
    ASSERT_TRUE(file.ok);
    for (size_t i = 0; i < std::size(cases); ++i) {
        char out[40];
        std::memset(out, 0x55, sizeof out);
        // A second pass would lose another underscore if the first had cut the stored name.
        for (int pass = 0; pass < 2; ++pass) {  // the stored record is never changed
            const int32_t n = PLAYER_GetName(static_cast<int32_t>(i), out);
            EXPECT_STREQ(out, cases[i].expected);
            EXPECT_EQ(n, static_cast<int32_t>(std::strlen(cases[i].expected)));
            EXPECT_LT(n, 32);
        }
    }
}

TEST(BaseStatistics, CareerHomeRunsOfShortRecordsAndTheHitsRule) {
    std::vector<PlayerAttributes> players(PLAYER_BUILTIN_COUNT);
    // Id 400 is past the 369 full records, so this player's record is a short one.
    PlayerAttributes& p = players[400];
    set(p, 20, 404);
    set(p, 102, 100);
    set(p, 103, 30);
    set(p, 104, 5);
    set(p, 105, 50);
    PlayerAttributes& q = players[401];
    set(q, 20, 231);
    set(q, 102, 10);
    Loaded file(write_player_file(players, 369));
    ASSERT_TRUE(file.ok);
    BattingStats s;
    PLAYER_GetBaseBattingStats(400, &s, 1);
    // The 755 goes with key 404 and is not the 50 stored in field 105. The hits below are 100 + 30
    // + 5 from fields 102 to 104.
    EXPECT_EQ(STATS_GetBattingField(&s, 5, 0), 755);
    EXPECT_EQ(STATS_GetBattingField(&s, 17, 0), 135);  // home runs above 493 are not hits
    PLAYER_GetBaseBattingStats(401, &s, 0);
    EXPECT_EQ(STATS_GetBattingField(&s, 5, 0), 493);
    EXPECT_EQ(STATS_GetBattingField(&s, 17, 0), 10);
}

TEST(BaseStatistics, BattingAndPitchingFields) {
    PlayerAttributes a = blank();
    // Three splits get ranges shifted against each other, so a value read from the wrong field or
    // the wrong split gives another number.
    for (int32_t f = 100; f <= 114; ++f) {
        set(a, f, f - 90, 0);
        set(a, f, f - 95, 2);
        set(a, f, f - 98, 16);
    }
    set(a, 50, 300);
    set(a, 27, 41);
    set(a, 30, 42);
    set(a, 24, 43);
    set(a, 116, 12, 9);
    set(a, 118, 20, 9);
    set(a, 119, 27, 9);
    set(a, 125, 33);
    set(a, 128, 4000, 12);
    BattingStats b;
    PLAYER_BuildBaseBattingStats(&b, &a, 1);
    EXPECT_EQ(STATS_GetBattingField(&b, 0, 0), 10);
    // Batting fields do not run parallel to the attributes: 14 takes attribute 106, and 6 takes
    // attribute 107.
    EXPECT_EQ(STATS_GetBattingField(&b, 14, 0), 16);
    EXPECT_EQ(STATS_GetBattingField(&b, 6, 0), 17);
    EXPECT_EQ(STATS_GetBattingField(&b, 13, 0), 24);
    EXPECT_EQ(STATS_GetBattingField(&b, 1, 2), 6);
    EXPECT_EQ(STATS_GetBattingField(&b, 19, 0), 300);
    EXPECT_EQ(STATS_GetBattingField(&b, 30, 0), 41);
    EXPECT_EQ(STATS_GetBattingField(&b, 27, 0), 42);
    EXPECT_EQ(STATS_GetBattingField(&b, 33, 0), 43);
    PLAYER_BuildBaseBattingStats(&b, &a, 0);
    // The last argument decides whether the further splits are filled. With 0, split 2 stays empty
    // where it read 6 before.
    EXPECT_EQ(STATS_GetBattingField(&b, 1, 2), 0);

    PitchingStats p;
    PLAYER_BuildBasePitchingStats(&p, &a, 1);
    EXPECT_EQ(STATS_GetPitchingField(&p, 41, 9), 12);
    // A difference of two attributes: 27 from field 119 minus 20 from field 118.
    EXPECT_EQ(STATS_GetPitchingField(&p, 44, 9), 7);
    EXPECT_EQ(STATS_GetPitchingField(&p, 45, 11), 33);
    EXPECT_EQ(STATS_GetPitchingField(&p, 55, 12), 4000);
    EXPECT_EQ(STATS_GetPitchingField(&p, 1, 16), 3);
    EXPECT_EQ(STATS_GetPitchingField(&p, 9, 16), 0);  // never filled
    EXPECT_EQ(STATS_GetPitchingField(&p, 0, 15), 0);
}

TEST(BodyScale, FormulaAndSpecialModels) {
    PLAYER_SetSpecialModel(-1);
    int32_t sx, sy;
    // 69 and 175 are the reference build, at which both scales are 65536, or 1.0 in 16.16 fixed
    // point.
    PLAYER_ComputeBodyScale(&sx, &sy, 69, 175);
    EXPECT_EQ(sx, 65536);
    EXPECT_EQ(sy, 65536);  // t = 1.0, r = 0: 40960 + 24576
    PLAYER_ComputeBodyScale(&sx, &sy, 72, 200);
    // Width grows in proportion to the first measure: 72 * 65536 / 69 is 68385 after truncation.
    EXPECT_EQ(sx, 72 * 65536 / 69);
    EXPECT_GT(sy, sx);  // heavier than the reference build
    PLAYER_ComputeBodyScale(&sx, &sy, 72, 120);
    EXPECT_LT(sy, sx);
    PLAYER_ComputeBodyScale(&sx, &sy, 0, 200);  // no body: unit scales, no division by zero
    EXPECT_EQ(sx, 65536);
    struct Case {
        int32_t model, x, y;
    };
    // A special model replaces the formula with fixed scales, whatever the body. 26214 and 39321
    // are 0.4 and 0.6 of 65536.
    for (Case c : {Case{802, 26214, 39321}, Case{1000, 65536, 32768}, Case{1003, 32768, 45875}}) {
        PLAYER_SetSpecialModel(c.model);
        PLAYER_ComputeBodyScale(&sx, &sy, 72, 200);
        EXPECT_EQ(sx, c.x);
        EXPECT_EQ(sy, c.y);
    }
    // -1 means no special model. The setting is global and would otherwise carry over into later
    // calls.
    PLAYER_SetSpecialModel(-1);
}

}  // namespace
