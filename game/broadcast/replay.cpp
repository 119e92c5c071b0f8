/*
 * Records the match into a ring of frame-to-frame differences and plays it back for the user or as
 * an automatic replay. RecordTick captures the figures, bat, ball, pads and effects into the
 * zone's current frame and appends the byte difference as a packet. Stepping subtracts or adds
 * packets on that same current frame, so a replay must return to the newest frame before recording
 * goes on. Entering a replay saves the live state, Update turns keys or the automatic countdown
 * into steps and applies the resulting frame to the match, and Exit puts the live state back.
 */
#include "game/broadcast/replay.h"

#include <atomic>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/menu.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/effects.h"
#include "game/render/modelmesh.h"
#include "game/shell/debug.h"
#include "tolm/cmn/mem.h"

namespace {

// State kept outside the zone, since the zone itself may belong to a saved image. A freshly
// constructed value means that no zone is set.
struct ReplayLocal {
    uint8_t* zone;  // header + ring
    uint8_t* ring;  // the native pointer the header's ring word no longer carries
    bool owned;     // allocated here (a saved replay's zone is its image's)
    bool liveSaved;
    bool resuming;    // REPLAY_Exit is resuming the director
    int32_t autoEnd;  // end time of the remembered automatic replay
    int32_t markedTime;
    uint32_t heldKeys;  // the menu owner's keys at the previous tick
};
ReplayLocal local{};
// The match clock reads the director's flags in the zone from the timer thread.
std::atomic<ReplayBuffer*> currentHeader{nullptr};

// The plain pointer and the atomic one must change together: this file works through local.zone,
// while REPLAY_Buffer hands out the atomic copy.
void setZone(uint8_t* zone) {
    local.zone = zone;
    currentHeader.store(reinterpret_cast<ReplayBuffer*>(zone));
}

MatchState& M() { return MATCH_state; }
// Valid only while a zone is set; callers test local.zone first or require it of their own
// callers.
ReplayBuffer* B() { return reinterpret_cast<ReplayBuffer*>(local.zone); }

// The byte written d bytes ago; d = 1 is the newest. With capacity 100 and writePos 3, d = 5 gives
// (3 + 100 - 5) % 100 = 98. The 64-bit sum keeps large header values from wrapping, and capacity
// must not be zero.
uint8_t byteAt(uint32_t d) {
    const ReplayBuffer* b = B();
    const uint64_t at = (static_cast<uint64_t>(b->writePos) + b->capacity - d % b->capacity) % b->capacity;
    return local.ring[at];
}

// Big-endian length whose high byte lies at distance d and low byte at d - 1: bytes 0x01 and 0x2C
// give 300. d must be at least 2 for both to be written bytes.
uint32_t lengthAt(uint32_t d) { return static_cast<uint32_t>(byteAt(d)) << 8 | byteAt(d - 1); }

// Once fill has reached capacity, each new byte overwrites the oldest one. This can cut the oldest
// packet in two, which the readers detect by its lengths.
void putByte(uint8_t v) {
    ReplayBuffer* b = B();
    local.ring[b->writePos] = v;
    if (++b->writePos >= b->capacity) b->writePos = 0;
    if (b->fill < b->capacity) ++b->fill;
}

// The packet whose leading length lies at distance d, applied to the shown frame with sign
// s. Refuses lengths the packer never writes and packets whose codes do not give a frame.
bool applyPacket(uint32_t d, int s) {
    // The smallest packet is 5 bytes: two 2-byte lengths around at least one packed byte. A size
    // above d would run past the newest byte.
    const uint32_t size = lengthAt(d);
    if (size > static_cast<uint32_t>(REPLAY_PACKET_MAX) || size < 5 || size > d) {
        APP_DebugPrintf("error: illegal packet size in replay!\n");
        return false;
    }
    uint8_t packed[REPLAY_PACKET_MAX];
    const uint32_t n = size - 4;
    // The packed bytes start just after the leading length, and distances shrink towards newer
    // bytes, so reading them in order counts down from d - 2.
    for (uint32_t i = 0; i < n; ++i) packed[i] = byteAt(d - 2 - i);
    uint8_t delta[REPLAY_FRAME_SIZE];
    const uint8_t* in = packed;
    if (!REPLAY_UnpackBytes(&in, packed + n, delta, REPLAY_FRAME_SIZE)) {
        APP_DebugPrintf("error: illegal packet size in replay!\n");
        return false;
    }
    auto* frame = reinterpret_cast<uint8_t*>(&B()->current);
    // Reached only after the whole delta has unpacked, so a refused packet leaves the frame as it
    // was. The arithmetic is modulo 256, which makes both directions exact: 250 to 4 is stored as
    // 10, 250 + 10 gives 4 and 4 - 10 gives 250 again.
    for (int i = 0; i < REPLAY_FRAME_SIZE; ++i) frame[i] = static_cast<uint8_t>(frame[i] + s * delta[i]);
    return true;
}

// Clears the low three look flags of every actor and umpire and leaves the other bits alone. Done
// on both entering and leaving the user's replay.
void clearLookFlags() {
    MatchState& m = M();
    for (auto& a : m.actors) a.figure.lookFlags &= ~7u;
    for (auto& u : m.umpires) u.figure.lookFlags &= ~7u;
}

// Must run before the first replay frame is applied, because afterwards the match holds replayed
// poses. The liveSaved guard keeps a second call from overwriting the saved state with those. The
// landing point is kept apart since it isn't in a frame and Update overwrites it.
void saveLive() {
    if (local.liveSaved) return;
    REPLAY_CaptureFrame(&B()->live);
    std::memcpy(B()->liveBall, M().ball.landingPoint, sizeof B()->liveBall);
    local.liveSaved = true;
}

// Packs one figure into 16-bit fields, so positions must fit in them. pos[1] isn't recorded, and
// applyEntry leaves it unchanged.
void captureEntry(ReplayFigureEntry& e, const FigureAnim& f, const int32_t* pos, bool active) {
    e.anim = static_cast<uint16_t>(f.id);
    e.frame = static_cast<uint16_t>(f.frame);
    e.animFlags = static_cast<uint16_t>(f.flags);
    e.lookFlags = f.lookFlags;
    e.lookParam = static_cast<uint8_t>(f.lookCode);
    e.x = static_cast<int16_t>(pos[0]);
    e.z = static_cast<int16_t>(pos[2]);
    // Bits 0 to 9 hold the heading and bit 10 the active mark: heading 1030 on an active figure is
    // stored as 6 | 0x400 = 0x406.
    e.heading = static_cast<uint16_t>((e.heading & 0xF800u) | (f.heading & 1023) | (active ? 0x400u : 0u));
    // Bits 11 to 15 end up zero whatever the entry held before, so they add nothing to the delta.
    e.heading &= 0x7FF;
    e.scriptSequence = static_cast<uint16_t>(f.act.sequence);
    e.scriptFrame = static_cast<uint16_t>(f.act.frame);
}

// Restores the heading without its active bit; ApplyFrame reads that bit itself for the actors.
void applyEntry(const ReplayFigureEntry& e, FigureAnim& f, int32_t* pos) {
    f.id = e.anim;
    f.frame = e.frame;
    f.flags = e.animFlags;
    f.lookFlags = e.lookFlags;
    f.lookCode = e.lookParam;
    pos[0] = e.x;
    pos[2] = e.z;
    f.heading = e.heading & 1023;
    f.act.sequence = static_cast<int16_t>(e.scriptSequence);
    f.act.frame = static_cast<int16_t>(e.scriptFrame);
}

void applyPads(const ReplayFrame& fr) {
    MatchState& m = M();
    for (int s = 0; s < MATCH_PADS; ++s) {
        PadSlot& pad = m.pads[s];
        // Frames store a zero-based player index, with 255 for none, while pads and actors refer
        // to each other by numbers from 1. Index 3 on pad slot 0 gives pad.actor = 4 and
        // actors[3].pad = 1.
        const uint8_t index = fr.padPlayer[s];
        if (index < MATCH_ACTOR_COUNT) {
            pad.actor = index + 1u;
            m.actors[index].pad = static_cast<uint32_t>(s + 1);
        } else {
            if (PlayerActor* former = MATCH_Actor(m, pad.actor)) {
                // The former actor may already have been given to another pad earlier in this
                // loop; its link is cleared only if it still names this pad.
                if (former->pad == static_cast<uint32_t>(s + 1)) former->pad = 0;
            }
            pad.actor = 0;
        }
    }
}

// Returns the handle itself, not an index, and 0 for a handle that names no actor.
uint32_t runnerIndex(uint32_t handle) { return MATCH_Actor(M(), handle) ? handle : 0; }

// replayShown is 0 in live play, 2 when a replay has begun but no frame has been applied yet, and
// 1 after Update has applied one.
bool shown() { return M().replayShown != 0; }

// The newest frame again, so that recording can go on from it.
void stepToNewest() {
    // Also ends when a packet is refused, so a damaged ring can't keep it looping.
    while (B()->steppedBack > 0 && REPLAY_StepForward()) {
    }
}

int32_t shownClock() { return B()->current.clock; }

}  // namespace

