/*
 * Plays scripted clicks on the club selection screen and then inspects the season record that its
 * forward button builds. A test queues clicks and checks on the driver, and they take effect only
 * once run is called with the screen's routine; expectations after run look at the next screen,
 * the record, the budgets and the count of open files. The season options and settings are globals
 * the screen reads, so they must be set before run. Three plain tests call the season length, rank
 * compaction and division name helpers directly.
 */
#include "game/screens/teamfacts.h"
#include "game/screens/teamselect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/screendriver.h"
#include "tolm/cmn/maths.h"

namespace {

// Sound ids to compare with those the driver recorded; 1008 is expected when a club already chosen
// is clicked again.
constexpr int kButton = 1007, kRefused = 1008, kPanel = 1014;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// A name missing from the layout counts as not visible, so a false result does not prove that the
// element exists.
bool visible(const char* name) {
    return named(name) != nullptr && (named(name)->flags & FEFLAG_VISIBLE) != 0;
}

class TeamSelect : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the rest relies on its work.
        if (HasFatalFailure()) return;
        for (auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        GameSettings* s = SETTINGS_Get();
        s->statMode = s->gameMode = 1;
        s->seasonSetup288 = 0;
        SCREEN_runner.seasonOption1 = 0;  // 15 games
        SCREEN_runner.seasonOption2 = 1;
        SCREEN_runner.seasonInnings = 2;
        SCREEN_runner.seasonOption7 = 0;  // no draft
        SCREEN_StartFlowAt(FLOW_SEASON, 1);
        // Starts from the saved state, so that a later unsaved state can only come from what the
        // test ran.
        SAVE_MarkSaved();
        // A fixed seed keeps the random draws the same from run to run.
        RAND_seed(99);
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    // Shows the club before `team` and steps onto it with the right arrow, then chooses it.
    void choose_by_arrow(int team) {
        // Stepping back one club wraps around: 17 gives 16, and 0 gives 29. The assignment is a
        // queued step because it has to happen between the clicks before and after it, not while
        // the script is being written.
        driver.then([team] { SEASONSCR_TeamSelect()->shownTeam = (team + 29) % 30; });
        driver.click("AWAYRIGHT");
        driver.click("LOGOAWAY");
    }
    const uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
    std::vector<int> users() {
        return std::vector<int>(rec() + SEASON_USER_TEAMS, rec() + SEASON_USER_TEAMS + 30);
    }
    screendriver::Driver driver;
    // Kept in the fixture because one queued step stores the count and a later one compares
    // against it.
    size_t sounds = 0;
};

TEST_F(TeamSelect, EveryBoundNameIsInTheLayout) {
    driver.then([] {
        // Slot names run until the first null. The check is queued ahead of the BACK click, so it
        // sees the layout while the screen is up.
        for (int32_t s = 0; SEASONSCR_TeamSelectSlotName(s) != nullptr; ++s)
            EXPECT_NE(FE_GetElement(s), nullptr) << SEASONSCR_TeamSelectSlotName(s);
        EXPECT_FALSE(visible("TEAMBUTTON1"));
        EXPECT_FALSE(visible("SCROLLBAR"));
    });
    driver.click("BACK");
    driver.run(SEASONSCR_TeamSelectScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(TeamSelect, ChosenClubsAreWrittenInTeamOrderAndTheSeasonIsSetUp) {
    SETTINGS_Get()->seasonSetup288 = 1;  // budgets
    // The log count, the upgrade, the legends word and the budgets get values a new season would
    // not have, so the checks after the run can tell what was reset from what was left alone.
    LEAGUE_GetBlock()->tradeLogCount = 3;
    LEAGUE_GetBlock()->upgrades[4][2] = 7;
    SETTINGS_Get()->storeLegendsBought = 5;
    for (int team = 0; team < 41; ++team) TEAM_SetBudget(team, 13);
    const int outstanding = files.outstanding();
    choose_by_arrow(17);
    driver.click("AWAYNAMEGROUP");  // the club list: row 4 is club 3
    driver.click("ATEAMNAME4");
    driver.click("XBUTTONOV1");
    choose_by_arrow(25);
    driver.then([] {
        const TeamSelectState* s = SEASONSCR_TeamSelect();
        EXPECT_EQ(s->count, 3);
        // The screen keeps clubs in the order they were clicked, with -1 after the last one; only
        // the season record sorts them.
        EXPECT_EQ(std::vector<int>(s->chosen, s->chosen + 4), (std::vector<int>{17, 3, 25, -1}));
        EXPECT_TRUE(visible("TEAMBUTTON3"));
        EXPECT_FALSE(visible("TEAMBUTTON4"));
        EXPECT_EQ(std::strcmp(named("TEAMBUTTON2")->text, LANG_FrontEndTexts[LANG_TeamTextId8(3)]), 0);
    });
    driver.click("FORWARD");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONHUB) << "no draft: past the draft screens";
    EXPECT_TRUE(driver.heard(kButton));

    std::vector<int> expected(30, 255);
    // Clicked as 17, 3, 25 but stored ascending, with 255 in the unused places.
    expected[0] = 3, expected[1] = 17, expected[2] = 25;
    EXPECT_EQ(users(), expected);
    // Behind the 30 list bytes lies one flag byte per club, indexed by club number, so club 17 has
    // its flag at offset 47.
    for (int team : {3, 17, 25}) EXPECT_EQ(rec()[SEASON_USER_TEAMS + 30 + team], 1) << team;
    // Option 0 stands for 15 games over 18 days, the same pair SEASONSCR_SeasonLengthWord gives
    // for index 0.
    EXPECT_EQ(rec()[SEASON_CALENDAR + 1], 15);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 2], 0);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 3], 18);
    // Several fields share this word: bits 0 to 8 hold the starting day, bits 13 to 16 the
    // innings, and the other groups are checked by the same shift and mask.
    const uint32_t options = SEASON_RecordWord(SEASON_OPTIONS);
    EXPECT_EQ(options & 0x1FF, 87u) << "day 0 is day 87 of the year";
    EXPECT_EQ((options >> 9) & 0xF, 0u);
    EXPECT_EQ((options >> 13) & 0xF, 5u) << "innings index 2";
    EXPECT_EQ((options >> 17) & 3, 2u);
    EXPECT_EQ((options >> 19) & 0xF, 1u);
    EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME), 0u);
    EXPECT_EQ(static_cast<int8_t>(rec()[SEASON_WINNERS]), -1);
    EXPECT_EQ(static_cast<int8_t>(rec()[SEASON_WINNERS + 1]), -1);
    // Only the 30 league clubs and club 40 are reset to 200; club 35 must keep the 13 set above.
    for (int team = 0; team < 30; ++team) EXPECT_EQ(TEAM_GetBudget(team), 200) << team;
    EXPECT_EQ(TEAM_GetBudget(40), 200);
    EXPECT_EQ(TEAM_GetBudget(35), 13);
    EXPECT_EQ(LEAGUE_GetBlock()->tradeLogCount, 0);
    EXPECT_EQ(LEAGUE_GetBlock()->upgrades[4][2], 0);
    EXPECT_EQ(SETTINGS_Get()->storeLegendsBought, 0u);
    EXPECT_FALSE(SAVE_IsSaved());
    EXPECT_EQ(files.outstanding(), outstanding) << "the build frees the schedule files";
    // The user's games are theirs to play, every other one the computer's.
    int userGames = 0;
    for (int day = 0; day < SEASON_GetDayCount(); ++day)
        for (int g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(rec(), day, g);
            if (w & 0x40) continue;
            const bool user =
                SEASON_IsUserTeam(rec(), SEASON_TeamA(w)) || SEASON_IsUserTeam(rec(), SEASON_TeamB(w));
            userGames += user;
            // The computer flag must be clear exactly when at least one side is a user's club, so
            // a wrong flag in either direction fails.
            EXPECT_EQ((w & SEASON_GAME_COMPUTER) == 0, user) << day << " " << g;
        }
    // Without this, a schedule holding no user games would pass the loop unnoticed.
    EXPECT_GT(userGames, 0);
}

