#pragma once
// The fantasy draft's data and rules: the drafting clubs, the 25 places of a roster, the
// salary cap, the computer's plan and choice, the pick log, and the commit that writes the
// new rosters, rotations, line-ups and budgets into the league.
#include <cstdint>

#include "game/league/roster.h"

using DraftList = LEAGUE_PlayerList;

enum : int32_t {
    DRAFT_CLUBS = 30,
    DRAFT_PLACES = 25,
    DRAFT_EMPTY = 99,  // an empty place, or an empty entry of the pick log
    DRAFT_CAP = 1875,
    DRAFT_SMALL_CAP = 1975,  // fewer than five clubs draft in the exhibition flow
    DRAFT_FLOOR = 73,        // every place left must still afford a player this good
    DRAFT_SHOWN_PLACES = 9,
    DRAFT_TOP_PLACE = 16,  // the last first-row of the places view
    DRAFT_BUDGET = 200,
    DRAFT_CREATED_TEAM = 40,
    // The two draft bytes of the game settings.
    DRAFT_ORDER_SET = 0,
    DRAFT_DRAFTED = 1,
};

// One drafting club. The place being filled is placeTop + placeRow, the pool row selected is
// poolTop + poolRow.
struct DraftClub {
    int32_t turnMode;  // 1 normal, 2 the computer finishes the draft
    int32_t placeRow;
    int32_t placeTop;
    int32_t picks;
    int32_t poolRow;
    int32_t poolTop;
    int32_t computer;  // 1 the computer picks, 0 the user
    int32_t finished;
    int32_t club;
    int32_t capLeft;
    int32_t sourceClub[DRAFT_PLACES];  // 99 = empty place
    int32_t sourceSlot[DRAFT_PLACES];
};

struct DraftState {
    int32_t clubCount;
    int32_t current;
    int32_t finishedCount;
    int32_t cap;
    int32_t anyUser;
    int32_t complete;
    DraftClub clubs[DRAFT_CLUBS];
    // {drafting club, source club, source slot} by round and turn, in pick order.
    uint16_t log[DRAFT_PLACES][DRAFT_CLUBS][3];
    int32_t logRound, logTurn;
    // The place kind the subset was built for, and its position-word text.
    int32_t subsetKind;
    int32_t positionWord;
};
extern DraftState DRAFT_state;

// The computer's plan: the kind of player each club takes with each pick.
extern const uint8_t DRAFT_Plan[DRAFT_CLUBS][DRAFT_PLACES];
// A place's label ("SP", "1B/3B" ...).
const char* DRAFT_PlaceLabel(int32_t place);
// The position code of the player at (club, slot), and his pitching role (pitchers only).
int32_t DRAFT_PlayerPosition(int32_t club, int32_t slot);
int32_t DRAFT_PitcherRole(int32_t club, int32_t slot);
// 1 when the player at (club, slot) may fill a place of that kind.
int32_t DRAFT_Fits(int32_t kind, int32_t club, int32_t slot);

// True while the current flow is the exhibition flow [1, 2].
bool DRAFT_IsExhibitionFlow();
// The front end's draft order list: 30 club ids, -1 none.
int32_t* FE_GetDraftOrderList();

void DRAFT_ClearClubRecord(DraftClub* record);
void DRAFT_InitClubs();
void DRAFT_Reset(DraftList* pool, DraftList* subset, int32_t setModes);

void DRAFT_BuildSubset(int32_t kind, const DraftList* pool, DraftList* subset);
// Highest value first; an entry moves only past a strictly smaller value.
void DRAFT_SortList(int32_t count, DraftList* list);

int32_t DRAFT_StrategyPickKind(int32_t club, int32_t pick);  // the place kind of a plan value
int32_t DRAFT_CpuChooseRow(const DraftList* subset);
// The computer's pick for the current club; a pick sets *picked and writes the player's name
// fitted for the log into name (32 bytes) and the text id of his position word.
void DRAFT_CpuPick(DraftList* pool, DraftList* subset, int32_t* picked, char* name, int32_t* positionWord);

// 0 picked, 1 place not open, 2 over the cap, 3 place taken or roster full.
int32_t DRAFT_TryPick(DraftList* pool, DraftList* subset);
int32_t DRAFT_IsPlaceOpen(int32_t place);
int32_t DRAFT_CanAfford(const DraftList* subset, int32_t row);
void DRAFT_LogPick(int32_t draftingClub, int32_t sourceClub, int32_t sourceSlot);
void DRAFT_MovePlace(int32_t place, int32_t forward);
// The most the current club may spend on its next pick.
int32_t DRAFT_Spendable(const DraftClub* club);

DraftClub* DRAFT_CurrentClub();
int32_t DRAFT_CurrentPlace();
int32_t DRAFT_IsDrafted(int32_t id);
void DRAFT_SetRotation(int32_t index);
void DRAFT_SetLineups(int32_t index);
void DRAFT_CommitRosters(DraftList* pool, DraftList* subset);
