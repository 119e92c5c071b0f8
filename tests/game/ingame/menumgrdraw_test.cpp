// What the manager menu draws, read back as texts and colours from the recording font driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ingame/menumgr.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/menudraw_fixture.h"
#include "tests/game/ingame/menumgr_fixture.h"

namespace {

using namespace mgrtest;

// The swap page's rows that cannot be taken are compared with this exact value, alpha byte
// included, so a small change of shade in the menu fails the test.
constexpr uint32_t kDarkGrey = 0xFF505050;

// Fixture for one drawn frame of the manager menu. SetUp installs the display with a small string
// table and builds the rosters; a test then moves the cursor and calls drawn() to get the frame as
// a list of texts.
struct ManagerDrawing : menutest::MenuDisplay {
    void SetUp() override {
        // These pairs are string ids and the texts the menu gets for them. The tests compare
        // against the same words, so a text changed here has to change in the expectations too.
        open({{65, "Pos"},
              {150, "Bats"},
              {24, "Name"},
              {147, "no pitcher"},
              {148, "no player"},
              {151, "Rt"},
              {152, "Lf"},
              {153, "Sw"},
              {28, "Batting Stats"},
              {333, "Total"},
              {20, "Game"},
              {371, "Condition"},
              {121, "Curve"},
              {4, "manager"}});
        buildRosters();
        display.mark();
    }
    void TearDown() override {
        // The manager state is global. Without this reset the page, column and cursor of one test
        // would carry over into the next.
        MENU_Mgr = MenuManagerState{};
        MenuDisplay::TearDown();
    }
    static std::vector<hudtest::Text> drawn() {
        // Clearing first makes the result hold a single frame. The list is returned by value, so
        // an earlier result stays valid after a second draw.
        hudtest::recorder.texts.clear();
        MENU_Draw();
        return hudtest::recorder.texts;
    }
    // The first drawn text that is exactly s; its colour, or 0 when it was not drawn.
    static uint32_t colourOf(const std::vector<hudtest::Text>& texts, const std::string& s) {
        for (const hudtest::Text& t : texts)
            if (t.text == s) return t.colour;
        // Since 0 means absent, checks against 0 test presence, not shade. When a text is drawn
        // twice, the first one decides the colour.
        return 0;
    }
};

TEST_F(ManagerDrawing, TheLineupShowsTheTabsAndTheCursorRowInPaleYellow) {
    openFromPause();
    const std::vector<hudtest::Text> texts = drawn();
    for (const char* s : {"Your Team", "Lineup", "Pos", "No.", "Name"})
        EXPECT_NE(colourOf(texts, s), 0u) << s;
    // Batting order: the centre fielder (row 7) leads off and the cursor is on him.
    EXPECT_EQ(colourOf(texts, "Player H7"), HUD_PALE_YELLOW);
    for (const char* s : {"Player H3", "Player H4", "Player H1"})
        EXPECT_EQ(colourOf(texts, s), HUD_WHITE) << s;
    EXPECT_EQ(colourOf(texts, "Player H11"), 0u) << "the bench is not in the line-up";
    EXPECT_EQ(colourOf(texts, "CF"), HUD_PALE_YELLOW);
    EXPECT_EQ(colourOf(texts, "17"), HUD_PALE_YELLOW) << "the jersey number";
    // The panel: the group title with its split, the filter label and the first five titles.
    EXPECT_NE(colourOf(texts, "Batting Stats (Total)"), 0u);
    for (const char* s : {"AVG", "HR", "RBI", "R", "SB"}) EXPECT_EQ(colourOf(texts, s), HUD_WHITE) << s;
    EXPECT_EQ(colourOf(texts, "'99"), HUD_GOLD);
}

TEST_F(ManagerDrawing, TheSwapPageDimsTheRowsTheCursorCannotTake) {
    openFromPause();
    // The cursor goes to player 4 before the swap key, which makes him the player being swapped
    // and the first choice on the page.
    cursorTo(orderRowOf(0, 4));
    pressKey(MGR_KEY_SWAP);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SWAP);
    const std::vector<hudtest::Text> texts = drawn();
    EXPECT_EQ(colourOf(texts, "Player H1"), kDarkGrey) << "the pitcher";
    EXPECT_EQ(colourOf(texts, "Swap"), HUD_WHITE);
    EXPECT_NE(colourOf(texts, "With"), 0u);
    EXPECT_EQ(colourOf(texts, "Player H4"), kDarkGrey) << "the first choice in the list";
}

