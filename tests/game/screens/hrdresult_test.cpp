/*
 * Tests what follows a contest: how batters are ranked, what the result box shows, where its
 * buttons lead and how the top-ten file is written. The ranking tests compare tallies built by
 * hand. The screen tests call contest() to leave the match state as a played contest would, add
 * tallies with set() where they matter, start a flow at the results or top-ten position, and let a
 * driver click through the screen function. The next screen, the flow position and the file are
 * checked once that run has returned.
 */
#include "game/screens/hrdresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/datadirs.h"
#include "tests/game/screens/netloop_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

HrdTally tally(const char* name, int32_t homeRuns, int32_t longest, int32_t streak, int32_t total,
               int32_t points = 0, int32_t targets = 0) {
    // Zeroed first, so fields the caller leaves out compare as equal; snprintf cuts a long name to
    // fit and still terminates it.
    HrdTally t{};
    std::snprintf(t.name, sizeof t.name, "%s", name);
    t.homeRuns = homeRuns;
    t.longest = longest;
    t.streak = streak;
    t.total = total;
    t.points = points;
    t.targets = targets;
    return t;
}

TEST(ContestRanking, LevelTalliesAreSeparatedByTotalThenByName) {
    // In the first three rows the keys after the named one favour the other batter. In "longest",
    // 451 beats 450 although Abe has the better streak, total and name, so only the named key can
    // have decided.
    const struct {
        const char* what;
        HrdTally a, b;
        bool target, aAbove;
    } cases[] = {
        {"more home runs", tally("Zed", 5, 300, 1, 1500), tally("Abe", 4, 450, 4, 1800), false, true},
        {"longest", tally("Zed", 4, 451, 1, 1500), tally("Abe", 4, 450, 4, 1800), false, true},
        {"streak", tally("Zed", 4, 450, 2, 1500), tally("Abe", 4, 450, 1, 1800), false, true},
        {"total distance", tally("Zed", 4, 450, 2, 1501), tally("Abe", 4, 450, 2, 1500), false, true},
        {"name last", tally("Abe", 4, 450, 2, 1500), tally("Abel", 4, 450, 2, 1500), false, true},
        {"name byte order", tally("abe", 4, 450, 2, 1500), tally("Zed", 4, 450, 2, 1500), false, false},
        {"points first", tally("Zed", 0, 0, 0, 0, 90, 1), tally("Abe", 9, 0, 0, 0, 80, 5), true, true},
        {"then targets", tally("Zed", 0, 0, 0, 0, 80, 6), tally("Abe", 9, 0, 0, 0, 80, 5), true, true},
        {"then home runs", tally("Zed", 3, 0, 0, 0, 80, 5), tally("Abe", 2, 900, 0, 0, 80, 5), true, true},
        {"target ignores distance", tally("Zed", 2, 0, 0, 0, 80, 5), tally("Abe", 2, 900, 9, 9, 80, 5), true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HRD_RanksAbove(c.a, c.b, c.target), c.aAbove);
        // Swapping the two must reverse the answer, so no row may be treated as a tie.
        EXPECT_EQ(HRD_RanksAbove(c.b, c.a, c.target), !c.aAbove);
    }
}

TEST(ContestRanking, AverageAndTheInningsTheBoxShows) {
    EXPECT_EQ(HRD_AverageDistance(412, 1), 412);
    // No home runs must give 0 instead of a division by zero.
    EXPECT_EQ(HRD_AverageDistance(0, 0), 0);
    // 1001 / 3 is 333.67, and the fraction is dropped.
    EXPECT_EQ(HRD_AverageDistance(1001, 3), 333);
    // The box holds nine innings and ends with the last one played, so it starts at the inning
    // count less 8, but not below 1: 10 gives 2 and 25 gives 17.
    const int32_t firsts[][2] = {{1, 1}, {9, 1}, {10, 2}, {12, 4}, {25, 17}};
    for (const auto& f : firsts) EXPECT_EQ(HRD_FirstBoxInning(f[0]), f[1]) << f[0];
}

