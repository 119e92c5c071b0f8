#pragma once
// The render-module interface: what the program and every render module agree on.
// A module is a shared object exporting one C routine, VEXHAL_exports, that answers
// its table of {decorated name, entry}; the host binds entries by those names, so the
// generations (41 names against the older 34) stay told apart by their export lists.
// Arguments are the natural C types; every value that may carry an address (state
// values, results of getstate) is pointer-sized.
#include <cstddef>
#include <cstdint>

// ---- Records crossing the module boundary --------------------------------------------

struct VEXHAL_VERTEX {
    float x, y;        // screen pixels
    float z;           // depth: 0 near, 1 far
    float oow;         // 1/w
    uint32_t colour;   // ARGB
    uint32_t colour2;  // 0 when the host has none
    float u, v;
};
static_assert(sizeof(VEXHAL_VERTEX) == 32);
static_assert(offsetof(VEXHAL_VERTEX, colour) == 16 && offsetof(VEXHAL_VERTEX, u) == 24);

// The two-texture layout (state 42 = 1, stride 40).
struct VEXHAL_VERTEX2 {
    VEXHAL_VERTEX v0;
    float u1, v1;
};
static_assert(sizeof(VEXHAL_VERTEX2) == 40);
static_assert(offsetof(VEXHAL_VERTEX2, u1) == 32);

struct VEXHAL_MODE {
    int32_t width;
    int32_t height;
    int32_t depth;   // bits per pixel
    int32_t format;  // TEXTURE_FORMAT of the pages
    int32_t available;
    int32_t pages;       // most pages without a depth buffer
    int32_t depthpages;  // most pages with a depth buffer
    int32_t reserved[3];
};
static_assert(sizeof(VEXHAL_MODE) == 40);
static_assert(offsetof(VEXHAL_MODE, depthpages) == 24);

// Bits of VEXHAL_ABOUT::flags.
constexpr uint32_t VEXHAL_LINEWIDTH = 1u << 0;
constexpr uint32_t VEXHAL_TEXTURESQUARE = 1u << 1;
constexpr uint32_t VEXHAL_TEXTUREWIDTHPOWEROF2 = 1u << 2;
constexpr uint32_t VEXHAL_TEXTUREHEIGHTPOWEROF2 = 1u << 3;
constexpr uint32_t VEXHAL_SOFTWARE = 1u << 4;
constexpr uint32_t VEXHAL_WINDOWED = 1u << 5;
constexpr uint32_t VEXHAL_GLOBALCLUT = 1u << 6;
constexpr uint32_t VEXHAL_TRILINEAR2PASS = 1u << 7;

// Values of VEXHAL_ABOUT::size: the generation of the record, not its C size (the three
// list pointers are pointer-sized here).
constexpr int32_t VEXHAL_ABOUTSIZE = 208;
constexpr int32_t VEXHAL_ABOUTSIZE_OLD = 128;

struct VEXHAL_ABOUT {
    uint32_t signature;  // four characters, e.g. '2','F','D','3' = 0x33444632
    int32_t size;        // VEXHAL_ABOUTSIZE or VEXHAL_ABOUTSIZE_OLD
    int32_t version;     // interface version in force (state 31)
    uint32_t flags;
    int32_t texturewidthmin;
    int32_t texturewidthmax;
    int32_t texturewidthmultiple;
    int32_t textureheightmin;
    int32_t textureheightmax;
    int32_t textureheightmultiple;
    int32_t clipalign;
    int32_t formatcount;        // highest TEXTURE_FORMAT the list describes
    const int32_t* formatlist;  // formatcount + 1 words, then -1
    int32_t palettecount;
    const int32_t* palettelist;  // palettecount + 1 words, then -1
    int32_t modecount;
    const VEXHAL_MODE* modelist;  // modecount + 1 records; record 0 is never a mode
    int32_t numstages;
    int32_t reserved;
    char name[32];
    int32_t subtype;
    int32_t textureramsize;
    int32_t textureramtype;
    int32_t moduleword;
    int32_t dxversion;
    char hardware[80];  // 208-byte generation only
};
static_assert(offsetof(VEXHAL_ABOUT, formatcount) == 44);
static_assert(offsetof(VEXHAL_ABOUT, formatlist) % alignof(void*) == 0);

// What every module's about record starts from; texture width and height share their
// limits.
struct VEXHAL_ABOUTSTART {
    uint32_t signature;
    int32_t size;
    uint32_t flags;
    int32_t texturemin, texturemax, texturemultiple;
    int32_t clipalign;
    int32_t formatcount;
    const int32_t* formatlist;
    int32_t palettecount;
    const int32_t* palettelist;
    int32_t modecount;
    const VEXHAL_MODE* modelist;
    const char* name;
};