// ---- zone ------------------------------------------------------------------

ReplayBuffer* REPLAY_Buffer() { return currentHeader.load(); }
uint8_t* REPLAY_Ring() { return local.ring; }
// A zone that wasn't allocated here can only have come in through REPLAY_SetBuffer.
int REPLAY_IsLoaded() { return local.zone && !local.owned ? 1 : 0; }

// Allocates the zone at the first call and later reuses it. The capacity must be set before
// anything is recorded, as byteAt divides by it.
void REPLAY_Init() {
    if (!local.zone) {
        setZone(static_cast<uint8_t*>(MEM_alloc("replay", REPLAY_ZONE_SIZE, 0)));
        if (!local.zone) {
            // No zone: nothing records and the director runs on its detached state.
            DIRECTOR_Init();
            return;
        }
        local.owned = true;
        std::memset(local.zone, 0, REPLAY_ZONE_SIZE);
    }
    local.ring = local.zone + sizeof(ReplayBuffer);
    ReplayBuffer* b = B();
    b->ringBase = 0;
    b->capacity = REPLAY_RING_SIZE;
    b->fill = 0;
    b->writePos = 0;
    M().replayShown = 0;
    MENU_ReplayControlState(0);
    REPLAY_Reset();
    DIRECTOR_Init();
}

