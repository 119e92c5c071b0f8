/*
 * Drives the season standings screen through a scripted driver and also calls its ranking and
 * formatting functions directly. Screen tests queue clicks and check steps first and call run()
 * last, which queues the leaving click and plays the queue in order, so a check sees the effect of
 * the clicks queued before it and of none after. Standings go into the shared season record before
 * the screen runs, and results are read back from the named layout elements and from the screen's
 * state. The ranking tests use no driver, but must prepare the standings before ranking a group.
 */
#include "game/screens/standings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/playoffseason.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"

namespace {

// Sound id the column test counts: one for a press that moves the columns, none for a press at
// either end.
constexpr int kChange = 1006;

FeElement* named(const std::string& name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str()); }
std::string text_of(FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }
// Cells are addressed by column first and then row. A missing grid gives an empty string, so the
// check fails with a message instead of crashing, but row and column are not range checked.
std::string cell(const char* grid, int row, int column) {
    FeElement* g = named(grid);
    return g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : "";
}
std::string team_text(int team) { return LANG_FrontEndTexts[LANG_TeamTextId8(team)]; }

void set_standing(int team, int wins, int losses, int scored = 0, int allowed = 0) {
    playoffseason::set_standing(LEAGUE_GetSeasonRecord(), team, wins, losses, scored, allowed);
}

// League 0: West with two tied leaders at 10-5 and a club 1.5 games behind, a Central leader at
// 12-3 and an East where nobody has played.
void race() {
    // Games behind is half of the difference in wins plus the difference in losses. Club 2 at 9-7
    // against 10-5 gives (1 + 2) / 2 = 1.5.
    set_standing(0, 10, 5, 61, 40);
    set_standing(1, 10, 5);
    set_standing(2, 9, 7);
    set_standing(4, 12, 3);
    set_standing(5, 5, 0);
}

class Standings : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before the season record is touched.
        if (HasFatalFailure()) return;
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        seasonlayout::SeasonFixture f;
        f.days = {{{0, 1}}};
        seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f);
    }
    // Call this last in a test: BACK goes to the end of the queue and closes the screen after the
    // earlier steps. Leaving must lead to the season hub.
    void run() {
        driver.click("BACK");
        driver.run(SEASONSCR_StandingsScreen);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONHUB);
    }
    screendriver::Driver driver;
};

TEST_F(Standings, BeforeTheFirstGameEveryClubIsLevel) {
    driver.then([] {
        const StandingsState* s = SEASONSCR_Standings();
        EXPECT_EQ(s->league, 0);
        EXPECT_EQ(s->division, 0);
        for (int row = 1; row <= 4; ++row) {
            // Column 2 holds games behind, column 3 the winning percentage. No games played must
            // give .000 and not a division by zero.
            EXPECT_EQ(cell("DG1", row, 2), "0") << row;
            EXPECT_EQ(cell("DG1", row, 3), ".000") << row;
            EXPECT_EQ(cell("DG1", row, 9), "0.00") << row;
            EXPECT_EQ(cell("DG1", row, 10), "0-0") << row;
        }
        EXPECT_EQ(text_of(named("TEAM1")), team_text(0));
        EXPECT_EQ(text_of(named("TEAM4")), team_text(3));
        // Text 772 is what an unused club line shows. The matching grid row holds a single space,
        // not an empty string.
        EXPECT_EQ(text_of(named("TEAM5")), LANG_FrontEndTexts[772]) << "West has four clubs";
        EXPECT_EQ(cell("DG1", 5, 0), " ");
        EXPECT_EQ(text_of(named("STAT0")), "W");
        EXPECT_EQ(text_of(named("LEAGUE")), LANG_FrontEndTexts[441]);
        // Every club is level: the first four of the West take the wild cards.
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(cell("WCGRID", r, 0), team_text(r)) << r;
            EXPECT_EQ(cell("WCGRID", r, 1), "-") << r;
        }
        FeElement* logo = named("LEAGUELOGO");
        ASSERT_NE(logo, nullptr);
        // Exactly four characters are taken from the tag, so the comparison needs no terminator
        // after them.
        EXPECT_EQ(std::string(logo->tag, 4), "ameL");
        EXPECT_NE(logo->shape, nullptr);
    });
    driver.click("TEAMRIGHT");
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Standings()->league, 1);
        // The other league's West has five clubs, 14 to 18, so the fifth line is now in use.
        EXPECT_EQ(text_of(named("TEAM5")), team_text(18));
        EXPECT_EQ(std::string(named("LEAGUELOGO")->tag, 4), "natL");
        EXPECT_NE(named("LEAGUELOGO")->shape, nullptr);
        EXPECT_EQ(text_of(named("LEAGUE")), LANG_FrontEndTexts[442]);
    });
    run();
}

