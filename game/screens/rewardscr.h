#pragma once
// The rewards screen (screen 40): the rewards earned so far and those switched on for the
// team of either match side; a reward is switched on per team, and some exclude others.
#include <cstdint>

enum : int32_t {
    REWARDSCR_ROWS = 11,
    REWARDSCR_FIRST_STADIUM_REWARD = 27,
    REWARDSCR_FIRST_BONUS_STADIUM = 30,
};

struct RewardList {
    int32_t* ids;  // a named block of `length` entries; -1 past `count`
    int32_t length, count;
    int32_t selected, top;
};

struct RewardScreenState {
    int32_t side;  // 0 home, 1 visitors
    int32_t team;
    RewardList available, active;
};
extern RewardScreenState REWARDSCR_state;

// Builds both lists for the side's team (freeing the old ones first).
void REWARDSCR_BuildLists(int32_t side);
void REWARDSCR_FreeLists();
void REWARDSCR_FlipSide();
// A click on a row of a list; answers the sound played, 0 for none.
int32_t REWARDSCR_ClickAvailable(int32_t row);
int32_t REWARDSCR_ClickActive(int32_t row);
// A scroll bar's new value: the selection, with the top row following it.
void REWARDSCR_Scrolled(RewardList* list, int32_t value);

int32_t REWARDSCR_Screen();
const char* REWARDSCR_SlotName(int32_t slot);  // null past the binding table
