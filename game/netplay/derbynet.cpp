/*
 * Builds a two-batter contest record from the agreed set-up and starts a networked derby from it.
 * The start depends on its order: both machines agree first, then the stadium and contest are
 * prepared, then the host draws the random values, and only then are the stamp and sides
 * exchanged. The record lives on the stack and is passed on as raw bytes.
 */
#include "game/netplay/derbynet.h"

#include <cstring>

#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/online.h"
#include "game/netplay/sidexchange.h"
#include "game/screens/hrdsetup.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr uint16_t kNoSide = 2;
constexpr uint8_t kNoBatter = 255, kComputer = 255;
constexpr uint8_t kTargetBit = 1u << 1;
constexpr int32_t kHostParticipant = 1, kJoinerParticipant = 0;

void participant(ContestSetup* r, int32_t k, uint16_t side, uint16_t controller, uint16_t team,
                 uint16_t slot) {
    r->teams[k] = static_cast<uint8_t>(team);
    r->displayTeams[k] = static_cast<uint8_t>(team);
    r->slots[k] = static_cast<uint8_t>(slot);
    r->inUse[k] = side != kNoSide ? 1 : 0;
    // A side of 2 means no pad: the participant is marked absent and its pad becomes 255.
    r->pads[k] = side != kNoSide ? static_cast<uint8_t>(controller) : kComputer;
}

}  // namespace

void DERBYNET_FillContest(ContestSetup* r) {
    const MatchSetup& s = *SETUP_Record();
    std::memset(r, 0, sizeof *r);
    r->count = 2;
    r->slots[0] = r->slots[1] = kNoBatter;
    const bool target = SETUP_GetContestModeFlags() == DERBYNET_KINDTARGET;
    r->kind = static_cast<uint8_t>(target ? DERBYNET_KINDTARGET : DERBYNET_KINDPLAIN);
    if (target) r->options |= kTargetBit;
    // The innings option counts from zero, so option 2 gives a length of 3.
    r->length = static_cast<uint8_t>(SETUP_GetInnings() + 1);
    participant(r, kHostParticipant, s.hostSide, s.hostController, s.hostTeam, s.hostSlot);
    participant(r, kJoinerParticipant, s.clientSide, s.clientController, s.clientTeam, s.clientSlot);
}

void DERBYNET_SetStadiumForKind(int32_t kind) {
    const int32_t stadium = kind == DERBYNET_KINDTARGET ? DERBYNET_TARGETSTADIUM : DERBYNET_PLAINSTADIUM;
    SETUP_SetStadium(stadium);
    FE_SetMatchStadium(stadium);
}

int DERBYNET_StartMatch() {
    const int host = PAD_IsNetHost() != 0 ? 1 : 0;
    // Failing here returns before this function has changed the game mode, stadium or contest.
    if (!NETPREGAME_AgreeStart()) return 0;
    SETTINGS_Get()->gameMode = 5;
    FE_SetMatchStadium(SETUP_GetStadium());
    ContestSetup record;
    DERBYNET_FillContest(&record);
    SETUP_PrepareContestMatch(reinterpret_cast<const uint8_t*>(&record));
    // Only the host draws; this must come after the contest is prepared and before the exchanges
    // below.
    if (host) NETPREGAME_PickMatchRandoms();
    ONLINE_ExchangeMatchStamp();
    // A failure from here on is the derby's: its start exchange fails at once.
    DERBYNET_ExchangeSides(host);
    NETPREGAME_PointActorsAtRecords();
    SETUP_ClearReadyState();
    return 1;
}
