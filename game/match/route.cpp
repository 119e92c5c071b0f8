#include "game/match/route.h"

#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace {

constexpr uint32_t ROUTE_ACTIVE = 1u << 0;
constexpr uint32_t ROUTE_KIND_BITS = 0x1Fu << 26;          // flags bits 26..30
constexpr uint32_t ACTION_BAT_OR_PITCH = (1u << 18) | (1u << 23) | (1u << 24);

void copy3(int32_t* to, const int32_t* from)
{
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

void ROUTE_Stop(PlayerActor* a)
{
    a->legTicks = a->totalTicks = a->legIndex = 0;
    a->prevLegTicks = 0;
    a->routeTicks = 0;
    a->routeFlags &= ~ROUTE_ACTIVE;
    a->flags &= ~ROUTE_KIND_BITS;
    a->legCount = 1;
    copy3(a->goal, a->pos);
    copy3(a->routeEnd, a->pos);
}

void PLAYER_PlaceAt(PlayerActor* a, const int32_t point[3], int32_t anim, int32_t heading)
{
    a->flags |= ACTOR_ACTIVE;
    copy3(a->pos, point);
    copy3(a->prevPos, point);
    ROUTE_Stop(a);
    if (anim != -1) ANIM_Play(&a->figure, anim, heading, 0);
}

// Movement along legs comes with locomotion; until then a route ends where it leads.
void PLAYER_RouteTo(PlayerActor* a, const int32_t from[3], const int32_t to[3], int32_t baseCode)
{
    if (a->action & ACTION_BAT_OR_PITCH) return;
    copy3(a->routeStart, from);
    copy3(a->pos, to);
    ROUTE_Stop(a);
    a->legs[0] = RouteLeg{0, to[0], 999, to[2], static_cast<int16_t>(baseCode), 0};
    a->target = static_cast<uint8_t>(baseCode);
}
