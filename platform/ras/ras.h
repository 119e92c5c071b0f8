#pragma once
// The remote-access interface and the host's own address. There is no dial-up service
// to ask on this platform; the host's address is that of its first interface that is
// up and not loopback, else its host name's address. Tests set the answer.
#include <cstdint>

namespace ras {

// Whether the remote-access functions could be bound: never here.
bool load();
void unload();

// This machine's IPv4 address, as the host-name step finds it; false when none.
bool hostaddress(uint8_t out[4]);

// Makes hostaddress answer ip (null: answer none) until cleared.
void setanswer(const uint8_t* ip);
void clearanswer();

}  // namespace ras
