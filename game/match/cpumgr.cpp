#include "game/match/cpumgr.h"

#include "game/league/reward.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"

// The starter is the pitcher the line-up put on the mound; no reliever is warming.
void CPUMGR_PreparePitching(int32_t side)
{
    if (side < 0 || side > 1) return;
    MATCH_state.pitchersOfRecord[side] = MATCH_state.fieldSlots[side][1];
}

void CPUMGR_ResetAlignment()
{
    MATCH_state.cpuManager[0] = 8;
    MATCH_state.cpuManager[1] = 8;
}

// The manager's decisions come with its strategy rules: until then it keeps the line-up.
void CPUMGR_SetOutfieldAlignment(int32_t, int32_t, int32_t) {}
void CPUMGR_PitchingChange(int32_t) {}
void CPUMGR_ConsiderPitchingChange(int32_t) {}
void CPUMGR_ConsiderPinchHitter(int32_t) {}
void CPUMGR_ConsiderDefensiveSub(int32_t) {}
void CPUMGR_ConsiderLateChange(int32_t) {}
void CPUMGR_ResetSetups() {}
void CPUMGR_PrePitch() {}

// The momentum tables come with the CPU manager's strategy; until then no play moves it.
int32_t MANAGER_PlayMomentum() { return 0; }

bool MANAGER_CatchUpActive(int32_t role)
{
    const MatchState& m = MATCH_state;
    if (!REWARD_IsActiveForTeam(26, m.teams[0]) && !REWARD_IsActiveForTeam(26, m.teams[1])) return false;
    const int32_t batting = m.battingSide & 1;
    const int32_t side = role == 0 ? 1 - batting : batting;
    return !MATCH_IsSideHuman(side) && m.totals[side].runs < m.totals[1 - side].runs;
}

void MANAGER_UpdatePitcherOfRecord(int32_t p)
{
    MatchState& m = MATCH_state;
    constexpr int32_t kNone = 63;
    enum { HomeWinning, VisitorsWinning, HomeLosing, VisitorsLosing };
    const int32_t home = m.totals[0].runs, visitors = m.totals[1].runs;
    if (home == visitors || p == kNone) {
        for (int i = 0; i < 4; ++i) m.pitchersOfRecord[i] = kNone;
        m.saveCandidate = kNone;
        for (auto& side : m.saveFlags)
            for (auto& word : side) word[0] &= static_cast<uint8_t>(~0x0Du);  // bits 0, 2 and 3
        return;
    }
    // The current pitcher of a team stands in its fielding slot 1.
    auto pitcher_of = [&m](int32_t side) {
        const PlayerActor* a = MATCH_Actor(m, static_cast<uint32_t>(10 * side + 2));
        return static_cast<uint8_t>(a ? (a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT : kNone);
    };
    if (m.battingSide == 0 && home - visitors == 1) {
        m.pitchersOfRecord[VisitorsLosing] = static_cast<uint8_t>(p);
        m.pitchersOfRecord[HomeWinning] = pitcher_of(0);
    } else if (m.battingSide == 1 && visitors - home == 1) {
        m.pitchersOfRecord[HomeLosing] = static_cast<uint8_t>(p);
        m.pitchersOfRecord[VisitorsWinning] = pitcher_of(1);
    }
}