// Frees only a zone allocated here; one from a saved image stays with its owner.
void REPLAY_Free() {
    if (local.zone && local.owned) MEM_free(local.zone);
    local = ReplayLocal{};
    setZone(nullptr);
    M().replayShown = 0;
}

// Forgets all packets without touching the ring's bytes, since fill = 0 makes them unreachable.
// With frameCount at 0, the next capture becomes a new base frame rather than a difference against
// the old one.
void REPLAY_Reset() {
    if (!local.zone) return;
    ReplayBuffer* b = B();
    b->fill = b->writePos = 0;
    b->frameCount = 0;
    b->steppedBack = 0;
    b->readDistance = 0;
    b->sinceCapture = b->clock = 0;
    REPLAY_ClearFrameSounds();
    local.liveSaved = false;
    M().replayClock = 0;
}

void REPLAY_GetClocks(int16_t* clock, int16_t* sinceCapture) {
    const ReplayBuffer* b = local.zone ? B() : nullptr;
    *clock = b ? b->clock : 0;
    *sinceCapture = b ? b->sinceCapture : 0;
}

void REPLAY_SetClocks(int16_t clock, int16_t sinceCapture) {
    if (!local.zone) return;
    B()->clock = clock;
    B()->sinceCapture = sinceCapture;
}

namespace {

// The bytes of the newest whole packets that fit in `room`, from the write position back.
uint32_t recentBytes(uint32_t room) {
    // Walks back from the newest byte. The two bytes at d + 2 are the trailing length of the next
    // older packet and d + length is its start, where the same length must stand again. The result
    // therefore ends on a packet boundary, and is 0 when not even one packet fits.
    const ReplayBuffer* b = B();
    uint32_t d = 0;
    while (d + 2 <= b->fill) {
        const uint32_t length = lengthAt(d + 2);
        if (length < 5 || length > static_cast<uint32_t>(REPLAY_PACKET_MAX) || d + length > b->fill ||
            d + length > room || lengthAt(d + length) != length)
            break;
        d += length;
    }
    return d;
}

// Packet lengths that chain from the end of `n` bytes back to their start.
bool packetsChain(const uint8_t* p, uint32_t n) {
    // The same walk over a flat buffer, where the oldest byte comes first. Each length is checked
    // against the bytes left before the leading copy is read; an empty buffer counts as valid.
    uint32_t d = n;
    while (d > 0) {
        if (d < 2) return false;
        const uint32_t length = static_cast<uint32_t>(p[d - 2]) << 8 | p[d - 1];
        if (length < 5 || length > static_cast<uint32_t>(REPLAY_PACKET_MAX) || length > d) return false;
        const uint32_t start = d - length;
        if ((static_cast<uint32_t>(p[start]) << 8 | p[start + 1]) != length) return false;
        d = start;
    }
    return true;
}

}  // namespace

// Layout: the current frame, the frame count, the byte count of the packets, then the packets. The
// output is cleared first, so the unused rest is zero, as is everything when there is no zone.
void REPLAY_StoreRecent(uint8_t* out) {
    std::memset(out, 0, REPLAY_CARRIED_SIZE);
    if (!local.zone) return;
    const ReplayBuffer* b = B();
    std::memcpy(out, &b->current, REPLAY_FRAME_SIZE);
    const uint32_t n = recentBytes(REPLAY_CARRIED_PACKETS);
    const uint16_t words[2] = {b->frameCount, static_cast<uint16_t>(n)};
    std::memcpy(out + REPLAY_FRAME_SIZE, words, sizeof words);
    uint8_t* packets = out + REPLAY_FRAME_SIZE + 4;
    // Distance n is the oldest byte and distance 1 the newest, so the packets come out in the
    // order they were written.
    for (uint32_t i = 0; i < n; ++i) packets[i] = byteAt(n - i);
}

int REPLAY_RecentValid(const uint8_t* in) {
    uint16_t words[2];
    std::memcpy(words, in + REPLAY_FRAME_SIZE, sizeof words);
    // The count is checked before the chain is walked, since the walk starts at the end that the
    // count gives.
    return words[1] <= REPLAY_CARRIED_PACKETS && packetsChain(in + REPLAY_FRAME_SIZE + 4, words[1]) ? 1 : 0;
}

// Refuses bad data before changing anything. Without a zone, valid data still returns 1, though
// nothing is loaded. The clocks aren't part of the data; REPLAY_SetClocks restores them.
int REPLAY_TakeRecent(const uint8_t* in) {
    if (!REPLAY_RecentValid(in)) return 0;
    if (!local.zone) return 1;
    ReplayBuffer* b = B();
    uint16_t words[2];
    std::memcpy(words, in + REPLAY_FRAME_SIZE, sizeof words);
    b->fill = b->writePos = 0;
    b->steppedBack = 0;
    b->readDistance = 0;
    const uint8_t* packets = in + REPLAY_FRAME_SIZE + 4;
    // Writing through putByte from position 0 rebuilds writePos and fill along with the bytes.
    for (uint32_t i = 0; i < words[1]; ++i) putByte(packets[i]);
    std::memcpy(&b->current, in, REPLAY_FRAME_SIZE);
    b->frameCount = words[0];
    return 1;
}

