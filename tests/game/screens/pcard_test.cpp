/*
 * Checks the player card: the arithmetic behind its hit chart, the lookup of legends, and the two
 * panels as a user works them. The plain tests call the PCARD functions directly. The Card tests
 * load a small screen, open one or both panels and let a host loop pass input to them while the
 * driver clicks. Front-end texts are replaced by their own ids, so an expected "t380" means text
 * 380 whatever the language. The screen stays loaded after the loop ends, which is why many checks
 * follow run().
 */
#include "game/screens/pcard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/screens/statfmt.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/mem.h"

namespace {

TEST(CardShares, AddUpToAHundredWithTheLossOnTheLargest) {
    struct Case {
        int counts[3];
        int shares[3];
    };
    // Each share is rounded down and the points lost go to the largest count. For 1, 3, 3 the
    // shares are 14, 42 and 42, which is 98, and the missing 2 go to the right field: 44. For 2,
    // 2, 3 they are 28, 28 and 42, again 2 short. With no hits at all there is nothing to divide
    // by and the shares stay 0.
    const Case cases[] = {
        {{1, 1, 1}, {34, 33, 33}},  // a tie: left first
        {{1, 3, 3}, {14, 42, 44}},  // centre and right tie: right before centre
        {{0, 0, 0}, {0, 0, 0}},    {{5, 0, 0}, {100, 0, 0}},
        {{1, 2, 0}, {33, 67, 0}},  {{2, 2, 3}, {28, 28, 44}},
    };
    for (const Case& c : cases) {
        int32_t shares[3];
        PCARD_HitShares(c.counts, shares);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shares[i], c.shares[i]) << c.counts[0] << c.counts[1] << c.counts[2];
    }
}

TEST(CardShares, ZoneCountsByKindFromARecordOrTheAttributes) {
    BattingStats b{};
    // Each field gets a value that tells its number: batting field f holds f - 20, so 27 to 35
    // hold 7 to 15, and attribute f holds f - 10, so 24 to 32 hold 14 to 22. A wrong field
    // therefore shows at once.
    for (int f = 27; f <= 35; ++f) STATS_SetBattingRecordField(&b, f, static_cast<uint32_t>(f - 20), 0);
    PlayerAttributes a{};
    for (int f = 24; f <= 32; ++f) PLAYER_SetAttributeField(&a, f, f - 10, 0);
    struct Case {
        int kind, fromRecord;
        int left, centre, right;
    };
    // The two sources order their fields differently: fly balls, kind 1, are the second group of
    // the record but come before the ground balls in the attributes. Kind 0 adds the three groups,
    // so the left field is 7 + 10 + 13 = 30.
    const Case cases[] = {
        // record: ground balls 27..29, fly balls 30..32, home runs 33..35
        {1, 1, 10, 11, 12},
        {2, 1, 7, 8, 9},
        {3, 1, 13, 14, 15},
        {0, 1, 30, 33, 36},
        // attributes: fly balls 27..29, ground balls 30..32, home runs 24..26
        {1, 0, 17, 18, 19},
        {2, 0, 20, 21, 22},
        {3, 0, 14, 15, 16},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows an output that was never written, since no expected count is
        // negative.
        int32_t l = -1, m = -1, r = -1;
        PCARD_HitZoneCounts(&b, 0, c.kind, &l, &m, &r, &a, c.fromRecord);
        EXPECT_EQ(l, c.left) << c.kind << c.fromRecord;
        EXPECT_EQ(m, c.centre) << c.kind << c.fromRecord;
        EXPECT_EQ(r, c.right) << c.kind << c.fromRecord;
    }
}

TEST(CardLegends, ByKey) {
    // Looking up each key must give back its own index, which also rules out duplicate keys.
    for (int i = 0; i < PCARD_LEGENDS; ++i) EXPECT_EQ(PCARD_LegendIndexOfId(PCARD_LegendKeys[i]), i);
    EXPECT_EQ(PCARD_LegendIndexOfId(383), 12);
    // A key that belongs to no legend gives -1, and so does 0.
    EXPECT_EQ(PCARD_LegendIndexOfId(99), -1);
    EXPECT_EQ(PCARD_LegendIndexOfId(0), -1);
    // The career texts go straight into grid cells, so a null pointer among them would be a fault
    // when the cell is read.
    for (const auto& row : PCARD_LegendCareer)
        for (const char* text : row) EXPECT_NE(text, nullptr);
}

