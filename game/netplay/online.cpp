/*
 * Holds what is known about an online match and exchanges names and a time stamp with the other
 * player over the network link. Setters fill one shared settings record, which the set-up screen
 * reads when a usable result port has marked the match as a lobby match. The local player's name
 * is kept by the network layer instead. In an exchange the host sends first and the joiner
 * receives first, so both ends must make the same calls in the same order. The host's clock and
 * address text become the stamp that each side keeps. When a match with a role is over, the link
 * is closed and the program ends.
 */
#include "game/netplay/online.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/shell/appexit.h"

namespace {

struct Settings {
    int32_t matchKind = 0;
    int32_t role = 0;
    // The last role that was not 0. It outlives the clearing of role, so the exit can still tell
    // that there was a match.
    int32_t rememberedRole = 0;
    int32_t hostSide = 0;
    int32_t joinerSide = 1;
    char resultServer[ONLINE_SERVERSIZE] = {};
    int32_t resultPort = ONLINE_DEFAULTPORT;
    // Follows the result port, and is the whole test for a lobby match.
    int32_t reporting = 0;
    char hostAddress[ONLINE_NAMESIZE] = {};
    char addressText[ONLINE_NAMESIZE] = {};
    char opponentName[ONLINE_NAMESIZE] = {};
    char matchTag[ONLINE_NAMESIZE] = {};
    int32_t startRecords = 0;
    int32_t linkLost = 0;  // a screen found the link lost and closed the network game
};

Settings settings = [] {
    Settings s;
    std::memcpy(s.resultServer, ONLINE_DEFAULTSERVER, std::strlen(ONLINE_DEFAULTSERVER) + 1);
    return s;
}();

ONLINE_STAMP stamp{};
char stampAddress[16];
char playerName[ONLINE_NAMESIZE];

// The size comes from the array itself, so the limit always fits the buffer, less one for the end.
template <size_t N>
void keep(char (&out)[N], const char* text) {
    NETPLAY_CopyName(out, text, N - 1);
}

// Drops one leading colon, so ":name" becomes "name"; null is passed on as it is.
const char* skipColon(const char* text) { return text != nullptr && *text == ':' ? text + 1 : text; }

ONLINE_STAMP systemClock() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    // The time is UTC. The library counts years from 1900 and months from 0, so 100 and 0 become
    // 2000 and 1.
    return {uint32_t(t.tm_year + 1900), uint32_t(t.tm_mon + 1), uint32_t(t.tm_mday),
            uint32_t(t.tm_hour),        uint32_t(t.tm_min),     uint32_t(t.tm_sec)};
}
ONLINE_ClockRoutine clockRoutine = systemClock;

// Lowest byte first whatever the machine, so both ends agree: 2000 goes out as D0 07 00 00.
// getword is the reverse.
void putword(uint8_t* out, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[b] = uint8_t(v >> (8 * b));
}
uint32_t getword(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

void sendName() {
    char block[32] = {};
    NETPLAY_GetLocalName(block);
    NETPLAY_SendBlock(block, sizeof block);
}

void receiveName() {
    char block[32] = {};
    // A block that is missing or of the wrong length leaves the earlier name in place.
    if (NETPLAY_ReceiveBlock(block, sizeof block) == int32_t(sizeof block)) ONLINE_SetOpponentName(block);
}

void sendHeader() {
    // The stamp is kept here before it is sent, so that the host uses the same moment the joiner
    // receives rather than a second reading of the clock.
    stamp = clockRoutine();
    keep(stampAddress, settings.addressText);
    ONLINE_MATCHHEADER h{};
    putword(h.year, stamp.year), putword(h.month, stamp.month), putword(h.day, stamp.day);
    putword(h.hour, stamp.hour), putword(h.minute, stamp.minute), putword(h.second, stamp.second);
    std::memcpy(h.address, stampAddress, sizeof h.address);
    NETPLAY_SendBlock(&h, sizeof h);
}

void receiveHeader() {
    ONLINE_MATCHHEADER h{};
    // Without a whole header the old stamp and address stay untouched, never half replaced.
    if (NETPLAY_ReceiveBlock(&h, sizeof h) != int32_t(sizeof h)) return;
    stamp = {getword(h.year), getword(h.month),  getword(h.day),
             getword(h.hour), getword(h.minute), getword(h.second)};
    // The peer's text need not end within its field.
    NETPLAY_CopyName(stampAddress, h.address, sizeof stampAddress - 1);
}

}  // namespace

// Clears the remembered role and the record count too, so a new match starts afresh. The clock set
// by ONLINE_SetClock is kept.
void ONLINE_Reset() {
    settings = Settings{};
    keep(settings.resultServer, ONLINE_DEFAULTSERVER);
    stamp = {};
    stampAddress[0] = 0;
    NETPLAY_SetLocalName("");
}

