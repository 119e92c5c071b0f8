#pragma once
// The game's session layer over the runtime's connections: peer slots, the link kind in
// use, the game's frames both ways, two receive rings, blocks, files and one status word
// that tells every caller the network game has failed. The operations run on the main
// thread; the connection callbacks run on the thread that polls the connection.
#include <cstddef>
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"
#include "tolm/patch2/cmn/netgathr.h"

constexpr int32_t NETPLAY_SLOTS = 7;
constexpr int32_t NETPLAY_VERSION = 4664;
constexpr int32_t NETPLAY_MAXPAYLOAD = 126;
constexpr int32_t NETPLAY_RAWBLOCK = 122;  // longer blocks go Huffman-coded
constexpr int32_t NETPLAY_FILEPIECE = 124;
constexpr uint32_t NETPLAY_MAXFILE = 16u << 20;  // larger sizes from a peer are refused
constexpr int32_t NETPLAY_SENDTRIES = 400;

enum : int32_t {
    NETPLAY_LINKNONE = -1,
    NETPLAY_LINKSERIAL = 0,
    NETPLAY_LINKMODEM = 1,
    NETPLAY_LINKIPX = 2,
    NETPLAY_LINKDIRECTTCP = 3,
    NETPLAY_LINKINTERNET = 4,
};

enum : int32_t {
    NETPLAY_SLOTFREE = 0,
    NETPLAY_SLOTBROWSING = 1,
    NETPLAY_SLOTJOINING = 2,
    NETPLAY_SLOTCONNECTED = 3,
    NETPLAY_SLOTREADY = 4,
    NETPLAY_SLOTDROPPED = 5,
};

// The unit on every connection.
struct NETPLAY_FRAME {
    uint8_t kind;
    uint8_t length;  // payload + 2
    uint8_t payload[NETPLAY_MAXPAYLOAD];
};
static_assert(sizeof(NETPLAY_FRAME) == 128);

// The player-information frame, as it goes on the wire.
struct NETPLAY_PLAYERINFO {
    uint8_t kind;    // ','
    uint8_t length;  // 40
    uint8_t replywanted;
    uint8_t unused;
    uint8_t version[4];  // little-endian
    char name[32];
};
static_assert(sizeof(NETPLAY_PLAYERINFO) == 40);
static_assert(offsetof(NETPLAY_PLAYERINFO, version) == 4 && offsetof(NETPLAY_PLAYERINFO, name) == 8);

// In memory only: the connection record holds pointers.
struct NETPLAY_SLOT {
    CONN conn;
    char name[32];
    void* packet;  // the "packetdata" block handed to the connection, null when none
};

// ---- Lifecycle ----
int NETPLAY_Init();
void NETPLAY_Reset();
void NETPLAY_Close();
void NETPLAY_CloseSlot(NETPLAY_SLOT* slot);

// ---- Sending ----
int32_t NETPLAY_SendMessage(const void* payload, int32_t n);
int32_t NETPLAY_SendChunk(const void* payload, int32_t n);
int32_t NETPLAY_RelayMessage(const void* payload, int32_t n, int32_t fromslot);
int32_t NETPLAY_SendInput(const void* payload, int32_t n);
int NETPLAY_SendPlayerInfo(const char* name, int replywanted);
int NETPLAY_SendFrame(const void* frame, int32_t length, int32_t exceptslot);

// ---- Receiving ----
int32_t NETPLAY_ReceiveMessage(void* buffer, int32_t n);
int32_t NETPLAY_PeekMessage(void* buffer, int32_t n);
int NETPLAY_DropMessage();
int32_t NETPLAY_ReceiveInput(void* buffer, int32_t n);
void NETPLAY_ClearInputQueue();

// ---- Blocks and files ----
int32_t NETPLAY_SendBlock(const void* data, int32_t n);
int32_t NETPLAY_ReceiveBlock(void* buffer, int32_t n);
// 1 when the whole file went (or there was none to send), 0 when the game failed.
int NETPLAY_SendFile(const char* path);
// 1 when a file was received whole or the peer had none (nothing is written then), 0 when
// the game failed; a file that did not arrive whole is not left behind.
int NETPLAY_ReceiveFile(const char* path);

