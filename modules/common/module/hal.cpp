
/*
 * Keeps the state shared by a render module in HAL: the recorded state values, the host's hooks
 * and a few settings. State ids are sparse, so HAL_stateslot maps them to a dense table that
 * HAL_recordstate writes and VEXHAL_getstate reads. HAL_sethook stores the states that this layer
 * handles itself, then records them. HAL_setdefaultstates sends the starting values through the
 * module's own VEXHAL_setstate, with environment variables able to override many of them.
 * HAL_reset runs at load, so the fatal handler is in place before the host supplies its own.
 */
#include "modules/common/module/hal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

HAL_Layer HAL;

namespace {

struct Range {
    int32_t first, last;
};
constexpr Range ranges[] = {{0, 70}, {100, 110}, {200, 215}, {300, 315}, {400, 415}, {700, 715}};

// Counted at compile time so that the assertion below fails if a range changes without the table's
// size: 71 + 11 + 4 * 16 is 146.
constexpr int countslots() {
    int n = 0;
    for (const Range& r : ranges) n += r.last - r.first + 1;
    return n;
}
// The ranges name 146 ids; the table keeps its 147th slot unused.
static_assert(countslots() == HAL_STATESLOTS - 1);

// Sets the layer's defaults when the module is loaded.
struct Start {
    Start() { HAL_reset(); }
} start;

}  // namespace

// Clears everything, hooks included, without telling the callback. The three values set afterwards
// are those whose default is not zero.
void HAL_reset() {
    HAL = {};
    HAL.message = HAL_fatal;
    HAL.version = VEXHAL_VERSION;
    HAL.vertexstride = sizeof(VEXHAL_VERTEX);
}

// Adds up the sizes of the ranges passed on the way: id 205 skips 71 and 11 slots and lands 5
// further, at 87. Reordering the ranges would move the slots.
int HAL_stateslot(int32_t id) {
    int base = 0;
    for (const Range& r : ranges) {
        if (id >= r.first && id <= r.last) return base + (id - r.first);
        base += r.last - r.first + 1;
    }
    return -1;
}

// Forgets the recorded values only; the hooks and settings beside them stay.
void HAL_clearstates() { std::memset(HAL.states, 0, sizeof HAL.states); }

intptr_t VEXHAL_getstate(int32_t state) {
    int slot = HAL_stateslot(state);
    // An id outside the ranges answers -1, which a caller cannot tell from a recorded -1 such as
    // the default fog colour.
    return slot < 0 ? -1 : HAL.states[slot];
}

// Stored before the host hears of it, so the host may read it back in its callback.
void HAL_recordstate(int32_t id, intptr_t value) {
    int slot = HAL_stateslot(id);
    // An id without a slot, such as one carrying HAL_UNIT1, is not stored, yet the callback still
    // hears of it.
    if (slot >= 0) HAL.states[slot] = value;
    if (HAL.callback != nullptr) HAL.callback(id, value);
}

// Looks for the prefixed name first and then the same key under VEXHAL, so a module's own variable
// wins over the common one. The fallback serves only when neither is set: text that is not a
// number counts as 0.
int32_t HAL_getsetting(int32_t fallback, const char* prefix, const char* key) {
    char name[80];
    std::snprintf(name, sizeof name, "%s_%s", prefix, key);
    const char* value = std::getenv(name);
    if (value == nullptr) {
        std::snprintf(name, sizeof name, "VEXHAL_%s", key);
        value = std::getenv(name);
    }
    return value != nullptr ? static_cast<int32_t>(std::atoi(value)) : fallback;
}

void HAL_applyaboutoverrides(VEXHAL_ABOUT* about, const char* prefix) {
    // The field's present value is the fallback, so without a variable it stays as the module
    // filled it in.
    auto word = [prefix](auto& field, const char* key) {
        field = static_cast<std::remove_reference_t<decltype(field)>>(
            HAL_getsetting(static_cast<int32_t>(field), prefix, key));
    };
    word(about->signature, "signature");
    word(about->version, "version");
    // The position of a name is its bit number in the flags, so the order matters: linewidth is
    // bit 0 and trilinear2pass bit 7.
    static constexpr const char* bits[] = {
        "linewidth", "texturesquare", "texturewidthpowerof2", "textureheightpowerof2",
        "software",  "windowed",      "globalclut",           "trilinear2pass"};
    for (uint32_t bit = 0; bit < 8; ++bit) {
        uint32_t mask = 1u << bit;
        int32_t current = (about->flags & mask) != 0 ? 1 : 0;
        // Just the lowest bit of the setting counts, so 1 sets the flag while 0 and 2 both clear
        // it.
        if (HAL_getsetting(current, prefix, bits[bit]) & 1)
            about->flags |= mask;
        else
            about->flags &= ~mask;
    }
    word(about->texturewidthmin, "texturewidthmin");
    word(about->texturewidthmax, "texturewidthmax");
    word(about->texturewidthmultiple, "texturewidthmultiple");
    word(about->textureheightmin, "textureheightmin");
    word(about->textureheightmax, "textureheightmax");
    word(about->textureheightmultiple, "textureheightmultiple");
    word(about->clipalign, "clipalign");
    word(about->numstages, "numstages");
    word(about->subtype, "subtype");
    word(about->textureramsize, "textureramsize");
    word(about->textureramtype, "textureramtype");
    word(about->dxversion, "dxversion");
}

