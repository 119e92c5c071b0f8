/*
 * Draws twenty small test images, one per 80 x 80 cell, through a table of render entries, and
 * compares the pages that come out. draw sets the page-wide states, clears, then runs the drawing
 * functions in a fixed order; each takes cells from the shared Scene, whose counter fixes the
 * positions and whose element list becomes the result. read fetches the page as 565 words, and
 * differing and drawn judge one element's cell at a time.
 */
#include "tests/support/refscene.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace refscene {

namespace {

constexpr int32_t CELL = 80;  // cells of 80 x 80: eight across, six down
// Reduced to 565 the three channels of 8 become 1, 2 and 1, which pack to 0x0841. That is
// BACKGROUND, so the two constants must change together.
constexpr uint32_t CLEAR = 0xFF080808;

VEXHAL_VERTEX vertex(float x, float y, uint32_t colour, float u = 0, float v = 0, float z = 0.5f,
                     float oow = 1.0f) {
    return {x, y, z, oow, colour, 0, u, v};
}

struct Scene {
    const VEXHAL_PROCS& procs;
    std::vector<Element> elements;
    int32_t next = 0;

    // The next cell, its element named, with the states every element starts from.
    Element& cell(const char* name, int32_t channel = 8, double share = 0.01) {
        // Cells fill row by row: the eleventh element has next = 10 and starts at x = 160, y = 80.
        const int32_t x = (next % 8) * CELL, y = (next / 8) * CELL;
        ++next;
        elements.push_back({name, x, y, x + CELL, y + CELL, channel, share});
        // States carry over between elements, so the modes the drawing functions switch on are put
        // back here. The alpha-test, depth-compare and fog values are not: they are set again
        // beside the mode that uses them. Callers must set their own states after this call.
        procs.settexture(0);
        procs.setstate(STATE_SHADE, 1);
        procs.setstate(STATE_TRANSPARENCY, 0);
        procs.setstate(STATE_ALPHA, 0);
        procs.setstate(STATE_DEPTHBUFFER, 0);
        procs.setstate(STATE_FOGMODE, 0);
        procs.setstate(STATE_FILTER, 0);
        procs.setstate(STATE_TEXTURECLAMP, 0);
        procs.setstate(STATE_LINEWIDTH, 1);
        // The reference points into the vector and holds only until the next call of cell, which
        // may move the elements.
        return elements.back();
    }

