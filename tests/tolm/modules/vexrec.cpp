// A render module that keeps memory pages, a texture budget and the hwglide3-style mode
// table, and logs every call with its vertices and states. Built three ways: the full
// entry set, without the optional entries (VEXREC_NOOPTIONAL) and with the older
// generation's names (VEXREC_OLDSET).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/tolm/modules/vexrec.h"

namespace {

// Rows of the state table; setstate and getstate refuse a unit of 2 or more.
constexpr int UNITS = 2;
constexpr int IDS = 716;

// Indexed by format number, with 0 meaning not offered: talloc refuses formats 1 and 10 for that
// reason. Entry 0 is a filler, entries 1 to 11 match formatcount, and -1 ends the list.
const int32_t formatlist[] = {0, 0, 1, 1, 1, 2, 2, 1, 1, 1, 0, 2, -1};
// Laid out like formatlist: a filler, the four entries that palettecount announces, then -1.
const int32_t palettelist[] = {0, 2, 2, 2, 5, -1};

// p is the most pages setvideomode grants without a depth buffer, dp the most with one.
#define MODE(w, h, avail, p, dp)                             \
    {                                                        \
        w, h, 16, TEXTURE_RGB_565, avail, p, dp, { 0, 0, 0 } \
    }
// A mode number is an index into this table. Record 0 stays empty because mode 0 means that no
// mode is set. A row that is available but has 0 pages, such as 1024 by 768, is listed yet can't
// be set, as setvideomode needs at least one page.
const VEXHAL_MODE modes[] = {
    {},
    MODE(640, 480, 1, 3, 2),
    MODE(800, 600, 1, 2, 1),
    MODE(1024, 768, 1, 0, 0),
    MODE(1280, 1024, 1, 0, 0),
    MODE(1600, 1200, 1, 0, 0),
    MODE(512, 384, 1, 3, 3),
    MODE(640, 200, 0, 0, 0),
    MODE(640, 350, 0, 0, 0),
    MODE(640, 400, 1, 3, 3),
    MODE(960, 720, 1, 1, 0),
    MODE(856, 480, 1, 2, 1),
    MODE(512, 256, 0, 0, 0),
    MODE(1024, 768, 0, 0, 0),
    MODE(1280, 1024, 0, 0, 0),
    MODE(1600, 1200, 0, 0, 0),
    MODE(400, 300, 0, 0, 0),
    MODE(320, 200, 0, 0, 0),
    MODE(320, 240, 0, 0, 0),
    MODE(400, 256, 0, 0, 0),
};
#undef MODE
// Leaves out the empty record 0, so this is also the highest valid mode number.
constexpr int MODECOUNT = static_cast<int>(sizeof modes / sizeof modes[0]) - 1;

// A live texture; bytes is kept so that tfree can give the same amount back to the budget.
struct Texture {
    int32_t handle;
    int32_t bytes;
};

// The whole state of the module, held in the single object rec that the entries share. A new field
// needs a line in reset too, or its value leaks from one test into the next.
struct Module {
    VEXHAL_ABOUT about;
    // Wide enough for a pointer, because the callback, the hooks and the host table are passed as
    // state values.
    intptr_t states[UNITS][IDS];
    VEXHAL_HOST host;
    // The copy in host counts only while this is true; clearing the service leaves the old copy in
    // place.
    bool hosted;
    bool initialised;
    int32_t mode;
    std::vector<std::vector<uint16_t>> pages;
    std::vector<Texture> textures;
    // Goes back to the first handle only in reset. treset and restore leave it alone, so a stale
    // handle is not given out again and stays unknown.
    int32_t nexthandle = VEXHAL_TEXTURE_FIRST;
    int32_t textureused;
    int32_t flips;
    int32_t idlewanted;
    std::vector<VEXREC_CALL> calls;
    std::vector<VEXHAL_VERTEX> vertices;
    // about.modelist points into this vector after vexrec_setmodes, so it must not grow or be
    // cleared while that pointer is in use.
    std::vector<VEXHAL_MODE> ownmodes;  // a list a test chose, record 0 first
    int32_t isanswer = 90;
};

Module rec;

// Puts the module back to its state at load. It writes the fields directly, so it leaves no entry
// in the call log, and it ends by emptying that log.
void reset() {
    rec.about = {};
    rec.about.signature = VEXREC_SIGNATURE;
#ifdef VEXREC_OLDSET
    rec.about.size = VEXHAL_ABOUTSIZE_OLD;
#else
    rec.about.size = VEXHAL_ABOUTSIZE;
#endif
    rec.about.version = VEXHAL_VERSION;
    rec.about.flags = VEXHAL_WINDOWED | VEXHAL_TEXTUREWIDTHPOWEROF2 | VEXHAL_TEXTUREHEIGHTPOWEROF2;
    rec.about.texturewidthmin = rec.about.textureheightmin = 1;
    rec.about.texturewidthmax = rec.about.textureheightmax = 256;
    rec.about.texturewidthmultiple = rec.about.textureheightmultiple = 1;
    rec.about.clipalign = 1;
    rec.about.formatcount = 11;
    rec.about.formatlist = formatlist;
    rec.about.palettecount = 4;
    rec.about.palettelist = palettelist;
    rec.about.modecount = MODECOUNT;
    // Must come before ownmodes is cleared below, so that modelist no longer points into it.
    rec.about.modelist = modes;
    rec.about.numstages = UNITS;
    std::strcpy(rec.about.name, "Recording board");
    rec.about.textureramsize = VEXREC_TEXTURERAM;
    rec.about.dxversion = 5;
    std::memset(rec.states, 0, sizeof rec.states);
    // The stride that goes with vertex layout 0, which the memset has just selected.
    rec.states[0][STATE_VERTEXSTRIDE] = 32;
    rec.states[0][STATE_VERSION] = VEXHAL_VERSION;
    rec.states[0][STATE_ALPHATEST] = 16;
    rec.states[0][STATE_DEPTHCMP] = 3;
    rec.host = {};
    rec.hosted = false;
    rec.initialised = false;
    rec.mode = 0;
    rec.pages.clear();
    rec.textures.clear();
    rec.nexthandle = VEXHAL_TEXTURE_FIRST;
    rec.textureused = 0;
    rec.flips = 0;
    rec.idlewanted = 0;
    rec.calls.clear();
    rec.vertices.clear();
    rec.ownmodes.clear();
    rec.isanswer = 90;
}

// Fills rec while the module loads, so about answers properly before any reset is asked for. It
// has to stay below rec: objects in one source file are constructed in the order of their
// definitions.
struct Init {
    Init() { reset(); }
} init;

// Notes where the call's vertices will start and a count of 0, which logvertex then raises. An
// entry must therefore log itself before its vertices, or they are counted for the previous call.
void log(const char* entry, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0, intptr_t e = 0) {
    rec.calls.push_back({entry, {a, b, c, d, e}, static_cast<int32_t>(rec.vertices.size()), 0});
}

// Copies the vertex at once, so the caller may reuse its memory after the draw. Only sizeof v
// bytes are kept, whatever the stride. Needs at least one logged call, since it raises the count
// of the last one.
void logvertex(const void* vertex) {
    VEXHAL_VERTEX v;
    std::memcpy(&v, vertex, sizeof v);
    rec.vertices.push_back(v);
    ++rec.calls.back().vertexcount;
}

// In bytes and always from unit 0: 32 or 40 after STATE_VERTEXLAYOUT, or whatever was set
// directly.
intptr_t stride() { return rec.states[0][STATE_VERTEXSTRIDE]; }

// Follows the stride state: with a stride of 40, index 3 reads the vertex at byte 120.
void logindexed(const void* base, const uint32_t* indices, int32_t n) {
    for (int32_t i = 0; i < n; ++i) logvertex(static_cast<const char*>(base) + indices[i] * stride());
}

// Vertices lie 32 bytes apart here, and the stride state has no say.
void logpacked(const void* base, int32_t n) {
    for (int32_t i = 0; i < n; ++i) logvertex(static_cast<const char*>(base) + i * 32);
}

// Brackets access to the pages with the host's display lock, 1 to enter and 0 to leave. Does
// nothing without host services or when they hold no lock function.
bool hostlock(int32_t enter) {
    if (rec.hosted && rec.host.displaylock != nullptr) rec.host.displaylock(enter);
    return true;
}

// Null until a mode is set. The lookup goes through about.modelist, so it also works with a list
// chosen by a test.
const VEXHAL_MODE* currentmode() { return rec.mode ? &rec.about.modelist[rec.mode] : nullptr; }

// Turns the page state into an index into pages. Page 2 gives 1 only if a second page exists;
// anything else falls back to 0. Callers check first that a mode is set, as pages is empty
// otherwise.
int32_t currentpage() {
    intptr_t page = rec.states[0][STATE_PAGE];
    return page == 2 && rec.pages.size() > 1 ? 1 : 0;
}

// ---- Entries ----

const VEXHAL_ABOUT* about() {
    log("_VEXHAL_about@0");
    return &rec.about;
}
int32_t is() {
    log("_VEXHAL_is@0");
    return rec.isanswer;
}

// A second init fails until restore has been called.
int32_t initentry() {
    log("_VEXHAL_init@0");
    if (rec.initialised) return 0;
    rec.initialised = true;
    return 1;
}

// Drops the mode, the pages and the textures, but the states, the host services and the log stay.
int32_t restore() {
    log("_VEXHAL_restore@0");
    rec.initialised = false;
    rec.mode = 0;
    rec.pages.clear();
    rec.textures.clear();
    rec.textureused = 0;
    return 1;
}

int32_t selectdisplay(int32_t board) {
    log("_VEXHAL_selectdisplay@4", board);
    return board == 0;
}

// Declared ahead because setvideomode reports the new mode through it.
int32_t setstate(int32_t state, intptr_t value);

int32_t setvideomode(int32_t mode, int32_t pages, int32_t request) {
    log("_VEXHAL_setvideomode@12", mode, pages, request);
    // A refused request returns before anything is changed, so the earlier mode and its pages
    // remain.
    if (!rec.initialised || mode < 1 || mode > rec.about.modecount || !rec.about.modelist[mode].available)
        return 0;
    const VEXHAL_MODE& m = rec.about.modelist[mode];
    // A nonzero request asks for a depth buffer and so for the smaller limit: 640 by 480 allows 3
    // pages without one and 2 with one.
    int32_t limit = request ? m.depthpages : m.pages;
    if (pages < 1 || pages > limit) return 0;
    // Replaces the old pages with zeroed ones, so pixel pointers from an earlier lock are dead
    // after this.
    rec.pages.assign(pages, std::vector<uint16_t>(static_cast<size_t>(m.width) * m.height));
    rec.mode = mode;
    // Written directly, so neither the log nor the state callback sees it. The display mode goes
    // through setstate, which adds a second logged call and tells the callback, by then with
    // rec.mode and the pages in place.
    rec.states[0][STATE_DEPTHBUFFER] = request ? 2 : 0;
    setstate(STATE_DISPLAYMODE, mode);
    return 1;
}

int32_t talloc(int32_t w, int32_t h, int32_t format, int32_t palettetype, uint32_t flags) {
    log("_VEXHAL_talloc@20", w, h, format, palettetype, flags);
    if (w < 1 || h < 1 || w > 256 || h > 256 || format < 1 || format > 11 || !formatlist[format]) return 0;
    // Formats 1 and 2 take one byte per texel, 6 and 10 take four, the others two. A 64 by 32
    // texture thus costs 2048 bytes in format 2, 4096 in format 5 and 8192 in format 6.
    int32_t bytes = w * h * (format <= 2 ? 1 : format == 6 || format == 10 ? 4 : 2);
    // Tested before anything is booked, so a refused texture uses up neither budget nor a handle.
    if (rec.textureused + bytes > VEXREC_TEXTURERAM) return 0;
    rec.textureused += bytes;
    rec.textures.push_back({rec.nexthandle, bytes});
    return rec.nexthandle++;
}

// Left out of the export table in two of the builds, hence maybe_unused. An unknown handle gives 0
// and leaves the budget alone.
[[maybe_unused]] int32_t tfree(int32_t handle) {
    log("_VEXHAL_tfree@4", handle);
    for (size_t i = 0; i < rec.textures.size(); ++i) {
        if (rec.textures[i].handle == handle) {
            rec.textureused -= rec.textures[i].bytes;
            rec.textures.erase(rec.textures.begin() + static_cast<long>(i));
            return 1;
        }
    }
    return 0;
}

bool known(int32_t handle) {
    for (const Texture& t : rec.textures)
        if (t.handle == handle) return true;
    return false;
}

int32_t tupdate(int32_t handle, const void* texels, const uint32_t* palette) {
    log("_VEXHAL_tupdate@12", handle, reinterpret_cast<intptr_t>(texels),
        reinterpret_cast<intptr_t>(palette));
    // Handle 0 stands for a palette without a texture and succeeds only if a palette is given. The
    // texels are not read; the log keeps just the pointers.
    return handle == 0 ? palette != nullptr : known(handle);
}

int32_t treset() {
    log("_VEXHAL_treset@0");
    rec.textures.clear();
    rec.textureused = 0;
    return 1;
}

int32_t settexture(int32_t handle) {
    log("_VEXHAL_settexture@4", handle);
    // Only values from VEXHAL_TEXTURE_FIRST up must be live textures; lower ones are stored
    // unchecked. The state is written directly, so the callback is not told.
    if (handle >= VEXHAL_TEXTURE_FIRST && !known(handle)) return 0;
    rec.states[0][STATE_TEXTURE] = handle;
    return 1;
}

int32_t window(int32_t page) {
    log("_VEXHAL_window@4", page);
    // Page 0 is stored as page 1. Page 2 is accepted even when the mode has a single page, and
    // currentpage then draws on the first.
    if (page == 0) page = 1;
    if (page < 1 || page > 2 || rec.mode == 0) return 0;
    rec.states[0][STATE_PAGE] = page;
    return 1;
}

int32_t clearwindow() {
    log("_VEXHAL_clearwindow@0");
    if (rec.mode == 0) return 0;
    auto c = static_cast<uint32_t>(rec.states[0][STATE_BACKGROUNDCOLOUR]);
    // Packs 0xRRGGBB into 5, 6 and 5 bits by dropping the low bits of each colour. 0xFF8040 gives
    // 0xF800, 0x0400 and 0x0008, together 0xFC08.
    auto pixel = static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F));
    for (uint16_t& p : rec.pages[currentpage()]) p = pixel;
    return 1;
}

