/*
 * Plays the create-a-player screen through scripted clicks, keys and typed names, and checks both
 * what it shows and what ends up in the league. A test first queues its steps on the driver, with
 * then() slipping checks in between, and nothing happens until enter() or reenter() runs the
 * screen. Checks after the run look at the league block, the sounds heard and the next screen. The
 * field array and the edit and hand-over requests are global, so the fixture resets them for each
 * test.
 */
#include "game/screens/createscr.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/screens/create.h"
#include "game/screens/createfld.h"
#include "game/screens/createrec.h"
#include "game/screens/freeagentscr.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/createlayout.h"
#include "tests/support/screendriver.h"

namespace {

class CreateScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before work that needs the base's set-up.
        if (HasFatalFailure()) return;
        // The data already loaded lacks the create screen's layouts. It is freed, the archive is
        // rewritten with the menu's layouts and these, and then it is loaded again.
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        for (auto& entry : createlayout::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        FE_LoadFrontEndData();
        std::vector<std::string> texts(LANG_FRONTEND_TEXTS);
        createlayout::add_texts(texts);
        // Only ids that were given a text are overwritten; the others keep what they had. snprintf
        // cuts a long text to fit its entry.
        for (int32_t id = 0; id < LANG_FRONTEND_TEXTS; ++id)
            if (!texts[id].empty())
                std::snprintf(LANG_FrontEndTexts[id], sizeof LANG_FrontEndTexts[id], "%s", texts[id].c_str());
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
        SCREEN_runner.flow = FLOW_EXHIBITION;
        *CREATE_EditRequest() = {};
        *CREATE_GetHandBack() = {0, 0, 0, -1, 0};
        *FREEAGENT_HandOver() = {};
        CREATE_SetDefaults();
        std::strcpy(CREATE_Fields[0].name, "test");
        driver.setFrameLimit(1500);
    }
    void TearDown() override {
        CREATE_FreeFaces();
        CREATE_SetDefaults();
        LeagueScreens::TearDown();
    }
    // Some button names, such as YESBUTT, are looked for inside a given overlay. Passing within
    // limits the search to the elements below that one.
    static FeElement* named(const char* name, const char* within = nullptr) {
        FeElement* start = within ? FELAYOUT_FindByName(FELAYOUT_Root(), within) : FELAYOUT_Root();
        return FELAYOUT_FindByName(start, name);
    }
    static bool visible(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
    }
    // A missing element and one without text both give an empty string, so expecting "" here would
    // not prove that the element exists.
    static std::string shown(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    static int value(int32_t f) { return CREATE_Fields[f].value; }
    // The screen entered from another one (screen 31 names it).
    void enter() {
        CREATE_EditEntry();
        driver.run(CREATE_Screen);
    }
    // The screen entered straight (as the face editor returns to it): the fields as they are.
    void reenter() { driver.run(CREATE_Screen); }
    // Saves a new player of the name through the screen's functions.
    static void stored(const char* name, int position = 2) {
        // This overwrites the shared fields, so a test that wants its own name or values on the
        // screen must set them after its last call to stored.
        CREATE_SetDefaults();
        std::strcpy(CREATE_Fields[0].name, name);
        CREATE_Fields[CF_POSITION].value = static_cast<uint16_t>(position);
        ASSERT_EQ(CREATE_StorePlayer(-1, -1), 1);
    }
    void name_and_save(const std::string& name) {
        driver.type(name);
        driver.key(SDL_SCANCODE_RETURN);
        driver.click("SAVEPLAYER");
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int k = 0; k < CREATE_CountPlayers(); ++k) out.emplace_back(PLAYER_GetCreatedName(k));
        return out;
    }

    screendriver::Driver driver;
};

TEST_F(CreateScreen, ANewPlayerIsNamedSavedAndOfferedForSigning) {
    EXPECT_EQ(ScreenTable[SCREEN_CREATE], CREATE_Screen);
    EXPECT_EQ(ScreenTable[SCREEN_CREATEENTRY], CREATE_EditEntry);
    name_and_save("annabel");
    driver.then([] {
        EXPECT_TRUE(visible("SAVECONFIRM"));
        EXPECT_EQ(CREATE_CountPlayers(), 1);
    });
    driver.click("YESBUTT4");
    // Leaving after a save brings up the offer to sign the player. Yes leads to the free agents
    // screen, and the hand-over carries both this screen's entry and the main menu as the last
    // screen.
    driver.click("FORWARD");
    driver.then([] { EXPECT_TRUE(visible("SIGNPLAYER")); });
    driver.click("YESSIGN");
    enter();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(names(), std::vector<std::string>{"annabel"});
    EXPECT_EQ(LEAGUE_GetBlock()->createdIds[0], 825);
    EXPECT_EQ(driver.nextScreen(), SCREEN_FREEAGENTS);
    EXPECT_EQ(FREEAGENT_HandOver()->from, SCREEN_CREATEENTRY);
    EXPECT_EQ(FREEAGENT_HandOver()->lastScreen, SCREEN_MAINMENU);
    // The visit gave back what it took.
    EXPECT_EQ(CREATE_ArenaUsed(), 0);
    EXPECT_EQ(CREATE_HeldFace(), nullptr);
}

