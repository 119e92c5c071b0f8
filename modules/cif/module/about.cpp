/*
 * Describes the board to the host: a score for how well it suits, and a record of texture formats,
 * palettes and display modes. Both rest on RAGE.info, read from the library, which is bound
 * briefly if it is not running. VEXHAL_about needs that reading and the 565 setting before it
 * builds the mode table, then trims its lists by capability. RAGE_formatoffered answers from the
 * trimmed lists.
 */
#include <cstdlib>
#include <cstring>

#include "modules/cif/module/rage.h"
#include "modules/common/module/hal.h"
#include "platform/registry/settings.h"

namespace {

constexpr uint32_t SIGNATURE = 0x52414745;  // 'E','G','A','R' in memory order
constexpr int32_t FORMATCOUNT = 10;
constexpr int32_t FORMATLIST[] = {0, 2, 1, 1, 1, 0, 1, 1, 0, 0, 1, -1};
constexpr int32_t PALETTECOUNT = 8;
constexpr int32_t PALETTELIST[] = {0, 0, 0, 2, 5, 0, 0, 0, 1, -1};

// Working copies, refilled from the constants at each VEXHAL_about call, so an entry zeroed for
// one reading can come back at the next.
int32_t formatlist[FORMATCOUNT + 2];
int32_t palettelist[PALETTECOUNT + 2];
VEXHAL_ABOUT about;

struct Size {
    int32_t width, height;
};
constexpr Size SIXTEEN[] = {{640, 480},  {800, 600},   {320, 200},  {320, 240}, {400, 300},
                            {512, 384},  {640, 400},   {720, 480},  {848, 480}, {1024, 768},
                            {1152, 864}, {1280, 1024}, {1600, 1200}};
constexpr Size OTHERS[] = {{320, 200},  {320, 240},   {400, 300},  {512, 384}, {640, 400},
                           {640, 480},  {720, 480},   {800, 600},  {848, 480}, {1024, 768},
                           {1152, 864}, {1280, 1024}, {1600, 1200}};

bool has1(uint32_t bit) { return (RAGE.info.caps1 & bit) != 0; }
bool has2(uint32_t bit) { return (RAGE.info.caps2 & bit) != 0; }

void pagesof(VEXHAL_MODE& m) {
    if (m.width >= 1280) {
        m.pages = 1;
        m.depthpages = 0;
        return;
    }
    const uint64_t page =
        static_cast<uint64_t>(m.width) * static_cast<uint64_t>(m.height) * static_cast<uint64_t>(m.depth) / 8;
    // 640x480 at 16 bits takes 614400 bytes, so 2097152 bytes of memory hold 3: three pages and,
    // one fewer, two for depth. From 4 up both counts stop at 3; with no memory known both are 0.
    const int64_t n = page != 0 ? static_cast<int64_t>(RAGE.info.memory / page) : 0;
    m.pages = n < 4 ? static_cast<int32_t>(n) : 3;
    m.depthpages = n < 4 ? static_cast<int32_t>(n > 0 ? n - 1 : 0) : 3;
}

// Reads the capabilities, binding the library for the moment when it is not running.
void learncapabilities() {
    if (RAGE.running) {
        RAGE_readinfo();
        return;
    }
    if (!RAGE_bind()) return;
    // What is read outlives the unbinding; if binding or reading fails, RAGE.info keeps what it
    // held before.
    RAGE_readinfo();
    RAGE_unbind();
}

}  // namespace

// The "display" section's Five6Five of system.ini in the settings file's folder.
int32_t RAGE_five6five() {
    char path[4096];
    if (settings_path(path, sizeof path) == 0) return 0;
    char* slash = std::strrchr(path, '/');
    // The length includes the slash; with no slash it is 0 and the name stands alone as a relative
    // path.
    const size_t folder = slash != nullptr ? static_cast<size_t>(slash - path + 1) : 0;
    static const char name[] = "system.ini";
    if (folder + sizeof name > sizeof path) return 0;
    std::memcpy(path + folder, name, sizeof name);
    char value[16];
    if (settings_readfile(path, "display", "Five6Five", value, sizeof value) == 0) return 0;
    return std::strcmp(value, "1") == 0 ? 1 : 0;
}

