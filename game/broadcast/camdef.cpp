/*
 * Loads camera definitions and turns the chosen one into the live view. Records and a parameter
 * table are parsed from files; CAMERA_ApplyDef selects a record through an editable working copy,
 * and CAMERA_EvalDef places a target, smooths the position towards it, applies the field bounds,
 * aims from the bounded position, smooths the angles and sets the field of view. A change of
 * definition may blend two such views, and a camera path can supply the target instead.
 * CAMERA_State carries all this between frames. Positions in a view are 16.16 fixed point, tracked
 * positions whole units, and angles 65536 to a turn.
 */
#include "game/broadcast/camdef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/broadcast/replay.h"
#include "game/ingame/menu.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/scene.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/maths.h"

namespace {

// Entries from defCount on are not valid records; validDef guards the index.
CameraDef defs[CAMDEF_MAX];
int defCount;
int32_t params[CAMDEF_PARAMROWS][CAMDEF_PARAMCOLUMNS];

// -1 tells a missing file from an empty one.
int32_t runtimeSize(const char* name) { return FILE_exists(name) ? FILE_getsizequiet(name) : -1; }
int runtimeRead(const char* name, void* dest, int32_t size) {
    // A file whose size differs from the one the buffer was made for counts as a failed read.
    return FILE_getsizequiet(name) == size && FILE_loadfileatquiet(name, dest) == dest;
}
constexpr CAMERA_FileSource runtimeSource{runtimeSize, runtimeRead};
CAMERA_FileSource fileSource = runtimeSource;

void runtimeJoint(FigureAnim* fig, int32_t* position, int16_t* angles) {
    ANIM_GetJointTransform(fig, 4, position, angles);
}
constexpr CAMERA_FigureSource runtimeFigures{runtimeJoint};
CAMERA_FigureSource figureSource = runtimeFigures;

// ---- fixed-point helpers -----------------------------------------------------

constexpr int32_t ONE = 65536;
// These two are markers as much as limits: limitedStep skips a limit that equals one exactly, so a
// slightly different value does limit.
constexpr int32_t UNLIMITED_SPEED = 1000 * ONE;
constexpr int32_t UNLIMITED_ACCEL = 100 * ONE;
constexpr int32_t HALFROOT = 46340;  // 0.70709

// Multiplies by a 16.16 factor: 100 by 32768 gives 50. The shift rounds down, so -1 by 32768 gives
// -1, not 0.
int32_t fx(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }
// Keeps the low 32 bits, so a result out of range wraps instead of being an undefined signed
// overflow.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t isqrt(uint64_t v) { return static_cast<int32_t>(FIX_isqrt64(v)); }
// Lengths of vectors of any 32-bit differences: large ones are measured at a coarser scale.
int64_t dist3(int64_t x, int64_t y, int64_t z) {
    // Once each part is within 2^30, the three squares sum to at most 3 * 2^60 and fit in 64 bits.
    // The final shift undoes the halvings, at the price of the lowest bits.
    int shift = 0;
    while (x > (1 << 30) || x < -(1 << 30) || y > (1 << 30) || y < -(1 << 30) || z > (1 << 30) ||
           z < -(1 << 30)) {
        x /= 2, y /= 2, z /= 2;
        ++shift;
    }
    return int64_t(isqrt(static_cast<uint64_t>(x * x + y * y + z * z))) << shift;
}
int64_t dist2(int64_t x, int64_t z) { return dist3(x, 0, z); }
// The 16-bit angle whose sine goes with y and cosine with x.
int32_t angle(int64_t y, int64_t x) {
    // Halving both sides keeps their ratio, and so the angle, while bringing them into 32 bits.
    while (y > INT32_MAX / 2 || y < INT32_MIN / 2 || x > INT32_MAX / 2 || x < INT32_MIN / 2) {
        y /= 2;
        x /= 2;
    }
    return FIXED_atan2_16(static_cast<int32_t>(y), static_cast<int32_t>(x));
}
int32_t sin16(int32_t a) { return FIXED_sin16(a & 0xFFFF); }
int32_t cos16(int32_t a) { return FIXED_cos16(a & 0xFFFF); }
// a brought to within half a turn of ref.
int32_t unwrapNear(int32_t a, int32_t ref) {
    // The 16-bit cast picks the short way round: for a = 65520 and ref = 16 the difference becomes
    // -32 and the result -16.
    const int32_t d =
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(ref)));
    return static_cast<int32_t>(static_cast<uint32_t>(ref) + static_cast<uint32_t>(d));
}
// Words that scale other values are kept to sane ranges so that no product overflows.
int32_t sane(int32_t v, int32_t limit) { return v < -limit ? -limit : (v > limit ? limit : v); }
constexpr int32_t FRACTION_LIMIT = 1 << 24;  // 256.0
constexpr int32_t LENGTH_LIMIT = 1 << 23;    // field units

// ---- tracked objects ---------------------------------------------------------

enum Kind { K_NONE, K_POINT, K_FIGURE };

PlayerActor* actorOf(uint32_t handle) { return MATCH_Actor(MATCH_state, handle); }

uint32_t figureHandle(int id) {
    const MatchState& m = MATCH_state;
    const CameraState& c = CAMERA_State;
    // The order is the id order, from the holder as 4 to the third baseman as 10. Moving an entry
    // changes whom existing records follow.
    static constexpr uint32_t MatchState::*roles[] = {
        &MatchState::holder,       &MatchState::pitcher,       &MatchState::batter,      &MatchState::catcher,
        &MatchState::firstBaseman, &MatchState::secondBaseman, &MatchState::thirdBaseman};
    static constexpr uint32_t MatchState::*playRoles[] = {
        &MatchState::chaser,      &MatchState::thrower,      &MatchState::cutoffMan,   &MatchState::onDeck,
        &MatchState::lastThrower, &MatchState::pickedChaser, &MatchState::backupChaser};
    if (id >= 4 && id <= 10) return m.*roles[id - 4];
    if (id >= 11 && id <= 13) return m.outfielders[id - 11];
    if (id >= 14 && id <= 20) return m.*playRoles[id - 14];
    if (id >= 32 && id <= 35) return m.runnerSlot[id - 32];
    switch (id) {
    case 23: return c.faceFielder;
    case 24: return m.reference182D4;
    case 26: return m.pads[0].actor;
    case 27: return m.shortstop;
    case 36: return c.cineSubject;
    default: return 0;
    }
}