TEST_F(CreateScreen, NamesAreCheckedBeforeSaving) {
    stored("annabel");
    struct Case {
        std::string typed;
        const char* overlay;
        const char* button;
        std::vector<std::string> after;
    } cases[] = {
        {"", "ENTERNAMEOV", "YESBUTT2", {"annabel"}},
        {"annabel", "PLAYEREXISTS", "YESBUTT3", {"annabel"}},
    };
    for (const Case& c : cases) {
        // Each case plays a whole visit, from entering to leaving, so it gets a driver and script
        // of its own.
        screendriver::Driver local;
        local.setFrameLimit(1500);
        local.click("CREATEPLAYER");
        local.type(c.typed);
        local.key(SDL_SCANCODE_RETURN);
        local.click("SAVEPLAYER");
        local.then([&c] { EXPECT_TRUE(visible(c.overlay)) << c.overlay; });
        local.click(c.button);
        local.click("FORWARD");
        // The refused player is still unsaved, so leaving asks about him. Yes drops him, and the
        // list stays as it was.
        local.click("YESBUTT", 3, "PLAYERNOTSAVED");
        CREATE_EditEntry();
        local.run(CREATE_Screen);
        EXPECT_TRUE(local.done()) << c.overlay;
        EXPECT_EQ(names(), c.after) << c.overlay;
    }
}

TEST_F(CreateScreen, AFullListRefusesCreatingAndSaving) {
    for (int k = 0; k < LEAGUE_CREATED; ++k) stored(("p" + std::string(1, char('a' + k))).c_str());
    // Set after the loop, which left the last stored name in the fields. reenter() is used below
    // so that this name is still there to be saved.
    std::strcpy(CREATE_Fields[0].name, "another");
    driver.click("CREATEPLAYER");
    driver.then([this] {
        EXPECT_TRUE(driver.heard(CREATE_SOUND_REFUSED));
        EXPECT_EQ(FE_GetButtonFace(5), 3) << "shown disabled";
    });
    driver.click("SAVEPLAYER");
    driver.then([] { EXPECT_TRUE(visible("SLOTSFULL")); });
    driver.click("YESBUTT", 3, "SLOTSFULL");
    driver.click("FORWARD");
    reenter();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(CREATE_CountPlayers(), LEAGUE_CREATED);
    EXPECT_EQ(CREATE_FindName("another"), -1);
}

// Checks that rows wrap at both ends: jersey 99 steps right to 0, and weight 80 steps left to 400.
// The position simply goes from 2 to 3.
TEST_F(CreateScreen, ArrowsStepTheRows) {
    CREATE_Fields[CF_JERSEY].value = 99;
    CREATE_Fields[CF_WEIGHT].value = 80;
    struct Step {
        const char* arrow;
        int32_t field;
        int expected;
    } steps[] = {
        {"OPTRIGHTBUT2", CF_JERSEY, 0},
        {"OPTLEFTBUT4", CF_WEIGHT, 400},
        {"OPTRIGHTBUT1", CF_POSITION, 3},
    };
    for (const Step& s : steps) {
        driver.click(s.arrow);
        // The check runs later, inside reenter(), and holds a reference to s. That works because s
        // refers to an element of steps, which lives until the test ends.
        driver.then([&s] { EXPECT_EQ(value(s.field), s.expected) << s.arrow; });
    }
    driver.then([] {
        EXPECT_TRUE(visible("SAVEBUTGROUP"));
        EXPECT_EQ(named("SCROLLBARHOME")->count, 13);
        CREATE_Fields[CF_POSITION].value = 0;
    });
    // To pitcher: the rows' bar grows to 22 positions.
    driver.click("OPTRIGHTBUT1");
    // The bar counted 13 for a fielder. Position was set to 0 just before, so one press makes it
    // 1, the pitcher, whose extra rows bring it to 22.
    driver.then([] {
        EXPECT_EQ(value(CF_POSITION), 1);
        EXPECT_EQ(named("SCROLLBARHOME")->count, 22);
        EXPECT_EQ(shown("OPTION2"), "0");
    });
    driver.click("FORWARD");
    driver.click("YESBUTT", 3, "PLAYERNOTSAVED");
    reenter();
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(CREATE_SOUND_CHANGE));
}

