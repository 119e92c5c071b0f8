/*
 * Turns the interface's numbered states into Glide 2 calls and does the frame work around drawing:
 * choosing a buffer, clearing, flipping, syncing and pixel access. A state enters at
 * VEXHAL_setstate, which sends it to the texture code, to the common layer or to apply, and
 * records it after apply only if apply accepts it. Some states are merely kept in values until a
 * clear, a flip or a depth change reads them. VEXHAL_window picks the buffer that later locks and
 * rectangle copies work on.
 */
#include <cmath>
#include <cstdio>

#include "modules/glide2/module/glide2module.h"

namespace {

// A limit on loop turns, not on time, so that a board that stops answering cannot hang the caller.
constexpr int32_t POLLS = 4000000;

// Settings that must outlive the call that sets them: VEXHAL_clearwindow reads the two clear
// values, VEXHAL_pageflip the interval, and switching the depth buffer on puts depthcmp back.
struct Values {
    uint32_t clearcolour = 0;
    int32_t depthcmp = GR_CMP_LEQUAL;
    uint32_t depthclear = 0xFFFF;
    uint32_t swapinterval = 1;
};
Values values;

// The depth doubles every four entries: entry 0 is 8/8 = 1, entry 3 is 8/5 = 1.6, entry 4 is 16/8
// = 2 and entry 63 is 262144/5 = 52428.8.
float fogdepth(int32_t i) { return static_cast<float>(1 << (3 + i / 4)) / static_cast<float>(8 - i % 4); }

// The exponential table of a density, normalised to reach 255 at the last entry.
void exponentialfog(double density) {
    uint8_t table[GR_FOG_TABLE_SIZE];
    // A density of zero or below makes last zero or negative, which yields a table of zeros
    // instead of a bad division. With density 0.01, last is practically 1 and entry 0 is 0.00995 *
    // 255, rounded to 3.
    const double last = 1 - std::exp(-density * fogdepth(GR_FOG_TABLE_SIZE - 1));
    for (int32_t i = 0; i < GR_FOG_TABLE_SIZE; ++i) {
        double f = last > 0 ? (1 - std::exp(-density * fogdepth(i))) / last : 0;
        table[i] = static_cast<uint8_t>(std::lround(std::fmin(std::fmax(f, 0.0), 1.0) * 255));
    }
    GLIDE2.gr.grFogTable(table);
}

void fogmode(int32_t mode) {
    GLIDE2.fogmode = mode;
    GLIDE2.gr.grFogMode(mode);
}

void blendfunction(int32_t source, int32_t dest) {
    GLIDE2.blend[0] = source;
    GLIDE2.blend[1] = dest;
    // ONE and ZERO store the source alpha as it is; the two chosen factors act on colour alone.
    GLIDE2.gr.grAlphaBlendFunction(source, dest, GR_BLEND_ONE, GR_BLEND_ZERO);
}

bool blend(int32_t value) {
    // The value is the row: 0 mixes by source alpha, 1 adds the source scaled by its alpha, 2
    // darkens the destination by source alpha, 3 multiplies source and destination colour.
    static constexpr int32_t factors[4][2] = {{GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA},
                                              {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE},
                                              {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA},
                                              {GR_BLEND_DST_COLOR, GR_BLEND_ZERO}};
    if (value < 0 || value > 3) return false;
    blendfunction(factors[value][0], factors[value][1]);
    return true;
}

// The state value holds the bit pattern of a float, so a gamma of 1.0 arrives as 0x3F800000 and
// not as 1.
void setgamma(intptr_t bits) {
    const float gamma = HAL_bitsfloat(bits);
    HAL_gammaenvironment(gamma);
    GLIDE2.gr.grGammaCorrectionValue(gamma);
}

// Values 0 to 2 go to Glide unchanged as its own mipmap codes. Value 3 is the module's own:
// nearest mipmaps with level blending on, and the trilinear flag for the drawing code.
bool mipmap(int32_t word) {
    if (word == 3) {
        GLIDE2.trilinear = true;
        GLIDE2.gr.grTexMipMapMode(GR_TMU0, GR_MIPMAP_NEAREST, 1);
        return true;
    }
    if (word < 0 || word > 2) return false;
    // Leaving trilinear puts back the plain combine of TMU 0; the flag is tested before it is
    // cleared, so other changes of mode skip this.
    if (GLIDE2.trilinear) GLIDE2_localcombine();
    GLIDE2.trilinear = false;
    GLIDE2.gr.grTexMipMapMode(GR_TMU0, word, 0);
    return true;
}

// Applies a state of the module's table; false when refused.
bool apply(int32_t state, intptr_t value) {
    const int32_t word = static_cast<int32_t>(value);
    switch (state) {
    case STATE_CULL: GLIDE2.gr.grCullMode(word); return true;
    case STATE_BACKGROUNDCOLOUR: values.clearcolour = static_cast<uint32_t>(word); return true;
    case STATE_DEPTHBUFFER:
        // Off means that every pixel passes and no depth is written. The compare function wanted
        // by the host stays in values.depthcmp.
        if (word == 0) {
            GLIDE2.gr.grDepthBufferFunction(GR_CMP_ALWAYS);
            GLIDE2.gr.grDepthMask(0);
            return true;
        }
        if (word != 1 && word != 2) return false;
        GLIDE2.gr.grDepthBufferMode(word == 1 ? GR_DEPTHBUFFER_ZBUFFER : GR_DEPTHBUFFER_WBUFFER);
        // Needed because switching off set the function to ALWAYS; without it the depth test would
        // stay without effect after switching on again.
        GLIDE2.gr.grDepthBufferFunction(values.depthcmp);
        values.depthclear = 0xFFFF;
        GLIDE2.gr.grDepthMask(1);
        return true;
    case STATE_DITHER: GLIDE2.gr.grDitherMode(word != 0 ? GR_DITHER_4x4 : GR_DITHER_DISABLE); return true;
    case STATE_SHADE:
        GLIDE2.shade = word;
        // The combine depends on shade and texturing together, so it is set anew with the present
        // texturing. An undecided -1 counts as untextured here.
        GLIDE2_colorcombine(word, GLIDE2.textured == 1);
        return true;
    case STATE_FILTER: GLIDE2.gr.grTexFilterMode(GR_TMU0, word, word); return true;
    case STATE_LODBIAS: GLIDE2.gr.grTexLodBiasValue(GR_TMU0, static_cast<float>(word)); return true;
    case STATE_DRAWSWITCH: return true;
    case STATE_TRANSPARENCY:
        if (word < 0 || word > 2) return false;
        // Colour keying is on for 1 alone, while the alpha test is on for both 1 and 2.
        GLIDE2.gr.grChromakeyMode(word == 1 ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE);
        GLIDE2.gr.grAlphaTestFunction(word == 0 ? GR_CMP_ALWAYS : GR_CMP_GEQUAL);
        return true;
    case STATE_MIPMAP: return mipmap(word);
    case STATE_CHROMACOLOUR: GLIDE2.gr.grChromakeyValue(static_cast<uint32_t>(word)); return true;
    case STATE_TEXTURECLAMP: {
        const int32_t mode = word == 0 ? GR_TEXTURECLAMP_CLAMP : GR_TEXTURECLAMP_WRAP;
        GLIDE2.gr.grTexClampMode(GR_TMU0, mode, mode);
        return true;
    }
    case STATE_FOGDENSITY:
        if (word == 0) {
            fogmode(GR_FOG_DISABLE);
            return true;
        }
        fogmode(GR_FOG_WITH_TABLE_ON_Q);
        // The word is the inverse of the density: 100 gives 0.01, and larger words give thinner
        // fog. The mode goes first, then the table.
        exponentialfog(1.0 / word);
        return false;  // the fog is on, but the state is not kept
    case STATE_FOGCOLOUR: GLIDE2.gr.grFogColorValue(static_cast<uint32_t>(word)); return true;
    case STATE_FOGTABLE:
        // A null pointer leaves the present table in place, yet the state is accepted and
        // recorded.
        if (value != 0) GLIDE2.gr.grFogTable(reinterpret_cast<const uint8_t*>(value));
        return true;
    case STATE_FOGMODE:
        // Any accepted mode but 0 gives the same table fog on Q; the number itself is not passed
        // to Glide.
        if (word != 0 && word != 1 && word != 2 && word != 4 && word != 8) return false;
        fogmode(word == 0 ? GR_FOG_DISABLE : GR_FOG_WITH_TABLE_ON_Q);
        return true;
    case STATE_DEPTHBIAS:
    case 102: GLIDE2.gr.grDepthBiasLevel(word); return true;
    case STATE_ALPHATEST:
        GLIDE2.gr.grAlphaTestFunction(word == 0 ? GR_CMP_ALWAYS : GR_CMP_GEQUAL);
        // Only the low eight bits serve as reference. With 0 the test always passes, so the old
        // reference can stay.
        if (word != 0) GLIDE2.gr.grAlphaTestReferenceValue(static_cast<uint8_t>(word));
        return true;
    case STATE_DEPTHCMP:
        if (word < GR_CMP_NEVER || word > GR_CMP_ALWAYS) return false;
        values.depthcmp = word;
        GLIDE2.gr.grDepthBufferFunction(word);
        return true;
    case STATE_GAMMA: setgamma(value); return true;
    case STATE_ALPHA: return blend(word);
    case 57: GLIDE2.gr.grDepthMask(word); return true;
    case 60: values.swapinterval = static_cast<uint32_t>(word); return true;
    case 107:
        if (GLIDE2.rush) return false;
        GLIDE2.addon = word != 0;
        return true;
    case 108:
        if (GLIDE2.rush) return false;
        GLIDE2.gr.grSstControl(word != 0 ? GR_CONTROL_DEACTIVATE : GR_CONTROL_ACTIVATE);
        return true;
    case 110:
        if (value == 0) return false;
        *reinterpret_cast<void**>(value) = GLIDE2.library;
        return true;
    default: return false;
    }
}

// The host's hooks are the common layer's, and so are the states the table leaves out,
// which the common layer refuses.
bool ownstate(int32_t state) {
    // The default range lets through numbers that apply does not know, which apply then refuses;
    // numbers outside 1 to 110 go to the common layer.
    switch (state) {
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
    case STATE_MODECHANGES:
    case 16:
    case 22:
    case 23:
    case 41:
    case 42:
    case 44:
    case 101:
    case 103:
    case 104:
    case 105:
    case 106:
    case 109:
    case 111:
    case 112: return false;
    default: return state >= 1 && state <= 110;
    }
}

}  // namespace

