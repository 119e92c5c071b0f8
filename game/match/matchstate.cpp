/*
 * Owns the live match block and gives the league, statistics, exit and snapshot code access to it
 * through MATCH_BindState. The rest turns handles into pointers and back, and decides whether a
 * block's references can be followed. A handle is an index plus one, so 0 means none and resolves
 * to null. MATCH_StoredBlockValid builds on MATCH_HandlesValid and adds the routine ids; the
 * snapshot reaches it through a hook taking raw bytes.
 */
#include "game/match/matchstate.h"

#include <cstring>

#include "game/broadcast/replay.h"
#include "game/ingame/hud.h"
#include "game/ingame/pad.h"
#include "game/league/snapshot.h"
#include "game/match/action.h"
#include "game/match/animevent.h"
#include "game/match/flow.h"
#include "game/match/matchcarry.h"
#include "game/shell/appexit.h"

MatchState MATCH_state;

namespace {

// The statistics entry of a match actor: his side's batter or pitcher row by roster slot.
uint8_t* actor_entry(const void* player, int pitching, int sim) {
    const PlayerActor* actor = static_cast<const PlayerActor*>(player);
    // The handle test comes before any read of the actor, so a pointer outside the live block's
    // actor table gives null without being followed.
    if (sim || !MATCH_ActorHandle(MATCH_state, actor)) return nullptr;
    const int32_t side = (actor->flags & ACTOR_SIDE) ? 1 : 0;
    // The slot is the five bits from bit 3 up: flags 0x138 have the side bit 0x100 set and 0x38 >>
    // 3 = 7, so side 1, slot 7.
    const int32_t slot = static_cast<int32_t>((actor->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    return pitching ? STATS_PitcherEntry(side, slot) : STATS_BatterEntry(side, slot);
}

// Heads of all 26 figures of a block.
template <typename Block, typename F>
void each_figure(Block& m, F f) {
    // Block is deduced as const or not, so one walk serves both the recount of cursors and the
    // check of a stored block.
    for (auto& a : m.actors) f(a.figure);
    for (auto& u : m.umpires) f(u.figure);
    for (auto& x : m.further) f(x.figure);
}

static_assert(alignof(MatchState) <= 4, "stored blocks lie at 4-byte offsets of their files");

int stored_block_valid(const uint8_t* bytes) {
    // The bytes are read in place, not copied: they must be a whole block at a 4-byte aligned
    // address.
    return MATCH_StoredBlockValid(*reinterpret_cast<const MatchState*>(bytes)) ? 1 : 0;
}

// A saved replay holds the live header and the whole ring: the header's positions index it.
const uint8_t* replay_header() { return reinterpret_cast<const uint8_t*>(REPLAY_Buffer()); }

const uint8_t* replay_frames(int32_t* length) {
    const ReplayBuffer* b = REPLAY_Buffer();
    // Without a header or a ring the result is null and `length` is left as it was.
    if (!b || !REPLAY_Ring()) return nullptr;
    *length = static_cast<int32_t>(b->capacity);
    return REPLAY_Ring();
}

// The loaded image stays the zone until the match that shows it ends (MATCH_Exit frees it).
void set_replay_buffer(uint8_t* header, uint8_t* ring, int32_t length) {
    REPLAY_SetBuffer(header, ring, length);
}

}  // namespace

void MATCH_BindState() {
    LEAGUE_BindMatchState(reinterpret_cast<uint8_t*>(&MATCH_state));
    // Static, so the address handed over stays good after this function returns. The entries are
    // matched to the members by position, so their order counts.
    static const STATS_Tables live = {
        &MATCH_state.battingStats[0][0][0],
        &MATCH_state.pitchingStats[0][0][0],
        &MATCH_state.pitcherIndex[0][0],
        MATCH_state.rosterCounts,
    };
    STATS_BindLiveTables(&live);
    STATS_SetPlayerEntryHook(actor_entry);
    APP_SetRemOptMatchState(reinterpret_cast<const uint8_t*>(&MATCH_state));
    // The HUD block lies outside MATCH_state, so the snapshot needs its address separately.
    SNAPSHOT_BindHudBlock(HUD_block);
    static const SNAPSHOT_Hooks snapshotHooks = {
        stored_block_valid, MATCH_RebindEventCursors, PAD_ApplyDeviceTypes, replay_header,     replay_frames,
        set_replay_buffer,  MATCH_StoreCarried,       MATCH_CarriedValid,   MATCH_TakeCarried,
    };
    SNAPSHOT_SetHooks(&snapshotHooks);
}

// Event cursors are indices into the figure's sequence: recount them from its frame.
void MATCH_RebindEventCursors() {
    // The frame itself is kept; only the cursors derived from it are worked out again.
    each_figure(MATCH_state, [](FigureAnim& f) { ANIM_BindEvents(&f, f.frame); });
}

namespace {

// Field points 0..19 are the two spot tables, 20..45 the run of points from the dugouts on.
constexpr uint32_t kSpotPoints = 20;

template <typename T, size_t N>
T* by_handle(T (&table)[N], uint32_t handle) {
    // N comes from the table's own type, so the limit follows its size: among the 20 actors handle
    // 20 is entry 19, while 0 and 21 give null.
    return handle >= 1 && handle <= N ? &table[handle - 1] : nullptr;
}

// 0 passes, as it stands for no actor.
bool actor_handle_ok(uint32_t h) { return h <= MATCH_ACTOR_COUNT; }

}  // namespace

PlayerActor* MATCH_Actor(MatchState& m, uint32_t handle) { return by_handle(m.actors, handle); }

uint32_t MATCH_ActorHandle(const MatchState& m, const PlayerActor* actor) {
    // An actor in another copy of the block lies outside this table and gets 0, so block and
    // pointer must belong together.
    if (!actor || actor < m.actors || actor >= m.actors + MATCH_ACTOR_COUNT) return 0;
    return static_cast<uint32_t>(actor - m.actors) + 1;
}

UmpireFigure* MATCH_Umpire(MatchState& m, uint32_t handle) { return by_handle(m.umpires, handle); }

FieldPoint* MATCH_FieldPoint(MatchState& m, uint32_t handle) {
    if (handle < 1 || handle > MATCH_FIELD_POINTS) return nullptr;
    const uint32_t k = handle - 1;
    // Handles from 21 on count through the point arrays from dugoutPoint to leadPoint as one run
    // of 26 (2 + 2 + 4 + 5 + 5 + 4 + 1 + 3). A field inserted among them would shift the meaning
    // of stored handles.
    return k < 10            ? &m.homeSpot[k]
           : k < kSpotPoints ? &m.fieldSpot[k - 10]
                             : &m.dugoutPoint[0] + (k - kSpotPoints);
}

uint32_t MATCH_FieldPointHandle(const MatchState& m, const FieldPoint* p) {
    if (!p) return 0;
    if (p >= m.homeSpot && p < m.homeSpot + 10) return static_cast<uint32_t>(p - m.homeSpot) + 1;
    if (p >= m.fieldSpot && p < m.fieldSpot + 10) return static_cast<uint32_t>(p - m.fieldSpot) + 11;
    // The reverse of the run above: basePoint[0] follows 2 + 2 + 4 points, so its handle is 8 + 20
    // + 1 = 29.
    const FieldPoint* run = &m.dugoutPoint[0];
    if (p >= run && p < run + (MATCH_FIELD_POINTS - kSpotPoints))
        return static_cast<uint32_t>(p - run) + kSpotPoints + 1;
    return 0;
}

PadSlot* MATCH_Pad(MatchState& m, uint32_t handle) { return by_handle(m.pads, handle); }

PlayerRecord* MATCH_Record(MatchState& m, uint32_t handle) {
    if (handle < 1 || handle > 50) return nullptr;
    // Handle 27 gives 26 / 25 = 1 and 26 % 25 = 1, the second side's roster slot 1;
    // MATCH_RecordHandle(1, 1) leads back to 27.
    return &m.playerRecords[(handle - 1) / 25][(handle - 1) % 25];
}

uint32_t MATCH_RecordHandle(int32_t side, int32_t rosterSlot) {
    // A bad side or slot gives 0, which MATCH_Record answers with null.
    if (side < 0 || side > 1 || rosterSlot < 0 || rosterSlot >= 25) return 0;
    return static_cast<uint32_t>(25 * side + rosterSlot + 1);
}

bool MATCH_HandlesValid(const MatchState& m) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m);
    // Walks the 40 words from 0x0C up to 0xAC as handles without naming them, reserved ones
    // included. A field of another kind placed in this range would be tested as a handle too.
    for (size_t offset = offsetof(MatchState, fieldingTeam); offset < offsetof(MatchState, boxPoint);
         offset += 4) {
        uint32_t h;
        std::memcpy(&h, bytes + offset, 4);
        // The plate umpire is the one word of the range that indexes the 4 umpires, not the 20
        // actors.
        const uint32_t limit =
            offset == offsetof(MatchState, plateUmpire) ? MATCH_UMPIRES : MATCH_ACTOR_COUNT;
        if (h > limit) return false;
    }
    if (m.boxPoint > MATCH_FIELD_POINTS) return false;
    if (!actor_handle_ok(m.reference182D4) || !actor_handle_ok(m.reference18414)) return false;
    for (uint32_t h : m.outHolder)
        if (!actor_handle_ok(h)) return false;
    if (!actor_handle_ok(m.throwReceiver)) return false;
    // The actor is a handle, so its limit is inclusive; the button map is an id counted from 0, so
    // 7 is already refused.
    for (const PadSlot& p : m.pads)
        if (!actor_handle_ok(p.actor) || p.buttonMap >= MATCH_BUTTON_MAPS) return false;
    // All three are index plus one: 0 means none and the table size itself is still a good value.
    for (const PlayerActor& a : m.actors)
        if (a.pad > MATCH_PADS || a.record > 50 || a.swingTimer > MATCH_SWING_TIMERS) return false;
    return true;
}

bool MATCH_StoredBlockValid(const MatchState& m) {
    if (!MATCH_HandlesValid(m)) return false;
    // 0 is no state routine and passes without a lookup.
    if (m.stateRoutine && !PLAY_StateRoutineOf(m.stateRoutine)) return false;
    const uint32_t callbacks = static_cast<uint32_t>(PLAY_CallbackCount());
    bool ok = true;
    // each_figure cannot stop early, so one bad id holds `ok` at false for the rest of the walk.
    // An id equal to the callback count passes.
    each_figure(m, [&](const FigureAnim& f) { ok = ok && f.callback <= callbacks; });
    // This limit is exclusive, unlike the callbacks' one: an id equal to ACTION_CODES is refused.
    for (const PlayerActor& a : m.actors)
        if (a.arrivalCallback >= static_cast<uint32_t>(ACTION_CODES)) return false;
    return ok;
}
