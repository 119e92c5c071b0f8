/*
 * Builds the arrow-and-text spinners for match options, each with two arrow slots, a text slot, a
 * value counted from 0 and a table of texts. The level, innings and row-table spinners come out of
 * SCREENS_TextSpinner, which turns text ids into strings, while the count spinner takes its
 * numerals from a fixed list. Functions that return a spinner leave the FE_InitSpinners call to
 * the caller; those that fill the caller's spinners make it themselves. No state is kept here, so
 * the chosen value lives in the caller's spinner.
 */
#include "game/screens/levelspin.h"

#include "game/frontend/feelem.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kLevelCustom = 3, kLevelHardest = 2;
// Same ids in the same order as the DODIFFTEXT row of kDifficulty, so a change to one belongs in
// the other too.
constexpr int32_t kLevelTexts[4] = {354, 339, 210, 475};
constexpr int32_t kInningsTexts[5] = {483, 485, 487, 489, 491};

struct Row {
    const char *left, *right, *text;
    // The last index, not a count: a maximum of 1 means two ids are used, and the remaining ids
    // stay 0 and are not read.
    int32_t maximum;
    int32_t ids[5];
};
constexpr Row kGame[7] = {
    {"INNINGBUTLEFT", "INNINGBUTRIGHT", "GOINNINGSTEXT", 4, {483, 485, 487, 489, 491}},
    {"RADARBUTLEFT", "RADARBUTRIGHT", "GORADARTEXT", 1, {315, 317}},
    {"WINDBUTLEFT", "WINDBUTRIGHT", "GOWINDTEXT", 1, {315, 317}},
    {"WEATHERBUTLEFT", "WEATHERBUTRIGHT", "GOWEATHERTEXT", 2, {233, 321, 342}},
    {"TIMEBUTLEFT", "TIMEBUTRIGHT", "GOTIMETEXT", 3, {342, 206, 468, 308}},
    {"FIELDVBUTLEFT", "FIELDVBUTRIGHT", "GOFIELDVTEXT", 4, {1071, 1072, 1073, 1318, 1009}},
    {"BATBUTLEFT", "BATBUTRIGHT", "GOBATTEXT", 2, {1071, 1072, 1073}},
};
constexpr const char* kCounts[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

FeSpinner row_spinner(const Row& r, int32_t (*slot)(const char* name)) {
    return SCREENS_TextSpinner(slot(r.left), slot(r.right), slot(r.text), 0, r.maximum, r.ids, r.maximum + 1);
}

}  // namespace

FeSpinner SCREENS_TextSpinner(int32_t left, int32_t right, int32_t text, int32_t value, int32_t maximum,
                              const int32_t* ids, int32_t count) {
    FeSpinner s{left, right, text, value, 0, maximum, nullptr, {}};
    // An id outside the language table shows as an empty text instead of indexing past
    // LANG_FrontEndTexts, and ids beyond FE_SPINNERTEXTS are dropped.
    for (int32_t i = 0; i < count && i < FE_SPINNERTEXTS; ++i)
        s.texts[i] = ids[i] >= 0 && ids[i] < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[ids[i]] : "";
    return s;
}

FeSpinner SCREENS_LevelSpinner(int32_t left, int32_t right, int32_t text, int32_t level) {
    return SCREENS_TextSpinner(left, right, text, level, 3, kLevelTexts, 4);
}

FeSpinner SCREENS_InningsSpinner(int32_t left, int32_t right, int32_t text, int32_t index) {
    return SCREENS_TextSpinner(left, right, text, index, 4, kInningsTexts, 5);
}

