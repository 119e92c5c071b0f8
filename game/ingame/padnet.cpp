/*
 * Keeps two machines' matches in step by letting play reach a frame only once both inputs for it
 * are counted. PAD_NetTick paces the exchange: a step stores a peer frame in one ring, samples and
 * sends the own pad through the other, then sets ready to the smaller of the two counts. Play
 * follows behind: PAD_NetFrameReady gates it, PAD_NetAdvancePlayFrame moves playFrame, and
 * PAD_NetSampleSlot reads the rings at that frame. In modes other than 0 a pause can hold the
 * exchange, asked for through request words that the next step consumes. All of it works on the
 * current PadNetRecord.
 */
#include "game/ingame/padnet.h"

#include <algorithm>

#include "game/ingame/pad.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/netplay.h"
#include "game/shell/joycfg.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int32_t kOwn = 0, kPeer = 1;
constexpr int32_t kFirstClientSlot = 3;
constexpr uint8_t kNoSide = 2;
constexpr uint16_t kForeignFrame = 0x0008;  // reads as the pause button
constexpr int32_t kSendAhead = 4;           // mode 0: fewer than this many frames ahead
constexpr int32_t kSendAheadHeld = 2;       // modes 1 and 2
constexpr int32_t kShortWaitSeconds = 5, kLongWaitSeconds = 60;

PadNetRecord ownRecord;
std::atomic<PadNetRecord*> current{&ownRecord};

PadNetRecord& R() { return *current.load(); }
MatchState& M() { return MATCH_state; }
bool network_match() { return M().networkGame != 0; }
bool network_mode() { return SETTINGS_block.netGame != 0; }
bool valid(int32_t slot) { return slot >= 0 && slot < PAD_SLOTS; }

NetInputFrame& entry(int32_t ring, int32_t frame) {
    // The mask wraps the frame number into the ring, which needs PAD_NET_RING to stay a power of
    // two. Frame 256 lands on entry 0, and the unsigned cast keeps a negative number in range too.
    return R().rings[ring][static_cast<uint32_t>(frame) & (PAD_NET_RING - 1)];
}

void make_neutral(NetInputFrame& e, int32_t frame) { e = {frame, 0, 1024, 0xFFFF, 0, 0}; }

// Neutral entries numbered -1 for frames first..last-1; a ring holds no more than its size.
void neutral_range(int32_t ring, int32_t first, int32_t last) {
    // Older frames share entries with later ones, so only the last 256 are touched: for 0 to 300
    // the loop starts at 44.
    first = std::max(first, last - PAD_NET_RING);
    for (int32_t k = first; k < last; ++k) make_neutral(entry(ring, k), -1);
}

void sample_local(NetInputFrame& e) {
    const int32_t pad = R().localPad;
    if (pad == -1) {
        // With no local pad the entry still goes out as neutral input, because the peer needs a
        // frame for every number. The entry's own number is passed back in so that it survives the
        // overwrite.
        make_neutral(e, e.frame);
        return;
    }
    e.buttons = JOYCFG_PollSlot(pad, 1);
    e.direction = static_cast<uint16_t>(JOYCFG_ReadDirection(pad));
    e.mouse = static_cast<uint16_t>(PAD_GetMouseValue(pad));
}

// Both counts are one past the last frame held, so the smaller one is the first frame that still
// lacks an input.
int32_t min_counts() { return std::min(R().sent.load(), R().received.load()); }

// Input off: the counts start again and the first entries read as neutral.
void restart_counts() {
    PadNetRecord& r = R();
    for (int32_t ring : {kOwn, kPeer})
        for (int32_t k : {0, 1}) make_neutral(entry(ring, k), entry(ring, k).frame);
    r.sent = r.received = r.ready = r.playFrame = r.subTick = 0;
}

// Takes one whole frame from the link when fewer than the window are buffered.
bool receive(NetInputFrame& out) {
    PadNetRecord& r = R();
    // The window is measured from ready, not received, and a full one returns before the link is
    // read. With playFrame at 10, reading stops once ready is 40.
    if (r.ready.load() - r.playFrame.load() >= PAD_NET_WINDOW) return false;
    uint8_t bytes[PAD_NET_FRAME_BYTES];
    if (NETPLAY_ReceiveInput(bytes, PAD_NET_FRAME_BYTES) != PAD_NET_FRAME_BYTES) return false;
    out = PAD_DecodeInputFrame(bytes);
    // The peer's direction is used as given, but none counts beyond centred.
    if (out.direction > 1024) out.direction = 1024;
    return true;
}