TEST_F(TeamSelect, NoChosenClubMakesEveryGameAComputerGameAndTheDraftFollows) {
    // Turning the draft on changes the next screen from the season hub to the draft order.
    SCREEN_runner.seasonOption7 = 1;
    TEAM_SetBudget(0, 13);
    driver.click("FORWARD");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_DRAFTORDER);
    EXPECT_EQ(users(), std::vector<int>(30, 255));
    // An empty schedule would make the loop below pass without checking anything.
    ASSERT_GT(SEASON_GetDayCount(), 0);
    for (int day = 0; day < SEASON_GetDayCount(); ++day)
        for (int g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(rec(), day, g);
            if ((w & 0x40) == 0) {
                EXPECT_NE(w & SEASON_GAME_COMPUTER, 0u) << day << " " << g;
            }
        }
    EXPECT_EQ(TEAM_GetBudget(0), 13) << "budgets off: untouched";
}

TEST(SeasonLength, CalendarWordOfEachLength) {
    struct Case {
        int index, games, days;
    };
    for (const Case& c : {Case{0, 15, 18}, Case{1, 30, 35}, Case{2, 60, 67}, Case{3, 162, 187}}) {
        // The low byte holds days and the high byte games, so index 0 gives 15 * 256 + 18 = 3858.
        // An index outside 0 to 3 gives 0.
        const uint16_t w = SEASONSCR_SeasonLengthWord(c.index);
        EXPECT_EQ(w & 0xFF, c.days) << c.index;
        EXPECT_EQ(w >> 8, c.games) << c.index;
    }
    EXPECT_EQ(SEASONSCR_SeasonLengthWord(4), 0);
    EXPECT_EQ(SEASONSCR_SeasonLengthWord(-1), 0);
}

TEST_F(TeamSelect, LongerSeasonWritesItsLengthIndex) {
    SCREEN_runner.seasonOption1 = 2;
    driver.click("FORWARD");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(rec()[SEASON_CALENDAR + 1], 60);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 3], 67);
    // Bits 4 to 6 of this word carry the length index, which is why the 15-game season, index 0,
    // leaves the whole word at 0.
    EXPECT_EQ((SEASON_RecordWord(SEASON_CURRENT_GAME) >> 4) & 7, 2u);
}