// The id is not split into state and unit: an id with high bits goes to the hooks.
int32_t VEXHAL_setstate(int32_t id, intptr_t value) {
    // Textures come first because VEXHAL_settexture does its own recording and has its own result.
    // Without a library, any other state goes to HAL_sethook, since apply would call unbound
    // entries.
    if (id == STATE_TEXTURE) return VEXHAL_settexture(static_cast<int32_t>(value));
    if (!ownstate(id) || GLIDE2.library == nullptr) return HAL_sethook(id, value);
    if (!apply(id, value)) return 0;
    HAL_recordstate(id, value);
    return 1;
}

int32_t VEXHAL_window(int32_t page) {
    HAL_recordstate(STATE_PAGE, page);
    // Pages count from 1 and Glide buffers from 0, so page 2 is buffer 1; page 0 and negative
    // pages fall back to buffer 0. The number is kept even while the entry is unbound.
    GLIDE2.renderbuffer = (page < 1 ? 1 : page) - 1;
    if (GLIDE2.gr.grRenderBuffer != nullptr) GLIDE2.gr.grRenderBuffer(GLIDE2.renderbuffer);
    return 1;
}

int32_t VEXHAL_clearwindow() {
    GLIDE2.gr.grBufferClear(values.clearcolour, 0, values.depthclear);
    return 1;
}

