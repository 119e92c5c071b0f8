/*
 * Describes the board to the host and rates how well this module suits it. The constant part of
 * the record is filled on first need; the rest is worked out by GLIDE2_refreshabout from the
 * hardware description and from Glide itself, which must be started at that moment. VEXHAL_is and
 * VEXHAL_about use a running Glide as it is, or else start it briefly, shut it down again and
 * unbind the library only if they were the ones to bind it.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/glide2/module/glide2module.h"

namespace {

constexpr uint32_t SIGNATURE = 0x33444658;  // 'X','F','D','3' in memory order

const int32_t formatlist[] = {0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, -1};
constexpr int32_t FORMATCOUNT = 11;
int32_t palettelist[] = {0, 0, 0, 0, 5, -1};
constexpr int32_t PALETTECOUNT = 4;

struct ModeRow {
    int32_t width, height, resolution, available;
};
// The row number is the mode number, so rows must not be reordered; row 0 is a filler that makes
// mode 1 640x480. Rows marked 0 at the end keep their number but get no pages in countpages.
constexpr ModeRow moderows[GLIDE2_MODECOUNT + 1] = {
    {0, 0, 0, 0},
    {640, 480, GR_RESOLUTION_640x480, 1},
    {800, 600, GR_RESOLUTION_800x600, 1},
    {1024, 768, GR_RESOLUTION_1024x768, 1},
    {1280, 1024, GR_RESOLUTION_1280x1024, 0},
    {1600, 1200, GR_RESOLUTION_1600x1200, 0},
    {512, 384, GR_RESOLUTION_512x384, 1},
    {640, 200, GR_RESOLUTION_640x200, 0},
    {640, 350, GR_RESOLUTION_640x350, 0},
    {640, 400, GR_RESOLUTION_640x400, 1},
    {960, 720, GR_RESOLUTION_960x720, 1},
    {856, 480, GR_RESOLUTION_856x480, 1},
    {512, 256, GR_RESOLUTION_512x256, 0},
    {1024, 768, GR_RESOLUTION_1024x768, 1},
    {1280, 1024, GR_RESOLUTION_1280x1024, 0},
    {1600, 1200, GR_RESOLUTION_1600x1200, 0},
    {400, 300, GR_RESOLUTION_400x300, 0},
    {320, 200, GR_RESOLUTION_320x200, 0},
    {320, 240, GR_RESOLUTION_320x240, 0},
    {400, 256, GR_RESOLUTION_400x256, 0},
};

struct Modes {
    VEXHAL_MODE table[GLIDE2_MODECOUNT + 1] = {};
    Modes() {
        // Starts at 1, leaving entry 0 all zero.
        for (int32_t m = 1; m <= GLIDE2_MODECOUNT; ++m) {
            const ModeRow& row = moderows[m];
            table[m] = {row.width, row.height, 16, TEXTURE_RGB_565, row.available, 0, 0, {0, 0, 0}};
        }
    }
} modetable;
VEXHAL_MODE* const modes = modetable.table;
VEXHAL_ABOUT about;

void fillconstants() {
    vexhal_startabout(&about, {SIGNATURE, VEXHAL_ABOUTSIZE,
                               VEXHAL_TEXTURESQUARE | VEXHAL_TEXTUREWIDTHPOWEROF2 |
                                   VEXHAL_TEXTUREHEIGHTPOWEROF2 | VEXHAL_GLOBALCLUT | VEXHAL_TRILINEAR2PASS,
                               1, 256, 1, 1, FORMATCOUNT, formatlist, PALETTECOUNT, palettelist,
                               GLIDE2_MODECOUNT, modes, "3Dfx Voodoo"});
    about.textureramtype = 1;
    about.dxversion = 5;
}

// Returns a pointer into the given text, or null when it holds no digit: "Glide 2.43" gives
// "2.43".
const char* fromdigit(const char* text) {
    while (*text != '\0' && (*text < '0' || *text > '9')) ++text;
    return *text != '\0' ? text : nullptr;
}

// Later tests overrule earlier ones, so their order matters: an fbiRev of 0x1100 passes both mask
// tests and ends as subtype 3 with rush set.
void classify(const GrSstConfig& sst) {
    about.subtype = sst.type;
    GLIDE2.rush = sst.type == GR_SSTTYPE_SST96;
    GLIDE2.addon = false;
    if (sst.type != GR_SSTTYPE_VOODOO) return;
    GLIDE2.addon = true;
    if ((sst.fbiRev & 0xF00) == 0x100) about.subtype = 2;
    if ((sst.fbiRev & 0xF000) == 0x1000) {
        about.subtype = 3;
        GLIDE2.addon = false;
        GLIDE2.rush = true;
    }
    if (sst.fbiRev == 0 && sst.fbRam > 5) {
        about.subtype = 3;
        GLIDE2.addon = false;
    }
}

// Relies on about.subtype, so classify must have run. A page takes two bytes a pixel: 4 MB hold
// two pages of 1024x768, giving 2 pages without depth but only 1 with it, since the depth buffer
// takes a page's room.
void countpages(int64_t memory, bool sli) {
    for (int32_t m = 1; m <= GLIDE2_MODECOUNT; ++m) {
        VEXHAL_MODE& mode = modes[m];
        int64_t pages = memory / (int64_t{2} * mode.width * mode.height);
        if (mode.width == 960 && !sli) pages = 0;
        if (mode.width > 800 && about.subtype == 1) pages = 0;
        if (!mode.available || pages < 1) {
            mode.pages = mode.depthpages = 0;
            continue;
        }
        mode.pages = static_cast<int32_t>(std::min<int64_t>(pages, 3));
        // Uses the count before the cap, so room for four pages still allows three with depth.
        mode.depthpages = static_cast<int32_t>(std::min<int64_t>(pages - 1, 3));
        if (about.subtype == 0) mode.depthpages = std::min(mode.depthpages, 2);
    }
}

// A temporary start of Glide for a look at the hardware; false when there is none.
bool starttemporarily() {
    // After true the caller must shut Glide down; after false Glide is not left started, but the
    // library may still be bound and is the caller's to release.
    if (!GLIDE2_bind()) return false;
    GrHwConfiguration boards{};
    if (!GLIDE2_hasbasics() || !GLIDE2.gr.grSstQueryBoards(&boards) || boards.num_sst < 1) return false;
    GLIDE2.gr.grGlideInit();
    if (GLIDE2.gr.grSstQueryHardware(&GLIDE2.hardware)) return true;
    GLIDE2.gr.grGlideShutdown();
    return false;
}

}  // namespace

VEXHAL_ABOUT* GLIDE2_aboutrecord() { return &about; }

const VEXHAL_MODE* GLIDE2_mode(int32_t mode) {
    return mode >= 1 && mode <= GLIDE2_MODECOUNT ? &modes[mode] : nullptr;
}

int32_t GLIDE2_resolution(int32_t mode) {
    return mode >= 1 && mode <= GLIDE2_MODECOUNT ? moderows[mode].resolution : 0;
}

void GLIDE2_refreshabout() {
    // A zero signature marks a record not filled yet.
    if (about.signature == 0) fillconstants();
    const GrSstConfig& sst = GLIDE2.hardware.SSTs[0];
    // Must come first: the SLI test below needs GLIDE2.rush and countpages needs the subtype.
    classify(sst);
    // Megabytes to bytes, widened before the shift: 4 becomes 4194304.
    int64_t memory = int64_t{sst.fbRam} << 20;
    const bool sli = sst.sliDetect != 0 && !GLIDE2.rush;
    if (sli) memory *= 2;
    countpages(memory, sli);
    int64_t ram =
        int64_t{GLIDE2.gr.grTexMaxAddress(GR_TMU0)} - 2 * int64_t{GLIDE2.gr.grTexMinAddress(GR_TMU0)};
    // Rounds up to a multiple of 16, so 2097144 becomes 2097152.
    if (ram > 0) ram = (ram + 15) & ~int64_t{15};
    about.textureramsize = static_cast<int32_t>(ram);
}

int32_t VEXHAL_is() {
    // The environment variable decides the score alone, before any hardware is touched; text that
    // is not a number gives 0.
    if (const char* value = std::getenv("VOODOO_IS")) return std::atoi(value);
    HAL_detectcpu();
    const bool bound = GLIDE2.library != nullptr;
    int32_t score = 0;
    if (!GLIDE2.running && starttemporarily()) {
        char text[80] = {};
        GLIDE2.gr.grGlideGetVersion(text);
        text[sizeof text - 1] = '\0';
        const char* version = fromdigit(text);
        // Compared as text: "2.43" scores 99, "2.60" scores 95, and an older version or one
        // without digits stays at 0.
        if (version != nullptr && std::strcmp(version, "2.42") >= 0)
            score = std::strcmp(version, "2.54") <= 0 ? 99 : 95;
        GLIDE2.gr.grGlideShutdown();
    } else if (GLIDE2.running) {
        score = 99;
    }
    if (!bound) GLIDE2_unbind();
    return score;
}

const VEXHAL_ABOUT* VEXHAL_about() {
    if (about.signature == 0) fillconstants();
    if (GLIDE2.running) {
        GLIDE2_refreshabout();
    } else {
        const bool bound = GLIDE2.library != nullptr;
        if (starttemporarily()) {
            // Has to precede the shutdown, because it asks Glide for the texture address range.
            GLIDE2_refreshabout();
            GLIDE2.gr.grGlideShutdown();
        }
        if (!bound) GLIDE2_unbind();
    }
    about.version = HAL.version;
    // Applied last, so that the refresh cannot overwrite an override.
    HAL_applyaboutoverrides(&about, GLIDE2_PREFIX);
    return &about;
}
