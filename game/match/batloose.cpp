/*
 * Carries the bat from the batter's hand to the ground once he lets it go. BAT_Release records the
 * hand joint and sets state 1; BAT_Update then watches the hand, turns its movement into a speed
 * and a spin, and tumbles the bat in state 2 until it has lain still long enough to return to
 * state 0. Position, velocity and matrices live in MATCH_state.bat, while spin, hand angles and
 * counters live in the local record, so the two must be reset together. The position is in whole
 * units while the hand is watched and in 16.16 once the tumble starts.
 */
#include "game/match/batloose.h"

#include <cstdlib>
#include <cstring>

#include "game/broadcast/gameaudio.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/batmatrix.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"

namespace {

constexpr int kHandJoint = 19;
constexpr int32_t kHalfLength = 32;
constexpr int32_t kMaxSpin = 200;
constexpr int32_t kWaitFrames = 4;
constexpr int32_t kLieTicks = 180;
constexpr int32_t kPi = 205887;
constexpr int32_t kInvPi = 20861;        // 0.31831
constexpr int32_t kSpinTransfer = 2621;  // 0.04
constexpr int32_t kRestEnergy = 9175;    // 0.14
constexpr int32_t kOnGround = 8;

// Working words of the tumble; the saved block holds the rest.
struct Loose {
    int32_t spin[3];
    int16_t handAngles[3];
    int32_t lie;
    int32_t frames;
    bool rebuild;
};
Loose loose;

BatState& B() { return MATCH_state.bat; }

int32_t mul(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); }

int32_t to_fixed(float f) { return static_cast<int32_t>(f * 65536.0f); }

// The bat's axis (the orientation's first column), 16.16.
void axis(int32_t e[3]) {
    // Matrices here are stored row by row, so the first column is elements 0, 3 and 6.
    const float* o = B().orientation;
    e[0] = to_fixed(o[0]);
    e[1] = to_fixed(o[3]);
    e[2] = to_fixed(o[6]);
}

void spin_matrix(float* m) { BAT_AnglesToMatrix(m, loose.spin[2], loose.spin[0], loose.spin[1], 1); }

bool owner_mirrored() {
    const PlayerActor* a = BAT_GetOwner();
    return a && (a->figure.flags & ANIMF_MIRRORED);
}

// From the hand to the bat's centre, 32 units along the handle's direction.
void hand_direction(const int16_t angles[3], int mirror, float* m, int32_t e[3]) {
    BAT_AnglesToMatrix(m, angles[0], angles[1], angles[2], mirror);
    const int32_t back[3] = {-65536, 0, 0};
    BAT_RotateVector(back, m, e);
}

// The cross product of the two directions gives the axis and amount of the turn, divided by the
// frames it took; n must not be 0.
void compute_spin(const int32_t e0[3], const int32_t e1[3], int32_t n) {
    int32_t* w = loose.spin;
    w[0] = (mul(e0[1], e1[2]) - mul(e0[2], e1[1])) / n;
    w[1] = (mul(e0[2], e1[0]) - mul(e0[0], e1[2])) / n;
    w[2] = (mul(e0[0], e1[1]) - mul(e0[1], e1[0])) / n;
    // All components are halved together so the axis keeps its direction: (500, 100, 0) becomes
    // (125, 25, 0).
    while (std::abs(w[0]) > kMaxSpin || std::abs(w[1]) > kMaxSpin || std::abs(w[2]) > kMaxSpin)
        for (int i = 0; i < 3; ++i) w[i] /= 2;
}

