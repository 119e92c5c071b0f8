// Posing a figure from its sequence's keys, and the joint matrices built from a pose.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/render/anim.h"
#include "game/render/animlocal.h"
#include "tolm/cmn/print.h"

namespace {

// A key decodes to three root values, three angles for each joint and a last value whose low byte
// is the shift of its span.
constexpr int maxValues = ANIM_MAXJOINTS * 3 + 4;
constexpr int16_t noHead = static_cast<int16_t>(ANIM_NOHEAD);

// Keeps the low 16 bits. 65536 is eight turns of 8192 units, so a wrapped angle still points the
// same way.
int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

bool isBankCHIK(int id) {
    const int code = (id >> 12) & 15;
    return code == 5 || code == 10 || code == 11 || code == 13;
}

// Working state of one ANIM_ComputePose call. What has to last between calls, such as the key
// cursor, the key pose and the steps, lives in the figure. The prev fields hold the state before
// the newest key, so they mean something only after decodeNext has run in the same call.
struct Posing {
    FigureAnim* fig;
    const AnimSequence* q;
    int32_t* owner;
    int joints;  // joints written to the figure's buffers
    bool mirrored;
    bool travel;
    int32_t travelRate;
    int16_t* out;  // the figure's angle buffer
    int16_t prevPose[ANIM_MAXJOINTS][3];
    int16_t prevRoot[3];
    int32_t prevOwner[2];
    int lastShift;

    // Turns ground motion by the figure's heading, which counts 1024 units to a turn.
    void turn(int64_t dx, int64_t dz, int32_t* x, int32_t* z) const {
        const int32_t theta = 1024 - fig->heading;
        const int32_t c = FIXED_cos(theta), s = FIXED_sin(theta);
        *x = anim_mul16(dx, c) + anim_mul16(dz, s);
        *z = anim_mul16(dz, c) - anim_mul16(dx, s);
    }

    void restart() {
        // With the key frame at -1, a first key of shift 0 lands on frame 0. The key root is left
        // alone, so a travel remainder carries over into the next cycle.
        fig->keyIndex = -1;
        fig->keyFrame = -1;
        fig->interp = 0;
    }

    // Decodes the next key into the key pose and key root; false past the last key.
    bool decodeNext() {
        if (fig->keyIndex + 1 >= q->keyCount) return false;
        fig->keyIndex++;
        int16_t v[maxValues];
        if (!ANIM_DecodeKey(q->data, q->size, ANIM_KeyOffset(q, fig->keyIndex), q->joints, v)) return false;
        // A key lies 1 << s frames after the one before it: shifts 0, 2 and 3 put keys on frames
        // 0, 4 and 12.
        const int s = v[q->joints * 3 + 3] & 0xFF;
        lastShift = s;
        std::memcpy(prevRoot, fig->keyRoot, sizeof prevRoot);
        const int32_t sign = mirrored ? 1 : -1;
        if (travel) {
            // Ground travel of this key (16.16 quarter units) moves the owner by
            // whole field units; only the remainder stays in the key root.
            int32_t x, z;
            turn(sign * static_cast<int64_t>(v[0]) * travelRate, static_cast<int64_t>(v[2]) * travelRate, &x,
                 &z);
            // The key root counts 32 to a quarter unit, so a shift by 11 brings the old remainder
            // to 16.16 before the new travel is added.
            int64_t rx = (static_cast<int64_t>(fig->keyRoot[0]) << 11) + x;
            int64_t rz = (static_cast<int64_t>(fig->keyRoot[2]) << 11) + z;
            // Rounds to the nearest field unit, which is 262144 here. With v[2] at 10, rate 65536,
            // no turn and no old remainder, rz is 655360 and mz is 3. That leaves -131072, stored
            // as -64, and 3 units less a half are the 2.5 units asked for.
            const int64_t mx = (rx + 0x20000) >> 18;
            const int64_t mz = (rz + 0x20000) >> 18;
            rx -= mx * 262144;
            rz -= mz * 262144;
            // beginSpan needs the place before this key to spread the move over the span.
            prevOwner[0] = owner[0];
            prevOwner[1] = owner[2];
            // While a head snapshot is pending, the owner stays where it is.
            if (!fig->headSnapRequest) {
                owner[0] = static_cast<int32_t>(static_cast<uint32_t>(owner[0]) + static_cast<uint32_t>(mx));
                owner[2] = static_cast<int32_t>(static_cast<uint32_t>(owner[2]) + static_cast<uint32_t>(mz));
            }
            fig->keyRoot[0] = wrap16(rx >> 11);
            fig->keyRoot[2] = wrap16(rz >> 11);
        } else {
            int32_t x, z;
            // Without travel each key sets the root afresh instead of adding to it: a value of 10
            // at rate 65536 becomes 320, or 10 quarter units.
            turn(sign * static_cast<int64_t>(anim_mul16(static_cast<int64_t>(v[0]) * 32, travelRate)),
                 anim_mul16(static_cast<int64_t>(v[2]) * 32, travelRate), &x, &z);
            fig->keyRoot[0] = wrap16(x);
            fig->keyRoot[2] = wrap16(z);
        }
        // Height is absolute in both cases and follows the height scale, not the travel rate.
        fig->keyRoot[1] = wrap16(anim_mul16(static_cast<int64_t>(v[1]) * 32, fig->heightScale));
        fig->keyFrame += 1 << s;
        for (int j = 0; j < joints; ++j) {
            for (int a = 0; a < 3; ++a) {
                prevPose[j][a] = fig->keyPose[j][a];
                const int16_t d = v[3 + 3 * j + a];
                // The key on frame 0 holds whole angles and later keys hold changes, so a pose can
                // only be reached by decoding forwards from the first key.
                fig->keyPose[j][a] = fig->keyFrame == 0 ? d : wrap16(fig->keyPose[j][a] + d);
            }
        }
        return true;
    }

