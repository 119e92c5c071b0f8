/*
 * Runs the difficulty and the game options overlays on a small screen laid out here, with rows of
 * spinners, an OK and a cancel button. A test sets the settings and queues its clicks, then calls
 * run_difficulty() or run_game_options(), which blocks in the overlay's loop while a frame hook
 * plays one step per frame. The return value is 1 for OK and 0 for cancel. Settings, spinner
 * records and the dirty mark then show what was kept.
 */
#include "game/frontend/optui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "tests/game/frontend/menu_fixture.h"

namespace {

namespace lw = layoutwriter;

// An overlay of twelve spinner rows (left arrow, text, right arrow) with OK and cancel.
constexpr int kRows = 12;
// Slots come in blocks of twelve: left arrows 0 to 11, right arrows 12 to 23 and texts 24 to 35.
// OK is 36, cancel 37, the overlay 38 and the summary 39, which makes 40 slots.
constexpr int kLeft = 0, kRight = kRows, kText = 2 * kRows, kOkSlot = 3 * kRows, kNoSlot = kOkSlot + 1,
              kOverlaySlot = kOkSlot + 2, kSummarySlot = kOkSlot + 3, kSlots = kOkSlot + 4;

// Rows are 34 apart and 30 high, so they do not overlap. Row 11 starts at 384 and ends at 414,
// above the buttons at 430.
int row_y(int row) { return 10 + row * 34; }

// The names here must match the ones SetUp() puts into the binding table, because the slots are
// bound by name. The positions must match the points used by the click helpers.
std::string options_layout() {
    std::vector<lw::Line> lines = {
        menulayout::container(0, "SC", "OPTS", 1, 0, 0, 640, 480),
        menulayout::text(1, "SUMMARY", 400, 10, 200, 16),
        menulayout::container(0, "OV", "OVOPTIONS", 1, 0, 0, 640, 480),
    };
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back(menulayout::button(1, {"L" + n, 20, row_y(i), 30, 30}));
        lines.push_back(menulayout::text(1, "T" + n, 60, row_y(i), 100, 30));
        lines.push_back(menulayout::button(1, {"R" + n, 170, row_y(i), 30, 30}));
    }
    lines.push_back(menulayout::button(1, {"OK", 300, 430, 100, 30}));
    lines.push_back(menulayout::button(1, {"NO", 450, 430, 100, 30}));
    lines.push_back(menulayout::text(1, "MOUSENOTETXT", 400, 40, 200, 16));
    return lw::fel(lines);
}

// The note has no slot in the table, so it is looked up by its name in the loaded layout.
int mouse_note() { return FEELEM_IsVisible(FELAYOUT_FindByName(FELAYOUT_Root(), "MOUSENOTETXT")); }

class OptionOverlays : public screenfixture::MenuScreens {
  protected:
    void SetUp() override {
        MenuScreens::SetUp();
        // The base set-up has already loaded the front end from an archive without this layout.
        // The data is freed, the archive written again with options.fel added, and everything
        // loaded anew.
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        layouts.push_back({"options.fel", options_layout()});
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", lw::zlayout(layouts)));
        FE_LoadFrontEndData();
        for (int i = 0; i < kRows; ++i) {
            names[kLeft + i] = "L" + std::to_string(i);
            names[kRight + i] = "R" + std::to_string(i);
            names[kText + i] = "T" + std::to_string(i);
        }
        names[kOkSlot] = "OK";
        names[kNoSlot] = "NO";
        names[kOverlaySlot] = "OVOPTIONS";
        names[kSummarySlot] = "SUMMARY";
        // The table points into the strings of names, so these must all be filled in first and
        // must not change while the screen is loaded.
        for (int i = 0; i < kSlots; ++i) table[i] = {names[i].c_str(), nullptr};
        // A null name ends the table, which is why it has one entry more than there are slots.
        table[kSlots] = {nullptr, nullptr};
        saved = *SETTINGS_Get();
        SCREEN_Load(table, "zmodeset.big", "options.fel");
        SCREEN_Start();
        // Set last, so a set-up that stops early at a failed assertion does not make TearDown()
        // finish a screen that was never started.
        loaded = true;
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and must be gone before the screen is taken
        // down.
        SCREEN_SetFrameHookForTest(nullptr, nullptr);
        if (loaded) {
            SCREEN_Finish();
            SCREEN_Unload();
        }
        *SETTINGS_Get() = saved;
        MenuScreens::TearDown();
    }

