#include "platform/glide2/standin/glide2x.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/glide3/standin/standin.h"
#include "platform/window/window.h"

using namespace glide3x;

namespace {

// The upper limit bounds the loop in queryhardware that fills one record per board; zero is
// allowed and makes that query fail.
int32_t boardcount() { return std::clamp(setting("GLIDE2X_BOARDS", 1), 0, GLIDE2_MAXBOARDS); }

// The Glide 3 stand-in notes its own calls; a Glide 2 call is noted once, as made.
template <typename Call>
void quietly(Call call) {
    // The old state is put back rather than plain true, so a log that was off stays off.
    const bool was = LIB.logging;
    LIB.logging = false;
    call();
    LIB.logging = was;
}

// The level blend of the two-pass trilinear mode. The stand-in samples the nearest
// level and takes every pixel as midway to the next, so each pass carries half.
struct Unit0 {
    int32_t function = GR_COMBINE_FUNCTION_LOCAL, factor = GR_COMBINE_FACTOR_ZERO;
} unit0;

// Two added passes at half weight sum to one full texel: a vertex red of 200 goes out as 100 in
// both passes.
float passweight() {
    if (unit0.function != GR_COMBINE_FUNCTION_BLEND_LOCAL) return 1.0f;
    if (unit0.factor == GR_COMBINE_FACTOR_LOD_FRACTION ||
        unit0.factor == GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION)
        return 0.5f;
    return 1.0f;
}

// The Glide 3 stand-in's vertex layout this library declares once at start.
struct Vertex3 {
    // The byte offsets are what layout() registers: q at 12, argb at 16, s at 24. The unused word
    // pads the vertex to 32 bytes and is registered under no parameter.
    float x, y, z, q;
    uint32_t argb, unused;
    float s, t;
};
static_assert(sizeof(Vertex3) == 32);

uint32_t channel(float value, float weight) {
    float v = value * weight;
    // Written as a negated test so that NaN, which fails every comparison, becomes 0 along with
    // the negatives.
    if (!(v >= 0.0f)) v = 0.0f;
    // Capping before rounding keeps the result within eight bits, so the shifts in convert cannot
    // spill into a neighbouring channel. Halves round up: 201 at weight 0.5 is 100.5 and gives
    // 101.
    return static_cast<uint32_t>(std::lround(std::min(v, 255.0f)));
}

Vertex3 convert(const GrVertex* v) {
    const float w = passweight();
    // Only red, green and blue take the pass weight; alpha goes through at full strength.
    const uint32_t argb =
        channel(v->a, 1.0f) << 24 | channel(v->r, w) << 16 | channel(v->g, w) << 8 | channel(v->b, w);
    // GLIDE2_SNAP comes off the drawn position only; where() logs the coordinates as the caller
    // gave them.
    return {v->x - GLIDE2_SNAP, v->y - GLIDE2_SNAP, v->ooz, v->oow, argb, 0,
            v->tmuvtx[0].sow,   v->tmuvtx[0].tow};
}

// Glide 2's counting-down codes as the Glide 3 stand-in's exponents.
int32_t lodlog2(int32_t lod) { return GR_LOD_LOG2_256 - lod; }
// The subtraction reverses the direction: code 3 gives 0, a square, and code 6 gives -3, the
// tallest shape.
int32_t aspectlog2(int32_t aspect) { return GR_ASPECT_LOG2_8x1 - aspect; }
// Tests the raw Glide 2 codes, so it has to run before the subtractions above, not on their
// results.
bool validcodes(int32_t small, int32_t large, int32_t aspect) {
    return inrange(small, GR_LOD_256, GR_LOD_1) && inrange(large, GR_LOD_256, GR_LOD_1) &&
           inrange(aspect, GR_ASPECT_8x1, GR_ASPECT_1x8);
}

// A shape with codes out of range becomes one the Glide 3 side refuses.
GrTexInfo info3(const GrTexInfo* info) {
    // Level -1 lies outside 0..8 and aspect 99 outside 3..-3, so no real texture shares this
    // shape.
    if (info == nullptr) return {-1, -1, 99, -1, nullptr};
    if (!validcodes(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2))
        return {-1, -1, 99, info->format, info->data};
    // For example level code 0 becomes exponent 8, a 256-texel side, and level code 8 becomes
    // exponent 0, a single texel.
    return {lodlog2(info->smallLodLog2), lodlog2(info->largeLodLog2), aspectlog2(info->aspectRatioLog2),
            info->format, info->data};
}

// Must stay in step with Vertex3 and with what convert fills in. Texture coordinates are
// registered for unit 0 alone.
void layout() {
    LIB.layout[GR_PARAM_XY] = offsetof(Vertex3, x);
    LIB.layout[GR_PARAM_Z] = offsetof(Vertex3, z);
    LIB.layout[GR_PARAM_Q] = offsetof(Vertex3, q);
    LIB.layout[GR_PARAM_PARGB] = offsetof(Vertex3, argb);
    LIB.layout[GR_PARAM_ST0] = offsetof(Vertex3, s);
}

void glideinit() {
    note("grGlideInit");
    quietly([] { ::grGlideInit(); });
    const int32_t tmus = std::clamp(setting("GLIDE2X_TMUS", 1), 1, 3);
    // The unit list is only ever cut down here: a setting of 1 trims two units to one, while a
    // setting above the present size leaves the list as it is.
    if (LIB.tmus.size() > static_cast<size_t>(tmus)) LIB.tmus.resize(static_cast<size_t>(tmus));
    // The reset state gives a pass weight of 1, so colours are unscaled until a grTexCombine asks
    // for the level blend.
    unit0 = Unit0{};
    layout();
}

// Reads the settings afresh on every call, so a changed environment shows up in the next hardware
// query or window open.
void describe(GrSstConfig* sst) {
    *sst = {setting("GLIDE2X_BOARDTYPE", GR_SSTTYPE_VOODOO), setting("GLIDE2X_FBMEM", 4),
            setting("GLIDE2X_FBIREV", 0x200), std::clamp(setting("GLIDE2X_TMUS", 1), 1, 3),
            setting("GLIDE2X_SLI", 0)};
}

// Succeeds even with no boards and reports a count of 0, whereas queryhardware answers 0 in that
// case.
int32_t queryboards(GrHwConfiguration* config) {
    note("grSstQueryBoards");
    if (config == nullptr) return 0;
    *config = {};
    config->num_sst = boardcount();
    return 1;
}

int32_t queryhardware(GrHwConfiguration* config) {
    note("grSstQueryHardware");
    if (config == nullptr || boardcount() == 0) return 0;
    *config = {};
    config->num_sst = boardcount();
    // The record was cleared first, so slots past num_sst hold zeros.
    for (int32_t i = 0; i < config->num_sst; ++i) describe(&config->SSTs[i]);
    return 1;
}

// Glide 2's close names no context, so the selected board's own is passed on.
void winclose() {
    note("grSstWinClose");
    quietly([] { ::grSstWinClose(LIB.boards[LIB.board].context); });
}

// The board's memory holds every page at once.
bool fits(int32_t width, int32_t height, int32_t colourbuffers, int32_t auxbuffers) {
    GrSstConfig sst;
    describe(&sst);
    int64_t memory = int64_t{sst.fbRam} << 20;
    // With SLI set, the memory of two boards counts as one pool.
    if (sst.sliDetect != 0) memory *= 2;
    // Two bytes a pixel, widened to 64 bits before multiplying. 640x480 with three buffers needs
    // 1843200 bytes and fits 4 MB (4194304); 1024x768 with three needs 4718592 and does not,
    // unless SLI doubles the memory.
    return int64_t{width} * height * 2 * (colourbuffers + auxbuffers) <= memory;
}

int32_t winopen(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colourformat, int32_t origin,
                int32_t colourbuffers, int32_t auxbuffers) {
    note("grSstWinOpen %d %d %d %d %d %d", resolution, refresh, colourformat, origin, colourbuffers,
         auxbuffers);
    Board& board = LIB.boards[LIB.board];
    int32_t width = 0, height = 0;
    // With no fixed resolution the size comes from the window's client area. A failure leaves 0 x
    // 0, which the check below refuses.
    if (resolution == GR_RESOLUTION_NONE) {
        const WindowPageOps* ops = window_page_ops(reinterpret_cast<WindowHandle>(window));
        // The size test comes before clientsize is called, so a shorter ops record from another
        // build is never read past its end.
        if (ops == nullptr || ops->size < sizeof(WindowPageOps) ||
            !ops->clientsize(reinterpret_cast<WindowHandle>(window), &width, &height))
            width = height = 0;
    } else if (inrange(resolution, 0, GR_RESOLUTIONS - 1)) {
        width = GLIDE3_WIDTHS[resolution];
        height = GLIDE3_HEIGHTS[resolution];
    }
    // Opening needs a started library and a selected board with no context yet; a second open
    // without a close is refused.
    if (!LIB.started || board.context != 0 || width <= 0 || height <= 0 ||
        !validopen(refresh, colourformat, origin, colourbuffers, auxbuffers)) {
        refuse("grSstWinOpen");
        return 0;
    }
    // Too little memory answers 0 without going through refuse, unlike the bad arguments above.
    if (!fits(width, height, colourbuffers, auxbuffers)) return 0;
    // Glide 2 expects a yes or no here, so the context number is reduced to 1 or 0.
    return openboard(window, width, height, colourbuffers, auxbuffers) != 0;
}

void downloadtable(int32_t tmu, int32_t type, const void* table) {
    note("grTexDownloadTable %d %d", tmu, type);
    // The Glide 3 entry takes no unit number, so a table for another unit has nowhere to go and is
    // refused.
    if (tmu != GR_TMU0) return refuse("grTexDownloadTable");
    quietly([&] { ::grTexDownloadTable(type, table); });
}

uint32_t status() {
    Board* board = current();
    // The pending swap count sits in bits 28 to 30, hence the cap at 7: two swaps give 0x20000000,
    // nine give 0x70000000. The other bits stay zero.
    return board != nullptr ? static_cast<uint32_t>(std::min(pendingswaps(board), 7)) << 28 : 0;
}

// The beam is in and out of the retrace on alternate reads: a wait for either passes.
int32_t retraceon() {
    static bool in = false;
    in = !in;
    return in ? 1 : 0;
}

void idle() { note("grSstIdle"); }
int32_t isbusy() { return 0; }

// The added 0 is the pixelpipeline argument that Glide 2's call lacks. No quietly here, so the
// Glide 3 entry's own logging is left as it is.
int32_t writeregion(int32_t buffer, uint32_t x, uint32_t y, int32_t sourceformat, uint32_t width,
                    uint32_t height, int32_t stride, const void* source) {
    return ::grLfbWriteRegion(buffer, x, y, sourceformat, width, height, 0, stride, source);
}

// Returns a string by value, so the c_str() pointers its callers pass to note last until that call
// ends. Very large coordinates are cut at 47 characters.
std::string where(const GrVertex* v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f,%.1f", static_cast<double>(v->x), static_cast<double>(v->y));
    return text;
}

void triangle(const GrVertex* a, const GrVertex* b, const GrVertex* c, uint32_t smooth) {
    // A null vertex drops the whole triangle before anything is logged or drawn.
    if (a == nullptr || b == nullptr || c == nullptr) return;
    note("%s %s %s %s", smooth != 0 ? "grAADrawTriangle" : "grDrawTriangle", where(a).c_str(),
         where(b).c_str(), where(c).c_str());
    const Vertex3 va = convert(a), vb = convert(b), vc = convert(c);
    drawtriangle(&va, &vb, &vc, smooth);
}

void drawtri(const GrVertex* a, const GrVertex* b, const GrVertex* c) { triangle(a, b, c, 0); }

void aadrawtri(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t ab, int32_t bc, int32_t ca) {
    // Packs the edge flags into a mask, any non-zero flag counting as set: ab and ca together give
    // 1 + 4 = 5.
    triangle(a, b, c, (ab ? 1u : 0u) | (bc ? 2u : 0u) | (ca ? 4u : 0u));
}

void line(const char* call, const GrVertex* a, const GrVertex* b) {
    if (a == nullptr || b == nullptr) return;
    const Vertex3 va = convert(a), vb = convert(b);
    // The line is drawn while the arguments are being evaluated, because drawline's result is part
    // of the logged text.
    note("%s %s %s %lld", call, where(a).c_str(), where(b).c_str(),
         static_cast<long long>(drawline(&va, &vb)));
}

void drawline2(const GrVertex* a, const GrVertex* b) { line("grDrawLine", a, b); }
void aadrawline(const GrVertex* a, const GrVertex* b) { line("grAADrawLine", a, b); }

void drawpoint(const GrVertex* a) {
    if (a == nullptr) return;
    const Vertex3 v = convert(a);
    note("grDrawPoint %s", where(a).c_str());
    // Points go through the public Glide 3 entry and so need quietly; triangles and lines call the
    // shared drawing routines directly.
    quietly([&] { ::grDrawPoint(&v); });
}

void gamma(float value) { note("grGammaCorrectionValue %.2f", static_cast<double>(value)); }

void texcombine(int32_t tmu, int32_t rgbfunction, int32_t rgbfactor, int32_t alphafunction,
                int32_t alphafactor, int32_t rgbinvert, int32_t alphainvert) {
    // Noted before the codes are rewritten below, so the log shows what the caller passed.
    note("grTexCombine %d %d %d %d %d %d %d", tmu, rgbfunction, rgbfactor, alphafunction, alphafactor,
         rgbinvert, alphainvert);
    // The level blend draws the unit's own texel, weighted in the vertex colour.
    const bool blend = rgbfunction == GR_COMBINE_FUNCTION_BLEND_LOCAL &&
                       (rgbfactor == GR_COMBINE_FACTOR_LOD_FRACTION ||
                        rgbfactor == GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION);
    // Has to come before the rewrite: passweight looks for the blend codes, and would answer 1 if
    // it saw the plain local function instead. Only unit 0 sets the weight.
    if (tmu == GR_TMU0) unit0 = {rgbfunction, rgbfactor};
    if (blend) {
        rgbfunction = GR_COMBINE_FUNCTION_LOCAL;
        rgbfactor = GR_COMBINE_FACTOR_ZERO;
    }
    quietly([&] {
        ::grTexCombine(tmu, rgbfunction, rgbfactor, alphafunction, alphafactor, rgbinvert, alphainvert);
    });
}

uint32_t calcmem(int32_t small, int32_t large, int32_t aspect, int32_t format) {
    note("grTexCalcMemRequired %d %d %d %d", small, large, aspect, format);
    // Wraps the loose codes in a record so that info3 can check and convert them; an invalid one
    // reaches Glide 3 as levels of -1 and aspect 99.
    const GrTexInfo info{small, large, aspect, format, nullptr};
    const GrTexInfo i = info3(&info);
    uint32_t bytes = 0;
    quietly(
        [&] { bytes = ::grTexCalcMemRequired(i.smallLodLog2, i.largeLodLog2, i.aspectRatioLog2, i.format); });
    return bytes;
}

void downloadmipmap(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info) {
    note("grTexDownloadMipMap %d %u %d", tmu, start, evenodd);
    const GrTexInfo i = info3(info);
    // A null record is passed on as null, not as the invalid shape info3 makes of it.
    quietly([&] { ::grTexDownloadMipMap(tmu, start, evenodd, info != nullptr ? &i : nullptr); });
}

void texsource(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info) {
    note("grTexSource %d %u", tmu, start);
    const GrTexInfo i = info3(info);
    quietly([&] { ::grTexSource(tmu, start, evenodd, info != nullptr ? &i : nullptr); });
}

void partial(int32_t tmu, uint32_t start, int32_t lod, int32_t largelod, int32_t aspect, int32_t format,
             int32_t evenodd, const void* data, int32_t firstrow, int32_t lastrow) {
    note("grTexDownloadMipMapLevelPartial %d %u %d %d", tmu, start, lod, largelod);
    // The single level travels in the small-level slot, so it is checked and converted together
    // with the large level and the aspect.
    const GrTexInfo info{lod, largelod, aspect, format, nullptr};
    const GrTexInfo i = info3(&info);
    quietly([&] {
        ::grTexDownloadMipMapLevelPartial(tmu, start, i.smallLodLog2, i.largeLodLog2, i.aspectRatioLog2,
                                          format, evenodd, data, firstrow, lastrow);
    });
}

void version(char text[80]) {
    // The parameter hides the function of the same name, hence the qualifier. The buffer holds 79
    // characters and the terminator; longer text is cut.
    if (text != nullptr) std::snprintf(text, 80, "%s", glide3x::text("GLIDE2X_VERSION", "2.43"));
}

void hints(int32_t type, uint32_t mask) { note("grHints %d %u", type, mask); }

uint32_t screenwidth() {
    Board* board = current();
    return board != nullptr ? static_cast<uint32_t>(board->width) : 0;
}

uint32_t screenheight() {
    Board* board = current();
    return board != nullptr ? static_cast<uint32_t>(board->height) : 0;
}

// The full count, not capped at 7 as in status().
int32_t numpending() {
    Board* board = current();
    return board != nullptr ? pendingswaps(board) : 0;
}

int32_t control(uint32_t code) {
    note("grSstControl %u", code);
    return 1;
}

uint32_t minaddress(int32_t tmu) { return ::grTexMinAddress(tmu); }

// Filled by position, so the order must match GLIDE2_Entries and the names exports.cpp pairs by
// index. Swapping two entries of the same signature, such as grDitherMode and grChromakeyMode,
// would compile and misroute both.
const GLIDE2_Entries entries = {
    glideinit,
    queryhardware,
    queryboards,
    ::grGlideShutdown,
    ::grSstSelect,
    winclose,
    winopen,
    ::grChromakeyValue,
    ::grAlphaTestReferenceValue,
    downloadtable,
    ::grRenderBuffer,
    ::grBufferClear,
    ::grBufferSwap,
    status,
    retraceon,
    idle,
    isbusy,
    ::grClipWindow,
    ::grColorCombine,
    ::grAlphaCombine,
    ::grAlphaBlendFunction,
    ::grCullMode,
    ::grTexFilterMode,
    ::grDitherMode,
    ::grChromakeyMode,
    ::grAlphaTestFunction,
    ::grDepthBufferMode,
    ::grDepthBufferFunction,
    ::grDepthMask,
    ::grFogColorValue,
    ::grFogMode,
    ::grFogTable,
    ::grLfbLock,
    ::grLfbUnlock,
    writeregion,
    ::grLfbReadRegion,
    drawtri,
    drawline2,
    drawpoint,
    gamma,
    ::grDepthBiasLevel,
    ::grTexMipMapMode,
    texcombine,
    calcmem,
    downloadmipmap,
    minaddress,
    ::grTexMaxAddress,
    texsource,
    ::grTexClampMode,
    version,
    aadrawtri,
    aadrawline,
    hints,
    ::grTexLodBiasValue,
    screenwidth,
    screenheight,
    numpending,
    control,
    partial,
};

}  // namespace

const GLIDE2_Entries* GLIDE2_standin_entries() { return &entries; }