// Takes over a header and ring in place, without copying them, so that memory must outlive its use
// here. A refused header leaves the present zone untouched, because the old one is freed only
// after the checks.
int REPLAY_SetBuffer(uint8_t* header, uint8_t* ring, int32_t ringBytes) {
    if (!header || !ring || ringBytes <= 0) return 0;
    ReplayBuffer h;
    std::memcpy(&h, header, sizeof h);
    // The header drives every ring address: it must describe exactly the ring it came with.
    const bool sane = h.capacity == static_cast<uint32_t>(ringBytes) && h.fill <= h.capacity &&
                      h.writePos < h.capacity && h.readDistance <= h.fill && h.frameCount >= h.steppedBack;
    if (!sane) return 0;
    if (local.zone && local.owned) MEM_free(local.zone);
    // Resets owned to false, so that REPLAY_Free won't free the caller's memory.
    local = ReplayLocal{};
    setZone(header);
    local.ring = ring;
    B()->ringBase = 0;
    return 1;
}

int REPLAY_UseSavedImage(uint8_t* image, int32_t size) {
    if (!image || size <= REPLAY_IMAGE_RING) return 0;
    // Everything from REPLAY_IMAGE_RING to the end of the image is the ring, and the saved
    // capacity must equal that size exactly.
    return REPLAY_SetBuffer(image + REPLAY_IMAGE_ZONE, image + REPLAY_IMAGE_RING, size - REPLAY_IMAGE_RING);
}

// ---- recording ---------------------------------------------------------------

void REPLAY_ClearFrameSounds() {
    // An id of -1 marks a free slot.
    if (!local.zone) return;
    ReplayBuffer* b = B();
    for (int i = 0; i < 2; ++i)
        b->pendingId[i] = b->pendingArg1[i] = b->pendingArg2[i] = b->pendingArg3[i] = -1;
}

void REPLAY_AddSoundEvent(int32_t id, int32_t a1, int32_t a2, int32_t a3) {
    // Sounds heard while a replay is shown are ignored, or they would be recorded a second time.
    // At most two are kept per captured frame; a third finds no free slot and is dropped.
    if (!local.zone || shown()) return;
    ReplayBuffer* b = B();
    for (int i = 0; i < 2; ++i) {
        if (b->pendingId[i] != -1) continue;
        b->pendingId[i] = id;
        b->pendingArg1[i] = a1;
        b->pendingArg2[i] = a2;
        b->pendingArg3[i] = a3;
        return;
    }
}

// Plays the sounds stored with the frame; the third argument is recorded but not passed on.
void REPLAY_PlayFrameSounds(const ReplayFrame* f) {
    for (int i = 0; i < 2; ++i)
        if (f->soundId[i] != -1) SFX_Command(f->soundId[i], f->soundArg1[i], f->soundArg2[i]);
}

namespace {

// The live effect slots without their start ticks, which a rebuild works out from the age.
void captureEffects(ReplayEffectSlot* out) {
    static_assert(sizeof(EffectSlot) == sizeof(ReplayEffectSlot) + 4);
    for (int i = 0; i < EFFECT_SLOTS; ++i) std::memcpy(&out[i], &SCENE_EffectSlots[i], sizeof out[i]);
}

void applyEffects(const ReplayEffectSlot* in) {
    for (int i = 0; i < EFFECT_SLOTS; ++i) std::memcpy(&SCENE_EffectSlots[i], &in[i], sizeof in[i]);
    SCENE_RebuildEffects();
}

}  // namespace

// Needs a zone, as the clock is read from it. Sound ids are set to -1 here, and RecordTick then
// fills in the pending ones.
void REPLAY_CaptureFrame(ReplayFrame* f) {
    MatchState& m = M();
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        const PlayerActor& a = m.actors[i];
        captureEntry(f->players[i], a.figure, a.pos, (a.flags & ACTOR_ACTIVE) != 0);
    }
    for (int i = 0; i < MATCH_UMPIRES; ++i)
        captureEntry(f->umpires[i], m.umpires[i].figure, m.umpires[i].pos, true);
    std::memcpy(f->batPos, m.bat.pos, sizeof f->batPos);
    std::memcpy(f->batOrientation, m.bat.orientation, sizeof f->batOrientation);
    f->batState = static_cast<uint8_t>(m.bat.state);
    f->batState2 = static_cast<uint8_t>(m.bat.owner);
    for (int s = 0; s < MATCH_PADS; ++s) {
        const uint32_t h = m.pads[s].actor;
        f->padPlayer[s] = (h >= 1 && h <= MATCH_ACTOR_COUNT) ? static_cast<uint8_t>(h - 1) : 255;
    }
    f->clock = B()->clock;
    f->ballLoose = m.holder == 0 ? 1 : 0;
    std::memcpy(f->ballPos, m.ball.pos, sizeof f->ballPos);
    f->batEffect = MODEL_IsBatEffectOn() ? 1 : 0;
    std::memcpy(f->ballTarget, m.ball.descentPoint, sizeof f->ballTarget);
    for (int i = 0; i < 2; ++i) f->soundId[i] = f->soundArg1[i] = f->soundArg2[i] = f->soundArg3[i] = -1;
    f->cameraDef = CAMERA_State.defInUse;
    // Runner slots are counted from 1 for first base, the frame's array from 0;
    // REPLAY_GetFrameRunner makes the same shift.
    for (int i = 0; i < 3; ++i) f->runners[i] = runnerIndex(m.runnerSlot[i + 1]);
    captureEffects(f->effects);
}

