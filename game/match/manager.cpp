/*
 * Changes who holds a field slot by rewriting the roster slot and record handle in that slot's
 * actor, and keeps the pitchers' save words in step. A substitution runs from
 * MANAGER_MakeSubstitution through MANAGER_ReplaceSlotPlayer to MANAGER_PutInSubstitute, which
 * refreshes the model and the batter's set-up. Two paths leave the actor alone for the time being:
 * a reliever waits in pendingReliever, a person's choice in MENU_PendingLineup.
 * MANAGER_EnterNewPitcher needs currentPitcher to name the leaving man still, since his save
 * chance is closed through it.
 */
#include "game/match/manager.h"

#include <utility>

#include "game/ingame/chartpitch.h"
#include "game/ingame/hud.h"
#include "game/ingame/menu.h"
#include "game/league/league.h"
#include "game/league/reward.h"
#include "game/league/simmanager.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/actor.h"
#include "game/match/bat.h"
#include "game/match/bullpen.h"
#include "game/match/align.h"
#include "game/match/flow.h"
#include "game/match/battingorder.h"
#include "game/match/match.h"
#include "game/match/managerutil.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/render/anim.h"
#include "game/render/figures.h"

using namespace mgr;

namespace {

constexpr int32_t kGamesField = 0;
// Bits 6 to 8 of the team's reward word, cleared when a new pitcher is entered.
constexpr uint16_t kAchievementSaveBits = 7u << 6;

// Null for an index out of range and for a player whose pitcherIndex row is 18 or more, meaning he
// has no save bytes.
uint8_t* save_bytes(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= 25) return nullptr;
    const uint8_t row = M().pitcherIndex[side][slot];
    return row < 18 ? M().saveFlags[side][row] : nullptr;
}

bool match_running() { return M().runByte != 0; }

void mark_appeared(PlayerActor* a) {
    if (match_running()) STATS_MarkAppeared(a, nullptr);
}

// Flag bits outside the slot mask stay as they are. The record handle and speed class follow from
// the player, so they are renewed with the slot.
void set_actor_player(PlayerActor* a, int32_t team, int32_t rosterSlot) {
    a->flags = (a->flags & ~ACTOR_SLOT_MASK) | (static_cast<uint32_t>(rosterSlot) << ACTOR_SLOT_SHIFT);
    a->record = MATCH_RecordHandle(team, rosterSlot);
    ACTOR_SetSpeedClass(a);
}

void clear_status_bits(int32_t team, int32_t rosterSlot) {
    if (PitcherRecord* p = pitcher_record(team, rosterSlot)) p->flags16 &= ~3u;
}

int32_t runners_standing() {
    int32_t on = 0;
    for (int32_t base = 1; base <= 3; ++base) on += MANAGER_RunnerStandingOn(base) ? 1 : 0;
    return on;
}

// The save situation a pitcher finds when he comes in.
uint8_t save_situation(int32_t team) {
    const MatchState& m = M();
    const int32_t lead = m.totals[team].runs - m.totals[1 - team].runs;
    if (lead <= 0) return 0;
    const bool lastInning = m.inning >= m.inningsToPlay;
    // In nine innings a lead of 3 counts through the eighth and with nobody out in the ninth;
    // after the first out there the next test decides.
    if ((!lastInning || m.outs == 0) && lead <= 3) return 1;
    // The tying run is on base, at bat or next up: with one runner on, a lead of 3 still passes
    // because 3 <= 1 + 2.
    if (lead <= runners_standing() + 2) return 1;
    // A lead of more than that counts early: in nine innings through the fifth, and in the sixth
    // with nobody out.
    if (m.inning + 3 < m.inningsToPlay || (m.inning + 3 == m.inningsToPlay && m.outs == 0)) return 1;
    return 0;
}

// The match's side of the save chances.
bool match_read_word(int32_t side, int32_t slot, uint32_t* word) {
    // MANAGER_SaveWord gives 0 both for a missing row and for an empty word, so the row is tested
    // first to tell the two apart.
    if (!save_bytes(side, slot)) return false;
    *word = MANAGER_SaveWord(side, slot);
    return true;
}
int32_t match_runs(int32_t side) { return M().totals[side].runs; }
int32_t match_fielding_side() { return fielding_side(); }
int32_t match_pitching_stat(int32_t side, int32_t slot, int32_t field) {
    return STATS_GetMatchStat(side, slot, 1, field, 9);
}
void match_set_candidate(int32_t slot) { M().saveCandidate = static_cast<uint8_t>(slot); }

// Filled by position, so the order here must match the fields of SaveChanceView.
constexpr SaveChanceView kMatchView{match_read_word,     MANAGER_SetSaveWord, match_runs,
                                    match_fielding_side, runners_standing,    match_pitching_stat,
                                    match_set_candidate};

}  // namespace

uint32_t MANAGER_SaveWord(int32_t side, int32_t slot) {
    const uint8_t* b = save_bytes(side, slot);
    // Lowest byte first: bytes 1, 2, 0, 0 read as 513. The top byte is widened to unsigned before
    // its shift, as 128 or more would overflow a signed int.
    return b ? static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<uint32_t>(b[3]) << 24)
             : 0;
}

