#pragma once
// The game operations of gathered games on datagram transports: one machine hosts a
// game (its server block), advertises it and admits members; the others search for it,
// read its description, join it with a key, list its players and open datagram links to
// each other. Requests are repeated until answered, and a timer task keeps the
// membership alive with pings and drops members (and servers) that fall silent.
#include <cstdint>

#include "tolm/patch2/cmn/netgathr.h"

extern const GATHER_OPS NET_gameops;

constexpr int32_t NET_LIFE = 450;     // ticks a silent member keeps its slot
constexpr int32_t NET_LISTING = 100;  // ticks between the host's pings
constexpr int32_t NET_MAXPLAYERS = 32;
constexpr int32_t NET_MEMBERSIZE = 92;

// The 52-byte description a host advertises; only the maximum players means anything
// here (0 and anything above 32 count as 32).
struct NET_DESCRIPTION {
    char name[32];
    uint8_t bytes[4];
    uint16_t shorts[2];
    int32_t longs[2];
    int32_t maxplayers;
};
static_assert(sizeof(NET_DESCRIPTION) == 52);

// Results of a join.
enum : int32_t { NET_ADMITTED = 1, NET_WRONGKEY = -1, NET_FULL = -2, NET_REFUSED = -3 };

// The name a game is advertised under, made from its 16-byte application id.
void NET_advertisedname(const uint8_t* appid, char out[48]);

// Only the host may call it: tells the member it was kicked and frees its slot.
int NET_killplayer(GATHER_GAME* game, const uint8_t* member);

// One tick of the membership timers of every open game of this kind (the secondary
// timer runs it).
void NET_timertask();

// Gives a game whose transport endpoint is already set the state the operations keep,
// as opening does; NET_detach releases it.
int NET_attach(GATHER_GAME* game);
void NET_detach(GATHER_GAME* game);

// The occupied-slot mask of a hosted game (0 when not hosting).
uint32_t NET_slotmask(GATHER_GAME* game);