TEST_F(CreateScreen, NoKeepsUnsavedChanges) {
    driver.click("OPTRIGHTBUT2");
    driver.click("FORWARD");
    driver.then([] { EXPECT_TRUE(visible("PLAYERNOTSAVED")); });
    // No closes the question and stays on the screen with jersey 11 still in its field. The save
    // that follows must carry that 11 into the record, and declining to sign leads back to the
    // main menu.
    driver.click("NOBUTT", 3, "PLAYERNOTSAVED");
    driver.then([] {
        EXPECT_FALSE(visible("PLAYERNOTSAVED"));
        EXPECT_EQ(value(CF_JERSEY), 11);
    });
    driver.click("SAVEPLAYER");
    driver.click("YESBUTT4");
    driver.click("FORWARD");
    driver.click("NOSIGN");
    reenter();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(names(), std::vector<std::string>{"test"});
    EXPECT_EQ(PLAYER_GetRecordField(&LEAGUE_GetBlock()->createdRecords[0], 7), 11);
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

// Typing this name raises the height's maximum to 127 and sets the first rating to 100. The usual
// cap still applies on saving, so the record holds 99. As the newest player he is found in slot 0,
// ahead of "someone".
TEST_F(CreateScreen, AHiddenNameWidensTheRanges) {
    stored("someone");
    driver.click("CREATEPLAYER");
    driver.type("marblehead");
    driver.key(SDL_SCANCODE_RETURN);
    driver.then([] {
        EXPECT_EQ(CREATE_Fields[CF_HEIGHT].maximum, 127);
        EXPECT_EQ(value(CF_RATING1), 100);
    });
    driver.click("SAVEPLAYER");
    driver.click("YESBUTT4");
    driver.click("FORWARD");
    driver.click("NOSIGN");
    enter();
    EXPECT_TRUE(driver.done());
    ASSERT_EQ(CREATE_FindName("marblehead"), 0);
    EXPECT_EQ(PLAYER_GetRecordField(&LEAGUE_GetBlock()->createdRecords[0], 18), 99);
}

TEST_F(CreateScreen, ALeaguePlayersNameAndSkinAreLocked) {
    const int32_t team = 4, slot = 2;
    *CREATE_EditRequest() = {1, team, slot};
    // Rows from 2: the skin tone is the seventh row.
    driver.then([] {
        EXPECT_TRUE(visible("EDITTITLE"));
        EXPECT_FALSE(FEELEM_IsEditable(named("NAME")));
    });
    // The rows start further down the field list for a league player, so button 1 changes the
    // height here where it changes the position of a created one. The locked skin tone answers
    // with the refusal sound.
    driver.click("OPTRIGHTBUT7");
    driver.then([this] { EXPECT_TRUE(driver.heard(CREATE_SOUND_REFUSED)); });
    driver.click("OPTRIGHTBUT1");  // the height
    driver.click("SAVEPLAYER1");
    driver.click("FORWARD");
    enter();
    EXPECT_TRUE(driver.done());
    const int32_t id = PLAYER_GetIdAt(team, slot);
    // The edit is kept as an entry in the free agent table, and the list of created players stays
    // empty.
    EXPECT_GE(LEAGUE_FreeAgentIndex(id), 0);
    EXPECT_EQ(CREATE_CountPlayers(), 0);
}

TEST_F(CreateScreen, DeletingFromTheList) {
    stored("first");
    stored("second");
    driver.click("DELETEPLAYER");
    driver.then([] {
        EXPECT_TRUE(visible("EDITDELPLAYER"));
        EXPECT_EQ(shown("PLAYERNAME1"), "second");
        EXPECT_FALSE(visible("PLAYERNAME3"));
    });
    // The list shows the newest player first, so row 1 is "second" and "first" is the one left.
    driver.click("PLAYERNAME1", 3, "EDITDELPLAYER");
    driver.click("XBUTTONOV1");
    driver.click("FORWARD");
    enter();
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(names(), std::vector<std::string>{"first"});
    EXPECT_TRUE(driver.heard(CREATE_SOUND_CANCEL));
}

}  // namespace