void MANAGER_SetSaveWord(int32_t side, int32_t slot, uint32_t word) {
    if (uint8_t* b = save_bytes(side, slot))
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(word >> (8 * i));
}

PlayerActor* MANAGER_RunnerStandingOn(int32_t base) { return RUNNER_StandingOn(base); }

void MANAGER_OpenSaveChance(int32_t side, int32_t slot) { MANAGER_OpenSaveChanceIn(kMatchView, side, slot); }

int32_t MANAGER_CloseSaveChance(int32_t side, int32_t slot) {
    return MANAGER_CloseSaveChanceIn(kMatchView, side, slot);
}

void MANAGER_PitcherChanged(PlayerActor* a) {
    const int32_t side = side_of(a);
    // Must run before currentPitcher is overwritten below, because that field is how the leaving
    // pitcher is found.
    MANAGER_CloseSaveChance(side, M().currentPitcher[side]);
    MANAGER_OpenSaveChance(side, roster_slot(a));
    M().currentPitcher[side] = static_cast<uint8_t>(roster_slot(a));
    M().pitcherChanged = 1;
    CHART_ClearPitchLog(1 - side);  // the batters start afresh against the new pitcher
}

// An index out of range also gives 0. Unlike MANAGER_ReplaceSlotPlayer, this writes the actor at
// once for either side and leaves nothing pending.
int32_t MANAGER_SetSlotPlayer(int32_t side, int32_t slot, int32_t rosterSlot) {
    if (side < 0 || side > 1 || slot < 0 || slot > 9 || rosterSlot < 0 || rosterSlot >= 25) return 0;
    PlayerActor* a = slot_actor(side, slot);
    if (roster_slot(a) == rosterSlot) return 0;
    set_actor_player(a, side, rosterSlot);
    if (slot == 1) MANAGER_PitcherChanged(a);
    mark_appeared(a);
    return 1;
}

// True means accepted, not done: for a waiting reliever or a person's side the actor still holds
// the old player on return.
bool MANAGER_ReplaceSlotPlayer(int32_t team, int32_t slot, int32_t rosterSlot) {
    if (team < 0 || team > 1 || slot < 0 || slot > 9 || !valid_slot(team, rosterSlot)) return false;
    MatchState& m = M();
    PlayerActor* a = slot_actor(team, slot);
    if (roster_slot(a) == rosterSlot) return false;
    const bool human = MATCH_IsSideHuman(team) != 0;
    // Tests the man now in the slot. If a hitter stands there, the change skips the entrance and
    // goes on below.
    if (slot == 1 && team == fielding_side() && is_pitcher(team, roster_slot(a))) {
        // He comes in through the reliever's entrance.
        m.pendingReliever = static_cast<uint16_t>(rosterSlot);
        PLAY_SetDeliveryBank(rosterSlot);
        return true;
    }
    if (human) {
        MENU_PendingLineup.side = team;
        MENU_PendingLineup.slots[slot] = rosterSlot;
        return true;
    }
    set_actor_player(a, team, rosterSlot);
    // A hitter put into slot 1 is not entered as a pitcher, so currentPitcher goes on naming the
    // man he replaced.
    if (slot == 1 && is_pitcher(team, rosterSlot)) {
        if (MATCH_ActorHandle(m, a) == m.pitcher) RUNNER_SettleAfterPlay();
        MANAGER_EnterNewPitcher(a);
    }
    mark_appeared(a);
    clear_status_bits(team, rosterSlot);
    m.firstPitchShow = 1;  // the HUD shows the pitcher line again
    if (MATCH_ActorHandle(m, a) == m.batter) PLAY_BuildBatterCaption();
    return true;
}

void MANAGER_MakeSubstitution(int32_t team, int32_t slot, int32_t rosterSlot, int32_t now) {
    if (team < 0 || team > 1 || slot < 0 || slot > 9) return;
    // Queued before the replacement, because the outgoing player's roster slot is read from the
    // actor.
    if (!MATCH_IsSideHuman(team))
        HUD_QueueSubstitutionNotice(team, rosterSlot, roster_slot(slot_actor(team, slot)), slot);
    if (!MANAGER_ReplaceSlotPlayer(team, slot, rosterSlot)) return;
    if (now) MANAGER_PutInSubstitute(team, slot);
}

