// Text layout into textured quads, meshes, extents and the drawing of quad sets through
// the font's driver; the shared index list and the default font.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tolm/cmn/abort.h"
#include "tolm/patch2/cmn/font.h"

FONT* FONT_default;

namespace {

uint32_t* indexlist;
int32_t indexcount;
// The driver that allocated indexlist, remembered so that the list goes back to it even after
// FONT_setdriver.
const FONT_DRIVER* indexdriver;
bool cacheselect;
void* selected;

// Makes the list hold at least needed entries, each equal to its own position, since quads are
// stored as consecutive vertices. It starts at 400 and then at least doubles: a need of 500 gives
// 800. The old list is freed only once the new one exists, so a failed allocation leaves it
// usable.
bool growindices(int32_t needed) {
    if (indexlist != nullptr && needed <= indexcount) return true;
    int32_t count = std::max(indexlist != nullptr ? 2 * indexcount : 400, needed);
    auto* list = static_cast<uint32_t*>(FONT_driver->alloc(count * static_cast<int32_t>(sizeof(uint32_t))));
    if (list == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) list[i] = static_cast<uint32_t>(i);
    if (indexlist != nullptr) indexdriver->free(indexlist);
    indexlist = list;
    indexcount = count;
    indexdriver = FONT_driver;
    return true;
}

// Characters in a string as the font reads it (the most glyphs it can give).
int32_t countchars(const FONT* font, const char* text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t n = 0;
    while (font->reader(&p) != 0) ++n;
    return n;
}

// Gives the code of the other case, or 0 for a character without one; 0xD7 and 0xF7 fall between
// the letter ranges and are left out. layout uses it to show 'A' when the font lacks 'a'.
uint32_t swapcase(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) return c + 0x20;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) return c - 0x20;
    return 0;
}

int32_t kernadjust(const FONT* font, uint32_t first, uint32_t second) {
    int32_t lo = 0, hi = font->kerncount - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const FONT_KERN& k = font->kerning[mid];
        if (k.second == second && k.first == first) return k.adjust;
        bool less = k.second != second ? k.second < second : k.first < first;
        if (less)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // A pair missing from the table needs no adjustment.
    return 0;
}

// Cuts a quad to the font's clip rectangle; false when nothing of it is left.
bool clipquad(const FONT* font, VEXHAL_VERTEX* v, float du, float dv) {
    float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    if (x0 >= font->clipx0 && x1 <= font->clipx1 && y0 >= font->clipy0 && y1 <= font->clipy1) return true;
    // A quad that merely touches the clip edge counts as outside.
    if (x1 <= font->clipx0 || x0 >= font->clipx1 || y1 <= font->clipy0 || y0 >= font->clipy1) return false;
    for (int i = 0; i < 4; ++i) {
        float x = std::clamp(v[i].x, font->clipx0, font->clipx1);
        float y = std::clamp(v[i].y, font->clipy0, font->clipy1);
        // Texture coordinates move with the corner so that the glyph is cut, not squeezed. At one
        // texel a pixel, a left edge moved from x 10 to 13 takes its u from 0 to 3.
        v[i].u += (x - v[i].x) * du;
        v[i].v += (y - v[i].y) * dv;
        v[i].x = x;
        v[i].y = y;
    }
    return true;
}

// Four vertices of a glyph's quad at the pen; false when clipped away.
bool makequad(const FONT* font, const FONT_GLYPH& g, float penx, float y, VEXHAL_VERTEX* v) {
    const float w = g.width * font->xscale, h = g.height * font->yscale;
    const float dx = g.xoffset * font->xscale, dy = g.yoffset * font->yscale;
    // The distance from the glyph's top down to the baseline, about which the slant turns. With
    // ascent 10, yoffset 2, height 10 and no scaling it is 8, so a slant of 0.25 moves the top 2
    // to the right and the bottom 0.5 to the left.
    const float a = static_cast<float>(font->ascent) * font->yscale - dy;
    const float top = y + font->yoffset + dy, bottom = top + h;
    const float tl = penx + font->xoffset + font->slant * a + dx;
    const float bl = penx + font->xoffset - font->slant * (h - a) + dx;
    const float u0 = g.cellx + font->uoffset, u1 = g.cellx + g.width + font->uoffset;
    const float v0 = g.celly + font->voffset, v1 = g.celly + g.height + font->voffset;
    const float xs[4] = {tl, tl + w, bl + w, bl}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // Corners run top left, top right, bottom right, bottom left, which is also the order of
    // colour states 13 to 16.
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], font->z, font->oow, font->corners[i], 0, us[i], vs[i]};
    if (!(font->attributes & 2)) return true;
    return clipquad(font, v, w > 0.0f ? (u1 - u0) / w : 0.0f, h > 0.0f ? (v1 - v0) / h : 0.0f);
}

