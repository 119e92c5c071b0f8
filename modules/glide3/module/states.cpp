/*
 * Carries the host's render states to Glide and handles page flips, waits and direct access to the
 * frame buffer. VEXHAL_setstate splits the id into state and unit, hands host hooks to the common
 * layer, sends textures to VEXHAL_settexture and gives the rest to apply; a state is recorded only
 * once accepted. Settings that a later call needs, such as the clear colour, fog range or swap
 * interval, wait in values. The frame buffer calls work on the buffer last chosen by VEXHAL_window
 * and bracket their access with the host's display lock.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modules/glide3/module/glide3module.h"

namespace {

// These are also the numbers the host passes with STATE_FOGMODE to choose a table.
enum FogKind : int32_t { FOG_LINEAR = 2, FOG_EXP = 4, FOG_EXP2 = 8 };
constexpr int32_t FOGTABLE_MAX = 1024;
// Bounds the busy waits in VEXHAL_pageflip and VEXHAL_sync, so a board that never reports the
// awaited value cannot hang the host.
constexpr int32_t POLLS = 4000000;

// Settings kept between calls, either because Glide takes them as arguments later or because they
// must be combined with others first.
struct Values {
    uint32_t clearcolour = 0;
    int32_t depthcmp = GR_CMP_LEQUAL;
    uint32_t depthclear = 0xFFFF;
    float halfwidth = 0.5f;
    int32_t fogkind = 0;  // 0 builds exponential tables
    double fognear = 0, fogfar = 0;
    float fogdensity = 0;
    int32_t antialias = 0;
    uint32_t swapinterval = 1;
    int32_t maxpending = 0;
};
Values values;

bool addon() { return !GLIDE3.uma; }

// Depth at fog table entry i. It doubles every four entries: entry 0 is 8/8 = 1, entry 4 is 16/8 =
// 2, entry 5 is 16/7 = 2.29, and entry 63 is 262144/5 = 52428.8.
float fogdepth(int32_t i) { return static_cast<float>(1 << (3 + i / 4)) / static_cast<float>(8 - i % 4); }

// The negated test also catches NaN, which 0/0 gives when the density is 0. A result of 0.5 rounds
// to 128.
uint8_t fogentry(double f) {
    if (!(f >= 0)) f = 0;  // also a table of no width or no density
    if (f > 1) f = 1;
    return static_cast<uint8_t>(std::lround(f * 255));
}

void buildfog(int32_t kind, uint8_t table[GR_FOG_TABLE_SIZE]) {
    const double d = values.fogdensity;
    // Dividing by the value at the deepest entry makes both exponential curves end at exactly 1,
    // so the last entry is 255 however small a positive density is.
    const double w63 = fogdepth(GR_FOG_TABLE_SIZE - 1);
    for (int32_t i = 0; i < GR_FOG_TABLE_SIZE; ++i) {
        const double w = fogdepth(i);
        double f;
        // With near 0 and far 65536, entry 63 gives 52428.8 / 65536 = 0.8, stored as 204.
        if (kind == FOG_LINEAR)
            f = (std::min(w, 65535.0) - values.fognear) / (values.fogfar - values.fognear);
        else if (kind == FOG_EXP2)
            f = (1 - std::exp(-(d * w) * (d * w))) / (1 - std::exp(-(d * w63) * (d * w63)));
        else
            f = (1 - std::exp(-d * w)) / (1 - std::exp(-d * w63));
        table[i] = fogentry(f);
    }
}

// A board with a larger table gets the 64 entries spread over it.
int32_t downloadfog(const uint8_t* table) {
    if (GLIDE3.fogentries <= GR_FOG_TABLE_SIZE) {
        GLIDE3.gr.grFogTable(table);
        return 1;
    }
    static uint8_t board[FOGTABLE_MAX];
    const int32_t size = GLIDE3.fogentries;
    // With a board table of 128, entries 0 and 1 both take table[0], 2 and 3 take table[1], and
    // 127 takes table[8160 / 128] = table[63].
    for (int32_t i = 0; i < std::min(size, FOGTABLE_MAX); ++i) board[i] = table[(32 + 64 * i) / size];
    GLIDE3.gr.grFogTable(board);
    return size > FOGTABLE_MAX ? 2 : 1;
}

int32_t buildanddownload(int32_t kind) {
    uint8_t table[GR_FOG_TABLE_SIZE];
    buildfog(kind, table);
    return downloadfog(table);
}

void alphatest(int32_t function) { GLIDE3.gr.grAlphaTestFunction(function); }

// The most texture units state 111 may ask for. The environment variable wins over the hardware; a
// failed query or a count out of range is taken as one unit.
int32_t tmulimit() {
    if (const char* value = std::getenv("VOODOO2_NUMTMU")) return std::atoi(value);
    int32_t tmus = 0;
    if (GLIDE3.gr.grGet(GR_NUM_TMU, sizeof tmus, &tmus) == 0 || tmus < 1 || tmus > GR_TMU_MAX) tmus = 1;
    return tmus;
}

// The value holds the bits of a float. Glide is told only when the current board has an open
// context; before that the gamma goes no further than HAL_gammaenvironment.
void setgamma(intptr_t bits) {
    const float gamma = HAL_bitsfloat(bits);
    HAL_gammaenvironment(gamma);
    int32_t board = GLIDE3.board >= 0 && GLIDE3.board < GLIDE3_BOARDS ? GLIDE3.board : 0;
    if (GLIDE3.contexts[board] != 0) GLIDE3.gr.guGammaCorrectionRGB(gamma, gamma, gamma);
}

// The modes in order: ordinary alpha blending, adding the source scaled by its alpha, darkening
// the destination by source alpha, and multiplying source and destination. The alpha channel
// simply takes the source value.
bool blend(int32_t value) {
    static constexpr int32_t factors[4][2] = {{GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA},
                                              {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE},
                                              {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA},
                                              {GR_BLEND_DST_COLOR, GR_BLEND_ZERO}};
    if (value < 0 || value > 3) return false;
    GLIDE3.gr.grAlphaBlendFunction(factors[value][0], factors[value][1], GR_BLEND_ONE, GR_BLEND_ZERO);
    return true;
}

bool unitcombine(int32_t unit, int32_t value) {
    if (value == 0) {
        if (unit == 0 || GLIDE3.tmus >= 2)
            GLIDE3.gr.grTexCombine(unit, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO,
                                   GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, 0, 0);
        GLIDE3_colorcombine(GLIDE3.shade, GLIDE3.textured == 1);
        return true;
    }
    if (value != 1 && value != 3) return false;
    // Combines 1 and 3 need a texture on unit 1. If the last one selected was not there, the
    // request waits until selecttexture next picks one for that unit.
    if (GLIDE3.lastontmu1) {
        GLIDE3_applyunitcombine(value);
    } else {
        GLIDE3.unitcombinepending = true;
        GLIDE3.unitcombine = value;
    }
    return true;
}

// The offsets are those of s0 and s1 in GlideVertex. Layout 0 points both units at the first
// coordinate pair; layout 1 gives unit 1 its own. The stride must change with it, as the two host
// vertex types differ in size.
void vertexlayout(int32_t value) {
    if (value == 0) {
        HAL_sethook(STATE_VERTEXSTRIDE, sizeof(VEXHAL_VERTEX));
        GLIDE3.gr.grVertexLayout(GR_PARAM_ST0, 24, GR_PARAM_ENABLE);
        if (GLIDE3.tmus >= 2) GLIDE3.gr.grVertexLayout(GR_PARAM_ST1, 24, GR_PARAM_ENABLE);
    } else if (value == 1) {
        HAL_sethook(STATE_VERTEXSTRIDE, sizeof(VEXHAL_VERTEX2));
        GLIDE3.gr.grVertexLayout(GR_PARAM_ST1, 32, GR_PARAM_ENABLE);
    }
}

// Applies a state the module handles itself; false when refused.
bool apply(int32_t state, int32_t unit, intptr_t value) {
    // Most states are 32-bit numbers. Those carrying a pointer must use value itself, since word
    // would drop the upper half on a 64-bit host.
    const int32_t word = static_cast<int32_t>(value);
    const bool second = GLIDE3.tmus >= 2;
    switch (state) {
    case STATE_BACKGROUNDCOLOUR: values.clearcolour = static_cast<uint32_t>(word); return true;
    case STATE_DEPTHBUFFER:
        if (word == 0) {
            GLIDE3.gr.grDepthBufferFunction(GR_CMP_ALWAYS);
            // A comparison that always passes would still write depth, so the mask is turned off
            // as well.
            GLIDE3.gr.grDepthMask(0);
            return true;
        }
        if (word != 1 && word != 2) return false;
        GLIDE3.gr.grDepthBufferMode(word == 1 ? GR_DEPTHBUFFER_ZBUFFER : GR_DEPTHBUFFER_WBUFFER);
        // Turning the buffer off replaced the comparison with ALWAYS, so the remembered one has to
        // be set again.
        GLIDE3.gr.grDepthBufferFunction(values.depthcmp);
        values.depthclear = 0xFFFF;
        GLIDE3.gr.grDepthMask(1);
        return true;
    // The exclusive or swaps 1 and 2: host value 1 selects Glide's 4x4 dither and 2 its 2x2.
    case STATE_DITHER: GLIDE3.gr.grDitherMode(word == 0 ? GR_DITHER_DISABLE : word ^ 3); return true;
    case STATE_SHADE:
        GLIDE3.shade = word;
        // The combine depends on both shade and texturing, so it is set again here. An undecided
        // textured value of -1 counts as untextured.
        GLIDE3_colorcombine(word, GLIDE3.textured == 1);
        return true;
    case STATE_FILTER:
        if (unit == 0) GLIDE3.gr.grTexFilterMode(0, word, word);
        if (unit == 1 && second) GLIDE3.gr.grTexFilterMode(1, word, word);
        return true;
    case STATE_LODBIAS:
        // The bias goes to both units whatever unit the id names, unlike the filter and clamp
        // states.
        GLIDE3.gr.grTexLodBiasValue(0, static_cast<float>(word));
        if (second) GLIDE3.gr.grTexLodBiasValue(1, static_cast<float>(word));
        return true;
    case STATE_DRAWSWITCH:
        values.antialias = word;
        if (word == 1) GLIDE3.gr.grEnable(GR_AA_ORDERED);
        return word == 1;
    case STATE_TRANSPARENCY:
        if (word < 0 || word > 2) return false;
        GLIDE3.gr.grChromakeyMode(word == 1 ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
        // Value 1 uses colour keying and the alpha test, value 2 the alpha test alone.
        // STATE_ALPHATEST sets the same Glide function, so whichever state comes last decides it.
        alphatest(word == 0 ? GR_CMP_ALWAYS : GR_CMP_GREATER);
        return true;
    case STATE_MIPMAP: {
        static constexpr int32_t modes[] = {GR_MIPMAP_DISABLE, GR_MIPMAP_NEAREST, GR_MIPMAP_NEAREST_DITHER};
        if (word < 0 || word > 2) return false;
        GLIDE3.gr.grTexMipMapMode(0, modes[word], 0);
        if (second) GLIDE3.gr.grTexMipMapMode(1, modes[word], 0);
        return true;
    }
    case STATE_CHROMACOLOUR: GLIDE3.gr.grChromakeyValue(static_cast<uint32_t>(word)); return true;
    case STATE_TEXTURECLAMP: {
        static constexpr int32_t modes[] = {GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_WRAP,
                                            GR_TEXTURECLAMP_MIRROR_EXT};
        // Mirroring is refused on boards without the extension; the check must come before the
        // table is indexed.
        if (word < 0 || word > 2 || (word == 2 && !GLIDE3.mirror)) return false;
        if (unit == 0) GLIDE3.gr.grTexClampMode(0, modes[word], modes[word]);
        if (unit == 1 && second) GLIDE3.gr.grTexClampMode(1, modes[word], modes[word]);
        return true;
    }
    case STATE_FOGDENSITY:
        // Whole numbers 1 to 4095 are reciprocals, so 1000 means 0.001. Anything else is read as
        // float bits; as floats, 1 to 4095 would be vanishingly small, so no useful density is
        // lost.
        values.fogdensity = word >= 1 && word <= 4095 ? 1.0f / static_cast<float>(word) : HAL_bitsfloat(word);
        return buildanddownload(values.fogkind) != 0;
    case STATE_FOGCOLOUR: GLIDE3.gr.grFogColorValue(static_cast<uint32_t>(word)); return true;
    case STATE_LINEWIDTH: values.halfwidth = static_cast<float>(word) * 0.5f; return true;
    case STATE_FOGTABLE:
    // The pointer must lead to a full table of GR_FOG_TABLE_SIZE bytes. Null is accepted and
    // leaves the board's table as it is.
    case 105: return value == 0 || downloadfog(reinterpret_cast<const uint8_t*>(value)) != 0;
    case STATE_FOGMODE:
        if (word == 0 || word == 1) {
            GLIDE3.gr.grFogMode(word == 0 ? GR_FOG_DISABLE : GR_FOG_WITH_TABLE_ON_Q);
            return true;
        }
        if (word != FOG_LINEAR && word != FOG_EXP && word != FOG_EXP2) return false;
        // Only remembered here: no table is built until the density is set, so the kind has to
        // come first. The near and far states build a linear table regardless.
        values.fogkind = word;
        return true;
    // Near and far each rebuild from the other's current value, so the table matches the wanted
    // range only after both are set. Multiplying as double avoids integer overflow.
    case STATE_FOGZNEAR: values.fognear = word * 65536.0; return buildanddownload(FOG_LINEAR) != 0;
    case STATE_FOGZFAR: values.fogfar = word * 65536.0; return buildanddownload(FOG_LINEAR) != 0;
    case STATE_DEPTHBIAS:
    case 102: GLIDE3.gr.grDepthBiasLevel(word); return true;
    case STATE_ALPHATEST:
        if (word == 0) {
            alphatest(GR_CMP_ALWAYS);
        } else {
            alphatest(GR_CMP_GEQUAL);
            // Only the low eight bits count as the reference; pixels with alpha at or above it
            // pass.
            GLIDE3.gr.grAlphaTestReferenceValue(static_cast<uint8_t>(word));
        }
        return true;
    case STATE_DEPTHCMP:
        if (word < GR_CMP_NEVER || word > GR_CMP_ALWAYS) return false;
        values.depthcmp = word;
        GLIDE3.gr.grDepthBufferFunction(word);
        return true;
    case STATE_UNITCOMBINE: return unitcombine(unit, word);
    case STATE_VERTEXLAYOUT: vertexlayout(word); return true;
    case 44:
        GLIDE3.gr.grTexDownloadTable(GLIDE3.palettetype, reinterpret_cast<const void*>(value));
        return true;
    case STATE_GAMMA:
    case 101: setgamma(value); return true;
    case STATE_ALPHA:
    case 104: return blend(word);
    case 57:
    case 106: GLIDE3.gr.grDepthMask(word); return true;
    case 60:
    case 103: values.swapinterval = static_cast<uint32_t>(word); return true;
    case 107:
        if (!addon()) return false;
        GLIDE3.usedirectdraw = word != 0;
        return true;
    case 108:
        if (!addon()) return false;
        word != 0 ? GLIDE3.gr.grDisable(GR_PASSTHRU) : GLIDE3.gr.grEnable(GR_PASSTHRU);
        return true;
    case STATE_MAXPENDING: values.maxpending = word; return true;
    case 110:
        if (value == 0) return false;
        *reinterpret_cast<void**>(value) = GLIDE3.library;
        return true;
    case 111:
        if (word < 0 || word > tmulimit()) return false;
        // Zero is accepted but leaves the unit count alone.
        if (word != 0) GLIDE3.tmus = word;
        return true;
    case 112:
        if (std::strcmp(GLIDE3.hardware, "Voodoo Banshee") != 0) return false;
        GLIDE3_closemode();
        return true;
    default: return false;  // nor would the common layer take it
    }
}

// False for states the common layer keeps. A new state of that sort must be listed here, or it
// reaches apply and is refused by the default case.
bool ownstate(int32_t state) {
    switch (state) {
    case STATE_CULL:
    case STATE_HOSTWINDOWED:
    case STATE_HOSTSERVICES:
    case STATE_HOSTWINDOW:
    case STATE_HOSTMESSAGE:
    case STATE_HOSTSETMSGHANDLER:
    case STATE_HOSTDISPLAYLOCK:
    case STATE_VERTEXSTRIDE:
    case STATE_VERSION:
    case STATE_ALLOCHOOK:
    case STATE_FREEHOOK:
    case STATE_CALLBACK:
    case STATE_TEXTURERESETS:
    case STATE_DISPLAYMODE:
    case STATE_PAGE:
    case STATE_SHAMELESSPLUG:
    case STATE_MODECHANGES: return false;
    default: return true;
    }
}

}  // namespace

int32_t VEXHAL_setstate(int32_t id, intptr_t value) {
    const int32_t state = id & 0xFFFF;
    // The upper half of the id names the texture unit: 0x10005 is state 5 on unit 1. Any upper
    // half other than 1 means unit 0.
    const int32_t unit = (static_cast<uint32_t>(id) >> 16) == 1 ? 1 : 0;
    // VEXHAL_settexture does its own recording, so this returns before the recording below.
    if (state == STATE_TEXTURE) return VEXHAL_settexture(static_cast<int32_t>(value));
    // The host's hooks are the common layer's; so is everything before Glide is bound.
    if (!ownstate(state) || GLIDE3.library == nullptr) return HAL_sethook(state, value);
    if (!apply(state, unit, value)) return 0;
    HAL_recordstate(state, value);
    return 1;
}

int32_t VEXHAL_window(int32_t page) {
    HAL_recordstate(STATE_PAGE, page);
    // Host pages count from 1 and Glide buffers from 0: page 2 is buffer 1, and 0 or less falls
    // back to buffer 0.
    GLIDE3.renderbuffer = (page < 1 ? 1 : page) - 1;
    if (GLIDE3.gr.grRenderBuffer != nullptr) GLIDE3.gr.grRenderBuffer(GLIDE3.renderbuffer);
    return 1;
}

int32_t VEXHAL_clearwindow() {
    GLIDE3.gr.grBufferClear(values.clearcolour, 0, values.depthclear);
    return 1;
}

int32_t VEXHAL_flushwindow() { return 1; }

// Waits until no more than maxpending swaps are queued, 0 by default, then queues this one. A
// failed query ends the wait at once. Returns the running frame count.
int32_t VEXHAL_pageflip() {
    VEXHAL_flushwindow();
    for (int32_t n = 0; n < POLLS; ++n) {
        int32_t pending = 0;
        if (GLIDE3.gr.grGet(GR_PENDING_BUFFERSWAPS, sizeof pending, &pending) == 0 ||
            pending <= values.maxpending)
            break;
    }
    GLIDE3.gr.grBufferSwap(values.swapinterval);
    return ++GLIDE3.frames;
}

int32_t VEXHAL_sync(int32_t kind) {
    int32_t words[2] = {};
    switch (kind) {
    case 0: GLIDE3.gr.grFinish(); return 0;
    case 1: return GLIDE3.gr.grGet(GR_IS_BUSY, sizeof words[0], words) != 0 ? words[0] : 0;
    case 2:
        // The first loop waits for position 0 and the second for it to leave 0, so the call
        // returns as a new scan begins rather than somewhere within the zero period. A failed
        // query ends either loop.
        for (int32_t n = 0;
             n < POLLS && GLIDE3.gr.grGet(GR_VIDEO_POSITION, sizeof words, words) != 0 && words[0] != 0;
             ++n) {
        }
        for (int32_t n = 0;
             n < POLLS && GLIDE3.gr.grGet(GR_VIDEO_POSITION, sizeof words, words) != 0 && words[0] == 0;
             ++n) {
        }
        return 0;
    case 3: return GLIDE3.gr.grGet(GR_FIFO_FULLNESS, sizeof words, words) != 0 ? 0xFFFF - words[1] : 0;
    default: return 0;
    }
}

int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    GLIDE3.gr.grClipWindow(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1),
                           static_cast<uint32_t>(y1));
    return 1;
}

namespace {

void displaylock(int32_t enter) {
    if (HAL.displaylock != nullptr) HAL.displaylock(enter);
}

}  // namespace

// Tries a read lock and a write lock and returns one record for both; bit 1 of kind stands for
// reading, bit 2 for writing. The display lock stays held until VEXHAL_unlockwindow, so each
// non-null result must be passed there.
VEXHAL_LOCK* VEXHAL_lockwindow() {
    // Queued drawing has to reach the buffer before the host touches its pixels.
    GLIDE3.gr.grFinish();
    displaylock(1);
    const int32_t buffer = GLIDE3.renderbuffer;
    GrLfbInfo info{};
    info.size = sizeof info;
    void* pixels = nullptr;
    int32_t pitch = 0, kind = 0;
    if (GLIDE3.gr.grLfbLock(GR_LFB_READ_ONLY, buffer, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, 0, &info)) {
        pixels = info.lfbPtr;
        pitch = static_cast<int32_t>(info.strideInBytes);
        kind |= 1;
    }
    // The first lock filled this in, and Glide needs the size set before each call.
    info = {};
    info.size = sizeof info;
    if (GLIDE3.gr.grLfbLock(GR_LFB_WRITE_ONLY, buffer, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, 0, &info)) {
        // The record has room for one pointer. The read pointer is kept when both locks succeed,
        // except on subtype 2, where the write pointer replaces it.
        if (kind == 0 || GLIDE3_aboutrecord()->subtype == 2) {
            pixels = info.lfbPtr;
            pitch = static_cast<int32_t>(info.strideInBytes);
        }
        kind |= 2;
    }
    auto* lock = kind != 0 ? static_cast<VEXHAL_LOCK*>(HAL_alloc(sizeof(VEXHAL_LOCK))) : nullptr;
    if (lock == nullptr) {
        // Leaves no lock held.
        if (kind & 2) GLIDE3.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, buffer);
        if (kind & 1) GLIDE3.gr.grLfbUnlock(GR_LFB_READ_ONLY, buffer);
        displaylock(0);
        return nullptr;
    }
    *lock = {pixels, pitch, TEXTURE_RGB_565, GLIDE3.width, GLIDE3.height, buffer, kind};
    return lock;
}

int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* lock) {
    if (lock == nullptr) return 1;
    int32_t result = 1;
    // Uses the buffer stored in the record, as VEXHAL_window may have chosen another since. With
    // both locks held, the result is that of the read unlock.
    if (lock->kind & 2) result = GLIDE3.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, lock->buffer);
    if (lock->kind & 1) result = GLIDE3.gr.grLfbUnlock(GR_LFB_READ_ONLY, lock->buffer);
    HAL_free(lock);
    displaylock(0);
    return result;
}

int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest) {
    displaylock(1);
    // Rows in dest are packed 16-bit pixels: a width of 100 gives a stride of 200 bytes.
    int32_t result = GLIDE3.gr.grLfbReadRegion(
        GLIDE3.renderbuffer, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
        static_cast<uint32_t>(height), static_cast<uint32_t>(2 * width), dest);
    displaylock(0);
    return result;
}

int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src) {
    displaylock(1);
    int32_t result = GLIDE3.gr.grLfbWriteRegion(
        GLIDE3.renderbuffer, static_cast<uint32_t>(x), static_cast<uint32_t>(y), GR_LFB_SRC_FMT_565,
        static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, 2 * width, src);
    displaylock(0);
    return result;
}

float GLIDE3_halfwidth() { return values.halfwidth; }