    void outputKey() {
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a) out[4 * j + a] = fig->keyPose[j][a];
        std::memcpy(fig->rootOffset, fig->keyRoot, sizeof fig->rootOffset);
    }

    void advance(int32_t steps) {
        // Takes several frames in one multiplication. The world position is 16.16, and the owner
        // receives its whole part.
        fig->stepIndex = static_cast<int16_t>(fig->stepIndex + steps);
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a)
                out[4 * j + a] = wrap16(out[4 * j + a] + static_cast<int64_t>(fig->jointSteps[j][a]) * steps);
        for (int a = 0; a < 3; ++a)
            fig->rootOffset[a] = wrap16(fig->rootOffset[a] + static_cast<int64_t>(fig->rootStep[a]) * steps);
        if (travel) {
            for (int k = 0; k < 2; ++k) {
                fig->worldPosition[k] = static_cast<int32_t>(static_cast<uint32_t>(fig->worldPosition[k]) +
                                                             static_cast<uint32_t>(fig->worldStep[k]) *
                                                                 static_cast<uint32_t>(steps));
            }
            owner[0] = fig->worldPosition[0] >> 16;
            owner[2] = fig->worldPosition[1] >> 16;
        }
    }

    // f lies inside the span of the key just decoded: start stepping toward it.
    void beginSpan(int32_t f) {
        const int s = lastShift;
        // decodeNext has already moved the key state to the end of the span, so the output goes
        // back to the start, frame p, and steps from there. With shift 3, key frame 12 and f 7, p
        // is 4, and advancing by 3 leaves stepIndex at 2 with lastStep 7.
        const int32_t p = fig->keyFrame - (1 << s);
        fig->interp = 2;
        fig->lastStep = static_cast<int16_t>((1 << s) - 1);
        fig->stepIndex = -1;
        for (int j = 0; j < joints; ++j) {
            for (int a = 0; a < 3; ++a) {
                const int32_t d = anim_angle_step(prevPose[j][a], fig->keyPose[j][a]);
                // Rounding toward zero can stop short of the key: -100 over 8 steps gives -12 a
                // step and -96 in all. run copies the exact key when playback moves forward out of
                // the span, so the error does not build up.
                fig->jointSteps[j][a] = static_cast<int16_t>(anim_shift_toward0(d, s));
                out[4 * j + a] = prevPose[j][a];
            }
        }
        for (int a = 0; a < 3; ++a) {
            fig->rootStep[a] = static_cast<int16_t>(anim_shift_toward0(fig->keyRoot[a] - prevRoot[a], s));
            fig->rootOffset[a] = prevRoot[a];
        }
        if (travel) {
            // The owner already stands where the key ends. advance then places it between
            // prevOwner and that point.
            const int32_t now[2] = {owner[0], owner[2]};
            for (int k = 0; k < 2; ++k) {
                const int64_t diff = static_cast<int64_t>(now[k]) - prevOwner[k];
                fig->worldStep[k] = static_cast<int32_t>((diff * 65536) >> s);
                fig->worldPosition[k] = static_cast<int32_t>(static_cast<uint32_t>(prevOwner[k]) << 16);
            }
        }
        advance(f - p);
    }

    void run(int32_t f, bool restartNow) {
        // Reaches f by stepping on inside the open span, by decoding further keys, or by starting
        // over if f lies behind the key cursor. A restart also closes the open span, so steps of
        // another sequence are not continued.
        if (restartNow) restart();
        const int32_t d = f - fig->lastPosedFrame;
        if (fig->interp && d >= 0 && fig->stepIndex + d <= fig->lastStep) {
            if (d > 0) advance(d);
            return;
        }
        if (fig->interp) {
            fig->interp = 0;
            if (d >= 0) outputKey();
        }
        if (fig->keyFrame < 0 || fig->keyFrame > f) {
            // A looping travel sequence that wraps finishes its cycle's ground first.
            if (travel && (q->flags & ANIMF_LOOP) && fig->keyFrame > f) {
                // Each decoded key moves the owner, so without this loop the ground of the keys
                // not yet played would be lost at the wrap.
                while (decodeNext()) {
                }
            }
            restart();
        }
        bool decoded = false;
        while (fig->keyFrame < f) {
            if (!decodeNext()) break;
            decoded = true;
        }
        // If no key was decoded, the last one already lies behind f, and the figure holds it.
        if (fig->keyFrame == f || !decoded) {
            outputKey();
            return;
        }
        beginSpan(f);
    }
};

}  // namespace

