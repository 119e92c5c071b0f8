/*
 * Keeps each texture's texels in main memory and lends module texture handles to the ones being
 * drawn. A request is mapped by choose to a format the bound module lists, then by findtype to an
 * entry of the shared table in dtex, and DTEX_update converts the caller's texels into that stored
 * form. DTEX_layoutslots must run after the textures exist: it obtains the handles, and until then
 * DTEX_upload returns 0. Later a texture without a handle takes that of the least recently used
 * one of its type, and stale texels are sent again on the way. DTEX_flush drops the handles but
 * keeps the texels, while DTEX_reset also frees the pool and so ends the life of each DTEX
 * pointer.
 */
#include "tolm/patch2/pc/dyntexture.h"

#include <cstdlib>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t NOTEXTURE = 16;  // 0..16 are module values, not textures
constexpr int32_t LISTMAX = 13;    // a preference list with its end mark

// One instance holds the whole state. It has static storage, so it starts zeroed: no pool, no
// types, and the manager disabled until DTEX_enable.
struct Manager {
    void* pool;
    size_t poolsize;
    int32_t heap;
    // DTEX::type is an index into this array, so entries keep their place until DTEX_reset clears
    // them all.
    DTEX_TYPE types[DTEX_MAXTYPES];
    int32_t typecount;
    int32_t texturecount;
    // Set at the end of DTEX_layoutslots, even when memory ran out, and cleared by DTEX_flush.
    // DTEX_upload refuses to work while it is 0.
    int32_t layoutdone;
    // Counts calls of DTEX_reset and is not cleared by it, so a holder of a DTEX pointer can
    // compare it with a saved value to learn that the pointer is dead.
    int32_t generation;
    const VEXHAL_ABOUT* about;
    const VEXHAL_ABOUT* (*aboutsource)();
    DTEX_NOTIFY notify;
    bool enabled;
};
Manager dtex;

// Textures handed out by the stand-in for talloc: handle = 17 + index.
constexpr int32_t WRAPPED = 4096;
// A null entry is a free handle. DTEX_destroy and DTEX_reset clear entries, so a handle cannot
// lead to a freed record.
DTEX* wrapped[WRAPPED];

// Indexed by format. DTEX_update divides by the entry of the stored format, so that entry must not
// be 0.
constexpr int32_t TEXELBYTES[TEXTURE_FORMATS] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2, 2};
// Channel bits (alpha only is asked) of each format and palette type.
constexpr int32_t FORMATALPHA[TEXTURE_FORMATS] = {0, 0, 0, 1, 0, 0, 8, 4, 4, 8, 0, 0, 0};
// Indexed by palette type, with 0 for those that carry no alpha; cost only tests for zero.
constexpr int32_t PALETTEALPHA[7] = {0, 0, 0, 0, 8, 4, 1};

// Row = requested format, entries = acceptable stored formats, best first, and the place in the
// row is the cost. Unfilled places are 0 and end the row. The table is writable because
// DTEX_setpreference and DTEX_preferindexed change it, and their changes outlive DTEX_reset.
int32_t formatprefs[TEXTURE_FORMATS][LISTMAX] = {
    {},
    {1, 2, 7, 6, 3, 4, 11, 5},
    {2, 7, 6, 3, 4, 11, 5},
    {3, 7, 6, 11, 4, 5},
    {4, 11, 3, 5, 7, 6},
    {5, 4, 11, 3, 7, 6},
    {6, 7, 3, 5, 4, 11},
    {7, 6, 3, 4, 11, 5},
    {8, 7, 6, 3, 4, 11, 5},
    {9, 7, 6, 3, 4, 11, 5},
    {},
    {11, 3, 4, 5, 7, 6},
    {12, 4, 11, 3, 5, 7, 6},
};
// Rows of palette types work the same way, but a full row has six entries and no end mark, so
// position must be given the length 6.
constexpr int32_t PALETTEPREFS[7][6] = {
    {},
    {1, 2, 6, 3, 5, 4},
    {2, 1, 6, 3, 5, 4},
    {3, 4, 2, 1, 6, 5},
    {4, 5, 6, 3, 2, 1},
    {5, 4, 6, 2, 1, 3},
    {6, 5, 4, 1, 2, 3},
};

// These formats are meaningless without a palette type, so choose pairs them with one and gives
// all others palette type 0.
bool indexed(int32_t format) {
    return format == TEXTURE_INDEX_4 || format == TEXTURE_INDEX_8 || format == TEXTURE_ALPHAINDEX_88;
}
// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero and negative
// values are refused first.
bool poweroftwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
int32_t formatalpha(int32_t f) { return f >= 0 && f < TEXTURE_FORMATS ? FORMATALPHA[f] : 0; }
int32_t palettealpha(int32_t c) { return c >= 0 && c < 7 ? PALETTEALPHA[c] : 0; }

// ---- The module's entries, quiet while none is bound ----

