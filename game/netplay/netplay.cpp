#include "game/netplay/netplay.h"

#include "game/match/matchstate.h"

namespace {
int failed = 0;
}  // namespace

void NETPLAY_Init() { failed = 0; }

// No link is open: the exchange cannot reach a peer, which the first frame then finds.
int NETPLAY_StartMatchSync()
{
    failed = 1;
    return 0;
}

void NETPLAY_MatchFrameStart() {}
void NETPLAY_MatchTick() {}
void NETPLAY_ServiceLink() {}

void NETPLAY_CheckMatchLost()
{
    if (MATCH_state.networkGame && failed) MATCH_state.runByte = 4;
}

void NETPLAY_Close() { failed = 0; }
int NETPLAY_HasFailed() { return failed; }
void CHAT_ClearHistory() {}