// One tick of the tumble: move, settle any ground contact, add gravity for the next tick, then
// turn the bat.
void loose_step() {
    BatState& b = B();
    int32_t p[3], v[3], w[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = b.pos[i] + b.vel[i];
        v[i] = b.vel[i];
        // Spin counts 4096 to pi radians, while the contact code wants 16.16 radians: 200 becomes
        // 10053, and the conversion below turns that back into 200.
        w[i] = static_cast<int32_t>(static_cast<int64_t>(loose.spin[i]) * kPi / 4096);
    }
    if (BAT_GroundContact(p, v, w)) {
        for (int i = 0; i < 3; ++i) {
            loose.spin[i] = static_cast<int32_t>((static_cast<int64_t>(w[i]) * kInvPi * 4096) >> 32);
            b.vel[i] = v[i];
        }
        loose.rebuild = true;
    }
    std::memcpy(b.pos, p, sizeof p);
    b.vel[1] += BALL_GRAVITY;
    // The step matrix depends only on the spin, so it is rebuilt only after a contact has changed
    // it.
    if (loose.rebuild) {
        spin_matrix(b.stepRotation);
        loose.rebuild = false;
    }
    // The product goes to a temporary because BAT_MultiplyMatrix writes its output while still
    // reading its inputs.
    float turned[9];
    BAT_MultiplyMatrix(b.stepRotation, b.orientation, turned);
    std::memcpy(b.orientation, turned, sizeof turned);
}

void follow_hand() {
    BatState& b = B();
    ++loose.frames;
    int32_t at[3] = {b.pos[0], b.pos[1], b.pos[2]};
    int16_t angles[3] = {loose.handAngles[0], loose.handAngles[1], loose.handAngles[2]};
    PlayerActor* owner = BAT_GetOwner();
    // Once the figure no longer carries the bat, the last known hand position stands and counts as
    // not moving.
    if (owner && (owner->figure.flags & ANIMF_BAT))
        ANIM_GetJointTransform(&owner->figure, kHandJoint, at, angles);
    const bool still =
        std::memcmp(at, b.pos, sizeof at) == 0 && std::memcmp(angles, loose.handAngles, sizeof angles) == 0;
    // Waits up to four frames for the hand to move, since two equal samples would give the bat
    // neither speed nor spin. After that it drops as it is.
    if (still && loose.frames < kWaitFrames) return;
    BAT_StartTumble(loose.handAngles, angles, b.pos, at, loose.frames < 1 ? 1 : loose.frames);
    loose.lie = 0;
    b.state = 2;
    loose_step();
}

}  // namespace

void BAT_Reset() {
    std::memset(&MATCH_state.bat, 0, sizeof MATCH_state.bat);
    loose = Loose{};
}

void BAT_Clear() { BAT_Reset(); }

void BAT_Release() {
    MatchState& m = MATCH_state;
    BatState& b = B();
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    // Only a batter who still carries the bat can release it, and a bat already in the air or on
    // the ground is not started over.
    if (!batter || !(batter->figure.flags & ANIMF_BAT) || b.state != 0) return;
    ANIM_GetJointTransform(&batter->figure, kHandJoint, b.pos, loose.handAngles);
    b.state = 1;
    loose.frames = 0;
    // Stored one below the handle; BAT_GetOwner adds the one back.
    b.owner = static_cast<int32_t>(MATCH_ActorHandle(m, batter)) - 1;
}

void BAT_Update() {
    BatState& b = B();
    switch (b.state) {
    case 1: follow_hand(); return;
    case 2:
        if (loose.lie) {
            // Ground contact sets lie to 1, so the bat rests for 180 updates before the state is
            // cleared.
            if (++loose.lie > kLieTicks) b.state = 0;
            return;
        }
        loose_step();
        return;
    default:
        std::memset(b.orientation, 0, sizeof b.orientation);
        std::memset(b.stepRotation, 0, sizeof b.stepRotation);
        std::memset(b.pos, 0, sizeof b.pos);
        std::memset(b.vel, 0, sizeof b.vel);
    }
}

int BAT_IsLoose() { return B().state == 2; }

PlayerActor* BAT_GetOwner() { return MATCH_Actor(MATCH_state, static_cast<uint32_t>(B().owner) + 1); }

void BAT_GetTipPosition(int32_t out[3]) {
    const int32_t tip[3] = {-kHalfLength * 65536, 0, 0};
    BAT_RotateVector(tip, B().orientation, out);
    for (int i = 0; i < 3; ++i) out[i] += B().pos[i];
}

void BAT_GetSpin(int32_t out[3]) { std::memcpy(out, loose.spin, sizeof loose.spin); }

void BAT_RotateVector(const int32_t v[3], const float* m, int32_t out[3]) {
    for (int r = 0; r < 3; ++r) {
        const float d = m[3 * r] * static_cast<float>(v[0]) + m[3 * r + 1] * static_cast<float>(v[1]) +
                        m[3 * r + 2] * static_cast<float>(v[2]);
        out[r] = static_cast<int32_t>(d);
    }
}

