/*
 * Runs the warm-up of both sides' pitchers and books their results. The warming flag and level
 * live in each pitcher's record, the two bullpen places per side in the match state; starting,
 * stopping and resetting a warm-up change flag and place together. MANAGER_PrepareMatchPitching
 * has to run before the rest, as it clears all this and names the starters. MANAGER_BullpenStep
 * then moves the levels, MANAGER_UpdatePitcherOfRecord follows the lead as runs score, and
 * MANAGER_CreditGameEnd turns its entries into wins and losses.
 */
#include "game/match/bullpen.h"

#include "game/league/simmanager.h"
#include "game/league/stats.h"
#include "game/match/managerutil.h"
#include "game/match/manager.h"
#include "game/match/pitch.h"

using namespace mgr;

namespace {

constexpr int32_t kWarmingField = 54, kLevelField = 55;
constexpr int32_t kRestedLevel = 7, kFullyWarm = 31;
constexpr int32_t kWarmupStamina = 52429;  // 0.8 in 16.16
constexpr int32_t kGames = 0, kWins = 41, kLosses = 42, kHolds = 43, kBlownSaves = 44, kGamesStarted = 45,
                  kCompleteGames = 46, kShutouts = 47, kOuts = 48, kCharged = 49;
constexpr uint32_t kCredited = 1u << 1;
// Indexes into pitchersOfRecord; side 0 is the home side.
enum { HomeWinning, VisitorsWinning, HomeLosing, VisitorsLosing };

bool appeared(int32_t team, int32_t slot) { return STATS_HasAppeared(team, slot) != 0; }

void set_warming(PitcherRecord* p, bool on) { PLAYER_SetPitcherField(p, kWarmingField, on ? 1 : 0); }
void set_level(PitcherRecord* p, int32_t level) { PLAYER_SetPitcherField(p, kLevelField, level); }
int32_t level_of(const PitcherRecord* p) { return PLAYER_GetPitcherField(p, kLevelField); }

void bullpen_remove(int32_t team, int32_t slot) {
    for (uint8_t& entry : M().bullpen[team])
        if (entry == slot) entry = kEmptyBullpen;
}

// A pitcher who already has a place counts as added, so no one takes both; false means both places
// belong to others.
bool bullpen_add(int32_t team, int32_t slot) {
    uint8_t* entries = M().bullpen[team];
    if (entries[0] == slot || entries[1] == slot) return true;
    for (int i = 0; i < 2; ++i)
        if (entries[i] == kEmptyBullpen) {
            entries[i] = static_cast<uint8_t>(slot);
            return true;
        }
    return false;
}

int32_t warming_unused(int32_t team) {
    int32_t n = 0;
    for (int32_t s = 0; s < M().rosterCounts[team] && s < 25; ++s) {
        const PitcherRecord* p = pitcher_record(team, s);
        if (p && is_pitcher(team, s) && PLAYER_GetPitcherField(p, kWarmingField) && !appeared(team, s)) ++n;
    }
    return n;
}

// The order of the tests matters: the pitchers in the game are dealt with first and never reach
// the warming rules, and a pitcher who is not warming cools by one level a step down to 0.
void step_pitcher(int32_t team, int32_t slot, PitcherRecord* p) {
    const MatchState& m = M();
    const int32_t level = level_of(p);
    if (slot == m.currentPitcher[team]) {
        set_warming(p, false);
        // The current pitcher climbs back to the rested level one step at a time; a higher level
        // from the bullpen is kept.
        if (level < kRestedLevel) set_level(p, level + 1);
        return;
    }
    if (team != fielding_side() && slot == roster_slot(slot_actor(team, 1))) {
        set_level(p, kRestedLevel);
        return;
    }
    if (!PLAYER_GetPitcherField(p, kWarmingField)) {
        if (level > 0) set_level(p, level - 1);
        return;
    }
    if (team == batting_side()) {
        // While his own side bats, a warming pitcher is simply held at the rested level, at no
        // cost in stamina.
        set_level(p, kRestedLevel);
    } else if (level >= kFullyWarm) {
        // At the top level he stops by himself and frees his place; from the next step on he cools
        // down.
        set_warming(p, false);
        bullpen_remove(team, slot);
    } else {
        // The first step lifts any lower level straight to 8 for free: level 3 becomes 8. The 23
        // steps from there to 31 each cost kWarmupStamina.
        if (level > kRestedLevel) PITCH_UseStamina(p, kWarmupStamina);
        set_level(p, (level < kRestedLevel ? kRestedLevel : level) + 1);
    }
}

int32_t game_stat(int32_t team, int32_t slot, int32_t field, uint32_t split) {
    return STATS_GetMatchStat(team, slot, 1, field, split);
}

// The winner's pitcher of record, or his current pitcher when no pitcher holds it.
int32_t winning_pitcher(int32_t team) {
    // A side's entry can be empty, and then it fails the pitcher test; the fallback makes sure a
    // decision has someone to go to.
    const int32_t p = M().pitchersOfRecord[team == 0 ? HomeWinning : VisitorsWinning];
    return is_pitcher(team, p) ? p : M().currentPitcher[team];
}

int32_t losing_pitcher(int32_t team) {
    const int32_t p = M().pitchersOfRecord[team == 0 ? HomeLosing : VisitorsLosing];
    return is_pitcher(team, p) ? p : M().currentPitcher[team];
}

}  // namespace