    // Records as the pre-game screen makes them.
    void make_records(const std::vector<int32_t>& maxima) {
        for (size_t i = 0; i < maxima.size(); ++i) {
            FeSpinner& r = records[i];
            r = FeSpinner{
                kLeft + int32_t(i), kRight + int32_t(i), kText + int32_t(i), 0, 0, maxima[i], nullptr, {}};
            // The digits reach up to 4, so no maximum passed in may be larger than 4.
            for (int32_t v = 0; v <= maxima[i]; ++v) r.texts[v] = kDigits[v];
        }
        // The slots of -1 mean that the summary record has no arrows or text of its own; the
        // overlay gets the summary's slot as a separate argument.
        summary = FeSpinner{-1, -1, -1, 0, 0, 4, nullptr, {}};
        FE_InitSpinners(records, static_cast<int32_t>(maxima.size()));
    }

    using Step = std::function<void()>;
    std::vector<Step> steps;
    size_t at = 0;
    int frames = 0;
    static void on_frame(void* argument) {
        auto* self = static_cast<OptionOverlays*>(argument);
        if (self->at < self->steps.size()) {
            Step step = self->steps[self->at++];
            step();
        }
        // The overlay's loop cannot be left from here, so a script without a working OK or cancel
        // ends the process instead of hanging the test.
        if (++self->frames > 1000) {
            ADD_FAILURE() << "the overlay did not end";
            std::_Exit(3);
        }
    }
    // Press and release fall into different frames, followed by three idle ones for the overlay to
    // react before the next step.
    void click_at(int x, int y) {
        steps.push_back([this, x, y] {
            input_mouse_move(win(), x, y);
            input_mouse_button(win(), 1, true, x, y);
            settle();
        });
        steps.push_back([this, x, y] {
            input_mouse_button(win(), 1, false, x, y);
            settle();
        });
        for (int i = 0; i < 3; ++i) steps.push_back([] {});
    }
    // The points are button centres: an arrow is 30 wide and high, so the right one at x 170 is
    // hit at 185. Row 6 starts at y 214 and is hit at 229.
    void right(int row) { click_at(185, row_y(row) + 15); }
    void left(int row) { click_at(35, row_y(row) + 15); }
    void ok() { click_at(350, 445); }
    void cancel() { click_at(500, 445); }
    void check(Step step) { steps.push_back(std::move(step)); }
    // Builds the records afresh, shows the overlay and gives it the input before calling it. The
    // steps must be queued by then, and at is not rewound here, so a test that runs twice has to
    // do that itself.
    int32_t run_difficulty() {
        // Row 0 is the level, where 3 stands for custom after the presets 0 to 2. Row 6 is the
        // game speed, from 0 to 2.
        make_records({3, 2, 1, 1, 1, 1, 2, 3, 2, 2, 1, 1});
        FE_Show(kOverlaySlot);
        FE_SetInputLayer(kOverlaySlot);
        SCREEN_SetFrameHookForTest(on_frame, this);
        return OPTUI_DifficultyOverlay(records, &summary, kOkSlot, kNoSlot, kSummarySlot, &dirty);
    }
    int32_t run_game_options() {
        // This overlay uses the first seven rows. Row 0 is the innings and row 5 the camera view,
        // both with positions up to 4.
        make_records({4, 1, 1, 2, 3, 4, 2});
        FE_Show(kOverlaySlot);
        FE_SetInputLayer(kOverlaySlot);
        SCREEN_SetFrameHookForTest(on_frame, this);
        return OPTUI_GameOptionsOverlay(records, &summary, kOkSlot, kNoSlot, kSummarySlot, &dirty);
    }

    static constexpr const char* kDigits[5] = {"0", "1", "2", "3", "4"};
    std::string names[kSlots];
    FeBinding table[kSlots + 1];
    FeSpinner records[kRows];
    FeSpinner summary{};
    int32_t dirty = 0;
    GameSettings saved{};
    bool loaded = false;
};

// The arrows wrap within the presets 0 to 2: right from 2 gives 0 and left from 0 gives 2. Custom,
// position 3, cannot be reached this way although the spinner's maximum would allow it.
TEST_F(OptionOverlays, LevelArrowsCycleThroughThePresetsOnly) {
    struct Case {
        int32_t start;
        bool rightArrow;
        int32_t level;
    };
    const Case cases[] = {{2, true, 0}, {0, false, 2}, {0, true, 1}, {1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << (c.rightArrow ? " right" : " left"));
        steps.clear();
        at = 0;
        frames = 0;
        SETTINGS_Get()->difficultyLevel = static_cast<uint8_t>(c.start);
        uint32_t word = 0;
        if (c.rightArrow)
            right(0);
        else
            left(0);
        // Read before OK is clicked, so it shows the word while the overlay is still open.
        check([&] { word = SETTINGS_Get()->difficultyWord; });
        ok();
        EXPECT_EQ(run_difficulty(), 1);
        EXPECT_EQ(SETTINGS_Get()->difficultyLevel, c.level);
        EXPECT_EQ(word, DIFF_Presets[c.level]) << "the preset is applied at once";
        // The other rows must follow the level, and the game speed row stands for them here.
        EXPECT_EQ(records[6].value, DIFF_GetField(DIFF_Presets[c.level], DIFF_GAME_SPEED));
        EXPECT_EQ(dirty, 1);
    }
}