// A block must be given back under the same hooks it was allocated with; changing them in between
// would hand it to the wrong allocator.
void* HAL_alloc(size_t bytes) { return HAL.alloc != nullptr ? HAL.alloc(bytes) : std::malloc(bytes); }

int32_t HAL_free(void* block) {
    if (HAL.free != nullptr)
        HAL.free(block);
    else
        std::free(block);
    return 1;
}

namespace {

template <typename Hook>
Hook hook(intptr_t value) {
    return reinterpret_cast<Hook>(value);
}

// A null record forgets all four routines, after which HAL_report drops its messages.
void takehost(const VEXHAL_HOST* host) {
    HAL.windowhandle = host != nullptr ? host->windowhandle : nullptr;
    HAL.setmsghandler = host != nullptr ? host->setmsghandler : nullptr;
    HAL.displaylock = host != nullptr ? host->displaylock : nullptr;
    HAL.message = host != nullptr ? host->message : nullptr;
}

}  // namespace

// Answers 0 without recording anything for an id not handled here or a cull value outside 0 to 2.
// Accepted values are recorded as the host gave them.
int32_t HAL_sethook(int32_t id, intptr_t value) {
    const int32_t word = static_cast<int32_t>(value);
    switch (id) {
    case STATE_CULL:
        if (value < 0 || value > 2) return 0;
        break;
    case STATE_HOSTWINDOWED: HAL.windowed = word; break;
    case STATE_HOSTSERVICES: takehost(reinterpret_cast<const VEXHAL_HOST*>(value)); break;
    case STATE_HOSTWINDOW: HAL.window = value; break;
    case STATE_HOSTMESSAGE: HAL.message = hook<HAL_MESSAGE>(value); break;
    case STATE_HOSTSETMSGHANDLER: HAL.setmsghandler = hook<HAL_SETMSGHANDLER>(value); break;
    case STATE_HOSTDISPLAYLOCK: HAL.displaylock = hook<HAL_DISPLAYLOCK>(value); break;
    case STATE_VERTEXSTRIDE: HAL.vertexstride = word; break;
    case STATE_VERSION:
        // A version outside the supported span is replaced by VEXHAL_VERSION, but the value
        // recorded below is still the one given.
        HAL.version = value >= VEXHAL_VERSION_MIN && value <= VEXHAL_VERSION ? word : VEXHAL_VERSION;
        break;
    case STATE_ALLOCHOOK: HAL.alloc = hook<VEXHAL_ALLOCHOOK>(value); break;
    case STATE_FREEHOOK: HAL.free = hook<VEXHAL_FREEHOOK>(value); break;
    case STATE_CALLBACK: HAL.callback = hook<VEXHAL_STATECALLBACK>(value); break;
    case STATE_TEXTURERESETS: HAL.resets = word; break;
    case STATE_DISPLAYMODE: HAL.displaymode = word; break;
    case STATE_PAGE: break;
    case STATE_SHAMELESSPLUG: HAL.shamelessplug = word; break;
    case STATE_MODECHANGES: HAL.modechanges = word; break;
    default: return 0;
    }
    // Comes after the hook is stored, so a newly set callback hears of its own installation and a
    // removed one is not told.
    HAL_recordstate(id, value);
    return 1;
}

