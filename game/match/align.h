#pragma once
// Where the infielders and outfielders stand before a pitch: the alignment tables, the
// computer's rows for each batter and the two pad menus of the on-field manager.
#include <cstdint>

enum : int32_t {
    MANAGER_INFIELD_ROWS = 22,   // 20 fixed, then the home team's and the visitors' own rows
    MANAGER_INFIELD_OWN = 20,    // the fielding team's own row
    MANAGER_OUTFIELD_ROWS = 19,  // 16 built per park, the backing-up spots, two own rows
    MANAGER_OUTFIELD_BACKUP = 16,
    MANAGER_OUTFIELD_OWN = 17,
    MANAGER_NO_MENU = 8,
};
// Directions of the transition tables.
enum : int32_t {
    MANAGER_TOWARD_THIRD = 0,
    MANAGER_DEEPER = 1,
    MANAGER_TOWARD_FIRST = 2,
    MANAGER_SHALLOWER = 3
};

struct AlignPoint {
    int32_t x, z;
};

// Distance from home plate to the first wall along a 16-bit heading (4,800 with none).
int32_t MANAGER_FenceDistance(int32_t angle);
void MANAGER_BuildOutfieldRows();
AlignPoint MANAGER_InfieldPoint(int32_t row, int32_t fielder);   // fielder 0..3: 1B, 2B, SS, 3B
AlignPoint MANAGER_OutfieldPoint(int32_t row, int32_t fielder);  // fielder 0..2: left, centre, right
// A row after one step in a direction; an own row steps from the normal row it was filled from.
int32_t MANAGER_InfieldStep(int32_t row, int32_t direction);
int32_t MANAGER_OutfieldStep(int32_t row, int32_t direction);

void MANAGER_ApplyInfieldAlignment(int32_t row);
void MANAGER_ApplyOutfieldAlignment(int32_t row, int32_t sprint, int32_t store);
// The computer's rows for the current batter.
int32_t MANAGER_InfieldRowForBatter();
int32_t MANAGER_OutfieldRowForBatter();
void MANAGER_AlignOutfieldForBatter(bool apply);
void MANAGER_AlignInfieldForBatter(bool apply);

// The rows return to normal and the runners to normal aggressiveness; the menus close.
void MANAGER_ResetAlignment();
void MANAGER_AlignmentMenu();
void MANAGER_AggressionMenu();
void MANAGER_CloseMenus();