// The about record lives in the bound module: when that module is closed or another is bound,
// the kept record goes with it.
const VEXHAL_ABOUT* about() {
    // The entry's address tells one bound module from another. A change drops the cached record,
    // and with no module bound the result is null.
    if (dtex.aboutsource != VEXHAL_procs.about) {
        dtex.aboutsource = VEXHAL_procs.about;
        dtex.about = nullptr;
    }
    // A null answer is not remembered, so the module is asked again on the next call.
    if (dtex.about == nullptr && dtex.aboutsource != nullptr) dtex.about = dtex.aboutsource();
    return dtex.about;
}
int32_t talloc(int32_t width, int32_t format, int32_t palettetype, uint32_t key) {
    // Textures are square, so the width serves as height too. Without a bound entry the result is
    // 0, which firstupload takes as memory being full.
    return VEXHAL_procs.talloc ? VEXHAL_procs.talloc(width, width, format, palettetype, key) : 0;
}
void tupdate(const DTEX* t) {
    // The palette goes along only once DTEX_update has filled it; before that the module gets
    // null. The handle must already be set.
    if (VEXHAL_procs.tupdate)
        VEXHAL_procs.tupdate(static_cast<int32_t>(t->handle), t->texels,
                             t->flags & DTEX_HASCLUT ? t->palette : nullptr);
}
// Without a module the selection is dropped quietly and 0 returned.
int32_t select(int32_t handle) { return VEXHAL_procs.settexture ? VEXHAL_procs.settexture(handle) : 0; }

// ---- Format choice ----

int32_t position(const int32_t* list, int32_t length, int32_t value) {
    for (int32_t i = 0; i < length && list[i] != 0; ++i)
        if (list[i] == value) return i;
    // A row holds at most 12 formats, so a listed value costs 0 to 11 and one that is missing
    // always costs more.
    return 20;
}

// The price of storing request F with palette type P as f with c; the lowest wins. Place in the
// preference rows, lost alpha and non-native support add up, each miss weighing 20.
int32_t cost(const VEXHAL_ABOUT* a, int32_t F, int32_t P, bool alphaneeded, int32_t f, int32_t c) {
    // Refused are an indexed request without a palette type, an indexed store without one, and
    // direct colour stored as indices. The other sums reach at most 120, so 10000 ranks behind
    // every usable pair.
    if ((indexed(F) && P == 0) || (indexed(F) && indexed(f) && c == 0) || (!indexed(F) && indexed(f)))
        return 10000;
    int32_t entry = a->formatlist[f];
    int32_t total = F > 0 && F < TEXTURE_FORMATS ? position(formatprefs[F], LISTMAX, f) : 20;
    // Only a request whose format has alpha can lose it, either to a format without alpha or to
    // one the module marks as poor at it.
    if (formatalpha(F) && alphaneeded && (formatalpha(f) == 0 || (entry & VEXHAL_POORALPHA))) total += 20;
    if (!(entry & VEXHAL_NATIVE)) total += 20;
    // Turning indices into direct colours costs 10 extra. A native format in second place then
    // costs 1 + 10 = 11, while the exact indexed format and palette type, both native, cost 0.
    if (!indexed(f)) return total + (indexed(F) ? 10 : 0);
    // From here both formats are indexed and both palette types are non-zero, since the first test
    // returned for the rest.
    int32_t centry = a->palettelist[c];
    total += P > 0 && P < 7 ? position(PALETTEPREFS[P], 6, c) : 20;
    if (palettealpha(P) && alphaneeded && (palettealpha(c) == 0 || (centry & VEXHAL_POORALPHA))) total += 20;
    if (!(centry & VEXHAL_NATIVE)) total += 20;
    return total;
}

// The stored format and palette type for a requested pair; without a module's list
// the request stands.
void choose(int32_t F, int32_t P, int32_t* format, int32_t* palettetype) {
    // Bit 0x100 in either value waives the demand for alpha. It is read before the 0xF00 bits are
    // stripped, so 0x104 becomes 4 with alphaneeded false.
    bool alphaneeded = !((F | P) & 0x100);
    F &= ~0xF00;
    P &= ~0xF00;
    *format = F;
    *palettetype = indexed(F) ? P : 0;
    const VEXHAL_ABOUT* a = about();
    if (a == nullptr || a->formatlist == nullptr) return;
    int32_t best = 0x7FFFFFFF;
    // The module's lists are read from index 1 up to and including the count. The second bound
    // keeps f inside this file's own tables if the module lists more formats.
    for (int32_t f = 1; f <= a->formatcount && f < TEXTURE_FORMATS; ++f) {
        if (a->formatlist[f] == 0) continue;
        // A direct format runs the inner loop once with c = 0. An indexed one starts at 1, so
        // without a palette list it is not tried at all.
        int32_t last = indexed(f) && a->palettelist ? a->palettecount : 0;
        for (int32_t c = indexed(f) ? 1 : 0; c <= last; ++c) {
            if (indexed(f) && a->palettelist[c] == 0) continue;
            int32_t k = cost(a, F, P, alphaneeded, f, c);
            // The strict comparison lets the first of equal costs stand: the lower format, then
            // the lower palette type.
            if (k < best) {
                best = k;
                *format = f;
                *palettetype = c;
            }
        }
    }
}

