/*
 * Runs the game options and difficulty overlays on spinner records that the caller owns. Each
 * overlay fills the records from the settings, loops until OK or cancel, then stores the choice or
 * puts the old one back. Game options reach the settings only on OK, whereas difficulty edits are
 * written on every pass, so its cancel path has to undo them. The level, the packed difficulty
 * word and the saved custom word are kept in step, and editing a preset turns the level into
 * custom. The overlay must already be the input layer on entry, because the loop hides whichever
 * layer it finds there.
 */
#include "game/frontend/optui.h"

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"

namespace {

constexpr int32_t kSoundOk = 1007;
constexpr int32_t kSoundCancel = 1008;
constexpr int32_t kMouselessView = 3;
// Spinner values 0 to 3 are stored unchanged, but 4 is stored as 5; OPTUI_InitGameOptions turns 5
// back into 4.
constexpr int32_t kStoredBeyondMouseless = 5;

// The difficulty records 1..11 by word field; record 5 is byte 230, not a field.
constexpr int32_t kOptionRecord = 5;
// Indexed by spinner number. The empty entries 0 (the level) and 5 only hold the places, and the
// loops below never pass them to the field functions.
constexpr DIFF_FieldBits kFields[OPTUI_DIFFICULTY] = {
    {0, 0},          DIFF_FIELDING, DIFF_THROWING, DIFF_BASE_RUNNING, DIFF_PITCHING, {0, 0},
    DIFF_GAME_SPEED, DIFF_CONTROL,  DIFF_SKILL,    DIFF_CPU_PLAY,     DIFF_ERRORS,   DIFF_PITCH_METER};

// The presets' rows over the compared fields.
constexpr DIFF_FieldBits kCompared[9] = {DIFF_FIELDING,     DIFF_THROWING,   DIFF_PITCHING,
                                         DIFF_BASE_RUNNING, DIFF_GAME_SPEED, DIFF_CONTROL,
                                         DIFF_SKILL,        DIFF_CPU_PLAY,   DIFF_PITCH_METER};
// The columns follow kCompared, where pitching comes before base running, not the spinner order of
// kFields. The errors field and byte 230 are not compared, so changing them does not leave a
// preset.
constexpr int32_t kPresetRows[3][9] = {
    {1, 1, 0, 1, 0, 1, 0, 0, 1},
    {0, 0, 1, 0, 1, 2, 1, 1, 1},
    {0, 0, 1, 0, 2, 2, 2, 2, 0},
};

bool contest_flow() {
    const int32_t f = SCREEN_runner.flow;
    return f == FLOW_CONTEST || f == FLOW_CONTESTRESULTS || f == FLOW_TOURNAMENT ||
           f == FLOW_TOURNAMENTRESULTS || f == FLOW_CONTESTENTRY || f == FLOW_CONTESTRETURN ||
           f == FLOW_NETCONTEST || f == FLOW_NETCONTESTCHAT;
}

// The contest keeps its own view in the third contest byte, stored one above what it shows.
uint8_t& contest_view() { return SETTINGS_Get()->contestState[2]; }

// A value out of range becomes the minimum, not the nearest bound: with a range of 0..4, 7 turns
// into 0.
void set_value(FeSpinner* r, int32_t value) {
    if (value < r->minimum || value > r->maximum) value = r->minimum;
    FE_SetSpinnerValue(r, value);
}

// Shows the summary: the record's value and its text in the summary slot.
void show_summary(FeSpinner* summary, int32_t textSlot, const FeSpinner& from) {
    // Texts are counted from the minimum, so with minimum 1 the value 3 shows texts[2]. A missing
    // summary spinner or text is skipped, each on its own.
    const int32_t i = from.value - from.minimum;
    const char* text = i >= 0 && i < FE_SPINNERTEXTS ? from.texts[i] : nullptr;
    if (summary != nullptr) FE_SetSpinnerValue(summary, from.value);
    if (text != nullptr) FE_SetText(textSlot, text);
}

// The common loop: 1 on OK, 0 on cancel; everyPass runs after navigation.
template <typename Pass>
int32_t run(int32_t okSlot, int32_t cancelSlot, Pass everyPass) {
    // The layer is remembered at the start, so the same element is hidden at the end.
    FeElement* overlay = FE_GetInputLayer();
    int32_t result = -1;
    while (result < 0) {
        FE_Navigate(FE_ReadInput());
        // This runs before the buttons are tested, so a change made by this pass's input is
        // handled before OK or cancel ends the loop.
        everyPass();
        if (FE_IsPressedNow(okSlot)) {
            SFX_Command(kSoundOk);
            result = 1;
        } else if (FE_IsPressedNow(cancelSlot)) {
            SFX_Command(kSoundCancel);
            result = 0;
        }
        SCREEN_Frame();
    }
    if (overlay != nullptr) FEELEM_Hide(overlay);
    FE_UnclipMouse();
    FE_ResetInputLayer();
    return result;
}

// ---- game options ----------------------------------------------------------------------------

void store_game_options(const FeSpinner* r) {
    GameSettings* s = SETTINGS_Get();
    s->innings = static_cast<uint8_t>(r[0].value);
    s->gameOptions[1] = static_cast<uint8_t>(r[1].value);
    s->windOption = static_cast<uint8_t>(r[2].value);
    s->weatherChoice = static_cast<uint8_t>(r[3].value);
    s->timeOfDayChoice = static_cast<uint8_t>(r[4].value);
    if (contest_flow()) {
        // In the contest flows spinners 5 and 6 mean something else: 5 goes to cameraView[1] and 6
        // to the contest byte, with 0 stored as 1. cameraView[0] is left alone.
        s->cameraView[1] = static_cast<uint8_t>(r[5].value);
        contest_view() = static_cast<uint8_t>(r[6].value + 1);
    } else {
        s->cameraView[0] =
            static_cast<uint8_t>(r[5].value <= kMouselessView ? r[5].value : kStoredBeyondMouseless);
        s->cameraView[1] = static_cast<uint8_t>(r[6].value);
    }
}

void show_mouse_note(const FeSpinner* r) {
    // In the contest flows spinner 5 is a different view setting, so the note does not apply to
    // it.
    if (contest_flow()) return;
    if (r[5].value == kMouselessView)
        FEELEM_ShowByName(FELAYOUT_Root(), "MOUSENOTETXT");
    else
        FEELEM_HideByName(FELAYOUT_Root(), "MOUSENOTETXT");
}

// ---- difficulty ------------------------------------------------------------------------------

void load_difficulty_fields(FeSpinner* r) {
    const GameSettings* s = SETTINGS_Get();
    for (int32_t i = 1; i < OPTUI_DIFFICULTY; ++i)
        set_value(&r[i],
                  i == kOptionRecord ? s->gameOptions[0] : DIFF_GetField(s->difficultyWord, kFields[i]));
}

void store_difficulty(const FeSpinner* r) {
    GameSettings* s = SETTINGS_Get();
    s->difficultyLevel = static_cast<uint8_t>(r[0].value);
    // Starting from the current word lets bits that no spinner covers carry over.
    uint32_t word = s->difficultyWord;
    for (int32_t i = 1; i < OPTUI_DIFFICULTY; ++i)
        if (i != kOptionRecord) word = DIFF_SetField(word, kFields[i], r[i].value);
    s->difficultyWord = word;
    s->gameOptions[0] = static_cast<uint8_t>(r[kOptionRecord].value);
}

// The level's arrows step through the presets only: past 2 is 0, before 0 is 2.
void keep_level_on_presets(FeSpinner* level, int32_t before) {
    // Custom can be kept but not stepped into: from 2 a step to custom becomes 0, and from 0 it
    // becomes 2. If the level was custom before, nothing is changed.
    if (level->value != DIFF_LEVEL_CUSTOM || before == DIFF_LEVEL_CUSTOM) return;
    set_value(level, before == 2 ? 0 : 2);
}

// One pass of the difficulty screen; *level holds the level of the previous pass, so a difference
// means the level spinner moved. Editing pitching from 0 to 1 under preset 0, for example, no
// longer fits that preset's row and switches the level to custom.
void difficulty_pass(FeSpinner* r, int32_t* level) {
    keep_level_on_presets(&r[0], *level);
    if (r[0].value != *level) {
        *level = r[0].value;
        if (*level != DIFF_LEVEL_CUSTOM) {
            DIFF_Apply(*level);
            // The fields must be reloaded before store_difficulty below, or the old spinner values
            // would overwrite the preset just applied.
            load_difficulty_fields(r);
        }
    }
    store_difficulty(r);
    if (*level != DIFF_LEVEL_CUSTOM && !OPTUI_IsPreset(*level)) {
        // The edited word becomes the custom one, so applying custom keeps the edit.
        SETTINGS_Get()->customDifficulty = SETTINGS_Get()->difficultyWord;
        *level = DIFF_LEVEL_CUSTOM;
        DIFF_Apply(*level);
        // *level is already custom here, so the next pass does not take this move of the spinner
        // for a change by the player.
        set_value(&r[0], *level);
        load_difficulty_fields(r);
    }
}

}  // namespace

