/*
 * Drives the team-pick screen from scripts. Each test sets settings, pad sides and save flags,
 * queues clicks and checks on a driver, and then lets the driver run the screen. Queued steps take
 * effect only during run() or runFrontEnd(), so checks on live elements sit in then() steps
 * between the clicks. Results that outlast the screen, such as pad sides, sounds and the next
 * screen, are read after the run returns. Those settings are global, so the fixture puts them into
 * a known state before each test.
 */
#include "game/screens/picktm.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/ferunner.h"
#include "game/frontend/fewidget.h"
#include "game/league/heldgame.h"
#include "game/league/savedisk.h"
#include "game/league/savefiles.h"
#include "game/league/saveflags.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

// Sound ids as the driver records them; the tests look for them through sounds() and heard().
constexpr int kLoaded = 1000, kUnloaded = 1001, kChange = 1006, kButton = 1007;

// Searches the layout that is current at the moment of the call, so use it inside then() steps.
// Several checks dereference the result at once, and a name absent from the layout would crash
// them rather than fail them.
FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// A missing element and an element without text both read as "", so a comparison fails cleanly
// instead of touching a null pointer.
std::string text_of(const char* name) {
    const FeElement* e = named(name);
    return e != nullptr && e->text != nullptr ? e->text : "";
}

class PickTeam : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        GameSettings* s = SETTINGS_Get();
        s->statMode = 0;
        s->gameMode = 0;
        s->cameraView[0] = 0;
        s->difficultyLevel = 1;
        SAVE_MarkSaved();
        SAVE_SetNoResume(false);
        // Side 0 is home, 1 is the visitors and 2 is neither, so with these pads on 2 both
        // choosers start at "CPU".
        for (int pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    // Pad 0 is the keyboard, 1 the mouse and 2 the joystick. For example {1, 2, 0, 2, 2} means
    // that the visitors hold the keyboard and home holds the joystick.
    std::vector<int32_t> sides() const {
        std::vector<int32_t> out;
        for (int pad = 0; pad < 5; ++pad) out.push_back(FE_GetPadSide(pad));
        return out;
    }
    screendriver::Driver driver;
};