// The low byte of key is the number of smaller levels, each a quarter of the one before. Width 64
// at 2 bytes with 2 levels gives 8192 + 2048 + 512 = 10752.
int32_t texturebytes(int32_t format, int32_t width, uint32_t key) {
    int32_t level = TEXELBYTES[format] * width * width;
    int32_t total = level;
    for (uint32_t mip = key & 0xFF; mip > 0; --mip) {
        level /= 4;
        total += level;
    }
    return total;
}

// The type of a stored kind, made when new. More than the table holds ends the program.
int32_t findtype(int32_t width, int32_t format, int32_t palettetype, uint32_t key) {
    for (int32_t t = 0; t < dtex.typecount; ++t) {
        const DTEX_TYPE& type = dtex.types[t];
        // The whole key must match, so textures that differ only in level count or texture unit
        // get separate types and never share slots.
        if (type.width == width && type.format == format && type.palettetype == palettetype &&
            type.key == key)
            return t;
    }
    if (dtex.typecount == DTEX_MAXTYPES) {
        PRINT_printf(PRINT_GRAPHICS,
                     "[DTEXTURE] dtexture.c Error too many different texture types used\n Try using more "
                     "textures of the same width/mipmap levels/ pixel format\n");
        std::exit(-1);
    }
    DTEX_TYPE& type = dtex.types[dtex.typecount];
    // Clearing gives empty lists and zero reservations. The entry stays until DTEX_reset, even
    // after its last texture is destroyed.
    type = {};
    type.key = key;
    type.format = format;
    type.palettetype = palettetype;
    type.width = width;
    type.bytes = texturebytes(format, width, key);
    return dtex.typecount++;
}

// The type byte of the SHAPE header for a stored format. The 1555 and 555 formats share one code,
// so the header alone does not tell whether the top bit means alpha.
uint8_t shapetype(int32_t format) {
    switch (format) {
    case TEXTURE_INDEX_4: return 0x7A;
    case TEXTURE_INDEX_8: return 0x7B;
    case TEXTURE_ARGB_1555:
    case TEXTURE_RGB_555: return 0x7E;
    case TEXTURE_RGB_565: return 0x78;
    case TEXTURE_RGB_888: return 0x7F;
    case TEXTURE_ARGB_8888: return 0x7D;
    case TEXTURE_ARGB_4444: return 0x6D;
    case TEXTURE_ALPHAINTENSITY_44: return 0x6C;
    case TEXTURE_ALPHAINDEX_88: return 0x6B;
    default: return 0x2A;
    }
}

// ---- Residency list ----

void unlink(DTEX_TYPE& type, DTEX* t) {
    // The ends of the list move only if t really is that end. A texture that is on no list, with
    // both links null, therefore passes through without harm to the others.
    if (t->older)
        t->older->newer = t->newer;
    else if (type.leastrecent == t)
        type.leastrecent = t->newer;
    if (t->newer)
        t->newer->older = t->older;
    else if (type.mostrecent == t)
        type.mostrecent = t->older;
    t->older = t->newer = nullptr;
}

// The texture must not be on the list already: its links are overwritten, so callers unlink it
// first or know that it had no slot.
void makenewest(DTEX_TYPE& type, DTEX* t) {
    t->older = type.mostrecent;
    t->newer = nullptr;
    if (type.mostrecent)
        type.mostrecent->newer = t;
    else
        type.leastrecent = t;
    type.mostrecent = t;
}

// The mirror of makenewest, with the same precondition. The texture put here is the next to lose
// its slot.
void makeoldest(DTEX_TYPE& type, DTEX* t) {
    t->newer = type.leastrecent;
    t->older = nullptr;
    if (type.leastrecent)
        type.leastrecent->older = t;
    else
        type.mostrecent = t;
    type.leastrecent = t;
}

// The name points into the texture's record and fills up to 8 characters without a terminator, so
// a receiver must bound its reading. The format still has the request's flag bits.
DTEX_NOTICE notice(const DTEX* t) { return {t->block->width, t->format, t->name}; }

void notify(const DTEX* taking, const DTEX* losing) {
    if (dtex.notify == nullptr) return;
    // The notices are locals, so the routine must copy what it wants to keep. A null second
    // argument means that a new slot was taken from nobody.
    DTEX_NOTICE a = notice(taking), b = losing ? notice(losing) : DTEX_NOTICE{};
    dtex.notify(&a, losing ? &b : nullptr);
}