bool send(const NetInputFrame& e) {
    uint8_t bytes[PAD_NET_FRAME_BYTES];
    PAD_EncodeInputFrame(e, bytes);
    return NETPLAY_SendInput(bytes, PAD_NET_FRAME_BYTES) >= PAD_NET_FRAME_BYTES;
}

// Stores one peer frame and updates the hold state from its flags. The peer's hold has two stages:
// the first flagged frame sets only peerHeld, which makes the send step acknowledge it, and
// peerHoldMode is set after that acknowledgement has gone out.
void receive_held_mode(PadNetRecord& r, bool& peerHeld) {
    NetInputFrame f;
    if (!receive(f)) return;
    // Any frame that arrives ends the silence after a release and withdraws the old
    // acknowledgement, which is set again below only if this frame carries one.
    r.holdAcknowledged = 0;
    r.stopSending = 0;
    const int32_t received = r.received.load();
    entry(kPeer, received) = f;
    if (!r.peerHoldMode.load()) {
        peerHeld = f.hold != 0;
        if (peerHeld) {
            if (r.peerHoldStart.load() == -1) r.peerHoldStart = received + 1;
            // Own frames already sent from this number on are played as neutral here, since the
            // peer is holding and runs on without them.
            neutral_range(kOwn, received, r.sent.load());
        }
    } else {
        r.peerHoldFlag = f.hold;
        // The own count follows the holder. The frame that ends the hold is the first the
        // holder expects this machine's input for again: counting past it would leave
        // every later frame one number off, read as foreign for the rest of the match.
        r.sent = f.hold ? received + 1 : received;
        if (!f.hold) {
            r.peerHoldMode = 0;
            r.peerHoldStart = -1;
        }
    }
    r.received = received + 1;
    if (f.acknowledge) r.holdAcknowledged = 1;
    // While this machine holds, the peer's input since the hold began is blanked, including the
    // frame just stored, so it plays as neutral.
    if (r.holdStart.load() != -1) neutral_range(kPeer, r.holdStart.load(), r.received.load());
}

// The own frames of the peer's hold no longer count.
void drop_own_during_peer_hold(PadNetRecord& r) {
    // The hold start may lie on either side of the last received frame, so the span is taken from
    // the smaller to the larger and cut to one ring's length. Only the numbers change to -1, which
    // exempts these entries from the check in PAD_NetSampleSlot.
    const int32_t a = r.received.load() - 1, b = r.peerHoldStart.load();
    const int32_t first = std::max(std::min(a, b), std::max(a, b) - PAD_NET_RING + 1);
    for (int32_t k = first; k <= std::max(a, b); ++k) entry(kOwn, k).frame = -1;
}

// False when a short send ends the step.
bool send_held_mode(PadNetRecord& r, bool peerHeld, bool releases) {
    const int32_t sent = r.sent.load();
    NetInputFrame& e = entry(kOwn, sent);
    if (r.peerHoldMode.load() || peerHeld)
        make_neutral(e, sent);
    else
        sample_local(e);
    r.mouseEventPending = 0;
    e.acknowledge = peerHeld ? 1 : 0;
    e.hold = r.holding.load() ? 1 : 0;
    if (!r.holding.load()) {
        r.holdStart = -1;
    } else if (r.holdStart.load() == -1) {
        // The first held frame fixes where the hold begins. Peer frames already received past it
        // are blanked at once, and receive_held_mode goes on blanking from the same start.
        r.holdStart = sent;
        neutral_range(kPeer, sent, r.received.load());
    }
    e.frame = sent;
    if (r.peerHoldFlag.load()) {
        make_neutral(e, sent);
        if (r.peerHoldStart.load() != -1) drop_own_during_peer_hold(r);
    }
    // Stamps the peer entry with this number so that it is not taken for a foreign frame while no
    // peer input arrives for it.
    if (r.holding.load() || r.peerHoldFlag.load()) entry(kPeer, sent).frame = sent;
    // During the peer's hold nothing is sent but the count still moves on. The acknowledging frame
    // does go out, because peerHoldMode is set only further down.
    if (!r.peerHoldMode.load() && !send(e)) return false;
    r.sent = sent + 1;
    if (peerHeld) r.peerHoldMode = 1;
    // The holder runs ahead without the silent peer's frames.
    if (r.holding.load() && r.holdAcknowledged.load() && r.received.load() < r.sent.load() &&
        r.holdStart.load() < r.received.load()) {
        // Runs only once the peer has acknowledged and a frame past the hold start has arrived.
        // Raising received to sent lets ready advance, so the holder can go on playing alone.
        r.received = r.sent.load();
        make_neutral(entry(kPeer, sent), sent);
    }
    // The frame that ends the hold has just gone out. Sending then stops until a peer frame
    // arrives and receive_held_mode clears the word.
    if (releases) r.stopSending = 1;
    return true;
}

