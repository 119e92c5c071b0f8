/*
 * Drives the screen shown before a game and checks what it displays, which settings it changes and
 * what leaving by each button does. SetUp prepares a play-off game between teams 5 and 10 and
 * swaps the texts involved for markers that carry their own id. Each test queues steps on a
 * driver, and PREGAME_Screen then runs through them, so a check placed between two clicks sees the
 * state at that moment. Settings and match fields are shared, so looped cases first set the values
 * they depend on.
 */
#include "game/screens/pregame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/league/difficulty.h"
#include "game/league/matchside.h"
#include "game/league/season.h"
#include "game/league/simblock.h"
#include "game/screens/playoff.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

constexpr int kPanel = 1014;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
bool visible(const char* name) {
    return named(name) != nullptr && (named(name)->flags & FEFLAG_VISIBLE) != 0;
}
// A missing element and one without text both read as an empty string.
std::string text_of(const char* name) {
    const FeElement* e = named(name);
    return e != nullptr && e->text != nullptr ? e->text : "";
}

class PreGame : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // Each text becomes its own id, as in "text 612", so the tests can tell which entry the
        // screen chose without depending on the wording. The originals are kept for TearDown
        // because the table is global.
        for (int id : {705, 1030, 1031, 173, 176, 607, 612, 632, 780, 287, 487, 489, 339, 210}) {
            saved[id] = LANG_FrontEndTexts[id];
            std::snprintf(LANG_FrontEndTexts[id], LANG_TEXTSIZE, "text %d", id);
        }
        GameSettings* s = SETTINGS_Get();
        s->cameraView[0] = 0;
        DIFF_Apply(1);
        s->innings = 2;
        // The hub prepared game 1 of series 0: team A 5 at home against 10.
        uint8_t* record = PLAYOFF_Record();
        // The order matters: the reset clears the record, the commit fills in the bracket, and
        // only then does games[0].word0 describe a game that can be set up.
        PLAYOFF_ResetSeasonRecord(record);
        const int8_t teams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
        const int8_t users[8] = {0, 1, 0, 0, 0, 0, 0, 0};
        PLAYOFF_CommitPositions(record, teams, users);
        s->innings = 2;
        PLAYOFF_SetupPlayedGame(record, PLAYOFF_State(record)->games[0].word0, 0);
        SCREEN_StartFlowAt(FLOW_PLAYOFFS, 3);
    }
    void TearDown() override {
        for (const auto& [id, text] : saved) std::strcpy(LANG_FrontEndTexts[id], text.c_str());
        LeagueScreens::TearDown();
    }
    std::vector<int32_t> sides() const {
        std::vector<int32_t> out;
        for (int pad = 0; pad < 5; ++pad) out.push_back(FE_GetPadSide(pad));
        return out;
    }
    std::map<int, std::string> saved;
    screendriver::Driver driver;
};

TEST_F(PreGame, ShowsTheRoundOrTheSeasonDateByFlow) {
    struct Case {
        int flow, position, round;
        const char* roundText;
        bool seasonSet;
    };
    const Case cases[] = {
        {FLOW_PLAYOFFS, 3, 0, "text 1030", false},
        {FLOW_PLAYOFFSRESUMED, 3, 1, "text 1031", false},
        {FLOW_SEASONEND, 4, 2, "text 705", false},
        {FLOW_SEASON, 5, 0, "", true},
    };
    for (const Case& c : cases) {
        PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
        state->control = (state->control & ~(3u << 11)) | static_cast<uint32_t>(c.round) << 11;
        // Month 3 goes in from bit 9 and day 17 from bit 13; the month text is 173 + 3 = 176.
        if (c.seasonSet) SEASON_SetRecordWord(SEASON_CURRENT_GAME, 3u << 9 | 17u << 13);
        SCREEN_StartFlowAt(c.flow, c.position);
        screendriver::Driver d;
        d.then([&c] {
            // Every slot up to the first without a name must have found its element in the layout.
            for (int32_t slot = 0; PREGAME_SlotName(slot) != nullptr; ++slot)
                EXPECT_NE(FE_GetElement(slot), nullptr) << PREGAME_SlotName(slot);
            EXPECT_EQ(visible("MODETEXT1"), !c.seasonSet);
            EXPECT_EQ(visible("PDATEGROUP"), !c.seasonSet);
            EXPECT_EQ(visible("MODETEXT2"), c.seasonSet);
            EXPECT_EQ(visible("SDATEGROUP"), c.seasonSet);
            EXPECT_FALSE(visible("TBCHEAT"));
            if (c.seasonSet) {
                EXPECT_EQ(text_of("SEAMONTH"), "text 176");
                EXPECT_EQ(text_of("SEADATE"), "17");
            } else {
                EXPECT_EQ(text_of("ROUNDNAME"), c.roundText);
            }
            EXPECT_EQ(text_of("STADNAME"), "text 612");  // 607 + home team 5
            EXPECT_EQ(SETTINGS_Get()->weatherChoice, 2);
        });
        d.click("BACK");
        d.run(PREGAME_Screen);
        EXPECT_TRUE(d.done()) << c.flow;
    }
}

