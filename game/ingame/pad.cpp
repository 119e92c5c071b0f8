/*
 * Turns raw controller input into per-slot state and decides which player each slot drives.
 * PAD_ReadAll samples the slots into held, pressed, direction and mouse fields of MATCH_state, and
 * the button conditions are then tested on those stored fields. Slots and players refer to each
 * other by one-based handles with 0 for none, and PAD_LinkPlayer and PAD_ReleasePlayer keep the
 * two ends in step. Fielder switching builds on both halves: a condition on the fresh input picks
 * a new player, who is then linked.
 */
#include "game/ingame/pad.h"

#include "game/ingame/aim.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/menu.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/shell/joycfg.h"

uint16_t PadAnyHeld = 0;
uint16_t PadAnyPressed = 0;

namespace {

constexpr uint8_t kNoSide = 2;
constexpr int32_t kMouseType = 4;
constexpr uint16_t kPauseBit = 0x0008;
// Indexed by slot number, not by device type, so a change of type leaves the icon as it was.
constexpr uint32_t kIcons[PAD_SLOTS] = {0, 1, 4, 3, 4, 4, 4, 4};

MatchState& M() { return MATCH_state; }
bool valid(int32_t slot) { return slot >= 0 && slot < PAD_SLOTS; }
// Bits 2 to 5 of flags hold the slot's own number, written by PAD_ResetSlots; bits 6 to 9 hold the
// icon.
int32_t number_of(const PadSlot& s) { return static_cast<int32_t>((s.flags >> 2) & 15); }
uint32_t handle_of(const PadSlot& s) { return static_cast<uint32_t>(&s - M().pads) + 1; }
uint32_t handle_of(const PlayerActor* a) { return MATCH_ActorHandle(M(), a); }
// Handles are one-based with ten players a team: handle 10 gives 9 / 10 = team 0, handle 11 gives
// 10 / 10 = team 1.
int32_t team_of(const PlayerActor* a) { return (static_cast<int32_t>(handle_of(a)) - 1) / 10; }
int32_t batting_team() { return M().battingSide & 1; }
int32_t fielding_team() { return 1 - batting_team(); }
PlayerActor* actor_of(const PadSlot& s) { return MATCH_Actor(M(), s.actor); }
bool is_pitcher(const PlayerActor* a) { return a && M().pitcher != 0 && handle_of(a) == M().pitcher; }

// Clears the four icon bits before writing, so the slot number below them survives. Icon 4 becomes
// 0x100.
void set_icon(PadSlot& s, uint32_t icon) { s.flags = (s.flags & ~(15u << 6)) | (icon & 15u) << 6; }

// Links the actor to the first slot whose side is the team's.
void assign_to_team_pad(PlayerActor* actor, int32_t team) {
    for (int32_t n = 0; n < PAD_SLOTS; ++n)
        if (M().padSides[n] == team) {
            PAD_LinkPlayer(actor, &M().pads[n]);
            return;
        }
}

}  // namespace

void PAD_ResetSlots() {
    const bool network = SETTINGS_block.netGame != 0;
    for (int32_t n = 0; n < PAD_SLOTS; ++n) {
        PadSlot& s = M().pads[n];
        s.actor = 0;
        s.pressed = s.held = 0;
        s.direction = PAD_NO_DIRECTION;
        s.mouseValue = -1;
        s.flags = (s.flags & ~(15u << 2)) | static_cast<uint32_t>(n) << 2;
        // A network game keeps the device types its set-up agreed.
        if (!network) PAD_SetDeviceType(n, JOYCFG_DeviceTypeOfSlot(n));
    }
    // The slots' actor fields were cleared above; the players' ends must go too, or PAD_LinkPlayer
    // would take an old handle for a live link and return early.
    for (PlayerActor& a : M().actors) a.pad = 0;
}

void PAD_ApplyDeviceTypes() {
    for (int32_t n = 0; n < PAD_SLOTS; ++n) PAD_SetDeviceType(n, JOYCFG_DeviceTypeOfSlot(n));
}

void PAD_SetDeviceType(int32_t slot, int32_t type) {
    if (!valid(slot)) return;
    PadSlot& s = M().pads[slot];
    s.deviceType = static_cast<uint16_t>(type);
    s.buttonMap = PAD_ButtonMapId(type);
    set_icon(s, kIcons[slot]);
}

