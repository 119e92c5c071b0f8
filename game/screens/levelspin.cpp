#include "game/screens/levelspin.h"

#include "game/frontend/feelem.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kLevelCustom = 3, kLevelHardest = 2;
constexpr int32_t kLevelTexts[4] = {354, 339, 210, 475};
constexpr int32_t kInningsTexts[5] = {483, 485, 487, 489, 491};

}  // namespace

FeSpinner SCREENS_TextSpinner(int32_t left, int32_t right, int32_t text, int32_t value, int32_t maximum,
                              const int32_t* ids, int32_t count) {
    FeSpinner s{left, right, text, value, 0, maximum, nullptr, {}};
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

void SCREENS_InitLevelAndInnings(FeSpinner* level, FeSpinner* innings, int32_t (*slot)(const char* name)) {
    const GameSettings* s = SETTINGS_Get();
    *level = SCREENS_LevelSpinner(slot("DIFFBUTLEFT"), slot("DIFFBUTRIGHT"), slot("DIFFICULTYTEXT"), s->difficultyLevel);
    *innings = SCREENS_InningsSpinner(slot("INNINGSBUTLEFT"), slot("INNINGSBUTRIGHT"), slot("INNINGSTEXT"), s->innings);
    FE_InitSpinners(level, 1);
    FE_InitSpinners(innings, 1);
}

void SCREENS_StepDifficulty(FeSpinner* spinner, bool down) {
    int32_t level = spinner->value;
    if (level == kLevelCustom) level = down ? kLevelHardest : 0;
    DIFF_Apply(level);
    FE_SetSpinnerValue(spinner, level);
    FE_Invalidate(spinner->textSlot);
}
