// Face fitting: the mesh, the warp of a picture into the face image, the skin tone and the
// blend.
#include "game/screens/facefit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/shell/datadirs.h"
#include "game/shell/debug.h"

// Group g (counted from 1) runs from entry g - 1 up to, but not including, entry g. The closing 34
// gives the last group an end, so FACE_HotspotVertex can bound all five in the same way.
const int32_t FACE_GroupFirst[FACE_GROUPS + 1] = {0, 8, 12, 16, 21, 34};

// Texture position of each mesh vertex in the face image.
const int8_t FACE_Mesh[FACE_VERTICES][2] = {
    {0, 13},  {21, 0},  {45, 0},  {64, 13}, {62, 43}, {48, 81}, {16, 81}, {2, 43},  {9, 26},  {16, 22},
    {25, 26}, {17, 28}, {40, 26}, {49, 22}, {57, 26}, {49, 28}, {24, 45}, {30, 43}, {35, 43}, {42, 45},
    {32, 49}, {18, 61}, {29, 56}, {32, 57}, {37, 56}, {48, 61}, {39, 64}, {26, 64}, {27, 60}, {32, 60},
    {39, 60}, {39, 61}, {32, 60}, {27, 61}, {0, 26},  {17, 21}, {32, 22}, {49, 21}, {64, 26}, {28, 26},
    {38, 26}, {16, 31}, {49, 31}, {17, 43}, {48, 43}, {27, 68}, {39, 68}, {32, 82}, {32, 46},
};

