#include "game/netplay/netplay.h"

#include <cstring>

#include "game/match/matchstate.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr uint8_t kMessage = ')', kChunk = '.', kInput = '*', kInfo = ',', kIgnored = '+';
constexpr int32_t kSendTries = 400;
constexpr uint32_t kRetryTicks = 5;

NetplayArea ownArea;
std::atomic<NetplayArea*> current{&ownArea};

NetplayArea& area() { return *current.load(); }
bool failed() { return area().status.load() != 0; }

bool ring_full(const NetplayRing& r)
{
    return ((r.write.load() + 1) & (NETPLAY_RING_ENTRIES - 1)) == (r.read.load() & (NETPLAY_RING_ENTRIES - 1));
}

int32_t store(NetplayRing& r, const uint8_t* frame, int32_t length)
{
    if (ring_full(r)) return 0;
    const uint32_t w = r.write.load();
    std::memcpy(r.entries[w % NETPLAY_RING_ENTRIES], frame, static_cast<size_t>(length));
    r.write.store(w + 1);
    return length;
}

// Copies the oldest entry's payload; -1 failed, 0 empty.
int32_t read_ring(NetplayRing& r, void* buffer, int32_t n, bool take)
{
    if (failed()) return -1;
    const uint32_t at = r.read.load();
    if (at == r.write.load()) return 0;
    const uint8_t* frame = r.entries[at % NETPLAY_RING_ENTRIES];
    int32_t count = frame[1] - 2;
    if (count > n) count = n;
    if (count > 0) std::memcpy(buffer, frame + 2, static_cast<size_t>(count));
    if (take) r.read.store(at + 1);
    return count < 0 ? 0 : count;
}

int32_t transmit(const uint8_t* frame, int32_t length)
{
    NetplayArea& a = area();
    return a.transmit ? a.transmit(a.transmitContext, frame, length) : 0;
}

int32_t build(uint8_t* frame, uint8_t kind, const void* payload, int32_t n)
{
    frame[0] = kind;
    frame[1] = static_cast<uint8_t>(n + 2);
    if (n > 0) std::memcpy(frame + 2, payload, static_cast<size_t>(n));
    return n + 2;
}

}  // namespace

NetplayArea* NETPLAY_CurrentArea() { return current.load(); }
void NETPLAY_SetCurrentArea(NetplayArea* a) { current.store(a ? a : &ownArea); }

void NETPLAY_SetTransmit(NETPLAY_Transmit t, void* context)
{
    area().transmit = t;
    area().transmitContext = context;
}

int32_t NETPLAY_OnFrameReceived(NetplayArea* a, const uint8_t* data, int32_t length)
{
    if (a->status.load() != 0) return length;
    if (length < 2 || length < data[1]) return 0;
    const int32_t frameLength = data[1];
    // A length byte that no frame can have would stall the link: such a frame is refused
    // for good, like a frame of unknown kind.
    if (frameLength < 2 || frameLength > NETPLAY_FRAME_MAX) {
        a->status.store(3);
        return length;
    }
    switch (data[0]) {
    case kMessage:
    case kChunk: {
        uint8_t frame[NETPLAY_FRAME_MAX];
        std::memcpy(frame, data, static_cast<size_t>(frameLength));
        // A point-to-point link's only peer is slot 0.
        if (data[0] == kMessage && frameLength > 3) frame[3] = 0;
        return store(a->messages, frame, frameLength);
    }
    case kInput: return store(a->inputs, data, frameLength);
    case kIgnored:
    case kInfo: return frameLength;
    default: a->status.store(3); return length;
    }
}

void NETPLAY_Init()
{
    NetplayArea& a = area();
    a.status.store(0);
    for (NetplayRing* r : {&a.messages, &a.inputs}) {
        r->write.store(0);
        r->read.store(0);
    }
}

// No start exchange is built yet: a game without a link cannot reach a peer, which the
// first frame then finds.
int NETPLAY_StartMatchSync()
{
    if (area().transmit) return 1;
    area().status.store(1);
    return 0;
}

void NETPLAY_MatchFrameStart() {}
void NETPLAY_MatchTick() {}
void NETPLAY_ServiceLink() {}

void NETPLAY_CheckMatchLost()
{
    if (MATCH_state.networkGame && failed()) MATCH_state.runByte = 4;
}

void NETPLAY_Close() { NETPLAY_Init(); }
int NETPLAY_HasFailed() { return failed() ? 1 : 0; }
void NETPLAY_SetTimedOut() { area().status.store(2); }
void CHAT_ClearHistory() {}

int32_t NETPLAY_SendMessage(const void* payload, int32_t n)
{
    SYNCTASK_run(0);
    if (failed()) return -1;
    // Without a link there is nothing to retry on.
    if (n < 0 || n > NETPLAY_PAYLOAD_MAX || !area().transmit) return 0;
    uint8_t frame[NETPLAY_FRAME_MAX];
    const int32_t length = build(frame, kMessage, payload, n);
    for (int32_t tries = 1; transmit(frame, length) <= 0; ++tries) {
        if (tries == kSendTries || failed()) return failed() ? -1 : 0;
        TIMER_wait(kRetryTicks);
        SYNCTASK_run(0);
    }
    return n;
}

int32_t NETPLAY_SendInput(const void* payload, int32_t n)
{
    if (failed()) return -1;
    if (n < 0 || n > NETPLAY_PAYLOAD_MAX) return 0;
    uint8_t frame[NETPLAY_FRAME_MAX];
    const int32_t length = build(frame, kInput, payload, n);
    return transmit(frame, length) > 0 ? n : 0;
}

int32_t NETPLAY_ReceiveMessage(void* buffer, int32_t n)
{
    SYNCTASK_run(0);
    return read_ring(area().messages, buffer, n, true);
}

int32_t NETPLAY_PeekMessage(void* buffer, int32_t n)
{
    SYNCTASK_run(0);
    const int32_t count = read_ring(area().messages, buffer, n, false);
    return count < 0 ? 0 : count;
}

int32_t NETPLAY_DropMessage()
{
    SYNCTASK_run(0);
    if (failed()) return -1;
    NetplayRing& r = area().messages;
    const uint32_t at = r.read.load();
    if (at == r.write.load()) return 0;
    r.read.store(at + 1);
    return 1;
}

int32_t NETPLAY_ReceiveInput(void* buffer, int32_t n) { return read_ring(area().inputs, buffer, n, true); }
