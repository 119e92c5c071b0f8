/*
 * Holds the table of render states and turns it into the settings the rasterizer draws with.
 * hw_setstate checks a value, carries out the side effects some ids have, and passes it to
 * hw_accept, which records it and marks the settings stale. hw_rasterstate rebuilds them from the
 * table only when they are stale, so a run of state changes costs one rebuild. The clip rectangle
 * stays outside this: hw_setclip writes it straight into HW.raster, and the rebuild leaves it
 * alone.
 */
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/hwsoft/module/hwsoft.h"

namespace {

constexpr int32_t STATE_DEPTHWRITE = 57;  // depth writes on (non-zero) or off

// Floats sit in the integer table as their bit pattern, 1.0f as 0x3F800000. Going through uint32_t
// keeps the upper half zero where intptr_t has 64 bits.
intptr_t floatbits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<intptr_t>(bits);
}

// Only the low 32 bits count, so a sign-extended pattern reads back as the same float.
float bitsfloat(intptr_t value) {
    auto bits = static_cast<uint32_t>(value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool within(intptr_t value, intptr_t low, intptr_t high) { return value >= low && value <= high; }

// Whether a value is one the state takes; states not listed take any value.
bool acceptable(int32_t id, intptr_t value) {
    switch (id) {
    case STATE_CULL: return within(value, 0, 2);
    case STATE_DEPTHBUFFER: return within(value, 0, 2);
    case STATE_DITHER: return within(value, 0, 1);
    case STATE_SHADE: return within(value, 0, 1);
    case STATE_FILTER: return within(value, 0, 1);
    case STATE_TRANSPARENCY: return within(value, 0, 2);
    case STATE_MIPMAP: return within(value, 0, 3);
    case STATE_TEXTURECLAMP: return within(value, 0, 2);
    case STATE_LINEWIDTH: return within(value, 1, 64);
    case STATE_FOGMODE: return value == 0 || value == 1 || value == 2 || value == 4 || value == 8;
    case STATE_VERTEXSTRIDE: return within(value, 32, 4096);
    case STATE_ALPHATEST: return within(value, 0, 255);
    case STATE_DEPTHCMP: return within(value, 0, 7);
    case STATE_VERTEXLAYOUT: return within(value, 0, 1);
    // buildraster uses this value as an index into blends, so the range has to match that table's
    // four entries.
    case STATE_ALPHA: return within(value, 0, 3);
    case STATE_MAXPENDING: return value >= 0;
    case STATE_VIEWSPLIT: return within(value, 0, 3);
    default: return true;
    }
}

// Takes two forms. A whole number from 1 to 4095 is a reciprocal, so 200 means a density of 0.005;
// other values are read as float bits. Those small numbers would be vanishingly small floats, so
// no useful density is lost. Zero, negative, infinite and NaN densities give 0.
float fogdensity(intptr_t value) {
    if (value >= 1 && value <= 4095) return 1.0f / static_cast<float>(value);
    float density = bitsfloat(value);
    return std::isfinite(density) && density > 0 ? density : 0.0f;
}

RasterFog fogkind(intptr_t mode) {
    switch (mode) {
    case 2: return RasterFog::linear;
    case 8: return RasterFog::exp2;
    case 0: return RasterFog::off;
    // Of the modes acceptable() lets through, 1 and 4 end up here.
    default: return RasterFog::exp;
    }
}

const RasterBlend blends[] = {RasterBlend::alpha, RasterBlend::additive, RasterBlend::fade,
                              RasterBlend::multiply};

void buildraster() {
    RasterState& r = HW.raster;
    r.cull = static_cast<RasterCull>(hw_state(STATE_CULL));
    r.gouraud = hw_state(STATE_SHADE) != 0;
    // The texture and the combine come from what hw_settexture worked out, since STATE_TEXTURE
    // holds only a handle or a small number.
    r.texture = HW.selected;
    r.combine = HW.decal ? RasterCombine::decal : RasterCombine::modulate;
    r.filter = hw_state(STATE_FILTER) ? RasterFilter::bilinear : RasterFilter::point;
    r.address = static_cast<RasterAddress>(hw_state(STATE_TEXTURECLAMP));
    // The values 1 to 3 all draw the same way.
    r.mipmap = hw_state(STATE_MIPMAP) ? RasterMipmap::nearest : RasterMipmap::off;
    r.blend = blends[hw_state(STATE_ALPHA)];
    intptr_t transparency = hw_state(STATE_TRANSPARENCY);
    intptr_t reference = hw_state(STATE_ALPHATEST);
    // The test needs both states non-zero. The defaults, transparency 2 and reference 16, give
    // greater_equal against 16; setting either to 0 lets everything pass.
    r.alpha_func = transparency != 0 && reference != 0 ? RasterCompare::greater_equal : RasterCompare::always;
    r.alpha_ref = static_cast<uint8_t>(reference);
    r.colour_key = transparency == 1;
    r.key_colour = static_cast<uint32_t>(hw_state(STATE_CHROMACOLOUR));
    // The state's number is used directly as the enum's value, here and for cull, address and
    // compare. The ranges in acceptable() and the rasterizer's enums must therefore change
    // together.
    r.depth = static_cast<RasterDepth>(hw_state(STATE_DEPTHBUFFER));
    r.depth_func = static_cast<RasterCompare>(hw_state(STATE_DEPTHCMP));
    r.depth_write = hw_state(STATE_DEPTHWRITE) != 0;
    r.depth_bias = static_cast<int32_t>(hw_state(STATE_DEPTHBIAS));
    r.fog = fogkind(hw_state(STATE_FOGMODE));
    r.fog_colour = static_cast<uint32_t>(hw_state(STATE_FOGCOLOUR));
    r.fog_start = bitsfloat(hw_state(STATE_FOGZNEAR));
    r.fog_end = bitsfloat(hw_state(STATE_FOGZFAR));
    r.fog_density = fogdensity(hw_state(STATE_FOGDENSITY));
    r.specular = false;
    r.dither = hw_state(STATE_DITHER) != 0;
    r.line_width = static_cast<float>(hw_state(STATE_LINEWIDTH));
}

}  // namespace

// Reads the first unit, the one that draws. The id is not checked and must lie below HW_IDS.
intptr_t hw_state(int32_t id) { return HW.states[0][id]; }

// Render states go back to their defaults when the display stops; what the host
// connected stays.
void hw_renderdefaults() {
    constexpr int32_t hoststates[] = {STATE_HOSTWINDOWED, STATE_HOSTSERVICES,      STATE_HOSTWINDOW,
                                      STATE_HOSTMESSAGE,  STATE_HOSTSETMSGHANDLER, STATE_HOSTDISPLAYLOCK,
                                      STATE_VERSION,      STATE_ALLOCHOOK,         STATE_FREEHOOK,
                                      STATE_IDLEPOLL,     STATE_DDRAWQUERY,        STATE_CALLBACK};
    // Saved first, because hw_defaultstates clears the whole table. The values go back directly,
    // so the state-change callback hears nothing of the reset.
    intptr_t kept[HW_UNITS][std::size(hoststates)];
    for (int unit = 0; unit < HW_UNITS; ++unit)
        for (size_t i = 0; i < std::size(hoststates); ++i) kept[unit][i] = HW.states[unit][hoststates[i]];
    hw_defaultstates();
    for (int unit = 0; unit < HW_UNITS; ++unit)
        for (size_t i = 0; i < std::size(hoststates); ++i) HW.states[unit][hoststates[i]] = kept[unit][i];
}

void hw_defaultstates() {
    // States not listed below start at 0.
    std::memset(HW.states, 0, sizeof HW.states);
    for (auto& unit : HW.states) {
        unit[STATE_CULL] = 1;
        unit[STATE_DITHER] = 1;
        unit[STATE_SHADE] = 1;
        unit[STATE_FILTER] = 1;
        unit[STATE_TRANSPARENCY] = 2;
        unit[STATE_MIPMAP] = 1;
        // Converted from unsigned, so it stays 0xFFFFFFFF and does not become -1 where intptr_t
        // has 64 bits.
        unit[STATE_FOGCOLOUR] = static_cast<intptr_t>(0xFFFFFFFFu);
        unit[STATE_LINEWIDTH] = 1;
        unit[STATE_FLATFANS] = 1;
        unit[STATE_FOGZFAR] = floatbits(1.0f);
        unit[STATE_ALPHATEST] = 16;
        unit[STATE_DEPTHCMP] = 3;
        unit[STATE_BACKBUFFERTYPE] = 1;
        unit[STATE_GAMMA] = floatbits(1.0f);
        unit[STATE_DEPTHWRITE] = 1;
        unit[STATE_VERTEXSTRIDE] = 32;
        unit[STATE_VERSION] = VEXHAL_VERSION;
    }
    raster_state_default(&HW.raster, nullptr);
    // Makes the next hw_rasterstate take its settings from the table just filled.
    HW.rasterdirty = true;
}

// The upper 16 bits of state are the unit and the lower 16 the id, so 0x00010000 plus an id means
// the second unit. Neither is checked here; hw_setstate does that for values from the host.
void hw_accept(int32_t state, intptr_t value) {
    int32_t id = state & 0xFFFF;
    int32_t unit = (state >> 16) & 0xFFFF;
    // Stored before the callback runs, so a callback that reads the state sees the new value, and
    // a newly set callback is told of its own setting.
    HW.states[unit][id] = value;
    HW.rasterdirty = true;
    if (auto callback = reinterpret_cast<VEXHAL_STATECALLBACK>(HW.states[0][STATE_CALLBACK]))
        callback(state, value);
}

const RasterState& hw_rasterstate() {
    if (HW.rasterdirty) {
        buildraster();
        HW.rasterdirty = false;
    }
    return HW.raster;
}

void hw_setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    HW.raster.clip_x0 = x0;
    HW.raster.clip_y0 = y0;
    HW.raster.clip_x1 = x1;
    HW.raster.clip_y1 = y1;
}