void ONLINE_SetMatchKind(int32_t kind) { settings.matchKind = kind; }
int32_t ONLINE_GetMatchKind() { return settings.matchKind; }

void ONLINE_SetRole(int32_t role) {
    settings.role = role;
    if (role != 0) settings.rememberedRole = role;
    if (role == ONLINE_ROLE_HOST) settings.hostSide = 0, settings.joinerSide = 1;
}
int32_t ONLINE_GetRole() { return settings.role; }
int32_t ONLINE_GetRememberedRole() { return settings.rememberedRole; }
int32_t ONLINE_GetHostSide() { return settings.hostSide; }
int32_t ONLINE_GetJoinerSide() { return settings.joinerSide; }

void ONLINE_SetHostAddress(const char* text) { keep(settings.hostAddress, skipColon(text)); }
const char* ONLINE_GetHostAddress() { return settings.hostAddress; }
void ONLINE_SetAddressText(const char* text) { keep(settings.addressText, skipColon(text)); }
const char* ONLINE_GetAddressText() { return settings.addressText; }
void ONLINE_SetResultServer(const char* text) { keep(settings.resultServer, skipColon(text)); }
const char* ONLINE_GetResultServer() { return settings.resultServer; }

void ONLINE_SetResultPort(const char* text) {
    const long port = text ? std::strtol(text, nullptr, 10) : 0;
    // Null, text without a number and values out of range all give 0: "70000" is refused, and that
    // also switches reporting off.
    settings.resultPort = port > 0 && port <= 65535 ? int32_t(port) : 0;
    settings.reporting = settings.resultPort != 0;
}
int32_t ONLINE_GetResultPort() { return settings.resultPort; }

void ONLINE_SetMatchTag(const char* text) { keep(settings.matchTag, text); }
const char* ONLINE_GetMatchTag() { return settings.matchTag; }

void ONLINE_SetPlayerName(const char* text) { NETPLAY_SetLocalName(text ? text : ""); }
const char* ONLINE_GetPlayerName() {
    // The text is fetched anew into one shared buffer, so a pointer from an earlier call sees the
    // name change.
    NETPLAY_GetLocalName(playerName);
    return playerName;
}

int32_t ONLINE_SetOpponentName(const char* text) {
    keep(settings.opponentName, text);
    // The length counts the closing zero and is taken after any cut: "Ann" gives 4.
    return int32_t(std::strlen(settings.opponentName)) + 1;
}
const char* ONLINE_GetOpponentName() { return settings.opponentName; }

// Needs a role, a match kind other than 0 and a player name; a joiner must also know the host's
// address.
int ONLINE_IsConfigured() {
    if (settings.role == 0 || settings.matchKind == 0 || ONLINE_GetPlayerName()[0] == '\0') return 0;
    return settings.role != ONLINE_ROLE_JOINER || settings.hostAddress[0] != '\0';
}

int ONLINE_IsLobbyMatch() { return settings.reporting; }

// The two sides run in opposite order, so they do not both wait to receive at the start. The
// result is 1 even if no name arrived.
int ONLINE_ExchangeNames() {
    if (settings.role == ONLINE_ROLE_HOST) {
        sendName();
        receiveName();
    } else if (settings.role == ONLINE_ROLE_JOINER) {
        receiveName();
        sendName();
    }
    return 1;
}

int ONLINE_ExchangeMatchStamp() {
    if (settings.role == 0) return 1;
    // Both ends must hold the same match kind: if one sent names and the other did not, a name
    // block would meet a header.
    if (settings.matchKind != ONLINE_KIND_REGULAR) ONLINE_ExchangeNames();
    if (settings.role == ONLINE_ROLE_HOST)
        sendHeader();
    else
        receiveHeader();
    return 1;
}

const ONLINE_STAMP& ONLINE_GetStamp() { return stamp; }
const char* ONLINE_GetStampAddress() { return stampAddress; }
void ONLINE_SetClock(ONLINE_ClockRoutine routine) { clockRoutine = routine ? routine : systemClock; }

void ONLINE_NoteLinkLost() { settings.linkLost = 1; }

// Returns without effect when no role was ever set.
void ONLINE_ExitIfLobbyMatch() {
    if (settings.rememberedRole == 0) return;
    // The final record clears the role: after it the match is over whatever the link does.
    const bool failed =
        settings.role != 0 && (NETPLAY_HasFailed() || NETPLAY_WasLostInMatch() || settings.linkLost != 0);
    // Cleared only after the failure test, which depends on it; that test also asks about the link
    // before it is closed below.
    settings.role = 0;
    NETPLAY_Close();
    if (failed) APP_ExitFailed("The network game was lost.");
    APP_Exit();
}

// Gives 1, then 2, then 0 from there on until ONLINE_Reset.
int32_t ONLINE_CountStartRecord() {
    if (settings.startRecords >= 2) return 0;
    return ++settings.startRecords;
}