// Drawn in order: a later span overwrites an earlier one.
const FaceSpan FACE_Spans[FACE_SPANS] = {
    {1, 0, 1, 34, 1, 0},      {0, 34, 1, 34, 0, 34},    {1, 34, 1, 35, 1, 35},    {1, 34, 35, 34, 35, 34},
    {1, 35, 1, 36, 1, 35},    {35, 36, 1, 36, 35, 36},  {1, 36, 2, 36, 1, 36},    {2, 36, 2, 37, 2, 37},
    {2, 36, 37, 36, 37, 36},  {2, 37, 2, 38, 2, 37},    {37, 38, 2, 38, 37, 38},  {2, 38, 2, 3, 2, 3},
    {2, 38, 3, 38, 3, 38},    {35, 34, 35, 8, 35, 34},  {35, 8, 35, 9, 35, 9},    {35, 8, 9, 8, 9, 8},
    {35, 9, 35, 10, 35, 9},   {9, 10, 35, 10, 9, 10},   {35, 10, 35, 39, 35, 10}, {35, 39, 35, 36, 35, 36},
    {35, 39, 36, 39, 36, 39}, {37, 36, 37, 40, 37, 36}, {36, 40, 37, 40, 36, 40}, {37, 40, 37, 12, 37, 40},
    {37, 12, 37, 13, 37, 14}, {37, 12, 13, 12, 13, 12}, {37, 13, 37, 14, 37, 13}, {13, 14, 37, 14, 13, 14},
    {37, 14, 37, 38, 37, 14}, {9, 8, 9, 10, 9, 8},      {8, 11, 10, 11, 8, 11},   {13, 12, 13, 14, 13, 12},
    {12, 15, 14, 15, 12, 15}, {34, 41, 8, 41, 34, 41},  {8, 41, 8, 11, 8, 11},    {8, 41, 11, 41, 11, 41},
    {10, 11, 10, 41, 10, 11}, {11, 41, 10, 41, 11, 41}, {10, 41, 39, 41, 10, 41}, {41, 42, 12, 42, 41, 42},
    {12, 42, 12, 15, 12, 15}, {12, 42, 15, 42, 15, 42}, {14, 15, 14, 42, 14, 15}, {15, 42, 14, 42, 15, 42},
    {14, 42, 38, 42, 14, 42}, {34, 7, 34, 41, 34, 41},  {34, 7, 41, 7, 41, 7},    {41, 7, 41, 43, 41, 7},
    {41, 43, 41, 16, 41, 43}, {43, 16, 41, 16, 43, 16}, {39, 41, 39, 16, 39, 41}, {41, 16, 39, 16, 41, 16},
    {39, 16, 39, 17, 39, 17}, {39, 16, 17, 16, 17, 16}, {36, 39, 36, 17, 36, 39}, {39, 17, 36, 17, 39, 17},
    {36, 17, 36, 18, 36, 17}, {36, 18, 36, 40, 36, 40}, {36, 18, 40, 18, 40, 18}, {40, 18, 40, 19, 40, 18},
    {18, 19, 40, 19, 18, 19}, {40, 19, 40, 42, 40, 42}, {40, 19, 42, 19, 42, 19}, {42, 19, 42, 44, 42, 44},
    {43, 19, 44, 19, 44, 19}, {42, 44, 42, 4, 42, 44},  {38, 42, 38, 4, 38, 42},  {42, 4, 38, 4, 42, 4},
    {17, 16, 17, 48, 17, 16}, {17, 48, 18, 48, 17, 48}, {18, 48, 18, 19, 18, 48}, {16, 20, 48, 20, 16, 20},
    {48, 20, 19, 20, 48, 20}, {7, 21, 43, 21, 7, 21},   {43, 21, 43, 16, 43, 16}, {34, 21, 17, 21, 16, 21},
    {16, 21, 16, 22, 16, 22}, {16, 21, 22, 21, 22, 21}, {16, 22, 16, 20, 16, 20}, {16, 22, 20, 22, 20, 22},
    {20, 22, 20, 23, 20, 22}, {20, 23, 20, 24, 20, 23}, {19, 20, 19, 24, 19, 20}, {20, 24, 19, 24, 20, 24},
    {19, 24, 19, 25, 19, 24}, {24, 25, 19, 25, 24, 25}, {44, 19, 44, 25, 44, 19}, {19, 25, 44, 25, 19, 25},
    {44, 25, 4, 25, 44, 25},  {22, 21, 22, 28, 22, 21}, {22, 28, 22, 29, 22, 28}, {22, 29, 23, 29, 22, 29},
    {23, 29, 24, 29, 23, 29}, {24, 29, 24, 30, 24, 29}, {24, 30, 24, 25, 24, 30}, {21, 27, 33, 27, 21, 27},
    {33, 27, 32, 27, 33, 27}, {32, 27, 32, 26, 32, 27}, {32, 26, 31, 26, 32, 26}, {31, 26, 25, 26, 31, 26},
    {7, 6, 7, 21, 7, 21},     {7, 6, 21, 6, 21, 6},     {21, 45, 21, 27, 21, 27}, {21, 45, 27, 45, 27, 45},
    {27, 45, 27, 46, 27, 45}, {27, 46, 26, 46, 27, 46}, {25, 26, 25, 46, 25, 26}, {26, 46, 25, 46, 26, 46},
    {4, 25, 4, 5, 4, 25},     {25, 5, 4, 5, 25, 5},     {21, 6, 21, 45, 21, 45},  {21, 6, 45, 6, 45, 6},
    {45, 6, 45, 47, 45, 6},   {45, 47, 46, 47, 45, 47}, {46, 47, 46, 5, 46, 47},  {25, 46, 25, 5, 25, 46},
    {46, 5, 25, 5, 46, 5},
};

