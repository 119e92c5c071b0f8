// The software ground map: loading, set-up, the span routines and the row painter.
#include "game/render/groundmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/broadcast/camdef.h"
#include "game/match/ballwall.h"
#include "game/render/ground.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/render/view.h"
#include "game/shell/appmain.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/screensize.h"

// Paints the ground in software by unprojecting both ends of a screen row onto the ground plane
// and stepping 16.16 texel coordinates between them. Set-up comes first: it fixes the sizes that
// loaded shapes are checked against and picks the matching span routines. Loading then takes over
// the file block, and drawing reads pointers into it until it is freed. Drawing uses two cameras:
// the scene's view bounds the rows by the wall outline, while a second one, turned into the map's
// axes, gives the texels.
GroundMap SCENE_Ground{};

namespace {

constexpr float TURN = 9.587379924285257e-05f;  // 2 pi / 65536
constexpr float HALF_ROOT2 = 0.707106781373095f;
constexpr float THREE_QUARTER_PI = 2.35619449019234492885f;

// Origin shift in texels of the 512 map (doubled for the 1024 one) and a factor on the world size
// of a texel. Entry 0 serves numbers outside 1..9.
struct SetupEntry {
    int32_t x, z;
    float scale;
};
// Ground-map numbers 1..9.
constexpr SetupEntry SETUP[10] = {{0, 0, 1.0f}, {0, 15, 0.9f}, {0, 15, 0.9f}, {0, 15, 0.9f}, {0, 0, 1.0f},
                                  {0, 0, 1.0f}, {0, 0, 1.0f},  {0, 0, 1.0f},  {0, 0, 1.0f},  {0, 0, 1.0f}};

struct Routines {
    SpanRoutine infield, outfield, mixed;
};
// Must match SCENE_Ground.size and tile, since the sizes are compiled into the routines;
// STADIUM_SetupGroundMap changes both together.
Routines routines{SPAN_Infield512, SPAN_Outfield64, SPAN_Mixed512};
std::vector<uint16_t> rowBuffer;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

template <uint32_t S>
inline uint16_t infieldTexel(const SpanState* s, uint32_t u, uint32_t v) {
    // The masks wrap the coordinate and work only because S is a power of two. They also keep a
    // slightly overshooting span inside the texture.
    return s->infield[((v >> 16) & (S - 1)) * S + ((u >> 16) & (S - 1))];
}

template <uint32_t T>
inline uint16_t outfieldTexel(const SpanState* s, uint32_t u, uint32_t v) {
    return s->outfield[((v >> 16) & (T - 1)) * T + ((u >> 16) & (T - 1))];
}

// Four pixels a pass; the row buffer holds whole passes.
template <typename Texel>
inline void walk(SpanState* s, uint16_t* row, Texel texel) {
    // Unsigned arithmetic lets negative positions and steps wrap modulo 2^32, so a leftward step
    // is just a large addition.
    uint32_t u = s->u, v = s->v;
    const uint32_t du = s->du, dv = s->dv;
    // Eight bytes are four 16-bit pixels, and a started pass is finished. A width of 642 gives
    // 1284 bytes, 161 passes and 644 pixels written, so the row needs its length rounded up to a
    // multiple of four.
    for (int32_t done = 0; done < s->bytes; done += 8, row += 4)
        for (int k = 0; k < 4; ++k, u += du, v += dv) row[k] = texel(u, v);
    s->u = u, s->v = v;
}

template <uint32_t S>
void spanInfield(SpanState* s, uint16_t* row) {
    walk(s, row, [s](uint32_t u, uint32_t v) { return infieldTexel<S>(s, u, v); });
}

template <uint32_t T>
void spanOutfield(SpanState* s, uint16_t* row) {
    walk(s, row, [s](uint32_t u, uint32_t v) { return outfieldTexel<T>(s, u, v); });
}

// Per pixel: the infield while both coordinates lie inside the map.
template <uint32_t S, uint32_t T>
void spanMixed(SpanState* s, uint16_t* row) {
    walk(s, row, [s](uint32_t u, uint32_t v) {
        // S * 65536 is a power of two, so the OR stays below it exactly when both coordinates do.
        // A negative coordinate has its top bit set and fails the same test.
        return (u | v) < S * 65536u ? infieldTexel<S>(s, u, v) : outfieldTexel<T>(s, u, v);
    });
}

bool inside(int32_t coordinate) {
    return (static_cast<uint32_t>(coordinate) & SCENE_Ground.outsideMask) == 0;
}

void fail(const char* file, const char* why) { SYS_ABORT("STADIUM_LoadGroundMap - %s %s", file, why); }

// The shape tagged, 16 bits in the display's format and side x side, wholly in the block.
const uint16_t* mapPixels(const char* file, const char* tag, int32_t side, int32_t type) {
    // Reads the block already stored in SCENE_Ground, so that must be set before the call. The
    // size test comes first because the directory is read to find the shape.
    const auto* shapes = static_cast<const SHAPEFILE*>(SCENE_Ground.block);
    const int32_t bytes = MEM_size(SCENE_Ground.block);
    const SHAPE* s =
        bytes >= int32_t(sizeof(SHAPEFILE)) ? SHAPE_locatein(shapes, size_t(bytes), tag) : nullptr;
    if (s == nullptr) {
        fail(file, "has no shape of that name");
        return nullptr;
    }
    const auto at = reinterpret_cast<const uint8_t*>(s) - static_cast<const uint8_t*>(SCENE_Ground.block);
    // The pixels follow a 16-byte header, and the last of side * side * 2 bytes must lie within
    // the block. The span routines do no bounds checks of their own and rely on this.
    if ((s->type & 0x7F) != type || s->width != side || s->height != side ||
        at + 16 + int64_t{side} * side * 2 > bytes) {
        fail(file, "has a shape of the wrong size or format");
        return nullptr;
    }
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(s) + 16);
}

