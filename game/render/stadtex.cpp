/*
 * Builds a stadium's render textures from a texture list and a 16-bit shape file. The load turns
 * the list into a table of flags, names and shapes, then walks it once: tile pages get a texture
 * and a mip chain that stays open, entries with a texture of their own are uploaded at once, and
 * the pieces that suit the match are copied into the open pages. The pages are uploaded after the
 * walk, so their smaller levels come from the finished picture. A new load first clears the table
 * and the slot array it shares with the renderer.
 */
#include "game/render/stadtex.h"

#include <cstring>
#include <initializer_list>

#include "game/league/settings.h"
#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/shell/debug.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/vexhal.h"

DTEX* STADIUM_TextureSlots[STADIUM_MAXSLOTS];
int32_t STADIUM_SlotCount = 0;
int32_t STADIUM_MissingNames = 0;

namespace {

// Either of the two low bits gives an entry its own texture. With both pair flags set, the night
// pair decides.
constexpr uint32_t TX_OWN = 0x02 | 0x04, TX_NIGHTPAIR = 0x08, TX_PLAYOFFPAIR = 0x10, TX_NEVER = 0x20;
constexpr int32_t SLOTS_EACH = 100;

struct TilePage {
    DTEX* texture;
    WINDOW* chain;
};
TilePage pages[10];

// Read as signed, a side of 0x8000 or more turns negative and fails the tests in usable16.
int32_t sideOf(uint16_t v) { return static_cast<int16_t>(v); }

bool isNight() { return SETTINGS_block.lightingCode == 3; }
bool isPlayoffs() { return SETTINGS_block.gameMode == 2; }

// Whether this variant of a paired texture is the one of the match.
bool variantWanted(const StadiumTexture& t) {
    const char fourth = t.name[3];
    // The pairs number their variants in opposite ways: '1' is the night picture, but '0' is the
    // playoff picture.
    if ((t.flags & TX_NIGHTPAIR) != 0) return fourth == (isNight() ? '1' : '0');
    if ((t.flags & TX_PLAYOFFPAIR) != 0) return fourth == (isPlayoffs() ? '0' : '1');
    return (t.flags & TX_NEVER) == 0;
}

bool usable16(const SHAPE* s) {
    return s != nullptr && (s->type & 0x80) == 0 && SHAPE_storagebits(s->type) == 16 &&
           sideOf(s->width) > 0 && sideOf(s->height) > 0;
}

// Levels the texture's sides can give: the smallest level comes from at least 2 x 2.
int32_t levelsFor(const SHAPE* s, int32_t wanted) {
    int32_t levels = 0;
    int32_t w = sideOf(s->width), h = sideOf(s->height);
    // Stops once a side falls below 2: a 16 x 4 shape with 5 levels wanted goes to 8 x 2, then 4 x
    // 1, and yields 2.
    while (levels < wanted && w >= 2 && h >= 2) {
        w /= 2;
        h /= 2;
        ++levels;
    }
    return levels;
}

// Creates a texture and the chain it will be filled from. The caller takes over the chain and must
// pass it to upload, which frees it. On a bad shape or a full slot array the result is null and
// chainOut is left untouched, so callers set it to null beforehand.
DTEX* makeTexture(const StadiumTexture& t, WINDOW** chainOut) {
    if (!usable16(t.shape)) {
        APP_DebugPrintf("STADIUM_LoadTextures - %s is not a 16-bit image\n", t.name);
        return nullptr;
    }
    if (STADIUM_SlotCount >= STADIUM_MAXSLOTS) return nullptr;
    const int32_t levels = levelsFor(t.shape, STADIUM_MipLevels);
    DTEX* tex = DTEX_create(sideOf(t.shape->width), sideOf(t.shape->height), TEXTURE_ARGB_1555, 0,
                            static_cast<uint32_t>(levels), t.name);
    WINDOW* chain = STADIUM_MakeMipChain(t.shape, levels);
    STADIUM_TextureSlots[STADIUM_SlotCount++] = tex;
    *chainOut = chain;
    return tex;
}

void upload(DTEX* tex, WINDOW* chain) {
    // The chain's shape keeps the original sides, so this gives the level count the chain was
    // allocated for, as long as STADIUM_MipLevels has not changed in between.
    if (chain != nullptr) STADIUM_FillMipLevels(chain, levelsFor(chain->shape, STADIUM_MipLevels));
    if (tex != nullptr && chain != nullptr) DTEX_update(tex, chain->pixels, nullptr);
    if (chain != nullptr) STADIUM_FreeMipChain(chain);
}

// Draws a piece onto its page's level 0 at the piece's position.
void drawPiece(const StadiumTexture& t) {
    const SHAPE* s = t.shape;
    const int page = s->centrex;
    // A page's chain exists from the page's own entry onward, so a piece listed before its page is
    // skipped without a message.
    if (!usable16(s) || page < 0 || page > 9 || pages[page].chain == nullptr) return;
    WINDOW* w = pages[page].chain;
    // Bits 0 to 11 hold x, bits 16 to 27 hold y. 0x00200040 means x 64, y 32; on a page 256 wide
    // the copy starts at byte (32 * 256 + 64) * 2 = 16512.
    const int32_t x0 = static_cast<int32_t>(s->position & 0xFFF);
    const int32_t y0 = static_cast<int32_t>((s->position >> 16) & 0xFFF);
    const int32_t width = sideOf(s->width), height = sideOf(s->height);
    // The row copies do not clip: a piece too wide would run into the next row, one too tall past
    // the end of level 0.
    if (x0 + width > w->width || y0 + height > w->height) {
        APP_DebugPrintf("STADIUM_LoadTextures - piece %s outside its page\n", t.name);
        return;
    }
    const auto* src = reinterpret_cast<const uint8_t*>(s + 1);
    auto* dst = static_cast<uint8_t*>(w->pixels);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dst + (size_t(y0 + y) * size_t(w->width) + size_t(x0)) * 2,
                    src + size_t(y) * size_t(width) * 2, size_t(width) * 2);
}

}  // namespace