// A slot of its own for a texture during the layout; false when memory is full.
bool firstupload(DTEX* t) {
    DTEX_TYPE& type = dtex.types[t->type];
    if (t->handle != 0) {
        SYS_ABORT("[DTEX] Error - trying to upload a texture thats already uploaded.\n Texture %.8s.\n",
                  t->name);
        return true;
    }
    int32_t handle = talloc(type.width, type.format, type.palettetype, type.key);
    if (handle == 0) return false;
    // The handle is stored before the texels are sent because tupdate reads it from the record.
    t->handle = static_cast<uint32_t>(handle);
    notify(t, nullptr);
    tupdate(t);
    t->flags = (t->flags | DTEX_CURRENT) & ~DTEX_CHANGED;
    // Each new upload becomes the newest, so among textures never drawn since the layout, the one
    // uploaded first is the first to lose its slot.
    makenewest(type, t);
    return true;
}

// ---- Texel conversion the general converter does not cover ----

void fallback(const DTEX* t, int32_t from, int32_t to, const void* texels, const void* palette,
              int32_t count) {
    // The branches exclude each other, and a pair that none of them matches leaves the stored
    // texels as they were.
    const auto* s8 = static_cast<const uint8_t*>(texels);
    auto* d8 = static_cast<uint8_t*>(t->texels);
    // Words are put together from bytes, low byte first, so source and target need no alignment.
    auto word = [&](int32_t i) { return static_cast<uint32_t>(s8[2 * i] | s8[2 * i + 1] << 8); };
    auto put = [&](int32_t i, uint32_t v) {
        d8[2 * i] = static_cast<uint8_t>(v);
        d8[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    };
    if (from == TEXTURE_RGB_565 && to == TEXTURE_RGB_555) {
        // The shift moves red and the upper five green bits into place, the mask drops what slid
        // into blue, and blue is taken again from the source. The top bit is always set: pure red
        // 0xF800 becomes 0xFC00.
        for (int32_t i = 0; i < count; ++i) put(i, (word(i) >> 1 & 0xFFE0) | (word(i) & 0x1F) | 0x8000);
    } else if (from == TEXTURE_RGB_555 && to == TEXTURE_RGB_565) {
        for (int32_t i = 0; i < count; ++i) put(i, (word(i) << 1 & 0xFFE0) | (word(i) & 0x1F));
    } else if (from == TEXTURE_INDEX_8 && (to == TEXTURE_RGB_555 || to == TEXTURE_RGB_565)) {
        const auto* pal = static_cast<const uint8_t*>(palette);  // ARGB words: blue, green, red, alpha
        for (int32_t i = 0; i < count; ++i) {
            // Without a palette the index itself serves as a grey level.
            uint32_t r = s8[i], g = s8[i], b = s8[i];
            if (pal) {
                b = pal[4 * s8[i]];
                g = pal[4 * s8[i] + 1];
                r = pal[4 * s8[i] + 2];
            }
            // Low bits are cut off, and 565 keeps one more of green. Red 255, green 128, blue 8
            // gives 0xFE01 as 555 with the top bit set and 0xFC01 as 565.
            put(i, to == TEXTURE_RGB_555 ? 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                                         : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        }
    } else if (from == TEXTURE_ARGB_1555 && to == TEXTURE_ARGB_4444) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t p = word(i);
            // The single alpha bit becomes 0 or 15, and each five-bit channel loses its lowest
            // bit: opaque red 0xFC00 becomes 0xFF00.
            put(i, (p & 0x8000 ? 0xF000 : 0) | (p >> 11 & 0xF) << 8 | (p >> 6 & 0xF) << 4 | (p >> 1 & 0xF));
        }
    } else if (from == TEXTURE_ALPHAINTENSITY_44 && to == TEXTURE_ARGB_4444) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t a = s8[i] >> 4, v = s8[i] & 0xF;
            // The intensity is repeated in all three colour channels: 0xA7 becomes 0xA777.
            put(i, a << 12 | v << 8 | v << 4 | v);
        }
    } else if (from == to && (t->palettetype & ~0xF00) == dtex.types[t->type].palettetype) {
        // A plain copy is right only if the palette type agrees as well, because the palette words
        // are copied unconverted. 1024 bytes are 256 words.
        std::memcpy(t->texels, texels, static_cast<size_t>(count) * TEXELBYTES[to]);
        if (palette && t->palette) std::memcpy(t->palette, palette, 1024);
    }
}

bool converterhandles(int32_t from, int32_t to) {
    // A negative index means that the general converter has no entry for the format. TEX_565 is
    // let through as a source whatever its index, but not as a target.
    return (TEXTURE_convertindex(from) >= 0 || from == TEXTURE_TEX_565) && TEXTURE_convertindex(to) >= 0;
}

}  // namespace