// ---- Status and accessors ----
int NETPLAY_HasFailed();
int32_t NETPLAY_GetStatus();
void NETPLAY_SetTimedOut();
int32_t NETPLAY_GetLinkKind();
int32_t NETPLAY_GetLastLinkKind();
int NETPLAY_IsTcpLink();
void NETPLAY_SetLocalSlot(int32_t slot);
int32_t NETPLAY_GetLocalSlot();
void NETPLAY_ExcludeSlot(int32_t slot);
int32_t NETPLAY_CountConnected();
void NETPLAY_SetLocalName(const char* text);
void NETPLAY_GetLocalName(char* out);
void NETPLAY_GetSlotName(char* out, int32_t slot);
void NETPLAY_GetSlotAddress(int32_t slot, uint8_t* out);
void NETPLAY_GetConnectedNames(char* names[NETPLAY_SLOTS]);
int NETPLAY_IsLocalAddress(const uint8_t* address);
void NETPLAY_SetStayOpen(int flag);
void NETPLAY_SetSessionReady(int flag);
int NETPLAY_IsSessionReady();
void NETPLAY_SetVersionMismatch(int flag);
int NETPLAY_HasVersionMismatch();
// Makes this program announce, and compare the peer's against, another protocol version than
// NETPLAY_VERSION: a test's stand-in for a program of another release.
void NETPLAY_SetOwnVersionForTest(int32_t version);
int NETPLAY_WasLostInMatch();
void NETPLAY_SetLostInMatch();
void NETPLAY_ClearLostInMatch();
void NETPLAY_SetNetMatchDefaults();
void NETPLAY_ServiceLink();
void NETPLAY_SetServiceSettings(const int32_t* words);
int NETPLAY_HasTcpSockets();
int NETPLAY_ProbeTcpIp();
void NETPLAY_GetLocalAddressText(char* out);
void NETPLAY_PushAllocFlags();
void NETPLAY_PopAllocFlags();
// A network game is up and the front end chose the home-run derby.
int NETPLAY_IsNetDerby();
// The slots' names, 32 bytes each.
void NetPlayerNames(char names[NETPLAY_SLOTS][32]);

// The BALLYARD_TCP_NODE address (127.x.y.z) into out; 0 when the variable is unset or
// names no such address.
int NETPLAY_TcpNode(uint8_t out[4]);
// Makes that address this machine's own and binds the TCP sockets to it.
void NETPLAY_ApplyTcpNode();

// ---- Callbacks installed on connections ----
int NETPLAY_CheckConnectAbort(CONN* connection);
void NETPLAY_OnLinkDropped(CONN* connection);
int NETPLAY_OnLinkTimedOut(CONN* connection);
int NETPLAY_OnFrameReceived(CONN* connection, const void* data, int32_t length);
int NETPLAY_EscapePressed();

// ---- Serial cable and modem links ----
int NETPLAY_SetupSerialLink(int hostflag, int32_t port, int32_t baud);
// Role 0 joins (20-second limit), role 1 hosts (until Escape); 1 connected, 0 failed.
int NETPLAY_OpenSerialLink(int32_t role);
int NETPLAY_ExchangeRoles(int32_t role);
int NETPLAY_SetupModemLink(int answer, int32_t modem, const char* number, int tone);
int NETPLAY_OpenModemLink(int answering);
// The telephony layer's n-th modem, at most 39 characters into 40 bytes; 0 when none.
int NETPLAY_GetModemName(int32_t n, char* out);

// ---- Gathered games: IPX and the Internet ----
int NETPLAY_HostIpxGame(const char* name, int32_t count);
int NETPLAY_HostInternetGame(const char* name, int32_t channel, const int32_t* settings, int32_t count);
int NETPLAY_HostGame(int32_t kind, NET_SERVICEHANDLE service, const char* name, const void* advertisement,
                     const int32_t* settings, int32_t count);
