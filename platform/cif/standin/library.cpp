#include <cstring>

#include "platform/cif/standin/standin.h"
#include "platform/standin/calllog.h"

namespace cifx {

Library LIB;

// Covers a process that ends without Term; after Term the list is already empty.
Library::~Library() {
    for (Texture& t : textures) raster_texture_destroy(t.raster);
}

uint32_t setting(const char* name, uint32_t fallback) {
    return static_cast<uint32_t>(standin_setting(name, fallback));
}

STANDIN_CALLLOG(LIB)

void held(int32_t* textures, int32_t* palettes) {
    int32_t t = 0, p = 0;
    // Released slots stay in the vectors, so the used marks are counted and not the sizes.
    for (const Texture& x : LIB.textures) t += x.used;
    for (const Palette& x : LIB.palettes) p += x.used;
    if (textures != nullptr) *textures = t;
    if (palettes != nullptr) *palettes = p;
}

namespace {

// A (red, green, blue, flags) entry as ARGB.
uint32_t argbof(const uint8_t* entry) {
    // The fourth byte is ignored and alpha is always full: 0x10, 0x20, 0x30 gives 0xFF102030.
    return 0xFF000000u | static_cast<uint32_t>(entry[0]) << 16 | static_cast<uint32_t>(entry[1]) << 8 |
           entry[2];
}

// Handles are index + 1, so 0 never names anything.
template <typename T>
T* lookup(std::vector<T>& list, uint32_t handle) {
    // Besides 0, handles past the end and handles of released slots answer null, so callers need
    // just one test.
    if (handle == 0 || handle > list.size()) return nullptr;
    T* item = &list[handle - 1];
    return item->used ? item : nullptr;
}

template <typename T>
uint32_t claim(std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].used) {
            // The slot is reset, so nothing of its former holder shows through.
            list[i] = T{};
            list[i].used = true;
            return static_cast<uint32_t>(i + 1);
        }
    // Growing the vector may move its items, so pointers got from lookup must not be kept across a
    // claim.
    list.push_back(T{});
    list.back().used = true;
    return static_cast<uint32_t>(list.size());
}

int32_t entrycount(int32_t kind) { return kind == CIF_PAL_16 ? 16 : 256; }

// `count` entries of the palette's kind from `entries` into its entries from `first` on.
void readentries(Palette& p, const void* entries, int32_t first, int32_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(entries);
    for (int32_t i = 0; i < count; ++i) {
        if (p.kind == CIF_PAL_WIDE) {
            // The low byte comes first: 0x00, 0xF8 makes 0xF800, pure red. The other six bytes of
            // the entry are not read.
            const uint32_t pixel = static_cast<uint32_t>(bytes[i * 8] | bytes[i * 8 + 1] << 8);
            p.entries[first + i] = raster_unpack(RasterFormat::rgb565, pixel);
        } else {
            p.entries[first + i] = argbof(bytes + i * 4);
        }
    }
}

}  // namespace

Context* context(uint32_t handle) { return lookup(LIB.contexts, handle); }
Texture* texture(uint32_t handle) { return lookup(LIB.textures, handle); }
Palette* palette(uint32_t handle) { return lookup(LIB.palettes, handle); }

}  // namespace cifx

using namespace cifx;

int32_t ATI3DCIF_Init_lib() {
    note("Init");
    LIB.running = true;
    return CIF_OK;
}

int32_t ATI3DCIF_Term_lib() {
    note("Term");
    // Must come first, while the context and textures of the open render still exist.
    if (LIB.scratch.active) storepage();
    for (Texture& t : LIB.textures) raster_texture_destroy(t.raster);
    LIB.textures.clear();
    LIB.palettes.clear();
    LIB.contexts.clear();
    LIB.running = false;
    return CIF_OK;
}

int32_t ATI3DCIF_GetInfo_lib(CIF_INFO* info) {
    if (info == nullptr || !LIB.running) return CIF_FAILED;
    *info = {};
    info->size = sizeof(CIF_INFO);
    constexpr uint32_t all1 = CIF_CAPS1_FOG | CIF_CAPS1_ALPHA | CIF_CAPS1_DEPTH | CIF_CAPS1_INDEX4 |
                              CIF_CAPS1_INDEX8 | CIF_CAPS1_DITHER;
    // By default the board has all the abilities this interface names and 8 MB of memory; a
    // setting can replace each of the three values.
    info->caps1 = setting("CIF_STANDIN_CAPS1", all1);
    info->caps2 = setting("CIF_STANDIN_CAPS2", CIF_CAPS2_CLAMP | CIF_CAPS2_PALETTE8);
    info->memory = setting("CIF_STANDIN_MEMORY", 8u * 1024 * 1024);
    return CIF_OK;
}

int32_t ATI3DCIF_TexturePaletteCreate_lib(int32_t kind, const void* entries, uint32_t* handle) {
    if (entries == nullptr || handle == nullptr || kind < CIF_PAL_16 || kind > CIF_PAL_WIDE) {
        note("TexturePaletteCreate %d refused", kind);
        return CIF_FAILED;
    }
    const uint32_t made = claim(LIB.palettes);
    Palette* p = palette(made);
    p->kind = kind;
    // The caller's block must hold the full count for its kind: 16 entries for CIF_PAL_16, 256 for
    // the others.
    readentries(*p, entries, 0, entrycount(kind));
    note("TexturePaletteCreate %d %u", kind, made);
    *handle = made;
    return CIF_OK;
}