int32_t flushwindow() {
    log("_VEXHAL_flushwindow@0");
    return 1;
}
int32_t idle() {
    log("_VEXHAL_idle@0");
    return 1;
}
// Counts the flip and returns the new count, 1 for the first after a reset. The pages are not
// swapped, so their contents stay where they were drawn.
int32_t pageflip() {
    log("_VEXHAL_pageflip@0");
    return ++rec.flips;
}
int32_t sync(int32_t what) {
    log("_VEXHAL_sync@4", what);
    return 0;
}
// Logged only; readrect and writerect take no notice of the clip.
int32_t clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    log("_VEXHAL_clip@16", x0, y0, x1, y1);
    return 1;
}

int32_t setstate(int32_t state, intptr_t value) {
    // The low 16 bits are the state and the high 16 the unit, so 0x1000A is state 10 of unit 1.
    int32_t id = state & 0xFFFF;
    int32_t unit = (state >> 16) & 0xFFFF;
    log("_VEXHAL_setstate@8", state, value);
    if (unit >= UNITS || id >= IDS || !VEXHAL_keptstate(id)) return 0;
    switch (id) {
    case STATE_VERSION:
        // A version outside the supported range is replaced by the newest. The corrected value is
        // what gets stored, reported by about and passed to the callback.
        if (value < VEXHAL_VERSION_MIN || value > VEXHAL_VERSION) value = VEXHAL_VERSION;
        rec.about.version = static_cast<int32_t>(value);
        break;
    case STATE_HOSTSERVICES:
        rec.hosted = value != 0;
        // Copied whole, so the caller's table need not outlive this call.
        if (value != 0) std::memcpy(&rec.host, reinterpret_cast<const void*>(value), sizeof rec.host);
        break;
    // Answers with the number from vexrec_setidle instead of 1, and returns before the callback is
    // reached.
    case STATE_IDLEPOLL: rec.states[unit][id] = value; return rec.idlewanted;
    case STATE_VERTEXLAYOUT: rec.states[0][STATE_VERTEXSTRIDE] = value ? 40 : 32; break;
    default: break;
    }
    rec.states[unit][id] = value;
    // Runs after the value is stored, so a callback just being installed is called for its own
    // installation. It gets the state with its unit bits. The callback is read from unit 0 only.
    if (auto callback = reinterpret_cast<VEXHAL_STATECALLBACK>(rec.states[0][STATE_CALLBACK]))
        callback(state, value);
    return 1;
}