void NETPLAY_AcceptJoiners();
int NETPLAY_WaitForPlayers();
void NETPLAY_UpdateGameName(int32_t n);
void NETPLAY_StopAdvertising();
int NETPLAY_BrowseIpxGames();
int NETPLAY_BrowseInternetGames(const int32_t* settings);
int NETPLAY_OpenBrowse(int32_t kind, NET_SERVICEHANDLE service, const int32_t* settings);
int NETPLAY_RefreshGameList(int32_t ticks);
// Merges the found games into the browse list and copies its 40 names out.
int NETPLAY_GetGameList(char (*names)[32]);
int NETPLAY_JoinListedGame(int32_t index);
int NETPLAY_OnPlayerJoin(GATHER_GAME* game, const uint8_t* address);
int NETPLAY_OnGameFound(GATHER_GAME* game, const void* advertisement, int32_t players,
                        const uint8_t* address);
void NETPLAY_OnPeerLost(CONN* connection);
int NETPLAY_OnPeerLostAlt(CONN* connection);

// ---- Direct TCP/IP games ----
int NETPLAY_HostDirectTcp(int32_t port);
int NETPLAY_WaitForDirectJoin();
int NETPLAY_JoinDirectTcp(const char* address, int32_t port);
int NETPLAY_OnDirectJoin(GATHER_GAME* game, const uint8_t* address);
// The port the open gathered game listens on, 0 when none is open.
int32_t NETPLAY_GetGamePort();

// ---- Slots, for the set-up operations and for tests that stand in for them ----
NETPLAY_SLOT* NETPLAY_GetSlot(int32_t slot);
int32_t NETPLAY_GetSlotState(int32_t slot);
void NETPLAY_SetSlotState(int32_t slot, int32_t state);
// Installs the connect-abort, lost, timed-out and frame-received callbacks.
void NETPLAY_InstallCallbacks(NETPLAY_SLOT* slot);
// Sets the link kind (and the last link kind) of the game being set up.
void NETPLAY_SetLinkKind(int32_t kind);

// ---- The match's use of the layer ----
// The start message, 72 bytes: byte 0 'I', byte 1 the sender's slot, the six generator
// words at 4, the host's own pad at 36 and the pads' in-use flags at 40, each word u32
// little-endian.
constexpr int32_t NETPLAY_STARTSIZE = 72;
constexpr int32_t NETPLAY_STARTRANDOM = 4;
constexpr int32_t NETPLAY_STARTPAD = 36;
constexpr int32_t NETPLAY_STARTFLAGS = 40;
static_assert(NETPLAY_STARTFLAGS + 8 * 4 == NETPLAY_STARTSIZE);
struct NETPLAY_START {
    uint32_t random[6];
    int32_t hostpad;    // -1..7
    uint32_t inuse[8];  // 0 or 1
};
void NETPLAY_BuildStartMessage(const NETPLAY_START& start, uint8_t out[NETPLAY_STARTSIZE]);
// 1 when the bytes are a start message whose pad and flags name pad slots, else 0.
int NETPLAY_ParseStartMessage(const uint8_t* bytes, int32_t n, NETPLAY_START* out);
// Start exchange: the generator words and the host's pads; 1 done, 0 failed (status set).
int NETPLAY_StartMatchSync();
void NETPLAY_MatchFrameStart();
int NETPLAY_MatchTick();
// Sets run byte 4 when the network game has failed.
void NETPLAY_CheckMatchLost();
// One queued message a call: 'J' stays, chat goes to the chat, others are dropped;
// 0 when the network game has failed.
int NETPLAY_PumpMatchMessages();
// The host's game type (0 or 5) into the front end's mode byte; any other value fails
// the game with status 3. 1 taken.
int NETPLAY_ReceiveGameType();

#include "game/netplay/chat.h"