// With `within` the search starts below that element, for names used in more than one group. If
// that element does not exist the result is null; the search does not fall back to the whole
// layout.
FeElement* named(const char* name, const char* within = nullptr) {
    FeElement* start = within != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), within) : FELAYOUT_Root();
    return start != nullptr ? FELAYOUT_FindByName(start, name) : nullptr;
}
// A missing element and one without text both give "", so comparing with "" does not prove that
// the element exists.
std::string text_of(const char* name, const char* within = nullptr) {
    const FeElement* e = named(name, within);
    return e != nullptr && e->text != nullptr ? e->text : "";
}

// A file that cannot be opened gives an empty vector, which then fails the size checks.
std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ContestResults : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        MATCH_BindState();
        HRD_ResetSetup();
        savedMatch = MATCH_state;
        // Both top-ten lists start empty, which matters because Forward from the results takes a
        // different way when there is nothing to list.
        for (DerbyEntry& e : LEAGUE_GetBlock()->derby) e = DerbyEntry{};
        for (TargetEntry& e : LEAGUE_GetBlock()->target) e = TargetEntry{};
        SCREEN_runner.lastScreen = 0;
    }
    void TearDown() override {
        MATCH_state = savedMatch;
        LeagueScreens::TearDown();
    }
    // A contest of two batters of team 4 as a played one leaves it.
    void contest(int32_t kind, int32_t innings, int32_t pad0 = 255, int32_t pad1 = 255) {
        HRD_setup.kind = static_cast<uint8_t>(kind);
        HRD_setup.count = 2;
        for (int side = 0; side < 2; ++side) {
            HRD_setup.inUse[side] = 1;
            HRD_setup.teams[side] = HRD_setup.displayTeams[side] = 4;
            HRD_setup.slots[side] = static_cast<uint8_t>(side);
        }
        HRD_setup.pads[0] = static_cast<uint8_t>(pad0);
        HRD_setup.pads[1] = static_cast<uint8_t>(pad1);
        // HRD_setup has to be complete by now, because the match is prepared from its bytes.
        SETUP_PrepareContestMatch(reinterpret_cast<const uint8_t*>(&HRD_setup));
        // The counter stands one past the last inning played: 13 after twelve innings. The runs
        // below repeat 0, 1, 2 from inning 1 on.
        MATCH_state.inning = static_cast<uint8_t>(innings + 1);
        for (int i = 0; i < innings; ++i) MATCH_state.runsByInning[1][i] = static_cast<uint8_t>(i % 3);
    }
    // `p` is the participant, not his row on the screen, which depends on the ranking.
    void set(int32_t p, int32_t homeRuns, int32_t longest, int32_t streak, int32_t total) {
        DERBY_WriteOf(DERBY_HOME_RUNS, 2, p, homeRuns);
        DERBY_WriteOf(DERBY_LONGEST, 2, p, longest);
        DERBY_WriteOf(DERBY_STREAK_MAX, 2, p, streak);
        DERBY_WriteOf(DERBY_TOTAL_DISTANCE, 4, p, total);
    }
    MatchState savedMatch;
};

TEST_F(ContestResults, RanksTheParticipantsAndShowsTheLastNineOfTwelveInnings) {
    contest(3, 12);
    set(0, 1, 401, 1, 401);
    set(1, 1, 401, 1, 402);  // level but for the total: participant 1 ranks first
    // Index 0 of the match's teams appears in the box's second row, and index 1, whose innings
    // contest() filled, in the first.
    MATCH_state.totals[0].runs = 1;
    SCREEN_StartFlowAt(FLOW_CONTESTRESULTS, 2);
    screendriver::Driver d;
    d.then([&] {
        // Twelve innings less 8 make 4 the first one shown.
        EXPECT_EQ(text_of("INNING1"), "4");
        EXPECT_EQ(text_of("INNING9"), "12");
        EXPECT_EQ(text_of("TEAM1INNING1"), "0");  // inning 4 of the visitors: 3 % 3
        // Inning 5 is index 4 in runsByInning, and 4 % 3 is 1.
        EXPECT_EQ(text_of("TEAM1INNING2"), "1");
        // Participant 1 leads on total distance, so the first row shows his 402, and participant
        // 0's 401 comes second.
        EXPECT_EQ(text_of("AVG1"), "402") << "one home run shows his total";
        EXPECT_EQ(text_of("AVG2"), "401");
        EXPECT_NE(text_of("PLAYERNAME", "PLAYERGROUP"), "");
        EXPECT_EQ(text_of("TEAM2RUNS"), "1");
    });
    d.click("FORWARD");
    d.run(HRD_ResultsScreen);
    EXPECT_TRUE(d.done());
    EXPECT_EQ(d.nextScreen(), SCREEN_MAINMENU) << "an empty top ten ends the free contest";
}