// Writes figures, pads, bat, ball and effects into the match. The frame's camera, runners, clock
// and sounds aren't applied here; they are read from the frame where needed.
void REPLAY_ApplyFrame(const ReplayFrame* f) {
    MatchState& m = M();
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = m.actors[i];
        applyEntry(f->players[i], a.figure, a.pos);
        a.flags = (f->players[i].heading & 0x400) ? (a.flags | ACTOR_ACTIVE) : (a.flags & ~ACTOR_ACTIVE);
    }
    for (int i = 0; i < MATCH_UMPIRES; ++i) applyEntry(f->umpires[i], m.umpires[i].figure, m.umpires[i].pos);
    applyPads(*f);
    std::memcpy(m.bat.pos, f->batPos, sizeof f->batPos);
    std::memcpy(m.bat.orientation, f->batOrientation, sizeof f->batOrientation);
    m.bat.state = f->batState;
    m.bat.owner = f->batState2;
    std::memcpy(m.ball.pos, f->ballPos, sizeof f->ballPos);
    std::memcpy(m.ball.descentPoint, f->ballTarget, sizeof f->ballTarget);
    MODEL_SetBatEffect(f->batEffect);
    applyEffects(f->effects);
}

void REPLAY_WritePacket(const ReplayFrame* previous, const ReplayFrame* current) {
    const auto* p = reinterpret_cast<const uint8_t*>(previous);
    const auto* c = reinterpret_cast<const uint8_t*>(current);
    uint8_t delta[REPLAY_FRAME_SIZE];
    for (int i = 0; i < REPLAY_FRAME_SIZE; ++i) delta[i] = static_cast<uint8_t>(c[i] - p[i]);
    uint8_t packed[REPLAY_PACK_WORST];
    const int32_t n = REPLAY_PackBytes(delta, REPLAY_FRAME_SIZE, packed, sizeof packed, 1);
    // The length counts both of its own copies: 6 packed bytes give 10. Having it at each end lets
    // StepBack find a packet from its end and StepForward from its start.
    const uint32_t length = static_cast<uint32_t>(n) + 4;
    putByte(static_cast<uint8_t>(length >> 8));
    putByte(static_cast<uint8_t>(length));
    for (int32_t i = 0; i < n; ++i) putByte(packed[i]);
    putByte(static_cast<uint8_t>(length >> 8));
    putByte(static_cast<uint8_t>(length));
}

void REPLAY_RecordTick(int32_t ticks) {
    if (!local.zone) return;
    ReplayBuffer* b = B();
    b->sinceCapture = static_cast<int16_t>(b->sinceCapture + ticks);
    b->clock = static_cast<int16_t>(b->clock + ticks);
    // Captures at most once per two ticks; shorter calls add up in sinceCapture.
    if (b->sinceCapture < 2) return;
    // The first frame has nothing to be compared with, so it writes no packet. frameCount then
    // stays at 1 while recording and only says that a base frame exists; the replays count the
    // real frames when they start.
    if (b->frameCount == 0) {
        REPLAY_CaptureFrame(&b->current);
        b->frameCount = 1;
        return;
    }
    // Copied before the capture overwrites current, since the packet is the difference between the
    // two. Sounds are put in before the packet is written so that they are part of it.
    ReplayFrame previous = b->current;
    REPLAY_CaptureFrame(&b->current);
    for (int i = 0; i < 2; ++i) {
        b->current.soundId[i] = b->pendingId[i];
        b->current.soundArg1[i] = b->pendingArg1[i];
        b->current.soundArg2[i] = b->pendingArg2[i];
        b->current.soundArg3[i] = b->pendingArg3[i];
    }
    REPLAY_ClearFrameSounds();
    REPLAY_WritePacket(&previous, &b->current);
    b->sinceCapture = 0;
}

// ---- stepping ----------------------------------------------------------------

bool REPLAY_StepBack() {
    if (!local.zone) return false;
    ReplayBuffer* b = B();
    const uint32_t d = b->readDistance;
    // Fewer than two bytes beyond readDistance means no older packet is left.
    if (d + 2 > b->fill) {
        DIRECTOR_SetSceneFlag(4);
        return false;
    }
    const uint32_t length = lengthAt(d + 2);
    DIRECTOR_SetSceneFlag(4);
    // An overwritten head shows as a length reaching past the fill; a length the packer
    // never writes, or one that its other end does not repeat, is no packet at all.
    if (d + length > b->fill || length < 5 || length > static_cast<uint32_t>(REPLAY_PACKET_MAX)) return false;
    if (lengthAt(d + length) != length) return false;
    if (!applyPacket(d + length, -1)) return false;
    // readDistance now marks the start of the packet just undone, which is where StepForward
    // reads. With packets of 14 and then 10 bytes, two steps back take it from 0 to 10 to 24, and
    // a step forward returns it to 10.
    b->readDistance = d + length;
    ++b->steppedBack;
    return true;
}