// Copies the header and level 0 into a block with room for the smaller levels, which stay zero
// until STADIUM_FillMipLevels computes them. The source pixels must follow the header directly.
// After a null result there is nothing to free; otherwise the caller gives window and copy back
// through STADIUM_FreeMipChain.
WINDOW* STADIUM_MakeMipChain(const SHAPE* shape, int32_t levels) {
    const int32_t bytesPerPixel = SHAPE_storagebits(shape->type) / 8;
    int32_t w = sideOf(shape->width), h = sideOf(shape->height);
    size_t pixels = 0;
    // Level 0 counts too: 64 x 64 with 3 levels needs 4096 + 1024 + 256 + 64 = 5440 pixels.
    for (int32_t k = 0; k <= levels; ++k) {
        pixels += size_t(w) * size_t(h);
        w /= 2;
        h /= 2;
    }
    const size_t bytes = sizeof(SHAPE) + pixels * size_t(bytesPerPixel) + 20;
    auto* copy = static_cast<SHAPE*>(MEM_alloc("TMPMIP", static_cast<int32_t>(bytes), MEM_TOP));
    if (copy == nullptr) return nullptr;
    std::memset(copy, 0, bytes);
    const size_t level0 =
        size_t(sideOf(shape->width)) * size_t(sideOf(shape->height)) * size_t(bytesPerPixel);
    std::memcpy(copy, shape, sizeof(SHAPE) + level0);
    copy->attach[0] = copy->attach[1] = copy->attach[2] = 0;
    WINDOW* window = WINDOW_fromshape(copy, 0);
    if (window == nullptr) MEM_free(copy);
    return window;
}

// Computes each level from the one before, 2 x 2 pixels to one, and writes it straight behind that
// level. The block must have been allocated for at least this many levels of 16-bit pixels.
void STADIUM_FillMipLevels(WINDOW* window, int32_t levels) {
    auto* level = static_cast<uint16_t*>(window->pixels);
    int32_t w = window->width, h = window->height;
    for (int32_t k = 0; k < levels && w >= 2 && h >= 2; ++k) {
        const int32_t ow = w / 2, oh = h / 2;
        uint16_t* out = level + size_t(w) * size_t(h);
        for (int32_t y = 0; y < oh; ++y)
            for (int32_t x = 0; x < ow; ++x) {
                const uint16_t* tl = level + size_t(2 * y) * size_t(w) + size_t(2 * x);
                // The last two pixels of a row take only the left column of their block.
                const bool edge = x >= ow - 2;
                const uint16_t px[4] = {tl[0], tl[w], tl[1], tl[w + 1]};
                const int n = edge ? 2 : 4;
                uint32_t r = 0, g = 0, b = 0;
                for (int i = 0; i < n; ++i) {
                    r += (px[i] >> 10) & 31;
                    g += (px[i] >> 5) & 31;
                    b += px[i] & 31;
                }
                r /= static_cast<uint32_t>(n);
                g /= static_cast<uint32_t>(n);
                b /= static_cast<uint32_t>(n);
                // The top bit comes from the top-left pixel alone; the colours are averages
                // rounded down.
                out[size_t(y) * size_t(ow) + size_t(x)] =
                    static_cast<uint16_t>((tl[0] & 0x8000) | (r << 10) | (g << 5) | b);
            }
        level = out;
        w = ow;
        h = oh;
    }
}

void STADIUM_FreeMipChain(WINDOW* window) {
    if (window == nullptr) return;
    // Read before the window that holds the pointer is destroyed.
    SHAPE* copy = window->shape;
    WINDOW_destroy(window);
    if (copy != nullptr) MEM_free(copy);
}

