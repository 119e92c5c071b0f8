// The computer manager's substitutions: pinch hitters, defensive replacements, pinch
// runners and pitching changes.
#include <algorithm>

#include "game/ingame/chartpitch.h"
#include "game/league/stats.h"
#include "game/match/bullpen.h"
#include "game/match/cpumgr.h"
#include "game/match/managerutil.h"
#include "game/match/manager.h"
#include "game/match/match.h"

using namespace mgr;

namespace {

bool appeared(int32_t team, int32_t slot) { return STATS_HasAppeared(team, slot) != 0; }
// Capped at the 25 roster slots that record() and pitcher_record() accept.
int32_t roster_count(int32_t team) { return std::min<int32_t>(M().rosterCounts[team], 25); }

bool unused_pitcher(int32_t team, bool withField27Zero) {
    for (int32_t s = 0; s < roster_count(team); ++s)
        if (is_pitcher(team, s) && !appeared(team, s) && (!withField27Zero || field(team, s, 27) == 0))
            return true;
    return false;
}

// Relies on the outfield positions being numbered without a gap from POS_LF to POS_RF.
bool is_outfield(int32_t position) { return position >= POS_LF && position <= POS_RF; }

// The inning from which a starter due up at 0-0 is batted for.
int32_t pinch_inning_for_starter(int32_t innings) {
    // MATCH_Init makes the length an odd number. A three-inning match takes the default 4, which
    // it reaches only in extra innings.
    switch (innings) {
    case 5: return 5;
    case 7: return 6;
    case 9: return 8;
    default: return 4;
    }
}

// Returns the strongest unused hitter who beats the given strength, or -1. On a tie the lower
// roster slot stays.
int32_t best_candidate(int32_t team, int32_t slot, int32_t strength) {
    int32_t best = -1, bestStrength = strength;
    for (int32_t s = 0; s < roster_count(team); ++s) {
        if (appeared(team, s) || is_pitcher(team, s)) continue;
        const int32_t position = field(team, s, 10);
        // Slot 1 takes a hitter of any position. Other slots want their own position, though
        // outfielders may stand in for one another.
        const bool allowed = slot == 1 || position == slot || (is_outfield(slot) && is_outfield(position));
        const int32_t st = MANAGER_BatterStrength(team, s);
        if (allowed && st > bestStrength) {
            best = s;
            bestStrength = st;
        }
    }
    return best;
}

// Field 25 is also the speed that MANAGER_CpuPinchRunner compares.
int32_t defence_value(int32_t team, int32_t slot) { return field(team, slot, 22) + field(team, slot, 25); }

}  // namespace

void MANAGER_CpuPinchHitter() {
    MatchState& m = M();
    const int32_t team = batting_side();
    const PlayerActor* b = actor(m.batter);
    if (!b || MATCH_IsSideHuman(team)) return;
    const int32_t slot = b->position % 10;
    const int32_t current = roster_slot(b);
    const int32_t s = MANAGER_BatterStrength(team, current);
    bool always = false;
    if (slot == 1) {
        const bool starter = current == m.startingPitcher[team];
        const bool otherScored = m.totals[1 - team].runs > 0, ownScored = m.totals[team].runs > 0;
        // A starter whose opponents have not scored stays in while his side leads or the inning is
        // early. At 0-0 from the eighth of nine he is batted for without asking
        // MANAGER_CpuPinchHit. Otherwise slot 1 needs an unused pitcher whose field 27 is zero.
        if (starter && !otherScored) {
            if (m.inning < pinch_inning_for_starter(m.inningsToPlay) || ownScored) return;
            always = true;
        } else if (!unused_pitcher(team, true)) {
            return;
        }
    } else if (s > 249) {
        return;
    }
    const int32_t candidate = best_candidate(team, slot, s);
    if (candidate < 0 || candidate == current) return;
    if (always || MANAGER_CpuPinchHit(candidate)) MANAGER_MakeSubstitution(team, slot, candidate, 1);
}

// The first pass finds the best unused fielder for each position, the second compares him with the
// man in that slot. A bench player is listed under his own position alone, so he cannot be sent in
// twice.
void MANAGER_CpuDefensiveSubs() {
    const int32_t team = fielding_side();
    if (MATCH_IsSideHuman(team)) return;
    int32_t bestValue[10], bestSlot[10];
    // Starting at -1 lets a player with a value of 0 be listed.
    std::fill(bestValue, bestValue + 10, -1);
    std::fill(bestSlot, bestSlot + 10, -1);
    for (int32_t s = 0; s < roster_count(team); ++s) {
        if (appeared(team, s) || is_pitcher(team, s)) continue;
        const int32_t position = field(team, s, 10);
        if (position < 0 || position > 9) continue;
        if (defence_value(team, s) > bestValue[position]) {
            bestValue[position] = defence_value(team, s);
            bestSlot[position] = s;
        }
    }
    for (int32_t slot = 0; slot < 10; ++slot) {
        if (slot == 1) continue;
        const PlayerActor* a = slot_actor(team, slot);
        const int32_t current = roster_slot(a);
        // A man playing away from his recorded position is left where he is.
        if (field(team, current, 10) != slot || bestSlot[slot] < 0) continue;
        // The gain must exceed 10: against a value of 120, a bench player with 130 stays out and
        // one with 131 comes in.
        if (bestValue[slot] > defence_value(team, current) + 10)
            MANAGER_MakeSubstitution(team, slot, bestSlot[slot], 1);
    }
}

