#include "game/match/actor.h"

#include "game/match/matchstate.h"

namespace {

uint32_t handle_of(int32_t index) { return static_cast<uint32_t>(index + 1); }

}  // namespace

void MATCH_InitActors()
{
    MatchState& m = MATCH_state;
    const int32_t batting = m.battingSide & 1;
    const int32_t field = (1 - batting) * 10;
    m.fieldingTeam = handle_of(field);
    m.battingTeam = handle_of(batting * 10);
    m.catcher = handle_of(field + 0);
    m.pitcher = handle_of(field + 1);
    m.firstBaseman = handle_of(field + 2);
    m.secondBaseman = handle_of(field + 3);
    m.shortstop = handle_of(field + 4);
    m.thirdBaseman = handle_of(field + 5);
    for (int i = 0; i < 3; ++i) m.outfielders[i] = handle_of(field + 6 + i);
    for (PlayerActor& a : m.actors) {
        a.flags &= ~ACTOR_ACTIVE;
        a.substitute = 0xFFFF;
        a.substituteWord = -1;
    }
    for (int slot = 0; slot < 9; ++slot) m.actors[field + slot].flags |= ACTOR_ACTIVE;
    const int32_t first = m.battingOrder[batting][0] % 10;
    m.batter = handle_of(batting * 10 + first);
    m.actors[batting * 10 + first].flags |= ACTOR_ACTIVE;
}

// Routes are laid by the fielding and running code; until one is laid an actor stands.
void ACTOR_Locomote(PlayerActor*) {}