void MANAGER_AddPitching(int32_t team, int32_t rosterSlot, int32_t field) {
    if (uint8_t* entry = STATS_PitcherEntry(team, rosterSlot)) STATS_AddMatchPitching(nullptr, entry, field);
}

int32_t MANAGER_WarmupLevel(int32_t team, int32_t slot) {
    const PitcherRecord* p = pitcher_record(team, slot);
    return p ? level_of(p) : 0;
}

bool MANAGER_IsWarming(int32_t team, int32_t slot) {
    const PitcherRecord* p = pitcher_record(team, slot);
    return p && PLAYER_GetPitcherField(p, kWarmingField) != 0;
}

// Mode 1 starts, mode 2 switches over and any other mode stops. False means nothing was changed: a
// bad slot, the pitcher now in the game, or no room.
bool MANAGER_ToggleWarmup(int32_t mode, int32_t team, int32_t slot) {
    PitcherRecord* p = valid_slot(team, slot) ? pitcher_record(team, slot) : nullptr;
    if (!p || slot == roster_slot(slot_actor(team, 1))) return false;
    const bool start = mode == 2 ? !MANAGER_IsWarming(team, slot) : mode == 1;
    if (start) {
        // Besides the two places, no more than two pitchers who have not yet appeared may warm at
        // once; one already warming is not held up by this limit.
        if (!MANAGER_IsWarming(team, slot) && warming_unused(team) >= 2) return false;
        if (!bullpen_add(team, slot)) return false;
    } else {
        bullpen_remove(team, slot);
    }
    set_warming(p, start);
    return true;
}

void MANAGER_ResetWarmup(int32_t team, int32_t slot) {
    PitcherRecord* p = pitcher_record(team, slot);
    if (!p) return;
    set_warming(p, false);
    set_level(p, kRestedLevel);
    bullpen_remove(team, slot);
}