// The pushed-out wall outline, once a map.
void buildOutline() {
    // Each wall point moves 1120 units away from home plate along its own direction: (3000, 4000)
    // has length 5000, so k is 1.224 and the result (3672, 4896). A point at the origin stays put.
    // The flag is set even without walls, which leaves a count of 0 and no rows to paint.
    GroundMap& g = SCENE_Ground;
    g.outlineBuilt = 1;
    g.outlineCount =
        std::clamp(STADIUM_Walls.points != nullptr ? STADIUM_Walls.count : 0, 0, GROUND_OUTLINEPOINTS);
    for (int32_t i = 0; i < g.outlineCount; ++i) {
        const float x = STADIUM_Walls.points[i].x, z = STADIUM_Walls.points[i].z;
        const float length = std::sqrt(x * x + z * z);
        const float k = length > 0 ? (length + GROUND_OUTLINEPUSH) / length : 1.0f;
        g.outline[i][0] = x * k, g.outline[i][1] = 0, g.outline[i][2] = z * k;
    }
}

// The rows a closed polygon covers: [low, high) widened by every edge seen in front.
void rowRange(const float* points, int32_t n, const ViewRecord* view, int32_t rows, int32_t& low,
              int32_t& high) {
    int32_t xy[2 * GROUND_OUTLINEPOINTS];
    float depth[GROUND_OUTLINEPOINTS];
    n = std::min(n, GROUND_OUTLINEPOINTS);
    VIEW_ProjectPoints(n, points, view, xy, depth);
    // Starts as an empty range; if no point lies in front of the camera it stays empty, and for
    // the map's corners that makes every row an outfield row.
    low = GRAPH_screensize().height;
    high = 0;
    const auto widen = [&](int32_t y) { low = std::min(low, y), high = std::max(high, y); };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i + 1 == n ? 0 : i + 1;
        const bool a = depth[i] > 0, b = depth[j] > 0;
        if (a && b) {
            widen(xy[2 * i + 1]);
            widen(xy[2 * j + 1]);
        } else if (a != b) {
            widen(xy[2 * (a ? i : j) + 1]);
            // The edge passes behind the camera, so it runs off the screen at the top or the
            // bottom. The sign of depth difference times row difference tells which, and it is the
            // same whichever end comes first.
            const float dd = depth[i] - depth[j];
            const auto dy = static_cast<float>(xy[2 * i + 1] - xy[2 * j + 1]);
            if (dd * dy < 0)
                low = 0;
            else
                high = rows;
        }
    }
}

}  // namespace

void SPAN_Infield1024(SpanState* s, uint16_t* row) { spanInfield<1024>(s, row); }
void SPAN_Outfield128(SpanState* s, uint16_t* row) { spanOutfield<128>(s, row); }
void SPAN_Mixed1024(SpanState* s, uint16_t* row) { spanMixed<1024, 128>(s, row); }
void SPAN_Infield512(SpanState* s, uint16_t* row) { spanInfield<512>(s, row); }
void SPAN_Outfield64(SpanState* s, uint16_t* row) { spanOutfield<64>(s, row); }
void SPAN_Mixed512(SpanState* s, uint16_t* row) { spanMixed<512, 64>(s, row); }

