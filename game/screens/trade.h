#pragma once
// Trade rules, price and execution shared by the trade screen, the free-agent screen and the
// season hub. Slots are roster slots, -1 = none; the first of each side is always present.
#include <cstdint>

#include "game/screens/tradegen.h"

struct TradeSide {
    int32_t team;
    int32_t slots[3];
};

// What a trade button decided. The screen plays the sound, shows the message overlay (title
// and body text ids of the front-end bank) or the cost question.
struct TradeCheck {
    int32_t code;       // the roster-limit code, 0 accepted; -1 a side offers nobody on screen
    int32_t titleText;  // message of a refused trade, else 0
    int32_t bodyText;
    int32_t done;   // 1 carried out at once (even trade, or a signing)
    int32_t payer;  // uneven trade with budgets on: who pays whom; -1 without a price
    int32_t payee;
    int32_t cost;
};

enum : int32_t { TRADE_SOUND_BUTTON = 1007, TRADE_SOUND_REFUSED = 1008 };

int TRADE_IsFairTrade(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB, int32_t b1,
                      int32_t b2, int32_t b3);
// Budget points an uneven trade costs for the rating gap between the sides.
int32_t TRADE_CostOfGap(int32_t gap);
// The trade button on the current selection; an even trade is carried out here.
TradeCheck TRADE_CheckTrade(const TradeSide& a, const TradeSide& b);
// Yes to the uneven-trade question: 1 carried out (and paid), 0 the payer lacks the points.
int32_t TRADE_AcceptUneven(const TradeCheck& check, const TradeSide& a, const TradeSide& b);
// Fills and logs the static record, then swaps the chosen slots pairwise.
void TRADE_Execute(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB, int32_t b1, int32_t b2,
                   int32_t b3);

// Carries out a record between the clubs it names; 0 when its players are no longer where it
// says (nothing is swapped then, and the caller logs nothing).
int32_t TRADEGEN_ExecuteTrade(const TradeRecord* record);
// Appends to the league's trade log, dropping the oldest of five.
void TRADEGEN_LogTrade(const TradeRecord* record);

// The season hub's hand-over to the trade screen when an offer is reviewed: marker 99, then
// club A with A's first two player ids and club B with B's (a second id of 0 or less: none).
struct TradeReview {
    int32_t marker;
    int32_t teamA, a1, a2;
    int32_t teamB, b1, b2;
};
TradeReview* TRADE_Review();
// The club the trade screen starts from outside exhibition games, kept by the front end.
int32_t TRADE_FrontEndClub();
void TRADE_SetFrontEndClub(int32_t club);
