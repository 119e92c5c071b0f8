#include "game/match/fielder.h"

#include <cstdint>

#include "game/match/matchstate.h"

namespace {
int32_t requests = 0;
}  // namespace

void FIELDER_Reset()
{
    requests = 0;
    MATCH_state.throwTarget = 19;
}

// The chaser search runs on the next fielding pass; with no ball in play it finds nobody.
void FIELDER_RequestPick() { ++requests; }
int32_t FIELDER_PickRequests() { return requests; }

// No live ball yet: nobody is nearest, no throw is chosen and nobody has a job.
void FIELDER_NearestThree() {}
void FIELDER_ChooseThrowTarget() { MATCH_state.throwTarget = 19; }
void FIELDER_RunJobs() {}

// Without predicted ball paths the two fielders nearest the ball go for it where it is.
bool FIELDER_PickChaser(int32_t pick[2], FieldPoint points[2])
{
    MatchState& m = MATCH_state;
    const PlayerActor* team = MATCH_Actor(m, m.fieldingTeam);
    pick[0] = pick[1] = -1;
    if (!team) return false;
    int64_t best[2] = {INT64_MAX, INT64_MAX};
    for (int32_t i = 0; i < 9; ++i) {
        const int64_t dx = int64_t{team[i].pos[0]} - m.ball.pos[0], dz = int64_t{team[i].pos[2]} - m.ball.pos[2];
        const int64_t d = dx * dx + dz * dz;
        if (d < best[0]) {
            best[1] = best[0], pick[1] = pick[0];
            best[0] = d, pick[0] = i;
        } else if (d < best[1]) {
            best[1] = d, pick[1] = i;
        }
    }
    for (int k = 0; k < 2; ++k) points[k] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
    return true;
}
