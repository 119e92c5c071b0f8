/*
 * Steps the moving stadium parts by game ticks, first the drawn objects of group 11, then the
 * collision meshes. A MotionState of pointers lets both kinds share one clock, latch and reversal,
 * with every change landing in the part itself. For each part the clock decides whether it moves,
 * the motion kind applies the step, and a slide or bounce that reaches its end goes through the
 * latch. Triggered motions start from STADIUM_EventWord, so the step must run before that word is
 * zeroed.
 */
#include "game/render/moveobj.h"

#include <cmath>
#include <utility>

#include "game/render/stadiumobj.h"

uint32_t STADIUM_EventWord = 0;

namespace {

constexpr float ARCMINUTE = 0.0002908882f;

MotionState stateOf(StadiumObject* o) {
    return {&o->motion, &o->speed, o->axis, &o->lower, &o->upper, &o->delay, &o->delayReload};
}

MotionState stateOf(CollisionMesh* m) {
    return {&m->motion, &m->speed, m->axis, &m->lower, &m->upper, &m->delay, &m->delayReload};
}

bool triggered(const MotionState& s) { return (*s.flags & MOTION_TRIGGERS) != 0; }

// Steps 1 to 3 of every motion: answers whether it moves this frame.
bool advanceClock(MotionState& s, int32_t ticks) {
    // A part answers to its own trigger bits alone: one with 0x0100 starts on event 0x100 and
    // ignores 0x200.
    if ((STADIUM_EventWord & *s.flags & MOTION_TRIGGERS) != 0) *s.flags |= MOTION_RUNNING;
    if ((*s.flags & MOTION_WAITING) != 0) {
        // The part moves in the same call that uses up the delay: a delay of 5 at 2 ticks a call
        // goes to 3, then 1, then the motion runs.
        if (*s.delay > ticks) {
            *s.delay = static_cast<uint16_t>(*s.delay - ticks);
        } else {
            *s.flags = static_cast<uint16_t>((*s.flags & ~MOTION_WAITING) | MOTION_RUNNING);
        }
    }
    return !triggered(s) || (*s.flags & MOTION_RUNNING) != 0;
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void slideObject(StadiumObject* o, MotionState& s, int32_t ticks) {
    const float step = static_cast<float>(ticks) * *s.speed;
    const bool returning = (*s.flags & MOTION_RETURN) != 0;
    // An untriggered slide loops, each vertex jumping back one span as it reaches upper. A
    // triggered one stops there, and its later return pass takes all vertices back one span in a
    // single call.
    const bool wraps = !triggered(s) || returning;
    bool ended = false;
    for (int32_t v = 0; v < o->nv; ++v) {
        float* p = o->vertices + 3 * v;
        for (int k = 0; k < 3; ++k) p[k] += s.axis[k] * step;
        if (dot3(p, s.axis) >= *s.upper || returning) {
            if (wraps) {
                const float span = *s.upper - *s.lower;
                for (int k = 0; k < 3; ++k) p[k] -= s.axis[k] * span;
            } else {
                ended = true;
            }
        }
    }
    if (ended || returning) STADIUM_LatchMotion(&s);
}

void bounceObject(StadiumObject* o, MotionState& s, int32_t ticks) {
    const float step = static_cast<float>(ticks) * *s.speed;
    bool reached = false;
    for (int32_t v = 0; v < o->nv; ++v) {
        float* p = o->vertices + 3 * v;
        for (int k = 0; k < 3; ++k) p[k] += s.axis[k] * step;
        if (dot3(p, s.axis) >= *s.upper) reached = true;
    }
    if (reached) STADIUM_ReverseMotion(&s);
}

void turnObject(StadiumObject* o, const MotionState& s, int32_t ticks) {
    // Speed is in arcminutes per tick: speed 60 over 10 ticks turns the object by 600 arcminutes,
    // or 10 degrees.
    const float theta = static_cast<float>(ticks) * *s.speed * ARCMINUTE;
    const float c = std::cos(theta), sn = std::sin(theta);
    const float* a = s.axis;
    for (int32_t v = 0; v < o->nv; ++v) {
        float* p = o->vertices + 3 * v;
        // The cross product of axis and vertex has to be complete before the loop below overwrites
        // p, since each component of x needs two of the old coordinates.
        const float x[3] = {a[1] * p[2] - a[2] * p[1], a[2] * p[0] - a[0] * p[2], a[0] * p[1] - a[1] * p[0]};
        for (int k = 0; k < 3; ++k) p[k] = p[k] * c + x[k] * sn;
    }
}

// A shift leaves the normals as they are, so only the plane constants change, by the part of the
// shift that lies along each normal: a dot product of 0.5 and a shift of 4 lower the constant by
// 2.
void moveQuadPlanes(CollisionQuad* quad, const float* axis, float by) {
    quad->plane[3] -= by * dot3(quad->plane, axis);
    for (auto& e : quad->edges) e[3] -= by * dot3(e, axis);
}

void slideMesh(CollisionMesh* m, MotionState& s, int32_t ticks) {
    const float step = static_cast<float>(ticks) * *s.speed;
    const bool returning = (*s.flags & MOTION_RETURN) != 0;
    const bool wraps = !triggered(s) || returning;
    bool ended = false;
    for (int32_t q = 0; q < m->count; ++q) {
        moveQuadPlanes(&m->quads[q], s.axis, step);
        m->high[q] += step;
        // high holds the quad's furthest reach along the axis, so the end test needs no vertices;
        // it must move and wrap together with the planes.
        if (m->high[q] >= *s.upper || returning) {
            if (wraps) {
                const float span = *s.upper - *s.lower;
                moveQuadPlanes(&m->quads[q], s.axis, -span);
                m->high[q] -= span;
            } else {
                ended = true;
            }
        }
    }
    if (ended || returning) STADIUM_LatchMotion(&s);
}

void bounceMesh(CollisionMesh* m, MotionState& s, int32_t ticks) {
    const float step = static_cast<float>(ticks) * *s.speed;
    bool reached = false;
    for (int32_t q = 0; q < m->count; ++q) {
        moveQuadPlanes(&m->quads[q], s.axis, step);
        m->high[q] += step;
        // low is the reach along the opposite axis, which shrinks as high grows: a quad spanning
        // 10 to 30 has high 30 and low -10, and a step of 5 makes them 35 and -15. Swapping the
        // two on reversal is then enough.
        m->low[q] -= step;
        if (m->high[q] >= *s.upper) reached = true;
    }
    if (reached) {
        std::swap(m->high, m->low);
        STADIUM_ReverseMotion(&s);
    }
}

}  // namespace

int STADIUM_HasMovingObjects() { return STADIUM_Objects.hasMoving; }

// Ends one leg of a triggered motion. The outward leg leaves the part waiting with its return
// pending; the return leg clears both and reloads the delay for the next trigger. Untriggered
// motions pass through unchanged and keep going.
void STADIUM_LatchMotion(MotionState* s) {
    if (!triggered(*s)) return;
    if ((*s->flags & MOTION_RETURN) != 0) {
        *s->flags = static_cast<uint16_t>(*s->flags & ~(MOTION_RUNNING | MOTION_RETURN));
        *s->delay = *s->reload;
    } else {
        *s->flags = static_cast<uint16_t>((*s->flags & ~MOTION_RUNNING) | MOTION_WAITING | MOTION_RETURN);
    }
}

// Turns the axis round and mirrors the bounds to match, so the callers only ever test against
// upper: bounds 10 and 50 become -50 and -10, and a point at 50 now projects to -50.
void STADIUM_ReverseMotion(MotionState* s) {
    for (int k = 0; k < 3; ++k) s->axis[k] = -s->axis[k];
    const float lower = *s->lower;
    *s->lower = -*s->upper;
    *s->upper = -lower;
    STADIUM_LatchMotion(s);
}

void STADIUM_MoveObjects(int32_t /*tickCounter*/, int32_t ticks) {
    StadiumGroup& drawn = STADIUM_Objects.groups[11];
    for (int32_t i = 0; i < drawn.count; ++i) {
        StadiumObject* o = drawn.objects[i];
        MotionState s = stateOf(o);
        if (!advanceClock(s, ticks)) continue;
        switch (o->motion & MOTION_KIND) {
        case 1: slideObject(o, s, ticks); break;
        case 2: bounceObject(o, s, ticks); break;
        case 3: turnObject(o, s, ticks); break;
        default: break;
        }
    }
    CollisionGroup& meshes = STADIUM_Objects.moving;
    for (int32_t i = 0; i < meshes.count; ++i) {
        CollisionMesh* m = meshes.meshes[i];
        MotionState s = stateOf(m);
        if (!advanceClock(s, ticks)) continue;
        switch (m->motion & MOTION_KIND) {
        case 1: slideMesh(m, s, ticks); break;
        case 2: bounceMesh(m, s, ticks); break;
        default: break;
        }
    }
}