int32_t DTEX_init(int32_t bytes) {
    // A second call starts over: textures of the old pool are gone even if the new size is refused
    // or cannot be had.
    if (dtex.pool != nullptr) DTEX_reset();
    if (bytes <= 0) return 0;
    size_t size = static_cast<size_t>(bytes);
    // The size is passed by address, and the value it holds afterwards is the one the heap is
    // built with.
    void* pool = MEM_pagealloc(&size);
    if (pool == nullptr) return 0;
    int32_t heap = MEM_newheapid();
    if (heap >= MEM_MAXHEAPS || !MEM_createheap(heap, "DTEX", pool, size, 8, 8, 0, 0, 0, 1)) {
        MEM_pagefree(pool);
        return 0;
    }
    // The manager's fields are filled only after both steps succeeded, so a failed call leaves the
    // pool null and DTEX_create will try again.
    dtex.pool = pool;
    dtex.poolsize = size;
    dtex.heap = heap;
    return 1;
}

int32_t DTEX_initdefault() {
    // Tries 12582912 bytes and goes down by 262144 at a time. The limit is tested after the
    // attempt, so 524288 is still tried, as the 47th and last size.
    for (int32_t size = DTEX_DEFAULTPOOL;; size -= DTEX_POOLSTEP) {
        if (DTEX_init(size)) return 1;
        if (size <= DTEX_MINPOOL) return 0;
    }
}

DTEX* DTEX_create(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t key,
                  const char* name) {
    // Only squares with a power-of-two side are managed; the type table and texturebytes know a
    // width alone.
    if (width != height || !poweroftwo(width)) return nullptr;
    // The first texture builds the default pool if DTEX_init was not called before.
    if (dtex.pool == nullptr && !DTEX_initdefault()) return nullptr;
    int32_t stored, storedpalette;
    choose(format, palettetype, &stored, &storedpalette);
    int32_t t = findtype(width, stored, storedpalette, key);
    DTEX_TYPE& type = dtex.types[t];
    uint32_t heap = static_cast<uint32_t>(dtex.heap);
    auto* texture = static_cast<DTEX*>(MEM_alloc(name, sizeof(DTEX), heap | MEM_TOP));
    auto* block = static_cast<SHAPE*>(MEM_alloc(name, type.bytes + 19, heap));
    uint32_t* palette = nullptr;
    // Other stored formats need no palette of their own, since the caller's palette is used up
    // during conversion.
    bool wantpalette = stored == TEXTURE_INDEX_4 || stored == TEXTURE_INDEX_8;
    if (wantpalette) palette = static_cast<uint32_t*>(MEM_alloc(name, 1024, heap));
    // The three allocations are judged together, and those that succeeded are given back. No list
    // or count has been touched yet.
    if (texture == nullptr || block == nullptr || (wantpalette && palette == nullptr)) {
        if (texture != nullptr) MEM_free(texture);
        if (block != nullptr) MEM_free(block);
        if (palette != nullptr) MEM_free(palette);
        return nullptr;
    }
    // Zero means no slot, no links and no flags, and it also terminates a short name.
    std::memset(texture, 0, sizeof *texture);
    std::memset(block, 0, sizeof *block);
    block->type = shapetype(stored);
    block->width = block->height = static_cast<uint16_t>(width);
    // The low four bits of the level count go to the top of the word: 3 levels give 0x30000000.
    block->position = (key & 0xF) << 28;
    if (palette) std::memset(palette, 0, 1024);
    texture->type = t;
    texture->block = block;
    // The texels follow the header in the same allocation, so freeing the block frees both.
    texture->texels = block + 1;
    texture->palette = palette;
    texture->number = type.textures;
    // The request is kept with its flag bits; DTEX_update strips them before converting.
    texture->format = format;
    texture->palettetype = palettetype;
    const VEXHAL_ABOUT* a = about();
    if (a && (a->flags & VEXHAL_GLOBALCLUT)) texture->flags |= DTEX_GLOBALCLUT;
    // At most 8 characters are copied. A full name has no terminator, which is why it is printed
    // with %.8s.
    if (name) std::memcpy(texture->name, name, strnlen(name, sizeof texture->name));
    texture->next = type.list;
    // The new texture heads the type's list but is not on the residency list until it gets a
    // handle.
    type.list = texture;
    ++type.textures;
    ++dtex.texturecount;
    return texture;
}

void DTEX_update(DTEX* t, const void* texels, const void* palette) {
    if (t == nullptr) return;
    const DTEX_TYPE& type = dtex.types[t->type];
    // Null texels skip the conversion and only mark the texture as changed, which suits a caller
    // that wrote into the stored texels directly.
    if (texels != nullptr) {
        int32_t from = t->format & ~0xF00, to = type.format;
        // The count covers the smaller levels too, so the caller must supply them all: 10752 bytes
        // at 2 per texel are 5376 texels.
        int32_t count = type.bytes / TEXELBYTES[to];
        if (converterhandles(from, to))
            TEXTURE_converttype(from, t->palettetype & ~0xF00, to, type.palettetype, texels, t->texels,
                                palette, t->palette, count);
        else
            fallback(t, from, to, texels, palette, count);
        if (palette != nullptr && t->palette != nullptr) t->flags |= DTEX_HASCLUT;
    }
    DTEX_dirty(t);
}

