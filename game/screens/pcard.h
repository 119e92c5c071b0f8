#pragma once
// The player card: two panels (0 left, 1 right) that list screens open beside a player list,
// with the photo, the header figures and three pages: statistics of a situation, the hit
// chart and the ratings. The fixed legend players get a card of their career instead.
#include <cstdint>

#include "game/league/player.h"
#include "game/league/stats.h"

struct FeElement;

enum : int32_t {
    PCARD_LEFT = 0,
    PCARD_RIGHT = 1,
    PCARD_LEGENDS = 25,
    PCARD_LEGENDTEXTS = 13,
    PCARD_PHOTOS = 25,
    // The pages by their title text.
    PCARD_PAGE_STATS = 380,
    PCARD_PAGE_HITCHART = 909,
    PCARD_PAGE_RATINGS = 1115,
    PCARD_PAGE_LEGEND = 1371,
};

// The player keys of the legend players, in legend-index order; apart from the 21 legends of
// team 36 that the store unlocks.
extern const int32_t PCARD_LegendKeys[PCARD_LEGENDS];
// Their career texts: teams, seasons, the career figures and the titles.
extern const char* const PCARD_LegendCareer[PCARD_LEGENDS][PCARD_LEGENDTEXTS];

// Looks the card's elements up in the layout just loaded; missing ones stay null.
void PCARD_BindElements();
void PCARD_Open(int32_t side, int32_t team, int32_t slot);
void PCARD_HandleInput(int32_t side);
int32_t PCARD_IsShown(int32_t side);
int32_t PCARD_LegendIndex(int32_t team, int32_t slot);  // 0..24 or -1
int32_t PCARD_LegendIndexOfId(int32_t key);
// page: 0 statistics, 1 hit chart, 2 ratings.
void PCARD_FillBody(FeElement* panel, int32_t team, int32_t slot, int32_t page, int32_t side);
// Left, centre and right counts of one kind of batted ball (0 all, 1 fly balls, 2 ground
// balls, 3 home runs), from a statistics record (fromRecord 1) or from the attributes.
void PCARD_HitZoneCounts(const BattingStats* batting, uint32_t split, int32_t kind, int32_t* left,
                         int32_t* centre, int32_t* right, const PlayerAttributes* attributes,
                         int32_t fromRecord);
// Percent shares of the three counts that add up to 100 (all 0 without batted balls).
void PCARD_HitShares(const int32_t counts[3], int32_t shares[3]);
void PCARD_LoadPhoto(int32_t team, int32_t slot, int32_t side);
void PCARD_FreePhotos(int32_t side);
void PCARD_FreeAllPhotos();

// What a host screen reads of an open card.
int32_t PCARD_Page(int32_t side);
int32_t PCARD_Situation(int32_t side);
FeElement* PCARD_Panel(int32_t side);
// "LTEAMLEFT", "LTEAMRIGHT", "RTEAMLEFT", "RTEAMRIGHT" by index 0..3; "NAMELEFT",
// "NAMERIGHT" by side.
FeElement* PCARD_TeamLogo(int32_t n);
FeElement* PCARD_NameElement(int32_t side);