Kind kindOf(int id) {
    if (id <= 0 || id >= CAMDEF_OBJECTS) return K_NONE;
    // Every id listed here needs a case in pointOf. The remaining ids below CAMDEF_OBJECTS count
    // as figures, even those for which figureHandle has no role and gives 0.
    if (id <= 3 || id == 21 || id == 22 || id == 25 || id == 28) return K_POINT;
    return K_FIGURE;
}

PlayerActor* trackedActor(int id) {
    if (kindOf(id) != K_FIGURE) return nullptr;
    // Ids 29 to 31 ask the replay for runners 1 to 3; the other figures come from the match and
    // camera state.
    const uint32_t handle = (id >= 29 && id <= 31) ? REPLAY_GetFrameRunner(id - 28) : figureHandle(id);
    PlayerActor* a = actorOf(handle);
    // An inactive actor counts as missing, so nothing tracks a player who is out of play.
    return a && (a->flags & ACTOR_ACTIVE) ? a : nullptr;
}

void copy3(int32_t* out, const int32_t* in) { std::memcpy(out, in, 12); }

int pointOf(int id, int32_t* out) {
    MatchState& m = MATCH_state;
    switch (id) {
    case 1: copy3(out, m.ball.pos); return 1;
    case 2: copy3(out, m.ball.descentPoint); return 1;
    case 3: copy3(out, m.ball.wallPoint); return 1;
    case 21: copy3(out, SCENE_FocusPoint); return 1;
    case 22: copy3(out, m.ball.landingPoint); return 1;
    case 25: {
        const FieldPoint* p = MATCH_FieldPoint(m, m.boxPoint);
        if (!p) return 0;
        out[0] = p->x, out[1] = p->y, out[2] = p->z;
        return 1;
    }
    case 28: copy3(out, CAMERA_State.ownPoint); return 1;
    default: return 0;
    }
}

// ---- placement -----------------------------------------------------------------

struct Frame {
    // The subject, the ball (object 1) and the second subject, in whole field units. A missing
    // object is left at the origin.
    int32_t s[3], bl[3], t[3];
    int hasS;
};

int64_t oneMinus(int32_t f) { return ONE - int64_t(sane(f, FRACTION_LIMIT)); }

// Works out one axis of the camera target, so a record can mix modes between axes. Modes 10 and 11
// are the exception: called for x, they write further axes themselves.
void placeAxis(const CameraDef& d, const Frame& f, int axis, int mode, int32_t* target) {
    const int64_t o = d.w[CD_OFFSET + axis];
    const int32_t fr = d.w[CD_FRACTION + axis];
    const int32_t* s = f.s;
    const int32_t* bl = f.bl;
    const int64_t dxz = dist2(int64_t(bl[0]) - s[0], int64_t(bl[2]) - s[2]);
    // Yaw from the subject to the ball in aimAt's convention: going towards the ball, x falls with
    // the sine and z rises with the cosine.
    const int32_t a = angle(int64_t(s[0]) - bl[0], int64_t(bl[2]) - s[2]);
    const int32_t e = angle(int64_t(bl[1]) - s[1], dxz);
    int64_t out = target[axis];
    switch (mode) {
    case 1: out = bl[axis] + o; break;
    case 2: out = bl[axis] + fx(o, axis == 0 ? sin16(a) : axis == 1 ? sin16(e) : cos16(a)); break;
    case 3: out = o + fx(bl[axis], oneMinus(fr)); break;
    case 4:
    case 8: {
        if (axis == 1) {
            out = s[1] + o + fx(int64_t(bl[1]) - s[1], oneMinus(fr));
            break;
        }
        // Measures from the subject towards the ball. At a distance of 1000, a fraction of 0.25
        // and an offset of 100, along is 750 and the camera stands 650 from the subject. Mode 8
        // caps along at 2080 before the offset is taken off.
        int64_t along = fx(dxz, oneMinus(fr));
        if (mode == 8 && along > 2080) along = 2080;
        const int64_t reach = along - o;
        out = axis == 0 ? s[0] - fx(sin16(a), reach) : s[2] + fx(cos16(a), reach);
        break;
    }
    // Moves away from the ball past the subject, so a positive offset puts the camera behind the
    // subject as seen from the ball.
    case 5: out = s[axis] + fx(o, axis == 0 ? sin16(a) : axis == 1 ? -sin16(e) : -cos16(a)); break;
    case 6:
    case 9: out = s[axis] + o; break;
    case 7: {
        const int32_t aF = angle(int64_t(d.w[CD_FIXED]) - s[0], int64_t(s[2]) - d.w[CD_FIXED + 2]);
        out = axis == 0 ? s[0] + fx(o, sin16(aF)) : axis == 1 ? s[1] + o : s[2] + fx(o, cos16(aF));
        break;
    }
    case 10: {
        if (axis != 0) return;
        // Words 0 to 2 are a direction of any length. The ball's horizontal displacement is
        // projected on it, scaled by word 3 and laid off from the subject on all three axes.
        const int64_t len = dist3(d.w[0], d.w[1], d.w[2]);
        // Without a direction there is nothing to divide by, so the camera goes to the subject
        // itself.
        if (len == 0) {
            copy3(target, s);
            return;
        }
        int64_t unit[3];
        for (int k = 0; k < 3; ++k) unit[k] = int64_t(d.w[k]) * ONE / len;
        const int64_t dot =
            clamp64((unit[0] * (int64_t(bl[0]) - s[0]) + unit[2] * (int64_t(bl[2]) - s[2])) >> 16, INT32_MIN,
                    INT32_MAX);
        const int64_t p = fx(dot, d.w[3]);
        for (int k = 0; k < 3; ++k) target[k] = wrap32(s[k] + ((p * unit[k]) >> 16));
        return;
    }
    case 11: {
        if (axis != 0) return;
        const int64_t fxd = int64_t(d.w[0]) - s[0], fzd = int64_t(d.w[2]) - s[2];
        const int64_t len = dist2(fxd, fzd);
        if (len == 0) {  // standing on the fixed point: no direction to place along
            target[0] = s[0];
            target[2] = s[2];
            return;
        }
        // Word 3 is a 16.16 distance from the subject towards the fixed point. For 100.0 and a
        // length of 200, g is 25600 / 200 = 128, and an x difference of 200 gives 200 * 128 >> 8 =
        // 100.
        const int64_t g = (d.w[3] >> 8) / len;
        target[0] = wrap32(s[0] + ((fxd * g) >> 8));
        target[2] = wrap32(s[2] + ((fzd * g) >> 8));
        return;
    }
    case 12: {
        const int64_t dT = dist2(int64_t(f.t[0]) - s[0], int64_t(f.t[2]) - s[2]);
        const int32_t aT = angle(int64_t(s[0]) - f.t[0], int64_t(f.t[2]) - s[2]);
        const int32_t eT = angle(int64_t(f.t[1]) - s[1], dT);
        out = s[axis] + fx(o, axis == 0 ? sin16(aT) : axis == 1 ? sin16(eT) : cos16(aT));
        break;
    }
    default: out = o; break;
    }
    target[axis] = wrap32(out);
}