// The settings values serve as indexes into the text lists, so an innings value of 2 shows text
// 487, not two innings.
void SCREENS_InitLevelAndInnings(FeSpinner* level, FeSpinner* innings, int32_t (*slot)(const char* name)) {
    const GameSettings* s = SETTINGS_Get();
    *level = SCREENS_LevelSpinner(slot("DIFFBUTLEFT"), slot("DIFFBUTRIGHT"), slot("DIFFICULTYTEXT"),
                                  s->difficultyLevel);
    *innings = SCREENS_InningsSpinner(slot("INNINGSBUTLEFT"), slot("INNINGSBUTRIGHT"), slot("INNINGSTEXT"),
                                      s->innings);
    FE_InitSpinners(level, 1);
    FE_InitSpinners(innings, 1);
}

void SCREENS_StepDifficulty(FeSpinner* spinner, bool down) {
    int32_t level = spinner->value;
    // An up arrow from 2 lands on 3 and becomes 0; a down arrow that lands on 3 becomes 2. The
    // result is written back below because it may differ from what the spinner holds.
    if (level == kLevelCustom) level = down ? kLevelHardest : 0;
    DIFF_Apply(level);
    FE_SetSpinnerValue(spinner, level);
    FE_Invalidate(spinner->textSlot);
}

// The caller's arrays must hold at least 7 and 12 spinners, as the language does not enforce the
// sizes in the parameter list.
void SCREENS_WireOptionSpinners(FeSpinner g[7], FeSpinner d[12], int32_t (*slot)(const char* name)) {
    static constexpr Row kDifficulty[12] = {
        {"DODIFFLEFT", "DODIFFRIGHT", "DODIFFTEXT", 3, {354, 339, 210, 475}},
        {"DOFIELDLEFT", "DOFIELDRIGHT", "DOFIELDTEXT", 2, {302, 237, 213}},
        {"DOTHROWLEFT", "DOTHROWRIGHT", "DOTHROWTEXT", 1, {302, 237}},
        {"DOBASERUNLEFT", "DOBASERUNRIGHT", "DOBASERUNTEXT", 1, {302, 213}},
        {"DOPITCHLEFT", "DOPITCHRIGHT", "DOPITCHTEXT", 1, {207, 208}},
        {"DOFIELDALEFT", "DOFIELDARIGHT", "DOFIELDATEXT", 1, {315, 317}},
        {"DOSPEEDLEFT", "DOSPEEDRIGHT", "DOSPEEDTEXT", 2, {375, 311, 262}},
        {"DOCONTROLLEFT", "DOCONTROLRIGHT", "DOCONTROLTEXT", 3, {907, 281, 1115, 1237}},
        {"DOSKILLLEFT", "DOSKILLRIGHT", "DOSKILLTEXT", 2, {354, 339, 210}},
        {"DOCPUPLAYLEFT", "DOCPUPLAYRIGHT", "DOCPUPLAYTEXT", 2, {257, 311, 382}},
        {"DOERRORSLEFT", "DOERRORSRIGHT", "DOERRORSTEXT", 1, {315, 317}},
        {"DOPMETERLEFT", "DOPMETERRIGHT", "DOPMETERTEXT", 1, {315, 317}},
    };
    auto wire = [slot](FeSpinner* out, const Row* rows, int32_t count) {
        for (int32_t i = 0; i < count; ++i) out[i] = row_spinner(rows[i], slot);
        FE_InitSpinners(out, count);
    };
    wire(g, kGame, 7);
    wire(d, kDifficulty, 12);
}

FeSpinner SCREENS_GameOptionSpinner(int32_t option, int32_t (*slot)(const char* name)) {
    // An option outside 0 to 6 gives a spinner with -1 for its three slots and a range of just 0.
    return option >= 0 && option < 7 ? row_spinner(kGame[option], slot)
                                     : FeSpinner{-1, -1, -1, 0, 0, 0, nullptr, {}};
}

// A count of 7 gives values 0 to 6 with the texts "1" to "7".
FeSpinner SCREENS_CountSpinner(int32_t left, int32_t right, int32_t text, int32_t count) {
    FeSpinner s{left, right, text, 0, 0, count - 1, nullptr, {}};
    for (int32_t i = 0; i < count && i < 10; ++i) s.texts[i] = kCounts[i];
    return s;
}