void MANAGER_PrepareMatchPitching() {
    MatchState& m = M();
    m.pendingReliever = kNoReliever;
    m.saveSituation[0] = m.saveSituation[1] = 0;
    // Passing kNone takes the branch for a level score, which empties the pitchers of record, the
    // save candidate and the save flags.
    MANAGER_UpdatePitcherOfRecord(kNone);
    for (int32_t team = 0; team < 2; ++team) {
        m.bullpen[team][0] = m.bullpen[team][1] = kEmptyBullpen;
        PITCH_ForgetSpeed(team);
        for (PitcherRecord& p : m.pitcherRecords[team]) {
            set_warming(&p, false);
            set_level(&p, 0);
        }
        const int32_t starter = roster_slot(slot_actor(team, 1));
        // Both stay at kNone if the side's pitcher position is not held by a pitcher, and no game
        // or start is booked for him.
        m.startingPitcher[team] = m.currentPitcher[team] = static_cast<uint8_t>(kNone);
        if (!is_pitcher(team, starter)) continue;
        m.startingPitcher[team] = m.currentPitcher[team] = static_cast<uint8_t>(starter);
        MANAGER_AddPitching(team, starter, kGames);
        MANAGER_AddPitching(team, starter, kGamesStarted);
        if (PitcherRecord* p = pitcher_record(team, starter)) {
            // This must follow the loop that sets all levels to 0, or the starter would begin
            // cold.
            set_level(p, kRestedLevel);
            p->flags16 &= ~3u;
        }
    }
}

void MANAGER_BullpenStep() {
    if (M().contest) return;
    for (int32_t team = 0; team < 2; ++team)
        for (int32_t s = 0; s < M().rosterCounts[team] && s < 25; ++s)
            if (PitcherRecord* p = pitcher_record(team, s); p && is_pitcher(team, s))
                step_pitcher(team, s, p);
}

// To be called after each single run has been added to the totals, with p the pitcher it is
// charged to.
void MANAGER_UpdatePitcherOfRecord(int32_t p) {
    MatchState& m = M();
    const int32_t home = m.totals[0].runs, visitors = m.totals[1].runs;
    // A run that ties the game or puts the batters ahead costs the fielders' save situation.
    const int32_t fielding = fielding_side();
    if (p != kNone && m.totals[fielding].runs <= m.totals[1 - fielding].runs &&
        m.saveSituation[fielding] == 1)
        m.saveSituation[fielding] = 3;
    // A level score wipes out every claim to a decision, so the next lead starts afresh.
    if (home == visitors || p == kNone) {
        for (uint8_t& r : m.pitchersOfRecord) r = kNone;
        m.saveCandidate = kNone;
        for (auto& side : m.saveFlags)
            for (auto& word : side)
                word[0] &=
                    static_cast<uint8_t>(~(MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE | MANAGER_SAVE_WIDE));
        return;
    }
    // Only the run that puts the batters ahead by one assigns a decision. When the home side goes
    // from 3-3 to 4-3, p is set to lose and its own current pitcher to win; at 5-3 nothing
    // changes. Two runs added at once from a tie would skip this.
    if (m.battingSide == 0 && home - visitors == 1) {
        m.pitchersOfRecord[VisitorsLosing] = static_cast<uint8_t>(p);
        m.pitchersOfRecord[HomeWinning] = m.currentPitcher[0];
    } else if (m.battingSide == 1 && visitors - home == 1) {
        m.pitchersOfRecord[HomeLosing] = static_cast<uint8_t>(p);
        m.pitchersOfRecord[VisitorsWinning] = m.currentPitcher[1];
    }
}

// A situation of 1 still stands at the end and earns a hold, unless the current pitcher is the one
// in slot or slot is -1, as in a tied game. A situation of 3, set when the lead was lost, is a
// blown save whatever the slot.
void MANAGER_CreditHoldOrBlownSave(int32_t team, int32_t slot) {
    const MatchState& m = M();
    const int32_t current = m.currentPitcher[team];
    if (m.saveSituation[team] == 1 && slot != -1 && slot != current)
        MANAGER_AddPitching(team, current, kHolds);
    else if (m.saveSituation[team] == 3)
        MANAGER_AddPitching(team, current, kBlownSaves);
}

