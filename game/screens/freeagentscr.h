#pragma once
// The free-agent screen: one club on the left, the pool of players no league club holds on
// the right (created players, unlocked legends, free agents), signed one for one.
#include <cstdint>

#include "game/screens/freeagent.h"
#include "game/screens/tradeview.h"

enum : int32_t { FREEAGENT_STATE_NORMAL = 0, FREEAGENT_STATE_RULE = 1 };
enum : int32_t {
    FREEAGENT_POOL = 40,
    FREEAGENT_LEGENDS = 38,
    FREEAGENT_FREE = 39,
    FREEAGENT_HIDDEN_LEGEND = 671
};

struct FreeAgentScreenState {
    int32_t club;
    tradeview::ClubList lists[2];  // 0 the club, 1 the pool
    int32_t top[2], selected[2];
    int32_t chosenSlot;                      // the club's, -1 none
    int32_t chosenPoolTeam, chosenPoolSlot;  // -1 none
    int32_t state;
    int32_t returnScreen;
    int32_t userCount;
    int32_t network;
};
extern FreeAgentScreenState FREEAGENT_screen;

// What the create-a-player screen leaves for this screen when it sends a new player here:
// where it was entered from, so that this screen returns there.
struct FreeAgentHandOver {
    int32_t from;        // the create-a-player screen's id when it wrote the words
    int32_t lastScreen;  // its own last screen
};
FreeAgentHandOver* FREEAGENT_HandOver();

int32_t FREEAGENT_Screen();
const char* FREEAGENT_SlotName(int32_t slot);  // null past the binding table

int32_t FREEAGENT_IsModeClub(int32_t club);
// Club 40 builds the pool; any other club its roster.
void FREEAGENT_BuildList(tradeview::ClubList* list, int32_t club);
void FREEAGENT_NextClub(int32_t side);
void FREEAGENT_PrevClub(int32_t side);
void FREEAGENT_SetClub(int32_t side, int32_t club);
void FREEAGENT_ChooseClub(int32_t side, int32_t club);
void FREEAGENT_ShowClubNames();
void FREEAGENT_RefreshLists();
void FREEAGENT_ShowChosen();
void FREEAGENT_SetupGrids();
void FREEAGENT_ToggleChoice(int32_t side);
void FREEAGENT_LeftScrolled(FeElement* bar);
void FREEAGENT_PoolScrolled(FeElement* bar);