// Also runs when the change is still pending. While currentPitcher names the man in slot 1, the
// test below keeps MANAGER_EnterNewPitcher from using up pendingReliever before the entrance.
void MANAGER_PutInSubstitute(int32_t team, int32_t slot, int32_t /*previousIndex*/) {
    if (team < 0 || team > 1 || slot < 0 || slot >= 10) return;
    MatchState& m = M();
    PlayerActor* a = slot_actor(team, slot);
    // A pitcher the menus put in is entered here, once.
    if (slot == 1 && is_pitcher(team, roster_slot(a)) && m.currentPitcher[team] != roster_slot(a))
        MANAGER_EnterNewPitcher(a);
    MODEL_SetupPlayer(team, slot);
    m.firstPitchShow = 1;
    const bool atBat = m.batter == MATCH_ActorHandle(m, a) && (m.battingSide & 1) == team;
    // A batter who is already out or struck out has finished his turn, so the newcomer gets no
    // set-up at the plate.
    if (atBat && !(a->flags & ACTOR_OUT) && !(a->action & BAT_STRUCK_OUT)) {
        m.batterSetupDue = 1;
        a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        BAT_SetupBatter();
        BAT_EndSwingHold();
        MANAGER_AlignInfieldForBatter(true);
        MANAGER_AlignOutfieldForBatter(true);
        PLAY_BuildBatterCaption();  // the menus' line-up reaches the actor only now
    }
    ANIM_UpdateFlags(&a->figure);
}

void MANAGER_SwapBattingOrder(int32_t team, int32_t slotA, int32_t slotB) {
    MATCH_SwapBattingOrder(team, slotA, slotB);
}

void MANAGER_SwapFieldSlots(int32_t team, int32_t slotA, int32_t slotB) {
    if (team < 0 || team > 1 || slotA < 0 || slotA > 9 || slotB < 0 || slotB > 9 || slotA == slotB) return;
    MatchState& m = M();
    PlayerActor* a = slot_actor(team, slotA);
    PlayerActor* b = slot_actor(team, slotB);
    // Goals, targets, positions and slot bytes are copied out first because the swap below
    // exchanges the two actor records whole.
    const uint32_t handleA = MATCH_ActorHandle(m, a), handleB = MATCH_ActorHandle(m, b);
    const int32_t goalA[3] = {a->goal[0], a->goal[1], a->goal[2]};
    const int32_t goalB[3] = {b->goal[0], b->goal[1], b->goal[2]};
    const uint8_t targetA = a->target, targetB = b->target;
    const uint8_t positionA = a->position, positionB = b->position;
    const uint8_t slotByteA = a->slot, slotByteB = b->slot;
    std::swap(*a, *b);
    // Each record keeps the place of the slot it now stands in.
    a->position = positionA;
    a->slot = slotByteA;
    b->position = positionB;
    b->slot = slotByteB;
    // A person keeps the player he controls: that player's data moved from a to b, so handleA
    // becomes handleB, and the other way round. The else stops a pad from being switched straight
    // back.
    for (PadSlot& pad : m.pads) {
        if (pad.actor == handleA)
            pad.actor = handleB;
        else if (pad.actor == handleB)
            pad.actor = handleA;
    }
    // The field slots have changed hands, so the order's entries are exchanged too; that leaves
    // each player batting where he did.
    MANAGER_SwapBattingOrder(team, slotA, slotB);
    const bool onField = (a->flags & ACTOR_ACTIVE) && (b->flags & ACTOR_ACTIVE);
    if (team == fielding_side() && onField) {
        // a now holds the player who stood in slot B: he runs to A's goal, and the other way.
        PLAYER_RouteTo(a, a->pos, goalA, targetA);
        PLAYER_RouteTo(b, b->pos, goalB, targetB);
    }
    a->record = MATCH_RecordHandle(team, roster_slot(a));
    b->record = MATCH_RecordHandle(team, roster_slot(b));
    ACTOR_SetSpeedClass(a);
    ACTOR_SetSpeedClass(b);
    MODEL_SetupPlayer(team, slotA);
    MODEL_SetupPlayer(team, slotB);
}

void MANAGER_EnterNewPitcher(PlayerActor* a) {
    if (!a) return;
    MatchState& m = M();
    const int32_t team = side_of(a);
    m.batterSetupDue = 1;  // a switch hitter may take the other box against him
    // Until now the actor still held the leaving pitcher. The roster slot must be read after this
    // block, and resetting pendingReliever makes the reliever enter once.
    if (team == fielding_side() && m.pendingReliever < 25) {
        set_actor_player(a, team, m.pendingReliever);
        MODEL_SetupPlayer(team, a->position % 10);
        m.pendingReliever = kNoReliever;
    }
    const int32_t slot = roster_slot(a);
    mark_appeared(a);
    clear_status_bits(team, slot);
    m.sidePitches[team] = 0;
    m.hitsAllowed[team] = m.highContacts[team] = m.lowContacts[team] = 0;
    const int32_t leaving = m.currentPitcher[team];
    // When currentPitcher already names him, the counts of the running half go on.
    if (leaving != slot) {
        m.halfRuns[0] = 0;
        m.halfCounters[1] = 0;
    }
    // Comes while currentPitcher and saveSituation still belong to the leaving pitcher; both are
    // overwritten below.
    MANAGER_CreditHoldOrBlownSave(team, -1);
    MANAGER_PitcherChanged(a);
    REWARD_SetTeamWord(team, static_cast<uint16_t>(REWARD_GetTeamWord(team) & ~kAchievementSaveBits));
    MANAGER_AddPitching(team, slot, kGamesField);
    m.saveSituation[team] = save_situation(team);
}