int32_t hw_setstate(int32_t state, intptr_t value) {
    int32_t id = state & 0xFFFF;
    int32_t unit = (state >> 16) & 0xFFFF;
    // The mask on the unit keeps it from being negative, so one upper bound is enough. The id is
    // tested before anything indexes the table with it.
    if (unit >= HW_UNITS || !VEXHAL_keptstate(id) || !acceptable(id, value)) return 0;
    // The second unit's states are kept for the host; only the first one draws.
    if (unit != 0) {
        hw_accept(state, value);
        return 1;
    }
    switch (id) {
    // Returns at once because hw_settexture records the state itself, and only when the handle is
    // known.
    case STATE_TEXTURE: return hw_settexture(static_cast<int32_t>(value));
    case STATE_HOSTSERVICES:
        HW.hosted = value != 0;
        if (HW.hosted)
            std::memcpy(&HW.host, reinterpret_cast<const void*>(value), sizeof HW.host);
        else
            HW.host = {};
        break;
    case STATE_HOSTMESSAGE: HW.host.message = reinterpret_cast<decltype(HW.host.message)>(value); break;
    case STATE_HOSTSETMSGHANDLER:
        HW.host.setmsghandler = reinterpret_cast<decltype(HW.host.setmsghandler)>(value);
        break;
    case STATE_HOSTDISPLAYLOCK:
        HW.host.displaylock = reinterpret_cast<decltype(HW.host.displaylock)>(value);
        break;
    case STATE_VERSION:
        // A version out of range is not refused but replaced, and the replacement is what gets
        // recorded.
        if (value < VEXHAL_VERSION_MIN || value > VEXHAL_VERSION) value = VEXHAL_VERSION;
        hw_aboutrecord()->version = static_cast<int32_t>(value);
        break;
    // The layout sets the matching stride, 40 or 32 bytes. A stride of the host's own must
    // therefore be set after the layout.
    case STATE_VERTEXLAYOUT: HW.states[0][STATE_VERTEXSTRIDE] = value ? 40 : 32; break;
    case STATE_IDLEPOLL:
        // Wanted: the poll shows the visible page after drawing went into it.
        hw_showfront();
        break;
    case STATE_DDRAWQUERY: return 0;  // no DirectDraw interface to hand out
    case STATE_VIEWSPLIT:
        // The half-height drawing ends: it is spread over the page in the mode it was drawn in.
        if (value == 0 && HW.states[0][STATE_VIEWSPLIT] != 0)
            hw_linedouble(static_cast<int32_t>(HW.states[0][STATE_VIEWSPLIT]));
        break;
    default: break;
    }
    // Recorded last, because the view split case above still needs the old value to know which
    // mode to spread.
    hw_accept(state, value);
    return 1;
}

// Returns -1 for a unit or id that is not kept. A state that takes any value may hold -1 too.
intptr_t hw_getstate(int32_t state) {
    int32_t id = state & 0xFFFF;
    int32_t unit = (state >> 16) & 0xFFFF;
    if (unit >= HW_UNITS || !VEXHAL_keptstate(id)) return -1;
    return HW.states[unit][id];
}

int32_t VEXHAL_setstate(int32_t state, intptr_t value) { return hw_setstate(state, value); }
intptr_t VEXHAL_getstate(int32_t state) { return hw_getstate(state); }