void DTEX_dirty(DTEX* t) {
    // Nothing is sent here. Clearing DTEX_CURRENT makes the next DTEX_upload send the texels.
    if (t != nullptr) t->flags = (t->flags | DTEX_CHANGED) & ~DTEX_CURRENT;
}

int32_t DTEX_getinfo(const DTEX* t, intptr_t info[6]) {
    if (t == nullptr) return 0;
    info[0] = t->number;
    info[1] = reinterpret_cast<intptr_t>(t->block);
    info[2] = reinterpret_cast<intptr_t>(t->texels);
    // Reported as 0 until a palette has been stored, even if the memory for one exists.
    info[3] = t->flags & DTEX_HASCLUT ? reinterpret_cast<intptr_t>(t->palette) : 0;
    info[4] = dtex.types[t->type].format;
    info[5] = t->format;
    return 1;
}

void DTEX_destroy(DTEX* t) {
    if (t == nullptr) return;
    DTEX_TYPE& type = dtex.types[t->type];
    // Walking the address of each link lets the head be removed in the same way as the others.
    DTEX** link = &type.list;
    while (*link != nullptr && *link != t) link = &(*link)->next;
    if (*link == nullptr) {
        SYS_ABORT("DTEX - DTEX_destroy error, texture not in list\n");
        return;
    }
    *link = t->next;
    // The slot must not stay on the residency list once the record is freed: it goes to
    // a texture of the type that has none, else back to the module.
    if (t->handle != 0) {
        unlink(type, t);
        DTEX* heir = type.list;
        while (heir != nullptr && heir->handle != 0) heir = heir->next;
        if (heir != nullptr) {
            heir->handle = t->handle;
            // The slot still holds the destroyed texture's texels, so the heir must be sent before
            // it is drawn.
            heir->flags &= ~DTEX_CURRENT;
            // The heir has not been asked for, so it goes to the old end and is the first to give
            // the slot up again.
            makeoldest(type, heir);
        } else if (VEXHAL_procs.tfree) {
            VEXHAL_procs.tfree(static_cast<int32_t>(t->handle));
        }
    }
    for (DTEX*& w : wrapped)
        if (w == t) w = nullptr;
    --type.textures;
    --dtex.texturecount;
    MEM_free(t->block);
    if (t->palette) MEM_free(t->palette);
    MEM_free(t);
}

void DTEX_reserve(int32_t pass, int32_t slots, int32_t width, int32_t height, int32_t format,
                  int32_t palettetype, uint32_t key) {
    if (width != height || !poweroftwo(width) || pass < 0 || pass > 2) return;
    int32_t stored, storedpalette;
    choose(format, palettetype, &stored, &storedpalette);
    // The type is made if it does not exist yet, so slots can be reserved before any texture is
    // created. A second call replaces the number.
    dtex.types[findtype(width, stored, storedpalette, key)].reservation[pass] = slots;
}

// Hands out slots in rounds, one per open type and round, so that no type takes all memory. It
// expects textures without handles, the state after creation or DTEX_flush, because firstupload
// aborts on one that has a slot.
int32_t DTEX_layoutslots() {
    DTEX* cursor[DTEX_MAXTYPES];
    bool open[DTEX_MAXTYPES];
    int32_t left = 0;
    for (int32_t t = 0; t < dtex.typecount; ++t) {
        cursor[t] = dtex.types[t].list;
        open[t] = cursor[t] != nullptr;
        left += open[t];
    }
    int32_t pass = -1, step = 0;
    bool failed = false;
    while (left > 0 && !failed) {
        bool uploaded = false;
        for (int32_t t = 0; t < dtex.typecount && !failed; ++t) {
            if (!open[t]) continue;
            // Pass -1 gives each type one slot, passes 0 to 2 give the reserved numbers, and later
            // passes one each until textures or memory run out. With reservations 2 and 1 in a
            // pass, the first round serves both types, the second only the first, and the third is
            // empty and ends the pass.
            int32_t wanted = pass >= 0 && pass <= 2 ? dtex.types[t].reservation[pass] : 1;
            if (step >= wanted) continue;
            // The first refusal ends the whole layout, also for types whose smaller textures might
            // still fit.
            if (!firstupload(cursor[t])) {
                failed = true;
                break;
            }
            uploaded = true;
            cursor[t] = cursor[t]->next;
            if (cursor[t] == nullptr) {
                open[t] = false;
                --left;
            }
        }
        // A round without uploads means that every open type has had its share of this pass. From
        // pass 3 on each open type wants one, so the loop cannot stall.
        if (uploaded) {
            ++step;
        } else {
            ++pass;
            step = 0;
        }
    }
    dtex.layoutdone = 1;
    if (failed) {
        for (int32_t t = 0; t < dtex.typecount; ++t) {
            const DTEX* newest = dtex.types[t].list;
            // The head of the list is the first of its type to be uploaded, so a head without a
            // handle shows that the type got no slot and could never be drawn.
            if (newest != nullptr && newest->handle == 0)
                SYS_ABORT("D3D Error - Not enough texture memory.\n");
        }
    }
    // The pass reached when the loop ended: -1 if there was nothing to do or the first round
    // settled it.
    return pass;
}

