#pragma once
// The master-server gathering service: the "TCP/IP" transport under its own name and
// id, whose games are listed, found and joined through the master-server client
// library (loaded by name when the service starts); the game connections themselves
// run over the TCP stream protocol.
#include <cstdint>

#include "tolm/patch2/cmn/netgathr.h"

// The settings block the settings operation copies (232 bytes).
struct MSERV_SETTINGS {
    uint8_t description[52];  // template of a player's record
    int32_t fields;           // string filter fields, 1..8
    int32_t lengths[8];
    int32_t tables[36];  // further filter tables, handed on as they are
};
static_assert(sizeof(MSERV_SETTINGS) == 232);

extern NETSERVICE MSERV_service;
// The base table guards the two slots the TCP transport fills in; the game table has them.
extern const GATHER_OPS MSERV_baseops;
extern const GATHER_OPS MSERV_gameops;

// Registers the service (name null: "QZ TCP RezorAzoza") and keeps the server
// designation; null when TCP/IP or the client library is missing.
NET_SERVICEHANDLE MSERV_startservice(const char* name, const char* designation);
// "NMhost:port" becomes "IPa.b.c.d:port"; other text is kept. 0 when the host has no
// IPv4 address.
int MSERV_designation(const char* in, char* out, int32_t size);
// Logs in as host or player with the current filter; 1 when logged in.
int setnetfilter(int32_t host);
