#pragma once
// The lobby-match set-up the program was started with: the match kind, its role, the host to
// join, the result server the outcome is reported to, the match tag and the player name; and
// the two exchanges that give both machines the same names and match stamp.
#include <cstddef>
#include <cstdint>

// Field widths with the NUL; a longer text is cut.
constexpr int32_t ONLINE_NAMESIZE = 32;    // names, tag, host address, address text
constexpr int32_t ONLINE_SERVERSIZE = 16;  // the result server's IPv4 text
// The widest of them.
constexpr int32_t ONLINE_TEXTSIZE = ONLINE_NAMESIZE;
constexpr int32_t ONLINE_DEFAULTPORT = 8542;
constexpr const char* ONLINE_DEFAULTSERVER = "127.0.0.1";

enum : int32_t {
    ONLINE_KIND_NONE = 0,
    ONLINE_KIND_REGULAR = 1,
    ONLINE_KIND_CONTEST = 2,
    ONLINE_KIND_TOURNAMENT = 3,
};
enum : int32_t {
    ONLINE_ROLE_NONE = 0,
    ONLINE_ROLE_HOST = 1,
    ONLINE_ROLE_JOINER = 2,
};

// The match header the host sends as one 40-byte block: its UTC time and its address text.
struct ONLINE_MATCHHEADER {
    uint8_t year[4], month[4], day[4], hour[4], minute[4], second[4];  // u32 little-endian
    char address[16];
};
static_assert(sizeof(ONLINE_MATCHHEADER) == 40);
static_assert(offsetof(ONLINE_MATCHHEADER, second) == 20 && offsetof(ONLINE_MATCHHEADER, address) == 24);

// The header's six words as numbers.
struct ONLINE_STAMP {
    uint32_t year, month, day, hour, minute, second;
};

// Every setting back to its default, the remembered role and the start-record count too.
void ONLINE_Reset();

// 1 regular game, 2 home-run contest, 3 home-run tournament.
void ONLINE_SetMatchKind(int32_t kind);
int32_t ONLINE_GetMatchKind();
// 0 none, 1 host, 2 joiner. A non-zero role is remembered; the host role puts the host on
// side 0 and the joiner on side 1.
void ONLINE_SetRole(int32_t role);
int32_t ONLINE_GetRole();
int32_t ONLINE_GetRememberedRole();
int32_t ONLINE_GetHostSide();
int32_t ONLINE_GetJoinerSide();
// Texts: a leading ':' is skipped where noted.
void ONLINE_SetHostAddress(const char* text);  // ':' skipped
const char* ONLINE_GetHostAddress();
void ONLINE_SetAddressText(const char* text);  // ':' skipped
const char* ONLINE_GetAddressText();
void ONLINE_SetResultServer(const char* text);  // ':' skipped
const char* ONLINE_GetResultServer();
// A non-zero port turns result reporting on; text that is not a port is 0.
void ONLINE_SetResultPort(const char* text);
int32_t ONLINE_GetResultPort();
void ONLINE_SetMatchTag(const char* text);
const char* ONLINE_GetMatchTag();
// The session layer's local name.
void ONLINE_SetPlayerName(const char* text);
const char* ONLINE_GetPlayerName();
// Returns the kept length with its NUL.
int32_t ONLINE_SetOpponentName(const char* text);
const char* ONLINE_GetOpponentName();
// Role, match kind and player name set (and a host address for a joiner).
int ONLINE_IsConfigured();
// Non-zero when results are reported (a lobby match: nothing is unlocked there).
int ONLINE_IsLobbyMatch();

// ---- Exchanges over the network game ----
// Host: own name, then the opponent's; joiner the other way round. Returns 1.
int ONLINE_ExchangeNames();
// Names first (except for a regular game), then the host's match header. Returns 1.
int ONLINE_ExchangeMatchStamp();
const ONLINE_STAMP& ONLINE_GetStamp();
// The header's address text, as the host stamped it.
const char* ONLINE_GetStampAddress();
// The host's system time in UTC; tests replace it (null: the system clock).
using ONLINE_ClockRoutine = ONLINE_STAMP (*)();
void ONLINE_SetClock(ONLINE_ClockRoutine routine);

// When a role was ever set: the role cleared, the network game closed and the program ended.
// A match that ended with its final record ends it with status 0 even when the peer has gone
// by then; before that a failed network game (now, during the match, or noted lost by a
// screen) ends it with a message and status 1.
void ONLINE_ExitIfLobbyMatch();
// A screen found the link lost and is closing the network game.
void ONLINE_NoteLinkLost();

// Start records counted so far (the start record leaves on the second).
int32_t ONLINE_CountStartRecord();