// Clears the record and fills it from `start`; the module adds what is its own.
inline void vexhal_startabout(VEXHAL_ABOUT* about, const VEXHAL_ABOUTSTART& start) {
    *about = {};
    about->signature = start.signature;
    about->size = start.size;
    about->flags = start.flags;
    about->texturewidthmin = about->textureheightmin = start.texturemin;
    about->texturewidthmax = about->textureheightmax = start.texturemax;
    about->texturewidthmultiple = about->textureheightmultiple = start.texturemultiple;
    about->clipalign = start.clipalign;
    about->formatcount = start.formatcount;
    about->formatlist = start.formatlist;
    about->palettecount = start.palettecount;
    about->palettelist = start.palettelist;
    about->modecount = start.modecount;
    about->modelist = start.modelist;
    for (size_t i = 0; start.name != nullptr && start.name[i] != '\0' && i + 1 < sizeof about->name; ++i)
        about->name[i] = start.name[i];
}

// Format-list and palette-list bits.
constexpr int32_t VEXHAL_NATIVE = 1;
constexpr int32_t VEXHAL_CONVERTED = 2;
constexpr int32_t VEXHAL_POORALPHA = 4;

struct VEXHAL_LOCK {
    void* pixels;  // first pixel of the page
    int32_t pitch;
    int32_t format;  // TEXTURE_FORMAT
    int32_t width;
    int32_t height;
    int32_t buffer;  // 0 front, 1 back
    int32_t kind;    // 1 read, 2 write, 3 both
};
static_assert(offsetof(VEXHAL_LOCK, pitch) == sizeof(void*));

// Services the host lends a module (state 19).
struct VEXHAL_HOST {
    void (*yield)();
    intptr_t (*windowhandle)();
    int32_t (*setmsghandler)(uint32_t message, void* handler);
    void* (*getmsghandler)(uint32_t message);
    void (*directdraw)(void* object);
    void (*displaylock)(int32_t enter);
    void (*message)(int32_t severity, const char* text);
    void (*event)(int32_t event, intptr_t value);
};
static_assert(sizeof(VEXHAL_HOST) == 8 * sizeof(void*));

using VEXHAL_STATECALLBACK = void (*)(int32_t state, intptr_t value);
using VEXHAL_ALLOCHOOK = void* (*)(size_t size);
using VEXHAL_FREEHOOK = void (*)(void* pointer);

// ---- Texture and page pixel formats -----------------------------------------------------

enum TEXTURE_FORMAT : int32_t {
    TEXTURE_NA = 0,
    TEXTURE_INDEX_4 = 1,
    TEXTURE_INDEX_8 = 2,
    TEXTURE_ARGB_1555 = 3,
    TEXTURE_RGB_565 = 4,
    TEXTURE_RGB_888 = 5,
    TEXTURE_ARGB_8888 = 6,
    TEXTURE_ARGB_4444 = 7,
    TEXTURE_ALPHAINTENSITY_44 = 8,
    TEXTURE_ALPHAINDEX_88 = 9,
    TEXTURE_YUV_8888 = 10,
    TEXTURE_RGB_555 = 11,
    TEXTURE_TEX_565 = 12,
};
constexpr int TEXTURE_FORMATS = 13;
// The host's names of the formats, as they appear in its reports.
extern const char* const TEXTURE_FORMATNAMES[TEXTURE_FORMATS];

// ---- States ------------------------------------------------------------------------------
// The low 16 bits of a state number are the id, the high 16 bits the texture unit.

enum VEXHAL_STATEID : int32_t {
    STATE_TEXTURE = 1,
    STATE_CULL = 2,
    STATE_BACKGROUNDCOLOUR = 3,
    STATE_DEPTHBUFFER = 4,
    STATE_DITHER = 5,
    STATE_SHADE = 6,
    STATE_FILTER = 7,
    STATE_DRAWSWITCH = 9,
    STATE_TRANSPARENCY = 10,
    STATE_MIPMAP = 11,
    STATE_CHROMACOLOUR = 12,
    STATE_TEXTURECLAMP = 13,
    STATE_FOGDENSITY = 14,
    STATE_FOGCOLOUR = 15,
    STATE_LINEWIDTH = 16,
    STATE_FLATFANS = 17,
    STATE_HOSTWINDOWED = 18,
    STATE_HOSTSERVICES = 19,
    STATE_FOGMODE = 21,
    STATE_FOGZNEAR = 22,
    STATE_FOGZFAR = 23,
    STATE_DEPTHBIAS = 24,
    STATE_HOSTWINDOW = 25,
    STATE_HOSTMESSAGE = 26,
    STATE_HOSTSETMSGHANDLER = 27,
    STATE_HOSTDISPLAYLOCK = 28,
    STATE_VERTEXSTRIDE = 30,
    STATE_VERSION = 31,
    STATE_ALLOCHOOK = 32,
    STATE_FREEHOOK = 33,
    STATE_ALPHATEST = 36,
    STATE_IDLEPOLL = 37,
    STATE_DDRAWQUERY = 38,
    STATE_CALLBACK = 39,
    STATE_DEPTHCMP = 40,
    STATE_VERTEXLAYOUT = 42,
    STATE_BACKBUFFERTYPE = 43,
    STATE_GAMMA = 46,
    STATE_STENCILBUFFER = 47,
    STATE_ALPHA = 56,
    STATE_DISPLAYMODE = 58,
    STATE_PAGE = 59,
    STATE_SHAMELESSPLUG = 61,
    STATE_MAXPENDING = 109,
    STATE_TEXTFONT = 303,
    STATE_HINT = 304,
    STATE_LINEDOUBLE = 305,
    STATE_TEXTMODE = 306,
    STATE_VIEWSPLIT = 708,
};

