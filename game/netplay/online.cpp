#include "game/netplay/online.h"

#include <cstdio>
#include <cstdlib>

#include "game/netplay/netplay.h"
#include "game/shell/appexit.h"

namespace {

int32_t matchKind = 0;
int32_t role = 0;
int32_t resultPort = 0;
char hostAddress[ONLINE_TEXTSIZE];
char resultServer[ONLINE_TEXTSIZE];
char matchTag[ONLINE_TEXTSIZE];
char playerName[ONLINE_TEXTSIZE];

// The command line hands over arguments of any length.
void keep(char (&out)[ONLINE_TEXTSIZE], const char* text) { std::snprintf(out, sizeof out, "%s", text ? text : ""); }

}  // namespace

void ONLINE_SetMatchKind(int32_t kind) { matchKind = kind; }
int32_t ONLINE_GetMatchKind() { return matchKind; }
void ONLINE_SetRole(int32_t value) { role = value; }
int32_t ONLINE_GetRole() { return role; }
void ONLINE_SetHostAddress(const char* text) { keep(hostAddress, text); }
const char* ONLINE_GetHostAddress() { return hostAddress; }

void ONLINE_SetResultServer(const char* text) {
    if (text != nullptr && *text == ':') ++text;
    keep(resultServer, text);
}
const char* ONLINE_GetResultServer() { return resultServer; }

void ONLINE_SetResultPort(const char* text) {
    long port = text ? std::strtol(text, nullptr, 10) : 0;
    resultPort = port > 0 && port <= 65535 ? static_cast<int32_t>(port) : 0;
}
int32_t ONLINE_GetResultPort() { return resultPort; }

void ONLINE_SetMatchTag(const char* text) { keep(matchTag, text); }
const char* ONLINE_GetMatchTag() { return matchTag; }
void ONLINE_SetPlayerName(const char* text) { keep(playerName, text); }
const char* ONLINE_GetPlayerName() { return playerName; }

int ONLINE_IsConfigured() {
    if (role == 0 || matchKind == 0 || playerName[0] == '\0') return 0;
    return role != 2 || hostAddress[0] != '\0';
}

int ONLINE_IsLobbyMatch() { return role != 0 && resultPort != 0; }

void ONLINE_ExitIfLobbyMatch()
{
    if (!ONLINE_IsLobbyMatch()) return;
    NETPLAY_Close();
    APP_Exit();
}
