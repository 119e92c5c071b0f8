/*
 * Makes the manager's decisions for a simulated game: when the computer lifts a tiring pitcher or
 * a weak fielder, who comes in, and whether a pitcher leaves with a save still possible.
 * Candidates are read from SIM_Block, and both kinds of change end in MANAGER_SimSetSlotPlayer,
 * which for slot 1 also closes the old pitcher's save chance and opens the new one's. The save
 * rules get their numbers through a SaveChanceView, and kSimView binds that view to the
 * simulation. Some choices draw from the random generator, so an added or dropped draw changes the
 * rest of the game.
 */
#include "game/league/simmanager.h"

#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "tolm/cmn/maths.h"

SimManagerState SIM_Manager;

namespace {

// Roster slots on a side, and also the stride between the two sides' record handles.
constexpr int32_t kRoster = STATS_SIDE_BATTERS;
constexpr int32_t kFieldOuts = 48, kFieldCharged = 49, kFieldErrors = 20;

SimulationBlock& B() { return SIM_Block; }
// Brings a 0..99 rating to 0..255; scale_small brings it to 0..7 in one step, since 3168 is 99 *
// 32. A rating of 99 gives 255 and 7.
int32_t scale255(int32_t x) { return x * 255 / 99; }
int32_t scale_small(int32_t x) { return x * 255 / 3168; }

// Weights of rating fields 22..26 by fielding slot; the pitcher's row is never asked for.
constexpr int8_t kSlotWeights[10][5] = {
    {6, 5, 3, 0, 3}, {0, 0, 0, 0, 0}, {2, 2, 5, 3, 5}, {5, 4, 3, 2, 3}, {3, 1, 5, 3, 5},
    {5, 3, 2, 1, 6}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {0, 0, 0, 0, 0},
};

bool side_has_person(int32_t side) {
    for (int32_t pad = 0; pad < 8; ++pad)
        if (FE_GetPadSide(pad) == side) return true;
    return false;
}

// The count is tested first, so a slot past the side's roster is not looked up.
bool loaded(int32_t side, int32_t slot) {
    return slot < B().rosterCounts[side] && SIM_PlayerId(side, slot) >= 0;
}
bool is_pitcher(int32_t side, int32_t slot) {
    return PLAYER_GetRecordField(&B().records[side][slot], 10) == POS_P;
}
bool appeared(int32_t side, int32_t slot) { return STATS_HasSimAppeared(side, slot) != 0; }

bool any_unused(int32_t side, bool pitchers) {
    for (int32_t s = 0; s < kRoster; ++s)
        if (loaded(side, s) && is_pitcher(side, s) == pitchers && !appeared(side, s)) return true;
    return false;
}

// Null for indices out of range and for a man without a pitcher row: 255 fails the same test as a
// row too large for the table. Callers must test the result.
uint32_t* save_flags(int32_t side, int32_t slot) {
    const uint8_t row =
        side >= 0 && side < 2 && slot >= 0 && slot < kRoster ? B().pitcherRow[side][slot] : 255;
    return row < STATS_SIDE_PITCHERS ? &SIM_Manager.saveFlags[side][row] : nullptr;
}

int32_t endurance_max(const PitcherRecord* p) { return scale255(PLAYER_GetPitcherField(p, 58)); }

// Relievers by role, in the order the inning prefers them.
int32_t pick_reliever(const int32_t (&lists)[4][kRoster], const int32_t (&counts)[4], int32_t fallback) {
    const int32_t i = B().inning;
    static constexpr int32_t orders[4][4] = {{1, 2, 3, 4}, {2, 3, 1, 4}, {3, 2, 1, 4}, {4, 3, 2, 1}};
    const int32_t* order = orders[i == 0 ? 0 : i <= 6 ? 1 : i == 7 ? 2 : 3];
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t role = order[n] - 1;
        if (counts[role] == 0) continue;
        const uint32_t r = RAND_next();
        return lists[role][(r + static_cast<uint32_t>(i)) % static_cast<uint32_t>(counts[role])];
    }
    return fallback;
}

int32_t errors_after_fifth(int32_t side, int32_t slot) {
    return B().inning > 5 ? STATS_GetSimMatchStat(side, slot, 1, kFieldErrors, 0) : 0;
}

// The simulation's side of the save chances.
bool sim_read_word(int32_t side, int32_t slot, uint32_t* word) {
    const uint32_t* flags = save_flags(side, slot);
    if (flags) *word = *flags;
    return flags != nullptr;
}
void sim_write_word(int32_t side, int32_t slot, uint32_t word) {
    if (uint32_t* flags = save_flags(side, slot)) *flags = word;
}
int32_t sim_runs(int32_t side) { return B().lineScore[side].runs; }
int32_t sim_fielding_side() { return 1 - B().battingSide; }
int32_t sim_runners_standing() {
    int32_t on = 0;
    for (int32_t base = 1; base <= 3; ++base) on += MANAGER_SimRunnerStandingOn(base) ? 1 : 0;
    return on;
}
int32_t sim_pitching_stat(int32_t side, int32_t slot, int32_t field) {
    return STATS_GetSimMatchStat(side, slot, 1, field, 9);
}
// One candidate is kept for the game, as a slot without its side, so a later close replaces it.
void sim_set_candidate(int32_t slot) { SIM_Manager.saveCandidate = static_cast<uint8_t>(slot); }

