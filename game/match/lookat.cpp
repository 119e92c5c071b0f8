#include <cstdint>

#include "game/match/action.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace {

constexpr uint8_t kLookOn = 4;
constexpr int32_t kOff = 11, kBall = 12, kKeep = 17;

uint32_t role_handle(const MatchState& m, int32_t code)
{
    const uint32_t roles[10] = {m.catcher,     m.pitcher,        m.firstBaseman,   m.secondBaseman,  m.shortstop,
                                m.thirdBaseman, m.outfielders[0], m.outfielders[1], m.outfielders[2], m.batter};
    return roles[code];
}

}  // namespace

void ANIM_SetLookTarget(FigureAnim* fig, int32_t code)
{
    if (!fig) return;
    MatchState& m = MATCH_state;
    if (code == kBall && fig->playerOwner && (fig->playerOwner == m.holder || m.ball.outOfPlay)) code = kOff;
    fig->lookCode = code;
    if (code == kKeep) return;
    if (code == kOff) {
        // Back to the head the animation had before looking.
        if (fig->lookFlags & kLookOn)
            for (int k = 0; k < 3; ++k) fig->headAngles[k] = fig->headSnapshot[k];
        fig->lookFlags &= static_cast<uint8_t>(~kLookOn);
        return;
    }
    if (code > 16 || code == 10 || code < 0) {
        fig->lookFlags &= static_cast<uint8_t>(~kLookOn);
        return;
    }
    if (!(fig->lookFlags & kLookOn))
        for (int k = 0; k < 3; ++k) fig->headSnapshot[k] = fig->headAngles[k];
    fig->lookFlags |= kLookOn;
    const int32_t* at = nullptr;
    int32_t base[3];
    if (code == kBall) {
        at = m.ball.pos;
    } else if (code >= 13) {
        const FieldPoint& p = m.basePoint[code - 12];
        base[0] = p.x, base[1] = p.y, base[2] = p.z;
        at = base;
    } else if (const PlayerActor* a = MATCH_Actor(m, role_handle(m, code))) {
        at = a->pos;
    }
    if (at)
        for (int k = 0; k < 3; ++k) fig->lookTarget[k] = at[k];
}