TEST_F(OptionOverlays, EditingAPresetFieldMakesTheLevelCustomAndKeepsTheEdit) {
    SETTINGS_Get()->difficultyLevel = 1;
    SETTINGS_Get()->customDifficulty = 0;
    int32_t levelAfterEdit = -1;
    right(6);  // game speed 1 -> 2
    // Row 0 was not clicked. It must change to custom by itself as soon as another row is edited.
    check([&] { levelAfterEdit = records[0].value; });
    ok();
    EXPECT_EQ(run_difficulty(), 1);
    const GameSettings* s = SETTINGS_Get();
    EXPECT_EQ(levelAfterEdit, DIFF_LEVEL_CUSTOM);
    EXPECT_EQ(s->difficultyLevel, DIFF_LEVEL_CUSTOM);
    // The rest of preset 1 must be kept: the custom word is that preset with the one field
    // replaced, not a word built from nothing.
    EXPECT_EQ(s->difficultyWord, DIFF_SetField(DIFF_Presets[1], DIFF_GAME_SPEED, 2));
    EXPECT_EQ(s->customDifficulty, s->difficultyWord);
}

// Makes two changes, the level from 0 to 1 and then an edit in row 8, so the cancel has to undo
// more than the last one. The custom word 0x1234 must come through untouched, and dirty must stay
// 0.
TEST_F(OptionOverlays, CancelPutsTheLevelAndWordBack) {
    SETTINGS_Get()->difficultyLevel = 0;
    SETTINGS_Get()->customDifficulty = 0x1234;
    right(0);
    right(8);
    cancel();
    EXPECT_EQ(run_difficulty(), 0);
    EXPECT_EQ(SETTINGS_Get()->difficultyLevel, 0);
    EXPECT_EQ(SETTINGS_Get()->difficultyWord, DIFF_Presets[0]);
    EXPECT_EQ(SETTINGS_Get()->customDifficulty, 0x1234u);
    EXPECT_EQ(dirty, 0);
}

TEST_F(OptionOverlays, IsPresetComparesTheRowsFields) {
    GameSettings* s = SETTINGS_Get();
    for (int32_t p = 0; p < 3; ++p) {
        s->difficultyWord = DIFF_Presets[p];
        EXPECT_EQ(OPTUI_IsPreset(p), 1) << p;
        // Compares with the next preset in turn, 0 with 1, 1 with 2 and 2 with 0, so the match
        // must tell the presets apart.
        EXPECT_EQ(OPTUI_IsPreset((p + 1) % 3), 0) << p;
        // The errors bit is not one of the compared fields.
        s->difficultyWord = DIFF_Presets[p] ^ (1u << 16);
        EXPECT_EQ(OPTUI_IsPreset(p), 1) << p;
    }
    // Numbers outside 0 to 2, custom among them, are answered with 0.
    EXPECT_EQ(OPTUI_IsPreset(3), 0);
    EXPECT_EQ(OPTUI_IsPreset(-1), 0);
}

// The spinner's positions run without a gap, but the stored views do not: position 3 is stored as
// 3 and position 4 as 5. The mouse note is shown at 3 and hidden at 4.
TEST_F(OptionOverlays, GameOptionsStoreTheViewBeyondMouselessAsFive) {
    GameSettings* s = SETTINGS_Get();
    s->innings = 2;
    s->cameraView[0] = 3;
    s->cameraView[1] = 1;
    std::vector<int> note;
    // Queued before the first click, so it records the note as the overlay opens with view 3.
    check([&] { note.push_back(mouse_note()); });
    right(5);  // 3 -> 4
    check([&] { note.push_back(mouse_note()); });
    right(0);  // innings 2 -> 3
    ok();
    EXPECT_EQ(run_game_options(), 1);
    EXPECT_EQ(s->cameraView[0], 5);
    EXPECT_EQ(s->innings, 3);
    // After OK the summary takes over the new innings value.
    EXPECT_EQ(summary.value, 3);
    EXPECT_EQ(note, (std::vector<int>{1, 0}));
}

TEST_F(OptionOverlays, GameOptionsCancelKeepsTheSettings) {
    GameSettings* s = SETTINGS_Get();
    s->innings = 2;
    s->windOption = 1;
    right(0);
    left(2);
    cancel();
    EXPECT_EQ(run_game_options(), 0);
    EXPECT_EQ(s->innings, 2);
    EXPECT_EQ(s->windOption, 1);
    // The spinner itself must be back at 2 as well, so that it agrees with the unchanged settings.
    EXPECT_EQ(records[0].value, 2);
    EXPECT_EQ(dirty, 0);
}

}  // namespace