int32_t PAD_GetDeviceType(int32_t slot) {
    // The cast to a signed 16-bit value lets a type stored as -1 (0xFFFF) come back as -1.
    return valid(slot) ? static_cast<int16_t>(M().pads[slot].deviceType) : -1;
}
int32_t PAD_GetConfigNibble(int32_t slot) {
    return valid(slot) ? static_cast<int32_t>((M().pads[slot].flags >> 6) & 15) : 0;
}

int32_t PAD_ReadAll() {
    // In a network game, fresh aim input is not read while the current record still has a mouse
    // event pending. The read comes before the slot loop because local sampling takes its mouse
    // value from the aim module.
    if (!M().networkGame || !PAD_CurrentNetRecord()->mouseEventPending.load()) AIM_ReadInput();
    PadAnyHeld = PadAnyPressed = 0;
    for (PadSlot& s : M().pads) {
        PAD_ReadSlot(&s);
        PadAnyHeld |= s.held;
        PadAnyPressed |= s.pressed;
    }
    // Any button ends a demonstration match.
    if (M().demoMatch && PadAnyHeld) M().runByte = 4;
    return PAD_NetAdvancePlayFrame();
}

uint16_t PAD_ReadSlot(PadSlot* slot) {
    const uint16_t now = PAD_SampleSlot(slot);
    // Keeps only buttons that went down since the last read: held 0x0003 and now 0x0006 differ in
    // 0x0005, of which 0x0004 is newly down. It must run before held is overwritten, and a second
    // read in the same tick would lose the press.
    slot->pressed = static_cast<uint16_t>((slot->held ^ now) & now);
    slot->held = now;
    // A foreign frame reads as the pause button; a live swing or a pitch result ignores it.
    if (M().networkGame && (M().flowState == 35 || M().flowState == 8))
        return static_cast<uint16_t>(now & ~kPauseBit);
    // Condition 25 wants the pause button to be the only new press, so pausing fails when another
    // button goes down in the same tick. It reads the pressed field set above.
    if (PAD_TestGeneralCondition(slot, 25) && !CTRLHELP_OverlayShown) MENU_OpenPause(number_of(*slot));
    return now;
}

uint16_t PAD_SampleSlot(PadSlot* slot) {
    if (M().networkGame) return PAD_NetSampleSlot(slot);
    const int32_t pad = number_of(*slot);
    const uint16_t held = JOYCFG_PollSlot(pad, 1);
    slot->direction = JOYCFG_ReadDirection(pad);
    slot->mouseValue = PAD_GetMouseValue(pad);
    return held;
}

uint16_t PAD_GetHeldButtons(int32_t slot) { return valid(slot) ? M().pads[slot].held : 0; }
int32_t PAD_GetDirection(int32_t slot) { return valid(slot) ? M().pads[slot].direction : PAD_NO_DIRECTION; }

int32_t PAD_GetMouseValue(int32_t slot) {
    if (!valid(slot)) return -1;
    // A network game asks the aim module whatever the slot's device type is; a local one does so
    // only for the mouse type.
    return M().pads[slot].deviceType == kMouseType || M().networkGame ? AIM_GetMouseValue() : -1;
}

// Reading consumes the value: a second call before the next sample gets -1.
int32_t PAD_TakeMouseValue(int32_t slot) {
    if (!valid(slot)) return -1;
    const int32_t value = M().pads[slot].mouseValue;
    M().pads[slot].mouseValue = -1;
    return value;
}

int PAD_IsPlayerSideHuman(const void* player) {
    if (!player) return 0;
    const auto* actor = static_cast<const PlayerActor*>(player);
    return MATCH_IsSideHuman((actor->flags & ACTOR_SIDE) ? 1 : 0);
}

int PAD_PlayerSideHasPad(const PlayerActor* actor) {
    if (!actor) return 0;
    const uint8_t team = (actor->flags & ACTOR_SIDE) ? 1 : 0;
    for (uint8_t side : M().padSides)
        if (side == team) return 1;
    return 0;
}

