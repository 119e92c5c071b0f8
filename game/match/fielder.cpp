#include "game/match/fielder.h"

#include <cstdint>

#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/match/ball.h"
#include "game/match/cpumgr.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/runspeed.h"
#include "game/match/route.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kStance = 107;
constexpr int32_t kCrouch = 156;
constexpr int32_t kTagContact = 14;
constexpr uint32_t kTagPending = 1u << 25;

struct TagAnim {
    int32_t anim, ticks, frame;
};

int32_t requests = 0;
TagAnim tags[2] = {{111, 0, 0}, {109, 0, 0}};

MatchState& M() { return MATCH_state; }

PlayerActor* fielder(int32_t position)
{
    const uint32_t team = M().fieldingTeam ? M().fieldingTeam : 1;
    return MATCH_Actor(M(), team + static_cast<uint32_t>(position));
}

// Where each position goes when the fielders take the field.
FieldPoint field_destination(int32_t position)
{
    MatchState& m = M();
    switch (position) {
    case 2: return m.basePoint[1];
    case 3: return FieldPoint{-1280, 0, 1760};
    case 4: return FieldPoint{-1920, 0, 1120};
    case 5: return FieldPoint{-1600, 0, 240};
    default: return m.fieldSpot[position];
    }
}

}  // namespace

void FIELDER_Reset()
{
    requests = 0;
    M().throwTarget = 19;
}

// The chaser search runs on the next fielding pass; with no ball in play it finds nobody.
void FIELDER_RequestPick() { ++requests; }
int32_t FIELDER_PickRequests() { return requests; }

// No live ball yet: nobody is nearest, no throw is chosen and nobody has a job.
void FIELDER_NearestThree() {}
void FIELDER_ChooseThrowTarget() { M().throwTarget = 19; }
void FIELDER_RunJobs() {}

void FIELDER_StartInDugout()
{
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder(p);
        const int32_t team = (a->flags & ACTOR_SIDE) ? 1 : 0;
        const FieldPoint& d = M().dugoutPoint[team];
        const int32_t spread = MATCH_Rand15() % 400;
        const int32_t at[3] = {d.x + (team == 0 ? spread : 0), 0, d.z + (team == 1 ? spread : 0)};
        PLAYER_PlaceAt(a, at, kStance, 128);
        a->base = ROUTE_DUGOUT;
    }
}

void FIELDER_TakeField(int32_t instant)
{
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder(p);
        ANIM_UpdateFlags(&a->figure);
        const FieldPoint d = field_destination(p);
        const int32_t to[3] = {d.x, d.y, d.z};
        if (instant) {
            ROUTE_Stop(a);
            a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            PLAYER_PlaceAt(a, to, p == 0 ? kCrouch : kStance, 128);
        } else {
            PLAYER_RouteTo(a, a->pos, to, 7);
        }
    }
    FIELDER_ResetCoverers();
}

// Idle fidgets are chosen by the fielding AI; standing in the stance is idle enough.
void FIELDER_IdleAnims() {}

int FIELDER_AllInPosition()
{
    for (int p = 0; p < 9; ++p)
        if (fielder(p)->routeTicks >= 1) return 0;
    return 1;
}

// Stations, grabbing and catching come with the fielding AI; the spots are the stations.
void FIELDER_SendToStations(int32_t) {}

void FIELDER_ResetCoverers()
{
    for (uint32_t& c : M().coverer) c = 0;
}

int32_t FIELDER_ThrowSpeed(const PlayerActor* actor)
{
    MatchState& m = M();
    const int32_t side = (m.battingSide & 1) ^ 1;
    const bool reward = REWARD_IsActiveForTeam(2, m.teams[side]) != 0;
    const bool aided = MANAGER_CatchUpActive(0);
    if (!actor) return reward ? 38 : aided ? 29 : 25;
    const PlayerRecord* r = MATCH_Record(m, actor->record);
    const int32_t a = (r ? PLAYER_GetRecordField(r, 22) : 0) * 255 / 99;
    const int32_t factor = reward ? 4 : aided ? 2 : 1;
    return 20 + ((a * factor * 1979 + 32768) >> 16);
}

int32_t FIELDER_ThrowTicks(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t speed)
{
    const int32_t* start = from ? from : actor->pos;
    if (start[0] == to[0] && start[1] == to[1] && start[2] == to[2]) return 0;
    if (speed == 0) speed = (FIELDER_ThrowSpeed(actor) * 72089 + 32768) >> 16;
    const int32_t d = PLAYER_GroundDistance(start, to);
    int32_t slowed = (speed * 63569 + 32768) >> 16;
    if (slowed < 1) slowed = 1;
    int32_t t = ((d / slowed) * 52428 + 32768) >> 16;
    if (d > BALL_FlatThrowRange(speed) + 160) t += 33;
    return t;
}

void FIELDER_InitTagTimes()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    for (int b = 0; b < 4; ++b) {
        const FieldPoint& p = m.basePoint[b];
        const int32_t to[3] = {p.x, p.y, p.z};
        const int32_t throwTicks = pitcher ? FIELDER_ThrowTicks(pitcher, pitcher->pos, to, 0) : 0;
        m.tagTime[b] = static_cast<uint8_t>(throwTicks + FIELDER_TagTicks(111) + 28);
    }
}

void FIELDER_ClearTagPending()
{
    for (int p = 0; p < 10; ++p)
        if (PlayerActor* a = fielder(p)) a->flags &= ~kTagPending;
}

void FIELDER_WalkToDugout(PlayerActor* actor)
{
    if (!actor) return;
    const FieldPoint& d = M().dugoutPoint[(actor->flags & ACTOR_SIDE) ? 1 : 0];
    const int32_t to[3] = {d.x, d.y, d.z};
    PLAYER_RouteTo(actor, actor->pos, to, ROUTE_DUGOUT);
    actor->base = ROUTE_DUGOUT;
}

void FIELDER_LeadPoint(const PlayerActor* receiver, int32_t, int32_t out[3])
{
    // A receiver without a route to run stands where he is: that is the lead point.
    for (int i = 0; i < 3; ++i) out[i] = receiver->pos[i];
}

void FIELDER_InitTagAnims()
{
    for (TagAnim& t : tags) {
        t.ticks = ANIM_FindEventTicks(kTagContact, t.anim);
        t.frame = ANIM_FindEventFrame(kTagContact, t.anim);
    }
}

int32_t FIELDER_TagTicks(int32_t anim)
{
    for (const TagAnim& t : tags)
        if (t.anim == anim) return t.ticks;
    return 0;
}

int32_t FIELDER_TagFrame(int32_t anim)
{
    for (const TagAnim& t : tags)
        if (t.anim == anim) return t.frame;
    return 0;
}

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