// Copies the bits rather than converting the number, so 1.0f becomes 0x3F800000. HAL_bitsfloat
// reverses this from the low 32 bits of a state value.
int32_t HAL_floatbits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float HAL_bitsfloat(intptr_t bits) {
    int32_t word = static_cast<int32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

void HAL_setdefaultstates(int32_t mode, int32_t pages, int32_t depthrequest, const char* prefix) {
    HAL_detectcpu();
    struct Default {
        int32_t state;
        const char* key;  // null: the default is set as it stands
        int32_t value;
    };
    // Two of the pages are not counted: three pages allow 1 pending, and two or fewer allow 0.
    const int32_t pending = pages - 2 > 0 ? pages - 2 : 0;
    const Default defaults[] = {
        {STATE_HINT, "HINT", 0},
        {STATE_TEXTURE, nullptr, 0},
        {STATE_CULL, "CULL", 1},
        {STATE_FILTER, "FILTER", 1},
        {STATE_SHADE, "SHADE", 1},
        {STATE_TRANSPARENCY, "TRANSPARENCY", 2},
        {STATE_ALPHATEST, "ALPHATEST", 16},
        {STATE_MIPMAP, "MIPMAP", 1},
        {STATE_BACKGROUNDCOLOUR, "BACKGROUNDCOLOUR", 0},
        {STATE_CHROMACOLOUR, "CHROMACOLOUR", 0},
        {STATE_DITHER, "DITHER", 1},
        {STATE_FOGTABLE, nullptr, 0},
        {STATE_FOGMODE, "FOGMODE", 0},
        {STATE_FOGDENSITY, "FOGDENSITY", 0},
        {STATE_FOGZNEAR, "STATE_FOGZNEAR", 0},
        {STATE_FOGZFAR, "FOGZFAR", HAL_floatbits(1.0f)},
        {STATE_FOGCOLOUR, "FOGCOLOUR", -1},
        {STATE_ALPHA, "ALPHA", 0},
        {STATE_TEXTURECLAMP, "TEXTURECLAMP", 0},
        {STATE_GAMMA, nullptr, HAL_floatbits(1.0f)},
        {STATE_DEPTHBIAS, "DEPTHBIAS", 0},
        {STATE_LODBIAS, nullptr, 0},
        {STATE_MAXPENDING, "MAXPENDING", pending},
        {STATE_VERTEXLAYOUT, nullptr, 0},
        {STATE_UNITCOMBINE, nullptr, 0},
        {STATE_UNITCOMBINE | HAL_UNIT1, nullptr, 0},
        {STATE_BACKBUFFERTYPE, "BACKBUFFERTYPE", 1},
        {STATE_FLATFANS, "FLATFANS", 1},
        {STATE_LINEWIDTH, "LINEWIDTH", 1},
        {STATE_STENCILBUFFER, "STENCILBUFFER", 0},
        {STATE_DISPLAYMODE, "DISPLAYMODE", mode},
        {STATE_LINEDOUBLE, "LINEDOUBLE", 0},
        {STATE_PAGE, nullptr, 0},
        {STATE_SHAMELESSPLUG, "SHAMELESSPLUG", 0},
    };
    // The answers are ignored, so a state the module refuses does not stop the ones after it.
    for (const Default& d : defaults)
        VEXHAL_setstate(d.state, d.key != nullptr ? HAL_getsetting(d.value, prefix, d.key) : d.value);
    int32_t depth = HAL_getsetting(depthrequest >= 1 ? 2 : 0, prefix, "DEPTHBUFFER");
    // A refused 2 is tried again as 1. An override of 0 or 1 gets a single try.
    if (!VEXHAL_setstate(STATE_DEPTHBUFFER, depth) && depth == 2) VEXHAL_setstate(STATE_DEPTHBUFFER, 1);
    VEXHAL_setstate(STATE_DEPTHCMP, HAL_getsetting(3, prefix, "DEPTHCMP"));
}

void HAL_report(int32_t severity, const char* text) {
    if (HAL.message != nullptr) HAL.message(severity, text);
}

// Any severity but 0 prints and returns. Severity 0 ends the process with exit code 10, so callers
// must not count on cleaning up after it.
void HAL_fatal(int32_t severity, const char* text) {
    if (text == nullptr) text = "";
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (severity != 0) return;
    // No desktop to show a box on: its text goes to standard error, as the window
    // layer does with every message box.
    std::fprintf(stderr, "Abort Message: %s\n", text);
    std::fflush(stderr);
    std::exit(10);
}

int32_t HAL_setenv(const char* name, const char* value) {
    char entry[512];
    std::snprintf(entry, sizeof entry, "%s=%s", name, value);
    size_t length = std::strlen(name);
    // The text is cut at 511 characters as a whole; the name keeps what fits.
    if (length < std::strlen(entry)) {
        // Splits the joined text at the equals sign, leaving name and value as two strings in one
        // buffer. A name that fills the buffer leaves no room for the sign, and nothing is set.
        entry[length] = '\0';
        setenv(entry, entry + length + 1, 1);
    }
    return 0;
}

// Writes the value twice over in eight-byte steps, using memcpy so the destination needs no
// alignment.
void HAL_fill(void* destination, uint32_t value, size_t bytes) {
    uint64_t pair = (uint64_t{value} << 32) | value;
    auto* out = static_cast<uint8_t*>(destination);
    size_t i = 0;
    for (; i + sizeof pair <= bytes; i += sizeof pair) std::memcpy(out + i, &pair, sizeof pair);
    // The steps end on a multiple of eight, so the pattern stays in phase: for 14 bytes, the last
    // 6 are one whole value and the first two bytes of the next.
    if (i < bytes) std::memcpy(out + i, &pair, bytes - i);
}

void HAL_gammaenvironment(float gamma) {
    char text[32];
    // Rounded to two decimals, so 1.256 is passed on as 1.26.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(gamma));
    for (const char* name : {"SST_RGAMMA", "SST_GGAMMA", "SST_BGAMMA", "SST_GAMMA", "SSTV2_RGAMMA",
                             "SSTV2_GGAMMA", "SSTV2_BGAMMA", "SSTV2_GAMMA"})
        HAL_setenv(name, text);
}
