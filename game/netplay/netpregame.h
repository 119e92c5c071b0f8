#pragma once
// The network pre-game screen's start of the match: once both machines are ready, the
// set-up exchange is completed, the agreed options become the game settings, each machine
// prepares the match, and the sides, the seven random words and the match files are
// exchanged (game/netplay/sidexchange.h).
#include <cstdint>

// The agreed options of the set-up record into the game settings: innings, both sides'
// teams (the host's team at home), errors, fielding aids, the difficulty, wind, radar,
// weather, time of day, field view and bat.
void NETPREGAME_ApplyAgreedOptions();
// Steps 1 to 6 of the start. 0 when the network game has failed by the end of the set-up
// exchange (the screen then shows the lost prompt and goes to the set-up screen); 1 when
// the match is to start: a failure after that ends the match at its first frame.
int NETPREGAME_StartMatch();
// The first start steps both starts share: the rings reset, a tick's wait, the input queue
// emptied, the set-up exchanged and its communication mode and options applied; 0 when the
// link failed.
int NETPREGAME_AgreeStart();

// ---- Screen 12 ----
// The element names in slot order (201), null past the last.
const char* NETPREGAME_SlotName(int32_t slot);
int32_t NETPREGAME_Screen();
// Host: completes the link of the kind in use and sends the front end's mode byte as a
// block; 1 done (always on a joiner), 0 failed.
int NETPREGAME_Reconnect();
// The next (step 1) or previous (-1) team from `team` with wrap over the 37 teams, skipping
// the special teams from 32 on that are not available.
int32_t NETPREGAME_StepTeam(int32_t team, int32_t step);
