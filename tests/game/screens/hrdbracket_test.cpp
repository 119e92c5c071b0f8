/*
 * Checks a home run tournament from its seeding through the later rounds to the save file,
 * together with the simulation that decides pairs nobody plays. Everything works on the global
 * HRD_setup: HRD_SetupRound lays out the first round and, called again once the scores are in,
 * moves the winners into the next. Simulations draw from next_draw, which hands out numbers
 * scripted by the test, until a test passes a null source to get the real generator. The fixture
 * resets the setup and the script for each test and restores the settings afterwards.
 */
#include "game/screens/hrdbracket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/league/league.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/hrdsim.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

// next_draw takes no arguments, so the script and the position in it are kept outside the fixture.
std::vector<int> played;
size_t drawn = 0;
int constant = -1;  // when set, every draw
int next_draw() {
    if (constant >= 0) return constant;
    if (drawn >= played.size()) {
        // Running out fails the test but still returns 32767, the draw the tests use for an out,
        // so the simulation can come to an end.
        ADD_FAILURE() << "the simulation drew more than the test played";
        return 32767;
    }
    return played[drawn++];
}

class Bracket : public SampleLeague {
  protected:
    void SetUp() override {
        SampleLeague::SetUp();
        MATCH_BindState();
        // Tests change the innings setting, so the whole block is copied here and put back in
        // TearDown.
        savedSettings = SETTINGS_block;
        HRD_ResetSetup();
        played.clear();
        drawn = 0;
        constant = -1;
        HRD_SetRandomSource(next_draw);
    }
    void TearDown() override {
        // Null brings back the real generator; otherwise next_draw would stay installed for
        // whatever runs next.
        HRD_SetRandomSource(nullptr);
        SETTINGS_block = savedSettings;
        SampleLeague::TearDown();
    }
    // Seeds are listed in bracket order, so elements 2k and 2k + 1 are the two entrants of pair k.
    std::vector<int> seeds(int n) const {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(HRD_setup.entrantSeeds[i]);
        return out;
    }
    // Pair 5, for example, writes scores[10] and scores[11]; -1 in these places means not played.
    void score(int pair, int first, int second) {
        HRD_setup.scores[2 * pair] = first;
        HRD_setup.scores[2 * pair + 1] = second;
    }
    // Entrant i gets the ratings through the free-agent records, which the league reads first.
    void rate(int entrant, int rating) {
        const int16_t id = PLAYER_GetIdAt(HRD_setup.entrantTeams[entrant], HRD_setup.entrantSlots[entrant]);
        // A failed assertion here returns from this helper only, and the test that called it goes
        // on.
        ASSERT_GE(id, 0);
        // The entrant's number doubles as the free-agent index, so rating two entrants never
        // overwrites one with the other.
        db().freeAgentIds[entrant] = id;
        PlayerRecord& r = db().freeAgentRecords[entrant];
        for (int32_t field : {18, 19, 20}) PLAYER_SetRecordField(&r, field, rating);
    }
    GameSettings savedSettings;
};

TEST_F(Bracket, TwelveEntrantsAreSeededWithTwoByesAndCompleteWithTheOtherFourPairs) {
    HRD_setup.kind = 0;
    HRD_SetupRound();
    EXPECT_EQ(HRD_RoundEntrants(), 12);
    EXPECT_EQ(seeds(12), (std::vector<int>{1, 4, 8, 9, 5, 12, 2, 3, 7, 10, 6, 11}));
    EXPECT_EQ(HRD_setup.changed, 1);
    // Pairs 0 and 3 hold seeds 1, 4 and 2, 3, who advance without playing. Index 6 lies past the
    // six pairs that twelve entrants make.
    const int playable[6] = {0, 1, 1, 0, 1, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(HRD_PairPlayable(k), playable[k]) << k;
    EXPECT_EQ(HRD_PairPlayable(6), 0);
    // The round must stay open after each of these three, as pair 5 is still unplayed.
    for (int k : {1, 2, 4}) {
        score(k, 3, 1);
        EXPECT_EQ(HRD_RoundComplete(), 0) << k;
    }
    score(5, 0, 2);
    EXPECT_EQ(HRD_RoundComplete(), 1);
    EXPECT_EQ(HRD_CheckRecord(reinterpret_cast<const uint8_t*>(&HRD_setup)), 1);
}

TEST_F(Bracket, SixteenEntrantsFollowTheirSeedingOrderAndLegendsComeFromTheirTeam) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        // Without the reset the second pass would call HRD_SetupRound on a bracket that is already
        // laid out.
        HRD_ResetSetup();
        HRD_setup.kind = static_cast<uint8_t>(kind);
        HRD_SetupRound();
        // The two seeds of each pair add up to 17: 1 and 16, 8 and 9, 4 and 13, and so on.
        EXPECT_EQ(seeds(16), (std::vector<int>{1, 16, 8, 9, 4, 13, 5, 12, 2, 15, 7, 10, 3, 14, 6, 11}));
        for (int k = 0; k < 8; ++k) EXPECT_EQ(HRD_PairPlayable(k), 1);
        if (kind == 2) {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(HRD_setup.entrantTeams[i], 36);
        }
    }
}

