#include "game/netplay/online.h"

#include <cstdlib>

namespace {

int32_t role = 0;
int32_t resultPort = 0;

}  // namespace

void ONLINE_SetRole(int32_t value) { role = value; }
int32_t ONLINE_GetRole() { return role; }

void ONLINE_SetResultPort(const char* text) {
    long port = text ? std::strtol(text, nullptr, 10) : 0;
    resultPort = port > 0 && port <= 65535 ? static_cast<int32_t>(port) : 0;
}

int ONLINE_IsLobbyMatch() { return role != 0 && resultPort != 0; }