int32_t ATI3DCIF_TexturePaletteDestroy_lib(uint32_t handle) {
    note("TexturePaletteDestroy %u", handle);
    Palette* p = palette(handle);
    if (p == nullptr) return CIF_FAILED;
    // The slot keeps its place, so the handles of other palettes stay valid.
    p->used = false;
    return CIF_OK;
}

// Entries of the palette's own kind replace a run of its entries; the textures drawn with
// it take them at once.
int32_t ATI3DCIF_TexturePaletteAnimate_lib(uint32_t handle, int32_t first, int32_t count,
                                           const void* entries) {
    note("TexturePaletteAnimate %u %d %d", handle, first, count);
    Palette* p = palette(handle);
    // Subtracting first, instead of adding it to count, keeps the test from overflowing. With 256
    // entries and first at 250, count may be at most 6.
    if (p == nullptr || entries == nullptr || first < 0 || count < 0 || count > entrycount(p->kind) - first)
        return CIF_FAILED;
    readentries(*p, entries, first, count);
    for (Texture& t : LIB.textures)
        if (t.used && t.palette == handle) raster_texture_upload(t.raster, nullptr, p->entries);
    return CIF_OK;
}

int32_t ATI3DCIF_ContextCreate_lib(uint32_t* handle) {
    note("ContextCreate");
    if (handle == nullptr || !LIB.running) return CIF_FAILED;
    const uint32_t made = claim(LIB.contexts);
    Context* c = context(made);
    c->states[CIF_SHADING] = 3;
    c->states[CIF_DEPTHCOMPARE] = CIF_CMP_LESS;
    c->states[CIF_SOURCEBLEND] = CIF_BLEND_ONE;
    // 1 << 20 is 1048576 pixels each way, so in practice nothing is cut off until a scissor is
    // set.
    c->scissor = {0, 0, 1 << 20, 1 << 20};
    *handle = made;
    return CIF_OK;
}

int32_t ATI3DCIF_ContextDestroy_lib(uint32_t handle) {
    note("ContextDestroy");
    Context* c = context(handle);
    if (c == nullptr) return CIF_FAILED;
    // The render's page is handed back while its context is still valid; a render of another
    // context goes on undisturbed.
    if (LIB.scratch.active && LIB.scratch.context == handle) storepage();
    c->used = false;
    return CIF_OK;
}

int32_t ATI3DCIF_ContextSetState_lib(uint32_t handle, int32_t state, intptr_t value) {
    Context* c = context(handle);
    if (c == nullptr || state < 0 || state >= CIF_STATECOUNT) return CIF_FAILED;
    // Refused before anything is stored, so the former format stays in force.
    if (state == CIF_SURFACEFORMAT && value != 3 && value != 4 && value != 6) {
        note("ContextSetState %d %ld refused", state, static_cast<long>(value));
        return CIF_FAILED;
    }
    if (state == CIF_SCISSOR) {
        const CIF_RECT* r = reinterpret_cast<const CIF_RECT*>(value);
        if (r == nullptr) return CIF_FAILED;
        // Copied, so later changes to the caller's rectangle have no effect.
        c->scissor = *r;
        note("ContextSetState %d %d %d %d %d", state, r->x0, r->y0, r->x1, r->y1);
    } else if (state == CIF_DRAWSURFACE || state == CIF_DEPTHSURFACE) {
        // Only the presence of an address is noted, which keeps the log's text independent of
        // where memory lies.
        note("ContextSetState %d %s", state, value != 0 ? "surface" : "none");
    } else {
        note("ContextSetState %d %ld", state, static_cast<long>(value));
    }
    // The page the render holds is handed back before it moves.
    const bool page = state == CIF_DRAWSURFACE || state == CIF_DRAWPITCH || state == CIF_SURFACEFORMAT ||
                      state == CIF_DRAWSIZE || state == CIF_DEPTHSURFACE || state == CIF_DEPTHPITCH;
    // A context that is not being rendered just keeps the new value until its page is next loaded.
    const bool reload = page && LIB.scratch.active && LIB.scratch.context == handle;
    if (reload) storepage();
    // Written between the two calls: the old page is stored under the old states, and loadpage
    // then finds the new ones.
    c->states[state] = value;
    if (reload) loadpage(handle);
    return CIF_OK;
}

int32_t ATI3DCIF_RenderBegin_lib(uint32_t handle) {
    note("RenderBegin");
    if (context(handle) == nullptr) return CIF_FAILED;
    // A render still open is closed first, so a Begin without an End before it does not lose the
    // earlier page.
    if (LIB.scratch.active) storepage();
    return loadpage(handle) ? CIF_OK : CIF_FAILED;
}

int32_t ATI3DCIF_RenderEnd_lib() {
    note("RenderEnd");
    // With no render open there is no page to store, so a second End in a row fails.
    if (!LIB.scratch.active) return CIF_FAILED;
    storepage();
    return CIF_OK;
}

int32_t ATI3DCIF_RenderSwitch_lib(uint32_t handle) {
    note("RenderSwitch");
    if (context(handle) == nullptr) return CIF_FAILED;
    // Takes the same steps as RenderBegin, so it also works when no render is open.
    if (LIB.scratch.active) storepage();
    return loadpage(handle) ? CIF_OK : CIF_FAILED;
}
