#pragma once
// The network layer's services to a match: the status word every caller tests, the frame
// rings that received frames are sorted into, and the sends of messages and input.
#include <atomic>
#include <cstdint>

constexpr int32_t NETPLAY_FRAME_MAX = 128;   // kind, length, at most 126 payload bytes
constexpr int32_t NETPLAY_PAYLOAD_MAX = 126;
constexpr int32_t NETPLAY_RING_ENTRIES = 64;

// One ring of whole frames: one writer (the receive callback) and one reader (the main
// thread); each count has one writer and only grows.
struct NetplayRing {
    std::atomic<uint32_t> write{0};
    std::atomic<uint32_t> read{0};
    uint8_t entries[NETPLAY_RING_ENTRIES][NETPLAY_FRAME_MAX] = {};
};

// Hands one whole frame to the link; the count sent, 0 when it could not go now.
using NETPLAY_Transmit = int32_t (*)(void* context, const uint8_t* frame, int32_t length);

// One machine's network game. The layer works on the current area, so two machines can
// share a process.
struct NetplayArea {
    std::atomic<int32_t> status{0};  // 0 running, 1 lost, 2 timed out, 3 bad frame
    NetplayRing messages;
    NetplayRing inputs;
    NETPLAY_Transmit transmit = nullptr;  // the open link, null when none
    void* transmitContext = nullptr;
};
NetplayArea* NETPLAY_CurrentArea();
void NETPLAY_SetCurrentArea(NetplayArea* area);  // null: the program's own
void NETPLAY_SetTransmit(NETPLAY_Transmit transmit, void* context);

// The receive callback of the link that feeds `area`: the count of bytes taken, 0 to
// leave the frame with the link (the ring is full or the frame is not whole yet).
int32_t NETPLAY_OnFrameReceived(NetplayArea* area, const uint8_t* data, int32_t length);

// Start exchange: the generator words and the host's pads; 1 done, 0 failed (status set).
int NETPLAY_StartMatchSync();
void NETPLAY_MatchFrameStart();
void NETPLAY_MatchTick();
void NETPLAY_ServiceLink();
// Sets run byte 4 when the network game has failed.
void NETPLAY_CheckMatchLost();
void NETPLAY_Close();
int NETPLAY_HasFailed();
void NETPLAY_SetTimedOut();
void NETPLAY_Init();
void CHAT_ClearHistory();

// Sends return the payload length, 0 when it did not go, -1 once the game has failed.
int32_t NETPLAY_SendMessage(const void* payload, int32_t n);
int32_t NETPLAY_SendInput(const void* payload, int32_t n);
// Reads copy at most n payload bytes; 0 when nothing waits, -1 once the game has failed
// (a peek answers 0 then).
int32_t NETPLAY_ReceiveMessage(void* buffer, int32_t n);
int32_t NETPLAY_PeekMessage(void* buffer, int32_t n);
int32_t NETPLAY_DropMessage();
int32_t NETPLAY_ReceiveInput(void* buffer, int32_t n);
