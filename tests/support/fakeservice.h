#pragma once
// A gathering service in memory for tests of the registry, the gathered-game calls and
// the datagram link device: its transport and game operations record their calls, and
// a test queues the datagrams its endpoint "received".
#include <cstdint>
#include <string>
#include <vector>

#include "tolm/patch2/cmn/netgathr.h"

namespace fakeservice {

extern NETSERVICE service;
extern const GATHER_OPS gameops;
// A link protocol over the datagram device: its poll reads what waits and drops the
// connection once the device or the countdown says it is gone.
extern const CONN_PROTOCOL linkprotocol;

struct Datagram {
    std::vector<uint8_t> address;  // empty: broadcast
    uint8_t type;
    std::vector<uint8_t> data;
};

// Registers the fake (once) and answers its handle.
NET_SERVICEHANDLE start();
// A 20-byte address whose first byte is n.
std::vector<uint8_t> address(uint8_t n);

void queue(const std::vector<uint8_t>& from, uint8_t type, const std::vector<uint8_t>& data);
int32_t queued();
std::vector<Datagram> sent();
std::vector<Datagram> handled();  // what reached the game's message handler
std::vector<std::string> calls();
std::vector<std::vector<uint8_t>> delivered();  // payloads the link protocol read
void setsendok(bool ok);
void setqueueempty(bool empty);
void reset();

}  // namespace fakeservice