// Gives -1 for a state it would not keep, by the same test as setstate.
[[maybe_unused]] intptr_t getstate(int32_t state) {
    int32_t id = state & 0xFFFF;
    int32_t unit = (state >> 16) & 0xFFFF;
    log("_VEXHAL_getstate@4", state);
    if (unit >= UNITS || id >= IDS || !VEXHAL_keptstate(id)) return -1;
    return rec.states[unit][id];
}

VEXHAL_LOCK* lockwindow() {
    log("_VEXHAL_lockwindow@0");
    const VEXHAL_MODE* m = currentmode();
    if (m == nullptr) return nullptr;
    auto allochook = reinterpret_cast<VEXHAL_ALLOCHOOK>(rec.states[0][STATE_ALLOCHOOK]);
    // The block belongs to the caller until unlockwindow frees it.
    void* block = allochook ? allochook(sizeof(VEXHAL_LOCK)) : std::malloc(sizeof(VEXHAL_LOCK));
    if (block == nullptr) return nullptr;
    auto* lock = static_cast<VEXHAL_LOCK*>(block);
    // Taken only once the block is there, so a failed lock leaves the host's display lock
    // untouched.
    hostlock(1);
    *lock = {rec.pages[currentpage()].data(), m->width * 2, m->format, m->width, m->height, currentpage(), 3};
    return lock;
}

