#pragma once
// The network input lockstep: each machine sends its one local pad as numbered 12-byte
// input frames, keeps its own and the peer's frames in two rings, and lets the match run
// only as far as both inputs are known. The words the timer thread writes and the main
// thread reads are atomic; each has one writer.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "game/ingame/padquery.h"

// One input frame as it travels (little-endian) and as a ring entry holds it.
struct NetInputFrame {
    int32_t frame;  // -1 in a ring entry: neutral, its number not compared
    uint16_t buttons;
    uint16_t direction;   // 0..1023, 1024 centred
    uint16_t mouse;       // 0xFFFF none
    uint8_t acknowledge;  // the sender has just seen the receiver's hold flag
    uint8_t hold;         // the sender holds the exchange
};
static_assert(sizeof(NetInputFrame) == 12);
static_assert(offsetof(NetInputFrame, buttons) == 4 && offsetof(NetInputFrame, direction) == 6);
static_assert(offsetof(NetInputFrame, mouse) == 8 && offsetof(NetInputFrame, acknowledge) == 10 &&
              offsetof(NetInputFrame, hold) == 11);

constexpr int32_t PAD_NET_FRAME_BYTES = 12;
constexpr int32_t PAD_NET_RING = 256;
constexpr int32_t PAD_NET_WINDOW = 30;  // frames buffered ahead of play at most

void PAD_EncodeInputFrame(const NetInputFrame& frame, uint8_t out[PAD_NET_FRAME_BYTES]);
NetInputFrame PAD_DecodeInputFrame(const uint8_t in[PAD_NET_FRAME_BYTES]);

// Every lockstep word, both rings and the network pad table of one machine.
struct PadNetRecord {
    NetInputFrame rings[2][PAD_NET_RING] = {};  // 0 own frames, 1 the peer's
    std::atomic<int32_t> playFrame{0}, subTick{0}, ready{0}, sent{0}, received{0};
    std::atomic<int32_t> inputOn{0}, commMode{0}, accumulator{0}, step{19}, frameStep{57};
    std::atomic<int32_t> holdRequest{0}, holding{0}, releaseRequest{0}, stopSending{0};
    std::atomic<int32_t> peerHoldMode{0}, peerHoldFlag{0}, holdAcknowledged{0};
    std::atomic<int32_t> holdStart{-1}, peerHoldStart{-1};
    std::atomic<int32_t> remoteBatterMark{0}, holdAsked{0}, mouseEventPending{0}, busy{0};
    // The network pad table and the host flag.
    int32_t host = 0;
    int32_t localPad = -1;
    int32_t inputSource[PAD_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t inUse[PAD_SLOTS] = {};
};
PadNetRecord* PAD_CurrentNetRecord();
void PAD_SetNetRecord(PadNetRecord* record);  // null: the program's own

int PAD_GetNetCommMode();
void PAD_SetNetCommMode(int32_t mode);
int PAD_IsRemoteSlot(int32_t slot);
void PAD_ResetNetPads();
// The client's pads after the start exchange, from the host's local pad.
void PAD_ApplyNetSetup(int32_t hostLocalPad);
int PAD_PitcherNotRemote();
void PAD_RestoreNetSides();
// The 'J' handshake; 1 when the peer answered.
int PAD_NetSyncPeers(int32_t shortWait);
void PAD_NetReset();
void PAD_NetResetRings();
void PAD_NetInputOn();
void PAD_NetInputOff();
void PAD_NetUpdateFrameClock();
int32_t PAD_NetAdvancePlayFrame();
int PAD_NetFrameReady();
// The timer thread's hook in a network match.
void PAD_NetTick();
void PAD_NetExchangeInput();
void PAD_NetExchangeInputSimple();
int32_t PAD_NetInputSource(int32_t slot);
void PAD_MarkMouseEventPending();
void PAD_NetPauseRequest();
void PAD_NetPauseRelease();
void PAD_NetHoldInput();
void PAD_NetReleaseInput();
void PAD_NetMarkRemoteHold();
// A network match's sampling of one slot from the rings; the held mask.
struct PadSlot;
uint16_t PAD_NetSampleSlot(PadSlot* slot);
