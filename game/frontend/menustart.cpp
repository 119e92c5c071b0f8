// The four mode starts: each fills the game settings for its mode, chooses the mode's flow
// and prepares the teams.
#include <cstring>

#include "game/frontend/fetable.h"
#include "game/frontend/mainmenu.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/playoff.h"
#include "game/shell/appmain.h"

namespace {

constexpr int32_t kMenuHome = 25, kMenuVisitors = 11;
constexpr int32_t kPlayoffHome = 5, kPlayoffVisitors = 26;
constexpr int32_t kTournamentStadium = 33;
// These values and the states below are stored as bytes both in the settings and in the HRD
// globals.
enum : int32_t { kKindContest = 0, kKindContestTurns = 1, kKindClub = 2, kKindFree = 3 };
enum : int32_t { kStateContest = 4, kStateTournament = 5, kStateFree = 6 };

// The match options every mode starts from.
void set_match_options(GameSettings* s) {
    s->gameOptions[1] = 1;  // byte 231
    s->windOption = 1;
    s->weatherChoice = 2;
    s->timeOfDayChoice = 0;
}

// The league modes also reset byte 230 and the errors option.
void set_mode_game_options(GameSettings* s) {
    set_match_options(s);
    s->gameOptions[0] = 1;  // byte 230
    s->errorsOption = 0;
}

void clear_season_statistics() {
    LeagueBlock* db = LEAGUE_GetBlock();
    std::memset(db->batting, 0, sizeof db->batting);
    std::memset(db->pitching, 0, sizeof db->pitching);
}

// Replaces `width` bits of the word from bit `shift` up and leaves the others alone. With word 0,
// shift 23, width 4 and value 4 the result is 0x02000000. Excess high bits of value are masked
// off, and width must stay below 32 for the shift to be defined.
uint32_t with_field(uint32_t word, int32_t shift, int32_t width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

}  // namespace

void MENU_StartExhibition() {
    GameSettings* s = SETTINGS_Get();
    s->statMode = 0;
    s->gameMode = 0;
    FE_SetSideTeam(1, kMenuVisitors);
    FE_SetSideTeam(0, kMenuHome);
    SETUP_PrepareMatch(kMenuHome, kMenuVisitors, -1, -1);
    FE_SetMatchStadium(kMenuHome);
    SCREEN_SetFlow(FLOW_EXHIBITION);
    s->seasonSetup288 = 0;
    // The first exhibition is played at level 0 whatever the settings hold; later ones use the
    // stored level.
    DIFF_Apply(APP_FirstExhibition ? 0 : s->difficultyLevel);
    // Only the first exhibition gets default pads, innings and options here, so later ones keep
    // what the player has chosen. The flag is cleared after both tests have read it.
    if (APP_FirstExhibition) {
        SETUP_AssignDefaultPads();
        s->innings = 4;
        set_mode_game_options(s);
    }
    APP_FirstExhibition = 0;
    LEAGUE_RecomputeRatings(1);
}

// The options come in the order of the season overlay's spinners. Unlike the exhibition and
// play-off starts, this one sets no side teams and prepares no match.
void MENU_StartSeason(const int32_t options[7]) {
    LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 2] = 0;
    GameSettings* s = SETTINGS_Get();
    s->statMode = 1;
    s->gameMode = 1;
    SCREEN_SetFlow(FLOW_SEASON);
    SCREEN_runner.seasonOption1 = options[0];
    SCREEN_runner.seasonOption2 = options[1];
    DIFF_Apply(options[2]);
    s->innings = static_cast<uint8_t>(options[3]);
    // The innings choice is kept twice, as a byte in the settings and in the screen runner; both
    // must get the same value.
    SCREEN_runner.seasonInnings = options[3];
    s->seasonSetup288 = static_cast<uint8_t>(options[4]);
    s->seasonSetup290 = static_cast<uint8_t>(options[5]);
    SCREEN_runner.seasonOption7 = options[6];
    set_mode_game_options(s);
    LEAGUE_RecomputeRatings(1);
    s->draftState[0] = s->draftState[1] = 0;
}

void MENU_StartPlayoffs(const int32_t options[3]) {
    FE_SetSideTeam(1, kPlayoffVisitors);
    FE_SetSideTeam(0, kPlayoffHome);
    SETUP_PrepareMatch(kPlayoffHome, kPlayoffVisitors, -1, -1);
    FE_SetMatchStadium(FE_GetSideTeam(0));
    GameSettings* s = SETTINGS_Get();
    s->statMode = 2;
    s->gameMode = 2;
    SCREEN_SetFlow(FLOW_PLAYOFFS);
    // The reset comes before the flag word is read, so the fields set below build on the reset
    // record and are not lost to it.
    PLAYOFF_ResetSeasonRecord(LEAGUE_GetSeasonRecord());
    uint32_t flags = SEASON_RecordWord(SEASON_FLAGS);
    flags = with_field(flags, 27, 3, 7);
    // The spinner's range 0..4 fits the three bits 17..19; a choice of 3 adds 0x60000.
    flags = with_field(flags, 17, 3, static_cast<uint32_t>(options[0]));
    DIFF_Apply(options[1]);
    flags = with_field(flags, 23, 4, static_cast<uint32_t>(options[2]));
    // The fields are gathered in a local copy and written back once. The innings choice in bits
    // 23..26 is also stored in the settings just below.
    SEASON_SetRecordWord(SEASON_FLAGS, flags);
    s->innings = static_cast<uint8_t>(options[2]);
    set_mode_game_options(s);
    LEAGUE_RecomputeRatings(1);
    clear_season_statistics();
}

// Turns the spinner values into a kind, a state and a flow. From stored kind 0, a first option of
// 0 with a last option of 1 gives kind 1, state 5 and the tournament flow. A first option of 2
// gives kind 3, state 6 and the contest flow.
void MENU_StartContest(const int32_t options[4]) {
    HRD_ResetSetup();
    GameSettings* s = SETTINGS_Get();
    s->statMode = 0;
    s->gameMode = 5;
    s->difficultyLevel = 0;
    SETUP_AssignDefaultPads();
    int32_t kind = s->contestState[0];
    // Only the plain contest kind is changed by the last option; any other stored kind passes
    // through.
    if (kind == kKindContest && options[3] == 1) kind = kKindContestTurns;
    int32_t state = kStateTournament;
    int32_t flow = FLOW_TOURNAMENT;
    // The club kind takes the tournament branch whatever the first option says, and this branch
    // alone sets the stadium.
    if (kind == kKindClub || options[0] == 0) {
        FE_SetMatchStadium(kTournamentStadium);
    } else {
        kind = kKindFree;
        state = options[0] == 1 ? kStateContest : kStateFree;
        flow = FLOW_CONTEST;
    }
    DIFF_Apply(options[1]);
    s->innings = static_cast<uint8_t>(options[2]);
    s->contestState[0] = static_cast<uint8_t>(kind);
    s->contestState[1] = static_cast<uint8_t>(state);
    // The HRD globals repeat the kind and state just put in the settings. They are written after
    // HRD_ResetSetup, so the reset cannot undo them.
    HRD_setup.kind = static_cast<uint8_t>(kind);
    HRD_state = static_cast<uint8_t>(state);
    SCREEN_SetFlow(flow);
    // Only the shared match options are set: this start does not itself reset byte 230 or the
    // errors option as the other modes do.
    set_match_options(s);
    s->pauseMenuState = 0;
    LEAGUE_RecomputeRatings(1);
}