int32_t unlockwindow(VEXHAL_LOCK* lock) {
    log("_VEXHAL_unlockwindow@4", reinterpret_cast<intptr_t>(lock));
    // Null counts as success but releases no display lock, as there is no lock to end.
    if (lock == nullptr) return 1;
    // Chosen now, not at lock time, so the hooks must not change between the two calls: a block
    // from malloc would otherwise reach the free hook, or the reverse.
    auto freehook = reinterpret_cast<VEXHAL_FREEHOOK>(rec.states[0][STATE_FREEHOOK]);
    if (freehook)
        freehook(lock);
    else
        std::free(lock);
    hostlock(0);
    return 1;
}

// Compares x with width - w rather than adding x and w, which could overflow. In a 640 wide mode a
// rectangle 100 wide fits up to x = 540. False while no mode is set.
bool inside(int32_t x, int32_t y, int32_t w, int32_t h) {
    const VEXHAL_MODE* m = currentmode();
    return m != nullptr && x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= m->width - w && y <= m->height - h;
}

// The rows in dest are packed w pixels apart, without padding, so dest needs w * h 16-bit pixels.
int32_t readrect(int32_t x, int32_t y, int32_t w, int32_t h, void* dest) {
    log("_VEXHAL_readrect@20", x, y, w, h, reinterpret_cast<intptr_t>(dest));
    if (!inside(x, y, w, h)) return 0;
    hostlock(1);
    const std::vector<uint16_t>& page = rec.pages[currentpage()];
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(static_cast<uint16_t*>(dest) + r * w,
                    &page[static_cast<size_t>(y + r) * currentmode()->width + x], w * 2u);
    hostlock(0);
    return 1;
}