constexpr SaveChanceView kSimView{sim_read_word,     sim_write_word,       sim_runs,
                                  sim_fielding_side, sim_runners_standing, sim_pitching_stat,
                                  sim_set_candidate};

}  // namespace

// Flags are only added here, and without a lead they stay as they were. A lead of 3 with one
// runner on gives 3 - 1 = 2 and sets the close flag; 5 with three on also gives 2 but sets the
// wide one; 4 with one on gives 3 and sets neither.
uint32_t MANAGER_SaveFlagsOnEntry(uint32_t flags, int32_t lead, int32_t runnersOn) {
    if (lead <= 0) return flags;
    flags |= MANAGER_SAVE_POSSIBLE;
    if (lead - runnersOn <= 2) flags |= lead <= 3 ? MANAGER_SAVE_CLOSE : MANAGER_SAVE_WIDE;
    return flags;
}

uint32_t MANAGER_SaveFlagsOnExit(uint32_t flags, int32_t outs, int32_t ratio) {
    if (!(flags & MANAGER_SAVE_POSSIBLE)) return flags;
    // 163840 is 2.5 in 16.16, so a wide chance survives a ratio of exactly 2.5 but not one step
    // more, and it needs 9 outs too. A close chance needs 3 outs, and one with neither flag needs
    // a single out.
    const bool lost = outs < 1 || ((flags & MANAGER_SAVE_CLOSE) && outs < 3) ||
                      ((flags & MANAGER_SAVE_WIDE) && (outs < 9 || ratio >= 163841));
    return lost ? flags & ~MANAGER_SAVE_POSSIBLE : flags;
}

SimFigure* MANAGER_SimRunnerStandingOn(int32_t base) {
    return base >= 1 && base <= 3 ? SIM_Figure(B().runners[base]) : nullptr;
}

void MANAGER_OpenSaveChanceIn(const SaveChanceView& view, int32_t side, int32_t slot) {
    uint32_t word = 0;
    if (!view.readWord(side, slot, &word)) return;
    const int32_t lead = view.runs(side) - view.runs(1 - side);
    const int32_t on = side == view.fieldingSide() ? view.runnersStanding() : 0;
    view.writeWord(side, slot, MANAGER_SaveFlagsOnEntry(word, lead, on));
}

// The ratio is worked out before the word is looked up, so the caller gets it even for a man
// without a pitcher row.
int32_t MANAGER_CloseSaveChanceIn(const SaveChanceView& view, int32_t side, int32_t slot) {
    const int32_t outs = view.pitchingStat(side, slot, kFieldOuts);
    const int32_t ratio = STATS_FormatRatio(view.pitchingStat(side, slot, kFieldCharged), outs, nullptr);
    uint32_t word = 0;
    if (!view.readWord(side, slot, &word)) return ratio;
    word = MANAGER_SaveFlagsOnExit(word, outs, ratio);
    view.writeWord(side, slot, word);
    if (word & MANAGER_SAVE_POSSIBLE) view.setCandidate(slot);
    return ratio;
}

void MANAGER_SimOpenSaveChance(int32_t side, int32_t slot) { MANAGER_OpenSaveChanceIn(kSimView, side, slot); }

int32_t MANAGER_SimCloseSaveChance(int32_t side, int32_t slot) {
    return MANAGER_CloseSaveChanceIn(kSimView, side, slot);
}

// currentPitcher must still name the man leaving while his chance is closed, so it is overwritten
// last.
void MANAGER_SimPitcherChanged(SimFigure* f) {
    const int32_t side = SIM_FigureSide(f);
    MANAGER_SimCloseSaveChance(side, B().currentPitcher[side]);
    MANAGER_SimOpenSaveChance(side, SIM_FigureSlot(f));
    B().currentPitcher[side] = static_cast<uint8_t>(SIM_FigureSlot(f));
}

// Putting in the man who is already there returns 0 early, so a repeated call does not close and
// reopen a save chance. The figure's slot is set before MANAGER_SimPitcherChanged, which reads the
// newcomer from it.
int32_t MANAGER_SimSetSlotPlayer(int32_t side, int32_t slot, int32_t rosterSlot) {
    if (side < 0 || side > 1 || slot < 0 || slot > 9 || rosterSlot < 0 || rosterSlot >= kRoster) return 0;
    SimFigure* f = SIM_SideFigure(side, slot);
    if (SIM_FigureSlot(f) == rosterSlot) return 0;
    SIM_SetFigureSlot(f, rosterSlot);
    f->record = static_cast<uint32_t>(kRoster * side + rosterSlot + 1);
    if (slot == 1) MANAGER_SimPitcherChanged(f);
    if (B().inning != 0) STATS_MarkSimAppeared(SIM_BatterEntry(side, rosterSlot));
    return 1;
}