TEST_F(PreGame, TeamsBeyondTheLeagueShowTheOtherStadiumText) {
    // 607 + 31 would be text 638, but a team outside the league gets text 632 instead.
    FE_SetSideTeam(0, 31);
    driver.then([] { EXPECT_EQ(text_of("SHDSTADNAME"), "text 632"); });
    driver.click("BACK");
    driver.run(PREGAME_Screen);
    EXPECT_TRUE(driver.done());
}

TEST_F(PreGame, BackPutsLevelInningsAndEveryPadSideBack) {
    FE_SetPadSide(0, 0);
    FE_SetPadSide(1, 2);
    FE_SetPadSide(4, 1);  // never offered, so the screen takes it off its side
    const uint32_t levelWord = SETTINGS_Get()->difficultyWord;
    // A nonzero mark, so the 0 expected at the end shows that the field was cleared during the
    // run.
    SIM_Block.reserved88938[0] = 9;
    driver.then([this] { EXPECT_EQ(sides()[4], 2); });
    driver.click("DIFFBUTRIGHT");
    driver.click("INNINGSBUTRIGHT");
    driver.click("HOMECONTRIGHT");
    driver.click("AWAYCONTRIGHT");
    // Proves that the level and the innings really moved; otherwise their checks after BACK would
    // pass with nothing to undo.
    driver.then([levelWord, this] {
        EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 2);
        EXPECT_NE(SETTINGS_Get()->difficultyWord, levelWord);
        EXPECT_EQ(SETTINGS_Get()->innings, 3);
        EXPECT_NE(sides(), (std::vector<int32_t>{0, 2, 2, 2, 1}));
    });
    driver.click("BACK");
    driver.run(PREGAME_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kPanel));
    EXPECT_EQ(driver.nextScreen(), SCREEN_PLAYOFFHUB);
    EXPECT_EQ(sides(), (std::vector<int32_t>{0, 2, 2, 2, 1}));
    EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 1);
    EXPECT_EQ(SETTINGS_Get()->difficultyWord, levelWord);
    EXPECT_EQ(SETTINGS_Get()->innings, 2);
    EXPECT_EQ(SIM_Block.reserved88938[0], 0);
}