namespace {

// Vertex numbers of the named points.
enum : int32_t {
    // The values index FACE_Mesh and the points array by position: F starts at 0, L at 8, R at 12,
    // N at 16, M at 21. These starts must agree with FACE_GroupFirst, so a name inserted or moved
    // here shifts all that follow.
    F0 = 0,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    L0,
    L1,
    L2,
    L3,
    R0,
    R1,
    R2,
    R3,
    N0,
    N1,
    N2,
    N3,
    N4,
    M0,
    M1,
    M2,
    M3,
    M4,
    M5,
    M6,
    M7,
    M8,
    M9,
    M10,
    M11,
    M12,
    // From here on (34..48) the points are not dragged; FACEFIT_Derive computes them.
    D0,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    D7,
    D8,
    D9,
    D10,
    D11,
    D12,
    D13,
    D14
};

// Start positions as shares of the fitted region, hotspot by hotspot.
constexpr float kStart[FACE_HOTSPOTS][2] = {
    {0.0f, 0.1629f},    {0.2603f, 0.0f},    {0.5506f, 0.0f},    {0.7903f, 0.161f},  {0.7622f, 0.53f},
    {0.5918f, 1.0f},    {0.1966f, 1.0f},    {0.0281f, 0.53f},   {0.1124f, 0.3221f}, {0.2022f, 0.2772f},
    {0.3071f, 0.3202f}, {0.2041f, 0.3464f}, {0.5037f, 0.3202f}, {0.6086f, 0.2772f}, {0.6985f, 0.3221f},
    {0.6086f, 0.3464f}, {0.2903f, 0.5562f}, {0.3745f, 0.5243f}, {0.4363f, 0.5243f}, {0.5206f, 0.5543f},
    {0.4007f, 0.6086f}, {0.2191f, 0.7491f}, {0.3596f, 0.691f},  {0.4007f, 0.7004f}, {0.4513f, 0.691f},
    {0.5918f, 0.7472f}, {0.4869f, 0.7903f}, {0.324f, 0.7903f},  {0.3315f, 0.7416f}, {0.4007f, 0.7378f},
    {0.4775f, 0.7397f}, {0.4775f, 0.7453f}, {0.4007f, 0.7434f}, {0.3315f, 0.7453f},
};

// 1.0 in 16.16 fixed point. A whole-pixel size times this must fit an int32_t, so sides have to
// stay below 32768.
constexpr int32_t kOne = 65536;

int32_t red(uint16_t c) { return (c >> 10) & 31; }
int32_t green(uint16_t c) { return (c >> 5) & 31; }
int32_t blue(uint16_t c) { return c & 31; }
// Each channel must already be 0..31; a larger value would spill into its neighbour. Bit 15 is set
// on every result.
uint16_t colour(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>(FACE_SET | (r << 10) | (g << 5) | b);
}

double lerp(double a, double b, double t) { return a + t * (b - a); }
// Interpolates in double and rounds to float once, at the end.
float lerpf(float a, float b, double t) { return static_cast<float>(lerp(a, b, t)); }
FacePoint lerp(const FacePoint& a, const FacePoint& b, double t) {
    return {lerpf(a.x, b.x, t), lerpf(a.y, b.y, t)};
}

// A sample outside the picture takes the nearest edge pixel.
uint16_t sample(const FacePicture& p, int32_t x, int32_t y) {
    // std::clamp needs an upper bound not below the lower one, so the picture must be at least 1 x
    // 1. FACEFIT_WarpSpan turns empty pictures away before sampling starts.
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    return p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
}

// Averages four samples channel by channel, dropping the fraction: reds 31, 31, 30, 30 sum to 122
// and give 30. Bit 15 of the samples is not looked at, so every pixel written comes out set.
void put(uint16_t* face, int32_t x, int32_t y, const uint16_t (&s)[4]) {
    // The mesh reaches beyond the image: vertex 47 lies at y 82 while the last row is 81. Without
    // this test that row would be written past the buffer.
    if (x < 0 || x >= FACE_WIDTH || y < 0 || y >= FACE_HEIGHT) return;
    int32_t r = 0, g = 0, b = 0;
    for (uint16_t c : s) {
        r += red(c);
        g += green(c);
        b += blue(c);
    }
    face[y * FACE_WIDTH + x] = colour(r / 4, g / 4, b / 4);
}

// The samples are the corners of the rectangle between (px, py) and (qx, qy). The callers place
// the second point half a destination step on, so the filter widens where the picture is shrunk,
// and the corners fall on the same pixel where it is strongly enlarged.
void box(const FacePicture& p, uint16_t* face, int32_t x, int32_t y, int32_t px, int32_t py, int32_t qx,
         int32_t qy) {
    const uint16_t s[4] = {sample(p, px, py), sample(p, qx, py), sample(p, px, qy), sample(p, qx, qy)};
    put(face, x, y, s);
}

// How far along an edge row y lies (0 for an edge within one row).
float along(float y, int32_t y0, int32_t y1) { return y1 == y0 ? 0.0f : y / static_cast<float>(y1 - y0); }

// trunc(trunc(difference * factor) + start) on one coordinate.
int32_t onEdge(float from, float to, float factor) {
    // The two truncations are not the same as one. From 10.7 to 20.0 at 0.5 the offset 4.65
    // becomes 4, and 14.7 becomes 14; a single truncation of 15.35 would give 15.
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>((to - from) * factor)) + from);
}

// One edge of a span on one destination row: the column it crosses, and the picture points that
// belong to that crossing and to the spot half a row below it.
struct EdgeRow {
    int32_t x;       // destination column
    int32_t sx, sy;  // source point
    int32_t hx, hy;  // source point half a row on
};

