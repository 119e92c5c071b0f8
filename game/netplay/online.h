#pragma once
// The lobby-match set-up the program was started with: the match kind, its role, the host to
// join, the result server the outcome is reported to, the match tag and the player name.
#include <cstdint>

// Texts are kept up to this many bytes (with the NUL); a longer one is cut.
constexpr int32_t ONLINE_TEXTSIZE = 256;

// 1 regular game, 2 home-run contest, 3 home-run tournament.
void ONLINE_SetMatchKind(int32_t kind);
int32_t ONLINE_GetMatchKind();
// 0 none, 1 host, 2 joiner.
void ONLINE_SetRole(int32_t role);
int32_t ONLINE_GetRole();
void ONLINE_SetHostAddress(const char* text);
const char* ONLINE_GetHostAddress();
// A leading ':' is skipped.
void ONLINE_SetResultServer(const char* text);
const char* ONLINE_GetResultServer();
// A non-zero port turns result reporting on; text that is not a number is port 0.
void ONLINE_SetResultPort(const char* text);
int32_t ONLINE_GetResultPort();
void ONLINE_SetMatchTag(const char* text);
const char* ONLINE_GetMatchTag();
void ONLINE_SetPlayerName(const char* text);
const char* ONLINE_GetPlayerName();
// Role, match kind and player name set (and a host address for a joiner).
int ONLINE_IsConfigured();
// Non-zero in a lobby match that reports its result (nothing is unlocked there).
int ONLINE_IsLobbyMatch();
// In a lobby match ends the network game and the program; otherwise nothing.
void ONLINE_ExitIfLobbyMatch();