// The reverse of readrect, with src packed the same way, so a block that was read can be written
// straight back.
int32_t writerect(int32_t x, int32_t y, int32_t w, int32_t h, const void* src) {
    log("_VEXHAL_writerect@20", x, y, w, h, reinterpret_cast<intptr_t>(src));
    if (!inside(x, y, w, h)) return 0;
    hostlock(1);
    std::vector<uint16_t>& page = rec.pages[currentpage()];
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(&page[static_cast<size_t>(y + r) * currentmode()->width + x],
                    static_cast<const uint16_t*>(src) + r * w, w * 2u);
    hostlock(0);
    return 1;
}

// Nothing is drawn into the pages; the vertices are logged in argument order, as in the other draw
// entries.
int32_t drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    log("_VEXHAL_drawtri@12");
    logvertex(a);
    logvertex(b);
    logvertex(c);
    return 1;
}
int32_t drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    log("_VEXHAL_drawquad@16");
    logvertex(a);
    logvertex(b);
    logvertex(c);
    logvertex(d);
    return 1;
}
int32_t drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    log("_VEXHAL_drawline@8");
    logvertex(a);
    logvertex(b);
    return 1;
}
[[maybe_unused]] int32_t drawsprite(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    log("_VEXHAL_drawsprite@8");
    logvertex(a);
    logvertex(b);
    return 1;
}
int32_t drawpoint(VEXHAL_VERTEXP a) {
    log("_VEXHAL_drawpoint@4");
    logvertex(a);
    return 1;
}

