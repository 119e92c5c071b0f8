/*
 * Turns the host's numbered render states into CIF context settings and fields of the shared RAGE
 * record. VEXHAL_setstate dispatches on the state number and answers 1 for accepted or 0 for
 * refused. Blending is held as three values in RAGE.alpha, so it can be sent again by
 * RAGE_applyalpha when the texture selection changes. Other values, such as the colour key, the
 * clamp and the memory choice, are just stored here and take effect when a texture is next
 * allocated or updated.
 */
#include "modules/cif/module/rage.h"

namespace {

bool has1(uint32_t bit) { return (RAGE.info.caps1 & bit) != 0; }

int32_t accepted(bool ok) { return ok ? 1 : 0; }

// Values 1 and 2 both switch depth on with the same settings, but 2 answers 0, so a caller trying
// 2 first learns to fall back to 1. Without the depth capability nothing is touched.
int32_t depthbuffer(intptr_t value) {
    if (!has1(CIF_CAPS1_DEPTH) || value < 0 || value > 2) return 0;
    if (value == 0) {
        RAGE_setcontext(CIF_DEPTHMODE, 0);
        RAGE_setcontext(CIF_DEPTHCOMPARE, CIF_CMP_ALWAYS);
        return 1;
    }
    RAGE_setcontext(CIF_DEPTHMODE, 2);
    if (!RAGE_setcontext(CIF_DEPTHCOMPARE, CIF_CMP_LESS)) RAGE_setcontext(CIF_DEPTHMODE, 0);
    return value == 1 ? 1 : 0;
}

// Fills the triple of blend mode, source factor and destination factor, then sends it. Value 2
// takes its mode from state 302, so the two states may arrive in either order.
int32_t transparency(intptr_t value) {
    switch (value) {
    case 0: RAGE.alpha[0] = 0, RAGE.alpha[1] = CIF_BLEND_ONE, RAGE.alpha[2] = CIF_BLEND_ZERO; break;
    case 1: RAGE.alpha[0] = 1, RAGE.alpha[1] = CIF_BLEND_ONE, RAGE.alpha[2] = CIF_BLEND_ZERO; break;
    case 2:
        RAGE.alpha[0] = RAGE.state302 != 0 ? 2 : 1;
        RAGE.alpha[1] = CIF_BLEND_SOURCEALPHA;
        RAGE.alpha[2] = CIF_BLEND_INVSOURCEALPHA;
        break;
    default: return 0;
    }
    RAGE_applyalpha();
    return 1;
}

// Replaces the two factors and leaves the mode in alpha[0] alone, so this neither starts nor stops
// blending. Value 2, for instance, scales what is already drawn by one minus the source alpha.
int32_t alphablend(intptr_t value) {
    static constexpr intptr_t factors[4][2] = {{CIF_BLEND_SOURCEALPHA, CIF_BLEND_INVSOURCEALPHA},
                                               {CIF_BLEND_SOURCEALPHA, CIF_BLEND_ONE},
                                               {CIF_BLEND_ZERO, CIF_BLEND_INVSOURCEALPHA},
                                               {CIF_BLEND_DESTCOLOUR, CIF_BLEND_ZERO}};
    if (value < 0 || value > 3) return 0;
    RAGE.alpha[1] = factors[value][0];
    RAGE.alpha[2] = factors[value][1];
    RAGE_setcontext(CIF_SOURCEBLEND, RAGE.alpha[1]);
    RAGE_setcontext(CIF_DESTBLEND, RAGE.alpha[2]);
    return 1;
}

// Read by memorybits when surfaces are made, so textures already allocated stay where they are.
int32_t memory(intptr_t value) {
    if (value == 2 && !RAGE.nonlocal) return 0;
    RAGE.memory301 = static_cast<int32_t>(value);
    return 1;
}

}  // namespace

// The three alpha values, the first only while a texture is selected.
void RAGE_applyalpha() {
    // alpha[0] itself is kept while nothing is selected, so selecting a texture again brings its
    // blend mode back.
    RAGE_setcontext(CIF_BLEND, RAGE.selected != 0 ? RAGE.alpha[0] : 0);
    RAGE_setcontext(CIF_SOURCEBLEND, RAGE.alpha[1]);
    RAGE_setcontext(CIF_DESTBLEND, RAGE.alpha[2]);
}

