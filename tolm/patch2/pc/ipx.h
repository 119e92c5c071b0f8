#pragma once
// The "IPX" gathering service's transport: datagram socket objects (a receive and a send
// thread each, over small fixed buffer pools) and the discovery responder that answers
// broadcast queries on the well-known socket with an advertisement of the hosted game.
#include <cstdint>

#include "tolm/patch2/cmn/netgathr.h"

extern NETSERVICE IPX_service;  // a start routine may rename it

constexpr uint16_t IPX_DISCOVERYSOCKET = 1106;
constexpr uint16_t IPX_DISCOVERYID = 2238;
constexpr int32_t IPX_BUFFERS = 8;     // receive buffers, and as many send buffers
constexpr int32_t IPX_DATAGRAM = 282;  // type byte and payload
constexpr int32_t IPX_QUERY = 4;
constexpr int32_t IPX_ADVERTISEMENT = 66;
constexpr int32_t IPX_ADNAME = 48;
constexpr uint16_t IPX_ADVERTISED = 1;
constexpr uint16_t IPX_STOPPED = 16;

// Registers "IPX" once, when an IPX endpoint can be opened here; its handle, or null.
NET_SERVICEHANDLE IPX_startservice(const char* name);

// The wire forms of discovery.
void IPX_query(uint8_t out[IPX_QUERY]);
void IPX_advertisement(uint8_t out[IPX_ADVERTISEMENT], const char* name, const uint8_t* address,
                       uint16_t state);

// Reads a set of advertisements (a 2-byte type, then records of 64 bytes: id, name,
// address, state) and calls `matched` with each record's address and name when its id is
// the discovery id and its name equals the filter; answers the number matched.
using IPX_MATCHED = void (*)(void* argument, const uint8_t* address, const char* name);
int32_t IPX_matchadvertisements(const uint8_t* data, int32_t length, const char* filter, IPX_MATCHED matched,
                                void* argument);
