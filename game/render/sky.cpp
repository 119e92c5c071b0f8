// The sky: colour table, set-up and the screen-space bands.
#include "game/render/sky.h"

#include <cstring>

#include "game/broadcast/camera.h"
#include "game/render/rstate.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

// Keeps the sky's colours and paints the sky as screen-wide rectangles. Set-up picks the colours
// from a lighting table or marks the stadium as covered; drawing then turns the live camera's
// pitch into two screen rows, cuts the gradient between them to the screen and fills the bands
// around it. Both halves meet in SCENE_Sky, so set-up has to run before the first draw, and the
// first draw after a set-up only marks the frame as seen.
SkyState SCENE_Sky{};

const uint8_t SCENE_SkyColours[SKY_LIGHTINGCODES][8] = {
    {72, 72, 72, 255, 10, 10, 10, 255},       {115, 115, 115, 255, 22, 22, 22, 255},
    {229, 228, 226, 255, 212, 138, 108, 255}, {204, 203, 201, 255, 118, 109, 104, 255},
    {86, 108, 189, 255, 198, 139, 116, 255},  {102, 137, 157, 255, 104, 104, 104, 255},
};

namespace {

constexpr int32_t BOARD_I740 = 2;
constexpr int32_t GRADIENT_SPAN = 3276;  // of 65536 to the turn, above the horizon
constexpr uint32_t SKY_DEPTH = 0x3F7FFF00u, SKY_OOW = 0x37800080u;

float fromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Each component is cut to a whole number and only its low 8 bits are kept, so callers must stay
// within 0..255. Red 226, green 228, blue 229 gives 0xFFE2E4E5.
uint32_t opaque(const float* rgb) {
    uint32_t c = 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        c |= (static_cast<uint32_t>(static_cast<int32_t>(rgb[k])) & 0xFF) << (16 - 8 * k);
    return c;
}

void quad(float x0, float y0, float x1, float y1, uint32_t top, uint32_t bottom) {
    const float z = fromBits(SKY_DEPTH), oow = fromBits(SKY_OOW);
    const VEXHAL_VERTEX v[4] = {{x0, y0, z, oow, top, 0, 0, 0},
                                {x1, y0, z, oow, top, 0, 0, 0},
                                {x1, y1, z, oow, bottom, 0, 0, 0},
                                {x0, y1, z, oow, bottom, 0, 0, 0}};
    DTEX_settexture(0);
    if (VEXHAL_procs.drawquad != nullptr) VEXHAL_procs.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

// Cuts the gradient to the screen, keeping the colours it would have at the cut rows.
void clampRows(int32_t& y1, int32_t& y2, float* h, float* z, int32_t height) {
    if (y1 < 0) {
        y1 = y2 = 0;
        return;
    }
    if (y2 >= height) {
        y1 = y2 = height - 1;
        return;
    }
    if (y1 < height && y2 >= 0) return;
    const auto d = static_cast<float>(y1 - y2);
    if (y1 >= height) {
        y1 = height - 1;
        // With 480 rows, y1 = 600 and y2 = 400, y1 becomes 479 and the new bottom colour lies
        // 79/200 of the way from zenith to horizon.
        for (int k = 0; k < 3; ++k) h[k] = z[k] + (h[k] - z[k]) * static_cast<float>(y1 - y2) / d;
    }
    if (y2 < 0) {
        for (int k = 0; k < 3; ++k) z[k] = h[k] - (h[k] - z[k]) * static_cast<float>(y1) / d;
        y2 = 0;
    }
}

}  // namespace

void SCENE_SetupSky(int32_t lighting, int32_t cover) {
    SCENE_Sky.firstFrameDone = 0;
    if (cover == 0 || cover == 1) {
        const uint8_t* row = SCENE_SkyColours[lighting >= 0 && lighting < SKY_LIGHTINGCODES ? lighting : 0];
        SCENE_Sky.covered = 0;
        for (int k = 0; k < 3; ++k) {
            // The table stores blue first, so the index runs backwards to give red, green, blue.
            SCENE_Sky.horizon[k] = row[2 - k];
            SCENE_Sky.zenith[k] = row[6 - k];
        }
    } else if (cover == 2) {
        SCENE_Sky.covered = 1;
        for (int k = 0; k < 3; ++k) SCENE_Sky.horizon[k] = SCENE_Sky.zenith[k] = 0;
    }
}

int32_t SCENE_SkyRow(int32_t angle) {
    // The angle wraps to a signed 16-bit value: 62260 is read as -3276, which with a scale of 8192
    // and 480 rows lands on row 144. Angle 0 is the middle row.
    const auto s = static_cast<float>(static_cast<int16_t>(angle & 0xFFFF));
    const int32_t sy = CAMERA_State.live.scale[1];
    const auto h = static_cast<float>(GRAPH_screensize().height);
    // A zero scale would divide by zero below, so the row goes straight to the top or bottom edge.
    if (sy == 0) return s < 0 ? 0 : static_cast<int32_t>(h);
    return static_cast<int32_t>(s / static_cast<float>(sy) * h * 0.5f + h * 0.5f);
}

void SCENE_DrawSky(const ViewRecord*) {
    if (!SCENE_Sky.firstFrameDone) {
        SCENE_Sky.firstFrameDone = 1;
        return;
    }
    if (SCENE_Sky.covered) {
        if (VMODE_Board == BOARD_I740) {
            RSTATE_Set(STATE_BACKGROUNDCOLOUR, static_cast<intptr_t>(0xFF000000u));
            if (VEXHAL_procs.clearwindow != nullptr) VEXHAL_procs.clearwindow();
        }
        return;
    }
    const intptr_t dither = RSTATE_Get(STATE_DITHER);
    RSTATE_Set(STATE_DITHER, 1);
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    const int32_t H = screen.height, G = SCENE_HorizonRow;
    const auto W = static_cast<float>(screen.width);
    const int32_t pitch = CAMERA_State.live.pitch;
    int32_t y1 = SCENE_SkyRow(pitch), y2 = SCENE_SkyRow(pitch - GRADIENT_SPAN);
    // Working copies: clampRows changes the colours it is given, and the stored ones must stay
    // whole for the next frame.
    float h[3], z[3];
    std::memcpy(h, SCENE_Sky.horizon, sizeof h);
    std::memcpy(z, SCENE_Sky.zenith, sizeof z);
    clampRows(y1, y2, h, z, H);
    const auto f = [](int32_t v) { return static_cast<float>(v); };
    if (y1 != y2) quad(0, f(y2), W, f(y1), opaque(z), opaque(h));
    if (y1 < H && y1 < G) quad(0, f(y1), W, f(G), opaque(h), opaque(h));
    // Laid after the gradient, so it covers whatever part of the gradient reaches below row G.
    if (G < H) {
        const uint32_t back = 0xFF000000u | (STADIUM_Current != nullptr ? STADIUM_Current->skyColour : 0);
        quad(0, f(G), W, f(H - 1), back, back);
    }
    if (y2 >= 0) quad(0, 0, W, f(y2), opaque(z), opaque(z));
    RSTATE_Set(STATE_DITHER, dither);
}
