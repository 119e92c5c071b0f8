#pragma once
// What the two machines of a network match exchange once the set-up is agreed: each
// side's part of the match state as its own bytes, the seven random match values the host
// draws, and (on the pre-game screen) the created players' files. A received part passes
// the checks a stored match block passes before a byte of it is copied; a part that fails
// them fails the game with status 3, and the match that follows ends at its first frame.
#include <cstdint>

constexpr int32_t NETPREGAME_RANDOMWORDS = 7;
constexpr int32_t NETPREGAME_RANDOMBYTES = 4 * NETPREGAME_RANDOMWORDS;

// One exchanged item: the match-state bytes the host sends (and the joiner receives into)
// and those the joiner sends (and the host receives into); joinerOffset -1 for an item
// only the host sends. check, when set, accepts or refuses a received part.
using NETPLAY_SIDECHECK = bool (*)(const uint8_t* bytes, int32_t n);
struct NETPLAY_SIDEITEM {
    int32_t hostOffset;
    int32_t joinerOffset;
    int32_t size;
    NETPLAY_SIDECHECK check;
};

// The tables of the pre-game screen (every pair of side regions) and of the derby screen
// (the two participants' parts of side 0, the rest by side).
extern const NETPLAY_SIDEITEM NETPREGAME_SIDEITEMS[];
extern const int32_t NETPREGAME_SIDEITEMCOUNT;
extern const NETPLAY_SIDEITEM DERBYNET_SIDEITEMS[];
extern const int32_t DERBYNET_SIDEITEMCOUNT;

// The checks of the items (n is the item's size; each checks whole entries).
bool NETPLAY_CheckRosterCount(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckActors(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckPlayerRecords(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckNames(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckPlayerIds(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckOrder(const uint8_t* bytes, int32_t n);
bool NETPLAY_CheckPitcherRows(const uint8_t* bytes, int32_t n);

// The host draws the seven words: words 0, 4, 6 and 5 from MATCH_Rand15, then words 2
// and 3 from RAND_next; word 1 is its time-of-day choice.
void NETPREGAME_PickMatchRandoms();
uint32_t NETPREGAME_MatchRandom(int32_t word);
void NETPREGAME_SetMatchRandoms(const uint32_t words[NETPREGAME_RANDOMWORDS]);
// As they travel: u32 little-endian each.
void NETPREGAME_EncodeRandoms(const uint32_t words[NETPREGAME_RANDOMWORDS],
                              uint8_t out[NETPREGAME_RANDOMBYTES]);
void NETPREGAME_DecodeRandoms(const uint8_t in[NETPREGAME_RANDOMBYTES],
                              uint32_t words[NETPREGAME_RANDOMWORDS]);

// Runs a table: the host sends its part of an item and then receives the joiner's, the
// joiner receives first and then sends; the host then sends the seven words, which the
// joiner takes (word 1 as its time-of-day choice). 1 done, 0 failed (the status is set).
int NETPLAY_ExchangeSides(const NETPLAY_SIDEITEM* items, int32_t count, int host);
int NETPREGAME_ExchangeSides(int host);
int DERBYNET_ExchangeSides(int host);

// Every one of the 20 actors at the match player record its side bit and roster slot name.
void NETPREGAME_PointActorsAtRecords();

// 100 ms on an IPX link, nothing on the others.
void NETPREGAME_IpxPause();
// One file each way, the host sending first; 1 done, 0 failed.
int NETPREGAME_ExchangeFiles(const char* sendPath, const char* receivePath, int host);
// USER.OFF and USER.BIG of the sound-effects folder as the peer's OPPONENT.OFF and
// OPPONENT.BIG, then the created players' faces 825..874 (ids from 850 on are never
// created and travel as missing files).
int NETPREGAME_ExchangeMatchFiles(int host);
