/*
 * Exercises the save and load overlay, first its text and kind lookups alone, then the whole
 * overlay under injected input. A test prepares save files, queues clicks, typing and checks on
 * the driver, and only then opens the overlay or the main menu, which plays the queue while it
 * runs. What remains afterwards is compared with the index entries, the files on disk and the
 * screen runner's state. The list kind outlives an opening, so tests step it to a known value
 * before they rely on it.
 */
#include "game/frontend/saveui.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/fetable.h"
#include "game/frontend/mainmenu.h"
#include "game/league/heldgame.h"
#include "game/league/savedisk.h"
#include "game/league/saveflags.h"
#include "game/league/saveindex.h"
#include "game/league/season.h"
#include "game/shell/lang.h"
#include "tests/game/frontend/menu_fixture.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/screendriver.h"

namespace {

TEST(SaveOverlayTexts, ErrorCodesPickTheirLines) {
    struct Case {
        int32_t code, first, second;
    };
    // The codes 0 and -99 expect the same pair as -4 and -10, so a code without a line of its own
    // ends up at 724 and 772.
    const Case cases[] = {{-11, 723, 772}, {-9, 722, 772}, {-8, 718, 772}, {-7, 718, 772}, {-1, 718, 772},
                          {-6, 721, 772},  {-5, 720, 772}, {-3, 719, 772}, {-2, 725, 772}, {-4, 724, 772},
                          {-10, 724, 772}, {0, 724, 772},  {-99, 724, 772}};
    for (const Case& c : cases) {
        const SAVEUI_ErrorTexts t = SAVEUI_ErrorTextsFor(c.code);
        EXPECT_EQ(t.firstId, c.first) << c.code;
        EXPECT_EQ(t.secondId, c.second) << c.code;
    }
    // Code -12 shares its first line with -11, but its second line has no id: -1 tells the caller
    // to use secondText instead of the language table.
    const SAVEUI_ErrorTexts cleared = SAVEUI_ErrorTextsFor(-12);
    EXPECT_EQ(cleared.firstId, 723);
    EXPECT_EQ(cleared.secondId, -1);
    EXPECT_STREQ(cleared.secondText, "Ingame save has been cleared.");
}

TEST(SaveOverlayTexts, KindNamesOfTheCombinedList) {
    const char* expected[] = {"EXH", "SEA", "PLY", "ZHT", "ROS", "BAD", "BAD"};
    // Only 0 to 4 have names; 5 and -1 lie just outside that range and both give "BAD".
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(SAVEUI_KindName(kinds[i]), expected[i]) << kinds[i];
}

// The order wraps both ways and the position outlives the step that moved it.
TEST(SaveOverlayTexts, ListKindStepsThroughTheOrderAndWraps) {
    while (SAVEUI_ListKind() != 0) SAVEUI_StepListKind(1);
    std::vector<int32_t> forward;
    for (int i = 0; i < 7; ++i) forward.push_back(SAVEUI_StepListKind(1));
    // Seven steps from 0 lead back to 0. Kind 5 comes before 4, so a step moves through a list of
    // kinds and does not simply add one.
    EXPECT_EQ(forward, (std::vector<int32_t>{1, 2, 3, 5, 4, 6, 0}));
    EXPECT_EQ(SAVEUI_StepListKind(-1), 6);
    EXPECT_EQ(SAVEUI_ListKind(), 6);
    EXPECT_EQ(SAVEUI_StepListKind(1), 0);
    EXPECT_EQ(SAVEUI_StepListKind(-1), 6);
    // One step back from 6 gives 4, not 5, which is the same order read backwards.
    EXPECT_EQ(SAVEUI_StepListKind(-1), 4);
}

// ---- the overlay on the main menu's layout, driven by injected input -----------------------

constexpr int32_t kBase = MENU_LOADSAVEBASE;
constexpr int kSoundCancel = 1008;

// Gives each test a sample league, an empty held game and a save folder inside the test's install.
// The helpers fall into two groups: type, click_row and expect only queue steps on the driver,
// while part, visible, disabled, shows, cell and typed read the live screen and so belong inside
// queued checks. Files have to be written before run or menu_run, because those do not return
// until the overlay or menu has closed.
class SaveOverlay : public screenfixture::MenuScreens {
  protected:
    void SetUp() override {
        MenuScreens::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base set-up
        // has to be noticed here before the league is started on top of it.
        if (HasFatalFailure()) return;
        savedSettings = SETTINGS_block;
        SampleLeague::start(files, match);
        if (HasFatalFailure()) return;
        SNAPSHOT_SetHooks(nullptr);
        SNAPSHOT_BindHudBlock(nullptr);
        SAVE_SetHeldGame(nullptr);
        SAVE_Init();
        // The path stays in a member, so the pointers passed on the next line remain valid for the
        // whole test, and slot_file builds its names from the same folder.
        folder = dir_.file("inst/Data");
        SAVE_SetFolders(folder.c_str(), folder.c_str());
        // An entry's position in the table is the slot number used to look the element up, so the
        // names are added in slot order without gaps. The null entry after the loop ends the
        // table.
        for (int32_t slot = 0; MENU_SlotName(slot) != nullptr; ++slot)
            table.push_back({MENU_SlotName(slot), nullptr});
        table.push_back({nullptr, nullptr});
        while (SAVEUI_ListKind() != 0) SAVEUI_StepListKind(1);
    }
    void TearDown() override {
        SAVE_SetHeldGame(nullptr);
        SAVE_FreeLoadedReplay();
        SampleLeague::stop();
        // The settings are a global block; the copy taken in SetUp is put back so that changes
        // made by one test do not reach the next.
        SETTINGS_block = savedSettings;
        MenuScreens::TearDown();
    }

