#pragma once
// This machine's IP address and whether TCP/IP games can be offered, found without
// letting a dial-up connection start by itself.
#include <cstdint>

// The dotted local address, kept for the whole process.
extern char TCP_localaddress[16];
// Set when this program stands as one of several machines on one host, each on a loopback
// address of its own: a 127.x local address then counts as usable. Clear otherwise.
extern int TCP_loopbacknode;

int32_t TCP_setautodial(int32_t value);  // the previous value, -1 when it cannot be read
int RAS_load();
void RAS_unload();
int TCP_getlocaladdress(char* text);  // text holds 16 bytes; 1 when an address was found
int TCP_isavailable();