// An unknown mode falls back to 0, the plain value from the record.
int modeWord(int32_t v) { return v >= 0 && v <= 12 ? v : 0; }

void placement(const CameraDef& d, int32_t* target) {
    Frame f{};
    f.hasS = CAMERA_TrackedPosition(d.w[CD_SUBJECT], f.s);
    CAMERA_TrackedPosition(1, f.bl);
    CAMERA_TrackedPosition(d.subject2, f.t);
    target[0] = target[1] = target[2] = 0;
    const int xMode = modeWord(d.w[CD_PLACEMODE]);
    placeAxis(d, f, 0, xMode, target);
    const int yMode = modeWord(d.w[CD_PLACEMODE + 1]);
    // Mode 10 on x has already filled all three axes, and mode 11 both x and z, so the later calls
    // must not overwrite them. A y or z word of 10, or a z word of 11, adds nothing of its own.
    if (xMode != 10 && yMode != 10) placeAxis(d, f, 1, yMode, target);
    const int zMode = modeWord(d.w[CD_PLACEMODE + 2]);
    if (xMode != 10 && xMode != 11 && zMode != 10 && zMode != 11) placeAxis(d, f, 2, zMode, target);
}

// ---- look modes ----------------------------------------------------------------

struct Look {
    int32_t c[3];
    int32_t a[3], b[3];
    int hasA, hasB;
};

// Yaw 0 looks along positive z and grows towards negative x; pitch is positive for an object above
// the camera.
void aimAt(int64_t dx, int64_t dy, int64_t dz, int32_t* yaw, int32_t* pitch) {
    *yaw = angle(-dx, dz);
    *pitch = angle(dy, dist2(dx, dz));
}

// Aims at the middle between two objects but keeps the first one in frame, by allowing at most
// 7000 of yaw (about 38 degrees) and 2000 of pitch (about 11) away from it. With one object it
// aims at that one.
void framingPair(const Look& l, int32_t* yaw, int32_t* pitch) {
    if (!l.hasA && !l.hasB) {
        *yaw = *pitch = 0;
        return;
    }
    const int32_t* one = l.hasA ? l.a : l.b;
    const int64_t dx = int64_t(one[0]) - l.c[0], dy = int64_t(one[1]) - l.c[1], dz = int64_t(one[2]) - l.c[2];
    if (!(l.hasA && l.hasB)) {
        int64_t h = dist2(dx, dz);
        // A floor on the horizontal distance stops the pitch from swinging to the vertical when
        // the object passes under the camera: 200 below and 0 away gives 45 degrees down.
        if (h < 200) h = 200;
        *yaw = angle(-dx, dz);
        *pitch = angle(dy, h);
        return;
    }
    int32_t ay, ap;
    aimAt(dx, dy, dz, &ay, &ap);
    int32_t my, mp;
    aimAt((int64_t(l.a[0]) + l.b[0]) / 2 - l.c[0], (int64_t(l.a[1]) + l.b[1]) / 2 - l.c[1],
          (int64_t(l.a[2]) + l.b[2]) / 2 - l.c[2], &my, &mp);
    // Both yaws must lie on the same turn before the clamp, or a pair on either side of the wrap
    // would clamp to the wrong edge.
    my = unwrapNear(my, ay);
    *yaw = static_cast<int32_t>(clamp64(my, ay - 7000, ay + 7000));
    *pitch = static_cast<int32_t>(clamp64(mp, ap - 2000, ap + 2000));
}

// Gives yaw and pitch for one mode. CAMERA_EvalDef calls it twice and keeps one result of each
// call, so the two may use different modes.
void lookAngles(const CameraDef& d, const Look& l, int mode, int32_t* yaw, int32_t* pitch) {
    const int64_t ax = int64_t(l.a[0]) - l.c[0], ay = int64_t(l.a[1]) - l.c[1], az = int64_t(l.a[2]) - l.c[2];
    switch (mode) {
    case 1: {
        const int64_t dx = int64_t(d.w[15]) - l.c[0], dy = int64_t(d.w[16]) - l.c[1],
                      dz = int64_t(d.w[17]) - l.c[2];
        *yaw = angle(-dx, dz);
        *pitch = angle(dy, dist2(dx, dz));
        break;
    }
    case 2:
    case 6:
    case 7: aimAt(ax, ay, az, yaw, pitch); break;
    case 3: framingPair(l, yaw, pitch); break;
    case 4:
    case 9:
        aimAt(ax, ay, az, yaw, pitch);
        *yaw = wrap32(int64_t(*yaw) + d.w[CD_YAWBASE]);
        *pitch = wrap32(int64_t(*pitch) + d.w[CD_PITCHBASE]);
        break;
    case 5:
    case 10: {
        // Words 15 to 17 are an offset from the object here, where mode 1 reads them as a fixed
        // point.
        const int64_t x = d.w[15] + ax, z = az + d.w[17];
        *yaw = angle(-x, z);
        *pitch = angle(d.w[16] + ay, dist2(x, z));
        break;
    }
    case 8:
        if (l.hasB)
            aimAt((int64_t(l.a[0]) + l.b[0]) / 2 - l.c[0], (int64_t(l.a[1]) + l.b[1]) / 2 - l.c[1],
                  (int64_t(l.a[2]) + l.b[2]) / 2 - l.c[2], yaw, pitch);
        else
            aimAt(ax, ay, az, yaw, pitch);
        break;
    case 11:
    case 12: {
        PlayerActor* s = trackedActor(d.w[CD_SUBJECT]);
        // These zeros stand if the subject is missing, so the angles then follow from the base
        // words alone.
        int32_t heading = 0;
        int16_t ang[3] = {0, 0, 0};
        bool mirrored = false;
        if (s) {
            int32_t p[3];
            figureSource.joint(&s->figure, p, ang);
            heading = s->figure.heading & 1023;
            mirrored = (s->figure.flags & ANIMF_MIRRORED) != 0;
        }
        // The joint angle has 8192 steps to a turn, so times 8 gives 65536; a quarter turn is then
        // taken off, and 2048 comes out as 0. A mirrored figure turns the other way, hence the
        // sign change.
        int32_t j = (int32_t(ang[2]) << 3) - 16384;
        if (mirrored) j = -j;
        *yaw = wrap32(int64_t(d.w[CD_YAWBASE]) - ((1024 - heading) << 16) / 1024 + j);
        *pitch = wrap32((int64_t(ang[0]) << 3) + d.w[CD_PITCHBASE] - 16384);
        break;
    }
    default:
        *yaw = d.w[CD_YAWBASE];
        *pitch = d.w[CD_PITCHBASE];
        break;
    }
}

