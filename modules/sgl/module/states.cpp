/*
 * Turns numbered state changes from the host into edits of the SGL context and of POWERVR's own
 * settings. VEXHAL_setstate picks the case by number, sets flag bits or stores words, and answers
 * 1 when the value is taken and 0 when the state or value is refused. The idle poll is the
 * exception: it runs a step of the frame at once.
 */
#include <cstring>

#include "modules/sgl/module/powervr.h"

namespace {

SGL_CONTEXT& ctx() { return POWERVR.context; }

void setflag(uint32_t bit, bool on) {
    if (on)
        ctx().flags |= bit;
    else
        ctx().flags &= ~bit;
}

// The red, green and blue bytes of an ARGB value, each times a scale.
void colour(intptr_t value, float scale, float out[3]) {
    const uint32_t argb = static_cast<uint32_t>(value);
    // Shifts of 16, 8 and 0 give red, green, blue. With scale 1/255, 0x00FF8000 becomes 1.0, about
    // 0.502 and 0; the alpha byte is ignored.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>((argb >> (16 - 8 * i)) & 0xFF) * scale;
}

// Null routines of the record leave the ones held in place.
void copyhost(const VEXHAL_HOST* record) {
    if (record == nullptr) return;
    void* const* from = reinterpret_cast<void* const*>(record);
    void** to = reinterpret_cast<void**>(&POWERVR.host);
    // The record is walked as an array of pointers, so VEXHAL_HOST must hold nothing but
    // pointer-sized members.
    for (size_t i = 0; i < sizeof(VEXHAL_HOST) / sizeof(void*); ++i)
        if (from[i] != nullptr) to[i] = from[i];
}

int32_t shading(intptr_t value) {
    // Refused values leave both flags as they were.
    if (value != 1 && value != 2) return 0;
    setflag(SGLTT_GOURAUD, true);
    setflag(SGLTT_HIGHLIGHT, value == 2);
    return 1;
}

int32_t fogmode(intptr_t value) {
    if (value != 0 && value != 1 && value != 4) return 0;
    setflag(SGLTT_FOG, value != 0);
    return 1;
}

template <typename T>
T routine(intptr_t value) {
    return reinterpret_cast<T>(value);
}

}  // namespace

int32_t VEXHAL_setstate(int32_t state, intptr_t value) {
    switch (state) {
    case 0: return 1;
    case STATE_TEXTURE: return VEXHAL_settexture(static_cast<int32_t>(value));
    case STATE_CULL: ctx().cull = value == 1 ? 1 : 0; return value == 0 || value == 1 ? 1 : 0;
    case STATE_BACKGROUNDCOLOUR: colour(value, 1.0f / 255.0f, ctx().background); return 1;
    // The flag has the opposite sense of the state: value 0 sets SGLTT_NODEPTH.
    case STATE_DEPTHBUFFER: setflag(SGLTT_NODEPTH, value == 0); return 1;
    case STATE_DITHER:
        if (value != 0 && value != 1) return 0;
        setflag(SGLTT_NODITHER, value == 0);
        return 1;
    case STATE_SHADE: return shading(value);
    case STATE_FILTER:
        if (value == 0) {
            setflag(SGLTT_BILINEAR, false);
            return 1;
        }
        // Bilinear needs library version 70 or later. With an older one, or while the version is
        // still -1, the request is refused and the filter stays as it was.
        if (value == 1 && POWERVR.version >= 70) {
            setflag(SGLTT_BILINEAR, true);
            return 1;
        }
        return 0;
    case STATE_MIPMAP: return value == 1 ? 1 : 0;
    // The low 11 bits are dropped: 65536 is stored as 32.
    case STATE_FOGDENSITY: ctx().fogdensity = static_cast<int32_t>(value >> 11); return 1;
    // The scale is 1/256 here, not 1/255 as for the background, so a full channel gives about
    // 0.996.
    case STATE_FOGCOLOUR: colour(value, 1.0f / 256.0f, ctx().fogcolour); return 1;
    case STATE_LINEWIDTH: POWERVR.linewidth = static_cast<int32_t>(value); return 1;
    case STATE_FLATFANS: POWERVR.flatfans = static_cast<int32_t>(value); return 1;
    case STATE_HOSTSERVICES: copyhost(routine<const VEXHAL_HOST*>(value)); return 1;
    case STATE_FOGMODE: return fogmode(value);
    case STATE_DEPTHBIAS:
        setflag(SGLTT_DEPTHBIAS, value != 0);
        // Scaled by -8, so a bias of 2 is stored as -16.
        ctx().depthbias = value != 0 ? static_cast<int32_t>(-8 * value) : 0;
        return 1;
    case STATE_HOSTWINDOW: POWERVR.window = value; return 1;
    // Unlike copyhost, this stores a null too, which sends debug texts to stderr again.
    case STATE_HOSTMESSAGE: POWERVR.host.message = routine<void (*)(int32_t, const char*)>(value); return 1;
    case STATE_HOSTSETMSGHANDLER:
        POWERVR.host.setmsghandler = routine<int32_t (*)(uint32_t, void*)>(value);
        return 1;
    case STATE_HOSTDISPLAYLOCK: POWERVR.host.displaylock = routine<void (*)(int32_t)>(value); return 1;
    case STATE_IDLEPOLL: POWERVR_idlestep(); return 1;
    case 201: ctx().word201 = POWERVR.version >= 70 ? static_cast<int32_t>(value) : 0; return 1;
    case 202: ctx().word202 = value != 0 ? 1 : 0; return 1;
    case 203: POWERVR.shadowflags = static_cast<int32_t>(value); return 1;
    case 204:
        if (value == 0) return 0;
        // Four words are copied, so the host's array must hold 16 bytes but need not outlive the
        // call.
        std::memcpy(POWERVR.shadowwords, routine<const int32_t*>(value), sizeof POWERVR.shadowwords);
        return 1;
    case 205: setflag(SGLTT_FLAG205, value != 0); return 1;
    case 206: setflag(SGLTT_FLAG206, value != 0); return 1;
    case 209: setflag(SGLTT_FLAG209, value != 0); return 1;
    case 207: POWERVR.endofrender = routine<void (*)()>(value); return 1;
    case 208: ctx().word208 = static_cast<int32_t>(value); return 1;
    case 210: ctx().word210 = static_cast<int32_t>(value); return 1;
    case 211: POWERVR.deferral = value != 0 ? 1 : 0; return 1;
    case 212:
    case 213: ctx().word212 = static_cast<int32_t>(value); return 1;
    case 214: ctx().word214 = value != 0 ? 1 : 3; return 1;
    default: return 0;
    }
}