// Runs the sync tasks (and so the exchange) until the word reads `value` or the link fails.
void wait_for(const std::atomic<int32_t>& word, int32_t value) {
    while (word.load() != value && !NETPLAY_HasFailed()) SYNCTASK_run(0);
}

void set_side(int32_t slot, uint8_t side) { M().padSides[slot] = side; }
uint32_t setup_bits(int32_t slot) { return M().pads[slot].flags & 3u; }
void set_setup_bits(int32_t slot, uint32_t bits) {
    M().pads[slot].flags = (M().pads[slot].flags & ~3u) | (bits & 3u);
}

// Slot `to` takes over what slot `from` had before the set-up.
void move_pad(int32_t to, const uint8_t sides[], const int32_t types[], const uint32_t bits[], int32_t from) {
    // The values come from copies taken before the set-up, because an earlier move may already
    // have overwritten the source slot.
    set_side(to, sides[from]);
    PAD_SetDeviceType(to, types[from]);
    set_setup_bits(to, bits[from]);
    R().inputSource[to] = 0;
}

}  // namespace

void PAD_EncodeInputFrame(const NetInputFrame& f, uint8_t out[PAD_NET_FRAME_BYTES]) {
    const uint32_t n = static_cast<uint32_t>(f.frame);
    // Shifts fix the byte order whatever the machine's own: frame 258 travels as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(n >> (8 * i));
    const uint16_t words[3] = {f.buttons, f.direction, f.mouse};
    for (int w = 0; w < 3; ++w) {
        out[4 + 2 * w] = static_cast<uint8_t>(words[w]);
        out[5 + 2 * w] = static_cast<uint8_t>(words[w] >> 8);
    }
    out[10] = f.acknowledge;
    out[11] = f.hold;
}

NetInputFrame PAD_DecodeInputFrame(const uint8_t in[PAD_NET_FRAME_BYTES]) {
    auto word = [in](int at) { return static_cast<uint16_t>(in[at] | in[at + 1] << 8); };
    // The top byte is widened to unsigned before the shift, since moving it into bit 31 of an int
    // could overflow.
    const uint32_t n = in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24;
    return {static_cast<int32_t>(n), word(4), word(6), word(8), in[10], in[11]};
}

PadNetRecord* PAD_CurrentNetRecord() { return current.load(); }
// Only the pointer is kept, so a record passed in must outlive its use as the current one.
void PAD_SetNetRecord(PadNetRecord* record) { current.store(record ? record : &ownRecord); }

int PAD_IsNetHost() { return R().host; }
// Stored as exactly 0 or 1 because PAD_NetSampleSlot compares it with a bool to choose the ring.
void PAD_SetNetHost(int host) { R().host = host != 0; }
int PAD_GetNetCommMode() { return R().commMode.load(); }
void PAD_SetNetCommMode(int32_t mode) { R().commMode = mode; }
int PAD_IsRemoteSlot(int32_t slot) { return network_mode() && slot == kFirstClientSlot; }

int32_t PAD_GetLocalPad(int32_t n) { return n == 0 ? R().localPad : -1; }
void PAD_ClearLocalPad() { R().localPad = -1; }

void PAD_ResetNetPads() {
    PadNetRecord& r = R();
    r.localPad = -1;
    std::fill(std::begin(r.inputSource), std::end(r.inputSource), -1);
    std::fill(std::begin(r.inUse), std::end(r.inUse), 0u);
}