// Adds whole turns until the upper limit is not below the lower: 5000 over 60000 becomes 70536, a
// range running through the wrap.
int64_t unwrapAbove(int64_t h, int64_t l) { return h < l ? h + (l - h + 65535) / 65536 * 65536 : h; }

// Pulls the angle back towards the middle of its range, more strongly the further out it is. With
// limits 0 and 8000 and a gain of 500.0, 5000 becomes 4750 and 6000 becomes 5500; from 6000
// outwards the pull stays at 500.
void softLimit(int32_t* a, int32_t lower, int32_t upper, int32_t gain) {
    const int64_t l = lower, h = unwrapAbove(upper, lower);
    const int64_t half = (h - l) / 2;
    // Limits that are equal or one apart have no half width to divide by, and the angle stays as
    // it is.
    if (half == 0) return;
    const int64_t v = unwrapNear(*a, static_cast<int32_t>(l + half));
    const int64_t r = clamp64(2 * (v - l - half) * ONE / half, -ONE, ONE);
    *a = wrap32(v - ((int64_t(gain) * r) >> 32));
}

void hardLimit(int32_t* a, int32_t lower, int32_t upper) {
    // Equal limits mean no limit.
    if (lower == upper) return;
    const int64_t l = lower, h = unwrapAbove(upper, lower);
    const int64_t mid = (l + h) / 2;
    // Taking the turn nearest the middle makes an angle outside the range stop at the closer of
    // the two limits.
    const int64_t v = unwrapNear(*a, static_cast<int32_t>(mid));
    *a = wrap32(clamp64(v, l, h));
}

// ---- field of view -------------------------------------------------------------

void fieldOfView(CameraDef& d, const Look& l, CameraView* view) {
    const int yawMode = d.w[CD_YAWMODE];
    const CameraState& c = CAMERA_State;
    // Negative means that no mode has worked out an angle, and the record's own scale is used.
    int32_t s = -1;
    if (yawMode == 7 || yawMode == 9 || yawMode == 10) {
        // The minimums are written into the definition passed in. For the working copy they last
        // until it is reloaded; evalRecord passes a temporary copy, so the table keeps its values.
        if (d.w[15] < 80) d.w[15] = 80;
        if (d.w[17] < 160) d.w[17] = 160;
        const int64_t r = dist3(int64_t(l.a[0]) - l.c[0], int64_t(l.a[1]) - l.c[1], int64_t(l.a[2]) - l.c[2]);
        // The angle that a width of word 15 fills at this distance: 800 wide at 800 away gives
        // 8192, or 45 degrees. The max keeps the range valid if the far word is smaller than the
        // near one.
        s = angle(d.w[15], clamp64(r, d.w[16], std::max(d.w[16], d.w[17])));
    } else if (yawMode == 8) {
        if (l.hasA && l.hasB) {
            if (d.w[15] < 80) d.w[15] = 80;
            if (d.w[17] < 800) d.w[17] = 800;
            const int64_t ab =
                dist3(int64_t(l.a[0]) - l.b[0], int64_t(l.a[1]) - l.b[1], int64_t(l.a[2]) - l.b[2]);
            const int64_t mc =
                dist3((int64_t(l.a[0]) + l.b[0]) / 2 - l.c[0], (int64_t(l.a[1]) + l.b[1]) / 2 - l.c[1],
                      (int64_t(l.a[2]) + l.b[2]) / 2 - l.c[2]);
            s = fx(angle(clamp64(ab, d.w[15], std::max(d.w[15], d.w[17])), mc), d.w[CD_FOVSCALE]);
        } else {
            // About 20 degrees, used when either of the two objects is missing.
            s = 3640;
        }
    }
    if (s >= 0) {
        view->scale[0] = s;
        view->scale[1] = fx(s, c.projectionRatio);
    } else {
        view->scale[0] = fx(d.w[CD_FOVSCALE], c.aspect[0]);
        view->scale[1] = fx(d.w[CD_FOVSCALE], c.aspect[1]);
    }
}

// ---- evaluation ----------------------------------------------------------------

int switchedMode(int m) {
    switch (m) {
    case 3: return 1;
    case 4: return 2;
    case 5: return 9;
    case 7: return 6;
    default: return 0;
    }
}

void smoothAngle(int mode, int32_t* a, int32_t* v, int32_t target, int32_t t, const CameraDef& d, int k) {
    const int32_t limits[4] = {d.w[CD_ANGMINACCEL + k], d.w[CD_ANGMAXACCEL + k], d.w[CD_ANGMINSPEED + k],
                               d.w[CD_ANGMAXSPEED + k]};
    // The target is moved to the turn nearest the current angle, so the camera does not go the
    // long way round.
    const int32_t g = unwrapNear(target, *a);
    int32_t p = static_cast<int32_t>(int64_t(*a) << 16);
    const int32_t gp = static_cast<int32_t>(int64_t(g) << 16);
    // Angles stay within half a turn of each other, so the 16.16 forms fit.
    CAMERA_Smooth(mode, &p, v, gp, t, limits);
    *a = (p >> 16) & 0xFFFF;
}

void springStep(int32_t* p, int32_t* v, int32_t g, int32_t t, const int32_t limits[4]) {
    // Damping comes from the maximum speed word and stiffness from the maximum acceleration word:
    // a speed of 500.0 gives 180000 (about 2.75) and an acceleration of 50.0 gives 35000 (about
    // 0.53).
    const int64_t kd = (int64_t(std::abs(int64_t(limits[3]))) / 500) * 180000 / 65536;
    const int64_t ks = (int64_t(std::abs(int64_t(limits[1]))) / 50) * 35000 / 65536;
    // Ten substeps per tick, with 6553 as a tenth in 16.16. Time is capped at 15 ticks, so a long
    // frame costs at most 150 rounds.
    const int steps = 10 * (t < 15 ? (t > 0 ? t : 0) : 15);
    int64_t e = wrap32(int64_t(*p) - g);
    int64_t vel = *v;
    for (int i = 0; i < steps; ++i) {
        // Velocity is updated first and the error then uses the new velocity.
        vel = wrap32(vel - (((((kd * vel) >> 16) + ((ks * e) >> 16)) * 6553) >> 16));
        e = wrap32(e + ((vel * 6553) >> 16));
    }
    *v = wrap32(vel);
    *p = wrap32(int64_t(*p) + *v);
}

