#include "game/match/fielder.h"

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