TEST_F(PickTeam, LayoutHoldsEveryBoundElementAndBackNamesTheMainMenu) {
    driver.then([] {
        // The slot table ends at the first null name, so newly bound slots are covered without
        // changing this loop.
        for (int32_t slot = 0; PICKTEAM_SlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << PICKTEAM_SlotName(slot);
        // The tools, the team chooser and the web page are not offered.
        for (const char* name : {"TBSTATS", "TBTRADE", "TBROSTERS", "TBSTADSELECT", "HOMELEFT", "QZNETBUT"})
            EXPECT_EQ(FEELEM_GetButtonFace(named(name)), 3) << name;
        EXPECT_NE(named("SINGLE")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(named("SAVEGROUP")->flags & FEFLAG_VISIBLE, 0u);
    });
    // A disabled tool does not leave.
    driver.click("TBSTATS");
    driver.click("BACK");
    driver.run(PICKTEAM_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    // Only the ends of the list are fixed: loading must sound first and unloading last, with the
    // button sound somewhere in the run.
    EXPECT_EQ(driver.sounds().front(), kLoaded);
    EXPECT_EQ(driver.sounds().back(), kUnloaded);
    EXPECT_TRUE(driver.heard(kButton));
    EXPECT_EQ(FE_GetRostersEntryMarker(), 0);
    // The screen always plays the all-star teams, at the all-stars' park.
    EXPECT_EQ(FE_GetSideTeam(0), 31);
    EXPECT_EQ(FE_GetSideTeam(1), 30);
    EXPECT_EQ(FE_GetMatchStadium(), 25);
}

TEST_F(PickTeam, FromTheMainMenuForwardPlaysTheAllStarMatch) {
    driver.click("TBSINGLEGAME");
    // Both sides start on the computer: the visitor takes the keyboard, home the next one.
    driver.click("AWAYCONTRIGHT");
    driver.click("HOMECONTRIGHT");
    driver.click("FORWARD");
    // Runs the front end across screens rather than the pick screen alone, because the first click
    // belongs to the main menu.
    EXPECT_EQ(driver.runFrontEnd(0), 1);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(FE_GetSideTeam(0), 31);
    EXPECT_EQ(FE_GetSideTeam(1), 30);
    EXPECT_EQ(FE_GetMatchStadium(), 25);
    EXPECT_EQ(SETTINGS_Get()->gameMode, 0);
    EXPECT_EQ(SETTINGS_Get()->innings, 1);
    // The visitors took pad 0, the keyboard. Home's click then skipped that pad and stopped at pad
    // 1, the mouse.
    EXPECT_EQ(sides(), (std::vector<int32_t>{1, 0, 2, 2, 2}));
    EXPECT_EQ(SCREEN_runner.flowEnded, 1);
}

// One click and the labels both sides must show after it. The side that was not clicked is checked
// too, so a press that disturbs the other side is caught.
struct Press {
    const char* button;
    const char* home;
    const char* away;
};

struct ChooserCase {
    const char* what;
    bool joystick;
    int view;
    int statMode;
    std::vector<int32_t> entrySides;  // pads 0..3
    const char* home;                 // shown at entry
    const char* away;
    std::vector<Press> presses;
    std::vector<int32_t> finalSides;  // pads 0..4
};

TEST_F(PickTeam, ControllerChoosers) {
    // Each chooser steps round a ring of keyboard, mouse, joystick and CPU, skipping what is
    // absent or held by the other side. In the first case the second HOMECONTLEFT goes from CPU
    // back to the joystick, and AWAYCONTLEFT then reaches the keyboard that home has given up. In
    // the second case the first HOMECONTRIGHT stays on CPU, since the visitors hold the keyboard
    // and the mouse is not offered.
    const ChooserCase cases[] = {
        {"keyboard, mouse and a joystick",
         true,
         0,
         0,
         {0, 2, 2, 2},
         "Keyboard",
         "CPU",
         {{"AWAYCONTRIGHT", "Keyboard", "Mouse"},  // the keyboard is the home side's
          {"AWAYCONTRIGHT", "Keyboard", "Joystick"},
          {"AWAYCONTRIGHT", "Keyboard", "CPU"},    // past the last controller
          {"AWAYCONTRIGHT", "Keyboard", "Mouse"},  // CPU on to the first free one
          {"HOMECONTLEFT", "CPU", "Mouse"},        // back from the first
          {"HOMECONTLEFT", "Joystick", "Mouse"},
          {"AWAYCONTLEFT", "Joystick", "Keyboard"}},
         {1, 2, 0, 2, 2}},
        {"the view without a pointer never offers the mouse",
         false,
         3,
         0,
         {1, 0, 2, 2},
         "CPU",
         "Keyboard",  // the home side held the mouse
         {{"HOMECONTRIGHT", "CPU", "Keyboard"},
          {"AWAYCONTRIGHT", "CPU", "CPU"},
          {"HOMECONTRIGHT", "Keyboard", "CPU"},
          {"HOMECONTRIGHT", "CPU", "CPU"},
          {"AWAYCONTLEFT", "CPU", "Keyboard"}},
         {1, 2, 2, 2, 2}},
        {"both sides may be the computer's",
         false,
         0,
         0,
         {2, 2, 2, 2},
         "CPU",
         "CPU",
         {{"HOMECONTRIGHT", "Keyboard", "CPU"}, {"AWAYCONTLEFT", "Keyboard", "Mouse"}},
         {0, 1, 2, 2, 2}},
        {"in the challenge game the home side's pad is the visitor's",
         false,
         0,
         4,
         {0, 2, 2, 2},
         "CPU",
         "Keyboard",
         {{"AWAYCONTRIGHT", "CPU", "Mouse"}},
         {2, 1, 2, 2, 2}},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.what);
        JOYCFG_Shutdown();
        if (c.joystick) attach_joystick();
        GameSettings* s = SETTINGS_Get();
        s->cameraView[0] = static_cast<uint8_t>(c.view);
        s->statMode = static_cast<uint8_t>(c.statMode);
        // Pads 0 to 3 are set again for each case because the previous case leaves its final sides
        // behind.
        for (int pad = 0; pad < 4; ++pad) FE_SetPadSide(pad, c.entrySides[static_cast<size_t>(pad)]);
        screendriver::Driver d;
        // Capturing c by reference works because the step runs inside d.run() below, within the
        // same pass of the loop.
        d.then([&c] {
            EXPECT_EQ(text_of("HOMECONTTEXT"), c.home);
            EXPECT_EQ(text_of("AWAYCONTTEXT"), c.away);
            const int help = c.view == 3 ? 282 : 261;
            for (const char* arrow : {"HOMECONTLEFT", "HOMECONTRIGHT", "AWAYCONTLEFT", "AWAYCONTRIGHT"})
                EXPECT_EQ(named(arrow)->helpId, help) << arrow;
        });
        for (const Press& p : c.presses) {
            d.click(p.button);
            d.then([p] {
                EXPECT_EQ(text_of("HOMECONTTEXT"), p.home) << p.button;
                EXPECT_EQ(text_of("AWAYCONTTEXT"), p.away) << p.button;
            });
        }
        d.click("BACK");
        d.run(PICKTEAM_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(sides(), c.finalSides);
        EXPECT_TRUE(d.heard(kChange));
        // The cases share one test, so the virtual joystick is removed here; otherwise a later
        // case without one would find an extra controller in its ring.
        for (int id : sticks) joystick_detach_virtual(id);
        sticks.clear();
        joystick_scan();
    }
}

TEST_F(PickTeam, RandomPressesNeverGiveBothSidesOneController) {
    attach_joystick();
    // The fixed seed makes the presses the same on each run, so a failure can be repeated.
    std::mt19937 random(39);
    const char* const arrows[] = {"HOMECONTLEFT", "HOMECONTRIGHT", "AWAYCONTLEFT", "AWAYCONTRIGHT"};
    // The pads are not reset between the rounds. The second round therefore starts from whatever
    // the first one left, which may include a side holding the mouse in the view that does not
    // offer it.
    for (int round = 0; round < 2; ++round) {
        SETTINGS_Get()->cameraView[0] = static_cast<uint8_t>(round == 0 ? 0 : 3);
        screendriver::Driver d;
        int checks = 0;
        for (int i = 0; i < 40; ++i) {
            d.click(arrows[random() % 4], 1);
            d.then([this, &checks] {
                const std::vector<int32_t> s = sides();
                int home = 0, away = 0;
                for (int32_t side : s) {
                    home += side == 0;
                    away += side == 1;
                }
                EXPECT_LE(home, 1);
                EXPECT_LE(away, 1);
                const std::string h = text_of("HOMECONTTEXT"), a = text_of("AWAYCONTTEXT");
                // CPU is the one label both sides may show together, so the labels are compared
                // only when home has a real controller.
                if (h != "CPU") {
                    EXPECT_NE(h, a);
                }
                if (SETTINGS_Get()->cameraView[0] == 3) {
                    EXPECT_EQ(FE_GetPadSide(1), 2);  // the mouse
                }
                ++checks;
            });
        }
        d.click("BACK");
        d.run(PICKTEAM_Screen);
        // Proves that the queued checks really ran; a script that stopped early would otherwise
        // pass unnoticed.
        EXPECT_EQ(checks, 40);
    }
}

TEST_F(PickTeam, DifficultyCyclesThroughThePresetsAndAppliesAtOnce) {
    // The levels are 0 to 2 and wrap both ways: left from 0 gives 2, right from 2 gives 0, and
    // right again gives 1. Each value is read while the screen is still open, which shows that it
    // does not wait for the exit.
    SETTINGS_Get()->difficultyLevel = 0;
    driver.click("DIFFBUTLEFT");
    driver.then([] {
        EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 2);
        EXPECT_EQ(named("DIFFICULTYTEXT")->text, LANG_FrontEndTexts[210]);
    });
    driver.click("DIFFBUTRIGHT");
    driver.then([] {
        EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 0);
        EXPECT_EQ(named("DIFFICULTYTEXT")->text, LANG_FrontEndTexts[354]);
    });
    driver.click("DIFFBUTRIGHT");
    driver.then([] { EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 1); });
    driver.click("BACK");
    driver.run(PICKTEAM_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kChange));
}