void BAT_MultiplyMatrix(const float* a, const float* b, float* out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
}

void BAT_StartTumble(const int16_t a0[3], const int16_t a1[3], const int32_t p0[3], const int32_t p1[3],
                     int32_t n) {
    BatState& b = B();
    const int mirror = owner_mirrored() ? 1 : 0;
    float m0[9], m1[9];
    int32_t e0[3], e1[3];
    hand_direction(a0, mirror, m0, e0);
    hand_direction(a1, mirror, m1, e1);
    compute_spin(e0, e1, n);
    int32_t from[3], to[3];
    for (int i = 0; i < 3; ++i) {
        from[i] = p0[i] - mul(kHalfLength, e0[i]);
        to[i] = p1[i] - mul(kHalfLength, e1[i]);
    }
    std::memcpy(b.orientation, m1, sizeof m1);
    spin_matrix(b.stepRotation);
    for (int i = 0; i < 3; ++i) {
        // Movement per frame in 16.16: 10 units over 2 frames give 5 x 65536. Each component is
        // then scaled at random by 0.98 to 1.02.
        const int32_t v = static_cast<int32_t>(static_cast<int64_t>(to[i] - from[i]) * 65536 / n);
        b.vel[i] = mul(v, 64226 + MATCH_Rand15() % 2621);
        // From here on the position is the bat's centre in 16.16, not the hand in whole units.
        b.pos[i] = from[i] * 65536;
    }
}

// Works on the caller's proposed position, velocity and spin, and returns how many ends touched
// the ground. The ends are handled in turn, so the second sees what the first changed.
int BAT_GroundContact(int32_t p[3], int32_t v[3], int32_t w[3]) {
    int32_t e[3];
    axis(e);
    int touched = 0;
    int32_t depth = 0;
    for (int k = 0; k < 2; ++k) {
        const int32_t s = k ? -1 : 1;
        const int32_t ex = s * e[0], ey = s * e[1], ez = s * e[2];
        const int32_t y = p[1] - kHalfLength * ey;
        if (y >= 0) continue;
        ++touched;
        if (-y > depth) depth = -y;
        // The impulse reverses the end's downward speed. A level bat falling at 1 without spin
        // gets 1 from the first end, which stops the fall and adds about 0.04 of spin; the second
        // end adds another 1 and cancels that spin. The halving below leaves a rise of about 0.5.
        const int32_t num = -2 * (v[1] + 25 * (mul(w[2], ex) - mul(w[0], ez)));
        const int32_t den = 65536 + mul(ex, ex) + mul(ez, ez);
        const int32_t j = static_cast<int32_t>((static_cast<int64_t>(num) << 16) / den);
        const int32_t at[3] = {p[0] >> 16, 0, p[2] >> 16};
        GAMEAUDIO_BatClatter(j, at);
        v[1] += j;
        const int32_t push = mul(kSpinTransfer, j);
        w[0] += mul(push, -ez);
        w[2] += mul(push, ex);
    }
    if (touched) {
        for (int i = 0; i < 3; ++i) {
            v[i] /= 2;
            w[i] /= 2;
        }
        // A bat still sinking is lifted by the next tick's fall as well, so that step does not
        // carry it below the ground again.
        if (v[1] < 0) depth += std::abs(BALL_GRAVITY) + std::abs(v[1]);
        p[1] += depth;
    }
    int64_t energy = std::abs(static_cast<int64_t>(BALL_GRAVITY)) * p[1] >> 16;
    for (int i = 0; i < 3; ++i)
        energy += (static_cast<int64_t>(v[i]) * v[i] + static_cast<int64_t>(w[i]) * w[i]) >> 16;
    // At rest when height, speed and spin together hold little energy and the centre is
    // practically at zero: kOnGround is 8 parts of 65536. BAT_Update stops stepping once lie is
    // set.
    if (energy < kRestEnergy && p[1] < kOnGround) {
        p[1] = 0;
        v[0] = v[1] = v[2] = 0;
        loose.lie = 1;
    }
    return touched;
}
