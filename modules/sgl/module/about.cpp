/*
 * Describes the board to the host: a presence score, a capability record and a table of screen
 * modes. The table lives in one anonymous page that is built once from display enumeration and
 * then reused, since the builder returns early while the pointer is set. The capability query
 * starts and stops the driver when its version is still unknown, because version, mode count and
 * table pointer outlast that round trip.
 */
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "modules/sgl/module/powervr.h"

namespace {

constexpr uint32_t SIGNATURE = 0x50575652;  // 'R','V','W','P' in memory order
// The count below leaves out both the entry at index 0 and the closing -1, so 13 entries give 11;
// palettelist follows the same rule, with 6 giving 4.
const int32_t formatlist[] = {0, 0, 3, 0, 3, 3, 0, 1, 0, 0, 0, 1, -1};
constexpr int32_t FORMATCOUNT = 11;
const int32_t palettelist[] = {0, 2, 2, 2, 2, -1};
constexpr int32_t PALETTECOUNT = 4;

VEXHAL_ABOUT about;

int32_t modecapacity() { return static_cast<int32_t>(sysconf(_SC_PAGESIZE) / sizeof(VEXHAL_MODE)); }

struct Enumeration {
    uint32_t memory;
};

bool enumerated(const DDRAW_ModeDesc& mode, void* data) {
    const Enumeration* e = static_cast<const Enumeration*>(data);
    if (mode.format.bits != 16 && mode.format.bits != 32) return true;
    const int32_t format = POWERVR_texelformat(mode.format);
    if (format == TEXTURE_NA) return true;
    const uint32_t page = static_cast<uint32_t>(mode.width * mode.height * (mode.format.bits / 8));
    // Pages that fit in video memory: with 2 MiB, 640x480 at 16 bits takes 614400 bytes and gives
    // 3, while 1024x768 gives 1 and is dropped, as flipping needs two.
    const int32_t frames = static_cast<int32_t>(e->memory / page);
    if (frames <= 1) return true;
    const int32_t depth = format == TEXTURE_RGB_555 ? 15 : mode.format.bits;
    int32_t slot = 0;
    // Slots 1 and 2 are reserved for these two sizes and overwritten in place; other modes are
    // appended. Slot 0 stays unused, hence the + 1 against the capacity.
    if (mode.format.bits == 16 && mode.width == 640 && mode.height == 480)
        slot = 1;
    else if (mode.format.bits == 16 && mode.width == 800 && mode.height == 600)
        slot = 2;
    else if (POWERVR.modecount + 1 < modecapacity())
        slot = ++POWERVR.modecount;
    else
        return false;  // the table is full
    POWERVR.modes[slot] = {mode.width, mode.height, depth, format, 1, frames, frames, {0, 0, 0}};
    return true;
}

}  // namespace

int32_t POWERVR_texelformat(const DDRAW_PixelFormat& format) {
    // A green mask of 0x7E0 has six bits; any other 16-bit layout counts as 555.
    if (format.bits == 16) return format.green == 0x7E0 ? TEXTURE_RGB_565 : TEXTURE_RGB_555;
    if (format.bits == 32) return TEXTURE_RGB_888;
    return TEXTURE_NA;
}

void POWERVR_buildmodes() {
    if (POWERVR.modes != nullptr) return;
    void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    POWERVR.modes = static_cast<VEXHAL_MODE*>(page);
    POWERVR.modes[1] = {640, 480, 16, TEXTURE_RGB_565, 0, 0, 0, {0, 0, 0}};
    POWERVR.modes[2] = {800, 600, 16, TEXTURE_RGB_565, 0, 0, 0, {0, 0, 0}};
    POWERVR.modecount = 2;
    DDRAW_Display* display = ddraw_create();
    Enumeration e{2u * 1024 * 1024};
    if (ddraw_freememory(display, &e.memory) != DDRAW_OK) e.memory = 2u * 1024 * 1024;
    POWERVR.freememory = e.memory;
    ddraw_enummodes(display, enumerated, &e);
    ddraw_release(display);
}

void POWERVR_freemodes() {
    if (POWERVR.modes != nullptr) munmap(POWERVR.modes, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    POWERVR.modes = nullptr;
    POWERVR.modecount = 0;
}

void POWERVR_contextdefaults() {
    SGL_CONTEXT& c = POWERVR.context;
    c = {};
    c.flags = SGLTT_GOURAUD;
    c.fogcolour[0] = c.fogcolour[1] = c.fogcolour[2] = 1.0f;
    c.cliptiles[2] = c.cliptiles[3] = 4095;
    c.tilescale[0] = c.tilescale[1] = 1.0f / SGL_TILE;
    std::memcpy(POWERVR.frameclip, c.cliptiles, sizeof POWERVR.frameclip);
}

int32_t VEXHAL_is() {
    if (const char* score = std::getenv("POWER_IS"))
        return static_cast<int32_t>(std::strtol(score, nullptr, 10));
    void* library = POWERVR_openlibrary("sgl.dll");
    if (library == nullptr) return 0;
    dlclose(library);
    return 100;
}

const VEXHAL_ABOUT* VEXHAL_about() {
    if (POWERVR.version < 0 && POWERVR.library == nullptr) {
        // Has to come before the record is filled, which reads the mode count and table pointer.
        // If the library cannot be bound, version stays -1 and the next query tries again.
        VEXHAL_init();
        VEXHAL_restore();
    }
    vexhal_startabout(&about, {SIGNATURE, VEXHAL_ABOUTSIZE_OLD,
                               VEXHAL_LINEWIDTH | VEXHAL_TEXTURESQUARE | VEXHAL_TEXTUREWIDTHPOWEROF2 |
                                   VEXHAL_TEXTUREHEIGHTPOWEROF2,
                               16, 256, 16, 32, FORMATCOUNT, formatlist, PALETTECOUNT, palettelist,
                               POWERVR.modecount, POWERVR.modes, "NEC PowerVR"});
    about.version = POWERVR_ABOUTVERSION;
    // The version was parsed as hex, so "0x0046" is 70 and gives 2; 42 to 69 give 1, and 41 or
    // less gives 0.
    about.subtype = POWERVR.version >= 70 ? 2 : POWERVR.version > 41 ? 1 : 0;
    if (POWERVR.library != nullptr) about.textureramsize = POWERVR.sgl.sgl_get_free_texture_mem();
    return &about;
}
