/*
 * Decides what a ball contact with a stadium surface means: whether it counts as a hit, what it is
 * worth, and which sound, effect and spoken line follow. The contact carries a surface number that
 * typeOf looks up in the table of the selected stadium kind, so STADIUM_SelectSurfaces has to run
 * first; until then no type is found, contacts count as hits and are worth 0. Pole tests leave
 * their result in STADIUM_RingCode, which the commentary in BALL_OnSurfaceHit reads afterwards, so
 * the hit test must come before the reaction.
 */
#include "game/match/stadsurface.h"

#include <cmath>
#include <cstdio>

#include "game/broadcast/phrases.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/match/ball.h"
#include "game/match/contest.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/stadiumobj.h"
#include "tolm/cmn/maths.h"

SurfaceSet STADIUM_Surfaces = {nullptr, 0, nullptr};
StadiumContact ContestHit{};
// -1 means nothing to speak of, 0 to 2 are rings from the centre outward, and 3 is a miss.
int32_t STADIUM_RingCode = -1;

namespace {

constexpr int32_t kNone = -1;
constexpr int32_t kPickChance = 13107;  // 0.4 of the 15-bit range

constexpr SURFACE_EffectRoutine kMark = STADIUM_MarkPolygonHit;
constexpr SURFACE_EffectRoutine kMarkAbove = STADIUM_FlagPolygonIfAbove;
constexpr int32_t kSurfaceSoundCommand = 1023;
constexpr int32_t kStadiumLinePriority = 12;
constexpr uint16_t kSolidPolygon = 0x100;

constexpr SURFACE_HitRoutine kPole = STADIUM_PoleHitTest;
constexpr SURFACE_ValueRoutine kZone = STADIUM_ZoneValue;
constexpr SURFACE_ValueRoutine kSide = STADIUM_SideValue;
constexpr SURFACE_EffectRoutine kBack = STADIUM_ThrowBallBack;

// Columns are flags, value, sound, hit test, value routine, effect and line. Surface number n is
// entry n - 1, so the order of entries must match the numbers stored in the stadium's polygons.
// Values are in units of 50: the first entry's 60 is worth 3000.
const SurfaceType kKind0[24] = {
    {0, 60, 8, nullptr, nullptr, nullptr, 1},   {17, 2, 17, kPole, kZone, nullptr, 0},
    {0, 6, 9, nullptr, nullptr, kMarkAbove, 1}, {0, 40, kNone, nullptr, nullptr, nullptr, 0},
    {0, 12, 1, nullptr, nullptr, nullptr, 2},   {0, 10, 3, nullptr, nullptr, nullptr, 3},
    {0, 14, 4, nullptr, nullptr, kMark, 4},     {0, 10, 11, nullptr, nullptr, nullptr, 5},
    {0, 7, 7, nullptr, nullptr, nullptr, 6},    {0, 5, 15, nullptr, nullptr, nullptr, 7},
    {0, 10, 2, nullptr, nullptr, nullptr, 2},   {0, 4, 5, nullptr, nullptr, nullptr, 8},
    {0, 16, 14, nullptr, nullptr, nullptr, 9},  {0, 8, 16, nullptr, nullptr, nullptr, 10},
    {1, 10, 18, nullptr, kSide, nullptr, 11},   {16, 20, 17, kPole, nullptr, nullptr, 0},
    {1, 50, 17, nullptr, nullptr, nullptr, 0},  {0, 6, 13, nullptr, nullptr, nullptr, 12},
    {0, 20, 0, nullptr, nullptr, nullptr, 13},  {0, 10, 10, nullptr, nullptr, nullptr, 14},
    {0, 30, 12, nullptr, nullptr, nullptr, 15}, {1, 100, 17, nullptr, nullptr, nullptr, 16},
    {0, 6, 19, nullptr, nullptr, kBack, 17},    {0, 12, 1, nullptr, nullptr, nullptr, 18},
};

// Line numbers are shared by the kinds: 3, 11 and 13 also occur in the table above.
const SurfaceType kKind1[17] = {
    {0, 40, 5, nullptr, nullptr, kMark, 19},    {0, 10, 4, nullptr, nullptr, nullptr, 20},
    {0, 10, 9, nullptr, nullptr, nullptr, 21},  {0, 12, 14, nullptr, nullptr, nullptr, 22},
    {1, 8, 0, nullptr, nullptr, nullptr, 0},    {1, 10, 0, nullptr, nullptr, nullptr, 0},
    {0, 14, 16, nullptr, nullptr, nullptr, 0},  {0, 20, 13, nullptr, nullptr, kMark, 23},
    {0, 16, 2, nullptr, nullptr, nullptr, 24},  {0, 2, 3, nullptr, nullptr, nullptr, 3},
    {0, 100, 1, nullptr, nullptr, nullptr, 13}, {0, 12, 6, nullptr, nullptr, nullptr, 25},
    {0, 10, 7, nullptr, nullptr, nullptr, 26},  {1, 60, 11, nullptr, nullptr, nullptr, 11},
    {1, 40, 12, nullptr, nullptr, nullptr, 27}, {0, 100, 8, nullptr, nullptr, nullptr, 28},
    {1, 50, 0, nullptr, nullptr, nullptr, 0},
};

// A surface number has five bits with 0 reserved, so a table can hold at most 31 reachable
// entries.
const SurfaceType kKind2[30] = {
    {0, 20, 0, nullptr, nullptr, nullptr, 29},    {0, 50, 10, nullptr, nullptr, nullptr, 3},
    {0, 2, 0, nullptr, nullptr, nullptr, 30},     {0, 100, 2, nullptr, nullptr, kMark, 4},
    {0, 20, 11, nullptr, nullptr, nullptr, 31},   {0, 10, 10, nullptr, nullptr, nullptr, 3},
    {0, 50, 15, nullptr, nullptr, nullptr, 32},   {0, 30, 2, nullptr, nullptr, nullptr, 33},
    {0, 14, 11, nullptr, nullptr, nullptr, 34},   {0, 6, 8, nullptr, nullptr, kMark, 35},
    {0, 8, 7, nullptr, nullptr, kMark, 36},       {0, 8, 11, nullptr, nullptr, nullptr, 37},
    {0, 30, 5, nullptr, nullptr, kMarkAbove, 1},  {0, 4, 14, nullptr, nullptr, nullptr, 38},
    {0, 4, 5, nullptr, nullptr, kMarkAbove, 39},  {0, 1, kNone, nullptr, nullptr, nullptr, 37},
    {0, 50, 6, nullptr, nullptr, kMark, 32},      {0, 20, 3, nullptr, nullptr, nullptr, 40},
    {0, 10, 0, nullptr, nullptr, nullptr, 41},    {0, 4, 1, nullptr, nullptr, nullptr, 42},
    {0, 18, 1, nullptr, nullptr, kMark, 42},      {0, 80, 5, nullptr, nullptr, nullptr, 43},
    {0, 2, 5, nullptr, nullptr, kMarkAbove, 1},   {0, 10, 13, nullptr, nullptr, nullptr, 3},
    {0, 100, 4, nullptr, nullptr, nullptr, 44},   {0, 16, 5, nullptr, nullptr, kMarkAbove, 45},
    {0, 8, 5, nullptr, nullptr, kMarkAbove, 46},  {0, 10, 5, nullptr, nullptr, kMarkAbove, 46},
    {0, 20, 5, nullptr, nullptr, kMarkAbove, 45}, {0, 2, 9, nullptr, nullptr, nullptr, 47},
};

// Where a value routine is set, the plain value still matters: it serves contacts without a quad
// and sets the weight in the random pick.
const SurfaceType kKind3[8] = {
    {17, 2, 0, kPole, kZone, nullptr, 0},    {17, 20, 0, kPole, nullptr, nullptr, 0},
    {1, 4, 2, nullptr, kZone, nullptr, 11},  {1, 4, 1, nullptr, kZone, nullptr, 31},
    {0, 2, 0, nullptr, nullptr, nullptr, 0}, {1, 4, 1, nullptr, kZone, nullptr, 31},
    {1, 4, 1, nullptr, kZone, nullptr, 31},  {1, 50, 1, nullptr, nullptr, nullptr, 0},
};

// Only entries 3 (polygons without the solid flag) and 6 (solid polygons) are read.
constexpr SurfaceImpact kImpacts[STADIUM_SURFACE_KINDS][7] = {
    {{0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {2, 80}},
    {{0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {2, 81}},
    {{0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {4, 81}},
    {{0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}, {0, kNone}},
};

// The counts bound every lookup, so they must change together with the array sizes.
const SurfaceSet kSets[STADIUM_SURFACE_KINDS] = {{kKind0, 24, kImpacts[0]},
                                                 {kKind1, 17, kImpacts[1]},
                                                 {kKind2, 30, kImpacts[2]},
                                                 {kKind3, 8, kImpacts[3]}};
const SurfaceSet kEmpty = {nullptr, 0, nullptr};

const SurfaceType* typeOf(const StadiumContact& c) {
    // The low five bits hold the surface number, counted from 1; 0 means no surface type.
    const int32_t id = c.flags & 31;
    if (id == 0 || id > STADIUM_Surfaces.count) return nullptr;
    return &STADIUM_Surfaces.types[id - 1];
}

int handler(StadiumContact* contact) { return BALL_SurfaceHit(*contact); }

// The surface's own line, one of the numbered stadium lines.
void say_surface_line(int32_t line) {
    char name[32];
    std::snprintf(name, sizeof name, "PBP_SaySurfaceLine%02d", static_cast<int>(line));
    // A line without a matching wrapper is skipped silently.
    if (const PbpWrapper* w = PBP_FindWrapper(name)) w->call(nullptr);
}

// Poles and the like speak by where the ball struck them; a ring code that was spoken for
// is used up.
void say_by_ring(const StadiumContact& c) {
    const int16_t lively = (MATCH_state.commentaryStyle & 2) ? 0 : 1;
    switch (STADIUM_RingCode) {
    // Codes -1 and 3 say nothing and stay as they are. Codes 0 and 2 have their own call, and the
    // middle ring gets the general line with the value.
    case -1:
    case 3: return;
    case 0:
    case 2: PBP_SayBallOffStadium(static_cast<int16_t>(STADIUM_RingCode), 0, lively); break;
    default: BALL_SayHitObject(c); break;
    }
    STADIUM_RingCode = -1;
}

}  // namespace

const SurfaceSet& STADIUM_SurfaceKind(int32_t kind) {
    return kind >= 0 && kind < STADIUM_SURFACE_KINDS ? kSets[kind] : kEmpty;
}

void STADIUM_SelectSurfaces(int32_t kind) {
    STADIUM_Surfaces = STADIUM_SurfaceKind(kind);
    // A kind without surfaces removes the handler instead of leaving the previous stadium's
    // behaviour in place.
    STADIUM_SetSurfaceHandler(STADIUM_Surfaces.count ? handler : nullptr);
}

int32_t BALL_SurfaceHit(const StadiumContact& c) {
    const SurfaceType* t = typeOf(c);
    // Only a surface with its own test can turn a contact down.
    return t == nullptr || t->hit == nullptr ? 1 : t->hit(c);
}

int32_t BALL_SurfaceValue(const StadiumContact& c) {
    const SurfaceType* t = typeOf(c);
    if (t == nullptr) return 0;
    // The routines work from the quad, so a contact without one falls back to the plain value. A
    // zone result of 14 becomes 700.
    if (t->valueOf != nullptr && c.quad != nullptr) return static_cast<int16_t>(t->valueOf(c)) * 50;
    return t->value * 50;
}

int32_t STADIUM_TargetValue(int32_t homeRun, int32_t distance, const StadiumContact& c) {
    // For a home run, a value of 60 and a distance of 400 give 3000 + 200 = 3200.
    return BALL_SurfaceValue(c) + (homeRun ? distance / 2 : 0);
}

// Returns a surface number counted from 1, or 0 for no pick, which happens about six times in ten.
// Cheap surfaces come up more often, because the weight is 256 divided by the value: 128 for a
// value of 2, but 2 for a value of 100.
int32_t STADIUM_PickRandomSurface() {
    const int32_t r = MATCH_Rand15();
    if (r > kPickChance) return 0;
    const SurfaceSet& s = STADIUM_Surfaces;
    int32_t total = 0;
    for (int32_t i = 0; i < s.count; ++i) total += s.types[i].value ? 256 / s.types[i].value : 0;
    // The same draw is reused, since here it is spread over 0..13107. With a total of 300, a draw
    // of 6553 gives 149. A draw of exactly 13107 gives the total itself, which no running sum
    // exceeds, so the result is 0.
    const int32_t t = static_cast<int32_t>(int64_t{r} * total / kPickChance);
    int32_t running = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        running += s.types[i].value ? 256 / s.types[i].value : 0;
        if (running > t) return i + 1;
    }
    return 0;
}

// Finds the centre from plane equations alone, taking opposite edges as parallel with opposed
// normals. Half the difference of two opposite edge offsets is the midpoint along that edge's
// normal, and the quad's own plane supplies the third coordinate. Dividing by 16 turns mesh units
// into field units.
int32_t STADIUM_PolygonCentre(const CollisionQuad* q, int32_t centre[3]) {
    const float a = (q->edges[2][3] - q->edges[0][3]) / 2.0f;
    const float b = (q->edges[3][3] - q->edges[1][3]) / 2.0f;
    for (int k = 0; k < 3; ++k)
        centre[k] = static_cast<int32_t>(
            (-q->plane[3] * q->plane[k] + a * q->edges[0][k] + b * q->edges[1][k]) / 16.0f);
    // The offsets of edges 0 and 2 add up to the full width, so 32 halves it and converts the
    // unit: offsets of 160 and 160 give a half-width of 10.
    return static_cast<int32_t>(std::fabs(q->edges[0][3] + q->edges[2][3]) / 32.0f);
}

// Takes the squared distance from the centre and the half-width, both in field units. Squares are
// compared throughout, so no root is needed.
int32_t STADIUM_ClassifyPoleHit(int64_t d, int32_t w) {
    const int64_t w2 = int64_t{w} * w;
    if (d > w2) {
        STADIUM_RingCode = 3;
        DERBY_FlagPoleHit();
        return 0;
    }
    // q = (D - 6400) / w², compared with 0.04 and 0.81 without division.
    const int64_t q100 = (d - 6400) * 100;
    // With a half-width of 200, squared distances below 8000 are ring 0, those up to 38800 ring 1,
    // and the rest up to 40000 ring 2.
    STADIUM_RingCode = q100 < 4 * w2 ? 0 : q100 <= 81 * w2 ? 1 : 2;
    return 1;
}

int32_t STADIUM_PoleHitTest(const StadiumContact& c) {
    if (c.quad == nullptr) return 1;
    int32_t centre[3];
    const int32_t w = STADIUM_PolygonCentre(c.quad, centre);
    int64_t d = 0;
    for (int k = 0; k < 3; ++k) {
        // Contacts come in mesh units, while the centre is already in field units.
        const int64_t e = c.point[k] / 16 - centre[k];
        d += e * e;
    }
    // Rings are sorted out only for a ball that is out of play. Otherwise this is a plain inside
    // test that leaves the ring code alone; a distance equal to the half-width counts as inside in
    // both cases.
    if (MATCH_state.ball.outOfPlay) return STADIUM_ClassifyPoleHit(d, w);
    DERBY_FlagPoleHit();
    return d <= int64_t{w} * w ? 1 : 0;
}

// Looks up a value by the quad's centre: the row rises with height, and the column runs along x on
// one side of the line x + z = 0 and along z on the other. A centre at (-1000, 1000, 2000) falls
// on the first side in row 1, column 2, giving 8, which BALL_SurfaceValue turns into 400.
int32_t STADIUM_ZoneValue(const StadiumContact& c) {
    static constexpr int32_t firstSide[4][3] = {{6, 2, 6}, {8, 4, 8}, {10, 6, 10}, {12, 8, 14}};
    static constexpr int32_t thirdSide[4][3] = {{6, 2, 4}, {8, 4, 7}, {10, 6, 10}, {14, 8, 14}};
    if (c.quad == nullptr) return 0;
    int32_t C[3];
    STADIUM_PolygonCentre(c.quad, C);
    // Positions beyond the grid take the nearest row or column, so the table index stays in range.
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    if (C[2] >= -C[0]) return firstSide[clamp((C[1] - 181) / 728, 3)][clamp((C[0] + 4062) / 1424, 2)];
    return thirdSide[clamp((C[1] - 186) / 760, 3)][clamp((C[2] + 169) / 1524, 2)];
}

int32_t STADIUM_SideValue(const StadiumContact& c) {
    if (c.quad == nullptr) return 10;
    int32_t C[3];
    STADIUM_PolygonCentre(c.quad, C);
    // After the factor of 50, these are worth 500 and 10000.
    return C[2] >= 0 ? 10 : 200;
}

// Sends the ball to a point in the same direction from the origin, at ground radius 5120 and one
// and a half times its height. From (3000, 200, 4000) the radius is 5000 and the target is (3072,
// 300, 4096).
void STADIUM_ThrowBallBack(const StadiumContact&) {
    BallState& b = MATCH_state.ball;
    BALL_MarkChanged();
    int32_t r = static_cast<int32_t>(
        FIX_isqrt64(static_cast<uint64_t>(int64_t{b.pos[0]} * b.pos[0] + int64_t{b.pos[2]} * b.pos[2])));
    // A ball directly over the origin would otherwise divide by zero.
    if (r == 0) r = 1;
    const int32_t to[3] = {static_cast<int32_t>(int64_t{b.pos[0]} * 5120 / r), b.pos[1] * 3 / 2,
                           static_cast<int32_t>(int64_t{b.pos[2]} * 5120 / r)};
    BALL_ScheduleRelaunch(b.pos, to, 15, 100);
}

// Takes only the part of the velocity along the normal, so a glancing contact measures weaker than
// a square one at the same speed.
int32_t BALL_ImpactSpeed(const int32_t normal[3], const int32_t velocity[3]) {
    return FIX_dot(normal, velocity);
}

void BALL_PlaySurfaceSound(const StadiumContact& c) {
    // The empty set has no impact table.
    if (STADIUM_Surfaces.impacts == nullptr) return;
    const int32_t sample = STADIUM_Surfaces.impacts[(c.flags & kSolidPolygon) ? 6 : 3].sample;
    if (sample == kNone) return;
    GAMEAUDIO_PlayBallImpact(sample, BALL_ImpactSpeed(c.normal, MATCH_state.ball.vel));
}

void BALL_SayHitObject(const StadiumContact& c) {
    // The largest value in use is 200 * 50 = 10000, which fits the 16-bit argument.
    PBP_SayBallHitsObject(static_cast<int16_t>(BALL_SurfaceValue(c)), static_cast<int16_t>(RAND_next() & 1));
}

// Runs the reactions in order: sound, effect, then speech. A contact without a known type does
// nothing and leaves the speech priority and style unchanged.
void BALL_OnSurfaceHit(const StadiumContact& c) {
    const SurfaceType* t = typeOf(c);
    if (t == nullptr) return;
    if (t->sound != kNone) SFX_Command(kSurfaceSoundCommand, t->sound, -1);
    if (t->onHit != nullptr) t->onHit(c);
    SPEECH_SetPriority(kStadiumLinePriority);
    // Has to precede the lines below, because say_by_ring reads the style chosen here.
    MATCH_state.commentaryStyle = static_cast<uint8_t>(PBP_EndUtterancePickStyle());
    // A surface's own line comes first, then the ring lines, and the general line with the value
    // covers the rest.
    if (t->line != 0)
        say_surface_line(t->line);
    else if (t->flags & SURFACE_RING_LINES)
        say_by_ring(c);
    else
        BALL_SayHitObject(c);
}
