#pragma once
// The "TCP/IP" gathering service: its transport (listening endpoints, each with a socket
// thread that also services the endpoint's open connections), the game operations that
// open a gathered game on it, and the stream protocol that frames packets on a socket
// as a 16-bit big-endian length and the payload.
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"
#include "tolm/patch2/cmn/netgathr.h"

extern NETSERVICE TCP_service;  // a start routine may rename it
extern const GATHER_OPS TCP_gameops;
extern const CONN_PROTOCOL TCP_streamprotocol;

// Registers "TCP/IP" when TCP/IP is usable here; its handle, or null.
NET_SERVICEHANDLE TCP_startservice(const char* name);

int CONN_send(CONN* connection, const void* data, uint32_t lengthword);

// The receive step over the bytes peeked from a stream socket.
enum class TcpFrame { wait, packet, closed, bad };
// With count 0 the peer closed; a length above maximum is bad; a packet is ready once
// all its length + 2 bytes were peeked (payloadlength then says how many).
TcpFrame TCP_framestep(const uint8_t* peeked, int32_t count, int32_t maximum, int32_t* payloadlength);

// The stream maximum the last transport start reported.
int32_t TCP_streammaximum();