TEST_F(ManagerDrawing, APitchersPitchColumnsShowOnlyThePitchesHeThrows) {
    // Pitches 0 and 2 get different speeds, 91 and 77, so each figure found in the frame can be
    // traced to its own pitch.
    givePitch(pitcher(0, 1), 0, 91);
    givePitch(pitcher(0, 1), 2, 77);
    openFromPause();
    cursorTo(orderRowOf(0, 1));
    pressKey(MENU_KEY_RIGHT);
    pressKey(MENU_KEY_RIGHT);
    ASSERT_EQ(MENU_Mgr.column, 10);
    const std::vector<hudtest::Text> texts = drawn();
    EXPECT_EQ(colourOf(texts, "Fast"), HUD_WHITE);
    EXPECT_EQ(colourOf(texts, "Curve"), HUD_WHITE);
    EXPECT_NE(colourOf(texts, "91"), 0u);
    EXPECT_NE(colourOf(texts, "77"), 0u);
    for (const hudtest::Text& t : texts) EXPECT_EQ(t.text.find('%'), std::string::npos) << t.text;
    EXPECT_NE(colourOf(texts, "Condition"), 0u);
}

TEST_F(ManagerDrawing, AMessageReplacesTheList) {
    // With all the bench fielders marked as having appeared, nobody is left to replace player 6,
    // and ENTER brings up the message.
    for (int32_t row : kBenchFielders) STATS_MarkAppeared(nullptr, STATS_BatterEntry(0, row));
    openFromPause();
    cursorTo(orderRowOf(0, 6));
    MATCH_state.pads[0].held = MENU_KEY_ENTER;
    MENU_Update();
    const std::vector<hudtest::Text> texts = drawn();
    EXPECT_EQ(colourOf(texts, "no player"), HUD_WHITE);
    EXPECT_EQ(colourOf(texts, "Player H7"), 0u);
    EXPECT_EQ(colourOf(texts, "Your Team"), 0u);
}

TEST_F(ManagerDrawing, AForcedOpeningReadsNewPitcherNeeded) {
    // Roster row 9 is no pitcher, and putting him in slot 1 is what forces the opening.
    putInSlot(0, 1, 9);
    MENU_OpenManagerMenu(0);
    std::vector<hudtest::Text> texts = drawn();
    EXPECT_NE(colourOf(texts, "New Pitcher Needed"), 0u);
    EXPECT_EQ(colourOf(texts, "Lineup"), 0u);
    EXPECT_EQ(colourOf(texts, "PH"), HUD_WHITE) << "a non-pitcher in the pitcher's slot";
    // An update without a new key runs first, so that ENTER arrives after the opening frame.
    MENU_Update();
    pressKey(MENU_KEY_ENTER);
    texts = drawn();
    EXPECT_NE(colourOf(texts, "Substitute"), 0u);
    EXPECT_NE(colourOf(texts, "Replace"), 0u);
    EXPECT_EQ(colourOf(texts, "Player H12"), HUD_PALE_YELLOW) << "the first fresh pitcher";
}

TEST_F(ManagerDrawing, TheOpponentsTeamHasItsOwnTab) {
    openFromPause();
    pressKey(MGR_KEY_SIDE);
    const std::vector<hudtest::Text> texts = drawn();
    EXPECT_NE(colourOf(texts, "Opponent's Team"), 0u);
    EXPECT_EQ(colourOf(texts, "Player V7"), HUD_PALE_YELLOW);
}

}  // namespace