// The buffer must hold 32 characters. Depth 16 with large memory and number 3 gives
// "fld565_3.qfs"; any other depth uses the 555 name.
void STADIUM_GroundMapName(char* out, int32_t depth, int32_t largeMemory, int32_t number) {
    std::snprintf(out, 32, depth == 16 ? "%sld565_%d.qfs" : "%sld555_%d.qfs", largeMemory ? "f" : "s",
                  number);
}

// Both sizes cover the same ground. For number 1 the small map has origin z 463 at 5.76 units a
// texel and the large one 926 at 2.88, and either way the side is 2949.12 units.
void STADIUM_SetupGroundMap(int32_t largeMemory, int32_t number) {
    GroundMap& g = SCENE_Ground;
    const SetupEntry e = SETUP[number >= 1 && number <= 9 ? number : 0];
    if (largeMemory) {
        g.size = 1024, g.tile = 128;
        g.originX = 2 * e.x + 512, g.originZ = 2 * e.z + 896;
        g.scale = e.scale * 3.2f;
        routines = {SPAN_Infield1024, SPAN_Outfield128, SPAN_Mixed1024};
    } else {
        g.size = 512, g.tile = 64;
        g.originX = e.x + 256, g.originZ = e.z + 448;
        g.scale = e.scale * 6.4f;
        routines = {SPAN_Infield512, SPAN_Outfield64, SPAN_Mixed512};
    }
    // For size 512 this is 0xFE000000: the bits from 512.0 upward, sign included.
    g.outsideMask = ~(static_cast<uint32_t>(g.size) * 65536u - 1u);
    const auto s = static_cast<float>(g.size);
    const float x0 = static_cast<float>(-g.originX) * g.scale,
                x1 = (s - static_cast<float>(g.originX)) * g.scale;
    const float z0 = static_cast<float>(-g.originZ) * g.scale,
                z1 = (s - static_cast<float>(g.originZ)) * g.scale;
    const float corners[4][3] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
    std::memcpy(g.corners, corners, sizeof corners);
}

// The block belongs to SCENE_Ground from the first assignment, which is what lets the failure path
// release it through STADIUM_FreeGroundMap. A previous map must be freed beforehand, as its
// pointer is overwritten here.
int STADIUM_UseGroundMap(void* block, const char* name) {
    GroundMap& g = SCENE_Ground;
    g.block = block;
    if (block == nullptr) {
        fail(name, "could not be loaded");
        return 0;
    }
    const int32_t type = SHAPE_typefordepth(VMODE_Screen.depth == 16 ? 565 : 555);
    g.infield = mapPixels(name, "infl", g.size, type);
    g.outfield = g.infield != nullptr ? mapPixels(name, "outf", g.tile, type) : nullptr;
    if (g.outfield == nullptr) {
        STADIUM_FreeGroundMap();
        return 0;
    }
    // The outline is rebuilt at the next draw, from the walls in force by then.
    g.outlineBuilt = 0;
    rowBuffer.assign(size_t((GRAPH_screensize().width + 3) & ~3), 0);
    return 1;
}

void STADIUM_LoadGroundMap() {
    if (STADIUM_Current == nullptr) return;
    const int32_t number = static_cast<int32_t>(STADIUM_Current->groundMap & 15);
    if (software()) {
        // Freed before the new load, and ahead of the arc being built below, because
        // STADIUM_FreeGroundMap drops the arc too.
        STADIUM_FreeGroundMap();
        char name[32];
        STADIUM_GroundMapName(name, VMODE_Screen.depth, APP_LargeMemory, number);
        const char* path = APP_VexhalStadiumPath(name);
        STADIUM_SetupGroundMap(APP_LargeMemory, number);
        STADIUM_UseGroundMap(FILE_loadpacked(path, MEM_defaultflags), name);
    }
    SCENE_BuildArcIfAsked();
}

// May be called with nothing loaded. Clearing the texture pointers makes SCENE_DrawGroundMap
// return 0 instead of reading freed memory.
void STADIUM_FreeGroundMap() {
    GroundMap& g = SCENE_Ground;
    if (g.block != nullptr) MEM_free(g.block);
    g.block = nullptr;
    g.infield = g.outfield = nullptr;
    g.outlineBuilt = 0;
    STADIUM_FreeArc();
}

