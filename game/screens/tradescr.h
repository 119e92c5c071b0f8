#pragma once
// The trade screen: two league clubs side by side, up to three players offered by each, the
// trade made under the rules and the price of trade.h. It also reviews a computer club's offer
// and, after the awards, sets the next season up.
#include <cstdint>

#include "game/screens/trade.h"
#include "game/screens/tradeview.h"

enum : int32_t {
    TRADE_STATE_NORMAL = 0,
    TRADE_STATE_RULE = 1,
    TRADE_STATE_UNEVEN = 2,
    TRADE_STATE_COST = 3,
    TRADE_STATE_SHORT = 4,
    TRADE_STATE_NEWSEASON = 5,
};

struct TradeScreenSide {
    int32_t club;
    tradeview::ClubList list;
    int32_t top, selected;
    int32_t offered[3];  // roster slots, packed, -1 empty
};

struct TradeScreenState {
    TradeScreenSide sides[2];  // 0 left, 1 right
    int32_t state;
    TradeCheck question;  // the open uneven-trade or cost question
    int32_t review, newSeason, network;
    int32_t lastScreen;
    int8_t userFlags[30];  // the play-off user flags as they were when the screen opened
    int32_t ends;
};
extern TradeScreenState TRADE_screen;

int32_t TRADE_Screen();
const char* TRADE_SlotName(int32_t slot);  // null past the binding table

void TRADE_BuildClubList(tradeview::ClubList* list, int32_t club);
void TRADE_NextClub(int32_t side);
void TRADE_PrevClub(int32_t side);
void TRADE_SetClub(int32_t side, int32_t club);
void TRADE_ShowClubNames();
void TRADE_RefreshLists();
void TRADE_ShowOffers();
void TRADE_FillRosterRow(int32_t club, int32_t slot, int32_t side, int32_t row);
void TRADE_ToggleOffer(int32_t side);
void TRADE_ChooseClub(int32_t side, int32_t club);
void TRADE_SetupGrids();
void TRADE_LeftScrolled(FeElement* bar);
void TRADE_RightScrolled(FeElement* bar);

// The new season the trade screen sets up after the awards, with the clubs the user
// controlled in the play-offs.
void TRADE_SetUpNewSeason(const int8_t userFlags[30]);