bool REPLAY_StepForward() {
    if (!local.zone) return false;
    ReplayBuffer* b = B();
    const uint32_t d = b->readDistance;
    // At the newest frame readDistance is 0, so this is the normal end of forward play.
    if (d < 3 || d > b->fill) return false;
    const uint32_t length = lengthAt(d);
    if (!applyPacket(d, 1)) return false;
    if (b->steppedBack > 0) --b->steppedBack;
    b->readDistance = d - length;
    return true;
}

// ---- the user's replay -----------------------------------------------------------

void REPLAY_Enter() {
    // Starts the user's replay paused. When one is already shown, the live state stays as first
    // saved and only the frames are counted afresh.
    if (!local.zone) return;
    DIRECTOR_Suspend(0);
    ReplayBuffer* b = B();
    MatchState& m = M();
    if (!shown()) {
        DIRECTOR_SetSceneFlag(4);
        CAMERA_ResetReplayTarget();
        // The value 2 makes the next Update apply the frame even if no step changes readDistance.
        m.replayShown = 2;
        b->playMode = REPLAY_PAUSED;
        b->stepState = 0;
        saveLive();
    } else {
        stepToNewest();
    }
    // Walking back to the oldest packet counts the frames and leaves the replay there. Three
    // packets give frameCount 4 and steppedBack 3, so REPLAY_GetPosition returns 1.
    b->frameCount = 1;
    b->steppedBack = 0;
    b->readDistance = 0;
    while (REPLAY_StepBack()) ++b->frameCount;
    m.replayClock = shownClock();
    ANIM_SaveScriptPose();
    clearLookFlags();
}

void REPLAY_ForgetLiveState() { local.liveSaved = false; }

void REPLAY_Exit() {
    if (!local.zone) return;
    MatchState& m = M();
    if (shown()) {
        ReplayBuffer* b = B();
        CAMERA_LeaveReplayMode();
        m.replayShown = 0;
        local.liveSaved = false;
        std::memcpy(m.ball.landingPoint, b->liveBall, sizeof b->liveBall);
        // The next packet is a difference against current, so current must be the newest recorded
        // frame again before recording resumes.
        stepToNewest();
        REPLAY_ApplyFrame(&b->live);
        b->playMode = REPLAY_PAUSED;
        // Discards the ids of the last posed animations, which belong to the replayed figures.
        for (auto& a : m.actors) a.figure.lastPosedId = -1, a.figure.headSnapRequest = 1;
        for (auto& u : m.umpires) u.figure.lastPosedId = -1, u.figure.headSnapRequest = 1;
        ANIM_RestoreScriptPose();
        clearLookFlags();
    }
    // DIRECTOR_Suspend(1) may lead back here; the nested call stops at this point, so the director
    // is resumed only once. The resume also happens when no replay was shown.
    if (local.resuming) return;
    local.resuming = true;
    DIRECTOR_Suspend(1);
    local.resuming = false;
}

// ---- automatic replays ----------------------------------------------------------

bool REPLAY_StartAuto(int32_t end) {
    // Returns false without a zone or while another replay is shown.
    if (!local.zone || shown()) return false;
    ReplayBuffer* b = B();
    MatchState& m = M();
    REPLAY_SetAutoStart(0, end, 0);
    DIRECTOR_SetSceneFlag(4);
    CAMERA_SetMode(11);
    m.replayShown = 2;
    b->playMode = REPLAY_AUTO;
    b->stepState = 0;
    saveLive();
    b->frameCount = 0;
    b->steppedBack = 0;
    b->readDistance = 0;
    // Walks back from the newest frame to the first one at or before startTime, noting on the way
    // the first one at or before the end. With clocks 100, 98, 96, 94, 92, 90, end 96 and
    // startTime 91, endMark is 3, frameCount 5 and framesLeft 2. If no counted frame reaches the
    // end time, framesLeft covers the whole walk.
    const int32_t start = b->director.startTime;
    int32_t endMark = -1;
    for (;;) {
        ++b->frameCount;
        if (endMark < 0 && shownClock() <= end) endMark = b->frameCount;
        if (!REPLAY_StepBack() || shownClock() <= start) break;
    }
    b->director.framesLeft = static_cast<uint16_t>(b->frameCount - (endMark < 0 ? 0 : endMark));
    m.replayClock = shownClock();
    ANIM_SaveScriptPose();
    // Applies a replay frame at once instead of leaving the live picture up until the next tick.
    REPLAY_Update();
    return true;
}

// With op 0 it only remembers the end time, which is how StartAuto calls it, so the two don't
// recurse. Any other op ignores time and starts a replay from start to the remembered end.
void REPLAY_SetAutoStart(int op, int32_t time, int32_t start) {
    if (op == 0) {
        local.autoEnd = time;
        return;
    }
    if (!local.zone) return;
    // One less than start, so the walk passes a frame with exactly that clock and stops at an
    // earlier one.
    B()->director.startTime = static_cast<uint16_t>(start - 1);
    REPLAY_StartAuto(local.autoEnd);
}

// ---- per tick -----------------------------------------------------------------