// The card test screen: both panels, a host loop that forwards input to them, and front-end
// texts that name their own ids.
class Card : public screenfixture::LeagueScreens {
  protected:
    // The order counts here: the picture file has to be there and the texts replaced before the
    // screen is loaded and the cards are opened.
    void SetUp() override {
        LeagueScreens::SetUp();
        shapewriter::Shape s;
        s.tag = "slhl";
        s.width = 4;
        s.height = 2;
        // Eight pixels, one for each point of the 4 by 2 shape.
        s.pixels.assign(8, 7);
        ASSERT_TRUE(dir_.write("zsilowet.fsh", shapewriter::write({s})));
        // The texts are one block of memory shared by the whole process, so they are saved as
        // plain bytes and TearDown puts them back for the tests that follow.
        savedTexts.assign(&LANG_FrontEndTexts[0][0], &LANG_FrontEndTexts[0][0] + sizeof LANG_FrontEndTexts);
        for (int id = 0; id < LANG_FRONTEND_TEXTS; ++id)
            std::snprintf(LANG_FrontEndTexts[id], LANG_TEXTSIZE, "t%d", id);
        // The table is a member so that it outlives SetUp, as the screen is given a pointer to it.
        table = {{nullptr, nullptr}};
        SCREEN_Load(table.data(), "zpicktm", "cardtest.fel");
        SCREEN_Start();
        started = true;
    }
    void TearDown() override {
        // The photos go first, while the panels that refer to them still exist. The base class
        // takes the screen down last.
        PCARD_FreeAllPhotos();
        std::copy(savedTexts.begin(), savedTexts.end(), &LANG_FrontEndTexts[0][0]);
        LeagueScreens::TearDown();
    }

    // host() is handed to the driver as a plain function and has no object to ask, so the flag
    // that ends its loop is static.
    static inline bool hosting = false;
    static int32_t host() {
        hosting = true;
        while (hosting) {
            // Input is read and navigated once a frame, and only then do the panels look at it, so
            // that both see the same click before the frame is drawn.
            FE_Navigate(FE_ReadInput());
            PCARD_HandleInput(PCARD_LEFT);
            PCARD_HandleInput(PCARD_RIGHT);
            SCREEN_Frame();
        }
        return 0;
    }
    void run() {
        // The step that ends the loop is queued last, so clicks and checks have to be queued
        // before run() is called. Steps added later would not be reached.
        driver.then([] { hosting = false; });
        driver.run(host);
        EXPECT_TRUE(driver.done());
    }

    static FeElement* part(int side, const char* name) {
        // Both panels contain elements of the same names, so the search starts below the panel
        // asked for and not at the root.
        return FELAYOUT_FindByName(PCARD_Panel(side)->child, name);
    }
    static std::string text(int side, const char* name) {
        const FeElement* e = part(side, name);
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    static std::string cell(int side, int row, int column) {
        const FeElement* g = part(side, "PLAYERINFOGRID");
        return g->grid->columns[column]->cells[row]->text;
    }
    static bool visible(int side, const char* name) {
        return (part(side, name)->flags & FEFLAG_VISIBLE) != 0;
    }
    static const char* panel(int side) { return side == 0 ? "PLAYERINFOLEFT" : "PLAYERINFORIGHT"; }

    // The first slot of a league team whose player is (or is not) a pitcher.
    static void find(bool pitcher, int32_t* team, int32_t* slot) {
        for (int32_t t = 0; t < 30; ++t)
            for (int32_t s = 0; s < 25; ++s) {
                const int32_t id = PLAYER_GetIdAt(t, s);
                if (id < 0 || PCARD_LegendIndex(t, s) >= 0) continue;
                PlayerRecord r;
                PLAYER_GetBaseRecord(id, &r);
                if ((PLAYER_GetRecordField(&r, 10) == POS_P) == pitcher) {
                    *team = t;
                    *slot = s;
                    return;
                }
            }
        FAIL() << "no such player";
    }

    std::vector<FeBinding> table;
    std::vector<char> savedTexts;
    screendriver::Driver driver;
};

TEST_F(Card, PageArrowsCycleThreePagesBothWays) {
    int32_t team = 0, slot = 0;
    find(false, &team, &slot);
    PCARD_Open(PCARD_LEFT, team, slot);
    EXPECT_TRUE(PCARD_IsShown(PCARD_LEFT));
    EXPECT_FALSE(PCARD_IsShown(PCARD_RIGHT));
    std::vector<std::string> seen;
    // Notes the page title and which of the two page bodies is visible, so one string describes
    // the page completely enough to compare the whole sequence.
    auto look = [&seen] {
        seen.push_back(text(0, "INFOTEXT") + (visible(0, "HITCHARTGROUP") ? " chart" : "") +
                       (visible(0, "PLAYERINFOGRID") ? " grid" : ""));
    };
    driver.then(look);
    // Three steps left come back to the first page, and three steps right go through the same
    // pages in reverse, which makes seven entries with the starting page. The panel name tells the
    // driver which of the two like-named arrows to click.
    for (int i = 0; i < 3; ++i) {
        driver.click("INFOLEFT", 3, panel(0));
        driver.then(look);
    }
    for (int i = 0; i < 3; ++i) {
        driver.click("INFORIGHT", 3, panel(0));
        driver.then(look);
    }
    driver.click("CHECKBUTTONOV1", 3, panel(0));
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"t380 grid", "t909 chart", "t1115 grid", "t380 grid",
                                              "t1115 grid", "t909 chart", "t380 grid"}));
    EXPECT_FALSE(PCARD_IsShown(PCARD_LEFT));
    // Opening plays 1014 and every page 1006; the close button 1007.
    EXPECT_EQ(std::count(driver.sounds().begin(), driver.sounds().end(), 1006), 6);
    EXPECT_TRUE(driver.heard(1007));
}