void limitedStep(int32_t* p, int32_t* v, int32_t g, int32_t t, const int32_t limits[4]) {
    // v holds the movement of a whole step, not of one tick, so speed and acceleration limits are
    // multiplied by t. With a gap of 100, a maximum speed of 20, an acceleration limit of 3, v = 5
    // and t = 1, want is 20, v becomes 8 and p moves by 8.
    int64_t want = int64_t(g) - *p;
    if (limits[2] != -UNLIMITED_SPEED) want = std::max(want, int64_t(limits[2]) * t);
    if (limits[3] != UNLIMITED_SPEED) want = std::min(want, int64_t(limits[3]) * t);
    int64_t change = want - *v;
    if (limits[0] != -UNLIMITED_ACCEL) change = std::max(change, int64_t(limits[0]) * t);
    if (limits[1] != UNLIMITED_ACCEL) change = std::min(change, int64_t(limits[1]) * t);
    *v = wrap32(*v + change);
    *p = wrap32(int64_t(*p) + *v);
}

void proportionalStep(int32_t* p, int32_t g, int32_t t, const int32_t limits[4]) {
    // The whole part of the maximum acceleration word serves as a divisor here, 10 if it is not
    // positive. A gap of 100 closes by 10 in one tick.
    int32_t k = limits[1] >> 16;
    if (k <= 0) k = 10;
    const int64_t gap = int64_t(g) - *p;
    if (gap == 0) return;
    int64_t step = gap * t / k;
    // At least one unit per call, or the division would round to 0 and the camera would stop short
    // of the target.
    if (step == 0) step = gap > 0 ? 1 : -1;
    // When t exceeds k the step would pass the target, so it is cut to the gap.
    if ((gap > 0 && step > gap) || (gap < 0 && step < gap)) step = gap;
    *p = wrap32(*p + step);
}

// A weight of 0 gives from, ONE gives to. Angles go through CAMERA_LerpAngle, since a plain mix
// would turn the wrong way across the wrap.
void blendViews(const CameraView& to, const CameraView& from, int32_t w, CameraView* out) {
    out->yaw = CAMERA_LerpAngle(to.yaw, from.yaw, w);
    out->pitch = CAMERA_LerpAngle(to.pitch, from.pitch, w);
    const int32_t* a = &to.pos[0];
    const int32_t* b = &from.pos[0];
    int32_t* o = &out->pos[0];
    // Runs over five words starting at pos, so it depends on CameraView keeping two more 32-bit
    // words directly behind pos. The loop over the velocities depends on the order after yawVel in
    // the same way.
    for (int k = 0; k < 5; ++k) o[k] = wrap32(b[k] + ((int64_t(a[k]) - b[k]) * w >> 16));
    const int32_t* av = &to.yawVel;
    const int32_t* bv = &from.yawVel;
    int32_t* ov = &out->yawVel;
    for (int k = 0; k < 5; ++k) ov[k] = wrap32(bv[k] + ((int64_t(av[k]) - bv[k]) * w >> 16));
}

// Evaluates a fresh copy of record n: the working definition stays as it is.
void evalRecord(int n, CameraView* view, int32_t t) {
    CameraDef copy = defs[n];
    CAMERA_EvalDef(&copy, view, t);
}

bool validDef(int n) { return n >= 0 && n < defCount; }

}  // namespace

void CAMERA_SetFileSource(const CAMERA_FileSource* source) { fileSource = source ? *source : runtimeSource; }
void CAMERA_SetFigureSource(const CAMERA_FigureSource* source) {
    figureSource = source && source->joint ? *source : runtimeFigures;
}

int CAMERA_TrackedPosition(int id, int32_t* position) {
    // Cleared first, so a missing object reads as the origin with a result of 0.
    position[0] = position[1] = position[2] = 0;
    switch (kindOf(id)) {
    case K_POINT: return pointOf(id, position);
    case K_FIGURE: {
        PlayerActor* a = trackedActor(id);
        if (!a) return 0;
        int16_t angles[3];
        figureSource.joint(&a->figure, position, angles);
        DIRECTOR_SteadyFigure(position);
        return 1;
    }
    default: return 0;
    }
}

// ---- loading -------------------------------------------------------------------

int CAMERA_ParseDefs(const uint8_t* data, int32_t size) {
    // Zero until the loop is done, so data that is too short leaves no records selectable.
    defCount = 0;
    if (!data || size < CAMDEF_RECORDSIZE) return 0;
    int n = size / CAMDEF_RECORDSIZE;
    if (n > CAMDEF_MAX) n = CAMDEF_MAX;  // the reference table holds no more
    for (int i = 0; i < n; ++i) {
        // A record holds 64 little-endian words, the name at byte 256 and the second subject at
        // byte 288. An incomplete record at the end of the data is ignored.
        const uint8_t* r = data + i * CAMDEF_RECORDSIZE;
        CameraDef& d = defs[i];
        for (int k = 0; k < 64; ++k) d.w[k] = static_cast<int32_t>(BYTES_getle(r + 4 * k, 4));
        std::memcpy(d.name, r + 256, CAMDEF_NAMESIZE);
        // Forces an end to the name, since CAMERA_FindDef compares with strcmp.
        d.name[CAMDEF_NAMESIZE - 1] = 0;
        d.subject2 = static_cast<int32_t>(BYTES_getle(r + 288, 4));
    }
    defCount = n;
    return n;
}

int CAMERA_ParseParams(const uint8_t* data, int32_t size) {
    // Data that is too short leaves the table as the caller prepared it.
    if (!data || size < CAMDEF_PARAMROWS * CAMDEF_PARAMCOLUMNS * 4) return 0;
    for (int r = 0; r < CAMDEF_PARAMROWS; ++r)
        for (int c = 0; c < CAMDEF_PARAMCOLUMNS; ++c)
            params[r][c] = static_cast<int32_t>(BYTES_getle(data + 4 * (r * CAMDEF_PARAMCOLUMNS + c), 4));
    return 1;
}