int32_t VEXHAL_flushwindow() { return 1; }

// Its result carries nothing.
int32_t VEXHAL_pageflip() {
    // Waits until no earlier swap is queued, so at most this one is outstanding afterwards, unless
    // the poll limit ran out first.
    for (int32_t n = 0; n < POLLS && GLIDE2.gr.grBufferNumPending() > 0; ++n) {
    }
    GLIDE2.gr.grBufferSwap(values.swapinterval);
    return 0;
}

int32_t VEXHAL_sync(int32_t kind) {
    int32_t n = 0;
    switch (kind) {
    case 0: GLIDE2.gr.grSstIdle(); return 0;
    case 1: return GLIDE2.gr.grSstIsBusy();
    // The first loop leaves a retrace already under way and the second waits for the next one to
    // begin, so the caller gets a full retrace. Both share n, which bounds them together.
    case 2:
        while (n < POLLS && GLIDE2.gr.grSstVRetraceOn() != 0) ++n;
        while (n < POLLS && GLIDE2.gr.grSstVRetraceOn() == 0) ++n;
        return 0;
    // Takes the 16 status bits from bit 12 up and counts down from 0xFFFF: a field of 0xFFF0 gives
    // 15.
    case 3: return 0xFFFF - static_cast<int32_t>((GLIDE2.gr.grSstStatus() >> 12) & 0xFFFF);
    default: return 0;
    }
}

