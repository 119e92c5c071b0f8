/*
 * Checks the displays of the home run contest: the turn summary, the scoreboard with its hit plot,
 * and the home run distance box. Most tests fill a HudContestFigures and pass it to a drawing
 * function, so names, scores and distances come from the test. The contest flag, the inning and
 * the ball's landing point are still read from MATCH_state. As with the other display tests,
 * strings are checked through the recorder and the full scoreboard through page checksums at two
 * sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ingame/aim.h"
#include "game/ingame/hudpanels.h"
#include "game/match/derbywork.h"
#include "game/match/matchstate.h"
#include "tests/game/ingame/hudboard_fixture.h"
#include "tests/support/pagechecksum.h"

namespace {

using hudtest::findText;
using hudtest::recorder;

class HudContest : public hudboardtest::HudBoard {
  protected:
    void SetUp() override {
        HudBoard::SetUp();
        hudboardtest::actorsOnOwnRows();
        MATCH_state.contest = 1;
        MATCH_state.batter = 11;
        // Starts from all zeros, so a test names just the figures it cares about. Controller -1
        // marks participant 0 as the computer, who is listed as "Orrin (CPU)", while Tam keeps 0
        // and a bare name. Longest is -1 as long as no home run was hit.
        figures_ = HudContestFigures{};
        figures_.names[0] = "Orrin";
        figures_.names[1] = "Tam";
        figures_.controller[0] = -1;
        figures_.longest = -1;
        AIM_Init();
    }
    static bool shown(const char* text) { return findText(text) != nullptr; }
    HudContestFigures figures_;
};

// The rule tests for exactly 1, so zero takes the suffix too.
TEST_F(HudContest, CountsTakeTheirSuffixUnlessExactlyOne) {
    struct Case {
        int32_t count;
        const char* word;
        const char* suffix;
        const char* expected;
    };
    const Case cases[] = {{1, "Out", "s", "1 Out"},        {2, "Out", "s", "2 Outs"},
                          {0, "Out", "s", "0 Outs"},       {1, "Pitch", "es", "1 Pitch"},
                          {2, "Pitch", "es", "2 Pitches"}, {1, "HR", "s", "1 HR"}};
    char text[32];
    for (const Case& c : cases) {
        HUD_FormatCount(text, sizeof text, c.count, c.word, c.suffix);
        EXPECT_STREQ(text, c.expected);
    }
}

// countsOuts picks the word and turnCount gives the number, which also decides the plural.
TEST_F(HudContest, TheSummaryCountsOutsOrPitches) {
    struct Case {
        int32_t countsOuts, turn;
        const char* expected;
    };
    for (const Case& c :
         {Case{1, 1, "1 Out"}, Case{1, 2, "2 Outs"}, Case{0, 1, "1 Pitch"}, Case{0, 2, "2 Pitches"}}) {
        figures_.countsOuts = c.countsOuts;
        figures_.turnCount = c.turn;
        recorder.texts.clear();
        HUD_DrawContestSummaryOf(figures_);
        EXPECT_TRUE(shown(c.expected)) << c.expected;
    }
    // The right half needs a home run: average and best distances.
    EXPECT_FALSE(shown("Best:  -"));
    // 830 feet over 2 home runs gives the average of 415.
    figures_.homeRuns = 2;
    figures_.totalDistance = 830;
    figures_.longest = 440;
    figures_.score[0] = 2;
    recorder.texts.clear();
    HUD_DrawContestSummaryOf(figures_);
    EXPECT_TRUE(shown("2 HRs"));
    EXPECT_TRUE(shown("AVG:  415 ft"));
    EXPECT_TRUE(shown("Best:  440 ft"));
}

TEST_F(HudContest, HitsUnder250FeetAreNotPlottedAndLongOnesStopAt610) {
    // The lambda below repeats these two numbers as literals, so the centre has to be changed in
    // both places.
    const int32_t cx = 320, cy = 280;
    int32_t point[2], edge[2], far[2];
    // Straight out to centre field: along the diagonal between the foul lines.
    const auto along = [](double feet, int32_t out[2]) {
        const double r = feet * 16.0;
        // Distances are in sixteenths of a foot, split evenly over both axes. Cutting off the
        // fraction shortens the hit a little: 250 feet gives v = 2828 and a length of about
        // 3999.4, just under the 4000 units of the limit. That is why the case that must be
        // plotted uses 252.
        const int32_t v = static_cast<int32_t>(r / std::sqrt(2.0));
        return HUD_ContestPlotPoint(v, -v, 320, 280, out);
    };
    EXPECT_EQ(along(249.0, point), 0);
    EXPECT_EQ(along(252.0, point), 1);
    ASSERT_EQ(along(610.0, edge), 1);
    ASSERT_EQ(along(700.0, far), 1);
    // 610 and 700 feet land on the same point, so the distance is capped while the direction is
    // kept.
    EXPECT_EQ(far[0], edge[0]);
    EXPECT_EQ(far[1], edge[1]);
    EXPECT_EQ(edge[0], cx) << "centre field is straight up the picture";
    EXPECT_LT(edge[1], cy);
}

TEST_F(HudContest, TheScoreboardRanksTheParticipantsAndListsTheStatistics) {
    // Tam is second by index but leads 5 to 3, so a list in index order would fail the check of
    // the y values.
    figures_.participant = 1;
    figures_.score[0] = 3;
    figures_.score[1] = 5;
    figures_.homeRuns = 5;
    figures_.totalDistance = 2000;
    figures_.longest = 455;
    figures_.inningHomeRuns = 2;
    figures_.streak = 1;
    MATCH_state.inning = 2;
    recorder.texts.clear();
    HUD_DrawContestScoreboardOf(figures_);
    EXPECT_TRUE(shown("Bottom 2nd"));
    const hudtest::Text* leader = findText("Tam");
    const hudtest::Text* second = findText("Orrin (CPU)");
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(leader->y, second->y);
    EXPECT_EQ(leader->colour, HUD_GOLD) << "the participant now batting, pale yellow shown as gold";
    EXPECT_EQ(second->colour, HUD_WHITE);
    EXPECT_TRUE(shown("Total Home Runs:"));
    EXPECT_TRUE(shown("455 ft"));
    // The average, 2000 feet over 5 home runs.
    EXPECT_TRUE(shown("400 ft"));
    // Read after a single draw following AIM_Init, so the scoreboard adds one hotspot per draw.
    EXPECT_EQ(AIM_HotspotCount(), 1);
    // Point scoring lists points and targets instead.
    figures_.pointScoring = 1;
    figures_.points = 12;
    recorder.texts.clear();
    HUD_DrawContestScoreboardOf(figures_);
    EXPECT_TRUE(shown("Total Points:"));
    EXPECT_FALSE(shown("Total Home Runs:"));
}

// The distance box reads (d + 7) / 16 feet of the landing point's ground distance d; in the
// contest the widget only readies the target banner.
TEST_F(HudContest, TheHomeRunDistanceRoundsUpSevenUnitsShortOfAFoot) {
    MatchState& m = MATCH_state;
    // The fixture turns the contest on, and with it on the box would not be drawn.
    m.contest = 0;
    struct Case {
        int32_t units;
        const char* text;
    };
    // Traced through the formula, 6393 + 7 = 6400 gives 400, 6392 + 7 = 6399 gives 399, and 6408 +
    // 7 = 6415 still gives 400. The last case, 1591 / 16 = 99, shows the padding to three digits.
    for (const Case& c :
         {Case{16 * 400 - 7, "Estimated distance: 400 ft"}, Case{16 * 400 - 8, "Estimated distance: 399 ft"},
          Case{16 * 400 + 8, "Estimated distance: 400 ft"}, Case{16 * 99, "Estimated distance: 099 ft"}}) {
        // A negative coordinate, because the sign must not matter to a distance.
        m.ball.landingPoint[0] = -c.units;
        recorder.texts.clear();
        HUD_DrawHomeRunDistance(0);
        EXPECT_TRUE(shown(c.text)) << c.units;
    }
    m.contest = 1;
    // Cleared first so that the 1 found afterwards must come from this call, and cleared again at
    // the end because DERBY_work is shared with other tests.
    DERBY_work.bannerShown = 0;
    recorder.texts.clear();
    HUD_DrawHomeRunDistance(0);
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(DERBY_work.bannerShown, 1);
    DERBY_work.bannerShown = 0;
}

// ---- The contest scoreboard's pixels through the software render module ------------------

class HudContestSoftware : public hudboardtest::SoftwareBoard {
  protected:
    // Sets the contest state itself, since this fixture does not derive from HudContest.
    void SetUp() override {
        SoftwareBoard::SetUp();
        hudboardtest::actorsOnOwnRows();
        MATCH_state.contest = 1;
        MATCH_state.batter = 11;
        MATCH_state.inning = 2;
        AIM_Init();
    }
    std::vector<uint16_t> draw() {
        // The hits are about 265, 326 and 395 feet long, within the 250 to 610 feet that the plot
        // takes without dropping or shortening a hit.
        static const int32_t hits[3][2] = {{3000, -3000}, {-1500, -5000}, {6000, -2000}};
        // Zeroed first, because an unset figure would make the checksum vary. The values are those
        // of the text test above, with the hits added.
        HudContestFigures f{};
        f.participant = 1;
        f.names[0] = "Orrin";
        f.names[1] = "Tam";
        f.controller[0] = -1;
        f.score[0] = 3;
        f.score[1] = 5;
        f.homeRuns = 5;
        f.totalDistance = 2000;
        f.longest = 455;
        f.inningHomeRuns = 2;
        f.streak = 1;
        f.hitCount = 3;
        f.hits = hits;
        return page([&f] { HUD_DrawContestScoreboardOf(f); });
    }
};

class HudContestSoftware800 : public HudContestSoftware {
  protected:
    int32_t width() const override { return 800; }
    int32_t height() const override { return 600; }
};

TEST_F(HudContestSoftware, At640x480TheScoreboardMatchesItsChecksum) {
    const std::vector<uint16_t> page = draw();
    // Catches a page that stayed nearly blank, and the count is printed again if the checksum
    // differs.
    EXPECT_GT(hudboardtest::painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 2784986079u) << hudboardtest::painted(page);
}

TEST_F(HudContestSoftware800, At800x600TheScoreboardMatchesItsChecksum) {
    const std::vector<uint16_t> page = draw();
    EXPECT_GT(hudboardtest::painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 1053428773u) << hudboardtest::painted(page);
}

}  // namespace