namespace {

enum : uint32_t {
    KEY_CAMERA = 0x0001,
    KEY_PAGE1 = 0x0004,
    KEY_PAGE2 = 0x0008,
    KEY_OLDEST = 0x0010,
    KEY_NEWEST = 0x0020,
    KEY_BACKPLAY = 0x0040,
    KEY_FORWARDPLAY = 0x0800,
    KEY_MENU = 0x1000,
    KEY_STEPBACK = 0x2000,
    KEY_PLAY = 0x4000,
    KEY_STEPFORWARD = 0x8000,
};

void setPlay(uint8_t mode) {
    B()->playMode = mode;
    // Sets the replay clock to the shown frame, so play goes on from there and not from where an
    // earlier play left the clock.
    M().replayClock = shownClock();
}

// The replay menu page's own commands; they consume the key sets. -1 when none acted.
int32_t pageCommands(uint32_t& pressed, uint32_t& held) {
    // Both page bits must arrive in the same tick; otherwise the keys are left for userKeys to
    // handle.
    if ((pressed & (KEY_PAGE1 | KEY_PAGE2)) != (KEY_PAGE1 | KEY_PAGE2)) return -1;
    ReplayBuffer* b = B();
    int32_t state = 10;
    if (pressed & KEY_OLDEST) {
        while (REPLAY_StepBack()) {
        }
        b->playMode = REPLAY_PAUSED, state = 5;
    } else if (pressed & KEY_NEWEST) {
        stepToNewest();
        b->playMode = REPLAY_PAUSED, state = 6;
    } else if (pressed & KEY_BACKPLAY) {
        setPlay(b->playMode == REPLAY_BACKWARD ? REPLAY_PAUSED : REPLAY_BACKWARD), state = 2;
    } else if (pressed & KEY_FORWARDPLAY) {
        setPlay(b->playMode == REPLAY_FORWARD ? REPLAY_PAUSED : REPLAY_FORWARD), state = 1;
    } else if (pressed & (KEY_MENU | KEY_STEPBACK)) {
        state = 7;
    }
    // Clears the caller's key sets too, so the same press doesn't also act as a play or step key
    // below.
    pressed = held = 0;
    return state;
}

int32_t userKeys(uint32_t pressed, uint32_t held) {
    ReplayBuffer* b = B();
    int32_t state = -1;
    if (!MENU_HiddenInReplayView()) state = pageCommands(pressed, held);
    // Toggles camera control and pauses, so the picture stands still while the target is chosen.
    if (pressed & KEY_CAMERA && !MENU_HiddenInReplayView()) {
        b->cameraControl = b->cameraControl ? 0 : 1;
        SFX_Command(102);
        b->playMode = REPLAY_PAUSED;
        if (!b->cameraControl) CAMERA_SetReplayTarget(CAMERA_GetReplayTarget());
        state = 9;
        pressed &= ~KEY_CAMERA;
    }
    // Under camera control the oldest and backward-play keys select the previous and next target,
    // the play key leaves the mode, and the step keys do nothing.
    if (b->cameraControl) {
        int32_t target = CAMERA_GetReplayTarget();
        if (pressed & KEY_OLDEST) target = REPLAY_PrevTarget(target), SFX_Command(103);
        if (pressed & KEY_BACKPLAY) target = REPLAY_NextTarget(target), SFX_Command(103);
        if (pressed & KEY_PLAY) b->cameraControl = 0, SFX_Command(102);
        CAMERA_SetReplayTarget(target);
    } else {
        if (pressed & KEY_PLAY) {
            const bool stop = b->playMode != REPLAY_PAUSED;
            setPlay(stop ? REPLAY_PAUSED : REPLAY_FORWARD);
            state = stop ? 0 : 1;
        }
        if (pressed & KEY_STEPBACK) {
            // stepState is 1 after a step back and 3 after a step forward. A repeated press before
            // it is cleared gives 2 or 4, which steps two frames at once and then two more each
            // tick while the key is held. A tick without either step key resets it to 0.
            const bool again = b->stepState == 1 || b->stepState == 2;
            REPLAY_StepBack();
            if (again) REPLAY_StepBack();
            b->playMode = REPLAY_PAUSED;
            b->stepState = again ? 2 : 1;
        } else if (pressed & KEY_STEPFORWARD) {
            const bool again = b->stepState == 3 || b->stepState == 4;
            REPLAY_StepForward();
            if (again) REPLAY_StepForward();
            b->playMode = REPLAY_PAUSED;
            b->stepState = again ? 4 : 3;
        } else if (b->stepState == 2 && (held & KEY_STEPBACK)) {
            REPLAY_StepBack();
            REPLAY_StepBack();
        } else if (b->stepState == 4 && (held & KEY_STEPFORWARD)) {
            REPLAY_StepForward();
            REPLAY_StepForward();
        } else if (!(held & (KEY_STEPBACK | KEY_STEPFORWARD))) {
            b->stepState = 0;
        }
    }
    // While the menu is hidden, the camera key only brings it back; the toggle above requires it
    // to be visible.
    if (MENU_HiddenInReplayView() && (pressed & KEY_CAMERA)) {
        b->playMode = REPLAY_PAUSED;
        MENU_State.hiddenInReplay = 0;
        SFX_Command(102);
    }
    if (pressed & KEY_MENU) {
        b->playMode = REPLAY_PAUSED;
        MENU_State.hiddenInReplay = MENU_State.hiddenInReplay ? 0 : 1;
        SFX_Command(102);
    }
    return state;
}

// Play; false when the automatic replay has ended and left.
bool play() {
    ReplayBuffer* b = B();
    MatchState& m = M();
    if (b->playMode == REPLAY_FORWARD || b->playMode == REPLAY_AUTO) {
        // Holds the shown frame until the replay clock has caught up with it, then takes one
        // packet per call. Backward play doesn't wait for the clock.
        if (m.replayClock < shownClock()) return true;
        bool ended = false;
        if (b->playMode == REPLAY_AUTO) {
            if (b->director.framesLeft == 0)
                ended = true;
            else
                --b->director.framesLeft;
        }
        const bool stepped = REPLAY_StepForward();
        if (stepped && !ended) return true;
        // At the newest frame the user's replay pauses and stays open, while an automatic one
        // leaves, either there or when framesLeft has run out.
        if (b->playMode == REPLAY_FORWARD) {
            b->playMode = REPLAY_PAUSED;
            return true;
        }
        REPLAY_Exit();
        if (m.runByte == 1) DIRECTOR_RunScript();
        return false;
    }
    if (b->playMode == REPLAY_BACKWARD && !REPLAY_StepBack()) b->playMode = REPLAY_PAUSED;
    return true;
}

}  // namespace