TEST_F(Standings, GamesBehindAndTheWildCardRace) {
    race();
    driver.then([] {
        EXPECT_EQ(text_of(named("TEAM1")), team_text(0));
        EXPECT_EQ(text_of(named("TEAM2")), team_text(1)) << "tied leaders in club order";
        EXPECT_EQ(text_of(named("TEAM3")), team_text(2));
        EXPECT_EQ(cell("DG1", 1, 2), "0");
        EXPECT_EQ(cell("DG1", 2, 2), "0");
        EXPECT_EQ(cell("DG1", 3, 2), "1.5");
        EXPECT_EQ(cell("DG1", 4, 2), "2.5") << "0-0 against 10-5";
        // 10 / 15 is .6667, so the percentage is cut off and not rounded.
        EXPECT_EQ(cell("DG1", 1, 3), ".666");
        EXPECT_EQ(cell("DG1", 1, 4), "61");
        EXPECT_EQ(cell("DG1", 1, 5), "40");
        // Both tied leaders race for the wild card; the sole Central leader does not, its 5-0
        // club does. Ties go West, Central, East.
        const int clubs[4] = {0, 1, 5, 2};
        const char* behind[4] = {"-", "-", "-", "1.5"};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(cell("WCGRID", r, 0), team_text(clubs[r])) << r;
            EXPECT_EQ(cell("WCGRID", r, 1), behind[r]) << r;
        }
    });
    driver.click("CENTRAL");
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Standings()->division, 1);
        EXPECT_EQ(text_of(named("TEAM1")), team_text(4));
        // The order follows wins minus losses, +9 against +5, so the 1.000 club stays second. Its
        // distance is (7 - 3) / 2 = 2 games.
        EXPECT_EQ(text_of(named("TEAM2")), team_text(5)) << "5-0 is 4 half games behind 12-3";
        EXPECT_EQ(cell("DG1", 2, 3), "1.000");
        EXPECT_EQ(cell("DG1", 2, 2), "2");
    });
    run();
}

TEST_F(Standings, UserClubOpensItsDivisionInYellow) {
    race();
    LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS] = 2;
    // Club 2 belongs to the West and club 13 to the East. The screen is expected to open on
    // division 2, the East, whose five clubs have not played and so stand in club order with 13
    // last.
    LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS + 1] = 13;
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Standings()->league, 0);
        EXPECT_EQ(SEASONSCR_Standings()->division, 2);
        EXPECT_EQ(text_of(named("TEAM5")), team_text(13));
        // The mask drops the top byte, so only the low 24 colour bits are compared.
        EXPECT_EQ(named("TEAM5")->colour & 0xFFFFFF, 0xFFFF00u);
        EXPECT_EQ(named("TEAM4")->colour & 0xFFFFFF, 0xFFFFFFu);
    });
    run();
}

TEST_F(Standings, ColumnArrowsStopAtTheEnds) {
    driver.click("INFOLEFT");
    driver.then([this] {
        EXPECT_EQ(SEASONSCR_Standings()->firstColumn, 0);
        EXPECT_FALSE(driver.heard(kChange));
    });
    // One press more than there are steps: the fourteenth must neither move the columns nor add a
    // sound. From first column 13 the five headings cover columns 13 to 17.
    for (int k = 0; k < 14; ++k) driver.click("INFORIGHT");
    driver.then([this] {
        EXPECT_EQ(SEASONSCR_Standings()->firstColumn, 13);
        EXPECT_EQ(text_of(named("STAT0")), "ALC");
        EXPECT_EQ(text_of(named("STAT4")), "NLE");
        int changes = 0;
        for (int s : driver.sounds()) changes += s == kChange;
        EXPECT_EQ(changes, 13);
        EXPECT_EQ(named("DG1")->grid->firstColumn, 13);
    });
    run();
}

