#pragma once
// The network pre-game screen's start of the match: once both machines are ready, the
// set-up exchange is completed, the agreed options become the game settings, each machine
// prepares the match, and the sides, the seven random words and the match files are
// exchanged (game/netplay/sidexchange.h).
#include <cstdint>

struct FeSpinner;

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
// The slot of a name of the screen's binding table, -1 for none.
int32_t NETPREGAME_Slot(const char* name);

// ---- The screen's panels (netpregamepanels.cpp) ----
// Binds the length, difficulty and communication spinners, shows both teams and picks this
// machine's controller (assigned to its side when no controller holds a side yet);
// `difficulty` are the screen's twelve difficulty-overlay spinners.
void NETPREGAME_OpenPanels(FeSpinner* difficulty);
// One frame of the panels: own team arrows, list and rating overlay, the name highlight,
// controller arrows, the spinners (the host's write the set-up, the others follow it) and the
// difficulty and communication overlays.
void NETPREGAME_Update();
void NETPREGAME_ShowTeams();
// No controller slot holds a side.
int NETPREGAME_AllSidesFree();
// The difficulty word under communication option 2 (bits 1 and 2 set, 0, 3 and 4 clear),
// 1 (bit 4 clear) or 0 (the word as it was).
uint32_t NETPREGAME_CommDifficultyWord(uint32_t word, int32_t option);