EdgeRow edgeRow(const FacePoint* pts, int32_t a, int32_t b, int32_t y) {
    const int8_t* A = FACE_Mesh[a];
    const int8_t* B = FACE_Mesh[b];
    // The factor counts from vertex a and is not clamped, so a row beyond the edge's own vertices
    // continues along the same line.
    const float t = along(static_cast<float>(y - A[1]), A[1], B[1]);
    // On an edge's last row the half step passes the vertex: over 13 rows, row 13 gives 13.5 / 13,
    // about 1.04. Source points that leave the picture this way are caught by the clamping in
    // sample.
    const float th = along(static_cast<float>(y - A[1]) + 0.5f, A[1], B[1]);
    const FacePoint& sa = pts[a];
    const FacePoint& sb = pts[b];
    // The column offset is truncated toward zero. On the edge from vertex 1 (21, 0) to vertex 0
    // (0, 13), row 6 has a factor of about 0.46; -21 times that is -9.69, which becomes -9, giving
    // column 12.
    return {A[0] + static_cast<int32_t>(static_cast<float>(B[0] - A[0]) * t), onEdge(sa.x, sb.x, t),
            onEdge(sa.y, sb.y, t), onEdge(sa.x, sb.x, th), onEdge(sa.y, sb.y, th)};
}

void spanRow(const FacePicture& p, const FacePoint* pts, const FaceSpan& s, int32_t y, uint16_t* face) {
    const EdgeRow l = edgeRow(pts, s.a, s.b, y);
    const EdgeRow r = edgeRow(pts, s.c, s.d, y);
    // Where the edges meet, as at a shared vertex, the row is a single pixel. It is drawn here
    // because the width below would be 0 and is used as a divisor.
    if (l.x == r.x) {
        box(p, face, l.x, y, l.sx, l.sy, l.hx, l.hy);
        return;
    }
    const float width = static_cast<float>(r.x - l.x);
    // Both end columns are drawn, so neighbouring spans overlap on their common edge and the later
    // one in FACE_Spans wins. If the right edge falls left of the left one, nothing is drawn.
    for (int32_t x = l.x; x <= r.x; ++x) {
        const float u = static_cast<float>(x - l.x) / width;
        const float uh = (static_cast<float>(x - l.x) + 0.5f) / width;
        // The first sample point runs between the edges' points on this row, while the second (qx,
        // qy) runs between their half-row points and is also half a column further on. Together
        // they span half a destination pixel in both directions.
        const int32_t px = l.sx + static_cast<int32_t>(static_cast<float>(r.sx - l.sx) * u);
        const int32_t py = l.sy + static_cast<int32_t>(static_cast<float>(r.sy - l.sy) * u);
        const int32_t qx = l.hx + static_cast<int32_t>(static_cast<float>(r.hx - l.hx) * uh);
        const int32_t qy = l.hy + static_cast<int32_t>(static_cast<float>(r.hy - l.hy) * uh);
        box(p, face, x, y, px, py, qx, qy);
    }
}

// A scroll step is roughly a quarter of the region. A 640 pixel picture with 320 shown has 320 /
// 80 = 4 steps, giving 5 on the x axis and 6 on the y axis. A region that covers the picture
// exactly gives 0, which FACEFIT_Scroll takes as nothing to scroll.
int32_t axisCount(int32_t picture, int32_t region, int32_t axis) {
    if (region <= 0 || picture == region) return 0;
    // Dividing by 4.0 keeps the quarter fractional; an integer quarter of a region under 4 pixels
    // would be 0.
    const int32_t steps = static_cast<int32_t>(std::floor((picture - region) / (region / 4.0)));
    return steps + (axis == 0 ? 1 : 2);
}

// These accessors take axis 0 for x and anything else for y, so that zooming, scrolling and
// clamping are written once for both axes.
int32_t pictureSize(const FaceView* v, int32_t axis) { return axis == 0 ? v->width : v->height; }
int32_t* start(FaceView* v, int32_t axis) { return axis == 0 ? &v->x0 : &v->y0; }
int32_t* end(FaceView* v, int32_t axis) { return axis == 0 ? &v->x1 : &v->y1; }
int32_t regionStart(const FaceView* v, int32_t axis) { return axis == 0 ? v->x0 : v->y0; }
int32_t regionSize(const FaceView* v, int32_t axis) { return axis == 0 ? v->x1 - v->x0 : v->y1 - v->y0; }