TEST_F(Card, SituationArrowsStopAtTheEndsAndAreDisabledOnTheRatings) {
    int32_t batterTeam = 0, batterSlot = 0, pitcherTeam = 0, pitcherSlot = 0;
    find(false, &batterTeam, &batterSlot);
    find(true, &pitcherTeam, &pitcherSlot);
    PCARD_Open(PCARD_LEFT, batterTeam, batterSlot);
    PCARD_Open(PCARD_RIGHT, pitcherTeam, pitcherSlot);
    std::vector<std::string> batter, pitcher;
    auto look = [&] {
        batter.push_back(text(0, "SITUATIONTEXT"));
        pitcher.push_back(text(1, "SITUATIONTEXT"));
    };
    driver.then(look);
    // There are four situations, so the third click reaches the last one and the fourth changes
    // nothing. The step left that follows is made on the left panel alone, so the pitcher's card
    // has to stay where it is.
    for (int i = 0; i < 4; ++i) {
        driver.click("SITRIGHT", 3, panel(0));
        driver.click("SITRIGHT", 3, panel(1));
        driver.then(look);
    }
    driver.click("SITLEFT", 3, panel(0));
    driver.then(look);
    // The hit chart names its own situations; the ratings switch the arrows off.
    driver.click("INFOLEFT", 3, panel(0));
    // One page to the left of the statistics is the hit chart, and its second situation is a fixed
    // text, not a front-end text id.
    driver.click("SITRIGHT", 3, panel(0));
    driver.then([] {
        EXPECT_EQ(text(0, "SITUATIONTEXT"), "Fly Balls");
        EXPECT_EQ(FEELEM_GetButtonFace(part(0, "SITLEFT")), 0);
    });
    driver.click("INFOLEFT", 3, panel(0));
    driver.then([] {
        // Face 3 is the disabled look of the arrows and 0 the normal one, as on the chart just
        // before.
        EXPECT_EQ(FEELEM_GetButtonFace(part(0, "SITLEFT")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(part(0, "SITRIGHT")), 3);
    });
    run();
    EXPECT_EQ(batter, (std::vector<std::string>{"t320", "t399", "t400", "t361", "t361", "t400"}));
    EXPECT_EQ(pitcher, (std::vector<std::string>{"t320", "t1036", "t1037", "t361", "t361", "t361"}));
    // The right panel keeps its own situation, still at index 3 after the left one has changed
    // both its situation and its page.
    EXPECT_EQ(PCARD_Situation(PCARD_RIGHT), 3);
}

TEST_F(Card, PagesShowTheColumnsOfTheirPlayer) {
    int32_t team = 0, slot = 0, pitcherTeam = 0, pitcherSlot = 0;
    find(false, &team, &slot);
    find(true, &pitcherTeam, &pitcherSlot);
    const int32_t id = PLAYER_GetIdAt(team, slot);
    PlayerRecord r;
    BattingStats b;
    PLAYER_GetBaseRecord(id, &r);
    // The expected cells are formatted from the stored record by the same column functions, so the
    // test checks which column and split a cell shows and not how a number is written.
    PLAYER_GetBaseBattingStats(id, &b, 1);
    PCARD_Open(PCARD_LEFT, team, slot);
    PCARD_Open(PCARD_RIGHT, pitcherTeam, pitcherSlot);
    char expected[32];
    int32_t raw = 0;
    // Statistics: labels above values, four to a row; the situation's split.
    EXPECT_EQ(cell(0, 0, 1), "t192");
    EXPECT_EQ(cell(0, 1, 1), STATFMT_Column(expected, 0, &b, nullptr, &r, &raw, 0));
    // Labels fill the even rows and values the odd ones, so row 7 is the fourth and last row of
    // values.
    EXPECT_EQ(cell(0, 7, 3), STATFMT_Column(expected, 59, &b, nullptr, &r, &raw, 0));
    EXPECT_EQ(cell(1, 0, 0), "t69");  // wins
    driver.click("SITRIGHT", 3, panel(0));
    // The last argument picks the split: after one step right the cell must match split 1, where
    // it was 0 before.
    driver.then([&] { EXPECT_EQ(cell(0, 1, 0), STATFMT_Column(expected, 2, &b, nullptr, &r, &raw, 1)); });
    // Ratings: a rating a row, the label then the value set in.
    driver.click("INFORIGHT", 3, panel(0));
    driver.click("INFORIGHT", 3, panel(1));
    run();
    EXPECT_EQ(cell(0, 2, 0), "t1123");
    // Values of the ratings page are set in by four spaces, and the columns to the right of them
    // hold a single space.
    EXPECT_EQ(cell(0, 2, 1), "    " + std::to_string(PLAYER_GetRecordField(&r, 18)));
    EXPECT_EQ(cell(0, 9, 0), "t1131");
    EXPECT_EQ(cell(0, 2, 2), " ");
    EXPECT_EQ(cell(1, 2, 0), "t1133");
    PitcherRecord pr;
    PLAYER_GetBasePitcherRecord(PLAYER_GetIdAt(pitcherTeam, pitcherSlot), &pr);
    char name[32];
    // A pitcher's pitches are listed by name with their strength. A strength of 0 is shown as a
    // dash and not as a zero.
    const int32_t strength = STATFMT_NthPitch(name, &pr, 1, 1);
    EXPECT_EQ(cell(1, 5, 0), name);
    EXPECT_EQ(cell(1, 5, 1), strength ? "    " + std::to_string(strength) : std::string("    -"));
}

TEST_F(Card, ACreatedPlayerShowsZeros) {
    int16_t* created = LEAGUE_GetCreatedTeamRoster();
    // Puts a player into slot 0 of the created team's roster, which the card reads as team 40.
    created[0] = 825;
    PCARD_Open(PCARD_LEFT, 40, 0);
    // Only the odd rows hold values. What a zero looks like depends on the column: a count, an
    // average, a decimal or a dash.
    for (int row = 1; row < 8; row += 2)
        for (int c = 0; c < 4; ++c) {
            const std::string v = cell(0, row, c);
            EXPECT_TRUE(v == "0" || v == ".000" || v == "0.0" || v == "-") << row << "," << c << " " << v;
        }
    // The shares of a player without hits are zero for each field, so the chart reads 0% three
    // times and does not have to add up to a hundred.
    for (const char* field : {"LEFTFIELDTEXT", "CENTERFIELDTEXT", "RIGHTFIELDTEXT"})
        EXPECT_EQ(text(0, field), "0%") << field;
    EXPECT_EQ(cell(0, 0, 0), "t45");  // at-bats label
    EXPECT_EQ(cell(0, 8, 0), " ");
}

TEST_F(Card, ALegendGetsHisCareer) {
    int32_t team = -1, slot = -1;
    // The key is a player number, so the search gives the team and slot under which this league
    // holds him.
    LEAGUE_FindPlayer(383, &team, &slot);  // the key of legend 12
    ASSERT_GE(team, 0);
    ASSERT_EQ(PCARD_LegendIndex(team, slot), 12);
    PCARD_Open(PCARD_LEFT, team, slot);
    EXPECT_EQ(text(0, "INFOTEXT"), "t1371");
    EXPECT_EQ(text(0, "AGETEXT"), "--");
    EXPECT_EQ(text(0, "WEIGHTTEXT"), "215");
    // His card has a single page of career figures, so the arrows are hidden altogether and not
    // just disabled as on the ratings.
    for (const char* arrow : {"INFOLEFT", "INFORIGHT", "SITLEFT", "SITRIGHT", "SITUATIONTEXT", "SITBAR"})
        EXPECT_FALSE(visible(0, arrow)) << arrow;
    EXPECT_EQ(cell(0, 0, 0), "Teams");
    // The labels and values alternate by row as on the statistics page, but the values come from
    // the career table. The last one checked, text 12, stands in row 8.
    EXPECT_EQ(cell(0, 1, 0), PCARD_LegendCareer[12][0]);
    EXPECT_EQ(cell(0, 8, 3), PCARD_LegendCareer[12][12]);

    // Elsewhere his figures are hidden but the average, earned-run average and position, and
    // a hidden column's raw value cannot be taken for a figure.
    const BattingStats b{};
    PlayerRecord r{};
    struct Case {
        int column;
        const char* text;
        int raw;
    };
    for (const Case& c : {Case{2, "-", -1}, Case{12, "-", -1}, Case{64, "-", -1}, Case{0, ".000", 0},
                          Case{33, "-", -1}, Case{61, "t93", 0}}) {
        // The raw value starts at 55, which no case expects, so a column that failed to set it
        // would be noticed.
        int32_t raw = 55;
        char out[32];
        EXPECT_STREQ(STATFMT_ColumnText(out, c.column, &b, nullptr, &raw, &r, 0, team, slot), c.text)
            << c.column;
        EXPECT_EQ(raw, c.raw) << c.column;
    }
    int32_t raw = 0;
    char out[32];
    // A hidden rating has a space on each side of the dash, unlike the plain dash of the
    // statistics columns above.
    EXPECT_STREQ(STATFMT_RatingColumn(out, 5, &b, nullptr, &r, nullptr, &raw, team, slot), " - ");
    EXPECT_STREQ(STATFMT_RatingColumn(out, 2, &b, nullptr, &r, nullptr, &raw, team, slot), ".000");
    // The league's ratings know him through the hook.
    EXPECT_EQ(LEAGUE_GetHooks().legendIndex(team, slot), 12);
}

TEST_F(Card, AllStarsReadFromTheirOwnTeam) {
    int32_t team = -1, slot = -1;
    const int32_t id = PLAYER_GetIdAt(30, 0);
    ASSERT_GE(id, 0);
    // Looks the same player up by number. The search must give his league team, below 30, and not
    // the all-star entry he was read from.
    LEAGUE_FindPlayer(id, &team, &slot);
    ASSERT_LT(team, 30);
    PCARD_Open(PCARD_LEFT, 30, 0);
    PCARD_Open(PCARD_RIGHT, team, slot);
    for (const char* name : {"PINFOPLAYERNAME", "HEIGHTTEXT", "NUMBERTEXT"})
        EXPECT_EQ(text(0, name), text(1, name)) << name;
    // The two cards show one player through two places, so the statistics have to agree cell by
    // cell, labels included.
    for (int row = 0; row < 8; ++row)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(0, row, c), cell(1, row, c)) << row << "," << c;
}

TEST_F(Card, PhotosAreFreed) {
    // Taken before the first card opens, so the last check covers everything the cards have
    // allocated since.
    const int32_t before = MEM_totalfree();
    PCARD_Open(PCARD_LEFT, 0, 0);
    PCARD_Open(PCARD_RIGHT, 0, 1);
    // Slot 1 is already shown from team 0, so a check of the slot alone would keep the wrong
    // photo. The replaced photo has to be released too, or the total at the end would fall short.
    PCARD_LoadPhoto(1, 1, PCARD_RIGHT);  // the same slot of another team loads afresh
    EXPECT_NE(part(1, "PINFOPHOTO")->shape, nullptr);
    EXPECT_LT(MEM_totalfree(), before);
    PCARD_FreeAllPhotos();
    // The element must let go of the shape as well, since a pointer left behind would be drawn
    // from freed memory.
    EXPECT_EQ(part(1, "PINFOPHOTO")->shape, nullptr);
    EXPECT_EQ(MEM_totalfree(), before);
}

}  // namespace
