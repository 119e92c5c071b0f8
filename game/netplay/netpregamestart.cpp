/*
 * Takes both machines from the pre-game screen to a prepared match with the same settings.
 * NETPREGAME_StartMatch first has NETPREGAME_AgreeStart clear old input, exchange the set-up and
 * copy it into the game settings; only then does it prepare the match and exchange stamp, sides
 * and files. That order matters, since the teams, stadium and options are read from the exchanged
 * set-up. A failed set-up exchange returns 0 with no match prepared, while later failures still
 * return 1.
 */
#include <cstdint>

#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/online.h"
#include "game/netplay/sidexchange.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int32_t kStoredBeyondMouseless = 5;

uint8_t byte_of(int32_t v) { return static_cast<uint8_t>(v); }

}  // namespace

void NETPREGAME_ApplyAgreedOptions() {
    GameSettings* s = SETTINGS_Get();
    s->innings = byte_of(SETUP_GetInnings());
    s->sideTeam[0] = byte_of(SETUP_GetHostTeam());
    s->sideTeam[1] = byte_of(SETUP_GetClientTeam());
    s->errorsOption = byte_of(SETUP_GetErrorsOption());
    s->gameOptions[0] = byte_of(SETUP_GetFieldingAidsOption());
    uint32_t word = 0;
    SETUP_GetDifficultyWord(&word);
    s->difficultyWord = word;
    s->customDifficulty = word;
    DIFF_ApplyPresetOrCustom(SETUP_GetDifficultyLevel());
    s->windOption = byte_of(SETUP_GetWindOption());
    s->gameOptions[1] = byte_of(SETUP_GetRadarOption());
    s->weatherChoice = byte_of(SETUP_GetWeatherOption());
    s->timeOfDayChoice = byte_of(SETUP_GetTimeOfDayOption());
    const int32_t view = SETUP_GetFieldViewOption();
    // Views 0 to 3 are stored unchanged; 4 and above are stored as 5, so the stored number differs
    // from the spinner's.
    s->cameraView[0] = byte_of(view >= 4 ? kStoredBeyondMouseless : view);
    s->cameraView[1] = byte_of(SETUP_GetBatOption());
    s->gameMode = 0;
    s->statMode = 0;
}

int NETPREGAME_AgreeStart() {
    PAD_NetResetRings();
    TIMER_wait(uint32_t(NETPLAY_TickRate()));
    NETPLAY_ClearInputQueue();
    SETUP_ExchangeSetup();
    // Checked before the settings are written, so a broken exchange leaves them as they were.
    if (NETPLAY_HasFailed()) return 0;
    PAD_SetNetCommMode(SETUP_GetCommOption());
    NETPREGAME_ApplyAgreedOptions();
    return 1;
}

int NETPREGAME_StartMatch() {
    const int host = PAD_IsNetHost() != 0 ? 1 : 0;
    if (!NETPREGAME_AgreeStart()) return 0;
    SETUP_PrepareMatch(SETUP_GetHostTeam(), SETUP_GetClientTeam(), -1, -1);
    // Both machines play at the stadium of the agreed set-up: the host's own match block may
    // still hold another (its first match after start-up clears the block).
    FE_SetMatchStadium(SETUP_GetStadium());
    if (host) NETPREGAME_PickMatchRandoms();
    ONLINE_ExchangeMatchStamp();
    // A failure from here on is the match's: its start exchange fails at once.
    if (NETPREGAME_ExchangeSides(host)) NETPREGAME_ExchangeMatchFiles(host);
    NETPREGAME_PointActorsAtRecords();
    SETUP_ClearReadyState();
    return 1;
}