// Logs count * per + extra indexed vertices. A count of 0 or less still logs the call and returns
// 1, but reads no memory.
#define INDEXED(fn, name, per, extra)                                                       \
    [[maybe_unused]] int32_t fn(int32_t count, const void* base, const uint32_t* indices) { \
        log(name, count);                                                                   \
        if (count > 0) logindexed(base, indices, count*(per) + (extra));                    \
        return 1;                                                                           \
    }
// Counts are in primitives: 2 mesh triangles read 6 indices, while a strip of 4 triangles reads 4
// + 2 = 6, because each triangle after the first adds one vertex.
INDEXED(drawtrimesh, "_VEXHAL_drawtrimesh@12", 3, 0)
INDEXED(drawquadmesh, "_VEXHAL_drawquadmesh@12", 4, 0)
INDEXED(drawlinemesh, "_VEXHAL_drawlinemesh@12", 2, 0)
INDEXED(drawpointmesh, "_VEXHAL_drawpointmesh@12", 1, 0)
INDEXED(drawspritemesh, "_VEXHAL_drawspritemesh@12", 2, 0)
INDEXED(drawtristrip, "_VEXHAL_drawtristrip@12", 1, 2)
INDEXED(drawtrifan, "_VEXHAL_drawtrifan@12", 1, 2)
INDEXED(drawlinestrip, "_VEXHAL_drawlinestrip@12", 1, 1)
#undef INDEXED

#define PACKED(fn, name, extra)                          \
    int32_t fn(int32_t count, const void* base) {        \
        log(name, count);                                \
        if (count > 0) logpacked(base, count + (extra)); \
        return 1;                                        \
    }
PACKED(drawpointstrip, "_VEXHAL_drawpointstrip@8", 0)
PACKED(drawtristrip8, "_VEXHAL_drawtristrip@8", 2)
PACKED(drawtrifan8, "_VEXHAL_drawtrifan@8", 2)
PACKED(drawlinestrip8, "_VEXHAL_drawlinestrip@8", 1)
#undef PACKED

#define ENTRY(name, fn) \
    { name, reinterpret_cast<void*>(&fn) }