    // The main menu's layout bound as the menu binds it, for the overlays opened directly.
    void open_menu_layout() {
        SCREEN_Load(table.data(), "zmodeset.big", "modeset.fel");
        SCREEN_Start();
        // The flag makes the base TearDown finish the screen, even when a test stops early on a
        // failed assertion.
        started = true;
        SCREEN_Frame();
        SCREEN_Frame();
    }
    // Between the cases of a table.
    void close_menu_layout() {
        // Finish comes before unload, as in the base TearDown. Clearing the flag keeps that
        // TearDown from finishing the same screen a second time.
        SCREEN_Finish();
        SCREEN_Unload();
        started = false;
    }
    // Opens the menu's layout, lets the driver play its queue inside the given overlay function
    // and returns that function's result. The overlay functions give 1 after a save or a load and
    // 0 when the user leaves without one; -1 means the function never returned a value. The layout
    // stays open afterwards, so a test that calls this in a loop closes it between cases.
    int32_t run(int32_t (*open)()) {
        open_menu_layout();
        int32_t result = -1;
        // The lambda given to the driver captures nothing, so the function to open and the place
        // for its result reach it through statics. Both are set again on each call, since out
        // points at a local that ends with the call.
        static int32_t (*opener)() = nullptr;
        static int32_t* out = nullptr;
        opener = open;
        out = &result;
        driver->run([] {
            *out = opener();
            return 0;
        });
        return result;
    }

    // Rosters have their own index and write functions, and the other kinds share one pair that
    // takes the kind. The index is read before each write, though the entries themselves are not
    // used here. A failed assertion leaves only this helper, not the test that called it.
    void write_save(int32_t kind, int32_t slot, const char* name) {
        SaveIndexEntry list[SAVE_SLOTS];
        if (kind == SAVE_KIND_ROSTERS) {
            ASSERT_EQ(SAVE_ReadRosterIndex(list, SAVE_SLOTS), SAVE_OK);
            ASSERT_EQ(SAVE_WriteRosterSlot(slot, name), SAVE_OK);
        } else {
            ASSERT_EQ(SAVE_ReadIndex(kind, list, SAVE_SLOTS), SAVE_OK);
            ASSERT_EQ(SAVE_WriteSlot(kind, slot, name), SAVE_OK);
        }
    }
    // Returns all SAVE_SLOTS entries, where an unused slot has an empty name. The checks are
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    static std::vector<SaveIndexEntry> entries(int32_t kind) {
        std::vector<SaveIndexEntry> list(SAVE_SLOTS);
        if (kind == SAVE_KIND_ROSTERS)
            EXPECT_EQ(SAVE_ReadRosterIndex(list.data(), SAVE_SLOTS), SAVE_OK);
        else
            EXPECT_EQ(SAVE_ReadIndex(kind, list.data(), SAVE_SLOTS), SAVE_OK);
        return list;
    }
    // The number is the entry's file number, which is not the slot index: the first save written
    // gets 1. For example "SEA", 2 and ".cds" give SEA00002.cds in the save folder.
    std::string slot_file(const char* prefix, uint32_t number, const char* extension = ".SAV") const {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05u%s", prefix, number, extension);
        return folder + "/" + name;
    }