TEST_F(Bracket, SecondRoundTakesTheByesFirstThenTheWinnersWithTheLowerSeedLeading) {
    HRD_setup.kind = 0;
    HRD_SetupRound();
    // Pairs 1, 2, 4, 5 hold seeds (8, 9), (5, 12), (7, 10), (6, 11).
    score(1, 2, 5);  // 9 goes on
    score(2, 4, 1);  // 5
    score(4, 3, 3);  // a tie: the second entrant, 10
    score(5, 0, 1);  // 11
    // The winners come out as 9, 5, 10, 11. After the four byes they form the pairs (5, 9) and
    // (10, 11), the first of them turned round to put the lower seed in front.
    HRD_SetupRound();
    EXPECT_EQ(HRD_setup.round, 1);
    EXPECT_EQ(HRD_RoundEntrants(), 8);
    EXPECT_EQ(seeds(8), (std::vector<int>{1, 4, 2, 3, 5, 9, 10, 11}));
    // Scores left over from the first round would make the new pairs count as played.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(HRD_setup.scores[i], -1) << i;
    // Later pairs are reordered: a second entrant with the better seed moves up.
    score(0, 0, 1);  // 4
    score(1, 1, 0);  // 2
    score(2, 0, 1);  // 9
    score(3, 1, 0);  // 10
    HRD_SetupRound();
    EXPECT_EQ(seeds(4), (std::vector<int>{2, 4, 9, 10}));
    score(0, 1, 2);  // 4
    score(1, 2, 2);  // 10
    HRD_SetupRound();
    // Rounds count from 0, so 12, 8, 4 and 2 entrants are rounds 0 to 3.
    EXPECT_EQ(HRD_setup.round, 3);
    EXPECT_EQ(seeds(2), (std::vector<int>{4, 10}));
}

TEST_F(Bracket, ScorelessPairingEndsAfterTenInningsWithTheRandomBitsParticipant) {
    HRD_setup.kind = 1;
    HRD_SetupRound();
    SETTINGS_block.innings = 0;
    // Every swing an out: ten innings of 2 participants x 3 outs x (swing + distance), then
    // the bit. An odd last draw names participant 1, the pair's first entrant.
    for (int bit : {1, 0}) {
        SCOPED_TRACE(bit);
        // The second pass uses another pair, so its result is not mixed with the score the first
        // one left.
        const int pair = bit == 1 ? 0 : 1;
        constant = -1;
        played.assign(120, 32767);
        // 32767 is odd and gives the first entrant the 1-0; 32766 is even and gives it to the
        // second.
        played.push_back(32766 + bit);
        drawn = 0;
        HRD_SimulatePair(pair);
        EXPECT_EQ(drawn, played.size());
        EXPECT_EQ(HRD_setup.scores[2 * pair], bit);
        EXPECT_EQ(HRD_setup.scores[2 * pair + 1], 1 - bit);
    }
    // Two batters rated 0 on the real generator: every swing an out, 1-0 or 0-1.
    HRD_SetRandomSource(nullptr);
    rate(4, 0);
    rate(5, 0);
    HRD_SimulatePair(2);
    // A sum of 1 and a product of 0 together allow only 1-0 or 0-1.
    EXPECT_EQ(HRD_setup.scores[4] + HRD_setup.scores[5], 1);
    EXPECT_EQ(HRD_setup.scores[4] * HRD_setup.scores[5], 0);
}