namespace {
// Returns a buffer that the caller must free, or null on failure; size is written on success
// alone.
uint8_t* loadWhole(const char* name, int32_t* size) {
    if (!fileSource.size || !fileSource.read) return nullptr;
    const int32_t n = fileSource.size(name);
    if (n < 0) return nullptr;
    // malloc(0) may return null, which would make an empty file look like a failed allocation.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
    if (!data) return nullptr;
    if (!fileSource.read(name, data, n)) {
        std::free(data);
        return nullptr;
    }
    *size = n;
    return data;
}
}  // namespace

int CAMERA_LoadDefsFrom(const char* name) {
    // Drops the old records first, so after a failed load there are none instead of stale ones.
    CAMERA_FreeDefs();
    int32_t size = 0;
    uint8_t* data = loadWhole(name, &size);
    if (!data) return 0;
    const int n = CAMERA_ParseDefs(data, size);
    std::free(data);
    return n > 0;
}

int CAMERA_LoadDefs() { return CAMERA_LoadDefsFrom("zgamecam.def"); }

int CAMERA_LoadParamsFrom(const char* paramName, const char* defName) {
    CameraState& c = CAMERA_State;
    if (c.loaded) return 1;
    int32_t size = 0;
    uint8_t* data = loadWhole(paramName, &size);
    // Bytes of 0xFF make every entry -1, the value CAMERA_Param also gives for a place outside the
    // table.
    std::memset(params, 0xFF, sizeof params);
    const int ok = data && CAMERA_ParseParams(data, size);
    std::free(data);
    // Must come before the name lookups below, which search the loaded records.
    CAMERA_LoadDefsFrom(defName);
    // The comparison is exact, so the trailing blank in the last two names is part of the match.
    static const char* const reverse[4] = {"CatcherPOV", "RevFlyCam", "RevCatchCam ", "RevCatchCam "};
    // Column 4 of rows 1 to 4 is replaced by record numbers whatever the file held there, or by -1
    // where the name is not found.
    for (int r = 1; r <= 4; ++r) params[r][4] = CAMERA_FindDef(reverse[r - 1]);
    // Set even if the files failed, so later calls return at once with 1 and do not try again.
    c.loaded = 1;
    return ok;
}

int CAMERA_LoadParams() {
    const CAMERA_MatchHooks& h = CAMERA_GetMatchHooks();
    // Without the hook the match counts as an ordinary one. The contest changes the parameter file
    // but uses the same definitions.
    const bool contest = h.isContest && h.isContest();
    return CAMERA_LoadParamsFrom(contest ? "zderbcam.pha" : "zgamecam.pha", "zgamecam.def");
}

void CAMERA_FreeDefs() {
    defCount = 0;
    CAMERA_State.workingIndex = -1;  // the copy no longer matches a record
    std::memset(defs, 0, sizeof defs);
}

int CAMERA_CountDefs() { return defCount; }

int CAMERA_FindDef(const char* name) {
    // The first record wins if a name occurs twice.
    for (int i = 0; i < defCount; ++i)
        if (std::strcmp(defs[i].name, name) == 0) return i;
    return -1;
}

const CameraDef* CAMERA_GetDef(int n) { return validDef(n) ? &defs[n] : nullptr; }

int32_t CAMERA_Param(int row, int column) {
    if (row < 0 || row >= CAMDEF_PARAMROWS || column < 0 || column >= CAMDEF_PARAMCOLUMNS) return -1;
    return params[row][column];
}

// ---- working definition -----------------------------------------------------------

CameraDef* CAMERA_CopyDef(int n) {
    if (!validDef(n)) return nullptr;
    CAMERA_State.working = defs[n];
    return &CAMERA_State.working;
}

CameraDef* CAMERA_SelectDef(int n) {
    CameraState& c = CAMERA_State;
    if (n == -1) {
        c.workingIndex = -1;
        return nullptr;
    }
    // -1 has dropped the selection above; other negative numbers mean record 0.
    if (n < 0) n = 0;
    if (!validDef(n)) return nullptr;
    // Selecting the same record again keeps the copy together with edits made to it, such as those
    // of CAMERA_SetDefRates. Frozen keeps it even for another record, and forceReload overrides
    // both.
    if ((n != c.workingIndex && !c.frozen) || c.forceReload) {
        CAMERA_CopyDef(n);
        c.workingIndex = n;
        c.forceReload = 0;
    }
    return &c.working;
}

CameraDef* CAMERA_WorkingDef() { return &CAMERA_State.working; }

void CAMERA_SetDefRates(int32_t positionRate, int32_t angleRate) {
    const int32_t n = CAMERA_NamedDef(CAMERA_State.currentId);
    CameraDef* d = CAMERA_SelectDef(n);
    if (!d) return;
    // The rates go into the working copy in 16.16 and last until the record is loaded into it
    // again.
    for (int k = 28; k <= 30; ++k) d->w[k] = static_cast<int32_t>(static_cast<uint32_t>(positionRate) << 16);
    for (int k = 45; k <= 46; ++k) d->w[k] = static_cast<int32_t>(static_cast<uint32_t>(angleRate) << 16);
}

// ---- evaluation -------------------------------------------------------------------

void CAMERA_Smooth(int mode, int32_t* p, int32_t* v, int32_t g, int32_t t, const int32_t limits[4]) {
    // Limits are ordered minimum acceleration, maximum acceleration, minimum speed, maximum speed.
    // Mode 9 leaves position and velocity alone, while an unlisted mode jumps to the target and
    // clears the velocity.
    switch (mode) {
    case 1:
    case 3: springStep(p, v, g, t, limits); break;
    case 2:
    case 4: limitedStep(p, v, g, t, limits); break;
    case 6: proportionalStep(p, g, t, limits); break;
    case 9: break;
    default:
        *p = g;
        *v = 0;
        break;
    }
}