void RAGE_buildmodes() {
    RAGE.modes = {};
    const int32_t sixteen = RAGE.five6five ? TEXTURE_RGB_565 : TEXTURE_ARGB_1555;
    // Entry 0 stays empty, so a mode number is its index. The four loops add 13, 13, 12 and 10
    // modes, filling 1 to 48 exactly; add does not check the index, so a longer size table needs a
    // larger RAGE_MODECOUNT.
    int32_t at = 1;
    auto add = [&](const Size& s, int32_t bits, int32_t format) {
        VEXHAL_MODE& m = RAGE.modes[static_cast<size_t>(at++)];
        m = {s.width, s.height, bits, format, 1, 0, 0, {0, 0, 0}};
        pagesof(m);
    };
    for (const Size& s : SIXTEEN) add(s, 16, sixteen);
    for (const Size& s : OTHERS) add(s, 8, TEXTURE_INDEX_8);
    for (const Size& s : OTHERS)
        if (s.width <= 1280) add(s, 24, TEXTURE_RGB_888);
    for (const Size& s : OTHERS)
        if (s.width <= 1024) add(s, 32, TEXTURE_ARGB_8888);
}

int32_t VEXHAL_is() {
    if (const char* score = std::getenv("RAGE_IS"))
        return static_cast<int32_t>(std::strtol(score, nullptr, 10));
    HAL_detectcpu();
    const bool wasrunning = RAGE.running;
    if (!RAGE_bind()) return 0;
    const bool known = RAGE_readinfo();
    // A library that was already running is left so, because unbinding would drop the context in
    // use.
    if (!wasrunning) RAGE_unbind();
    if (!known) return 0;
    // Each missing capability costs 5: a board without fog and clamping scores 90.
    int32_t score = 100;
    for (uint32_t bit : {CIF_CAPS1_FOG, CIF_CAPS1_ALPHA, CIF_CAPS1_DEPTH, CIF_CAPS1_INDEX4, CIF_CAPS1_INDEX8,
                         CIF_CAPS1_DITHER})
        if (!has1(bit)) score -= 5;
    if (!has2(CIF_CAPS2_CLAMP)) score -= 5;
    return score > 0 ? score : 0;
}

const VEXHAL_ABOUT* VEXHAL_about() {
    learncapabilities();
    RAGE.five6five = RAGE_five6five() != 0;
    RAGE_buildmodes();
    std::memcpy(formatlist, FORMATLIST, sizeof FORMATLIST);
    std::memcpy(palettelist, PALETTELIST, sizeof PALETTELIST);
    if (!has1(CIF_CAPS1_INDEX4)) formatlist[TEXTURE_INDEX_4] = 0;
    if (!has1(CIF_CAPS1_INDEX8)) formatlist[TEXTURE_INDEX_8] = 0;
    if (!has2(CIF_CAPS2_PALETTE8)) palettelist[8] = 0;
    vexhal_startabout(
        &about,
        {SIGNATURE, VEXHAL_ABOUTSIZE_OLD,
         VEXHAL_TEXTURESQUARE | VEXHAL_TEXTUREWIDTHPOWEROF2 | VEXHAL_TEXTUREHEIGHTPOWEROF2, 1, 1024, 1, 1,
         FORMATCOUNT, formatlist, PALETTECOUNT, palettelist, RAGE_MODECOUNT, RAGE.modes.data(), "ATI Rage"});
    about.version = RAGE_ABOUTVERSION;
    about.subtype = has2(CIF_CAPS2_CLAMP) ? 3 : 2;
    about.textureramsize = static_cast<int32_t>(RAGE.info.memory);
    // RAGE_openmode sets RAGE.nonlocal, so this bit can differ before and after a mode is opened.
    about.textureramtype = 2 | (RAGE.nonlocal ? 0x8000 : 0);
    return &about;
}

// Whether the about record lets the board take a texture of this format and palette.
bool RAGE_formatoffered(int32_t format, int32_t palettetype);
bool RAGE_formatoffered(int32_t format, int32_t palettetype) {
    if (about.formatlist == nullptr) VEXHAL_about();
    // The bound is inclusive because entry 10 belongs to the list; the -1 after it is not zero and
    // would otherwise pass as offered.
    if (format < 0 || format > FORMATCOUNT || formatlist[format] == 0) return false;
    // Indexed formats need a palette type too: only 3, 4 and 8 have nonzero entries, and 8 drops
    // out without CIF_CAPS2_PALETTE8.
    if (format == TEXTURE_INDEX_4 || format == TEXTURE_INDEX_8)
        return palettetype >= 0 && palettetype <= PALETTECOUNT && palettelist[palettetype] != 0;
    return true;
}
