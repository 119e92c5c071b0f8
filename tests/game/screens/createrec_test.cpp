/*
 * Checks how created players are stored, numbered, read back and deleted, against a sample league
 * in memory and a test install. Tests fill the shared CREATE_Fields array, store it, and then look
 * straight at the league block's records, ids and rosters; CREATE_ReadRecords carries the data the
 * other way. CREATE_PrepareDeletion has to run before a deletion and after the rosters are
 * arranged, because replacements come from the players then waiting in team 40. The last test
 * stands outside the fixture and ends a child process on purpose.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/screens/create.h"
#include "game/screens/createfld.h"
#include "game/screens/createrec.h"
#include "game/shell/datadirs.h"
#include "tests/game/league/league_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/uniformwriter.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"

namespace {

// The league block, the field array and the random generator are global, so SetUp puts them in a
// known state. That lets tests expect exact ids, with 825 as the first one given.
class CreatedRecords : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        test_heap_up();
        ASSERT_TRUE(dir_.write("inst/Data/keep.txt", std::vector<uint8_t>{1}));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        SampleLeague::start(files, match);
        SFX_SetCommandObserverForTest(&CreatedRecords::heard, this);
        CREATE_records = {};
        CREATE_SetDefaults();
        RAND_seed(1234);
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it is removed first; a later sound
        // would otherwise reach a destroyed test.
        SFX_SetCommandObserverForTest(nullptr, nullptr);
        CREATE_FreeFaces();
        SampleLeague::stop();
        ShellInstallTest::TearDown();
    }
    static void heard(void* self, int32_t command) {
        static_cast<CreatedRecords*>(self)->sounds.push_back(command);
    }

    LeagueBlock& db() { return *LEAGUE_GetBlock(); }
    static void set(int32_t f, int v) { CREATE_Fields[f].value = static_cast<uint16_t>(v); }
    // A new player of the name and position, saved as the screen saves one.
    void create(const char* name, int position = 2) {
        CREATE_SetDefaults();
        std::strcpy(CREATE_Fields[0].name, name);
        set(CF_POSITION, position);
        // The pair -1, -1 asks for a new player; a re-save passes the list slot and the id. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int k = 0; k < CREATE_CountPlayers(); ++k) out.emplace_back(PLAYER_GetCreatedName(k));
        return out;
    }
    // Gives -1 when the id is not in the list. Slots shift with each save and deletion, so look
    // the slot up again right before using it.
    int32_t slot_of(int32_t id) {
        for (int k = 0; k < LEAGUE_CREATED; ++k)
            if (db().createdIds[k] == id) return k;
        return -1;
    }
    int32_t roster_slot(int32_t team, int32_t id) {
        for (int s = 0; s < LEAGUE_ROSTER; ++s)
            if (db().rosters[team][s] == id) return s;
        return -1;
    }
    // The first slot of a team whose player plays the position.
    int32_t slot_with_position(int32_t team, int32_t position) {
        for (int s = 0; s < LEAGUE_ROSTER; ++s) {
            if (db().rosters[team][s] < 0) continue;
            PlayerRecord r;
            TEAM_GetPlayerRecord(team, s, &r);
            if (PLAYER_GetRecordField(&r, 10) == position) return s;
        }
        return -1;
    }
    // Signs created player id to the team in place of the player at the slot, who moves to team 40.
    void sign(int32_t id, int32_t team, int32_t slot) {
        // The swap keeps both teams at the same number of players. The id must already be in team
        // 40, as roster_slot gives -1 otherwise and that would go straight into the swap.
        TEAM_SwapRosterSlots(team, slot, LEAGUE_CREATED_TEAM, roster_slot(LEAGUE_CREATED_TEAM, id));
    }

    league_files::MemoryFiles files;
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    std::vector<int32_t> sounds;
};

// Ids count up from 825 while the list runs newest first, so after three saves slot 0 holds 825 +
// 2 = 827 and slot 2 holds 825. A re-save or deletion shifts slots but leaves the other players'
// ids alone.
TEST_F(CreatedRecords, NewestFirstWithTheLowestFreeIds) {
    create("Anna Ash");
    create("Bert Bell");
    create("Cleo Cole");
    EXPECT_EQ(names(), (std::vector<std::string>{"Cleo Cole", "Bert Bell", "Anna Ash"}));
    EXPECT_EQ(db().createdIds[0], 827);
    EXPECT_EQ(db().createdIds[1], 826);
    EXPECT_EQ(db().createdIds[2], 825);
    EXPECT_EQ(db().createdIds[3], -1);
    // New players wait in team 40 in the order made.
    EXPECT_EQ(db().rosters[LEAGUE_CREATED_TEAM][roster_slot(LEAGUE_CREATED_TEAM, 825) + 1], 826);

    // Saving A again moves him to the front and keeps his id.
    CREATE_ReadRecords(2);
    EXPECT_STREQ(CREATE_Fields[0].name, "Anna Ash");
    set(CF_JERSEY, 42);
    ASSERT_EQ(CREATE_StorePlayer(2, 825), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna Ash", "Cleo Cole", "Bert Bell"}));
    EXPECT_EQ(db().createdIds[0], 825);
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 7), 42);

    CREATE_PrepareDeletion();
    ASSERT_EQ(CREATE_DeletePlayer(slot_of(826)), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna Ash", "Cleo Cole"}));
    EXPECT_EQ(db().createdIds[2], -1);
    EXPECT_EQ(roster_slot(LEAGUE_CREATED_TEAM, 826), -1);
    // 825 and 827 are in use here, so the gap at 826 is filled before 828 is given out.
    create("Dora Dent");
    EXPECT_EQ(db().createdIds[0], 826);
}

TEST_F(CreatedRecords, AFullListRefusesANewPlayer) {
    // The loop uses up every free slot. Player A is pushed down once by each later save and ends
    // in slot LEAGUE_CREATED - 1, the 24 expected below.
    for (int k = 0; k < LEAGUE_CREATED; ++k) create(("Player " + std::string(1, char('A' + k))).c_str());
    EXPECT_EQ(CREATE_FreeSlots(), 0);
    std::strcpy(CREATE_Fields[0].name, "One More");
    EXPECT_EQ(CREATE_StorePlayer(-1, -1), 0);
    EXPECT_EQ(CREATE_FindName("One More"), -1);
    EXPECT_EQ(CREATE_FindName("Player A"), 24);
    EXPECT_EQ(CREATE_FindName("player a"), -1) << "names compare exactly";
}

// Enters kind 2 before kind 0 to show that the record drops the order of entry: pitches go by
// rising kind with the fastball last. Type and rating rows alternate, so the second pitch sits 2
// fields after the first. A type is its kind plus 1, and 0 means no pitch.
TEST_F(CreatedRecords, PitchesStoreInKindOrderWithTheirSpeeds) {
    CREATE_SetDefaults();
    std::strcpy(CREATE_Fields[0].name, "Pete Pitch");
    set(CF_POSITION, POS_P);
    set(CF_PITCH1, 3);  // kind 2
    set(CF_PITCHRATING1, 60);
    set(CF_PITCH1 + 2, 1);  // kind 0
    set(CF_PITCHRATING1 + 2, 80);
    set(CF_FASTBALL, 100);
    ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
    const PitcherRecord& p = db().createdPitchers[0];
    EXPECT_EQ(p.mask, 0x85);
    // The speed uses the rating after its cap at 99. In whole numbers 99 / 10 is 9, giving 89 + 9
    // = 98, where an uncapped 100 would give 99.
    const int fastball = 89 + 99 / 10;
    const uint8_t rating[3] = {80, 60, 99}, top[3] = {77 + 8, 74, uint8_t(fastball)},
                  low[3] = {83, 72, uint8_t(fastball - 3)};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(p.valueA[n], rating[n]) << n;
        EXPECT_EQ(p.valueC[n], top[n]) << n;
        EXPECT_EQ(p.valueB[n], low[n]) << n;
    }
    EXPECT_EQ(PLAYER_GetPitcherField(&p, 67), 1);

    // Read back: the fastball, then the other kinds in mask order; 99 reads as 100.
    CREATE_SetDefaults();
    CREATE_ReadRecords(0);
    EXPECT_EQ(CREATE_Fields[CF_FASTBALL].value, 100);
    EXPECT_EQ(CREATE_Fields[CF_PITCH1].value, 1);
    EXPECT_EQ(CREATE_Fields[CF_PITCHRATING1].value, 80);
    EXPECT_EQ(CREATE_Fields[CF_PITCH1 + 2].value, 3);
    EXPECT_EQ(CREATE_Fields[CF_PITCH1 + 4].value, 0);
}

// Stores one pitch of each type beside a fastball rated 50, whose speed is 89 + 50 / 10 = 94. Type
// 1 adds the tens of its rating: 77 + 5 = 82. Type 5 follows the fastball: 94 * 92 / 100 rounds
// down to 86, which gives 82 and 80.
TEST_F(CreatedRecords, KindSpeedsFollowTheRatingTensAndTheFastball) {
    struct Case {
        int type, rating, top, low;
    } cases[] = {
        {1, 50, 82, 80},
        {2, 55, 80, 78},
        {3, 90, 74, 72},
        {4, 70, 92, 89},
        {5, 40, 94 * 92 / 100 - 4, 94 * 92 / 100 - 6},
        {6, 20, 82, 79},
        {7, 100, 80, 78},
    };
    for (const Case& c : cases) {
        CREATE_SetDefaults();
        std::strcpy(CREATE_Fields[0].name, "Kind");
        set(CF_POSITION, POS_P);
        set(CF_FASTBALL, 50);  // F = 94
        set(CF_PITCH1, c.type);
        set(CF_PITCHRATING1, c.rating);
        ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
        const PitcherRecord& p = db().createdPitchers[0];
        // Type 5 sets bit 4, so its mask is 0x10 | 0x80 = 0x90. Bit 7 is the fastball, which comes
        // after the other pitch and so sits at index 1.
        EXPECT_EQ(p.mask, (1 << (c.type - 1)) | 0x80) << c.type;
        EXPECT_EQ(p.valueC[0], c.top) << c.type;
        EXPECT_EQ(p.valueB[0], c.low) << c.type;
        EXPECT_EQ(p.valueC[1], 94) << c.type;
        CREATE_PrepareDeletion();
        ASSERT_EQ(CREATE_DeletePlayer(0), 1);
    }
}

TEST_F(CreatedRecords, RatingsCapAt99AndReadBackAs100) {
    create("Max Power");
    set(CF_RATING1, 100);
    set(CF_RATING1 + 1, 95);
    ASSERT_EQ(CREATE_StorePlayer(0, 825), 1);
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 18), 99);
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 20), 95);
    CREATE_SetDefaults();
    CREATE_ReadRecords(0);
    EXPECT_EQ(CREATE_Fields[CF_RATING1].value, 100);
    EXPECT_EQ(CREATE_Fields[CF_RATING1 + 1].value, 95);
}

// The role sets a pitcher's stamina: 218 for role 0, 167 for both 1 and 2, 115 for 3. The catcher
// gets a pitcher record as well, with stamina 154 and no pitch bits.
TEST_F(CreatedRecords, StaminaByRole) {
    struct Case {
        int position, role;
        int stamina, mask, motion1, motion2;
    } cases[] = {
        {POS_C, 0, 154, 0, 63, 63},    {POS_P, 0, 218, 0x80, 47, 48},  // starter 85
        {POS_P, 1, 167, 0x80, 47, 48},                                 // relief 65
        {POS_P, 2, 167, 0x80, 47, 48}, {POS_P, 3, 115, 0x80, 47, 48},  // closer 45
    };
    for (const Case& c : cases) {
        CREATE_SetDefaults();
        std::strcpy(CREATE_Fields[0].name, "Stamina");
        set(CF_POSITION, c.position);
        set(CF_ROLE, c.role);
        ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
        const PitcherRecord& p = db().createdPitchers[0];
        EXPECT_EQ(p.stamina, c.stamina) << c.position << "/" << c.role;
        // The league keeps the same stamina in a second table, indexed through the player's id and
        // not his list slot, so a save has to write both.
        EXPECT_EQ(db().stamina[LEAGUE_PitcherIndex(db().createdIds[0])], c.stamina);
        EXPECT_EQ(p.mask, c.mask);
        EXPECT_EQ(PLAYER_GetPitcherField(&p, 81), c.motion1);
        EXPECT_EQ(PLAYER_GetPitcherField(&p, 82), c.motion2);
        CREATE_PrepareDeletion();
        ASSERT_EQ(CREATE_DeletePlayer(0), 1);
    }
}

TEST_F(CreatedRecords, FieldsRoundTripThroughTheRecords) {
    CREATE_SetDefaults();
    std::strcpy(CREATE_Fields[0].name, "Round Trip");
    const int values[CREATE_FIELDS] = {8,  31, 77, 235, 1,  2, 17, 0,  4, 3,  2, 16, 5, 10, 15,
                                       20, 25, 30, 35,  40, 2, 7,  50, 0, 50, 0, 50, 0, 50};
    for (int f = 0; f < CREATE_FIELDS; ++f) set(f, values[f]);
    ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
    // The record holds a stance code, not the field's index: 17 goes through CREATE_StanceCodes on
    // saving and has to come back as 17 on reading.
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 32), CREATE_StanceCodes[17]);
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 5), 4);
    // Zeroing the fields shows that the values compared below come from the record and are not
    // left over from before the save.
    for (int f = 0; f < CREATE_FIELDS; ++f) set(f, 0);
    CREATE_ReadRecords(0);
    for (int f = 0; f < 20; ++f) EXPECT_EQ(CREATE_Fields[f].value, values[f]) << "field " << f;
}

TEST_F(CreatedRecords, BirthDatesAreDrawnForNewPlayersOnly) {
    for (uint32_t seed : {1u, 2u, 77u, 4000u, 123456u}) {
        RAND_seed(seed);
        create("Born");
        const PlayerRecord& r = db().createdRecords[0];
        EXPECT_GE(PLAYER_GetRecordField(&r, 2), 70);
        EXPECT_LE(PLAYER_GetRecordField(&r, 2), 73);
        EXPECT_GE(PLAYER_GetRecordField(&r, 1), 1);
        EXPECT_LE(PLAYER_GetRecordField(&r, 1), 27);
        EXPECT_GE(PLAYER_GetRecordField(&r, 0), 1);
        EXPECT_LE(PLAYER_GetRecordField(&r, 0), 11);
        // This has to be a copy. r refers into the league block, which the re-save writes, so a
        // comparison through r would set the record against itself.
        const PlayerRecord before = r;
        ASSERT_EQ(CREATE_StorePlayer(0, db().createdIds[0]), 1);
        EXPECT_EQ(std::memcmp(&before, &db().createdRecords[0], sizeof before), 0)
            << "a re-save keeps the date";
        CREATE_PrepareDeletion();
        ASSERT_EQ(CREATE_DeletePlayer(0), 1);
    }
}

// A signed player is replaced by the man he displaced, one in team 40 just leaves, and one on a
// special team is refused. A single CREATE_PrepareDeletion serves all five calls, so the
// replacement list must stay right while slots shift under it.
TEST_F(CreatedRecords, DeletionKeepsEveryTeamWhole) {
    const int32_t team = 5;
    ASSERT_EQ(TEAM_GetRosterCount(LEAGUE_CREATED_TEAM), 0);
    create("Cal Catch", POS_C);    // 825
    create("Sam Second", 3);       // 826
    create("Pat Pitch", POS_P);    // 827
    create("Stu Special", POS_C);  // 828
    create("Tom Forty", 6);        // 829, stays in team 40
    const int32_t catcherSlot = slot_with_position(team, POS_C);
    const int32_t pitcherSlot = slot_with_position(team, POS_P);
    ASSERT_GE(catcherSlot, 0);
    ASSERT_GE(pitcherSlot, 0);
    const int16_t catcher = db().rosters[team][catcherSlot], pitcher = db().rosters[team][pitcherSlot];
    // After both swaps team 40 holds the catcher, 826, the pitcher, 828 and 829 in slots 0 to 4.
    // Deleting 826 then moves the pitcher from slot 2 to slot 1, where his own step must find him.
    sign(825, team, catcherSlot);
    sign(827, team, pitcherSlot);
    db().rosters[30][0] = 828;
    // Ids are given out again after a deletion, so a log entry still naming 825 could come to mean
    // another player. Deleting him puts LEAGUE_REMOVED_ID there.
    LEAGUE_GetBlock()->tradeLog[0].words[2] = 825;
    LEAGUE_GetBlock()->tradeLogCount = 1;
    CREATE_PrepareDeletion();

    struct Case {
        int32_t id;
        int expected;
        int32_t refusedOrAct;
    } steps[] = {
        {828, 0, CREATE_SOUND_REFUSED},  // on a special team
        {826, 1, CREATE_SOUND_ACT},      // in team 40: the later replacement slots move up
        {825, 1, CREATE_SOUND_ACT},      // the catcher he displaced comes back
        {827, 1, CREATE_SOUND_ACT},      // the pitcher comes back, from his new slot
        {829, 1, CREATE_SOUND_ACT},
    };
    for (const Case& c : steps) {
        sounds.clear();
        const int32_t before = CREATE_CountPlayers();
        EXPECT_EQ(CREATE_DeletePlayer(slot_of(c.id)), c.expected) << c.id;
        EXPECT_EQ(sounds, std::vector<int32_t>{c.refusedOrAct}) << c.id;
        EXPECT_EQ(CREATE_CountPlayers(), before - c.expected) << c.id;
    }
    EXPECT_EQ(db().rosters[team][catcherSlot], catcher);
    EXPECT_EQ(db().rosters[team][pitcherSlot], pitcher);
    // 828 began in slot 1 behind 829 and moves to slot 0 once 829 is gone.
    EXPECT_EQ(slot_of(828), 0);
    EXPECT_EQ(db().rosters[30][0], 828);
    EXPECT_EQ(LEAGUE_GetBlock()->tradeLog[0].words[2], LEAGUE_REMOVED_ID);
    for (int s = 0; s < LEAGUE_ROSTER; ++s) EXPECT_NE(db().rosters[LEAGUE_CREATED_TEAM][s], 825);
}

TEST_F(CreatedRecords, ReplacementFallsBackToAnotherFielder) {
    const int32_t team = 7;
    create("Sue Short", 4);  // 825, a shortstop
    const int32_t catcherSlot = slot_with_position(team, POS_C);
    const int32_t pitcherSlot = slot_with_position(team, POS_P);
    const int16_t catcher = db().rosters[team][catcherSlot];
    sign(825, team, catcherSlot);
    // A pitcher waits in team 40 too, ahead of the catcher; neither plays short.
    create("Pat Pitch", POS_P);  // 826
    sign(826, team, pitcherSlot);
    CREATE_PrepareDeletion();
    int32_t position = -1;
    // CREATE_TakeReplacement returns a slot of team 40 and writes the position of the man found
    // there. Nobody waiting plays position 4, so it prefers the other fielder, the catcher, to the
    // pitcher.
    EXPECT_EQ(db().rosters[LEAGUE_CREATED_TEAM][CREATE_TakeReplacement(1, 4, &position)], catcher);
    EXPECT_EQ(position, POS_C);
    // The check above used up the catcher's entry, so the list is built again for the real
    // deletion.
    CREATE_PrepareDeletion();
    ASSERT_EQ(CREATE_DeletePlayer(slot_of(825)), 1);
    EXPECT_EQ(db().rosters[team][catcherSlot], catcher) << "the fielder, not the pitcher";
}

TEST_F(CreatedRecords, ReplacementListTakesEachPairOnce) {
    int16_t* roster = LEAGUE_GetCreatedTeamRoster();
    const int32_t team = 3;
    const int32_t p = slot_with_position(team, POS_P), c = slot_with_position(team, POS_C);
    roster[0] = db().rosters[team][p];
    roster[1] = db().rosters[team][c];
    roster[2] = 900 - 75;  // a created id is no replacement
    // A first argument of 0 loads the list from team 40, so this call must follow the roster
    // writes; 1 takes an entry out. Once both entries are taken the answer is -1.
    CREATE_TakeReplacement(0, 0, nullptr);
    int32_t position = -1;
    EXPECT_EQ(CREATE_TakeReplacement(1, POS_C, &position), 1);
    EXPECT_EQ(position, POS_C);
    // Only the pitcher is left: the fallback for a fielder is the first pair, now at slot 0.
    EXPECT_EQ(CREATE_TakeReplacement(1, 6, &position), 0);
    EXPECT_EQ(position, POS_P);
    EXPECT_EQ(CREATE_TakeReplacement(1, POS_P, &position), -1);
}

TEST_F(CreatedRecords, PitcherLimitsBoundTheExchanges) {
    const int32_t team = 9;
    create("Nick Field", POS_C);  // 825
    sign(825, team, slot_with_position(team, POS_C));
    create("Pia Pitch", POS_P);  // 826
    sign(826, team, slot_with_position(team, POS_P));
    CREATE_CheckPitcherLimits(0, 0, 0);
    const int32_t add = TEAM_PitchersBelowMaximum(team), above = TEAM_PitchersAboveMinimum(team);
    // Like for like always passes and books nothing.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(CREATE_CheckPitcherLimits(825, 1, POS_C), 1);
    // A non-pitcher replaced by a pitcher uses an "add" and gives an "above".
    for (int k = 0; k < add; ++k) EXPECT_EQ(CREATE_CheckPitcherLimits(825, 1, POS_P), 1);
    EXPECT_EQ(CREATE_CheckPitcherLimits(825, 1, POS_P), 0);
    // Each pitcher brought in above raised the spare count by one. With add 2 and above 1, two
    // exchanges pass and a third fails; then 1 + 2 = 3 pass the other way and a fourth fails.
    for (int k = 0; k < above + add; ++k) EXPECT_EQ(CREATE_CheckPitcherLimits(826, 1, POS_C), 1);
    EXPECT_EQ(CREATE_CheckPitcherLimits(826, 1, POS_C), 0);
    // Reading the counters again starts over.
    CREATE_CheckPitcherLimits(0, 0, 0);
    // The checks book numbers without changing the roster, so a fresh count allows the exchange
    // again, unless the team was at its maximum from the start.
    EXPECT_EQ(CREATE_CheckPitcherLimits(825, 1, POS_P), add > 0 ? 1 : 0);
}

TEST_F(CreatedRecords, LeagueEditsLiveInTheFreeAgentTable) {
    const int32_t team = 2, slot = 3;
    const int32_t id = PLAYER_GetIdAt(team, slot);
    PlayerRecord builtIn;
    TEAM_GetPlayerRecord(team, slot, &builtIn);
    db().freeAgentIds[0] = 700;
    db().freeAgentIds[1] = 701;
    CREATE_records = {true, team, slot, id};
    // With -1 no created slot is read; the fields come from the league player that CREATE_records
    // names by team, slot and id.
    CREATE_ReadRecords(-1);
    set(CF_RATING1, 5);
    ASSERT_EQ(CREATE_StoreLeaguePlayer(), 1);
    EXPECT_EQ(db().freeAgentIds[2], id) << "the first free entry";
    EXPECT_EQ(LEAGUE_FreeAgentIndex(id), 2);
    EXPECT_EQ(CREATE_CountPlayers(), 0) << "no created player";
    EXPECT_EQ(SampleLeague::field(team, slot, 18), 5);
    // A second store writes the same entry.
    set(CF_RATING1, 10);
    ASSERT_EQ(CREATE_StoreLeaguePlayer(), 1);
    EXPECT_EQ(db().freeAgentIds[3], -1);
    EXPECT_EQ(SampleLeague::field(team, slot, 18), 10);

    CREATE_RestoreLeaguePlayer();
    EXPECT_EQ(LEAGUE_FreeAgentIndex(id), -1);
    EXPECT_EQ(db().freeAgentIds[1], 701);
    EXPECT_EQ(db().freeAgentIds[2], -1);
    EXPECT_EQ(SampleLeague::field(team, slot, 18), PLAYER_GetRecordField(&builtIn, 18));
}

TEST_F(CreatedRecords, FaceFilesRoundTripAndBadOnesGiveNoFace) {
    const std::vector<uint8_t> face = uniformwriter::createdFace(0x83E0);
    auto* block = static_cast<uint8_t*>(MEM_alloc("face", CREATE_FACEBYTES, 0));
    std::memcpy(block, face.data(), face.size());
    CREATE_HoldFace(block);
    create("Face Man");
    EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 12), 1);
    EXPECT_EQ(dir_.read("inst/Data/face825.shp"), face) << "numbered with the player's id";
    CREATE_FreeFaces();
    CREATE_ReadRecords(0);
    ASSERT_NE(CREATE_HeldFace(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(CREATE_HeldFace(), CREATE_HeldFace() + CREATE_FACEBYTES), face);

    // wrongSize and wrongType keep the right length but change one byte, at 4 and at 0. The other
    // bad files are one byte long, one byte short and empty, so length alone does not decide.
    std::vector<uint8_t> wrongSize = face, wrongType = face, longer = face;
    wrongSize[4] = 64;
    wrongType[0] = 0x78;
    longer.push_back(0);
    const std::vector<uint8_t> bad[] = {
        std::vector<uint8_t>(face.begin(), face.end() - 1), longer, wrongSize, wrongType, {}};
    for (const auto& bytes : bad) {
        ASSERT_TRUE(dir_.write("inst/Data/face825.shp", bytes));
        CREATE_ReadRecords(0);
        // On the first pass the good face is still held, so the read must drop it and not merely
        // fail to load a new one.
        EXPECT_EQ(CREATE_HeldFace(), nullptr) << bytes.size();
        EXPECT_EQ(CREATE_Player.face, nullptr);
        EXPECT_EQ(PLAYER_GetRecordField(&db().createdRecords[0], 12), 1) << "the record is left as it is";
    }
}

TEST_F(CreatedRecords, ListCreatedPlayersFillsTeam40InListOrder) {
    create("One");
    create("Two");
    int16_t* roster = LEAGUE_GetCreatedTeamRoster();
    // The roster starts out at odds with the list: a league player in front, a gap, and 826
    // further back. The call rewrites every slot, so the 17 is lost too.
    roster[0] = 17;
    roster[1] = -1;
    roster[5] = 826;
    CREATE_ListCreatedPlayers();
    EXPECT_EQ(roster[0], 826);
    EXPECT_EQ(roster[1], 825);
    for (int s = 2; s < LEAGUE_ROSTER; ++s) EXPECT_EQ(roster[s], -1) << s;
}

// Accepts only a normal exit with a nonzero status. A child killed by a signal fails WIFEXITED, so
// a crash does not pass for the wanted exit.
bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// The first block leaves at most 8 bytes, so asking for 64 has to end the process. If that call
// returned, exit(0) would follow and failed would reject it. The heap is set up inside the
// statement because this test has no fixture.
TEST(CreateArenaDeathTest, OverflowEndsWithAFailure) {
    EXPECT_EXIT(
        {
            test_heap_up();
            CREATE_ArenaCreate();
            CREATE_ArenaAlloc(CREATE_ARENASIZE - 8);
            CREATE_ArenaAlloc(64);
            std::exit(0);
        },
        failed, "no room for 64 bytes");
}

}  // namespace