    void type(const std::string& text) { driver->type(text); }
    // A click on row `row` of the list as it shows now.
    void click_row(int row) {
        // Both steps run long after this function has returned, so the position they share lives
        // on the heap. The release then uses the point of the press, even if the list has changed
        // in between.
        auto at = std::make_shared<std::pair<int, int>>();
        driver->then([this, row, at] {
            // The grid is looked up when the step runs, not when it is queued, so the click
            // follows the layout of that moment. It aims at the middle of the row: with a row
            // height of 20, row 1 is hit 20 + 10 = 30 pixels below the top of the grid.
            const FeElement* grid = FE_GetElement(kBase + SAVEUI_LIST);
            ASSERT_NE(grid, nullptr);
            *at = {grid->x + 20, grid->y + row * grid->rowHeight + grid->rowHeight / 2};
            input_mouse_move(win(), at->first, at->second);
            input_mouse_button(win(), 1, true, at->first, at->second);
            settle();
        });
        driver->then([this, at] {
            input_mouse_button(win(), 1, false, at->first, at->second);
            settle();
        });
        // Leaves the list some time to take the selection before the next queued step looks at it.
        driver->wait(3);
    }
    // Runs the complete main menu, so unlike run it does not open the layout first.
    void menu_run() { driver->run(SCREEN_MainMenu); }
    // The check runs at its place among the queued inputs, not at this call. Anything it captures
    // by reference must therefore live until run or menu_run has returned.
    void expect(std::function<void()> check) { driver->then(std::move(check)); }

    static FeElement* part(int32_t offset) { return FE_GetElement(kBase + offset); }
    static bool visible(int32_t offset) { return FE_IsVisible(kBase + offset) != 0; }
    // State 3 counts as disabled. An element that is not found gives false, the same as an enabled
    // one.
    static bool disabled(int32_t offset) { return part(offset) != nullptr && part(offset)->state == 3; }
    static bool shows(int32_t offset, int32_t id) {
        return part(offset) != nullptr && part(offset)->text == LANG_FrontEndTexts[id];
    }
    // Rows are counted from the top of what the list shows now, so row 0 is the second save after
    // the bar has moved by one. Column 0 holds the name and, in the combined list, column 1 the
    // kind.
    static std::string cell(int row, int column) {
        const FeElement* grid = part(SAVEUI_LIST);
        return grid->grid->columns[column]->cells[row]->text;
    }
    static std::string typed() {
        char name[FE_TEXTSLOT];
        FE_GetText(kBase + SAVEUI_FILENAME, name, FE_TEXTSLOT);
        return name;
    }