// Travel sequences write the owner's new x and z through position despite the const, so callers
// must pass memory that may be changed. The pose is computed only when the id or frame differs
// from the last one posed. The look-at update runs last in either case, after the sequence's own
// joint 4 angles have been saved.
void ANIM_ComputePose(FigureAnim* fig, const int32_t* position) {
    const ANIM_MatchHooks& h = anim_hooks();
    const AnimSequence* q = ANIM_GetSequence(fig->id);
    if (!q) return;
    fig->frameCount = static_cast<int16_t>(q->frames);
    ANIM_UpdateFlags(fig);
    const bool mirrored = fig->playerOwner && (fig->flags & ANIMF_MIRRORED);
    const int phase = h.cinematicPhase ? h.cinematicPhase() : 0;
    // In phase 2 the isBankCHIK ids ignore the figure's own rate and travel at 1.0.
    const int32_t travelRate = (phase == 2 && isBankCHIK(fig->id)) ? 65536 : fig->travelRate;
    if (fig->id == fig->lastPosedId && fig->frame == fig->lastPosedFrame) {
        ANIM_UpdateLookAt(fig);
        return;
    }
    int16_t* out = ANIM_JointAngles(fig);
    if (!out) return;
    const bool replay = h.replayPlaying && h.replayPlaying();
    int32_t* owner = const_cast<int32_t*>(position);
    const int32_t before[3] = {owner[0], owner[1], owner[2]};

    Posing p{};
    p.fig = fig;
    p.q = q;
    p.owner = owner;
    // The smaller count keeps writes inside this figure's share of the joint block.
    p.joints = q->joints < fig->jointCount ? q->joints : fig->jointCount;
    p.mirrored = mirrored;
    p.travel = (q->flags & ANIMF_TRAVEL) != 0;
    p.travelRate = travelRate;
    p.out = out;

    if ((fig->lookFlags & 4) && fig->headAngles[0] != noHead && fig->headAngles[1] != noHead &&
        fig->headAngles[2] != noHead && p.joints > 4) {
        // Joint 4 starts at value 16. These angles were saved before the last look-at update, and
        // putting them back makes advance add its steps to the sequence's own angles.
        for (int a = 0; a < 3; ++a) out[16 + a] = fig->headAngles[a];
    }
    // Frames outside the sequence are reported and decoded at its nearest end.
    int32_t f = fig->frame;
    if (!p.travel && (f < 0 || f >= q->frames)) {
        char line[128];
        std::snprintf(line, sizeof line, "frame = %d, pAnim->totalFrames = %d, bank = %d, seq = %d\r\n", f,
                      q->frames, fig->id & 0xF000, fig->id & 0xFFF);
        PRINT_debugger(PRINT_GENERAL, line);
    }
    if (f < 0) f = 0;
    if (f > q->frames - 1) f = q->frames - 1;
    // In a replay each new frame is decoded from the first key, whatever was posed before.
    p.run(f, replay || fig->id != fig->lastPosedId);

    if (p.travel) {
        const bool blocked = h.travelBlocked && h.travelBlocked(fig, before, owner);
        // Decoding from the first key in a replay adds the travel of the keys again, so the owner
        // is put back. A blocked move is undone the same way; posing leaves y alone, so it needs
        // no restoring.
        if (blocked || replay) {
            owner[0] = before[0];
            owner[2] = before[2];
        }
    }
    if (q->flags & ANIMF_ROOTHELD) {
        // Holds the root still on the ground and keeps its height.
        fig->rootOffset[0] = 0;
        fig->rootOffset[2] = 0;
    }
    if (p.joints > 4) {
        if (fig->headSnapRequest) {
            // The request covers one pose: the angles are copied once and the owner may travel
            // again from the next key.
            fig->headSnapRequest = 0;
            for (int a = 0; a < 3; ++a) fig->headSnapshot[a] = out[16 + a];
        }
        for (int a = 0; a < 3; ++a) fig->headAngles[a] = out[16 + a];
    }
    fig->matricesDirty = 1;
    fig->lastPosedId = fig->id;
    // Stores the frame before clamping, as the test at the top compares it with fig->frame.
    fig->lastPosedFrame = fig->frame;
    ANIM_UpdateLookAt(fig);
}

