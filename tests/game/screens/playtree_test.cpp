/*
 * Checks how a play-off record is turned into a tree of positions, and the screen that shows it.
 * The helpers write straight into the record's packed words, PLAYOFF_TreePositions reads them, and
 * the result is compared as plain lists of teams and wins. SetUp lays out the same bracket of
 * eight teams for each test. In the last test the steps are queued on the driver first and happen
 * once the screen runs.
 */
#include "game/screens/playtree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/screens/playoff.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/playhublayout.h"
#include "tests/support/screendriver.h"

namespace {

constexpr int8_t kTeams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
constexpr int8_t kNobody[8] = {0, 0, 0, 0, 0, 0, 0, 0};

PlayoffState* state() { return PLAYOFF_State(PLAYOFF_Record()); }
uint32_t& word(int slot) { return state()->games[slot].word0; }
// Game `game` of a series starting at `first` won by team A (or B).
void win_game(int first, int game, bool byA) {
    // Team A's score starts at bit 15 and team B's at bit 22, so a win for A is 4 to 1. The bits
    // are only ORed in: a second call for the other side would leave 4 | 1 = 5 in both fields.
    word(first + game) |= PLAYOFF_GAME_PLAYED | (byA ? 4u << 15 | 1u << 22 : 1u << 15 | 4u << 22);
}
void set_teams(int slot, int a, int b) {
    // Two six-bit team numbers share the low twelve bits; the rest of the word, results included,
    // stays as it was.
    word(slot) =
        (word(slot) & ~0xFFFu) | static_cast<uint32_t>(a & 0x3F) | static_cast<uint32_t>(b & 0x3F) << 6;
}
void set_round(int round) {
    state()->control = (state()->control & ~(3u << 11)) | static_cast<uint32_t>(round) << 11;
}

std::vector<int> teams_of(const PlayoffTreePosition* p) {
    std::vector<int> out;
    for (int k = 0; k < PLAYOFF_TREE_POSITIONS; ++k) out.push_back(p[k].team);
    return out;
}
std::vector<int> wins_of(const PlayoffTreePosition* p) {
    std::vector<int> out;
    for (int k = 0; k < PLAYOFF_TREE_POSITIONS; ++k) out.push_back(p[k].wins);
    return out;
}

class SeriesTree : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        playhublayout::bracket(kTeams, kNobody);  // preset 3: best of 5, 7, 7
    }
    screendriver::Driver driver;
};

TEST_F(SeriesTree, PositionsShowSeriesWinsAndFeedDecidedWinnersForward) {
    PlayoffTreePosition p[PLAYOFF_TREE_POSITIONS];
    PLAYOFF_TreePositions(p);
    EXPECT_EQ(teams_of(p), (std::vector<int>{10, 5, 3, 11, 21, 25, 28, 14, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(wins_of(p), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1}));

    // First-round series start at slots 0, 5, 10 and 15, and team A is the second of each pair, so
    // these wins land at index 1.
    for (int g = 0; g < 3; ++g) win_game(0, g, true);  // series 0: team A (5) takes it 3-0
    win_game(5, 0, false);                             // series 1: team B (3) leads 1-0
    win_game(15, 0, true);
    win_game(15, 1, false);
    PLAYOFF_TreePositions(p);
    EXPECT_EQ(teams_of(p), (std::vector<int>{10, 5, 3, 11, 21, 25, 28, 14, 5, -1, -1, -1, -1, -1}));
    EXPECT_EQ(wins_of(p), (std::vector<int>{0, 3, 1, 0, 0, 0, 1, 1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(SeriesTree, LaterPairsKeepEachWinnerOnTheLineItsSeriesFeeds) {
    for (int s = 0; s < 4; ++s)
        for (int g = 0; g < 3; ++g) win_game(5 * s, g, s % 2 == 0);  // winners 5, 3, 25, 28
    set_round(1);
    // Semi-final 0 came out with series 1's winner on series 0's line: the tree swaps it back.
    for (int g = 0; g < 7; ++g) {
        // Team 5 is A here, which would put it on the second line of the pair, yet series 0 feeds
        // the first. 28 and 25 already match their lines.
        set_teams(20 + g, 5, 3);
        set_teams(27 + g, 28, 25);
    }
    win_game(20, 0, true);
    PlayoffTreePosition p[PLAYOFF_TREE_POSITIONS];
    PLAYOFF_TreePositions(p);
    const std::vector<int> teams = teams_of(p), wins = wins_of(p);
    EXPECT_EQ(std::vector<int>(teams.begin() + 8, teams.end()), (std::vector<int>{5, 3, 25, 28, -1, -1}));
    EXPECT_EQ(std::vector<int>(wins.begin() + 8, wins.end()), (std::vector<int>{1, 0, 0, 0, -1, -1}));
}

TEST_F(SeriesTree, ScreenShowsKnownPositionsAndForwardReturnsToTheHub) {
    for (int g = 0; g < 3; ++g) win_game(0, g, false);  // 10 takes series 0
    driver.then([] {
        auto named = [](const std::string& n) { return FELAYOUT_FindByName(FELAYOUT_Root(), n.c_str()); };
        EXPECT_NE(named("TEAMGROUP1")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_STREQ(named("TEAMNAME1")->text, LANG_FrontEndTexts[LANG_TeamNameTextId(10)]);
        EXPECT_EQ(named("TEAMNAME1")->flags & FEFLAG_ENABLED, 0u) << "names take no input";
        EXPECT_STREQ(named("SCORE1")->text, "3");
        EXPECT_EQ(named("LOGO2")->state, 5);
        // Element names count from 1, so group 9 is position 8: its team is known, but its wins
        // are -1, which hides the score. Position 9 has no team, so group 10 is hidden as a whole.
        EXPECT_NE(named("TEAMGROUP9")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(named("SCORE9")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(named("TEAMGROUP10")->flags & FEFLAG_VISIBLE, 0u);
    });
    driver.click("FORWARD");
    driver.run(PLAYOFF_TreeScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PLAYOFFHUB);
}

}  // namespace