    // A quad inset in the cell by `inset` pixels.
    void quad(const Element& e, float inset, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
              float uv = 1.0f, float z = 0.5f, bool perspective = false) {
        const float x0 = float(e.x0) + inset, y0 = float(e.y0) + inset;
        const float x1 = float(e.x1) - inset, y1 = float(e.y1) - inset;
        // The far side is twice as far away: texels crowd towards it.
        const float near = 1.0f, far = perspective ? 0.5f : 1.0f;
        VEXHAL_VERTEX a = vertex(x0, y0, c0, 0, 0, z, near), b = vertex(x1, y0, c1, uv, 0, z, far),
                      c = vertex(x1, y1, c2, uv, uv, z, far), d = vertex(x0, y1, c3, 0, uv, z, near);
        procs.drawquad(&a, &b, &c, &d);
    }
};

// A 64 x 64 checker of two colours in eight-texel squares, with a diagonal stripe.
std::vector<uint16_t> texels16(uint16_t one, uint16_t two, uint16_t stripe) {
    // At x = 8, y = 0 the square indices 1 and 0 differ and give the first colour; at x = 3, y = 0
    // both are 0 and give the second; x = 0, y = 0 lies on the stripe, which is tested first.
    std::vector<uint16_t> out(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            out[size_t(y) * 64 + x] = (x == y || x == y + 1)        ? stripe
                                      : (((x >> 3) ^ (y >> 3)) & 1) ? one
                                                                    : two;
    return out;
}

int32_t texture(const VEXHAL_PROCS& procs, int32_t format, const void* texels,
                const uint32_t* palette = nullptr) {
    int32_t handle = procs.talloc(64, 64, format, palette != nullptr ? 3 : 0, 0);
    // With handle 0 nothing is uploaded, and the caller later passes settexture the same 0 that
    // cell starts every element with.
    if (handle != 0) procs.tupdate(handle, texels, palette);
    return handle;
}

void gouraud(Scene& s) {
    Element& e = s.cell("gouraud triangle");
    VEXHAL_VERTEX a = vertex(float(e.x0) + 4, float(e.y0) + 4, 0xFFFF0000),
                  b = vertex(float(e.x1) - 4, float(e.y0) + 10, 0xFF00FF00),
                  c = vertex(float(e.x0) + 20, float(e.y1) - 4, 0xFF0000FF);
    s.procs.drawtri(&a, &b, &c);
    Element& q = s.cell("gouraud quad");
    s.quad(q, 6, 0xFFFFFFFF, 0xFFFF8000, 0xFF0040FF, 0xFF202020);
}

void textured(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    const std::vector<uint16_t> t565 = texels16(0xF800, 0x07FF, 0xFFE0);
    const std::vector<uint16_t> t1555 = texels16(0xFC00, 0x03E0, 0x801F);  // the second colour clear
    const std::vector<uint16_t> t4444 = texels16(0xFF00, 0x80F0, 0xF00F);
    std::vector<uint8_t> t8(64 * 64);
    // Column band times 32 plus row band: x = 20, y = 40 gives 2 * 32 + 2 = 66, whose palette
    // entry is red 66, green 189, blue 462 % 256 = 206.
    for (int i = 0; i < 64 * 64; ++i) t8[size_t(i)] = uint8_t((i % 64) / 8 * 32 + (i / 64) / 16);
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 % 256);

    const int32_t handles[4] = {
        texture(p, TEXTURE_RGB_565, t565.data()), texture(p, TEXTURE_ARGB_1555, t1555.data()),
        texture(p, TEXTURE_ARGB_4444, t4444.data()), texture(p, TEXTURE_INDEX_8, t8.data(), palette.data())};
    const char* names[4] = {"texture 565", "texture 1555", "texture 4444", "texture palette"};
    for (int i = 0; i < 4; ++i) {
        Element& e = s.cell(names[i]);
        p.setstate(STATE_TRANSPARENCY, 2);
        p.setstate(STATE_ALPHATEST, 16);
        p.settexture(handles[i]);
        s.quad(e, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF);
    }
    Element& persp = s.cell("perspective, bilinear, wrapped");
    p.setstate(STATE_FILTER, 1);
    p.setstate(STATE_TEXTURECLAMP, 1);
    p.settexture(handles[0]);
    s.quad(persp, 4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2.0f, 0.5f, true);

    Element& tri = s.cell("textured triangle");
    p.settexture(handles[3]);
    VEXHAL_VERTEX a = vertex(float(tri.x0) + 4, float(tri.y0) + 4, 0xFFFFFFFF, 0, 0),
                  b = vertex(float(tri.x1) - 4, float(tri.y0) + 30, 0xFFFF8080, 1, 0.5f),
                  c = vertex(float(tri.x0) + 30, float(tri.y1) - 4, 0xFF8080FF, 0.25f, 1);
    p.drawtri(&a, &b, &c);

    // Texture times colour plus the vertex alpha, which one module does not offer: only
    // the covered area is compared.
    Element& shade3 = s.cell("texture plus vertex alpha", 255, 0.02);
    p.settexture(handles[0]);
    p.setstate(STATE_SHADE, 3);
    s.quad(shade3, 8, 0x40404040, 0x40404040, 0x40404040, 0x40404040);
}

void blending(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    for (int32_t alpha = 0; alpha < 4; ++alpha) {
        static const char* names[4] = {"blend alpha", "blend additive", "blend fade", "blend multiply"};
        Element& e = s.cell(names[alpha]);
        // The opaque base is drawn with the alpha state 0 left by cell; the smaller quad then
        // blends over it, and a 12-pixel rim of the base stays visible. The upper quad's corners
        // carry four different alphas, so a wrong blend factor shows.
        s.quad(e, 4, 0xFF2060C0, 0xFF2060C0, 0xFFC06020, 0xFFC06020);
        p.setstate(STATE_ALPHA, alpha);
        p.setstate(STATE_TRANSPARENCY, 0);
        s.quad(e, 16, 0x80FF8000, 0x40FF8000, 0xC000FF80, 0xFF00FF80);
    }
    Element& test = s.cell("alpha test");
    p.setstate(STATE_TRANSPARENCY, 2);
    p.setstate(STATE_ALPHATEST, 128);
    // Alpha climbs from 0 at the left to 255 at the right, so the reference of 128 falls near the
    // middle of the cell.
    s.quad(test, 4, 0x00FFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0x00FF0000);
}

void depth(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    Element& e = s.cell("depth-tested pair");
    p.setstate(STATE_DEPTHBUFFER, 1);
    p.setstate(STATE_DEPTHCMP, 3);
    // The near quad first: the far one must stay behind it.
    s.quad(e, 20, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 1.0f, 0.25f);
    // A copy, so that the recorded element keeps its cell. Moved by 14 with an inset of 20, the
    // far quad covers 6 to 46 of the cell in both directions, against 20 to 60 for the near one,
    // and the depth test decides the overlap of 20 to 46.
    Element far = e;
    far.x0 -= 14;
    far.y0 -= 14;
    far.x1 -= 14;
    far.y1 -= 14;
    s.quad(far, 20, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 1.0f, 0.75f);
}

void fog(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    Element& e = s.cell("fog", 12, 0.02);
    p.setstate(STATE_FOGMODE, 1);
    p.setstate(STATE_FOGCOLOUR, static_cast<intptr_t>(0xFF8080FFu));
    p.setstate(STATE_FOGDENSITY, 100);
    // Depth 1 at the left to 200 at the right.
    VEXHAL_VERTEX a = vertex(float(e.x0) + 4, float(e.y0) + 4, 0xFFFFFF00, 0, 0, 0.5f, 1.0f),
                  b = vertex(float(e.x1) - 4, float(e.y0) + 4, 0xFFFFFF00, 0, 0, 0.5f, 0.005f),
                  c = vertex(float(e.x1) - 4, float(e.y1) - 4, 0xFFFFFF00, 0, 0, 0.5f, 0.005f),
                  d = vertex(float(e.x0) + 4, float(e.y1) - 4, 0xFFFFFF00, 0, 0, 0.5f, 1.0f);
    // z is 0.5 at every corner, so only oow varies: 0.005 is 1 / 200. Scene::quad offers just 1
    // and 0.5.
    p.drawquad(&a, &b, &c, &d);
}

void lines(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    Element& e = s.cell("lines", 8, 0.02);
    for (int i = 0; i < 8; ++i) {
        const float y = float(e.y0) + 6 + 9 * float(i);
        VEXHAL_VERTEX a = vertex(float(e.x0) + 4, y, 0xFFFFFFFF), b = vertex(float(e.x1) - 4, y, 0xFFFF00FF);
        p.drawline(&a, &b);
    }
    Element& v = s.cell("vertical lines", 8, 0.02);
    for (int i = 0; i < 8; ++i) {
        const float x = float(v.x0) + 6 + 9 * float(i);
        VEXHAL_VERTEX a = vertex(x, float(v.y0) + 4, 0xFF00FFFF), b = vertex(x, float(v.y1) - 4, 0xFF00FFFF);
        p.drawline(&a, &b);
    }
}

void strips(Scene& s) {
    const VEXHAL_PROCS& p = s.procs;
    Element& e = s.cell("strip");
    std::vector<VEXHAL_VERTEX> v;
    // Integer division pairs the points: 4 and 5 both get x = 36, one at height 10 and the other
    // at 70, which makes the zigzag.
    for (int i = 0; i < 10; ++i)
        v.push_back(vertex(float(e.x0) + 4 + 8 * float(i / 2) * 2, float(e.y0) + ((i & 1) ? 70 : 10),
                           0xFF000000u | uint32_t(i * 25) << 16 | uint32_t(250 - i * 25)));
    std::vector<uint32_t> order(v.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    p.drawtristrip(int32_t(v.size()) - 2, v.data(), order.data());

    Element& f = s.cell("fan");
    std::vector<VEXHAL_VERTEX> fan{vertex(float(f.x0) + 40, float(f.y0) + 40, 0xFFFFFFFF)};
    // Seven of eight directions: with 25, -25 left out, the six triangles leave the upper right
    // quarter at the background.
    const float ring[7][2] = {{36, 0}, {25, 25}, {0, 36}, {-25, 25}, {-36, 0}, {-25, -25}, {0, -36}};
    for (int i = 0; i < 7; ++i)
        fan.push_back(vertex(float(f.x0) + 40 + ring[i][0], float(f.y0) + 40 + ring[i][1],
                             0xFF000000u | uint32_t(i * 36) << 8 | 0xC0));
    std::vector<uint32_t> around(fan.size());
    for (uint32_t i = 0; i < around.size(); ++i) around[i] = i;
    p.drawtrifan(int32_t(fan.size()) - 2, fan.data(), around.data());
}

// Widens 565 to 24 bits by repeating the top bits below, so 31 becomes 248 + 7 = 255 and 0x0841
// becomes 0x080808.
uint32_t expand(uint16_t p) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

}  // namespace

std::vector<Element> draw(const VEXHAL_PROCS& procs) {
    Scene s{procs, {}};
    procs.setstate(STATE_DITHER, 0);
    procs.setstate(STATE_CULL, 0);
    procs.setstate(STATE_BACKGROUNDCOLOUR, CLEAR);
    procs.clip(0, 0, WIDTH, HEIGHT);
    procs.clearwindow();
    gouraud(s);
    textured(s);
    blending(s);
    depth(s);
    fog(s);
    lines(s);
    strips(s);
    return s.elements;
}

std::vector<uint16_t> read(const VEXHAL_PROCS& procs) {
    std::vector<uint16_t> picture(size_t(WIDTH) * HEIGHT);
    for (int32_t y = 0; y < HEIGHT; ++y) procs.readrect(0, y, WIDTH, 1, picture.data() + size_t(y) * WIDTH);
    return picture;
}

double differing(const Element& e, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int64_t count = 0;
    for (int32_t y = e.y0; y < e.y1; ++y) {
        for (int32_t x = e.x0; x < e.x1; ++x) {
            const size_t at = size_t(y) * WIDTH + x;
            uint32_t ca = expand(a[at]), cb = expand(b[at]);
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int((ca >> shift) & 0xFF) - int((cb >> shift) & 0xFF)));
            // Covered against uncovered always counts, whatever the allowance.
            bool coverage = (a[at] == BACKGROUND) != (b[at] == BACKGROUND);
            // A difference equal to the allowance still passes. With an allowance of 255 the first
            // test can't be true and coverage alone counts.
            count += worst > e.channel || coverage;
        }
    }
    // A share of 0.01 in a cell of 6400 pixels amounts to 64 pixels.
    return double(count) / double((e.x1 - e.x0) * (e.y1 - e.y0));
}

// Tells a blank cell from a drawn one, which differing can't: two blank pictures give 0 there. A
// pixel drawn in exactly the clear colour counts as not drawn.
int32_t drawn(const Element& e, const std::vector<uint16_t>& picture) {
    int32_t count = 0;
    for (int32_t y = e.y0; y < e.y1; ++y)
        for (int32_t x = e.x0; x < e.x1; ++x) count += picture[size_t(y) * WIDTH + x] != BACKGROUND;
    return count;
}

}  // namespace refscene