// The previous state is cleared before the arguments are checked, so a failed load leaves no table
// behind. Once the table is built the result is 1, even if single textures could not be made.
int STADIUM_LoadTextures(const uint8_t* list, size_t listSize, const SHAPEFILE* shapes, size_t shapesSize) {
    STADIUM_FreeTextures();
    const int32_t n = STADIUM_TextureCount(list, listSize);
    SHAPE* first = nullptr;
    if (shapes != nullptr && shapesSize >= sizeof(SHAPEFILE) + 8 && shapes->count > 0) {
        char tag[4];
        std::memcpy(tag, reinterpret_cast<const uint8_t*>(shapes) + sizeof(SHAPEFILE), 4);
        first = SHAPE_locatein(shapes, shapesSize, tag);
    }
    if (n < 0 || first == nullptr) {
        APP_DebugPrintf("STADIUM_LoadTextures - unusable texture list or shape file\n");
        return 0;
    }
    auto* table = static_cast<StadiumTexture*>(MEM_alloc(
        "TEXTUREs", static_cast<int32_t>(sizeof(StadiumTexture) * size_t(n > 0 ? n : 1)), MEM_defaultflags));
    if (table == nullptr) return 0;
    std::memset(table, 0, sizeof(StadiumTexture) * size_t(n > 0 ? n : 1));
    STADIUM_Textures = table;
    STADIUM_TextureTotal = n;
    for (int32_t i = 0; i < n; ++i) {
        char name[5];
        STADIUM_TextureEntry(list, i, &table[i].flags, name);
        std::memcpy(table[i].name, name, 5);
        table[i].shape = SHAPE_locatein(shapes, shapesSize, name);
        if (table[i].shape == nullptr) {
            // Each missing name once; the stadium is still drawn, with the first shape.
            bool seen = false;
            for (int32_t j = 0; j < i && !seen; ++j) seen = std::memcmp(table[j].name, name, 4) == 0;
            if (!seen) APP_DebugPrintf("STADIUM_LoadTextures - missing texture %s\n", name);
            table[i].shape = first;
            // Counts entries, not names: a name missing from three entries adds three, though it
            // is reported once.
            ++STADIUM_MissingNames;
        }
    }
    for (auto& page : pages) page = {};
    for (int32_t i = 0; i < n; ++i) {
        const StadiumTexture& t = table[i];
        if (std::memcmp(t.name, "TIL", 3) == 0) {
            const int page = t.name[3] - '0';
            WINDOW* chain = nullptr;
            DTEX* tex = makeTexture(t, &chain);
            // The first texture made for a digit 0 to 9 stays open for pieces; a repeat or another
            // character is uploaded at once.
            if (page >= 0 && page <= 9 && pages[page].texture == nullptr) {
                pages[page] = {tex, chain};
            } else {
                upload(tex, chain);
            }
            continue;
        }
        if ((t.flags & TX_OWN) != 0) {
            if (!variantWanted(t)) continue;
            WINDOW* chain = nullptr;
            DTEX* tex = makeTexture(t, &chain);
            upload(tex, chain);
            continue;
        }
        // A piece without a pair flag, or whose condition does not hold, is not drawn, and the
        // page's own pixels show there.
        const bool drawn = ((t.flags & TX_NIGHTPAIR) != 0 && isNight()) ||
                           ((t.flags & TX_PLAYOFFPAIR) != 0 && (t.flags & TX_NIGHTPAIR) == 0 && isPlayoffs());
        if (drawn) drawPiece(t);
    }
    for (auto& page : pages) {
        if (page.chain != nullptr) upload(page.texture, page.chain);
        page = {};
    }
    return 1;
}

// Works with nothing loaded too, as before the first load.
void STADIUM_FreeTextures() {
    if (STADIUM_Textures != nullptr) MEM_free(STADIUM_Textures);
    STADIUM_Textures = nullptr;
    STADIUM_TextureTotal = 0;
    STADIUM_SlotCount = 0;
    STADIUM_MissingNames = 0;
    std::memset(STADIUM_TextureSlots, 0, sizeof STADIUM_TextureSlots);
}

// Ten combinations of side, format and levels ask for 100 slots each, and the layout call follows
// the last request.
int32_t SCENE_ReserveTextureSlots() {
    const auto mip = static_cast<uint32_t>(STADIUM_MipLevels);
    for (int32_t side : {256, 64, 32}) DTEX_reserve(0, SLOTS_EACH, side, side, TEXTURE_ARGB_1555, 0, mip);
    for (int32_t side : {256, 128, 64, 32, 16})
        DTEX_reserve(0, SLOTS_EACH, side, side, TEXTURE_ARGB_1555, 0, 0);
    for (int32_t side : {256, 128}) DTEX_reserve(0, SLOTS_EACH, side, side, TEXTURE_ARGB_4444, 0, 1u << 16);
    return DTEX_layoutslots();
}