TEST_F(ContestResults, ForwardWithAnEmptyTopTenReturnsATournamentToItsBracket) {
    contest(0, 3);
    SCREEN_StartFlowAt(FLOW_TOURNAMENTRESULTS, 3);
    screendriver::Driver d;
    d.click("FORWARD");
    d.run(HRD_ResultsScreen);
    // With nothing to list the top ten is passed over, and the flow itself changes to the
    // tournament's, at position 1.
    EXPECT_EQ(d.nextScreen(), SCREEN_TOURNAMENT);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_TOURNAMENT);
    EXPECT_EQ(SCREEN_runner.position, 1);
    EXPECT_EQ(HRD_setup.changed, 1);
}

TEST_F(ContestResults, ForwardWithAListGoesOnToTheTopTen) {
    contest(3, 3);
    // One named entry is enough for the top ten to be shown.
    std::strcpy(LEAGUE_GetBlock()->derby[9].name, "Someone");
    SCREEN_runner.lastScreen = 0;
    SCREEN_StartFlowAt(FLOW_CONTESTRETURN, 0);
    screendriver::Driver d;
    d.click("FORWARD");
    d.run(HRD_ResultsScreen);
    EXPECT_EQ(d.nextScreen(), SCREEN_TOPTEN);
}

TEST_F(ContestResults, PlayAgainWithTwoComputerBattersIsDecidedAtOnceAndShownAgain) {
    for (int kind : {3, 0}) {
        SCOPED_TRACE(kind);
        contest(kind, 3);
        set(0, 999, 9999, 999, 99999);  // nothing a rematch of a few innings can reach
        SCREEN_StartFlowAt(kind == 3 ? FLOW_CONTESTRESULTS : FLOW_TOURNAMENTRESULTS, kind == 3 ? 2 : 3);
        screendriver::Driver d;
        // In the free contest the rematch of two computer batters is simulated within this one
        // run, and the results screen is named again as the next.
        if (kind == 3) d.click("PLAYAGAIN");
        if (kind != 3) {
            // Outside the free contest the rematch is not offered.
            d.then([] { EXPECT_FALSE(FEELEM_IsVisible(named("OPTIONGROUP"))); });
            d.click("FORWARD");
        }
        d.run(HRD_ResultsScreen);
        // The checks that follow concern the rematch, which only the free contest had.
        if (kind != 3) continue;
        EXPECT_EQ(SCREEN_runner.flow, FLOW_CONTESTRESULTS);
        EXPECT_EQ(SCREEN_runner.position, 2);
        EXPECT_EQ(d.nextScreen(), SCREEN_CONTESTRESULTS);
        EXPECT_LT(DERBY_ReadOf(DERBY_HOME_RUNS, 2, 0), 999) << "the tallies are the rematch's";
        EXPECT_LT(DERBY_ReadOf(DERBY_LONGEST, 2, 0), 9999);
        // A setting of 0 means one inning and leaves the counter at 2; a setting of 1 means three
        // and leaves it at 4.
        EXPECT_EQ(MATCH_state.inning, 2 * SETTINGS_Get()->innings + 2);
    }
}

TEST_F(ContestResults, PlayAgainWithSomebodyAtAControllerGoesToTheMatch) {
    // Participant 0 has pad 0. One person at a controller is enough for the rematch to be played
    // as a match and not simulated.
    contest(3, 3, 0, 255);
    SCREEN_StartFlowAt(FLOW_CONTESTRESULTS, 2);
    screendriver::Driver d;
    d.click("PLAYAGAIN");
    d.run(HRD_ResultsScreen);
    // The flow has ended, which hands control to the match, and the match must not start paused.
    EXPECT_EQ(SCREEN_runner.flowEnded, 1);
    EXPECT_EQ(MATCH_state.paused, 0);
}