void PAD_LinkPlayer(PlayerActor* actor, PadSlot* slot) {
    // Linking an existing pair again changes nothing. The test trusts the player's end alone,
    // which is why both ends must be kept equal.
    if (!actor || !slot || actor->pad == handle_of(*slot)) return;
    // Both old partners are freed before the new handles are written. If slot handle 1 drives
    // player 5 and slot handle 2 drives player 7, linking player 7 to slot handle 1 leaves player
    // 5 without a pad and slot handle 2 without a player.
    if (PlayerActor* previous = actor_of(*slot)) previous->pad = 0;
    // A player has one pad: the one that drove him before lets go, so both links agree.
    if (PadSlot* earlier = MATCH_Pad(M(), actor->pad)) earlier->actor = 0;
    actor->pad = handle_of(*slot);
    slot->actor = handle_of(actor);
}

int PAD_AssignPlayer(PlayerActor* actor, PadSlot* slot) {
    if (!actor || !slot) return 0;
    PAD_LinkPlayer(actor, slot);
    return 1;
}

void PAD_ReleasePlayer(PlayerActor* actor) {
    if (!actor) return;
    // Done before the link is looked at, so the pitcher's ready timers are set even when no slot
    // drives him.
    if (is_pitcher(actor)) PITCH_SetReadyTimers(1);
    PadSlot* slot = MATCH_Pad(M(), actor->pad);
    // The link is undone only when the slot points back at this player, so a slot that now drives
    // someone else is left alone.
    if (slot && slot->actor == handle_of(actor)) {
        slot->actor = 0;
        actor->pad = 0;
    }
}

void PAD_ReleaseSlotPlayer(int32_t slot) {
    if (valid(slot)) PAD_ReleasePlayer(actor_of(M().pads[slot]));
}

// Prefers the ball holder, then a chaser while the ball is in flight, and falls back to the
// pitcher. The result can be null, which PAD_AssignPlayer accepts.
PlayerActor* PAD_PickFielderForSlot(int32_t slot) {
    MatchState& m = M();
    if (PlayerActor* holder = MATCH_Actor(m, m.holder)) return holder;
    PlayerActor* team = MATCH_Actor(m, m.fieldingTeam);
    if (team && BALL_InFlight()) {
        int32_t pick[2];
        FieldPoint points[2];
        FIELDER_PickChaser(pick, points);
        // If the slot already drives the best chaser, the second choice is taken, so repeated
        // presses move between the two. The picks are indexes 0 to 9 from the fielding team's
        // first player.
        const bool mine = valid(slot) && pick[0] >= 0 && handle_of(&team[pick[0]]) == m.pads[slot].actor;
        const int32_t chosen = mine ? pick[1] : pick[0];
        if (chosen >= 0 && chosen < 10) return &team[chosen];
    }
    return MATCH_Actor(m, m.pitcher);
}

void PAD_SwitchFielders() {
    for (int32_t n = 0; n < PAD_SLOTS; ++n) {
        PadSlot& s = M().pads[n];
        PlayerActor* current = actor_of(s);
        if (M().padSides[n] == kNoSide || !current) continue;
        // Only a slot whose current player is active and in the field may switch; a slot that
        // drives no one was skipped above.
        if (!(current->flags & ACTOR_ACTIVE) || team_of(current) != fielding_team()) continue;
        if (!PAD_TestGeneralCondition(&s, 1)) continue;
        PlayerActor* next = PAD_PickFielderForSlot(n);
        PAD_AssignPlayer(next, &s);
        // Checks the old and the new player, since the pitcher may be gaining or losing his pad
        // here.
        if (is_pitcher(next) || is_pitcher(current)) PITCH_SetReadyTimers(1);
    }
}

void PAD_AssignBatterAndFielders() {
    for (int32_t n = 0; n < PAD_SLOTS; ++n) {
        const uint8_t side = M().padSides[n];
        if (side == kNoSide) continue;
        // With several slots on the batting side, each link takes the batter from the slot before,
        // so the highest-numbered one keeps him. PAD_AssignToBattingPad instead picks the
        // lowest-numbered one.
        if (side == batting_team())
            PAD_LinkPlayer(MATCH_Actor(M(), M().batter), &M().pads[n]);
        else if (side == fielding_team())
            PAD_AssignPlayer(PAD_PickFielderForSlot(n), &M().pads[n]);
    }
}

void PAD_AssignToFieldingPad(PlayerActor* actor) { assign_to_team_pad(actor, fielding_team()); }
void PAD_AssignToBattingPad(PlayerActor* actor) { assign_to_team_pad(actor, batting_team()); }