// BACK is pressed twice. Cancelling the question must keep the screen open and the data unsaved;
// agreeing marks the data as saved and lets the screen go to the main menu.
TEST_F(PickTeam, BackInTheChallengeGameAsksAboutUnsavedData) {
    SETTINGS_Get()->statMode = 4;
    SAVE_MarkUnsaved();
    driver.then([] {
        EXPECT_NE(named("SAVEGROUP")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(named("SCREENTITLEPICK")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(FEELEM_GetButtonFace(named("HOMECONTLEFT")), 3);
    });
    driver.click("BACK");
    driver.click("OVSAVECHECKCAN");
    driver.then([] { EXPECT_FALSE(SAVE_IsSaved()); });
    driver.click("BACK");
    driver.click("OVSAVECHECKOK");
    driver.run(PICKTEAM_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(SAVE_IsSaved());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    // Resuming is offered once only.
    EXPECT_TRUE(SAVE_IsNoResume());
}

// A game of the challenge left unfinished is offered for saving on the way in, once.
TEST_F(PickTeam, TheChallengeGameOffersItsGameInProgressForSaving) {
    const std::string folder = dir_.file("inst/Data");
    SAVE_SetFolders(folder.c_str(), folder.c_str());
    SETTINGS_Get()->statMode = 4;
    SAVE_MarkUnsaved();
    // The held game and the unsaved flag must both be in place before the run, because the save
    // panel is already expected in the first step.
    SAVE_SetHeldGame(SNAPSHOT_Build("etk", nullptr));
    driver.then([] {
        EXPECT_NE(named("OVLOADSAVE")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(named("OVLSGAMENAME")->text, LANG_FrontEndTexts[1299]);
    });
    // The panel opens with a suggested name. The index check at the end expects exactly "cup", so
    // typing has to replace that name and not add to it.
    driver.type("cup");
    driver.click("OVLSSAVE");
    driver.click("OVLSCANCEL");
    driver.then([] {
        EXPECT_EQ(named("OVLOADSAVE")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_TRUE(SAVE_IsSaved());
    });
    driver.click("BACK");  // saved: no question on the way out
    driver.run(PICKTEAM_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    EXPECT_FALSE(SAVE_HasHeldGame());
    EXPECT_TRUE(SAVE_IsNoResume());
    SaveIndexEntry list[SAVE_SLOTS];
    // The list is uninitialised until the read succeeds, so a failed read must end the test before
    // list[0] is looked at.
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_SELECTION, list, SAVE_SLOTS), SAVE_OK);
    EXPECT_STREQ(list[0].name, "cup");
    EXPECT_EQ(SAVEDISK_Size((folder + "/WOR00001.SAV").c_str()), int64_t(sizeof(SaveImage)));
}

}  // namespace