uint32_t DTEX_upload(DTEX* t) {
    if (t == nullptr || !dtex.layoutdone) return 0;
    DTEX_TYPE& type = dtex.types[t->type];
    if (t->handle == 0) {
        // A type made after the layout has no slot to take: nothing is selected.
        DTEX* loser = type.leastrecent;
        if (loser == nullptr) return 0;
        // The routine is told before the handle moves. With two slots and textures A, B, C drawn
        // in turn, C takes the slot of A, and A then takes that of B.
        notify(t, loser);
        t->handle = loser->handle;
        loser->handle = 0;
        loser->flags &= ~DTEX_CURRENT;
        unlink(type, loser);
        makenewest(type, t);
        // The handle now belongs to t, but the module texture behind it still holds the loser's
        // texels.
        t->flags &= ~DTEX_CURRENT;
    } else if (type.mostrecent != t) {
        unlink(type, t);
        makenewest(type, t);
    }
    if (!(t->flags & DTEX_CURRENT)) {
        // The selection is set to 0 before the texels are replaced, so a caller must select the
        // returned handle afterwards, as DTEX_settexture does.
        select(0);
        tupdate(t);
        t->flags = (t->flags | DTEX_CURRENT) & ~DTEX_CHANGED;
    }
    return t->handle;
}

int32_t DTEX_settexture(intptr_t value) {
    if (value >= 0 && value <= NOTEXTURE) return select(static_cast<int32_t>(value));
    if (!dtex.layoutdone) return select(0);
    // If no slot can be had DTEX_upload returns 0, and the module is left with texture 0 selected.
    return select(static_cast<int32_t>(DTEX_upload(reinterpret_cast<DTEX*>(value))));
}

void DTEX_flush() {
    // The module's textures are given up as a whole, so the handles below are forgotten without
    // freeing them one by one. The texels in main memory survive, and a new DTEX_layoutslots
    // brings them back.
    if (VEXHAL_procs.treset) VEXHAL_procs.treset();
    for (int32_t t = 0; t < dtex.typecount; ++t) {
        DTEX_TYPE& type = dtex.types[t];
        for (DTEX* x = type.list; x != nullptr; x = x->next) {
            x->handle = 0;
            x->older = x->newer = nullptr;
            x->flags &= ~DTEX_CURRENT;
        }
        type.mostrecent = type.leastrecent = nullptr;
    }
    dtex.layoutdone = 0;
}

void DTEX_reset() {
    // Must come first, since it walks lists whose records lie in the pool that is freed below. The
    // notify routine, the enabled switch and the preference rows are kept.
    DTEX_flush();
    ++dtex.generation;
    std::memset(dtex.types, 0, sizeof dtex.types);
    std::memset(wrapped, 0, sizeof wrapped);
    dtex.typecount = 0;
    dtex.texturecount = 0;
    dtex.about = nullptr;
    if (dtex.pool != nullptr) {
        // The heap was built inside the pool, so it is taken down before the pages are released.
        MEM_destroyheap(dtex.heap);
        MEM_pagefree(dtex.pool);
        dtex.pool = nullptr;
        dtex.poolsize = 0;
    }
}

// Prints each type with its textures. The sizes count texels only, without headers and palettes.
void DTEX_dump() {
    PRINT_printf(PRINT_GRAPHICS, "Dynamic Texture manager current info\n");
    PRINT_printf(PRINT_GRAPHICS, "------------------------------------\n\n");
    int64_t total = 0, loaded = 0;
    for (int32_t t = 0; t < dtex.typecount; ++t) {
        const DTEX_TYPE& type = dtex.types[t];
        PRINT_printf(PRINT_GRAPHICS, "Texture Slot Type %d Info \n", t);
        PRINT_printf(PRINT_GRAPHICS, "Number textures in this list %d \n", type.textures);
        PRINT_printf(
            PRINT_GRAPHICS, "Width %d Format %s ClutType %d Bytes %d Mips %d Stage %d\n", type.width,
            type.format >= 0 && type.format < TEXTURE_FORMATS ? TEXTURE_FORMATNAMES[type.format] : "?",
            type.palettetype, type.bytes, static_cast<int32_t>(type.key & 0xFF),
            static_cast<int32_t>(type.key >> 16 & 0xFF));
        PRINT_printf(PRINT_GRAPHICS, "-------------------------------------------------------\n");
        int32_t slots = 0;
        int64_t typeram = 0, typeloaded = 0;
        for (const DTEX* x = type.list; x != nullptr; x = x->next) {
            PRINT_printf(PRINT_GRAPHICS, "Texture number %d name %.8s currently ", x->number, x->name);
            PRINT_printf(PRINT_GRAPHICS, x->handle ? "In VRAM\n" : "Not In VRAM\n");
            typeram += type.bytes;
            if (x->handle) {
                ++slots;
                typeloaded += type.bytes;
            }
        }
        PRINT_printf(PRINT_GRAPHICS, "Total VRAM Slots of this type %d\n", slots);
        PRINT_printf(PRINT_GRAPHICS, "Total RAM for this type %d currently loaded in video mem %d\n",
                     static_cast<int32_t>(typeram), static_cast<int32_t>(typeloaded));
        PRINT_printf(PRINT_GRAPHICS, "-------------------------------------------------------\n\n");
        total += typeram;
        loaded += typeloaded;
    }
    PRINT_printf(PRINT_GRAPHICS, "Total RAM overall %d currently loaded in video mem %d\n",
                 static_cast<int32_t>(total), static_cast<int32_t>(loaded));
}

