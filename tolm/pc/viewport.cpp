/*
 * Turns a screen rectangle, a depth range and half-angles into the clip state and the projection,
 * two global records that the point transform reads. The point helpers lend their arguments to
 * that transform's state, run it and put the old values back. A viewport must be set before a
 * point is projected or unprojected. The whole-pixel projection at the end keeps a separate
 * record, whose scales are 0 until a view is set.
 */
#include "tolm/pc/viewport.h"

#include <cstring>

#include "tolm/cmn/maths.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/xform.h"

namespace {

// Bit patterns of non-negative floats, read as signed integers, sort as their values do: 1.0 is
// 0x3F800000 and 2.0 is 0x40000000. The clip bounds are compared that way.
int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Keeps the sine that scale divides by off 0, and the cosine off 0 too, where the picture would
// shrink to a point.
float clampangle(float a) {
    constexpr float lowest = 1.0f / 360.0f, highest = 89.0f / 360.0f;
    return a < lowest ? lowest : a > highest ? highest : a;
}

// Pixels per unit of X/Z across (extent - 1) pixels for a half-angle.
float scale(int32_t extent, float angle) {
    float s, c;
    FLOAT_sincos(&angle, &s, &c);
    return static_cast<float>(extent - 1) * c / (2.0f * s);
}

}  // namespace

void GRAPH_setviewport(int32_t x, int32_t y, int32_t width, int32_t height, float znear, float zfar, float ax,
                       float ay) {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    c.left = static_cast<float>(x);
    c.top = static_cast<float>(y);
    c.right = static_cast<float>(x + width);
    c.bottom = static_cast<float>(y + height);
    c.rawleft = raw(c.left), c.rawtop = raw(c.top);
    c.rawright = raw(c.right), c.rawbottom = raw(c.bottom);
    c.farbound = 1.0f;
    // Held as reciprocals because a projected vertex carries 1/w, which grows towards the eye; a
    // value above nearlimit is therefore too near.
    c.nearlimit = 1.0f / znear;
    c.farlimit = 1.0f / zfar;
    c.znear = 1.0f / c.nearlimit;
    c.depthscale = 1.0f / (1.0f / c.farlimit - c.znear);

    // Only the projection sees this: the clip rectangle above stays empty. An extent of 0 would
    // give a negative, mirroring scale; 1 gives a scale of 0.
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    GRAPH_PROJECTION& p = GRAPH_projection;
    p.znear = znear;
    p.zfar = zfar;
    p.oonear = 1.0f / znear;
    p.oofar = 1.0f / zfar;
    p.depthscale = 1.0f / (zfar - znear);
    p.sx = scale(width, clampangle(ax));
    p.sy = scale(height, clampangle(ay));
    // Half a pixel back puts the centre between pixels: x 0 and width 640 give 319.5. At 45
    // degrees sx is 319.5 too, so the edges land on 0 and 639.
    p.cx = static_cast<float>((width >> 1) + x) - 0.5f;
    p.cy = static_cast<float>((height >> 1) + y) - 0.5f;
    // The SSE and 3DNow! routines work from private copies and would keep the old scales without
    // this mark.
    p.changed = 1;
}

void GRAPH_setviewportaspect(int32_t x, int32_t y, int32_t width, int32_t height, float znear, float zfar,
                             float ax) {
    float s, c;
    FLOAT_sincos(&ax, &s, &c);
    // tan(ay) = tan(ax) * height / width: 640 by 480 at 45 degrees gives about 36.9. Passing both
    // products to atan2 avoids dividing by a zero width.
    const float ay = FLOAT_atan2(static_cast<float>(height) * s, static_cast<float>(width) * c);
    GRAPH_setviewport(x, y, width, height, znear, zfar, ax, ay);
}

// ---- Matrices -----------------------------------------------------------------------------

const float GRAPH_identitymatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void GRAPH_scalematrix(const float* source, const float* vector, float* destination) {
    for (int i = 0; i < 9; ++i) destination[i] = source[i] * vector[i / 3];
}

void GRAPH_transposematrix(const float* source, float* destination) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) destination[3 * c + r] = source[3 * r + c];
}

namespace {

// Rows a and b of source become c.a + s.b and c.b - s.a.
void turnrows(const float* source, float angle, int a, int b, float* destination) {
    float s, c;
    FLOAT_sincos(&angle, &s, &c);
    float m[9];
    std::memcpy(m, source, sizeof m);
    for (int k = 0; k < 3; ++k) {
        const float ra = m[3 * a + k], rb = m[3 * b + k];
        m[3 * a + k] = c * ra + s * rb;
        m[3 * b + k] = c * rb - s * ra;
    }
    std::memcpy(destination, m, sizeof m);
}

}  // namespace

void GRAPH_rotatex(const float* source, float angle, float* destination) {
    turnrows(source, angle, 1, 2, destination);
}

// The pair is 2, 0 and not 0, 2, as the order sets the direction of turn. A quarter turn makes row
// 2 the old row 0, and row 0 minus the old row 2.
void GRAPH_rotatey(const float* source, float angle, float* destination) {
    turnrows(source, angle, 2, 0, destination);
}

void GRAPH_rotatez(const float* source, float angle, float* destination) {
    turnrows(source, angle, 0, 1, destination);
}

// ---- Points -------------------------------------------------------------------------------