TEST_F(ContestResults, TopTenIsWrittenWholeAfterEveryVisitEvenReadOnly) {
    contest(3, 3);
    // The lists are stored from the bottom up: index 9 is shown in row 1, and index 0 is the tenth
    // place.
    std::strcpy(LEAGUE_GetBlock()->derby[9].name, "First");
    LEAGUE_GetBlock()->derby[9].homeRuns = 12;
    std::strcpy(LEAGUE_GetBlock()->target[9].name, "Target");
    std::strcpy(LEAGUE_GetBlock()->derby[0].name, "Tenth");
    const std::string path = APP_DataPath("topten.bin");
    { std::ofstream(path, std::ios::binary) << "old"; }
    // The old file is made read-only, so the screen has to lift the protection before it can
    // write.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    SCREEN_StartFlowAt(FLOW_CONTESTRESULTS, 3);
    screendriver::Driver d;
    d.then([] {
        EXPECT_EQ(text_of("PLAYERNAME1"), "First");
        EXPECT_EQ(text_of("HR1"), "12");
        EXPECT_EQ(text_of("NUM10"), "10");
    });
    d.click("FORWARD");
    d.run(HRD_TopTenScreen);
    EXPECT_EQ(d.nextScreen(), SCREEN_MAINMENU);
    // The new file must be writable by its owner again.
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    const std::vector<uint8_t> file = read_all(path);
    // Ten derby entries of 46 bytes and ten target entries of 48 make 460 + 480 = 940. The exact
    // size also shows that the old three bytes were replaced, not added to.
    ASSERT_EQ(file.size(), 940u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "Tenth");
    // 9 * 46 = 414 is where derby[9] starts; its home runs follow 40 bytes further on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 414)), "First");
    EXPECT_EQ(file[414 + 40], 12);
    // The target list starts at 460, so target[9] lies at 460 + 9 * 48 = 892.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 892)), "Target");
}

TEST_F(ContestResults, AnEmptyTopTenStepsOnAtOnceAndStillWritesTheFile) {
    contest(0, 3);
    const std::string path = APP_DataPath("topten.bin");
    // With the file gone beforehand, the 940 bytes read at the end can only come from this visit.
    std::filesystem::remove(path);
    SCREEN_StartFlowAt(FLOW_TOURNAMENTRESULTS, 4);
    screendriver::Driver d;
    d.run(HRD_TopTenScreen);
    EXPECT_EQ(SCREEN_runner.flowEnded, 1);
    // The screen ends before a single frame is shown, so an empty list never flashes up.
    EXPECT_EQ(d.frames(), 0);
    EXPECT_EQ(read_all(path).size(), 940u);
}

TEST_F(ContestResults, NetworkContestEndsThroughTheCloseOverlayOrALostLinkAndRematchesOnTheDerbyScreen) {
    // `fail` breaks the link after the clicks; `next` and `stillNetworked` are what must hold once
    // the screen has ended.
    struct Case {
        const char* what;
        std::vector<const char*> clicks;
        bool fail;
        int32_t next;
        bool stillNetworked;
    };
    const Case cases[] = {
        {"close overlay", {"FORWARD", "OVCLOSEOK"}, false, SCREEN_NETSETUP, false},
        {"close cancelled, then the link fails", {"FORWARD", "OVCLOSECAN"}, true, SCREEN_NETSETUP, false},
        {"rematch", {"PLAYAGAIN"}, false, SCREEN_DERBYNET, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        contest(3, 3);
        SCREEN_StartFlowAt(FLOW_CONTESTRESULTS, 2);
        // Each case gets a link of its own, so one that was closed or broken does not carry over
        // to the next.
        screenfixture::NetLoop net;
        screendriver::Driver d;
        for (const char* name : c.clicks) d.click(name);
        if (c.fail) {
            // The break happens inside the run, after the cancelled close, so the check first
            // shows that cancelling left the game open.
            d.then([&net] {
                EXPECT_TRUE(net.open()) << "a cancelled close keeps the game";
                net.link->fail();
            });
            // Frames have to pass for the screen to notice the broken link and raise its message.
            d.wait(2);
            d.then([] { EXPECT_TRUE(FEELEM_IsVisible(named("OVCOMERR"))); });
            d.click("OVCOMERROK");
        }
        d.run(HRD_ResultsScreen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.nextScreen(), c.next);
        // Leaving by either way clears the network flag together with the link; a rematch keeps
        // both.
        EXPECT_EQ(SETTINGS_Get()->netGame, c.stillNetworked ? 1 : 0);
        EXPECT_EQ(net.open(), c.stillNetworked);
    }
}

}  // namespace
