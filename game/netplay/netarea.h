#pragma once
// The network game area the session layer's modules share. One static area; nothing is
// allocated for it. Words the connection callbacks touch are atomic: the callbacks
// publish with release and the main thread reads with acquire.
#include <atomic>
#include <cstdint>

#include "game/netplay/netplay.h"

constexpr int32_t NETPLAY_RINGSIZE = 64;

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
    GATHER_GAME game;
    uint8_t directpeer[NET_ADDRESSSIZE];  // written by the join callback before the flag
    int32_t settings[58];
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

// The callbacks and the operations set the status word only to a failure here.
void NETPLAY_Fail(int32_t status);
int32_t NETPLAY_TickRate();
// Whether the tick count has reached the deadline.
bool NETPLAY_Passed(uint32_t deadline);
