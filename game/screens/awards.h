#pragma once
// The awards screen (screen 34): the season's four awards before the play-offs, or the
// champion and the final series' most valuable player after them, and what the league does
// next.
#include <cstdint>

#include "game/screens/playoff.h"

enum : int32_t {
    AWARDS_CHAMPION = 0,
    AWARDS_SERIES_STAR = 1,
    AWARDS_FIRST_SEASON_TITLE = 2,
    AWARDS_LAST_SEASON_TITLE = 5,
    AWARDS_FIGURES = 6,
    AWARDS_FIGURE_TEXT = 24,
    AWARDS_CHALLENGE_HOME = 32,
};

// The next title in the mode's range (0..1 after the play-offs, 2..5 in the season), wrapping.
int32_t AWARDS_StepTitle(int32_t title, int32_t step, int32_t seasonMode);
// The trophy picture's frame of a title.
int32_t AWARDS_TrophyFrame(int32_t title);
// 1 when the screen was entered from a running season's flow.
int32_t AWARDS_IsSeasonMode();

// A player's final-series figures as the page shows them: their label text ids and values.
struct AwardsFigures {
    int32_t labels[AWARDS_FIGURES];
    char values[AWARDS_FIGURES][AWARDS_FIGURE_TEXT];
};
void AWARDS_SeriesFigures(const PlayoffPlayerLine& line, int32_t pitcher, AwardsFigures* out);
// Earned-run average from earned runs and outs; without outs the whole part is 27 x runs.
void AWARDS_FormatEra(int32_t earnedRuns, int32_t outs, char* out);  // out[AWARDS_FIGURE_TEXT]
// The champion's page also closes the play-offs: round field 3.
void AWARDS_MarkPlayoffsOver();

// What FORWARD leads to: sets the modes, the sides and the flow and names the next screen.
// The chosen branch, for those who need to know it.
enum : int32_t {
    AWARDS_TO_PLAYOFFS = 0,
    AWARDS_TO_CHALLENGE = 1,
    AWARDS_TO_NEW_SEASON = 2,
    AWARDS_TO_MAIN_MENU = 3,
};
int32_t AWARDS_Forward(int32_t seasonMode);
// The season-end work on entry: the season's spray charts go, and in season mode the
// season's reward checks run.
void AWARDS_Enter(int32_t seasonMode);
// The winner of a season title 2..5 (team, roster slot).
void AWARDS_SeasonWinner(int32_t title, int32_t* team, int32_t* slot);

int32_t AWARDS_Screen();
const char* AWARDS_SlotName(int32_t slot);  // null past the binding table
// The title shown and the player of its page (team -1 on the champion's page).
int32_t AWARDS_ShownTitle();
void AWARDS_ShownPlayer(int32_t* team, int32_t* slot);