void GRAPH_rotatepoints(int32_t count, const float* source, const float* matrix, float* destination) {
    const float* oldmatrix = GRAPH_setmatrix(matrix);
    const uint32_t oldstride = GRAPH_setvertexstride(3 * sizeof(float));
    GRAPH_transform(GRAPH_XFROTATE, count, source, destination);
    GRAPH_setmatrix(oldmatrix);
    GRAPH_setvertexstride(oldstride);
}

void GRAPH_transformpoints(int32_t count, const float* source, const float* matrix, const float* translation,
                           void* destination, uint32_t stride) {
    const float* oldmatrix = GRAPH_setmatrix(matrix);
    const float* oldtranslation = GRAPH_settranslation(translation);
    const uint32_t oldstride = GRAPH_setvertexstride(stride);
    GRAPH_transform(GRAPH_XFROTATE | GRAPH_XFTRANSLATE, count, source, destination);
    GRAPH_setmatrix(oldmatrix);
    GRAPH_settranslation(oldtranslation);
    GRAPH_setvertexstride(oldstride);
}

void GRAPH_projectpoint(const float* point, float* x, float* y, float* z, float* oow, uint8_t* outcode) {
    // Zeroed so that a null point, for which the transform does nothing, still answers zeros.
    VEXHAL_VERTEX v = {};
    uint8_t* oldcodes = GRAPH_setoutcodes(outcode);
    GRAPH_transform(outcode ? GRAPH_XFPROJECT | GRAPH_XFOUTCODES : GRAPH_XFPROJECT, 1, point, &v);
    GRAPH_setoutcodes(oldcodes);
    if (x) *x = v.x;
    if (y) *y = v.y;
    if (z) *z = v.z;
    if (oow) *oow = v.oow;
}

void GRAPH_unprojectpoint(float x, float y, float* point) {
    const GRAPH_PROJECTION& p = GRAPH_projection;
    point[0] = (x - p.cx) / p.sx;
    point[1] = (p.cy - y) / p.sy;
    point[2] = 1.0f;
}

uint32_t GRAPH_reciprocals[GRAPH_RECIPROCALS];
uint32_t GRAPH_reciprocalsfilled;

void GRAPH_initreciprocals() {
    if (GRAPH_reciprocalsfilled) return;
    GRAPH_reciprocals[0] = 0;
    // The added 1 makes entry * i reach 2^30: for 3 the floor 357913941 times 3 is 1073741823, one
    // short, while 357913942 gives 1073741826. A shift by 30 then yields 1 and not 0.
    for (uint32_t i = 1; i < GRAPH_RECIPROCALS; ++i)
        GRAPH_reciprocals[i] = MATH_udiv64(uint64_t{1} << 30, i) + 1;
    GRAPH_reciprocalsfilled = 1;
}

// ---- Whole-pixel projection ---------------------------------------------------------------

constinit GRAPH_FIXVIEW GRAPH_fixview;

namespace {

int32_t mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// cos/sin of a 10-bit angle times extent. A sine of 0 (a multiple of half a turn) has no
// finite scale; it leaves 0 rather than trapping on the division.
int32_t fixscale(int32_t angle, int32_t extent) {
    const int32_t s = FIXED_sin(angle);
    if (s == 0) return 0;
    // Multiplying first keeps the fraction of the ratio: at 30 degrees cos / sin alone would
    // truncate from 1.73 to 1.
    return mul32(FIXED_cos(angle), extent) / s;
}

}  // namespace

void GRAPH_setorigin(int32_t x, int32_t y) {
    GRAPH_FIXVIEW& f = GRAPH_fixview;
    f.originx = x;
    f.originy = y;
    f.centrex = f.halfwidth + x;
    f.centrey = f.halfheight + y;
}

void GRAPH_setview(int32_t h, int32_t v, int32_t width, int32_t height) {
    GRAPH_FIXVIEW& f = GRAPH_fixview;
    f.halfwidth = width >> 1;
    f.halfheight = height >> 1;
    f.centrex = f.originx + f.halfwidth;
    f.centrey = f.originy + f.halfheight;
    f.anglex = h;
    f.angley = v;
    f.sx = fixscale(h, f.halfwidth);
    f.sy = v != 0 ? -fixscale(v, f.halfheight) : -f.sx;
}

void GRAPH_setviewdeg(int32_t h, int32_t v, int32_t width, int32_t height) {
    GRAPH_setview(static_cast<int32_t>(int64_t{h} * 1024 / 360),
                  static_cast<int32_t>(int64_t{v} * 1024 / 360), width, height);
}

void GRAPH_project(const int32_t* point, int32_t* out) {
    const GRAPH_FIXVIEW& f = GRAPH_fixview;
    const int32_t z = point[2];
    if (z <= 0) {
        out[0] = out[1] = INT32_MIN;
        return;
    }
    // With x 50, sx 160, z 100 and centre 160 this is 8000 / 100 + 160 = 240. The sum is unsigned
    // so that overflow wraps.
    out[0] = static_cast<int32_t>(static_cast<uint32_t>(mul32(point[0], f.sx) / z) +
                                  static_cast<uint32_t>(f.centrex));
    out[1] = static_cast<int32_t>(static_cast<uint32_t>(mul32(point[1], f.sy) / z) +
                                  static_cast<uint32_t>(f.centrey));
}