void PAD_NetRegisterPad(int32_t slot) {
    if (!valid(slot)) return;
    PadNetRecord& r = R();
    if (!PAD_HasSide(slot)) {
        if (r.localPad == slot) r.localPad = -1;
    } else if (r.localPad == -1) {
        r.localPad = slot;
    }
}

int PAD_IsSlotInUse(int32_t slot) {
    if (!network_match()) return JOYCFG_IsSlotAvailable(slot);
    return valid(slot) && R().inUse[slot] != 0;
}

void PAD_ApplyNetSlotConfig(const uint32_t inUse[PAD_SLOTS]) {
    static constexpr uint32_t kIcons[PAD_SLOTS] = {0, 0, 0, 1, 1, 1, 1, 1};
    for (int32_t i = 0; i < PAD_SLOTS; ++i) {
        R().inUse[i] = inUse[i];
        PadSlot& s = M().pads[i];
        // Replaces only bits 6 to 9 and keeps the rest of the flags: slots 0 to 2 get 0 there,
        // slots 3 to 7 get 1.
        s.flags = (s.flags & ~(15u << 6)) | kIcons[i] << 6;
    }
}

void PAD_ApplyNetSetup(int32_t hostLocalPad) {
    // The peer's start message names the host's pad; anything outside the slots is none.
    if (!valid(hostLocalPad)) hostLocalPad = -1;
    uint8_t sides[PAD_SLOTS];
    int32_t types[PAD_SLOTS];
    uint32_t bits[PAD_SLOTS];
    for (int32_t n = 0; n < PAD_SLOTS; ++n) {
        // All slots are copied before any is changed, as the two moves below can cross. With local
        // pad 0 and host pad 0, slot 3 takes what slot 0 had and slot 0 takes what slot 3 had.
        sides[n] = M().padSides[n];
        types[n] = PAD_GetDeviceType(n);
        bits[n] = setup_bits(n);
        set_side(n, kNoSide);
    }
    PAD_ApplyDeviceTypes();
    const int32_t local = R().localPad;
    if (local >= 0 && local < kFirstClientSlot && sides[local] != kNoSide)
        move_pad(kFirstClientSlot, sides, types, bits, local);
    if (hostLocalPad != -1) move_pad(hostLocalPad, sides, types, bits, kFirstClientSlot);
}

// Gives 0 only in network mode, when one of the first five pads controls the current pitcher and
// that pad is not local. With no pitcher set the answer is 1.
int PAD_PitcherNotRemote() {
    if (!network_mode()) return 1;
    const MatchState& m = M();
    for (int32_t n = 0; n < 5; ++n)
        if (m.pitcher != 0 && m.pads[n].actor == m.pitcher && !PAD_IsLocal(n)) return 0;
    return 1;
}

void PAD_RestoreNetSides() {
    PadNetRecord& r = R();
    for (int32_t n = 0; n < PAD_SLOTS; ++n)
        if (M().padSides[n] != kNoSide) set_side(n, n < kFirstClientSlot ? 0 : 1);
    if (!r.host) {
        for (int32_t n = 0; n < kFirstClientSlot; ++n) set_side(n, kNoSide);
        // The client played through slot 3, so its real pad takes that slot's side back. This has
        // to come before the loop below clears the upper slots.
        if (valid(r.localPad)) set_side(r.localPad, M().padSides[kFirstClientSlot]);
    }
    PAD_ApplyDeviceTypes();
    for (int32_t n = kFirstClientSlot; n < PAD_SLOTS; ++n) set_side(n, kNoSide);
    std::fill(std::begin(r.inputSource), std::end(r.inputSource), -1);
    std::fill(std::begin(r.inUse), std::end(r.inUse), 0u);
}

int PAD_NetSyncPeers(int32_t shortWait) {
    const uint8_t message[2] = {'J', 0};
    if (NETPLAY_SendMessage(message, 2) != 2) return 0;
    // A timer rate of zero falls back to 100, so the deadline cannot collapse to the present tick;
    // the short wait is then 500 ticks.
    const uint32_t hz = TIMERHZ.load() ? TIMERHZ.load() : 100;
    const uint32_t deadline = TIMER_ticks() + hz * (shortWait ? kShortWaitSeconds : kLongWaitSeconds);
    uint8_t peek[2];
    for (;;) {
        if (NETPLAY_PeekMessage(peek, 2) > 0) {
            // The message is only peeked at here and is taken off by the receive at the end. Any
            // other message is dropped so that it cannot block the queue.
            if (peek[0] == 'J') break;
            NETPLAY_DropMessage();
        }
        // The signed difference stays right when the tick counter wraps between the start and the
        // deadline.
        if (static_cast<int32_t>(TIMER_ticks() - deadline) > 0) {
            if (!shortWait) NETPLAY_SetTimedOut();
            return 0;
        }
        if (NETPLAY_HasFailed()) return 0;
    }
    return NETPLAY_ReceiveMessage(peek, 2) == 2 ? 1 : 0;
}

