/*
 * Builds the record that describes the board and its modes to the host, and scores how well this
 * module suits the machine. The record starts from fixed tables; GLIDE3_refreshabout then replaces
 * page counts, memory size and unit count with what Glide answers. VEXHAL_about and VEXHAL_is may
 * be called before VEXHAL_init, so they bind the library for the time of the call and leave it as
 * they found it. The refresh also sets facts in GLIDE3, such as uma, oldglide and tmus, that the
 * display code relies on.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/glide3/module/glide3module.h"

namespace {

constexpr uint32_t SIGNATURE = 0x33444632;  // '2','F','D','3' in memory order

// One word per texture format from 0: the formats the boards take natively.
const int32_t formatlist[] = {0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, -1};
// The list holds two words beyond this count, the last being the -1 that ends it; the assertion
// keeps count and list in step.
constexpr int32_t FORMATCOUNT = 11;
static_assert(sizeof formatlist / sizeof formatlist[0] == FORMATCOUNT + 2);
// The fifth word tells whether the board takes 6666 palettes.
int32_t palettelist[] = {0, 0, 0, 0, 5, -1};
constexpr int32_t PALETTECOUNT = 4;

// Rows are indexed by mode number, with row 0 as filler because modes start at 1. A row with
// available 0 keeps its number but is reported with no pages.
struct ModeRow {
    int32_t width, height, resolution, available, pages, depthpages;
};
constexpr ModeRow moderows[GLIDE3_MODECOUNT + 1] = {
    {0, 0, 0, 0, 0, 0},
    {640, 480, GR_RESOLUTION_640x480, 1, 3, 2},
    {800, 600, GR_RESOLUTION_800x600, 1, 2, 1},
    {1024, 768, GR_RESOLUTION_1024x768, 1, 0, 0},
    {1280, 1024, GR_RESOLUTION_1280x1024, 1, 0, 0},
    {1600, 1200, GR_RESOLUTION_1600x1200, 1, 0, 0},
    {512, 384, GR_RESOLUTION_512x384, 1, 3, 3},
    {640, 200, GR_RESOLUTION_640x200, 0, 0, 0},
    {640, 350, GR_RESOLUTION_640x350, 0, 0, 0},
    {640, 400, GR_RESOLUTION_640x400, 1, 3, 3},
    {960, 720, GR_RESOLUTION_960x720, 1, 1, 0},
    {856, 480, GR_RESOLUTION_856x480, 1, 2, 1},
    {512, 256, GR_RESOLUTION_512x256, 0, 0, 0},
    {1024, 768, GR_RESOLUTION_1024x768, 0, 0, 0},
    {1280, 1024, GR_RESOLUTION_1280x1024, 0, 0, 0},
    {1600, 1200, GR_RESOLUTION_1600x1200, 0, 0, 0},
    {400, 300, GR_RESOLUTION_400x300, 0, 0, 0},
    {320, 200, GR_RESOLUTION_320x200, 0, 0, 0},
    {320, 240, GR_RESOLUTION_320x240, 0, 0, 0},
    {400, 256, GR_RESOLUTION_400x256, 0, 0, 0},
};

// The page counts start as the table has them and are replaced from the hardware.
struct Modes {
    VEXHAL_MODE table[GLIDE3_MODECOUNT + 1] = {};
    Modes() {
        for (int32_t m = 1; m <= GLIDE3_MODECOUNT; ++m) {
            const ModeRow& row = moderows[m];
            table[m] = {row.width, row.height,     16,       TEXTURE_RGB_565, row.available,
                        row.pages, row.depthpages, {0, 0, 0}};
        }
    }
} modetable;
VEXHAL_MODE* const modes = modetable.table;
VEXHAL_ABOUT about;

// The board kinds the hardware text names; the first two are add-on boards.
constexpr const char* BOARDNAMES[] = {"Voodoo Graphics", "Voodoo Rush", "Voodoo2", "Voodoo Banshee",
                                      "Voodoo3 (tm)"};

void fillconstants() {
    // Called while the signature is still zero, and before any refresh in VEXHAL_about, because it
    // starts the record from the beginning.
    vexhal_startabout(&about, {SIGNATURE, VEXHAL_ABOUTSIZE,
                               VEXHAL_LINEWIDTH | VEXHAL_TEXTURESQUARE | VEXHAL_TEXTUREWIDTHPOWEROF2 |
                                   VEXHAL_TEXTUREHEIGHTPOWEROF2 | VEXHAL_GLOBALCLUT,
                               1, 256, 1, 1, FORMATCOUNT, formatlist, PALETTECOUNT, palettelist,
                               GLIDE3_MODECOUNT, modes, "3Dfx Voodoo 2"});
    about.version = HAL.version;
    if (GLIDE3.tmus < 2) about.flags |= VEXHAL_TRILINEAR2PASS;
    about.dxversion = 5;
}

// The text from its first decimal digit, or null when it has none.
const char* fromdigit(const char* text) {
    // "Glide Version 3.10" gives "3.10", which can then be compared as text.
    if (text == nullptr) return nullptr;
    while (*text != '\0' && (*text < '0' || *text > '9')) ++text;
    return *text != '\0' ? text : nullptr;
}

int32_t getword(uint32_t what, int32_t* value) { return GLIDE3.gr.grGet(what, sizeof *value, value) != 0; }

bool contains(const char* text, const char* word) {
    return text != nullptr && std::strstr(text, word) != nullptr;
}

}  // namespace

VEXHAL_ABOUT* GLIDE3_aboutrecord() { return &about; }

const VEXHAL_MODE* GLIDE3_mode(int32_t mode) {
    return mode >= 1 && mode <= GLIDE3_MODECOUNT ? &modes[mode] : nullptr;
}

// Callers must check the mode themselves, as GLIDE3_openmode does through GLIDE3_mode: the 0 for
// an unknown mode is no error mark that Glide would notice.
int32_t GLIDE3_resolution(int32_t mode) {
    return mode >= 1 && mode <= GLIDE3_MODECOUNT ? moderows[mode].resolution : 0;
}

// Asks Glide for all configurations of a mode with the given number of auxiliary buffers and
// returns the largest colour buffer count, or 0 if there is none or memory runs out.
int32_t GLIDE3_maxbuffers(int32_t mode, int32_t auxbuffers) {
    const GrResolution pattern = {GLIDE3_resolution(mode), GR_QUERY_ANY, GR_QUERY_ANY, auxbuffers};
    // The query runs twice: without a list it gives the size in bytes, then it fills the list. The
    // loop keeps within both results, so a second answer of another length cannot run past the
    // allocation.
    int32_t bytes = GLIDE3.gr.grQueryResolutions(&pattern, nullptr);
    if (bytes <= 0) return 0;
    auto* list = static_cast<GrResolution*>(HAL_alloc(static_cast<size_t>(bytes)));
    if (list == nullptr) return 0;
    int32_t filled = GLIDE3.gr.grQueryResolutions(&pattern, list);
    int32_t most = 0;
    for (int32_t i = 0;
         i < filled / static_cast<int32_t>(sizeof *list) && i < bytes / static_cast<int32_t>(sizeof *list);
         ++i)
        if (list[i].numColorBuffers > most) most = list[i].numColorBuffers;
    HAL_free(list);
    return most;
}

// Needs a bound library with Glide started. It runs again after each mode is opened, so it resets
// its fields before filling them.
void GLIDE3_refreshabout() {
    const char* hardware = GLIDE3.gr.grGetString(GR_HARDWARE);
    about.subtype = 0;
    GLIDE3.uma = true;
    GLIDE3.hardware[0] = '\0';
    if (hardware != nullptr) {
        // The position in BOARDNAMES is the subtype, so the order there matters. An unknown name
        // leaves 0.
        for (int32_t kind = 0; kind < 5; ++kind)
            if (std::strcmp(hardware, BOARDNAMES[kind]) == 0) about.subtype = kind;
        // Boards 0 and 2 count as having memory of their own; any other name, or none, counts as
        // shared.
        GLIDE3.uma = std::strcmp(hardware, BOARDNAMES[0]) != 0 && std::strcmp(hardware, BOARDNAMES[2]) != 0;
        // The record's last 80 bytes: at most 79 characters and a terminator.
        std::snprintf(GLIDE3.hardware, sizeof GLIDE3.hardware, "%s", hardware);
        if (HAL.version >= 106) std::snprintf(about.hardware, sizeof about.hardware, "%s", hardware);
    }
    const char* version = fromdigit(GLIDE3.gr.grGetString(GR_VERSION));
    // Text comparison, character by character: "3.03" is older than "3.10", while "3.10.9" is not.
    // GLIDE3_closemode shuts down such older libraries after closing a window.
    GLIDE3.oldglide = version != nullptr && std::strcmp(version, "3.10") < 0;

    int32_t uma = 0;
    // Only the success of the query counts; the value it returns is not looked at.
    about.textureramtype = GLIDE3.uma && getword(GR_MEMORY_UMA, &uma) ? 3 : 1;

    for (int32_t m = 1; m <= GLIDE3_MODECOUNT; ++m) {
        if (!modes[m].available) {
            modes[m].pages = modes[m].depthpages = 0;
            continue;
        }
        // Capped at three pages, the most this module reports. The second query asks for one
        // auxiliary buffer, so its count holds for modes with depth.
        modes[m].pages = std::min(GLIDE3_maxbuffers(m, 0), 3);
        modes[m].depthpages = std::min(GLIDE3_maxbuffers(m, 1), 3);
    }

    int64_t ram = int64_t{GLIDE3.gr.grTexMaxAddress(0)} - 2 * int64_t{GLIDE3.gr.grTexMinAddress(0)};
    // 0x1FFFF8 becomes 0x200000; a negative size is left unrounded.
    if (ram > 0) ram = (ram + 15) & ~int64_t{15};
    about.textureramsize = static_cast<int32_t>(ram);

    int32_t tmus = 0;
    if (getword(GR_NUM_TMU, &tmus) && tmus >= 1 && tmus <= GR_TMU_MAX) {
        // If the count is missing or out of range, drawing goes on with one unit while the record
        // reports 0 stages.
        GLIDE3.tmus = about.numstages = tmus;
    } else {
        GLIDE3.tmus = 1;
        about.numstages = 0;
    }
    // The environment overrides the count used for drawing; numstages keeps what the hardware
    // said.
    if (const char* value = std::getenv("VOODOO2_NUMTMU")) GLIDE3.tmus = std::atoi(value);

    const char* extension = GLIDE3.gr.grGetString(GR_EXTENSION);
    bool six = contains(extension, "PALETTE6666");
    // The table type for palette downloads and the fifth palette word must change together, or the
    // host would supply palettes in the wrong layout.
    GLIDE3.palettetype = six ? GR_TEXTABLE_PALETTE_6666_EXT : GR_TEXTABLE_PALETTE;
    palettelist[4] = six ? 1 : 5;
    GLIDE3.mirror = contains(extension, "TEXMIRROR");
}

int32_t VEXHAL_is() {
    // A set variable decides the score outright, before the processor or the library is looked at.
    if (const char* value = std::getenv("VOODOO2_IS")) return std::atoi(value);
    HAL_detectcpu();
    // The drawing entries' vertex conversion was made for 3DNow!-class processors.
    if (!HAL_cpu.k3d) return 0;
    // Noted before binding, so that a library already in use by the module is not closed at the
    // end.
    bool bound = GLIDE3.library != nullptr;
    if (!GLIDE3_bind()) return 0;
    int32_t score = 0;
    if (GLIDE3_hasbasics()) {
        const char* version = fromdigit(GLIDE3.gr.grGetString(GR_VERSION));
        int32_t boards = 0;
        // The version must be at least 3.01 and a board present, else the score stays 0. "3.10"
        // sorts before "3.10.9" and gets 100; a later one gets 95.
        if (version != nullptr && std::strcmp(version, "3.01") >= 0 && getword(GR_NUM_BOARDS, &boards) &&
            boards != 0)
            score = std::strcmp(version, "3.10.9") <= 0 ? 100 : 95;
    }
    if (!bound) GLIDE3_unbind();
    return score;
}

const VEXHAL_ABOUT* VEXHAL_about() {
    if (about.signature == 0) fillconstants();
    if (GLIDE3.running != GlideRun::stopped) {
        GLIDE3_refreshabout();
    } else {
        // With Glide stopped, it is started just long enough to be asked. GLIDE3.running stays
        // stopped, and the shutdown comes before unbinding, which clears the entries it needs.
        bool bound = GLIDE3.library != nullptr;
        int32_t boards = 0;
        if (GLIDE3_bind() && GLIDE3_hasbasics() && getword(GR_NUM_BOARDS, &boards) && boards >= 1) {
            GLIDE3.gr.grGlideInit();
            GLIDE3.gr.grErrorSetCallback(GLIDE3_errorcallback);
            GLIDE3.gr.grDisable(GR_SHAMELESS_PLUG);
            GLIDE3_refreshabout();
            GLIDE3.gr.grGlideShutdown();
        }
        if (!bound) GLIDE3_unbind();
    }
    about.version = HAL.version;
    // Last, so that the overrides win over both the constants and the detected values.
    HAL_applyaboutoverrides(&about, GLIDE3_PREFIX);
    return &about;
}