TEST(StandingsText, GamesBehindAndEarnedRunAverage) {
    struct Behind {
        int half;
        const char* text;
    };
    // The input counts half games: 3 gives 1.5, while an even count such as 20 is written without
    // a fraction.
    for (const Behind& c : {Behind{0, "0"}, Behind{1, "0.5"}, Behind{3, "1.5"}, Behind{20, "10"}}) {
        char out[16];
        SEASONSCR_FormatGamesBehind(out, c.half);
        EXPECT_STREQ(out, c.text) << c.half;
    }
    struct Era {
        int earnedRuns, outs;
        const char* text;
    };
    // The average is earned runs times 27 over outs, with fewer decimals as it grows: 1 x 27 / 12
    // is 2.25, 37 x 27 / 81 is 12.3 and 35 x 27 / 9 is 105. Zero outs give 0.00.
    for (const Era& c : {Era{0, 0, "0.00"}, Era{2, 27, "2.00"}, Era{1, 12, "2.25"}, Era{37, 81, "12.3"},
                         Era{35, 9, "105"}}) {
        char out[16];
        SEASONSCR_FormatEra(out, c.earnedRuns, c.outs);
        EXPECT_STREQ(out, c.text) << c.earnedRuns << "/" << c.outs;
    }
}

// Ranks a zeroed season record without running the screen. The record is shared by the whole
// program, so its bytes are saved first and put back afterwards, or later tests would see these
// standings.
class StandingsRanks : public ::testing::Test {
  protected:
    void SetUp() override {
        saved.assign(LEAGUE_GetSeasonRecord(), LEAGUE_GetSeasonRecord() + LEAGUE_SEASON_RECORD_SIZE);
        std::memset(LEAGUE_GetSeasonRecord(), 0, LEAGUE_SEASON_RECORD_SIZE);
    }
    void TearDown() override { std::memcpy(LEAGUE_GetSeasonRecord(), saved.data(), saved.size()); }
    std::vector<uint8_t> saved;
};

TEST_F(StandingsRanks, DivisionTiesGoToTheHigherPercentageThenTheEarlierClub) {
    set_standing(14, 6, 4);   // +2, .600
    set_standing(15, 3, 1);   // +2, .750
    set_standing(16, 12, 8);  // +4
    set_standing(17, 6, 4);   // +2, .600
    SEASONSCR_PrepareStandings();
    SEASONSCR_RankDivision(3);
    // Group 3 is the second league's West, clubs 14 to 18. Rows stay in club order and carry their
    // place in the rank field; a row with team -1 ends the group.
    const StandingsRow* g = SEASONSCR_Standings()->groups[3];
    EXPECT_EQ(g[2].rank, 1);
    EXPECT_EQ(g[1].rank, 2);
    EXPECT_EQ(g[0].rank, 3);
    EXPECT_EQ(g[3].rank, 4);
    EXPECT_EQ(g[4].rank, 5);
    EXPECT_EQ(g[5].team, -1);
    // Counted in half games: club 18 at 0-0 against 12-8 gives 12 - 8 = 4, which is two games.
    EXPECT_EQ(g[4].gamesBehind, 4);
}

TEST_F(StandingsRanks, WildCardLeaderStandsAtZeroAndOnlyFourRanksAreGiven) {
    race();
    SEASONSCR_PrepareStandings();
    SEASONSCR_RankWildCard(0);
    int ranked = 0;
    for (int d = 0; d < 3; ++d)
        for (const StandingsRow* r = SEASONSCR_Standings()->groups[d]; r->team >= 0; ++r) {
            ranked += r->wildCardRank > 0;
            if (r->team == 4) {
                EXPECT_FALSE(r->candidate) << "the only leader of its division";
            }
            if (r->team == 0 || r->team == 1) {
                // Sharing the division lead keeps a club in the wild card race, so both West
                // leaders are candidates and neither is behind.
                EXPECT_TRUE(r->candidate);
                EXPECT_EQ(r->wildCardBehind, 0);
            }
        }
    EXPECT_EQ(ranked, 4);
}

}  // namespace