    league_files::MemoryFiles files;
    // Handed to the sample league at its start and kept as a member so that it lasts until
    // TearDown stops the league.
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    GameSettings savedSettings{};
    std::string folder;
    std::vector<FeBinding> table;
    // A fresh driver for each run of a table's case.
    void new_driver() { driver = std::make_unique<screendriver::Driver>(); }
    std::unique_ptr<screendriver::Driver> driver = std::make_unique<screendriver::Driver>();
};

TEST_F(SaveOverlay, SavingUnderAnExistingNameAsksFirstAndKeepsTheFileNumber) {
    write_save(SAVE_KIND_SEASON, 0, "alpha");
    write_save(SAVE_KIND_SEASON, 1, "beta");
    const std::vector<uint8_t> chart = {1, 2, 3, 4, 5};
    // Five known bytes stand in as the working chart, so that the copy made by the save can be
    // recognised at the end.
    ASSERT_TRUE(SAVEDISK_Write((folder + "/temp.cdu").c_str(), chart.data(), chart.size()));
    expect([] {
        EXPECT_TRUE(shows(SAVEUI_TITLE, 364));
        EXPECT_TRUE(shows(SAVEUI_GAMENAME, 700));
        EXPECT_EQ(cell(0, 0), "alpha");
        EXPECT_EQ(cell(1, 0), "beta");
        EXPECT_TRUE(disabled(SAVEUI_SAVE));  // no name yet
    });
    type("beta");
    driver->click("OVLSSAVE");
    expect([] {
        EXPECT_TRUE(visible(SAVEUI_PROMPTGROUP));
        EXPECT_TRUE(shows(SAVEUI_PROMPTCAPTION, 765));
        EXPECT_TRUE(shows(SAVEUI_PROMPTTEXT, 759));
        EXPECT_TRUE(shows(SAVEUI_PROMPTTEXT1, 772));
    });
    // The first answer refuses the overwrite, the second, further down, accepts it, so both ways
    // out of the question are covered in one opening.
    driver->click("OVLSPRMTCANCEL");
    // The .SAV file of "beta" exists already from write_save. The chart file beside it appears
    // only with a save from the overlay, so its absence proves that the refusal wrote nothing.
    expect(
        [this] { EXPECT_EQ(SAVEDISK_Size(slot_file("SEA", 2, ".cds").c_str()), -1) << "nothing saved yet"; });
    driver->click("OVLSSAVE");
    driver->click("OVLSPRMTOK");
    // Saved: the name is the last typed one again, so cancel leaves at once.
    driver->click("OVLSCANCEL");
    EXPECT_EQ(run([] { return SAVEUI_OpenSeason(kBase); }), 1);
    EXPECT_TRUE(driver->done());
    EXPECT_TRUE(driver->heard(kSoundCancel));
    const std::vector<SaveIndexEntry> list = entries(SAVE_KIND_SEASON);
    EXPECT_STREQ(list[1].name, "beta");
    // "beta" was the second save written and has file number 2. Overwriting must keep that number,
    // so neither a third entry nor a file with number 3 may appear.
    EXPECT_EQ(list[1].number, 2u);
    EXPECT_EQ(list[2].name[0], '\0') << "no new entry";
    EXPECT_EQ(SAVEDISK_Size(slot_file("SEA", 3).c_str()), -1);
    // The working chart went with the save, under the save's own chart name.
    std::vector<uint8_t> copied(chart.size());
    ASSERT_TRUE(SAVEDISK_Read(slot_file("SEA", 2, ".cds").c_str(), copied.data(), copied.size()));
    EXPECT_EQ(copied, chart);
}

// With every slot's file present a new name has nowhere to go; an existing one still could.
TEST_F(SaveOverlay, WithAllFortyFilesANewNameGetsTheNoFreeSlotMessage) {
    struct Case {
        int32_t kind;
        int32_t (*open)();
        int32_t caption;
    };
    const Case cases[] = {
        {SAVE_KIND_SEASON, [] { return SAVEUI_OpenSeason(kBase); }, 784},
        {SAVE_KIND_ROSTERS, [] { return SAVEUI_OpenRosters(kBase); }, 785},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The rosters are written as real saves, each under its own name: slot 27 gives 27 % 26 =
        // 1, the letter b, and so "rb27".
        if (c.kind == SAVE_KIND_ROSTERS) {
            for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot)
                write_save(c.kind, slot,
                           ("r" + std::string(1, char('a' + slot % 26)) + std::to_string(slot)).c_str());
        } else {
            // The directory file and 40 files of the right names: the free-slot search only asks
            // whether each slot's file is there.
            SaveIndex index{};
            for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
                std::snprintf(index.entries[slot].name, sizeof index.entries[slot].name, "s%d", slot);
                // File numbers start at 1, so slot 0 goes with SEA00001.SAV and the last slot with
                // SEA00040.SAV. The index and the file names have to agree on this.
                index.entries[slot].number = uint32_t(slot + 1);
                ASSERT_TRUE(SAVEDISK_Write(slot_file("SEA", uint32_t(slot + 1)).c_str(), "x", 1));
            }
            index.next = SAVE_SLOTS;
            ASSERT_TRUE(SAVEINDEX_Write((folder + "/SEASON.DIR").c_str(), index));
        }
        // Taken before the overlay opens. It supplies the names expected in the list and is
        // compared with the index again after the refused save.
        const std::vector<SaveIndexEntry> before = entries(c.kind);
        new_driver();
        // Ten of the forty rows show; the scroll bar moves the list over the other thirty.
        const std::string second = before[1].name, tenth = before[9].name, eleventh = before[10].name;
        expect([tenth] {
            // The bar counts positions of the top row: 40 entries with 10 showing give 40 - 10 + 1
            // = 31.
            EXPECT_EQ(part(SAVEUI_LISTBAR)->count, 31);
            EXPECT_EQ(cell(9, 0), tenth);
        });
        driver->click("SD", 3, "OVLSFILELISTSB");
        // One step down puts entry 1 at the top, so the ten rows now show entries 1 to 10 and the
        // last row holds the eleventh name.
        expect([second, eleventh] {
            EXPECT_EQ(FE_GetValue(kBase + SAVEUI_LISTBAR), 1);
            EXPECT_EQ(cell(0, 0), second);
            EXPECT_EQ(cell(9, 0), eleventh);
        });
        driver->click("OVLSFILENAME");  // the click on the bar ended the editing
        type("fresh");
        driver->click("OVLSSAVE");
        // Capturing the case by reference is fine here, since the check runs inside the call to
        // run below, within the same pass of the loop.
        expect([&c] {
            EXPECT_TRUE(visible(SAVEUI_ERRORGROUP));
            EXPECT_FALSE(visible(SAVEUI_PROMPTGROUP)) << "no overwrite question for a new name";
            EXPECT_TRUE(shows(SAVEUI_ERRORCAPTION, c.caption));
            EXPECT_TRUE(shows(SAVEUI_ERRORTITLE, 364));
            EXPECT_TRUE(shows(SAVEUI_ERRORTEXT, 761));
            EXPECT_TRUE(shows(SAVEUI_ERRORTEXT1, 762));
        });
        driver->click("OVLSERROROK");
        expect([] { EXPECT_TRUE(visible(SAVEUI_OVERLAY)) << "the overlay stays"; });
        driver->click("OVLSCANCEL");  // a changed name: leaving asks
        driver->click("OVLSPRMTOK");
        EXPECT_EQ(run(c.open), 0);
        EXPECT_TRUE(driver->done());
        EXPECT_TRUE(driver->heard(1005));
        const std::vector<SaveIndexEntry> after = entries(c.kind);
        // The refused save must leave each entry as it was, both its name and its file number.
        for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
            EXPECT_STREQ(after[slot].name, before[slot].name);
            EXPECT_EQ(after[slot].number, before[slot].number);
        }
        close_menu_layout();
    }
}