constexpr int32_t VEXHAL_VERSION = 107;  // interface version the host asks for
constexpr int32_t VEXHAL_VERSION_MIN = 104;
constexpr int32_t VEXHAL_TEXTURE_FIRST = 17;  // handles are above the 0..16 "no texture" values

// True for the state ids a module keeps a value for (others read back as -1).
constexpr bool VEXHAL_keptstate(int32_t id) {
    return (id >= 0 && id <= 70) || (id >= 100 && id <= 110) || (id >= 200 && id <= 215) ||
           (id >= 300 && id <= 315) || (id >= 400 && id <= 415) || (id >= 700 && id <= 715);
}

// ---- Entries -----------------------------------------------------------------------------

using VEXHAL_VERTEXP = const VEXHAL_VERTEX*;

struct VEXHAL_PROCS {
    const VEXHAL_ABOUT* (*about)();
    int32_t (*is)();
    int32_t (*init)();
    int32_t (*restore)();
    int32_t (*selectdisplay)(int32_t board);
    int32_t (*setvideomode)(int32_t mode, int32_t pages, int32_t depthrequest);
    int32_t (*talloc)(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags);
    int32_t (*tfree)(int32_t handle);
    int32_t (*tupdate)(int32_t handle, const void* texels, const uint32_t* palette);
    int32_t (*treset)();
    int32_t (*window)(int32_t page);
    int32_t (*clearwindow)();
    int32_t (*flushwindow)();
    int32_t (*pageflip)();
    int32_t (*sync)(int32_t what);
    int32_t (*clip)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t (*setstate)(int32_t state, intptr_t value);
    intptr_t (*getstate)(int32_t state);
    int32_t (*settexture)(int32_t handle);
    VEXHAL_LOCK* (*lockwindow)();
    int32_t (*unlockwindow)(VEXHAL_LOCK* lock);
    int32_t (*readrect)(int32_t x, int32_t y, int32_t width, int32_t height, void* dest);
    int32_t (*writerect)(int32_t x, int32_t y, int32_t width, int32_t height, const void* src);
    int32_t (*drawquad)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d);
    int32_t (*drawquadmesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawtri)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c);
    int32_t (*drawtrimesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawtristrip)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawtrifan)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawline)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
    int32_t (*drawlinemesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawlinestrip)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawpoint)(VEXHAL_VERTEXP a);
    int32_t (*drawpointmesh)(int32_t count, const void* vertices, const uint32_t* indices);
};

// Entries of the current generation the host does not bind.
using VEXHAL_IDLE = int32_t (*)();
using VEXHAL_DRAWSPRITE = int32_t (*)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
using VEXHAL_DRAWSPRITEMESH = int32_t (*)(int32_t count, const void* vertices, const uint32_t* indices);
using VEXHAL_DRAWPACKED = int32_t (*)(int32_t count, const void* vertices);

// One bound entry: its decorated export name and where VEXHAL_PROCS keeps it.
struct VEXHAL_BINDING {
    const char* name;
    size_t offset;
    bool required;
};
constexpr int VEXHAL_BOUNDCOUNT = 34;
extern const VEXHAL_BINDING VEXHAL_BINDINGS[VEXHAL_BOUNDCOUNT];

// The seven names of the current generation beyond the bound ones.
constexpr int VEXHAL_EXTRACOUNT = 7;
extern const char* const VEXHAL_EXTRANAMES[VEXHAL_EXTRACOUNT];

// The older generation's 34 names (no getstate, tfree, sprites, nor 12-byte strips/fans).
constexpr int VEXHAL_OLDCOUNT = 34;
extern const char* const VEXHAL_OLDNAMES[VEXHAL_OLDCOUNT];

// ---- The ELF export table ------------------------------------------------------------------

struct VEXHAL_EXPORT {
    const char* name;  // decorated, e.g. "_VEXHAL_drawtri@12"; null ends the table
    void* entry;
};
using VEXHAL_EXPORTS = const VEXHAL_EXPORT* (*)();
// The one routine a module exports (extern "C"), by this name.
constexpr const char* VEXHAL_EXPORTSNAME = "VEXHAL_exports";

// The entry a table gives for a decorated name, or null.
void* VEXHAL_findexport(const VEXHAL_EXPORT* table, const char* name);
