#pragma once
// The computer's trade proposals: a club picked at random, its weakest spot, a partner in the
// other league that is strong there, and players of similar rating going both ways.
#include <cstdint>

// Eight signed words: team A, the three players A gives, team B, the three players B gives.
// A player word without a player is -1; team A = -1 means no trade (the rest is then unread).
struct TradeRecord {
    int16_t words[8];
};
static_assert(sizeof(TradeRecord) == 16);

// Needs a club can have; 11 = nothing lacking.
enum : int32_t {
    TRADE_NEED_CATCHER = 0,
    TRADE_NEED_STARTER = 1,
    TRADE_NEED_FIRST = 2,
    TRADE_NEED_SECOND = 3,
    TRADE_NEED_SHORTSTOP = 4,
    TRADE_NEED_THIRD = 5,
    TRADE_NEED_OUTFIELD = 6,
    TRADE_NEED_RELIEVER = 9,
    TRADE_NEED_CLOSER = 10,
    TRADE_NEED_NONE = 11,
};

// The one static record; every proposal and every trade made on the trade screen overwrites it.
TradeRecord* TRADEGEN_Record();
TradeRecord* TRADEGEN_GenerateOffer();
int32_t TRADEGEN_SeasonPhase();  // 1 and up
int32_t TRADEGEN_BiggestNeed(int32_t team);
int32_t TRADEGEN_PickRankedPlayer(int32_t team, int32_t kind, int32_t n);  // slot or -1
int TRADEGEN_MatchesNeed(int32_t team, int32_t slot, int32_t kind);

int32_t TRADEGEN_PitchingStrength(int32_t team, int32_t role);
int32_t TRADEGEN_StarterNeed(int32_t team);
int32_t TRADEGEN_RelieverNeed(int32_t team);
int32_t TRADEGEN_CloserNeed(int32_t team);
int32_t TRADEGEN_OutfieldNeed(int32_t team);
int32_t TRADEGEN_PositionNeed0(int32_t team);
int32_t TRADEGEN_PositionNeed2(int32_t team);
int32_t TRADEGEN_PositionNeed3(int32_t team);
int32_t TRADEGEN_PositionNeed4(int32_t team);
int32_t TRADEGEN_PositionNeed5(int32_t team);

int32_t TRADEGEN_PickRandomTeam();  // -1 after 30 rejected draws
int32_t TRADEGEN_PickPartnerTeam(int32_t teamA, int32_t kind);
int TRADEGEN_IsClearUpgrade(int32_t teamA, int32_t teamB, int32_t slotB, int32_t kind);
int32_t TRADEGEN_FindReturnPlayer(int32_t teamA, int32_t teamB, int32_t slotB);
int32_t TRADEGEN_FindReturnPlayerClose(int32_t teamA, int32_t teamB, int32_t slotB);
void TRADEGEN_ExtendTrade(TradeRecord* record, int32_t kindA, int32_t kindB);