TEST_F(TeamSelect, ChosenClubsRowInTheListIsRefused) {
    driver.click("AWAYNAMEGROUP");
    driver.click("ATEAMNAME2");
    driver.then([this] {
        // Row 2 is club 1. Once chosen its button shows face 3, while the untouched row below
        // stays at face 0.
        EXPECT_EQ(FEELEM_GetButtonFace(named("ATEAMNAME2")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("ATEAMNAME3")), 0);
        sounds = driver.sounds().size();
    });
    driver.click("ATEAMNAME2");
    driver.then([this] {
        // A new sound must have been added since the count was taken; otherwise the last one could
        // belong to an earlier click.
        ASSERT_GT(driver.sounds().size(), sounds);
        EXPECT_EQ(driver.sounds().back(), kRefused);
        EXPECT_EQ(SEASONSCR_TeamSelect()->count, 1);
    });
    driver.click("XBUTTONOV1");
    driver.click("BACK");
    driver.run(SEASONSCR_TeamSelectScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(TeamSelect, RemovingARowMovesTheLaterEntriesUp) {
    driver.click("AWAYNAMEGROUP");
    for (const char* row : {"ATEAMNAME1", "ATEAMNAME2", "ATEAMNAME3"}) driver.click(row);
    driver.click("XBUTTONOV1");
    driver.click("TEAMBUTTON2");
    driver.then([] {
        const TeamSelectState* s = SEASONSCR_TeamSelect();
        EXPECT_EQ(s->count, 2);
        // Rows 1 to 3 chose clubs 0, 1 and 2. Clicking the second entry drops club 1, so club 2
        // moves up to its place and -1 closes the list.
        EXPECT_EQ(std::vector<int>(s->chosen, s->chosen + 3), (std::vector<int>{0, 2, -1}));
        EXPECT_EQ(s->chosenFlag[1], 0);
        EXPECT_EQ(std::strcmp(named("TEAMBUTTON2")->text, LANG_FrontEndTexts[LANG_TeamTextId8(2)]), 0);
        EXPECT_FALSE(visible("TEAMBUTTON3"));
    });
    // The logo removes its entry just as the name button does, leaving club 2 alone at the front.
    driver.click("LOGO1");
    driver.then([] { EXPECT_EQ(SEASONSCR_TeamSelect()->chosen[0], 2); });
    driver.click("FORWARD");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(rec()[SEASON_USER_TEAMS], 2);
    EXPECT_EQ(rec()[SEASON_USER_TEAMS + 1], 255);
}

TEST_F(TeamSelect, BackReachesTheMainMenuWithTheFilesFreedOnce) {
    const int before = files.outstanding();
    // The count is read while the screen is up, since both files are released by the time run
    // returns.
    driver.then([this, before] { EXPECT_EQ(files.outstanding(), before + 2) << "both leagues' files"; });
    driver.click("BACK");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    EXPECT_EQ(files.outstanding(), before);
    SEASON_FreeScheduleFiles();  // nothing left to free a second time
    EXPECT_EQ(files.outstanding(), before);
}

TEST(TeamSelectRanks, CompactionClosesTheGapsOfEveryColumn) {
    TeamRankTable t;
    std::memset(&t, 0xFF, sizeof t);
    // Column 0 holds 0, 2, 2, 5 among the first four clubs and nothing else below 30.
    const uint8_t held[4] = {5, 2, 0, 2};
    // The filler 200 is far above the four small values, so it plays no part in their gaps.
    for (int team = 0; team < 30; ++team) t.rank[team][0] = team < 4 ? held[team] : 200;
    t.rank[31][0] = 1;  // a club past the league's 30 fills no gap
    SEASONSCR_CompactRanks(&t);
    EXPECT_EQ(t.rank[2][0], 0);
    EXPECT_EQ(t.rank[1][0], 1) << "2 with 1 missing below";
    EXPECT_EQ(t.rank[3][0], 2) << "only the first holder of a value moves";
    // Clubs 3 and 0 both end at 2, so places need not be distinct after compaction.
    EXPECT_EQ(t.rank[0][0], 2) << "5 with 1, 3 and 4 missing";
}

TEST(TeamSelectDivisions, TextOfEveryDivision) {
    struct Case {
        int team;
        const char* text;
    };
    // The cases are the first and last club of each division, so a boundary moved by one club
    // fails.
    for (const Case& c :
         {Case{0, "AL West"}, Case{3, "AL West"}, Case{4, "AL Central"}, Case{8, "AL Central"},
          Case{9, "AL East"}, Case{13, "AL East"}, Case{14, "NL West"}, Case{18, "NL West"},
          Case{19, "NL Central"}, Case{24, "NL Central"}, Case{25, "NL East"}, Case{29, "NL East"}})
        EXPECT_STREQ(SEASONSCR_DivisionName(c.team), c.text) << c.team;
}

}  // namespace
