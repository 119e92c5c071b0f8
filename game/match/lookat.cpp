#include <cstdint>

#include "game/match/action.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr uint8_t kLookOn = 4;
constexpr int32_t kOff = 11, kBall = 12, kKeep = 17;
constexpr int32_t kTurn = 8192;
constexpr int32_t kNeck = 3, kHead = 4, kShoulderA = 6, kShoulderB = 10;
constexpr int32_t kPitch = 1, kYaw = 2;  // head joint angles
constexpr int32_t kLevelPitch = 2048;    // taken off the elevation: the head's rest tilt

uint32_t role_handle(const MatchState& m, int32_t code) {
    const uint32_t roles[10] = {m.catcher,        m.pitcher,      m.firstBaseman,   m.secondBaseman,
                                m.shortstop,      m.thirdBaseman, m.outfielders[0], m.outfielders[1],
                                m.outfielders[2], m.batter};
    return roles[code];
}

bool valid_head(const int16_t* angles) {
    for (int k = 0; k < 3; ++k)
        if (static_cast<uint16_t>(angles[k]) == static_cast<uint16_t>(ANIM_NOHEAD)) return false;
    return true;
}

int16_t* head_joint(FigureAnim* fig) {
    int16_t* joints = ANIM_JointAngles(fig);
    return joints && fig->jointCount > kHead ? joints + 4 * kHead : nullptr;
}

// 13-bit heading from one bone toward a point.
int32_t heading13(const int32_t from[3], const int32_t to[3]) { return ROUTE_Heading(from, to) * 8; }

void start_looking(FigureAnim* fig) {
    for (int k = 0; k < 3; ++k) fig->headSnapshot[k] = fig->headAngles[k];
    const bool valid = valid_head(fig->headAngles);
    fig->lookYaw = static_cast<int16_t>(valid ? LOOK_Wrap(fig->headAngles[kYaw]) : 0);
    fig->lookPitch = static_cast<int16_t>(valid ? LOOK_Wrap(fig->headAngles[kPitch]) : kTurn - kLevelPitch);
    fig->lookTick = -1;
    fig->lookFlags |= kLookOn;
}

void stop_looking(FigureAnim* fig, bool restore) {
    if (restore && (fig->lookFlags & kLookOn)) {
        // Back to the head the animation had before looking.
        for (int k = 0; k < 3; ++k) fig->headAngles[k] = fig->headSnapshot[k];
        if (int16_t* head = head_joint(fig); head && valid_head(fig->headSnapshot))
            for (int k = 0; k < 3; ++k) head[k] = fig->headSnapshot[k];
    }
    fig->lookFlags &= static_cast<uint8_t>(~kLookOn);
}

// The yaw goal within the arc around the chest, all as head-joint angles.
int32_t yaw_goal(int32_t target, int32_t centre) {
    const int32_t rel = LOOK_AngleDiff(centre, target);
    if (rel <= LOOK_ARC / 2 || rel >= kTurn - LOOK_ARC / 2) return target;
    return LOOK_Wrap(rel < kTurn / 2 ? centre + LOOK_ARC / 2 : centre - LOOK_ARC / 2);
}

int32_t step_toward(int32_t yaw, int32_t goal, bool snap) {
    if (snap) return goal;
    const int32_t d = LOOK_AngleDiff(yaw, goal);
    if (d < LOOK_DEAD_ZONE || d > kTurn - LOOK_DEAD_ZONE) return yaw;
    return LOOK_Wrap(d < kTurn / 2 ? yaw + LOOK_STEP : yaw - LOOK_STEP);
}

int32_t pitch_toward(const int32_t head[3], const int32_t point[3]) {
    const int32_t ground = PLAYER_GroundDistance(head, point);
    const int32_t p = LOOK_Wrap((FIXED_atan2_16(point[1] - head[1], ground) >> 3) - kLevelPitch);
    return p < LOOK_PITCH_MIN ? LOOK_PITCH_MIN : p > LOOK_PITCH_MAX ? LOOK_PITCH_MAX : p;
}

}  // namespace

int32_t LOOK_Wrap(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) & (kTurn - 1)); }

int32_t LOOK_AngleDiff(int32_t a, int32_t b) {
    return LOOK_Wrap(static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)));
}