void REPLAY_Update() {
    if (!local.zone || !shown()) return;
    ReplayBuffer* b = B();
    MatchState& m = M();
    const uint32_t held = MENU_HeldKeys();
    // Only keys that were up at the previous tick count as pressed.
    const uint32_t pressed = held & ~local.heldKeys;
    local.heldKeys = held;
    const uint32_t before = b->readDistance;
    int32_t state = -1;
    if (b->playMode != REPLAY_AUTO) {
        state = userKeys(pressed, held);
    } else {
        // A skip asked for during an automatic replay is kept for the play it follows.
        PLAY_SkipRequested(PLAY_SKIP_BATTING);
        PLAY_SkipRequested(PLAY_SKIP_FIELDING);
    }
    // After an automatic replay has left, the live state is back in place, and applying a replay
    // frame now would overwrite it.
    if (!play()) return;
    // Skipped while the picture stands still, so a paused frame doesn't repeat its sounds every
    // tick.
    if (b->readDistance != before || m.replayShown == 2) {
        m.replayShown = 1;
        REPLAY_ApplyFrame(&b->current);
        // The landing point follows the replayed ball here; REPLAY_Exit restores the live one from
        // liveBall.
        m.ball.landingPoint[0] = m.ball.pos[0];
        m.ball.landingPoint[1] = 0;
        m.ball.landingPoint[2] = m.ball.pos[2];
        REPLAY_PlayFrameSounds(&b->current);
    }
    // When no key produced a state, the play mode itself is reported.
    if (b->playMode != REPLAY_AUTO) MENU_ReplayControlState(state >= 0 ? state : b->playMode);
}

int32_t REPLAY_GetControlMode() { return local.zone && shown() ? B()->playMode : 0; }

// ---- queries ------------------------------------------------------------------

int32_t REPLAY_GetPosition() { return local.zone ? B()->frameCount - B()->steppedBack : 0; }
int32_t REPLAY_GetFrameCount() { return local.zone ? B()->frameCount : 0; }
int REPLAY_IsCameraControl() { return local.zone && B()->cameraControl ? 1 : 0; }
int32_t REPLAY_GetFrameCamera() { return local.zone ? B()->current.cameraDef : -1; }

uint32_t REPLAY_GetFrameRunner(int base) {
    if (!local.zone || base < 1 || base > 3) return 0;
    return B()->current.runners[base - 1];
}

void REPLAY_MarkTime() { local.markedTime = M().tickCounter; }
int32_t REPLAY_MarkedTime() { return local.markedTime; }

int REPLAY_IsTargetSelectable(int32_t n) {
    if (n < 0 || n > 20) return 0;
    // Targets 7 to 9 stand for the runners on first to third and need one in the shown frame:
    // target 8 asks for base 2. Without a zone all three are refused.
    if (n >= 7 && n <= 9 && REPLAY_GetFrameRunner(n - 6) == 0) return 0;
    if (n == 1 && M().atBatCompleted) return 0;
    return 1;
}

int32_t REPLAY_NextTarget(int32_t n) {
    // Wraps from 20 to 0 and skips refused targets: from 7 with only first base occupied, 8 and 9
    // are passed over and 10 is returned. The 21 tries cover every target once, ending with the
    // starting one.
    for (int i = 0; i < 21; ++i) {
        n = n >= 20 ? 0 : n + 1;
        if (REPLAY_IsTargetSelectable(n)) return n;
    }
    return n;
}

int32_t REPLAY_PrevTarget(int32_t n) {
    // The same search downwards, wrapping from 0 to 20; a negative n also goes to 20 first.
    for (int i = 0; i < 21; ++i) {
        n = n <= 0 ? 20 : n - 1;
        if (REPLAY_IsTargetSelectable(n)) return n;
    }
    return n;
}
