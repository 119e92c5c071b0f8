/*
 * Puts the twenty actors of a match into their starting state and applies the teams' rewards to
 * the player records. MATCH_InitActors first resets each actor and packs its speed class into
 * flags, then raises ratings for one side after the other, ten actors to a side. The order
 * matters: the stored speed class comes from the running rating as it was before the boosts.
 */
#include "game/match/actor.h"

#include <initializer_list>

#include "game/league/reward.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"

namespace {

// flags bits 9..13, 20 and 25..31 are cleared; 0..8, 14..19 and 21..24 are kept.
constexpr uint32_t kKeptFlags = 0x1FFu | (0x3Fu << 14) | (0xFu << 21);
constexpr uint32_t kClearedFlags2 = (1u << 6) | (1u << 15) | (1u << 16);
constexpr int32_t kBoost = 20;
constexpr int32_t kRatingCap = 127;

void boost(PlayerRecord* r, std::initializer_list<int32_t> fields, bool toCap) {
    for (int32_t f : fields) {
        // Adds 20 and caps at 127, so 100 becomes 120 and 115 becomes 127. The result goes into
        // the record itself, so a second call adds again.
        const int32_t v = toCap ? kRatingCap : PLAYER_GetRecordField(r, f) + kBoost;
        PLAYER_SetRecordField(r, f, v > kRatingCap ? kRatingCap : v);
    }
}

void apply_rewards(MatchState& m, int32_t side) {
    const int32_t team = m.teams[side];
    const bool allStars = !MATCH_IsSideHuman(side) &&
                          (REWARD_IsActiveForTeam(25, m.teams[0]) || REWARD_IsActiveForTeam(25, m.teams[1]));
    for (int i = 0; i < 10; ++i) {
        PlayerRecord* r = MATCH_Record(m, m.actors[10 * side + i].record);
        if (!r) continue;
        if (REWARD_IsActiveForTeam(19, team)) boost(r, {26, 25}, false);
        if (REWARD_IsActiveForTeam(17, team)) boost(r, {19, 20, 26, 18}, false);
        if (REWARD_IsActiveForTeam(18, team)) boost(r, {23, 22, 24, 25, 26}, false);
        // Comes last, so 127 replaces whatever the additions above gave.
        if (allStars) boost(r, {23, 20, 18, 24, 19, 26, 25}, true);
    }
}

}  // namespace

int32_t ACTOR_SpeedClass(const PlayerActor* a) {
    const PlayerRecord* r = MATCH_Record(MATCH_state, a->record);
    const int32_t rating = r ? PLAYER_GetRecordField(r, 25) : 0;
    // Integer division makes steps: rating 24 gives 7 - 0 = 7, 25 gives 7 - 1 = 6 and 127 gives 7
    // - 5 = 2. A missing record counts as rating 0.
    return 7 - rating * 255 / 6336;
}

void ACTOR_SetSpeedClass(PlayerActor* a) {
    const uint32_t cls = static_cast<uint32_t>(ACTOR_SpeedClass(a)) & 7u;
    a->flags = (a->flags & ~ACTOR_SPEED_MASK) | (cls << ACTOR_SPEED_SHIFT);
}

void MATCH_InitActors() {
    MatchState& m = MATCH_state;
    for (PlayerActor& a : m.actors) {
        a.step[0] = a.step[2] = 0;
        ROUTE_Stop(&a);
        a.burstTicks = 0;
        a.idleTicks = static_cast<uint8_t>(a.position % 2);
        a.base = 0;
        a.target = 7;
        a.resetWord = -1;
        a.flags &= kKeptFlags;
        a.flags2 &= ~kClearedFlags2;
        ACTOR_SetSpeedClass(&a);
        // End callbacks such as those of the action sequences find their player through this
        // handle.
        a.figure.playerOwner = MATCH_ActorHandle(m, &a);
    }
    apply_rewards(m, 0);
    apply_rewards(m, 1);
    for (int i = 0; i < MATCH_UMPIRES; ++i) {
        m.umpires[i].id = 1024 + i;
        m.umpires[i].word = 0;
    }
    FIELDER_InitTagAnims();
    PLAY_SetDeliveryBank(PLAY_NO_DELIVERY_BANK);
}