struct Layout {
    int32_t count;  // vertices
    float penx;
    float minpenx;
};

// Lays the text out into out (room for 4 vertices a character).
Layout layout(const FONT* font, float x, float y, const char* text, VEXHAL_VERTEX* out) {
    Layout result{0, x + font->xorigin * font->xscale, 10000.0f};
    FONT_GLYPH space;
    const float spaceadvance = FONT_glyph(font, 32, &space) ? space.advance : 0.0f;
    float pen = result.penx;
    uint32_t previous = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // The step runs on continue as well, so a character without a glyph still becomes the previous
    // one for kerning.
    for (uint32_t c; (c = font->reader(&p)) != 0; previous = c) {
        if (c > 32) {
            FONT_GLYPH g;
            if (!FONT_glyph(font, c, &g) && !(swapcase(c) && FONT_glyph(font, swapcase(c), &g))) continue;
            if ((font->attributes & 4) && font->kerning != nullptr)
                pen += static_cast<float>(kernadjust(font, previous, c)) * font->xscale;
            if (makequad(font, g, pen, y, out + result.count)) result.count += 4;
            pen += g.advance * font->xscale;
            continue;
        }
        // Recorded before the pen moves, so that FONT_extent can count blanks at the start of a
        // line.
        result.minpenx = std::min(result.minpenx, pen);
        if (c == 10) {
            pen = std::nearbyint(x);
            y += static_cast<float>(font->lineheight) * font->yscale;
        } else if (c == 9 && font->tabcount > 0) {
            // Moves to the first stop strictly beyond the pen: with stops 16, 32 and 64, a pen at
            // 32 goes to 64. Past the last stop the pen stays put. A font without stops treats a
            // tab as a space.
            for (int32_t i = 0; i < font->tabcount; ++i) {
                if (static_cast<float>(font->tabs[i]) > pen) {
                    pen = static_cast<float>(font->tabs[i]);
                    break;
                }
            }
        } else {
            pen += spaceadvance * font->xscale;
        }
    }
    result.penx = pen;
    return result;
}

void drawquads(FONT* font, const VEXHAL_VERTEX* vertices, int32_t count) {
    if (count == 0) return;
    // If an upload fails on an existing texture, drawing goes on with it, and changed stays set so
    // the next draw tries again. Without a texture nothing is drawn.
    if (font->changed || font->texture == nullptr) FONT_tupdate(font);
    if (font->texture == nullptr || !growindices(count)) return;
    // The select call is skipped only while caching is on and this texture was the last one
    // selected here.
    if (!cacheselect || selected != font->texture) font->driver->select(font->texture);
    selected = font->texture;
    font->driver->draw(count / 4, vertices, indexlist);
}

}  // namespace

int32_t FONT_indexcount() { return indexcount; }

// A second call does nothing while the default font exists. A failed index allocation is not
// final, as drawquads asks again.
void FONT_init() {
    if (FONT_default != nullptr) return;
    growindices(400);
    size_t bytes = 0;
    const uint8_t* image = FONT_defaultimage(&bytes);
    FONT_default = FONT_createsized(image, bytes);
}

void FONT_shutdown() {
    FONT_destroy(FONT_default);
    FONT_default = nullptr;
    if (indexlist != nullptr) indexdriver->free(indexlist);
    indexlist = nullptr;
    indexcount = 0;
    selected = nullptr;
}

int32_t FONT_tupdate(FONT* font) {
    if (font->texture == nullptr) {
        font->texture = FONT_driver->talloc(font->sheetwidth, font->sheetheight);
        // Set together with the texture, so that later uploads, draws and the release go to the
        // driver that made it.
        font->driver = FONT_driver;
        if (font->texture == nullptr) {
            font->changed = 1;
            return 0;
        }
    }
    FONT_makeshades(font);
    int32_t ok = font->driver->tupdate(font->texture, font->sheet, font->shades);
    font->changed = ok ? 0 : 1;
    return ok;
}

void FONT_tfree(FONT* font) {
    if (font->texture == nullptr) return;
    // Forgets the selection, since a later texture could get the same address and would then
    // wrongly skip its select call.
    if (selected == font->texture) selected = nullptr;
    font->driver->tfree(font->texture);
    font->texture = nullptr;
    font->changed = 1;
}

void FONT_cacheselect() { cacheselect = true; }
void FONT_nocacheselect() {
    cacheselect = false;
    selected = nullptr;
}

void FONT_drawstring(FONT* font, float x, float y, const char* text) {
    if (font == nullptr || text == nullptr) return;
    // countchars gives an upper bound, as each character yields at most one quad; layout itself
    // does not check for room.
    std::vector<VEXHAL_VERTEX> vertices(static_cast<size_t>(countchars(font, text)) * 4);
    Layout l = layout(font, x, y, text, vertices.data());
    drawquads(font, vertices.data(), l.count);
}