void MANAGER_CpuPinchRunner() {
    MatchState& m = M();
    const int32_t team = batting_side();
    if (MATCH_IsSideHuman(team)) return;
    // Runs the batting side is behind; negative when it leads.
    const int32_t d = m.totals[fielding_side()].runs - m.totals[team].runs;
    PlayerActor* runners[3];
    int32_t n = 0;
    // Goes from third to first, so runners[0] is the one nearest home.
    for (int32_t base = 3; base >= 1; --base) {
        PlayerActor* r = actor(m.runnerSlot[base]);
        if (r && (r->flags & ACTOR_ACTIVE) && !(r->flags & ACTOR_OUT)) runners[n++] = r;
    }
    // With more runs to make up than men on base, none of them can be the tying run.
    if (n == 0 || d > n) return;
    for (int32_t i = 0; i < n; ++i) {
        // Picks the tying run: 2 behind with men on third and first, that is i = 1, the man on
        // first. At 0-0 or level, i = 0 matches d + 1, the lead run. When the side is ahead
        // nothing matches.
        if (i + 1 != d && i + 1 != d + 1) continue;
        PlayerActor* runner = runners[i];
        const int32_t speed = field(team, roster_slot(runner), 25);
        // A runner of speed 60 gives way to 71 or more. Pitchers on the bench are considered as
        // well.
        int32_t fastest = -1, fastestSpeed = speed + 10;
        for (int32_t s = 0; s < roster_count(team); ++s)
            if (!appeared(team, s) && field(team, s, 25) > fastestSpeed) {
                fastest = s;
                fastestSpeed = field(team, s, 25);
            }
        if (fastest >= 0) MANAGER_MakeSubstitution(team, runner->position % 10, fastest, 1);
        // One runner at most is replaced in a call.
        return;
    }
}

int32_t MANAGER_BestReliever(int32_t team, int32_t role) {
    int32_t best = -1, bestStamina = 0;
    for (int32_t s = 0; s < roster_count(team); ++s) {
        const PitcherRecord* p = pitcher_record(team, s);
        if (!p || !is_pitcher(team, s) || appeared(team, s)) continue;
        if (role != 0 && PLAYER_GetPitcherField(p, 67) != role) continue;
        // Starting from 0 means a reliever with no stamina left is not picked; on a tie the lower
        // roster slot stays.
        if (p->stamina > bestStamina) {
            best = s;
            bestStamina = p->stamina;
        }
    }
    return best;
}

void MANAGER_CpuPitchingChange() {
    MatchState& m = M();
    const int32_t team = fielding_side();
    // A reliever already waiting for his entrance blocks a second change.
    if (m.contest || MATCH_IsSideHuman(team) || m.pendingReliever < 25) return;
    if (!unused_pitcher(team, false)) return;
    const PlayerActor* pitcher = slot_actor(team, 1);
    const int32_t current = roster_slot(pitcher);
    // A hitter left standing in slot 1 skips these tests and is replaced if a reliever can be
    // found.
    if (is_pitcher(team, current)) {
        const PitcherRecord* p = pitcher_record(team, current);
        // A rating of 80 scales to 206, so half is 103: at 103 or more he stays unless
        // MANAGER_CpuWantsChange says otherwise.
        const int32_t half = p ? scale255(PLAYER_GetPitcherField(p, 58)) / 2 : 0;
        if (p && p->stamina >= half && !MANAGER_CpuWantsChange()) return;
    }
    const int32_t left = m.inningsToPlay - m.inning;
    static constexpr int32_t orders[3][3] = {{2, 3, 4}, {3, 2, 4}, {4, 3, 2}};
    // In nine innings the first row serves through the fifth, the second in the sixth and seventh,
    // the third from the eighth on. Extra innings make left negative and also use the third.
    const int32_t* order = orders[left >= 4 ? 0 : left >= 2 ? 1 : 2];
    int32_t candidate = -1;
    for (int32_t i = 0; i < 3 && candidate < 0; ++i) candidate = MANAGER_BestReliever(team, order[i]);
    // No reliever had one of the three roles, so one of whatever role will do.
    if (candidate < 0) candidate = MANAGER_BestReliever(team, 0);
    if (candidate < 0) return;
    CHART_ClearPitchLog(batting_side());  // the chart shows the new pitcher's pitches only
    MANAGER_MakeSubstitution(team, 1, candidate, 1);
    // The warm-up of whoever stands in the slot now: the leaving pitcher while the reliever
    // walks in, the reliever when he took the slot at once.
    MANAGER_ResetWarmup(team, roster_slot(slot_actor(team, 1)));
}