TEST_F(PreGame, OptionOverlaysKeepWhatOkTakesAndCancelLeaves) {
    struct Case {
        const char *tool, *arrow, *button;
        int32_t innings, level;  // afterwards
        const char *inningsText, *levelText;
    };
    // Each overlay is left once by its check button and once by its X button, after the same arrow
    // click. From innings 2 and level 1, the check button keeps innings 3 or level 2, while the X
    // button gives the old value back.
    const Case cases[] = {
        {"TBGAMEOPT", "INNINGBUTRIGHT", "CHECKBUTTONOV3", 3, 1, "text 489", "text 339"},
        {"TBGAMEOPT", "INNINGBUTRIGHT", "XBUTTONOV3", 2, 1, "text 487", "text 339"},
        {"TBDIFFOPT", "DODIFFRIGHT", "CHECKBUTTONOV5", 2, 2, "text 487", "text 210"},
        {"TBDIFFOPT", "DODIFFRIGHT", "XBUTTONOV5", 2, 1, "text 487", "text 339"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.button);
        // An accepted overlay leaves its new value behind, so every case goes back to level 1 and
        // innings 2.
        DIFF_Apply(1);
        SETTINGS_Get()->innings = 2;
        SCREEN_StartFlowAt(FLOW_PLAYOFFS, 3);
        // The std::string makes this compare characters; two const char pointers would compare
        // addresses.
        const char* overlay = c.tool == std::string("TBGAMEOPT") ? "GAMEOPTIONS" : "DIFFICULTYOVER";
        screendriver::Driver d;
        d.click(c.tool);
        d.then([overlay] { EXPECT_TRUE(visible(overlay)); });
        d.click(c.arrow);
        d.click(c.button);
        d.then([&c, overlay] {
            EXPECT_FALSE(visible(overlay));
            EXPECT_EQ(SETTINGS_Get()->innings, c.innings);
            EXPECT_EQ(SETTINGS_Get()->difficultyLevel, c.level);
            EXPECT_EQ(SETTINGS_Get()->difficultyWord, DIFF_Presets[c.level]);
            EXPECT_EQ(text_of("INNINGSTEXT"), c.inningsText);
            EXPECT_EQ(text_of("DIFFICULTYTEXT"), c.levelText);
            EXPECT_EQ(text_of("INNINGSSTATIC"), "text 287");
        });
        d.click("FORWARD");
        d.run(PREGAME_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_TRUE(d.heard(kPanel));
        EXPECT_EQ(SCREEN_runner.flowEnded, 1) << "the screen goes on after the overlay";
    }
}

TEST_F(PreGame, OneInningShowsItsOwnWord) {
    // The stored value is not the number of innings played: 1 still has the common text 287, and 0
    // is the value that switches to text 780.
    SETTINGS_Get()->innings = 1;
    driver.then([] { EXPECT_EQ(text_of("INNINGSSTATIC"), "text 287"); });
    driver.click("INNINGSBUTLEFT");
    driver.then([] {
        EXPECT_EQ(SETTINGS_Get()->innings, 0);
        EXPECT_EQ(text_of("INNINGSSTATIC"), "text 780");
    });
    driver.click("INNINGSBUTRIGHT");
    driver.then([] { EXPECT_EQ(text_of("INNINGSSTATIC"), "text 287"); });
    driver.click("BACK");
    driver.run(PREGAME_Screen);
    EXPECT_TRUE(driver.done());
}

TEST_F(PreGame, ForwardEndsTheFlowAndASeasonGameTakesTheUpgrades) {
    for (const bool season : {false, true}) {
        SCREEN_StartFlowAt(season ? FLOW_SEASON : FLOW_PLAYOFFS, season ? 5 : 3);
        // Team 5 is on side 0 and team 10 on side 1. Each side has 25 upgrade entries, so entry 1
        // of the second side is at MATCH_UPGRADES + 25 + 1.
        LEAGUE_GetBlock()->upgrades[5][0] = 0x21;
        LEAGUE_GetBlock()->upgrades[10][1] = 0x12;
        // Zeroed first so that a value found afterwards was copied during this run, and so that
        // the play-off case has a known 0 to keep.
        LEAGUE_MatchWrite(MATCH_UPGRADES, 0, 1);
        LEAGUE_MatchWrite(MATCH_UPGRADES + 25 + 1, 0, 1);
        screendriver::Driver d;
        d.click("FORWARD");
        d.run(PREGAME_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(SCREEN_runner.flowEnded, 1);
        EXPECT_EQ(LEAGUE_MatchRead(MATCH_UPGRADES, 1), season ? 0x21u : 0u);
        EXPECT_EQ(LEAGUE_MatchRead(MATCH_UPGRADES + 25 + 1, 1), season ? 0x12u : 0u);
    }
}

}  // namespace