int32_t MANAGER_PickWinningReliever(int32_t team, int32_t starter) {
    int32_t pick = starter;
    for (int32_t s = 0; s < M().rosterCounts[team] && s < 25; ++s) {
        if (s == starter || !is_pitcher(team, s) || !(MANAGER_SaveWord(team, s) & MANAGER_SAVE_POSSIBLE))
            continue;
        // Outs speak for a reliever, and each charged run weighs four against him: 6 outs and one
        // charged come to 2 if the other figures are zero. If no one gets above zero, the starter
        // is returned.
        const int32_t value = game_stat(team, s, kOuts, 9) + game_stat(team, s, 14, 15) +
                              game_stat(team, s, 21, 0) + game_stat(team, s, 22, 0) -
                              2 * (game_stat(team, s, 6, 15) + 2 * game_stat(team, s, kCharged, 9));
        if (value > 0) pick = s;
    }
    return pick;
}

namespace {

void credit_complete_games() {
    const MatchState& m = M();
    for (int32_t team = 0; team < 2; ++team) {
        const int32_t starter = m.startingPitcher[team];
        // A starter who is still the current pitcher at the end has pitched the whole game; this
        // is booked for tied games too.
        if (starter == kNone || starter != m.currentPitcher[team]) continue;
        MANAGER_AddPitching(team, starter, kCompleteGames);
        if (m.totals[1 - team].runs == 0) MANAGER_AddPitching(team, starter, kShutouts);
    }
}

// A game that ends level has no decision; a lead given away is still a blown save.
void credit_tied_game() {
    MatchState& m = M();
    m.gameResult[0] = static_cast<uint8_t>(MANAGER_TIED_GAME);
    m.gameResult[1] = m.gameResult[2] = static_cast<uint8_t>(kNone);
    for (int32_t team = 0; team < 2; ++team) MANAGER_CreditHoldOrBlownSave(team, -1);
}

}  // namespace

void MANAGER_CreditGameEnd(int32_t w) {
    MatchState& m = M();
    credit_complete_games();
    if (w == MANAGER_TIED_GAME) {
        credit_tied_game();
        return;
    }
    // The tie has to be handled before this mask, which would turn its value into a side.
    w &= 1;
    const int32_t l = 1 - w;
    MANAGER_CloseSaveChance(w, m.currentPitcher[w]);
    int32_t winner = winning_pitcher(w);
    const int32_t starter = m.startingPitcher[w];
    // After the third inning a starter keeps the win only with more than half of the innings'
    // outs. In the ninth the limit is 27: 13 outs, doubled to 26, pass the win on, while 14 outs,
    // doubled to 28, keep it.
    if (winner == starter && m.inning > 3 && 2 * game_stat(w, starter, kOuts, 9) <= 3 * m.inning) {
        winner = MANAGER_PickWinningReliever(w, starter);
        MANAGER_SetSaveWord(w, starter, MANAGER_SaveWord(w, starter) | kCredited);
    }
    const int32_t loser = losing_pitcher(l);
    m.gameResult[0] = static_cast<uint8_t>(w);
    m.gameResult[1] = static_cast<uint8_t>(winner);
    m.gameResult[2] = static_cast<uint8_t>(loser);
    const bool winnersBat = batting_side() == w;
    if (winnersBat) STATS_EvalSideSituation(w);
    MANAGER_AddPitching(w, winner, kWins);
    MANAGER_AddPitching(l, loser, kLosses);
    if (winnersBat) STATS_EvalSideSituation(l);
    // This needs the final winner, as a current pitcher who took the win must not get a hold as
    // well.
    MANAGER_CreditHoldOrBlownSave(w, winner);
    MANAGER_CreditHoldOrBlownSave(l, loser);
    const int32_t candidate = m.saveCandidate;
    // The save candidate is passed over when he is also the winner.
    if (candidate != kNone && candidate != winner && is_pitcher(w, candidate))
        MANAGER_SetSaveWord(w, candidate, MANAGER_SaveWord(w, candidate) | kCredited);
}