void LOOK_BonePosition(FigureAnim* fig, int32_t bone, int32_t out[3]) {
    const int16_t* pos = ANIM_JointPositions(fig);
    const bool valid = pos && bone >= 0 && bone < fig->jointCount;
    for (int k = 0; k < 3; ++k) out[k] = valid ? pos[4 * bone + k] / 4 : 0;
}

void ANIM_SetLookTarget(FigureAnim* fig, int32_t code) {
    if (!fig) return;
    MatchState& m = MATCH_state;
    if (code == kBall && fig->playerOwner && (fig->playerOwner == m.holder || m.ball.outOfPlay)) code = kOff;
    fig->lookCode = code;
    if (code == kKeep) return;
    if (code == kOff || code > 16 || code == 10 || code < 0) {
        stop_looking(fig, code == kOff);
        return;
    }
    if (!(fig->lookFlags & kLookOn)) start_looking(fig);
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

namespace {

// The head's turn toward the point from the bones of this tick's pose: yaw and pitch as head
// joint angles. The joint buffers are the drawing's too: what the last drawn frame left there
// depends on when the frames fell, so the bones are rebuilt before they are read.
void turn_angles(FigureAnim* fig, const int32_t point[3], bool snap, int32_t* yaw, int32_t* pitch) {
    const bool mirrored = (fig->flags & ANIMF_MIRRORED) != 0;
    fig->matricesDirty = 1;
    ANIM_BuildJointMatrices(fig, ANIM_OwnerPosition(fig), mirrored ? 1 : 0);
    int32_t neck[3], a[3], b[3], skull[3];
    LOOK_BonePosition(fig, kNeck, neck);
    LOOK_BonePosition(fig, mirrored ? kShoulderB : kShoulderA, a);
    LOOK_BonePosition(fig, mirrored ? kShoulderA : kShoulderB, b);
    LOOK_BonePosition(fig, kHead, skull);
    const int32_t sa = heading13(neck, a), sb = heading13(neck, b);
    // Shoulders on the neck's line give no direction: the chest faces where the figure does.
    const bool flat = a[0] == neck[0] && a[2] == neck[2] && b[0] == neck[0] && b[2] == neck[2];
    const int32_t chest = flat ? fig->heading * 8 : LOOK_Wrap(sa + LOOK_AngleDiff(sa, sb) / 2);
    const int32_t twist = LOOK_AngleDiff(fig->heading * 8, chest);
    const int32_t toward = LOOK_AngleDiff(fig->heading * 8, heading13(skull, point));
    // A mirrored figure turns its joints the other way.
    const int32_t target = mirrored ? LOOK_Wrap(-toward) : toward;
    const int32_t centre = mirrored ? LOOK_Wrap(-twist) : twist;
    *yaw = step_toward(fig->lookYaw, yaw_goal(target, centre), snap);
    *pitch = pitch_toward(skull, point);
}

}  // namespace

void ANIM_TurnTowardTarget(FigureAnim* fig, const int32_t point[3]) {
    if (!fig || !(fig->lookFlags & kLookOn)) return;
    int16_t* head = head_joint(fig);
    if (!head) return;
    const MatchState& m = MATCH_state;
    int32_t yaw = 0, pitch = 0;
    // A replay turns the heads straight to their goals at every pose, drawn frames included: for
    // the picture only. The look words stay the live play's, which the replay's end goes back
    // to; written per drawn frame they would follow when the frames fell.
    if (m.replayShown != 0) {
        turn_angles(fig, point, true, &yaw, &pitch);
        head[kPitch] = static_cast<int16_t>(pitch);
        head[kYaw] = static_cast<int16_t>(yaw);
        fig->matricesDirty = 1;
        return;
    }
    // Once a game tick, counted by the ticks the match runs: the clock's counter moves with
    // the frames, and a head turned per frame would differ between two plays of one match.
    if (m.processedTicks == fig->lookTick) {
        head[kPitch] = fig->lookPitch;
        head[kYaw] = fig->lookYaw;
        return;
    }
    fig->lookTick = m.processedTicks;
    turn_angles(fig, point, false, &yaw, &pitch);
    fig->lookYaw = static_cast<int16_t>(yaw);
    fig->lookPitch = static_cast<int16_t>(pitch);
    for (int k = 0; k < 3; ++k) fig->headSnapshot[k] = head[k];
    head[kPitch] = static_cast<int16_t>(pitch);
    head[kYaw] = static_cast<int16_t>(yaw);
    fig->matricesDirty = 1;
}