// Tests the current difficulty word, not the stored level. Numbers outside 0..2 return 0.
int OPTUI_IsPreset(int32_t preset) {
    if (preset < 0 || preset > 2) return 0;
    const uint32_t word = SETTINGS_Get()->difficultyWord;
    for (int32_t i = 0; i < 9; ++i)
        if (DIFF_GetField(word, kCompared[i]) != kPresetRows[preset][i]) return 0;
    return 1;
}

void OPTUI_RefreshSpinnerSet(FeSpinner* records, int32_t count) {
    // Writing each value back through set_value brings it into range and passes it to the widget
    // code.
    for (int32_t i = 0; i < count; ++i) set_value(&records[i], records[i].value);
}

void OPTUI_InitGameOptions(FeSpinner* r) {
    const GameSettings* s = SETTINGS_Get();
    const int32_t values[5] = {s->innings, s->gameOptions[1], s->windOption, s->weatherChoice,
                               s->timeOfDayChoice};
    for (int32_t i = 0; i < 5; ++i) r[i].value = values[i];
    if (contest_flow()) {
        r[5].value = s->cameraView[1];
        // A contest byte of 0 gives -1 here; the refresh at the end replaces it with the spinner's
        // minimum if it is out of range.
        r[6].value = contest_view() - 1;
    } else {
        r[5].value = s->cameraView[0] == kStoredBeyondMouseless ? 4 : s->cameraView[0];
        r[6].value = s->cameraView[1];
    }
    OPTUI_RefreshSpinnerSet(r, OPTUI_GAMEOPTIONS);
}