// Keeps the region inside the picture on one axis (left or top first).
void keepInside(FaceView* v, int32_t axis) {
    int32_t* a = start(v, axis);
    int32_t* b = end(v, axis);
    // Computed in 64 bits because the size in pixels is scaled by 65536.
    const int64_t limit = int64_t{pictureSize(v, axis)} * kOne;
    // Both ends move by the same amount, so the region keeps its size. The end is shifted before
    // the start is zeroed, because the start still holds the distance. The region must be no
    // larger than the picture, or the shift would push its other end out.
    if (*a < 0) {
        *b -= *a;
        *a = 0;
    } else if (*b > limit) {
        const int32_t back = static_cast<int32_t>(*b - limit);
        *a -= back;
        *b -= back;
    }
}

}  // namespace

// Code 0x0203 is group 2, index 3: 8 + 3 = vertex 11. Index 4 would reach 12, the first vertex of
// group 3, and so answers -1.
int32_t FACE_HotspotVertex(int32_t code) {
    const int32_t group = code >> 8, index = code & 255;
    // The group has to be checked before it indexes FACE_GroupFirst.
    if (code < 0 || group < 1 || group > FACE_GROUPS) return -1;
    const int32_t vertex = FACE_GroupFirst[group - 1] + index;
    return vertex < FACE_GroupFirst[group] ? vertex : -1;
}

// Shows the largest region with the element's proportions, anchored at the picture's top left; the
// rest is reached by scrolling. An 800 x 600 picture in a 200 x 200 element gives a 600 x 600
// region, scale 200 / 600, an hcount of 2 and a vcount of 0.
void FACEFIT_FitView(FaceView* view, int32_t width, int32_t height, int32_t viewWidth, int32_t viewHeight) {
    *view = {};
    view->width = width;
    view->height = height;
    // Leaves an empty region and scale 0 but keeps the picture's size.
    if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0) return;
    int32_t w = width, h = height;
    // Compares the two aspect ratios by cross-multiplying, which avoids division and rounding.
    // True means the picture is relatively wider than the element, so its width is cropped.
    if (int64_t{width} * viewHeight > int64_t{height} * viewWidth) {
        w = static_cast<int32_t>(int64_t{height} * viewWidth / viewHeight);
        view->scale = static_cast<float>(viewHeight) / static_cast<float>(height);
    } else {
        h = static_cast<int32_t>(int64_t{width} * viewHeight / viewWidth);
        view->scale = static_cast<float>(viewWidth) / static_cast<float>(width);
    }
    view->x1 = w * kOne;
    view->y1 = h * kOne;
    // Must follow the assignment of x1 and y1, from which the counts are derived.
    FACEFIT_Counts(view, &view->hcount, &view->vcount);
}

void FACEFIT_Counts(const FaceView* view, int32_t* hcount, int32_t* vcount) {
    *hcount = axisCount(view->width, regionSize(view, 0) / kOne, 0);
    *vcount = axisCount(view->height, regionSize(view, 1) / kOne, 1);
}

// Changes the region around its centre and then moves it back inside the picture if needed. The
// fitted size is a whole number of pixels times 65536, so up to four halvings are exact and
// zooming fully out restores it.
int FACEFIT_Zoom(FaceView* view, int32_t step) {
    if ((step > 0 && view->zoom >= 4) || (step < 0 && view->zoom <= 0) || step == 0) return 0;
    for (int32_t axis = 0; axis < 2; ++axis) {
        const int32_t size = regionSize(view, axis);
        // Zooming in takes a quarter off each end, so 600 becomes 300; zooming out adds half at
        // each end, so 300 becomes 600 again.
        const int32_t move = step > 0 ? size / 4 : -(size / 2);
        *start(view, axis) += move;
        *end(view, axis) -= move;
        // Zooming out near a border can push the region past it.
        keepInside(view, axis);
    }
    // The level has to change together with the region, since FACEFIT_ToView combines the two. The
    // counts depend on the region's size and are therefore refreshed as well.
    view->zoom += step > 0 ? 1 : -1;
    FACEFIT_Counts(view, &view->hcount, &view->vcount);
    return 1;
}

