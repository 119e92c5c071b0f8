// The season, play-off and contest set-up overlays of the main menu.
#include "game/frontend/menusetup.h"

#include <string>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/mainmenu.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundOk = 1007;
constexpr int32_t kSoundCancel = 1008;
constexpr int32_t kDifficultyTexts[] = {354, 339, 210};
constexpr int32_t kInningsTexts[] = {483, 485, 487, 489, 491};

// The strings are built once, on the first call, and live until the program ends, so spinner
// records can hold the returned pointers. There is no range check here: n must lie in
// 0..FE_SPINNERTEXTS - 1, which the loop in MENU_Spinner keeps.
const char* number_text(int32_t n) {
    static const struct Numbers {
        std::string texts[FE_SPINNERTEXTS];
        Numbers() {
            for (int32_t i = 0; i < FE_SPINNERTEXTS; ++i) texts[i] = std::to_string(i);
        }
    } numbers;
    return numbers.texts[n].c_str();
}

// An id outside the text bank gives an empty text instead of a read past the table.
const char* bank(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }

// Spinner i uses left + i, right + i and text + i, so the elements of one overlay must be numbered
// consecutively in spinner order.
struct Setup {
    int32_t overlay, ok, cancel;
    int32_t text, left, right;  // first slots of the spinners' elements
    int32_t count;
};

// Shared by the three set-ups and rebuilt on each run; seven is the season's count, the largest.
// They sit at file level because everyPass takes no argument, yet show_contest_option must read
// the first record.
FeSpinner records[7];
int32_t values[7];

void show_contest_option() {
    if (records[0].value == 0)
        FE_Show(MENU_CONTESTOPTION);
    else
        FE_Hide(MENU_CONTESTOPTION);
}

// Spinners of one set-up: start values, maxima, texts.
struct SpinnerSpec {
    int32_t start, maximum;
    MenuTexts texts;
};

// Copies the final values out after a cancel too, but the callers read them only when this returns
// 1. Entries from setup.count up keep what an earlier set-up left there.
int32_t run_setup(const Setup& setup, const SpinnerSpec* specs, void (*everyPass)()) {
    for (int32_t i = 0; i < setup.count; ++i)
        records[i] = MENU_Spinner(setup.left + i, setup.right + i, setup.text + i, specs[i].start,
                                  specs[i].maximum, specs[i].texts);
    FE_InitSpinners(records, setup.count);
    const int32_t ok = MENU_RunOverlayLoop(setup.overlay, setup.ok, setup.cancel, everyPass);
    for (int32_t i = 0; i < setup.count; ++i) values[i] = records[i].value;
    return ok;
}

}  // namespace

// Fills a text for each value from 0 to maximum. Innings with maximum 4 takes the bank texts 483
// to 491, while a value beyond a bank table falls back to its plain number. Slots above maximum
// stay null.
FeSpinner MENU_Spinner(int32_t left, int32_t right, int32_t text, int32_t value, int32_t maximum,
                       MenuTexts texts) {
    FeSpinner s{left, right, text, value, 0, maximum, nullptr, {}};
    for (int32_t v = 0; v <= maximum && v < FE_SPINNERTEXTS; ++v) {
        if (texts == MenuTexts::Difficulty && v < 3)
            s.texts[v] = bank(kDifficultyTexts[v]);
        else if (texts == MenuTexts::Innings && v < 5)
            s.texts[v] = bank(kInningsTexts[v]);
        else
            s.texts[v] = number_text(v);
    }
    return s;
}

int32_t MENU_RunOverlayLoop(int32_t overlay, int32_t ok, int32_t cancel, void (*everyPass)()) {
    FE_Show(overlay);
    FE_SetInputLayer(overlay);
    FE_ClipMouseToElement(overlay);
    int32_t result = -1;
    while (result < 0) {
        FE_Navigate(FE_ReadInput());
        if (everyPass != nullptr) everyPass();
        // OK is tested first, so it wins when both buttons read as pressed in one pass. The frame
        // below still runs on the deciding pass, before the overlay is hidden.
        if (FE_IsPressedNow(ok)) {
            SFX_Command(kSoundOk);
            result = 1;
        } else if (FE_IsPressedNow(cancel)) {
            SFX_Command(kSoundCancel);
            result = 0;
        }
        SCREEN_Frame();
    }
    FE_Hide(overlay);
    FE_UnclipMouse();
    FE_ResetInputLayer();
    return result;
}

int32_t MENU_SeasonOverlay() {
    // The order is the contract with MENU_StartSeason, which reads the values by position: entry 2
    // is the difficulty and entry 3 the innings.
    static const SpinnerSpec specs[7] = {{3, 4, MenuTexts::Numbers},    {3, 4, MenuTexts::Numbers},
                                         {0, 2, MenuTexts::Difficulty}, {4, 4, MenuTexts::Innings},
                                         {1, 1, MenuTexts::Numbers},    {0, 1, MenuTexts::Numbers},
                                         {0, 1, MenuTexts::Numbers}};
    const Setup setup{MENU_SEASONOPTIONS, MENU_SEAYES,   MENU_SEANO, MENU_SEATEXT,
                      MENU_SEALEFT,       MENU_SEARIGHT, 7};
    if (!run_setup(setup, specs, nullptr)) return 0;
    MENU_StartSeason(values);
    return 1;
}

int32_t MENU_PlayoffOverlay() {
    static const SpinnerSpec specs[3] = {
        {3, 4, MenuTexts::Numbers}, {0, 2, MenuTexts::Difficulty}, {4, 4, MenuTexts::Innings}};
    const Setup setup{MENU_PLAYOFFOPTIONS, MENU_PLYES, MENU_PLNO, MENU_PLTEXT, MENU_PLLEFT, MENU_PLRIGHT, 3};
    if (!run_setup(setup, specs, nullptr)) return 0;
    MENU_StartPlayoffs(values);
    return 1;
}

int32_t MENU_ContestOverlay() {
    static const SpinnerSpec specs[4] = {{0, 2, MenuTexts::Numbers},
                                         {0, 2, MenuTexts::Difficulty},
                                         {2, 4, MenuTexts::Innings},
                                         {0, 1, MenuTexts::Numbers}};
    const Setup setup{MENU_CONTESTOPTIONS, MENU_ZHTYES,   MENU_ZHTNO, MENU_ZHTTEXT,
                      MENU_ZHTLEFT,        MENU_ZHTRIGHT, 4};
    // The callback keeps MENU_CONTESTOPTION visible only while the first spinner stands at 0, the
    // value that leads MENU_StartContest to the tournament flow.
    if (!run_setup(setup, specs, show_contest_option)) return 0;
    MENU_StartContest(values);
    return 1;
}