// Formatted text is cut to 511 bytes.
void FONT_printf(FONT* font, float x, float y, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FONT_drawstring(font, x, y, text);
}

// Lays the text out once for repeated drawing. Position, scale, slant, corner colours and clipping
// are fixed in the vertices now; later ramp changes still show, because they act on the texture.
// The mesh keeps the font pointer, so the font must outlive it. An empty string gives a mesh with
// no vertices, not null.
FONTMESH* FONT_makemesh(FONT* font, float x, float y, const char* text) {
    if (font == nullptr || text == nullptr) return nullptr;
    const int32_t chars = countchars(font, text);
    auto* mesh = static_cast<FONTMESH*>(FONT_driver->alloc(sizeof(FONTMESH)));
    if (mesh == nullptr) return nullptr;
    std::memset(mesh, 0, sizeof *mesh);
    mesh->vertices = static_cast<VEXHAL_VERTEX*>(
        FONT_driver->alloc(std::max(chars, 1) * 4 * static_cast<int32_t>(sizeof(VEXHAL_VERTEX))));
    if (mesh->vertices == nullptr) {
        FONT_driver->free(mesh);
        return nullptr;
    }
    Layout l = layout(font, x, y, text, mesh->vertices);
    mesh->font = font;
    mesh->count = l.count;
    mesh->x = x;
    mesh->y = y;
    mesh->z = font->z;
    mesh->penx = l.penx;
    mesh->minpenx = l.minpenx;
    return mesh;
}

void FONT_movemesh(FONTMESH* mesh, float x, float y, float z) {
    if (mesh == nullptr) {
        SYS_ABORT("FONT_movemesh - NULL mesh\n");
        return;
    }
    // The target is absolute, so vertices move by the difference from the stored position. Quads
    // cut by the clip rectangle stay cut as they were.
    const float dx = x - mesh->x, dy = y - mesh->y, dz = z - mesh->z;
    for (int32_t i = 0; i < mesh->count; ++i) {
        mesh->vertices[i].x += dx;
        mesh->vertices[i].y += dy;
        mesh->vertices[i].z += dz;
    }
    mesh->x = x;
    mesh->y = y;
    mesh->z = z;
}

void FONT_drawmesh(FONTMESH* mesh) {
    if (mesh == nullptr) {
        SYS_ABORT("FONT_drawmesh - NULL mesh\n");
        return;
    }
    // The driver may change the vertices it is given (texture coordinates).
    std::vector<VEXHAL_VERTEX> copy(mesh->vertices, mesh->vertices + mesh->count);
    drawquads(mesh->font, copy.data(), mesh->count);
}

void FONT_freemesh(FONTMESH* mesh) {
    if (mesh == nullptr) {
        SYS_ABORT("FONT_freemesh - NULL mesh\n");
        return;
    }
    FONT_driver->free(mesh->vertices);
    FONT_driver->free(mesh);
}

void FONT_extent(FONT* font, const char* text, float* x, float* y, float* width, float* height) {
    float x0 = 10000.0f, y0 = 10000.0f, x1 = -10000.0f, y1 = -10000.0f;
    if (font != nullptr && text != nullptr && text[0] != 0) {
        // Clipping is switched off for the measurement, or hidden glyphs would shrink the result,
        // and put back afterwards.
        const uint32_t clip = font->attributes & 2;
        font->attributes &= ~2u;
        std::vector<VEXHAL_VERTEX> vertices(static_cast<size_t>(countchars(font, text)) * 4);
        Layout l = layout(font, 0.0f, 0.0f, text, vertices.data());
        font->attributes |= clip;
        // Starting from pen positions lets blanks count. A glyph reaching x 9 with the pen at 10,
        // then a space of advance 4, ends at 14, not 9.
        x0 = l.minpenx;
        x1 = l.penx;
        for (int32_t i = 0; i < l.count; ++i) {
            x0 = std::min(x0, vertices[i].x);
            x1 = std::max(x1, vertices[i].x);
            y0 = std::min(y0, vertices[i].y);
            y1 = std::max(y1, vertices[i].y);
        }
    }
    // A limit still at its starting value means nothing was measured, and all four results are
    // then 0. Text of blanks alone ends here too, since only vertices set y0 and y1.
    const bool empty = x0 == 10000.0f || y0 == 10000.0f || x1 == -10000.0f || y1 == -10000.0f;
    if (x != nullptr) *x = empty ? 0.0f : x0;
    if (y != nullptr) *y = empty ? 0.0f : y0;
    if (width != nullptr) *width = empty ? 0.0f : x1 - x0;
    if (height != nullptr) *height = empty ? 0.0f : y1 - y0;
}