int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    GLIDE2.gr.grClipWindow(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1),
                           static_cast<uint32_t>(y1));
    return 1;
}

namespace {

void displaylock(int32_t enter) {
    if (HAL.displaylock != nullptr) HAL.displaylock(enter);
}

}  // namespace

// The lock takes the read lock's pixels and always also a write lock.
VEXHAL_LOCK* VEXHAL_lockwindow() {
    // Taken before the buffer is touched and, on success, held until VEXHAL_unlockwindow; each
    // failing path releases it here.
    displaylock(1);
    const int32_t buffer = GLIDE2.renderbuffer;
    GrLfbInfo info{};
    info.size = sizeof info;
    if (!GLIDE2.gr.grLfbLock(GR_LFB_READ_ONLY, buffer, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, 0, &info)) {
        displaylock(0);
        return nullptr;
    }
    GrLfbInfo write{};
    write.size = sizeof write;
    // A refused write lock does not fail the call; the result only tells the cleanup below whether
    // there is one to undo.
    const bool written = GLIDE2.gr.grLfbLock(GR_LFB_WRITE_ONLY, buffer, GR_LFBWRITEMODE_ANY,
                                             GR_ORIGIN_UPPER_LEFT, 0, &write) != 0;
    auto* lock = static_cast<VEXHAL_LOCK*>(HAL_alloc(sizeof(VEXHAL_LOCK)));
    if (lock == nullptr) {
        if (written) GLIDE2.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, buffer);
        GLIDE2.gr.grLfbUnlock(GR_LFB_READ_ONLY, buffer);
        displaylock(0);
        return nullptr;
    }
    *lock = {info.lfbPtr,
             static_cast<int32_t>(info.strideInBytes),
             TEXTURE_RGB_565,
             GLIDE2.width,
             GLIDE2.height,
             buffer,
             0};
    return lock;
}

// Undoes VEXHAL_lockwindow in reverse order. The result is that of the read lock, whose pixels the
// host was given; a null lock counts as done.
int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* lock) {
    if (lock == nullptr) return 1;
    GLIDE2.gr.grLfbUnlock(GR_LFB_WRITE_ONLY, lock->buffer);
    int32_t result = GLIDE2.gr.grLfbUnlock(GR_LFB_READ_ONLY, lock->buffer);
    HAL_free(lock);
    displaylock(0);
    return result;
}

// Rows are packed 16-bit pixels without padding: a width of 100 makes a stride of 200 bytes, and
// dest must hold 2 * width * height bytes.
int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest) {
    displaylock(1);
    int32_t result = GLIDE2.gr.grLfbReadRegion(
        GLIDE2.renderbuffer, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
        static_cast<uint32_t>(height), static_cast<uint32_t>(2 * width), dest);
    displaylock(0);
    return result;
}

int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src) {
    displaylock(1);
    int32_t result = GLIDE2.gr.grLfbWriteRegion(
        GLIDE2.renderbuffer, static_cast<uint32_t>(x), static_cast<uint32_t>(y), GR_LFB_SRC_FMT_565,
        static_cast<uint32_t>(width), static_cast<uint32_t>(height), 2 * width, src);
    displaylock(0);
    return result;
}