void CAMERA_ApplyBounds(const CameraDef* def, int32_t* pos) {
    int32_t w[64];
    // With words held within 2^23, the shifts to 16.16 below stay far inside 64 bits.
    for (int k = 0; k < 64; ++k) w[k] = sane(def->w[k], LENGTH_LIMIT);
    int64_t x = pos[0], y = pos[1], z = pos[2];
    x = std::max<int64_t>(x, int64_t(w[CD_BOUNDMINX]) << 16);
    z = std::min<int64_t>(z, int64_t(w[CD_BOUNDMAXZ]) << 16);
    const int64_t cz = int64_t(w[CD_BOUNDCORNERZ]) << 16, cx = int64_t(w[CD_BOUNDCORNERX]) << 16;
    const int64_t r = int64_t(w[CD_BOUNDRADIUS]) << 16;
    int64_t dz = z - cz, dx = x - cx;
    // r squared over 2 d, all in 16.16.
    const __int128 r2 = static_cast<__int128>(int64_t(w[CD_BOUNDRADIUS]) * w[CD_BOUNDRADIUS]) << 32;
    // Keeps dx * dz at or below half of r squared where both have the same sign, a curve that
    // passes the corner at distance r. For r = 100, a dz of 50 allows dx up to 100 and a dz of 100
    // up to 50.
    if (dx < 0) dz = std::max(dz, static_cast<int64_t>(r2 / (2 * dx)));
    // For a very small dz the quotient can exceed 64 bits, so it is capped before the cast.
    if (dz > 0) dx = std::min(dx, static_cast<int64_t>(std::min<__int128>(r2 / (2 * dz), INT64_MAX)));
    // Turns the axes by 45 degrees, so that u runs across the corner and wv along it.
    int64_t u = (HALFROOT * (dz - dx)) >> 16;
    int64_t wv = (HALFROOT * (dz + dx)) >> 16;
    // On this side of the corner the position is also held within r along it and within the depth
    // across it, then turned back.
    if (u < ONE) {
        wv = clamp64(wv, -r, r);
        u = std::max(u, -(int64_t(w[CD_BOUNDDEPTH]) << 16));
        dx = (HALFROOT * (wv - u)) >> 16;
        dz = (HALFROOT * (wv + u)) >> 16;
    }
    x = cx + dx;
    z = cz + dz;
    y = clamp64(y, int64_t(w[CD_BOUNDMINY]) << 16,
                std::max<int64_t>(int64_t(w[CD_BOUNDMINY]), w[CD_BOUNDMAXY]) << 16);
    pos[0] = wrap32(x);
    pos[1] = wrap32(y);
    pos[2] = wrap32(z);
}

int32_t CAMERA_LerpAngle(int32_t a, int32_t b, int32_t w) {
    // The 16-bit difference takes the short way: from b = 65500 to a = 100 it is 136, and half of
    // that gives 65568, which the mask turns into 32.
    const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(a - b));
    return wrap32(b + ((int64_t(d) * w) >> 16)) & 0xFFFF;
}

void CAMERA_EvalDef(CameraDef* def, CameraView* view, int32_t t) {
    CameraDef& d = *def;
    CameraState& c = CAMERA_State;
    Look l{};
    l.hasA = CAMERA_TrackedPosition(d.w[CD_LOOKA], l.a);
    l.hasB = CAMERA_TrackedPosition(d.w[CD_LOOKB], l.b);
    int pm[3], am[2];
    for (int k = 0; k < 3; ++k)
        pm[k] = c.changed ? switchedMode(d.w[CD_POSSMOOTH + k]) : d.w[CD_POSSMOOTH + k];
    for (int k = 0; k < 2; ++k)
        am[k] = c.changed ? switchedMode(d.w[CD_ANGSMOOTH + k]) : d.w[CD_ANGSMOOTH + k];
    // The live camera as the camera itself keeps it: 16.16 positions.
    const CameraView& live = c.base;
    // A blend word of 0 continues from the live camera. With another value the smoothing starts
    // from whatever the caller put in view.
    if (d.w[CD_BLENDPOS] == 0)
        for (int k = 0; k < 3; ++k) view->pos[k] = live.pos[k], view->vel[k] = live.vel[k];
    if (d.w[CD_BLENDANGLES] == 0) {
        view->yaw = live.yaw, view->pitch = live.pitch;
        view->yawVel = live.yawVel, view->pitchVel = live.pitchVel;
        view->scale[0] = live.scale[0], view->scale[1] = live.scale[1];
    }
    // While pathStep evaluates its own records it sets pathEvaluating, so they use their placement
    // and do not read back the path view they are building.
    const bool fromPath = c.pathOn && !c.pathEvaluating;
    int32_t target[3];
    if (fromPath) {
        for (int k = 0; k < 3; ++k) target[k] = c.pathView.pos[k] >> 16;
    } else {
        placement(d, target);
    }
    for (int k = 0; k < 3; ++k) {
        const int32_t limits[4] = {d.w[CD_POSMINACCEL + k], d.w[CD_POSMAXACCEL + k], d.w[CD_POSMINSPEED + k],
                                   d.w[CD_POSMAXSPEED + k]};
        const int32_t pmode = modeWord(d.w[CD_PLACEMODE + k]);
        const int32_t g = static_cast<int32_t>(static_cast<uint32_t>(target[k]) << 16);
        // On x and z these two placement modes go straight to their target, whatever smoothing the
        // record asks for.
        const bool jumps = k != 1 && (pmode == 2 || pmode == 4) && !fromPath;
        CAMERA_Smooth(jumps ? 0 : pm[k], &view->pos[k], &view->vel[k], g, t, limits);
    }
    // Comes after the smoothing, which could otherwise carry the camera out of bounds, and before
    // the aim, which has to start from the final position.
    CAMERA_ApplyBounds(&d, view->pos);
    for (int k = 0; k < 3; ++k) l.c[k] = view->pos[k] >> 16;
    int32_t yaw, pitch;
    if (fromPath) {
        yaw = c.pathView.yaw;
        pitch = c.pathView.pitch;
    } else {
        const int yawMode = modeWord(d.w[CD_YAWMODE]);
        const int pitchMode = modeWord(d.w[CD_PITCHMODE]);
        int32_t unused;
        lookAngles(d, l, yawMode, &yaw, &unused);
        lookAngles(d, l, pitchMode, &unused, &pitch);
        // In mode 6 the base word is the pull of the soft limit, not an angle. The hard limit
        // follows for every mode.
        if (yawMode == 6) softLimit(&yaw, d.w[CD_ANGLOWER], d.w[CD_ANGUPPER], d.w[CD_YAWBASE]);
        if (pitchMode == 6) softLimit(&pitch, d.w[CD_ANGLOWER + 1], d.w[CD_ANGUPPER + 1], d.w[CD_PITCHBASE]);
        hardLimit(&yaw, d.w[CD_ANGLOWER], d.w[CD_ANGUPPER]);
        hardLimit(&pitch, d.w[CD_ANGLOWER + 1], d.w[CD_ANGUPPER + 1]);
    }
    smoothAngle(am[0], &view->yaw, &view->yawVel, yaw, t, d, 0);
    smoothAngle(am[1], &view->pitch, &view->pitchVel, pitch, t, d, 1);
    fieldOfView(d, l, view);
}