namespace {

void scaleRows(float* m, float factor) {
    // Touches just the nine rotation values. The translation in 9 to 11 stays, so the joint grows
    // or shrinks in place.
    for (int i = 0; i < 9; ++i) m[i] *= factor;
}

float pulse(int t) {
    const float pi = 3.14159265f;
    // Runs from 0.5 at t 0 to 3.0 at t 30 and back over 60 ticks. The double remainder keeps
    // negative ticks in 0 to 59.
    return 2.5f * std::sin(pi * static_cast<float>(((t % 60) + 60) % 60) / 60.0f) + 0.5f;
}

// Rewards that change a player's proportions; they apply after every rebuild.
void rewardScales(FigureAnim* fig, float* matrices) {
    const ANIM_MatchHooks& h = anim_hooks();
    if (!fig->playerOwner || !h.rewardActive) return;
    // Skeletons with fewer joints give null here, and scale then does nothing.
    auto joint = [&](int j) -> float* { return j < fig->jointCount ? matrices + 12 * j : nullptr; };
    auto scale = [&](int j, float f) {
        if (float* m = joint(j)) scaleRows(m, f);
    };
    const int t = h.tick ? h.tick() : 0;
    // This one multiplies with the chain below: with reward 16 active too, joints 3 and 4 end at
    // 0.005. Within the chain the first active reward wins.
    if (h.rewardActive(fig, 13)) {
        scale(3, 0.01f);
        scale(4, 0.01f);
    }
    if (h.rewardActive(fig, 16)) {
        scale(3, 0.5f);
        scale(4, 0.5f);
    } else if (h.rewardActive(fig, 7)) {
        scale(4, 2.0f);
    } else if (h.rewardActive(fig, 8)) {
        scale(4, 3.0f);
    } else if (h.rewardActive(fig, 9)) {
        scale(4, pulse(t));
    }
    const bool fielding = h.isFielding && h.isFielding(fig);
    const int arm = (h.throwsLeft && h.throwsLeft(fig)) ? 12 : 8;
    if (fielding && h.rewardActive(fig, 4))
        scale(arm, 1.5f);
    else if (fielding && h.rewardActive(fig, 5))
        scale(arm, 2.5f);
    else if (h.rewardActive(fig, 6))
        scale(arm, pulse(t + 30));
}

}  // namespace