TEST_F(SaveOverlay, RenamingToAnotherEntrysNameStaysDisabled) {
    write_save(SAVE_KIND_SEASON, 0, "alpha");
    write_save(SAVE_KIND_SEASON, 1, "beta");
    // Selecting a row also copies its name into the edit field, which the next check relies on.
    click_row(0);
    expect([] {
        EXPECT_EQ(typed(), "alpha");
        EXPECT_TRUE(disabled(SAVEUI_RENAME)) << "the name it has";
        EXPECT_FALSE(disabled(SAVEUI_DELETE));
    });
    // Five backspaces remove "alpha" before the new name is typed.
    type("\b\b\b\b\bbeta");
    expect([] {
        EXPECT_EQ(typed(), "beta");
        EXPECT_TRUE(disabled(SAVEUI_RENAME)) << "another entry's name";
        EXPECT_FALSE(disabled(SAVEUI_SAVE));
    });
    // Clicked while disabled. If the click had an effect, two entries would be called "beta" and
    // the checks on the list at the end would fail.
    driver->click("OVLSRENAME");
    driver->click("OVLSFILENAME");  // the click on the button ended the editing
    type("x");
    expect([] { EXPECT_FALSE(disabled(SAVEUI_RENAME)); });
    driver->click("OVLSRENAME");
    // The rename took effect in the list at once. The typed name is now the entry's own name, so
    // the button is disabled again.
    expect([] {
        EXPECT_EQ(cell(0, 0), "betax");
        EXPECT_TRUE(disabled(SAVEUI_RENAME));
    });
    // A rename is no save: the typed name still counts as changed.
    driver->click("OVLSCANCEL");
    driver->click("OVLSPRMTOK");
    EXPECT_EQ(run([] { return SAVEUI_OpenSeason(kBase); }), 0);
    EXPECT_TRUE(driver->done());
    const std::vector<SaveIndexEntry> list = entries(SAVE_KIND_SEASON);
    EXPECT_STREQ(list[0].name, "betax");
    // The renamed entry stays in its slot and keeps its file number; only the name changes.
    EXPECT_EQ(list[0].number, 1u);
    EXPECT_STREQ(list[1].name, "beta");
}