TEST_F(Bracket, TiedPairingPlaysPastTheRoundsInningsAndScoresTheEntrantsCrossed) {
    HRD_setup.kind = 1;
    HRD_SetupRound();
    rate(0, 99);
    rate(1, 99);
    HRD_setup.length = 1;
    SETTINGS_block.innings = 0;  // one inning
    // Inning 1: a home run each (swing, distance). Inning 2: participant 0 (the second
    // entrant) hits again, participant 1 is out.
    played = {0, 0, 0, 0, 0, 0, 32767};
    HRD_SimulatePair(0);
    EXPECT_EQ(drawn, played.size());
    // Participant 0 is the second entrant, so his two home runs land in scores[1] and the first
    // entrant's single one in scores[0].
    EXPECT_EQ(HRD_setup.scores[0], 1);
    EXPECT_EQ(HRD_setup.scores[1], 2);
    EXPECT_EQ(HRD_PairWinner(0), 1);
    EXPECT_EQ(HRD_setup.teams[1], HRD_setup.entrantTeams[0]) << "the first entrant bats as participant 1";
    EXPECT_EQ(HRD_setup.pads[1], 255);
}

TEST_F(Bracket, SimulatingAllSkipsByesAndPlayedPairsAndCompletesTheRound) {
    HRD_setup.kind = 0;
    HRD_SetupRound();
    // This pair is already decided, and its 7 has to be there after the simulation.
    score(2, 7, 6);
    HRD_SetRandomSource(nullptr);
    HRD_SimulateAllPairs();
    EXPECT_EQ(HRD_RoundComplete(), 1);
    EXPECT_EQ(HRD_setup.scores[4], 7);
    for (int k : {0, 3}) EXPECT_EQ(HRD_setup.scores[2 * k], -1);
    // A simulated pair cannot end level, because a tie is played on or settled by the random bit.
    for (int k : {1, 4, 5}) EXPECT_NE(HRD_setup.scores[2 * k], HRD_setup.scores[2 * k + 1]);
}

TEST_F(Bracket, RecordCheckRefusesWhatTheBracketCannotIndexOrCompare) {
    HRD_setup.kind = 0;
    HRD_SetupRound();
    uint8_t record[sizeof(ContestSetup)];
    std::memcpy(record, &HRD_setup, sizeof record);
    ASSERT_EQ(HRD_CheckRecord(record), 1);
    const struct {
        size_t offset;
        int32_t bad, good;
        int bytes;
    } cases[] = {
        {20, 5, 4, 1}, {88, -2, -1, 4}, {148, -7, 0, 4}, {152, 2, 1, 1}, {167, 255, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        uint8_t copy[sizeof record];
        std::memcpy(copy, record, sizeof copy);
        // Copies the first `bytes` bytes of an int32_t, which are its low ones on a little-endian
        // machine; 255 thus fills a one-byte field with 0xFF.
        std::memcpy(copy + c.offset, &c.bad, c.bytes);
        EXPECT_EQ(HRD_CheckRecord(copy), 0);
        std::memcpy(copy + c.offset, &c.good, c.bytes);
        EXPECT_EQ(HRD_CheckRecord(copy), 1);
    }
}

TEST_F(Bracket, ABracketSavedMidRoundLoadsBackByteForByte) {
    test_heap_up();
    TempDir dir;
    SAVE_Init();
    SAVE_SetFolders(dir.path().c_str(), dir.path().c_str());
    // Saving and loading now use HRD_setup itself as the record, with HRD_CheckRecord to judge it.
    SAVE_BindTournamentRecord(reinterpret_cast<uint8_t*>(&HRD_setup), HRD_CheckRecord);
    HRD_setup.kind = 0;
    HRD_SetupRound();
    HRD_SetRandomSource(nullptr);
    HRD_SimulateAllPairs();
    HRD_SetupRound();
    // Only pair 1 of the second round is played, so the saved bracket holds both finished and open
    // pairs.
    HRD_SimulatePair(1);
    HRD_setup.userEntrants[3] = 1;
    ASSERT_EQ(HRD_setup.round, 1);
    const ContestSetup saved = HRD_setup;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_TOURNAMENT, 0, "Mid round"), SAVE_OK);
    // Clearing the setup means that the match below can only come from the loaded file.
    HRD_ResetSetup();
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_TOURNAMENT, 0), SAVE_OK);
    EXPECT_EQ(std::memcmp(&HRD_setup, &saved, sizeof saved), 0);
    EXPECT_EQ(HRD_PairPlayed(1), 1);
    EXPECT_EQ(HRD_PairPlayed(0), 0);
    SAVE_BindTournamentRecord(nullptr);
}

}  // namespace
