#pragma once
// The network game area the session layer's modules share. One static area; nothing is
// allocated for it. Words the connection callbacks touch are atomic: the callbacks
// publish with release and the main thread reads with acquire.
#include <atomic>
#include <cstdint>

#include "game/netplay/netplay.h"

constexpr int32_t NETPLAY_RINGSIZE = 64;
constexpr int32_t NETPLAY_FOUNDMAX = 56;
constexpr int32_t NETPLAY_BROWSEMAX = 40;
constexpr int32_t NETPLAY_ADVERTSIZE = 52;
constexpr int32_t NETPLAY_ADNAME = 40;  // the advertised name's field

// One advertised game an enumeration found: its advertisement as received and its address.
struct NETPLAY_FOUND {
    uint8_t advert[NETPLAY_ADVERTSIZE];
    uint8_t address[NET_ADDRESSSIZE];
    int32_t valid;
};
static_assert(sizeof(NETPLAY_FOUND) == 76);

// One entry of the list shown to the user; empty when the name and the address are zero.
struct NETPLAY_BROWSE {
    char name[32];
    uint8_t address[NET_ADDRESSSIZE];
};
static_assert(sizeof(NETPLAY_BROWSE) == 52);

// One writer (the frame callback) and one reader (the main thread); the counts only grow.
struct NETPLAY_RING {
    std::atomic<uint32_t> write;
    std::atomic<uint32_t> read;
    uint8_t entries[NETPLAY_RINGSIZE][sizeof(NETPLAY_FRAME)];
};

struct NETPLAY_AREA {
    std::atomic<int32_t> linkkind;
    std::atomic<int32_t> status;
    std::atomic<int32_t> connecting;
    std::atomic<uint32_t> deadline;  // ticks, 0 none
    std::atomic<int32_t> hosting;
    std::atomic<int32_t> connstarted;
    std::atomic<int32_t> gameopen;
    std::atomic<int32_t> advertised;
    std::atomic<int32_t> advertising;
    std::atomic<int32_t> stayopen;
    std::atomic<int32_t> sessionready;
    std::atomic<int32_t> directpeerknown;
    std::atomic<int32_t> tcp;
    std::atomic<int32_t> slotstate[NETPLAY_SLOTS];
    std::atomic<int32_t> excluded[NETPLAY_SLOTS];
    char phone[32];
    char gamename[32];
    NET_SERVICEHANDLE tcpservice;
    NET_SERVICEHANDLE ipxservice;
    NET_SERVICEHANDLE mservservice;
    GATHER_GAME game;
    uint8_t advert[NETPLAY_ADVERTSIZE];   // name, channel, zero, player limit
    uint8_t directpeer[NET_ADDRESSSIZE];  // written by the join callback before the flag
    int32_t settings[58];
    // The found list is filled by the enumeration's callback, which may run on the
    // transport's thread: an entry is complete before the count takes it in.
    NETPLAY_FOUND found[NETPLAY_FOUNDMAX];
    std::atomic<int32_t> foundcount;
    NETPLAY_BROWSE browse[NETPLAY_BROWSEMAX];
    NETPLAY_RING messages;
    NETPLAY_RING inputs;
};

// One machine's session: its area and its peer slots. The layer works on the current
// machine, so that two machines can share a process.
struct NETPLAY_MACHINE {
    NETPLAY_AREA area;
    NETPLAY_SLOT slots[NETPLAY_SLOTS];
};

NETPLAY_MACHINE* NETPLAY_CurrentMachine();
void NETPLAY_SetCurrentMachine(NETPLAY_MACHINE* machine);  // null: the program's own
inline NETPLAY_AREA& NETPLAY_Area() { return NETPLAY_CurrentMachine()->area; }
inline NETPLAY_SLOT* NETPLAY_Slots() { return NETPLAY_CurrentMachine()->slots; }

// The probe answers once a run; tests that change the machine's address start it again.
void NETPLAY_ForgetProbeForTest();

// The callbacks and the operations set the status word only to a failure here.
void NETPLAY_Fail(int32_t status);
int32_t NETPLAY_TickRate();
// Whether the tick count has reached the deadline.
bool NETPLAY_Passed(uint32_t deadline);
// The slot whose connection this is, -1 when none.
int32_t NETPLAY_SlotOf(const CONN* connection);
// The slot's connection record, name and buffer cleared (its state is left).
void NETPLAY_ClearSlotRecord(NETPLAY_SLOT* slot);
void NETPLAY_CopyName(char* to, const char* from, size_t limit);

// ---- Shared by the set-up operations ----
extern const uint8_t NETPLAY_APPID[16];
constexpr const char* NETPLAY_GAMETYPE = "CV2001PC";
constexpr const char* NETPLAY_GATHERKEY = "stellmark";
constexpr int32_t NETPLAY_OPENPAYLOAD = 128;
constexpr int32_t NETPLAY_DEVICEWINDOW = 7;    // serial and modem links
constexpr int32_t NETPLAY_GATHEREDWINDOW = 5;  // connections of gathered games

// Reset, the version flag cleared, queued keys discarded, the match defaults set.
void NETPLAY_Begin();
// The idle time-out, the connection layer started, slot 0 cleared and free, status 0 and
// the link kind.
void NETPLAY_StartLink(int32_t kind, int32_t packettimeout);
uint32_t NETPLAY_SecondsAhead(int32_t seconds);
void NETPLAY_StopConnecting();
// Status set: 0; slot 0 neither connected nor ready: status 1 and 0; else 1.
int NETPLAY_Outcome();
// Opens a slot's connection in two steps: the packet buffer's size (a null record),
// then the open into a "packetdata" block of that size. 1 opened; 0 the device gave no
// size; -1 the open failed and the buffer is freed. The caller pushes the allocation flags.
using NETPLAY_OPENER = int32_t (*)(CONN* connection);
int NETPLAY_OpenSlot(NETPLAY_SLOT* slot, NETPLAY_OPENER open);
int32_t NETPLAY_OpenGathered(CONN* connection);