// Answers from the module bound now and the current preference rows, without creating a type.
int32_t DTEX_bestformat(int32_t format) {
    int32_t stored, palettetype;
    choose(format, 0, &stored, &palettetype);
    return stored;
}

// Null switches the notices off.
void DTEX_setnotify(DTEX_NOTIFY routine) { dtex.notify = routine; }

void DTEX_demote(DTEX* t) {
    // A texture without a handle is not on the residency list and must not be put there.
    if (t == nullptr || t->handle == 0) return;
    DTEX_TYPE& type = dtex.types[t->type];
    unlink(type, t);
    // The texture keeps its slot and texels for now, and drawing it again makes it the newest.
    makeoldest(type, t);
}

void DTEX_setpreference(int32_t format, const int32_t* list) {
    if (format <= 0 || format >= TEXTURE_FORMATS || list == nullptr) return;
    int32_t i = 0;
    // At most 12 entries are copied, so the last place is left for the end mark. Textures that
    // exist already keep their stored format.
    for (; i < LISTMAX - 1 && list[i] != 0; ++i) formatprefs[format][i] = list[i];
    // Clears what is left of a longer old row: the list 4, 7, 0 leaves two formats followed by
    // eleven zeros.
    for (; i < LISTMAX; ++i) formatprefs[format][i] = 0;
}

void DTEX_preferindexed(int32_t on) {
    // Only the first choice changes. The new value may also stand further down the row, which does
    // no harm because position stops at the first match.
    formatprefs[TEXTURE_INDEX_8][0] = on ? TEXTURE_INDEX_8 : TEXTURE_RGB_565;
}

// Enabled handles are numbers into wrapped, disabled ones are the module's own, so a handle must
// be used in the mode that gave it out.
void DTEX_enable() { dtex.enabled = true; }
void DTEX_disable() { dtex.enabled = false; }

int32_t DTEX_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags) {
    if (!dtex.enabled)
        return VEXHAL_procs.talloc ? VEXHAL_procs.talloc(width, height, format, palettetype, flags) : 0;
    for (int32_t i = 0; i < WRAPPED; ++i) {
        if (wrapped[i] != nullptr) continue;
        // The first free number is used. If creation fails the entry stays null and can be taken
        // by a later call.
        wrapped[i] = DTEX_create(width, height, format, palettetype, flags, "VEXHAL");
        return wrapped[i] ? VEXHAL_TEXTURE_FIRST + i : 0;
    }
    return 0;
}

int32_t DTEX_selecttexture(int32_t handle) {
    if (!dtex.enabled) return select(handle);
    if (handle >= 0 && handle <= NOTEXTURE) return select(handle);
    int32_t i = handle - VEXHAL_TEXTURE_FIRST;
    if (i < 0 || i >= WRAPPED || wrapped[i] == nullptr) return select(0);
    // The first selection runs the layout, so textures should be created before it. A later one
    // can only take over a slot that its type already has.
    if (!dtex.layoutdone) DTEX_layoutslots();
    return DTEX_settexture(reinterpret_cast<intptr_t>(wrapped[i]));
}

int32_t DTEX_treset() {
    if (!dtex.enabled) return VEXHAL_procs.treset ? VEXHAL_procs.treset() : 0;
    // Frees the pool with all wrapped textures; the next DTEX_talloc builds a default pool again.
    DTEX_reset();
    return 1;
}

const DTEX_TYPE* DTEX_type(int32_t index) {
    // The pointer goes into the live table, whose entries are cleared by DTEX_reset.
    return index >= 0 && index < dtex.typecount ? &dtex.types[index] : nullptr;
}
int32_t DTEX_typecount() { return dtex.typecount; }
int32_t DTEX_texturecount() { return dtex.texturecount; }
int32_t DTEX_generation() { return dtex.generation; }
int32_t DTEX_layoutdone() { return dtex.layoutdone; }