void PAD_NetReset() {
    PadNetRecord& r = R();
    // busy is left out because it belongs to a tick that may be running. The host flag and the pad
    // table also survive a reset.
    for (auto* w :
         {&r.playFrame, &r.subTick, &r.ready, &r.sent, &r.received, &r.inputOn, &r.commMode, &r.accumulator,
          &r.holdRequest, &r.holding, &r.releaseRequest, &r.stopSending, &r.peerHoldMode, &r.peerHoldFlag,
          &r.holdAcknowledged, &r.remoteBatterMark, &r.holdAsked, &r.mouseEventPending})
        w->store(0);
    r.holdStart = r.peerHoldStart = -1;
    r.step = 19;
    r.frameStep = 57;
}

void PAD_NetResetRings() {
    PAD_NetReset();
    for (auto& ring : R().rings)
        for (NetInputFrame& e : ring) e.buttons = 0;
}

void PAD_NetInputOn() { R().inputOn = 1; }
void PAD_NetInputOff() { R().inputOn = 0; }

void PAD_NetUpdateFrameClock() {
    PadNetRecord& r = R();
    // The match counts its ticks toward what both machines' inputs cover.
    const int32_t target = r.frameStep.load() / r.step.load() * r.ready.load();
    std::atomic_ref<int32_t>(M().tickCounter).store(target);
}

int32_t PAD_NetAdvancePlayFrame() {
    if (!network_match()) return 0;
    PadNetRecord& r = R();
    const int32_t sub = r.subTick.load() + 1;
    r.subTick = sub;
    // Three ticks make one input frame. The call returns 0 between frames and the new frame count
    // on each third tick, so sub-tick 6 returns 2.
    if (sub % 3 != 0) return 0;
    r.playFrame = r.playFrame.load() + 1;
    return sub / 3;
}

// ready is a count, so the frame at playFrame has both inputs only while playFrame is strictly
// below it.
int PAD_NetFrameReady() { return !network_match() || R().playFrame.load() < R().ready.load(); }

void PAD_NetTick() {
    if (!network_match()) return;
    PadNetRecord& r = R();
    int32_t idle = 0;
    // A tick that arrives while another is inside the exchange leaves at once, so the counts and
    // rings are never advanced by two ticks together.
    if (!r.busy.compare_exchange_strong(idle, 1)) return;
    const int32_t acc = r.accumulator.load() + r.step.load();
    // Adds 19 a tick and keeps the remainder over 100, which holds the average rate at 19
    // exchanges in 100 ticks. From 95 the sum is 114, so one exchange runs and 14 stays.
    r.accumulator = acc >= 100 ? acc - 100 : acc;
    if (acc >= 100) {
        if (r.commMode.load() == 0)
            PAD_NetExchangeInputSimple();
        else
            PAD_NetExchangeInput();
    }
    r.busy = 0;
}

void PAD_NetExchangeInputSimple() {
    PadNetRecord& r = R();
    if (!r.inputOn.load()) {
        restart_counts();
        return;
    }
    NetInputFrame f;
    if (receive(f)) {
        // The entry is chosen by the arrival count, not by the number in the frame. A mismatch
        // stays in the entry and shows when PAD_NetSampleSlot compares them.
        entry(kPeer, r.received.load()) = f;
        r.received = r.received.load() + 1;
    }
    if (NETPLAY_HasFailed()) return;
    const int32_t sent = r.sent.load();
    // With 2 frames received, own frames up to number 5 may go out; then sending waits for the
    // peer.
    if (sent - r.received.load() < kSendAhead) {
        NetInputFrame& e = entry(kOwn, sent);
        sample_local(e);
        r.mouseEventPending = 0;
        e.acknowledge = e.hold = 0;
        e.frame = sent;
        if (!send(e)) return;
        r.sent = sent + 1;
    }
    r.ready = min_counts();
}