// Value 0 puts the region at the picture's start and value == count puts its end at the picture's
// end. With 800 pixels, 400 shown and a count of 5, value 2 starts the region at 400 * 2 / 5 =
// 160. The value is not clamped, so it must lie in 0..count.
void FACEFIT_Scroll(FaceView* view, int32_t axis, int32_t value, int32_t count) {
    if (count <= 0) return;
    const int32_t size = regionSize(view, axis);
    const int64_t room = int64_t{pictureSize(view, axis)} * kOne - size;
    const int32_t at = static_cast<int32_t>(room * value / count);
    *start(view, axis) = at;
    *end(view, axis) = at + size;
}

// The reverse of FACEFIT_Scroll, rounded down: a start of 160 with 400 pixels of room and a count
// of 5 gives 2.
int32_t FACEFIT_ScrollPosition(const FaceView* view, int32_t axis, int32_t count) {
    const int64_t room = int64_t{pictureSize(view, axis)} * kOne - regionSize(view, axis);
    // Also keeps the division below from dividing by zero.
    if (room <= 0) return 0;
    return static_cast<int32_t>(int64_t{count} * regionStart(view, axis) / room);
}

// With p 100, zoom 1, scale 0.5 and a region starting at 40, the point lies at 100 * 2 * 0.5 =
// 100, the origin at 80 * 0.5 = 40, and the result is 60.
int32_t FACEFIT_ToView(const FaceView* view, int32_t axis, float p) {
    const float magnified = p * static_cast<float>(1 << view->zoom) * view->scale;
    // The fraction of the region's start is dropped before magnifying, so the origin is always a
    // whole picture pixel.
    const int32_t origin = (regionStart(view, axis) >> 16) << view->zoom;
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(magnified)) -
                                static_cast<float>(origin) * view->scale);
}

// Adds a tenth of the region as a margin; y shares are scaled to 0.8 of the height, x shares are
// not. In a 200 x 200 region hotspot 0 lands at x 20, y 20 + 0.1629 * 160 = 46.1. The results are
// picture coordinates only while the region starts at 0, 0, as FACEFIT_FitView leaves it.
void FACEFIT_StartPositions(FacePoint* points, int32_t w, int32_t h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (int32_t k = 0; k < FACE_HOTSPOTS; ++k)
        points[k] = {0.1f * fw + kStart[k][0] * fw, 0.1f * fh + kStart[k][1] * 0.8f * fh};
}

// Reads the hotspots and, in two places, points derived just before, so running it again on
// unchanged hotspots gives the same result. The fractions follow the mesh: between y 13 and 43,
// 0.4388 gives 26.2, and vertex 34 sits at 26.
void FACEFIT_Derive(FacePoint* p) {
    p[D0] = lerp(p[F0], p[F7], 0.4388);
    p[D4] = lerp(p[F3], p[F4], 0.4388);
    p[D1] = lerp(p[F1], p[L1], 0.9122);
    p[D3] = lerp(p[F2], p[R1], 0.9122);
    p[D2] = lerp(p[L1], p[R1], 0.5);
    p[D5] = lerp(p[L2], p[R0], 0.1905);
    p[D6] = lerp(p[R0], p[L2], 0.1905);
    p[D11].x = p[M6].x;
    p[D12].x = p[M5].x;
    p[D7] = lerp(p[L3], p[M0], 0.0791);
    p[D8] = lerp(p[R3], p[M4], 0.0791);
    // Uses the y of D7, and the next line that of D8, so both must be computed first.
    p[D9] = {lerpf(p[F7].x, p[N0].x, 0.7143), lerpf(p[D7].y, p[M0].y, 0.4091)};
    p[D10] = {lerpf(p[N3].x, p[F4].x, 0.3101), lerpf(p[D8].y, p[M4].y, 0.4112)};
    p[D11].y = lerpf(p[M6].y, p[F6].y, 0.2143);
    p[D12].y = lerpf(p[M5].y, p[F5].y, 0.2143);
    p[D13] = lerp(p[F5], p[F6], 0.5);
    // The mean height of N1 and N2, from which D14 lies halfway to N4. With the mesh's own rows,
    // 43 and 49 give 46, the row of vertex 48.
    const double m = (static_cast<double>(p[N2].y) + p[N1].y) * 0.5;
    p[D14] = {lerpf(p[N0].x, p[N3].x, 0.5), static_cast<float>(lerp(m, p[N4].y, 0.5))};
}