void OPTUI_InitDifficulty(FeSpinner* r) {
    set_value(&r[0], SETTINGS_Get()->difficultyLevel);
    load_difficulty_fields(r);
}

int32_t OPTUI_GameOptionsOverlay(FeSpinner* records, FeSpinner* summary, int32_t okSlot, int32_t cancelSlot,
                                 int32_t summaryTextSlot, int32_t* dirty) {
    OPTUI_InitGameOptions(records);
    // Taken after the records are filled, so cancel returns to values already brought into range.
    // The settings need no undo, as nothing is stored before OK.
    int32_t remembered[OPTUI_GAMEOPTIONS];
    for (int32_t i = 0; i < OPTUI_GAMEOPTIONS; ++i) remembered[i] = records[i].value;
    const int32_t ok = run(okSlot, cancelSlot, [records] { show_mouse_note(records); });
    if (ok) {
        store_game_options(records);
        show_summary(summary, summaryTextSlot, records[0]);
        if (dirty != nullptr) *dirty = 1;
    } else {
        for (int32_t i = 0; i < OPTUI_GAMEOPTIONS; ++i) set_value(&records[i], remembered[i]);
    }
    return ok;
}

int32_t OPTUI_DifficultyOverlay(FeSpinner* records, FeSpinner* summary, int32_t okSlot, int32_t cancelSlot,
                                int32_t summaryTextSlot, int32_t* dirty) {
    // Applied before the records are filled, so the fields shown belong to the stored level.
    DIFF_Apply(SETTINGS_Get()->difficultyLevel);
    OPTUI_InitDifficulty(records);
    int32_t remembered[OPTUI_DIFFICULTY];
    for (int32_t i = 0; i < OPTUI_DIFFICULTY; ++i) remembered[i] = records[i].value;
    // Kept because difficulty_pass overwrites the custom word when a preset is edited, and cancel
    // must bring it back.
    const uint32_t customWord = SETTINGS_Get()->customDifficulty;
    int32_t level = records[0].value;
    const int32_t ok = run(okSlot, cancelSlot, [records, &level] { difficulty_pass(records, &level); });
    if (ok) {
        DIFF_Apply(records[0].value);
        // Stored after the apply, so the values on screen have the last word.
        store_difficulty(records);
        show_summary(summary, summaryTextSlot, records[0]);
        if (dirty != nullptr) *dirty = 1;
    } else {
        // The custom word goes back first, so that applying a remembered custom level uses the old
        // word and not the cancelled edit.
        SETTINGS_Get()->customDifficulty = customWord;
        DIFF_Apply(remembered[0]);
        for (int32_t i = 0; i < OPTUI_DIFFICULTY; ++i) set_value(&records[i], remembered[i]);
        // This reads the records, so they must be restored before it; it also puts back the level
        // and byte 230.
        store_difficulty(records);
    }
    GameSettings* s = SETTINGS_Get();
    // Runs after OK and cancel alike. Edits made while the level is already custom are not copied
    // by difficulty_pass, so the custom word is brought up to date here.
    if (s->difficultyLevel == DIFF_LEVEL_CUSTOM) s->customDifficulty = s->difficultyWord;
    // The errors option is a separate copy of the field in the difficulty word and has to follow
    // it on both paths.
    s->errorsOption = static_cast<uint8_t>(DIFF_GetField(s->difficultyWord, DIFF_ERRORS));
    return ok;
}