void MANAGER_CpuBullpenChoice() {
    const SimFigure* pitcher = SIM_Figure(B().pitcher);
    if (!pitcher) return;
    const int32_t side = SIM_FigureSide(pitcher);
    const int32_t current = SIM_FigureSlot(pitcher);
    const PitcherRecord* record = SIM_PitcherRecordAt(side, current);
    // A rating of 80 scales to 206, so that pitcher stays in until his stamina is below 103.
    if (!record || record->stamina >= endurance_max(record) / 2) return;  // the cheap test first
    if (side_has_person(side) || B().rosterCounts[side] == 0 || !any_unused(side, true)) return;
    int32_t lists[4][kRoster], counts[4] = {};
    int32_t fallback = current, best = -1;
    // Only unused pitchers outside the rotation qualify. The one with most stamina becomes the
    // fallback whatever his role, and on equal stamina the higher slot, met first, is kept. When
    // nobody qualifies the fallback is still the current man and no change follows.
    for (int32_t s = kRoster - 1; s >= 0; --s) {
        if (!loaded(side, s) || !is_pitcher(side, s) || appeared(side, s)) continue;
        if (TEAM_IsSlotInRotation(B().teams[side], s)) continue;
        const PitcherRecord* p = SIM_PitcherRecordAt(side, s);
        if (!p) continue;
        if (p->stamina > best) {
            best = p->stamina;
            fallback = s;
        }
        const int32_t role = PLAYER_GetPitcherField(p, 67);
        if (role >= 1 && role <= 4) lists[role - 1][counts[role - 1]++] = s;
    }
    const int32_t pick = pick_reliever(lists, counts, fallback);
    if (pick == current) return;
    MANAGER_SimSetSlotPlayer(side, 1, pick);
    // MANAGER_SimSetSlotPlayer leaves out this mark in inning 0. Without it here, a reliever
    // brought in then would still count as unused and could be offered again.
    STATS_MarkSimAppeared(SIM_BatterEntry(side, pick));
}

// With the ratings it reads at 99, the batting part gives 2 * (7 + 7 + 14 + 7) = 70 and the
// weights of slot 0 give 17 * 7 = 119, so the 50 for a man listed at this very position outweighs
// a good deal of skill.
int32_t MANAGER_SimSlotScore(int32_t side, int32_t slot, int32_t k) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kRoster || k < 0 || k > 9) return -1;
    const PlayerRecord* r = &B().records[side][slot];
    auto f = [r](int32_t field) { return PLAYER_GetRecordField(r, field); };
    if (f(10) == POS_P) return -1;
    int32_t score =
        2 * ((scale255(f(25)) / 32) + scale_small(f(20)) + 2 * scale_small(f(18)) + scale_small(f(19)));
    const int8_t* w = kSlotWeights[k];
    score += w[0] * (scale255(f(22)) / 32) + w[1] * scale_small(f(23)) + w[2] * scale_small(f(24)) +
             w[3] * scale_small(f(25)) + w[4] * scale_small(f(26));
    if (f(10) == k) score += 50;
    if (f(11) == 2) score += 20;
    return score;
}

void MANAGER_SimDefensiveSub(SimFigure* figure) {
    const int32_t side = SIM_FigureSide(figure), k = figure->position, current = SIM_FigureSlot(figure);
    if (side_has_person(side) || B().rosterCounts[side] == 0) return;
    const int32_t errors = errors_after_fifth(side, current);
    const bool tired = PLAYER_GetRecordField(&B().records[side][current], 28) >= 11;
    // A sound fielder is kept without a draw: asking the roster first would change nothing.
    if ((errors == 0 && !tired) || !any_unused(side, false)) return;
    // Out of 32768 draws, 3276 is about one in ten and 655 about one in fifty. The draw is taken
    // only when there are errors; a tired man goes out whatever it says.
    const bool erred = errors > 0 && static_cast<int32_t>(RAND_next() & 0x7FFF) < (errors >= 3 ? 3276 : 655);
    if (!erred && !tired) return;
    int32_t best = -1, bestScore = -1;
    for (int32_t s = 0; s < kRoster; ++s) {
        if (s == current || !loaded(side, s) || is_pitcher(side, s) || appeared(side, s)) continue;
        const int32_t score = MANAGER_SimSlotScore(side, s, k);
        // The strict comparison gives ties to the lowest slot and keeps out a score of -1.
        if (score > bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (best >= 0) MANAGER_SimSetSlotPlayer(side, k, best);
}

// Slot 1 is left to MANAGER_CpuBullpenChoice, and slot 9 takes part only when dhRule[2] is set.
void MANAGER_SimDefensiveSubs() {
    const int32_t last = SETTINGS_block.dhRule[2] ? 9 : 8;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k <= last; ++k)
            if (k != 1) MANAGER_SimDefensiveSub(SIM_SideFigure(side, k));
}