// The face is not cleared first: pixels that no span covers keep what the buffer held. Points
// 34..48 must be up to date, because many spans use them.
void FACEFIT_Warp(const FacePicture& picture, const FacePoint* points, uint16_t* face) {
    for (const FaceSpan& s : FACE_Spans) FACEFIT_WarpSpan(picture, points, s, face);
}

void FACEFIT_WarpSpan(const FacePicture& picture, const FacePoint* points, const FaceSpan& span,
                      uint16_t* face) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0) return;
    // Both end rows are included: the first span runs from vertex 1 to vertex 0, rows 0 to 13.
    for (int32_t y = FACE_Mesh[span.e][1]; y <= FACE_Mesh[span.f][1]; ++y)
        spanRow(picture, points, span, y, face);
}

// Sums, for each tone, the straight-line colour distance between face and skin over the set face
// pixels. If no pixel is set, every total is 0 and tone 0 is returned.
int32_t FACEFIT_ChooseTone(const uint16_t* face, const FaceSkin& skin) {
    int32_t best = 0;
    double bestTotal = 0.0;
    for (int32_t t = 0; t < FACE_TONES; ++t) {
        double total = 0.0;
        for (int32_t i = 0; i < FACE_PIXELS; ++i) {
            const uint16_t c = face[i];
            // The test depends on the face alone, so every tone is summed over the same pixels and
            // the totals can be compared without averaging.
            if ((c & FACE_SET) == 0) continue;
            const uint16_t s = skin.tone[t][i];
            // Differences of 3, 4 and 0 in the channels count as a distance of 5.
            const double dr = red(s) - red(c), dg = green(s) - green(c), db = blue(s) - blue(c);
            total += std::sqrt(dr * dr + dg * dg + db * db);
        }
        // Tone 0 is always taken first, since bestTotal holds no real total before that.
        if (t == 0 || total < bestTotal) {
            best = t;
            bestTotal = total;
        }
    }
    return best;
}

// The mask gives the face's share in sixteenths: 16 is all face, 0 all skin. Skin red 10 and face
// red 26 at weight 4 give (10 * 12 + 26 * 4) / 16 = 14. Bit 15 of the inputs is not consulted.
void FACEFIT_Blend(const uint16_t* face, const uint8_t* mask, const uint16_t* skin, uint16_t* out) {
    for (int32_t i = 0; i < FACE_PIXELS; ++i) {
        // Limiting the weight keeps rest from going negative, even for a mask that did not come
        // through FACEFIT_MaskFrom.
        const int32_t k = std::min<int32_t>(mask[i], FACE_FULLWEIGHT), rest = FACE_FULLWEIGHT - k;
        const uint16_t f = face[i], s = skin[i];
        out[i] = colour((red(s) * rest + red(f) * k) / 16, (green(s) * rest + green(f) * k) / 16,
                        (blue(s) * rest + blue(f) * k) / 16);
    }
}

bool FACEFIT_MaskFrom(uint8_t* mask, const uint8_t* data, size_t size) {
    if (data == nullptr || size != size_t{FACE_MASKBYTES}) {
        // The mask is filled on failure too, so callers may blend with it whatever the answer.
        std::fill(mask, mask + FACE_MASKBYTES, uint8_t{FACE_FULLWEIGHT});
        return false;
    }
    for (int32_t i = 0; i < FACE_MASKBYTES; ++i) mask[i] = std::min<uint8_t>(data[i], FACE_FULLWEIGHT);
    return true;
}

bool FACEFIT_ReadMask(uint8_t* mask) {
    const char* path = APP_DataPath("blend.shp");
    std::FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    // The extra byte exposes files that are too long: they yield 5331 bytes instead of 5330 and
    // fail the exact size check.
    uint8_t data[FACE_MASKBYTES + 1];
    size_t got = 0;
    if (f != nullptr) {
        got = std::fread(data, 1, sizeof data, f);
        std::fclose(f);
    }
    if (FACEFIT_MaskFrom(mask, f != nullptr ? data : nullptr, got)) return true;
    APP_DebugPrintf("FACEFIT_ReadMask - blend.shp is missing or not %d bytes; the face is not faded\n",
                    FACE_MASKBYTES);
    return false;
}