// A pixel fixes two ratios, camera x over depth and camera y over depth. With y = 0 each becomes a
// linear equation in x and z, solved here by Cramer's rule. The result is in texels relative to
// home plate, so callers add the origin.
void SCENE_UnprojectToGround(const ViewRecord* view, float sx, float sy, float* out) {
    const float* m = view->transform;
    const float a = static_cast<float>(VIEW_Truncate(sx - view->centreX)) / view->focalX;
    const float b = static_cast<float>(VIEW_Truncate(sy - view->centreY)) / view->focalY;
    // Row 0 and row 1 of the camera against the depth row, on the plane y = 0.
    const float a11 = m[0] - a * m[6], a12 = m[2] - a * m[8], c1 = a * m[11] - m[9];
    const float a21 = m[3] - b * m[6], a22 = m[5] - b * m[8], c2 = b * m[11] - m[10];
    const float det = a11 * a22 - a12 * a21;
    out[0] = out[1] = out[2] = 0;
    // No single ground point answers to this pixel; the zeros already stored are the result.
    if (det == 0) return;
    out[0] = (c1 * a22 - a12 * c2) / det / SCENE_Ground.scale;
    out[2] = (a11 * c2 - c1 * a21) / det / SCENE_Ground.scale;
}

int32_t SCENE_DrawGroundMap(const ViewRecord* view, const CameraView& eye) {
    GroundMap& g = SCENE_Ground;
    if (g.infield == nullptr || g.outfield == nullptr) return 0;
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    const int32_t rows = SCENE_HalfHeight ? screen.height / 2 : screen.height;
    ViewRecord map{};
    // The map's axes are turned by 135 degrees against the field, so the yaw gains that angle and
    // the camera position is rotated by it: x becomes -(x + z) / root 2 and z becomes (x - z) /
    // root 2.
    VIEW_Build(&map, static_cast<float>(eye.pitch) * TURN,
               static_cast<float>(eye.yaw) * TURN + THREE_QUARTER_PI, 0,
               -static_cast<float>(eye.pos[0] + eye.pos[2]) * HALF_ROOT2, static_cast<float>(eye.pos[1]),
               static_cast<float>(eye.pos[0] - eye.pos[2]) * HALF_ROOT2, screen.width, rows, 0, 0,
               static_cast<float>(eye.scale[0]) * TURN, static_cast<float>(eye.scale[1]) * TURN);
    if (!g.outlineBuilt) buildOutline();
    int32_t low = 0, high = 0, mapLow = 0, mapHigh = 0;
    if (g.outlineCount > 0) rowRange(&g.outline[0][0], g.outlineCount, view, rows, low, high);
    low = std::max(low, 0), high = std::min(high, rows);
    rowRange(&g.corners[0][0], 4, &map, rows, mapLow, mapHigh);
    const WINDOW* window = WINDOW_current();
    const int32_t width = std::min(screen.width, window != nullptr ? window->width : 0);
    // Covers a screen that has grown since the map was loaded.
    if (rowBuffer.size() < size_t(screen.width)) rowBuffer.assign(size_t((screen.width + 3) & ~3), 0);
    int32_t painted = 0;
    for (int32_t y = low; y < high; ++y) {
        const int32_t line = SCENE_HalfHeight ? 2 * y : y;
        uint8_t* target = window != nullptr && line < window->height ? GRAPH_pixeladdress(0, line) : nullptr;
        if (target == nullptr || width <= 0) continue;
        float left[3], right[3];
        SCENE_UnprojectToGround(&map, 0, static_cast<float>(y), left);
        SCENE_UnprojectToGround(&map, static_cast<float>(screen.width), static_cast<float>(y), right);
        // The span covers the full screen width even when the window is narrower, because the
        // steps below are divided by that width; only the visible part is copied out.
        SpanState span{g.infield, g.outfield, 0, 0, 0, 0, 2 * screen.width};
        const auto fixed = [](float f) { return VIEW_Truncate(f * 65536.0f); };
        const int32_t u = fixed(static_cast<float>(g.originX) + left[0]),
                      v = fixed(static_cast<float>(g.originZ) + left[2]);
        const int32_t ur = fixed(static_cast<float>(g.originX) + right[0]),
                      vr = fixed(static_cast<float>(g.originZ) + right[2]);
        span.u = static_cast<uint32_t>(u), span.v = static_cast<uint32_t>(v);
        span.du = static_cast<uint32_t>(
            VIEW_Truncate((right[0] - left[0]) * 65536.0f / static_cast<float>(screen.width)));
        span.dv = static_cast<uint32_t>(
            VIEW_Truncate((right[2] - left[2]) * 65536.0f / static_cast<float>(screen.width)));
        SpanRoutine routine = routines.mixed;
        // Rows beyond the map's projection need no infield test. If both ends are inside the
        // square map, so is the straight line between them, and the per-pixel test can be dropped
        // as well.
        if (y < mapLow || y > mapHigh)
            routine = routines.outfield;
        else if (inside(u) && inside(v) && inside(ur) && inside(vr))
            routine = routines.infield;
        routine(&span, rowBuffer.data());
        std::memcpy(target, rowBuffer.data(), size_t(width) * 2);
        ++painted;
    }
    return painted;
}