void CAMERA_ApplyDef(int n, int32_t t) {
    CameraState& c = CAMERA_State;
    // Runs first, so the evaluation below sees the path view of this tick.
    CAMERA_Path(CAMPATH_STEP, 0, t, nullptr, nullptr);
    CameraDef* d = CAMERA_SelectDef(n);
    if (!d) return;
    if (c.blending && n != c.defInUse) {
        // Going back to the definition being left turns the blend round: the ends trade places and
        // a factor of 0.3 becomes 0.7, so the picture does not jump.
        if (n == c.blendFrom) {
            c.blendFrom = c.defInUse;
            c.defInUse = n;
            c.blendFactor = ONE - c.blendFactor;
        } else {
            // A third definition ends the blend, and the camera cuts to it through the branch
            // without blending.
            c.blending = 0;
            c.blendFrom = -1;
        }
    } else if (!c.blending && n != c.defInUse && c.defInUse >= 0 &&
               (d->w[CD_BLENDPOS] == 1 || d->w[CD_BLENDANGLES] == 1)) {
        c.blending = 1;
        c.blendFrom = c.defInUse;
        c.blendFactor = 0;
    }
    CameraView result = c.base;
    if (c.blending && validDef(c.blendFrom)) {
        // Both evaluations start from the same live view, and the definition being left keeps
        // following the play during the blend.
        CameraView from = c.base;
        CAMERA_EvalDef(d, &result, t);
        evalRecord(c.blendFrom, &from, t);
        CameraView mixed;
        // Mixed before the factor grows, so a new blend begins entirely on the old definition.
        blendViews(result, from, c.blendFactor, &mixed);
        const int64_t ticks = clamp64(t, 0, 65535);
        // A speed of 1.0 adds 3276 per tick, about a twentieth of ONE. The minimum of 1 makes sure
        // that the blend ends.
        const int64_t grow = std::max<int64_t>(1, int64_t(d->w[CD_BLENDSPEED]) * ticks * 3276 / 65536);
        c.blendFactor = static_cast<int32_t>(std::min<int64_t>(ONE, c.blendFactor + grow));
        if (c.blendFactor >= ONE) {
            c.blending = 0;
            c.blendFrom = -1;
        }
        c.defInUse = n;
        result = mixed;
    } else {
        c.blending = 0;
        c.blendFrom = -1;
        c.defInUse = n;
        CAMERA_EvalDef(d, &result, t);
    }
    CAMERA_SetLiveView(&result);
    // Cleared after the evaluations, which read it to choose their smoothing modes.
    c.changed = 0;
    // -1 keeps the speed set by an earlier definition.
    if (d->w[CD_BLENDSPEED] != -1) c.blendSpeed = d->w[CD_BLENDSPEED];
    c.lastApplied = n;
}

// ---- camera paths -------------------------------------------------------------------

namespace {
void pathStep(int32_t t) {
    CameraState& c = CAMERA_State;
    if (!c.pathOn || c.pathCount <= 0 || MENU_IsOpen()) return;
    // On the second step the elapsed time is set to the first entry's duration, which thus works
    // as a starting offset into the move towards entry 1.
    if (++c.pathSteps == 2) c.pathElapsed = c.path[0].duration;
    c.pathElapsed += t;
    while (c.pathCount >= 2 && c.pathElapsed > c.path[1].duration) {
        // Leftover time counts towards the next move: 35 elapsed of 30 leaves 5. For the last
        // entry nothing follows, so nothing is taken off.
        if (c.pathCount > 2) c.pathElapsed -= c.path[1].duration;
        // The last round copies the slot behind the final entry, which the sentinel fills.
        for (int i = 0; i < c.pathCount; ++i) c.path[i] = c.path[i + 1];
        --c.pathCount;
    }
    const CameraDef keep = c.working;
    const int32_t keepIndex = c.workingIndex;
    c.pathEvaluating = 1;
    // Both records are evaluated from the previous path view, so the path moves on smoothly from
    // where it was. An entry without a valid record leaves that view unchanged.
    CameraView first = c.pathView;
    if (validDef(c.path[0].def)) evalRecord(c.path[0].def, &first, t);
    if (c.pathCount >= 2 && validDef(c.path[1].def)) {
        CameraView second = c.pathView;
        evalRecord(c.path[1].def, &second, t);
        const int32_t dur = c.path[1].duration;
        // A duration of 0 or less means the second entry is reached at once.
        const int32_t w =
            dur > 0 ? static_cast<int32_t>(std::min<int64_t>(ONE, int64_t(c.pathElapsed) * ONE / dur)) : ONE;
        blendViews(second, first, w, &c.pathView);
    } else {
        c.pathView = first;
    }
    c.pathEvaluating = 0;
    c.working = keep;
    c.workingIndex = keepIndex;
}
}  // namespace

int CAMERA_Path(int op, int id, int32_t duration, int32_t* angles, int32_t* position) {
    CameraState& c = CAMERA_State;
    switch (op) {
    case CAMPATH_CLEAR:
        c.pathCount = 0;
        c.pathOn = 0;
        return 1;
    case CAMPATH_ADD: {
        if (c.pathCount >= CAMDEF_PATHMAX) return 0;
        // An unknown id or name still adds an entry, with -1 as its definition; it takes its time
        // but contributes no view of its own.
        const int32_t def = id >= 0 && id < CAMERA_NAMED ? CAMERA_FindDef(CAMERA_Names[id]) : -1;
        // The first entry starts the path from the live camera and resets its timing.
        if (c.pathCount == 0) {
            c.pathElapsed = 0;
            c.pathSteps = 0;
            c.pathView = c.base;
        }
        c.path[c.pathCount++] = {def, duration};
        c.path[c.pathCount] = c.path[c.pathCount - 1];  // sentinel
        c.pathOn = 1;
        return 1;
    }
    case CAMPATH_STEP: pathStep(duration); return 1;
    case CAMPATH_ANGLES:
        if (angles) angles[0] = c.pathView.yaw, angles[1] = c.pathView.pitch;
        return 1;
    case CAMPATH_POSITION:
        // Handed out in whole units, while the path view itself keeps 16.16.
        if (position)
            for (int k = 0; k < 3; ++k) position[k] = c.pathView.pos[k] >> 16;
        return 1;
    default: return 0;
    }
}

int CAMERA_PathLength() { return CAMERA_State.pathCount; }