TEST_F(SaveOverlay, CancelLeavesAtOnceOnlyWhenNothingWouldBeLost) {
    struct Case {
        const char* what;
        int32_t (*open)();
        const char* typed;
        bool asks;
    };
    // The name is compared with what it was, not with whether a key was pressed: "ab" followed by
    // two backspaces is empty again and does not ask. The unfinished game asks even with no name
    // typed, because the game itself would be lost.
    const Case cases[] = {
        {"season, untouched name", [] { return SAVEUI_OpenSeason(kBase); }, "", false},
        {"season, typed name", [] { return SAVEUI_OpenSeason(kBase); }, "abc", true},
        {"season, typed and erased", [] { return SAVEUI_OpenSeason(kBase); }, "ab\b\b", false},
        {"unfinished game not saved", [] { return SAVEUI_OpenExhibition(kBase); }, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_driver();
        type(c.typed);
        driver->click("OVLSCANCEL");
        if (c.asks) {
            expect([] {
                EXPECT_TRUE(visible(SAVEUI_PROMPTGROUP));
                EXPECT_TRUE(shows(SAVEUI_PROMPTCAPTION, 364));
                EXPECT_TRUE(shows(SAVEUI_PROMPTTEXT, 716));
                EXPECT_TRUE(shows(SAVEUI_PROMPTTEXT1, 717));
            });
            // Refusing the question must keep the overlay open. The second cancel is then
            // confirmed, since run returns only once the overlay has closed.
            driver->click("OVLSPRMTCANCEL");
            expect([] { EXPECT_TRUE(visible(SAVEUI_OVERLAY)) << "cancelled: still open"; });
            driver->click("OVLSCANCEL");
            driver->click("OVLSPRMTOK");
        }
        EXPECT_EQ(run(c.open), 0);
        EXPECT_TRUE(driver->done());
        EXPECT_TRUE(driver->heard(kSoundCancel));
        close_menu_layout();
    }
}

// The main menu's load button on the combined list: rosters first, then the other saves with
// their kinds; rosters from a season save load, but only roster files can be deleted.
TEST_F(SaveOverlay, CombinedListLoadsASeasonSaveButDeletesOnlyRosters) {
    write_save(SAVE_KIND_ROSTERS, 0, "ros");
    write_save(SAVE_KIND_ROSTERS, 1, "spare");
    write_save(SAVE_KIND_SEASON, 0, "sea");
    const int16_t savedRoster = LEAGUE_GetBlock()->rosters[3][0];
    // Changed only after the season save has been written, so the file still holds the real
    // roster. Loading it must bring back the saved value in place of -1.
    LEAGUE_GetBlock()->rosters[3][0] = -1;
    while (SAVEUI_ListKind() != SAVE_KIND_ROSTERS) SAVEUI_StepListKind(1);
    driver->click("TBLOADGAME");
    expect([] {
        EXPECT_TRUE(shows(SAVEUI_TITLE, 299));
        EXPECT_TRUE(shows(SAVEUI_MODETYPE, 355));
        EXPECT_FALSE(visible(SAVEUI_SAVE));
        EXPECT_FALSE(visible(SAVEUI_RENAME));
        EXPECT_TRUE(visible(SAVEUI_LOAD));
        // The rows are now "ros", "spare" and "sea". Nothing is selected yet, so there is nothing
        // to load.
        EXPECT_EQ(cell(0, 0), "ros");
        EXPECT_EQ(cell(0, 1), "ROS");
        EXPECT_EQ(cell(2, 0), "sea");
        EXPECT_EQ(cell(2, 1), "SEA");
        EXPECT_TRUE(disabled(SAVEUI_LOAD));
    });
    // Row 1 is "spare", the second roster. Once it is deleted, "sea" moves up from row 2 to row 1,
    // and that is why the same row is clicked again below.
    click_row(1);
    expect([] { EXPECT_FALSE(disabled(SAVEUI_DELETE)); });
    driver->click("OVLSDELETE");
    expect([] {
        EXPECT_TRUE(shows(SAVEUI_PROMPTCAPTION, 764));
        EXPECT_TRUE(shows(SAVEUI_PROMPTTEXT, 760));
    });
    driver->click("OVLSPRMTOK");
    expect([] {
        EXPECT_EQ(cell(1, 0), "sea") << "the deleted roster's row is gone";
        EXPECT_TRUE(disabled(SAVEUI_DELETE));
    });
    click_row(1);
    expect([] {
        EXPECT_TRUE(disabled(SAVEUI_DELETE)) << "a season save is not deleted from here";
        EXPECT_FALSE(disabled(SAVEUI_LOAD));
    });
    // A click on the disabled button must not even bring up the question.
    driver->click("OVLSDELETE");
    expect([] { EXPECT_FALSE(visible(SAVEUI_PROMPTGROUP)); });
    driver->click("OVLSLOAD");
    driver->wait(5);
    menu_run();
    EXPECT_TRUE(driver->done());
    // Loaded through the roster list, the season save supplies its rosters but does not resume the
    // season: the main menu comes next, not the season hub that the season list leads to.
    EXPECT_EQ(driver->nextScreen(), SCREEN_MAINMENU);
    EXPECT_EQ(LEAGUE_GetBlock()->rosters[3][0], savedRoster) << "the rosters came from the season save";
    EXPECT_EQ(SAVEDISK_Size(slot_file("SEA", 1).c_str()), int64_t(sizeof(SaveImage)));
    EXPECT_EQ(SAVEDISK_Size(slot_file("ROS", 2).c_str()), -1);
    EXPECT_STREQ(entries(SAVE_KIND_ROSTERS)[0].name, "ros");
    EXPECT_EQ(SAVEUI_ListKind(), SAVE_KIND_ROSTERS) << "the kind shown is kept for the next opening";
}

TEST_F(SaveOverlay, EachLoadedKindContinuesInItsFlow) {
    // seasonFlags and held describe the state at the time of saving; flow, position and next are
    // what the runner must hold after the load. Where ended is true the flow is over, and next is
    // not compared.
    struct Case {
        const char* what;
        int32_t kind;
        bool held;
        uint32_t seasonFlags;
        int32_t flow, position, next;
        bool ended;
    };
    const Case cases[] = {
        {"season: the hub", SAVE_KIND_SEASON, false, 0, FLOW_SEASONRESUMED, 2, SCREEN_SEASONHUB, false},
        {"play-offs: the hub", SAVE_KIND_PLAYOFFS, false, 0, FLOW_PLAYOFFS, 2, SCREEN_PLAYOFFHUB, false},
        {"play-offs after a season: the hub", SAVE_KIND_PLAYOFFS, false, 0x80000000u, FLOW_SEASONEND, 3,
         SCREEN_PLAYOFFHUB, false},
        {"tournament: the bracket", SAVE_KIND_TOURNAMENT, false, 0, FLOW_TOURNAMENTRESULTS, 1,
         SCREEN_TOURNAMENT, false},
        {"selection match: pick team", SAVE_KIND_SELECTION, false, 0, FLOW_EXHIBITION, 1, SCREEN_PICKTEAM,
         false},
        {"selection match in progress: the match", SAVE_KIND_SELECTION, true, 0, FLOW_EXHIBITION, 2, 0, true},
        {"unfinished exhibition: the match", SAVE_KIND_EXHIBITION, true, 0, FLOW_EXHIBITION, 2, 0, true},
        {"exhibition without a game: pick team", SAVE_KIND_EXHIBITION, false, 0, FLOW_EXHIBITION, 1,
         SCREEN_PICKTEAM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags and the held game are set only while the save is written and cleared straight
        // after. Whatever is found after the load must then have come from the file.
        SEASON_SetRecordWord(SEASON_FLAGS, c.seasonFlags);
        SAVE_SetHeldGame(c.held ? SNAPSHOT_Build("etk", nullptr) : nullptr);
        write_save(c.kind, 0, "game");
        SAVE_SetHeldGame(nullptr);
        SEASON_SetRecordWord(SEASON_FLAGS, 0);
        while (SAVEUI_ListKind() != c.kind) SAVEUI_StepListKind(1);
        // Puts the runner into a known state, so that values left by the previous case cannot pass
        // for the result of this load.
        SCREEN_SetFlow(FLOW_EXHIBITION);
        SCREEN_runner.nextScreen = 0;
        new_driver();
        click_row(0);
        driver->click("OVLSLOAD");
        EXPECT_EQ(run([] { return SAVEUI_OpenMainMenuLoad(kBase); }), 1);
        EXPECT_TRUE(driver->done());
        EXPECT_EQ(SCREEN_runner.flow, c.flow);
        EXPECT_EQ(SCREEN_runner.position, c.position);
        EXPECT_EQ(SCREEN_runner.flowEnded != 0, c.ended);
        if (!c.ended) {
            EXPECT_EQ(SCREEN_runner.nextScreen, c.next);
        }
        EXPECT_EQ(SAVE_HasHeldGame(), c.held);
        EXPECT_TRUE(SAVE_IsNoResume());
        SAVE_SetHeldGame(nullptr);
        // Some kinds occur in several cases. Emptying slot 0 lets each case write its save there
        // again and find it in row 0.
        ASSERT_EQ(SAVE_DeleteSlot(c.kind, 0), SAVE_OK);
        close_menu_layout();
    }
}

// A failed load shows its texts in the message group and leaves the list open as it was.
TEST_F(SaveOverlay, LoadFailuresShowTheirTexts) {
    struct Case {
        const char* what;
        void (*damage)(SaveImage&);
        bool fixChecksum;
        int32_t first;
        int32_t second;  // -1: the overlay's own line
    };
    const Case cases[] = {
        {"damaged byte", [](SaveImage& i) { i.league.rosters[0][0] ^= 0x10; }, false, 718, 772},
        {"newer version", [](SaveImage& i) { i.version = 0x102; }, true, 723, 772},
        {"game in progress lost", [](SaveImage& i) { i.marker = 7; }, true, 723, -1},
    };
    write_save(SAVE_KIND_SEASON, 0, "game");
    std::vector<uint8_t> good(sizeof(SaveImage));
    const std::string path = slot_file("SEA", 1);
    ASSERT_TRUE(SAVEDISK_Read(path.c_str(), good.data(), good.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the intact save, so the damage of one case does
        // not carry over into the next.
        std::vector<uint8_t> bytes = good;
        auto* image = reinterpret_cast<SaveImage*>(bytes.data());
        c.damage(*image);
        // The sum covers the bytes in front of the checksum field. Recomputing it lets the load
        // get past the checksum test and fail on the version or the marker instead; the damaged
        // byte keeps the old sum so that it fails on the sum itself.
        if (c.fixChecksum) image->checksum = SAVE_Checksum(image, offsetof(SaveImage, checksum));
        ASSERT_TRUE(SAVEDISK_Write(path.c_str(), bytes.data(), bytes.size()));
        while (SAVEUI_ListKind() != SAVE_KIND_SEASON) SAVEUI_StepListKind(1);
        new_driver();
        click_row(0);
        driver->click("OVLSLOAD");
        expect([&c] {
            EXPECT_TRUE(visible(SAVEUI_ERRORGROUP));
            EXPECT_TRUE(shows(SAVEUI_ERRORCAPTION, 763));
            EXPECT_TRUE(shows(SAVEUI_ERRORTITLE, 299));
            EXPECT_TRUE(shows(SAVEUI_ERRORTEXT, c.first));
            if (c.second >= 0) {
                EXPECT_TRUE(shows(SAVEUI_ERRORTEXT1, c.second));
            } else {
                EXPECT_STREQ(part(SAVEUI_ERRORTEXT1)->text, "Ingame save has been cleared.");
            }
        });
        driver->click("OVLSERROROK");
        // Closing the message must bring back the same list, with the save still in its row.
        expect([] {
            EXPECT_FALSE(visible(SAVEUI_ERRORGROUP));
            EXPECT_TRUE(visible(SAVEUI_OVERLAY));
            EXPECT_EQ(cell(0, 0), "game");
        });
        driver->click("OVLSCANCEL");
        EXPECT_EQ(run([] { return SAVEUI_OpenMainMenuLoad(kBase); }), 0);
        EXPECT_TRUE(driver->done());
        close_menu_layout();
    }
}

TEST_F(SaveOverlay, TheMainMenuOffersToSaveAHeldGameOnce) {
    SAVE_SetHeldGame(SNAPSHOT_Build("etk", nullptr));
    // The offer depends on this being false. The first run sets it again, and so the game held in
    // the loop at the end is dropped without a question.
    SAVE_SetNoResume(false);
    expect([] {
        EXPECT_TRUE(visible(SAVEUI_OVERLAY));
        EXPECT_TRUE(shows(SAVEUI_GAMENAME, 699));
        EXPECT_FALSE(visible(SAVEUI_LOAD));
    });
    type("held");
    driver->click("OVLSSAVE");
    driver->click("OVLSCANCEL");  // saved: no question
    expect([] { EXPECT_FALSE(visible(SAVEUI_OVERLAY)); });
    // The credits button is used to leave the menu, so that menu_run returns.
    driver->click("TBCREDITS");
    menu_run();
    EXPECT_TRUE(driver->done());
    EXPECT_EQ(driver->nextScreen(), SCREEN_CREDITS);
    EXPECT_FALSE(SAVE_HasHeldGame());
    EXPECT_TRUE(SAVE_IsNoResume());
    EXPECT_TRUE(SAVE_IsSaved());
    const std::vector<SaveIndexEntry> list = entries(SAVE_KIND_EXHIBITION);
    EXPECT_STREQ(list[0].name, "held");
    std::vector<uint8_t> bytes(sizeof(SaveImage));
    ASSERT_TRUE(SAVEDISK_Read(slot_file("EXH", list[0].number).c_str(), bytes.data(), bytes.size()));
    // The marker in the file shows that the held game was written along with the save.
    EXPECT_EQ(reinterpret_cast<const SaveImage*>(bytes.data())->marker, SAVE_HELD_MARKER);

    // Next time nothing is held and nothing is offered; a game held while resuming was refused
    // is dropped without the offer.
    for (bool held : {false, true}) {
        new_driver();
        SAVE_SetHeldGame(held ? SNAPSHOT_Build("etk", nullptr) : nullptr);
        expect([] { EXPECT_FALSE(visible(SAVEUI_OVERLAY)); });
        driver->click("TBCREDITS");
        menu_run();
        EXPECT_TRUE(driver->done());
        EXPECT_FALSE(SAVE_HasHeldGame());
    }
}

}  // namespace
