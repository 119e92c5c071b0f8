#pragma once
// The front-end driver between the main loop and the screens, and the runner that calls
// the screens of the table one after another until the current flow ends.
#include <cstdint>

// state: 0 first entry, 1 back from a finished match, 2 back from a quit match.
// Answers 1 when a match is to be played.
int32_t APP_RunFrontEnd(int32_t state);
// first: 1 the entry flow, 0 the return flow after a match (both by GameMode).
void SCREEN_StartFlow(int32_t first);
int32_t SCREEN_RunLoop();
// Books the last match into the current mode.
int32_t APP_ModeStep();

// The season and play-off books belong to the league code, which puts its routines here
// when it starts; a mode step without one says so and books nothing.
struct APP_ModeBooks {
    int32_t (*recordSeasonGame)();                // SEASON_RecordGameResult
    void (*applySeriesLengths)(uint8_t* season);  // PLAYOFF_ApplySeriesLengths
    void (*recordPlayoffGame)(uint8_t* season);   // PLAYOFF_RecordPlayedGame
    // The contest's results in the match state into LEAGUE_UpdateTopTen (the contest code
    // knows where it keeps them).
    void (*recordContest)();
};
void APP_SetModeBooks(const APP_ModeBooks* books);
const APP_ModeBooks& APP_GetModeBooks();