// Answers 1 if matrices or positions changed, and 0 if nothing moved or a buffer or skeleton is
// absent. It reads the angles and root offset, so ANIM_ComputePose has to run first for the
// current frame.
int ANIM_BuildJointMatrices(FigureAnim* fig, const int32_t* position, int mirror) {
    float* mats = ANIM_JointMatrices(fig);
    int16_t* pos = ANIM_JointPositions(fig);
    const int16_t* ang = ANIM_JointAngles(fig);
    const AnimSkeleton* skel = ANIM_GetSkeleton(static_cast<int>(fig->skeleton) - 1);
    if (!mats || !pos || !ang || !skel) return 0;
    const int joints = skel->joints < fig->jointCount ? skel->joints : fig->jointCount;
    if (!fig->matricesDirty && fig->heading == fig->lastHeading) {
        if (position[0] == fig->lastPosition[0] && position[1] == fig->lastPosition[1] &&
            position[2] == fig->lastPosition[2])
            return 0;
        // A pure move shifts every joint; the rotations stay.
        int32_t d[3];
        for (int k = 0; k < 3; ++k) {
            // Joint positions are in quarter units, so a move of 3 field units adds 12.
            d[k] = 4 * (position[k] - fig->lastPosition[k]);
            fig->lastPosition[k] = position[k];
        }
        for (int j = 0; j < joints; ++j) {
            for (int k = 0; k < 3; ++k) {
                pos[4 * j + k] = static_cast<int16_t>(pos[4 * j + k] + d[k]);
                mats[12 * j + 9 + k] += static_cast<float>(d[k]);
            }
        }
        return 1;
    }
    fig->lastHeading = fig->heading;
    for (int k = 0; k < 3; ++k) fig->lastPosition[k] = position[k];
    fig->lastMirror = mirror;
    fig->matricesDirty = 0;
    const float pi2 = ANIM_TWOPI;
    const float sigma = mirror ? 1.0f : -1.0f;
    const float H = static_cast<float>(1024 - fig->heading) * pi2 / 1024.0f;
    const float hs = static_cast<float>(fig->heightScale) / 65536.0f / 4.0f;
    const float g = static_cast<float>(fig->girthScale) / 65536.0f / 4.0f;
    // Joints 5 to 12 get longer as girth rises above 64000: a girth of 78643 gives G 14.643 and L
    // about 1.081. Below 64000 L stays 1.
    const float G = static_cast<float>(fig->girthScale - 64000) * 0.001f;
    const float L = G < 0 ? 1.0f : 1.0f + G / 180.0f;

    bool done[ANIM_MAXJOINTS] = {};
    int left = joints;
    // A parent may come later in the list than its child, so passes repeat until all joints are
    // done. The limit on passes ends the loop if parents form a ring, and those joints are then
    // not rebuilt.
    for (int pass = 0; left > 0 && pass <= joints; ++pass) {
        for (int j = 0; j < joints; ++j) {
            if (done[j]) continue;
            const int parent = skel->parent[j];
            // A parent outside the joints in use makes the joint a root, so no matrix beyond the
            // figure's share is read.
            const bool root = parent < 0 || parent >= joints;
            if (!root && !done[parent]) continue;
            const float w = (j >= 5 && j <= 12) ? hs * L : hs;
            float* m = mats + 12 * j;
            anim_joint_rotation(m, ang + 4 * j, sigma * H, sigma, w, g);
            if (root) {
                // The root offset counts 32 to a quarter unit: an offset of 320 at position 100
                // gives 10 + 400 = 410. Height is taken one field unit higher.
                const int32_t t[3] = {(fig->rootOffset[0] >> 5) + 4 * position[0],
                                      (fig->rootOffset[1] >> 5) + 4 * (position[1] + 1),
                                      (fig->rootOffset[2] >> 5) + 4 * position[2]};
                for (int k = 0; k < 3; ++k) {
                    pos[4 * j + k] = static_cast<int16_t>(t[k]);
                    m[9 + k] = static_cast<float>(t[k]);
                }
            } else {
                const float* pm = mats + 12 * parent;
                const float b[3] = {static_cast<float>(skel->bone[j][0]),
                                    static_cast<float>(skel->bone[j][1]),
                                    static_cast<float>(skel->bone[j][2])};
                for (int r = 0; r < 3; ++r) {
                    // The bone offset goes through the parent's matrix, which is why the parent
                    // has to be finished first.
                    const float v =
                        pm[3 * r] * b[0] + pm[3 * r + 1] * b[1] + pm[3 * r + 2] * b[2] + pm[9 + r];
                    m[9 + r] = v;
                    pos[4 * j + r] = static_cast<int16_t>(static_cast<int32_t>(v));
                }
            }
            done[j] = true;
            --left;
        }
    }
    // Comes after all joints are placed, so a scaled joint does not shift its children. The
    // matrices were just rewritten, so the factors do not pile up from one rebuild to the next.
    rewardScales(fig, mats);
    return 1;
}

// Poses the figure and rebuilds its matrices if needed before reading, so a query can move the
// owner in a travel sequence. A joint out of range gives zeros, and angles may be null.
void ANIM_GetJointTransform(FigureAnim* fig, int joint, int32_t* position, int16_t* angles) {
    int32_t* owner = ANIM_OwnerPosition(fig);
    ANIM_ComputePose(fig, owner);
    ANIM_BuildJointMatrices(fig, owner, (fig->flags & ANIMF_MIRRORED) ? 1 : 0);
    const int16_t* pos = ANIM_JointPositions(fig);
    const int16_t* ang = ANIM_JointAngles(fig);
    const bool valid = pos && joint >= 0 && joint < fig->jointCount;
    // The shift turns quarter units into field units and rounds down: 410 gives 102 and -1 gives
    // -1.
    for (int k = 0; k < 3; ++k) position[k] = valid ? pos[4 * joint + k] >> 2 : 0;
    if (angles)
        for (int k = 0; k < 3; ++k) angles[k] = valid ? ang[4 * joint + k] : 0;
}

void ANIM_GetJointPosition(FigureAnim* fig, int joint, int32_t* position) {
    ANIM_GetJointTransform(fig, joint, position, nullptr);
}