void PAD_NetExchangeInput() {
    PadNetRecord& r = R();
    bool releases = false;
    // The exchange takes each request exactly once. The release is looked at second, so when both
    // are pending the hold ends.
    if (r.holdRequest.exchange(0)) r.holding = 1;
    if (r.releaseRequest.exchange(0)) {
        r.holding = 0;
        releases = true;
    }
    if (!r.inputOn.load()) {
        restart_counts();
        r.holdStart = r.peerHoldStart = -1;
        for (auto* w : {&r.holding, &r.stopSending, &r.peerHoldMode, &r.peerHoldFlag, &r.holdAcknowledged})
            w->store(0);
        return;
    }
    bool peerHeld = false;
    receive_held_mode(r, peerHeld);
    const bool linkUp = !NETPLAY_HasFailed();
    // A peer hold just seen overrides the send-ahead limit, since the acknowledgement has to go
    // out even when this machine is already two frames ahead.
    if (linkUp && !r.stopSending.load() && (r.sent.load() - r.received.load() < kSendAheadHeld || peerHeld) &&
        !send_held_mode(r, peerHeld, releases))
        return;
    if (!NETPLAY_HasFailed()) r.ready = min_counts();
}

int32_t PAD_NetInputSource(int32_t slot) {
    if (!valid(slot)) return -1;
    const PadNetRecord& r = R();
    // The host reads slot 3 and its own pad. A client goes by the table, where PAD_ApplyNetSetup
    // has marked the slots it filled with 0.
    if (r.host) return slot == kFirstClientSlot || slot == r.localPad ? 0 : -1;
    return r.inputSource[slot];
}

void PAD_MarkMouseEventPending() { R().mouseEventPending = 1; }

void PAD_NetPauseRequest() {
    // Mode 0 exchanges no hold flags, so there is nothing to ask for.
    if (!network_match() || R().commMode.load() == 0) return;
    R().holdAsked = 1;
    const PlayerActor* batter = MATCH_Actor(M(), M().batter);
    const PadSlot* slot = batter ? MATCH_Pad(M(), batter->pad) : nullptr;
    if (!slot) return;
    if (PAD_IsLocal(static_cast<int32_t>((slot->flags >> 2) & 15)))
        PAD_NetHoldInput();
    else
        PAD_NetMarkRemoteHold();
}

void PAD_NetHoldInput() {
    PadNetRecord& r = R();
    r.remoteBatterMark = 0;
    // Cleared before the request so that the wait sees this request answered and not an earlier
    // hold. The answer comes from PAD_NetExchangeInput, so the call needs a mode other than 0 and
    // input switched on.
    r.holding = 0;
    r.holdRequest = 1;
    wait_for(r.holding, 1);
}

void PAD_NetPauseRelease() {
    PadNetRecord& r = R();
    if (!r.holdAsked.load()) return;
    // With the remote mark set, this machine did not start the hold and has none to release.
    if (!r.remoteBatterMark.load()) PAD_NetReleaseInput();
    r.holdAsked = 0;
}

void PAD_NetReleaseInput() {
    PadNetRecord& r = R();
    r.releaseRequest = 1;
    if (r.holding.load()) wait_for(r.holding, 0);
}

void PAD_NetMarkRemoteHold() { R().remoteBatterMark = 1; }

uint16_t PAD_NetSampleSlot(PadSlot* slot) {
    // Set first so that the early returns below leave the slot centred and not with an old
    // direction.
    slot->direction = 1024;
    const int32_t n = static_cast<int32_t>((slot->flags >> 2) & 15);
    if (PAD_NetInputSource(n) == -1) return 0;
    const bool upper = n >= kFirstClientSlot;
    // Slots from 3 up belong to the client. The host finds them in the peer ring and its own pads
    // in the own ring; on the client it is the other way round.
    const int32_t ring = R().host == upper ? kPeer : kOwn;
    const int32_t play = R().playFrame.load();
    const NetInputFrame& e = entry(ring, play);
    if (e.frame != -1 && e.frame != play) return kForeignFrame;
    slot->direction = e.direction;
    slot->mouseValue = e.mouse == 0xFFFF ? -1 : e.mouse;
    return e.buttons;
}