const VEXHAL_EXPORT exports[] = {
    ENTRY("_VEXHAL_about@0", about),
    ENTRY("_VEXHAL_is@0", is),
    ENTRY("_VEXHAL_init@0", initentry),
    ENTRY("_VEXHAL_restore@0", restore),
    ENTRY("_VEXHAL_selectdisplay@4", selectdisplay),
    ENTRY("_VEXHAL_setvideomode@12", setvideomode),
    ENTRY("_VEXHAL_talloc@20", talloc),
    ENTRY("_VEXHAL_tupdate@12", tupdate),
    ENTRY("_VEXHAL_treset@0", treset),
    ENTRY("_VEXHAL_settexture@4", settexture),
    ENTRY("_VEXHAL_window@4", window),
    ENTRY("_VEXHAL_clearwindow@0", clearwindow),
    ENTRY("_VEXHAL_flushwindow@0", flushwindow),
    ENTRY("_VEXHAL_idle@0", idle),
    ENTRY("_VEXHAL_pageflip@0", pageflip),
    ENTRY("_VEXHAL_sync@4", sync),
    ENTRY("_VEXHAL_clip@16", clip),
    ENTRY("_VEXHAL_setstate@8", setstate),
    ENTRY("_VEXHAL_lockwindow@0", lockwindow),
    ENTRY("_VEXHAL_unlockwindow@4", unlockwindow),
    ENTRY("_VEXHAL_readrect@20", readrect),
    ENTRY("_VEXHAL_writerect@20", writerect),
    ENTRY("_VEXHAL_drawtri@12", drawtri),
    ENTRY("_VEXHAL_drawquad@16", drawquad),
    ENTRY("_VEXHAL_drawline@8", drawline),
    ENTRY("_VEXHAL_drawpoint@4", drawpoint),
    ENTRY("_VEXHAL_drawtrimesh@12", drawtrimesh),
    ENTRY("_VEXHAL_drawquadmesh@12", drawquadmesh),
    ENTRY("_VEXHAL_drawlinemesh@12", drawlinemesh),
    ENTRY("_VEXHAL_drawpointmesh@12", drawpointmesh),
    ENTRY("_VEXHAL_drawpointstrip@8", drawpointstrip),
    ENTRY("_VEXHAL_drawtristrip@8", drawtristrip8),
    ENTRY("_VEXHAL_drawtrifan@8", drawtrifan8),
    ENTRY("_VEXHAL_drawlinestrip@8", drawlinestrip8),
#ifndef VEXREC_OLDSET
    ENTRY("_VEXHAL_drawsprite@8", drawsprite),
    ENTRY("_VEXHAL_drawspritemesh@12", drawspritemesh),
    ENTRY("_VEXHAL_drawtristrip@12", drawtristrip),
    ENTRY("_VEXHAL_drawtrifan@12", drawtrifan),
    ENTRY("_VEXHAL_drawlinestrip@12", drawlinestrip),
#ifndef VEXREC_NOOPTIONAL
    ENTRY("_VEXHAL_getstate@4", getstate),
    ENTRY("_VEXHAL_tfree@4", tfree),
#endif
#endif
    {nullptr, nullptr},
};
#undef ENTRY

}  // namespace

extern "C" {
// The table ends with a null name, which is how a reader finds its end without a count.
__attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() { return exports; }
__attribute__((visibility("default"))) int32_t vexrec_callcount() {
    return static_cast<int32_t>(rec.calls.size());
}
// The pointer is good only until the next logged call or reset, since the vector may move its
// elements as it grows. An index out of range gives null.
__attribute__((visibility("default"))) const VEXREC_CALL* vexrec_call(int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(rec.calls.size()) ? &rec.calls[i] : nullptr;
}
// Indexed over the whole log, starting from the first vertex noted in the call record. The pointer
// lasts only until another vertex is logged or the log is reset.
__attribute__((visibility("default"))) const VEXHAL_VERTEX* vexrec_vertex(int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(rec.vertices.size()) ? &rec.vertices[i] : nullptr;
}
__attribute__((visibility("default"))) void vexrec_reset() { reset(); }
__attribute__((visibility("default"))) void vexrec_setidle(int32_t wanted) { rec.idlewanted = wanted; }
// Replaces the whole set of flags, so the caller must repeat the ones it wants to keep.
__attribute__((visibility("default"))) void vexrec_setflags(uint32_t flags) { rec.about.flags = flags; }
// Kept until the next reset: the modes (records 1..count), the subtype and the answer of
// the presence check.
__attribute__((visibility("default"))) void vexrec_setmodes(const VEXHAL_MODE* list, int32_t count,
                                                            int32_t subtype) {
    // The blank record 0 makes list[0] mode 1, as in the built-in table.
    rec.ownmodes.assign(1, VEXHAL_MODE{});
    rec.ownmodes.insert(rec.ownmodes.end(), list, list + count);
    // Taken after the insert, which may have moved the records.
    rec.about.modelist = rec.ownmodes.data();
    rec.about.modecount = count;
    rec.about.subtype = subtype;
}
__attribute__((visibility("default"))) void vexrec_setis(int32_t answer) { rec.isanswer = answer; }
}
