#pragma once
// The lobby-match set-up the program was started with: its role and whether the result is
// reported to the lobby's result server.
#include <cstdint>

// 0 none, 1 host, 2 joiner.
void ONLINE_SetRole(int32_t role);
int32_t ONLINE_GetRole();
// A non-zero port turns result reporting on; text that is not a number is port 0.
void ONLINE_SetResultPort(const char* text);
// Non-zero in a lobby match that reports its result (nothing is unlocked there).
int ONLINE_IsLobbyMatch();