int32_t VEXHAL_setstate(int32_t state, intptr_t value) {
    switch (state) {
    case STATE_TEXTURE: return VEXHAL_settexture(static_cast<int32_t>(value));
    case STATE_CULL:
        if (value < 0 || value > 2) return 0;
        RAGE.cull = static_cast<int32_t>(value);
        return 1;
    case STATE_BACKGROUNDCOLOUR: {
        const uint32_t c = static_cast<uint32_t>(value);
        // Keeps the top five bits of each colour byte: 0xFF8040 gives 31, 16 and 8, packed as
        // 0x7E08.
        RAGE.background = static_cast<uint16_t>((c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
        return 1;
    }
    case STATE_DEPTHBUFFER: return depthbuffer(value);
    case STATE_DITHER:
        if (!has1(CIF_CAPS1_DITHER)) return 0;
        // Other values leave dithering as it was and are still accepted.
        if (value == 0 || value == 1) RAGE_setcontext(CIF_DITHER, value);
        return 1;
    case STATE_SHADE:
        switch (value) {
        case 0: return accepted(RAGE_setcontext(CIF_SHADING, 1) && RAGE_setcontext(CIF_SPECULAR, 0));
        case 1: return accepted(RAGE_setcontext(CIF_SHADING, 3) && RAGE_setcontext(CIF_SPECULAR, 0));
        case 2: return accepted(RAGE_setcontext(CIF_SPECULAR, 1) && RAGE_setcontext(CIF_SHADING, 0));
        default: return 0;
        }
    case STATE_FILTER:
        // Values beyond 0 and 1 are taken as the board's other filter.
        RAGE_setcontext(CIF_FILTER, value == 0 ? 0 : 2);
        return 1;
    case STATE_TRANSPARENCY: return transparency(value);
    case STATE_CHROMACOLOUR: {
        const uint32_t c = static_cast<uint32_t>(value);
        // Swaps the red and blue bytes, so 0x00112233 becomes 0x00332211. Textures pick the key up
        // at their next update.
        RAGE.colourkey = (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
        return 1;
    }
    case STATE_TEXTURECLAMP:
        if (!(RAGE.info.caps2 & CIF_CAPS2_CLAMP)) {
            RAGE.clamp = 0;
            return 0;
        }
        // The sense is reversed: the host's 0 stores 1, and anything else stores 0.
        RAGE.clamp = value == 0 ? 1 : 0;
        return 1;
    case STATE_FOGDENSITY:
    case STATE_FOGMODE:
        if (!has1(CIF_CAPS1_FOG)) return 0;
        RAGE_setcontext(CIF_FOG, value != 0 ? 1 : 0);
        return 1;
    case STATE_FOGCOLOUR:
        if (!has1(CIF_CAPS1_FOG)) return 0;
        RAGE_setcontext(CIF_FOGCOLOUR, value);
        return 1;
    case STATE_HOSTWINDOWED: RAGE.windowed = value != 0 ? 1 : 0; return 1;
    case STATE_HOSTSERVICES: {
        const VEXHAL_HOST* host = reinterpret_cast<const VEXHAL_HOST*>(value);
        if (host == nullptr) return 0;
        // The record is copied, and its three routines are also held on their own so that the
        // later single-hook states can replace one without the others.
        RAGE.host = *host;
        RAGE.message = host->message;
        RAGE.setmsghandler = host->setmsghandler;
        RAGE.displaylock = host->displaylock;
        return 1;
    }
    case STATE_DEPTHBIAS: RAGE.depthbias = static_cast<float>(value) * 0.00002f; return 1;
    case STATE_HOSTWINDOW: RAGE.window = value; return 1;
    case STATE_HOSTMESSAGE: RAGE.message = reinterpret_cast<void (*)(int32_t, const char*)>(value); return 1;
    case STATE_HOSTSETMSGHANDLER:
        RAGE.setmsghandler = reinterpret_cast<int32_t (*)(uint32_t, void*)>(value);
        return 1;
    case STATE_HOSTDISPLAYLOCK: RAGE.displaylock = reinterpret_cast<void (*)(int32_t)>(value); return 1;
    case 104: return alphablend(value);
    case 106: RAGE_setcontext(CIF_DEPTHMODE, value != 0 ? 2 : 1); return 1;
    case 301: return memory(value);
    case 302:
        RAGE.state302 = static_cast<int32_t>(value);
        // Sent at once only while the source factor is source alpha; otherwise the stored value
        // waits until transparency 2 reads it.
        if (RAGE.alpha[1] == CIF_BLEND_SOURCEALPHA) {
            RAGE.alpha[0] = value == 0 ? 1 : 2;
            RAGE_applyalpha();
        }
        return 1;
    default: return 0;
    }
}
