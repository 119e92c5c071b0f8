// The span pipeline. A primitive picks one routine per stage from the tables below,
// once; each routine then works a whole chunk of a row in a tight loop, so there is
// no per-pixel choice of path and the loops stay simple enough to vectorise.
#include "platform/raster/internal.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) && !defined(RASTER_NO_SIMD)
#include <emmintrin.h>
// Where this stays undefined, #if reads it as 0 and the plain loops are compiled instead. Defining
// RASTER_NO_SIMD therefore selects the scalar code even on a machine with SSE2, which helps when
// comparing the two.
#define RASTER_SSE2 1
#endif

namespace {

using F = RasterFragments;
using S = RasterSetup;

// Float to int with NaN and overflow taken to the lower bound.
inline int32_t to_fixed(float v) {
    // Written so that a NaN fails the comparison and takes the bound; std::max with its arguments
    // the wrong way round would let it through.
    v = v > -32767.0f ? v : -32767.0f;
    // The limit leaves room for the scaling below: 32767 * 65536 is 2147418112, which still fits
    // an int32_t. It also means a texel index taken from the result can have 1 added without
    // overflow.
    v = v < 32767.0f ? v : 32767.0f;
    return int32_t(v * 65536.0f);
}

// Clamps an interpolated channel to 0..255 and drops the fraction. NaN fails the first comparison
// and becomes 0. Callers that want rounding add 0.5 first, as fog does.
inline uint32_t channel(float v) {
    v = v > 0.0f ? v : 0.0f;
    v = v < 255.0f ? v : 255.0f;
    return uint32_t(v);
}

// Two 8-bit products per word (lanes 0..7 and 16..23), each divided by 255 with rounding.
inline uint32_t div255x2(uint32_t x) {
    // Adding 128 and then the high byte gives the rounded quotient without a division: 255 * 255 =
    // 65025 becomes 65153, plus 254 is 65407, and the shift yields 255. A lane may hold at most
    // 65025 on entry; much more would carry into the lane above.
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The first argument is the incoming value and the second the stored or reference one, both
// unsigned. C is a template constant, so the switch folds away and the caller's loop keeps a
// single comparison.
template <RasterCompare C>
inline bool compare(uint32_t a, uint32_t b) {
    switch (C) {
    case RasterCompare::never: return false;
    case RasterCompare::less: return a < b;
    case RasterCompare::equal: return a == b;
    case RasterCompare::less_equal: return a <= b;
    case RasterCompare::greater: return a > b;
    case RasterCompare::not_equal: return a != b;
    case RasterCompare::greater_equal: return a >= b;
    case RasterCompare::always: return true;
    }
    return true;
}

// ---- 1/w, needed by perspective texturing and w depth ----

// The vector paths below compute exactly what the plain loops compute, four lanes at a
// time; chunk arrays have room for a rounded-up count, so they need no tail.
void reciprocal(const S& s, F& f) {
    // The plane is evaluated afresh at the first pixel of the chunk and stepped by multiplication,
    // so rounding error does not build up along a long span.
    float o = float(raster_plane_at(s, s.oow, f.x, f.y)), d = float(s.oow.ddx);
#if RASTER_SSE2
    const __m128 o4 = _mm_set1_ps(o), d4 = _mm_set1_ps(d), lo = _mm_set1_ps(1e-30f), one = _mm_set1_ps(1.0f),
                 four = _mm_set1_ps(4.0f);
    __m128 k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (int i = 0; i < f.n; i += 4, k = _mm_add_ps(k, four)) {
        // The lower bound must be the second operand: _mm_max_ps returns its second operand when
        // either is NaN, which matches the scalar comparison below. The bound keeps w positive and
        // finite at or beyond the horizon, at most about 1e30.
        __m128 oow = _mm_max_ps(_mm_add_ps(o4, _mm_mul_ps(k, d4)), lo);
        _mm_storeu_ps(f.w + i, _mm_div_ps(one, oow));
    }
    return;
#endif
    for (int i = 0; i < f.n; ++i) {
        float oow = o + float(i) * d;
        oow = oow > 1e-30f ? oow : 1e-30f;
        f.w[i] = 1.0f / oow;
    }
}

// ---- Depth ----

uint32_t* depth_row(const S& s, const F& f) {
    const RasterTarget* t = s.target;
    // The pitch is in bytes, so the row is found through a byte pointer and f.x is added only
    // after the cast back to 32-bit keys. The product is taken as ptrdiff_t so that a large
    // surface does not overflow a 32-bit int.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(t->depth) +
                                       ptrdiff_t(f.y) * t->depth_pitch) +
           f.x;
}

// Turns depth into unsigned integers that compare in depth order, so one integer test serves both
// modes. The keys stay in f.key, where depth_write picks them up later. The w form reads f.w, so
// reciprocal must have run on this chunk.
template <RasterDepth D>
void depth_keys(const S& s, F& f) {
    if constexpr (D == RasterDepth::z) {
        float z0 = float(raster_plane_at(s, s.z, f.x, f.y)), dz = float(s.z.ddx);
        for (int i = 0; i < f.n; ++i) {
            float z = z0 + float(i) * dz;
            // NaN and negative depths become 0 here, before the conversion to unsigned, which is
            // undefined for values out of range.
            z = z > 0.0f ? z : 0.0f;
            z = z < 1.0f ? z : 1.0f;
            // Scales 0..1 to 24 bits with rounding: z = 0.5 gives 8388607.5 + 0.5 = 8388608.
            f.key[i] = uint32_t(z * 16777215.0f + 0.5f);
        }
    } else {
        // Positive IEEE floats sort the same way as their bit patterns, so no conversion is
        // needed: 1.0 is 0x3F800000 and 2.0 is 0x40000000. This relies on reciprocal keeping w
        // from going negative.
        for (int i = 0; i < f.n; ++i) f.key[i] = std::bit_cast<uint32_t>(f.w[i]);
    }
    // The bias is in key units, so one step means 1/2^24 of the range in z mode but one float
    // increment in w mode. The sum is made in 64 bits and clamped, so key 5 with bias -10 becomes
    // 0 and does not wrap round to a huge depth.
    if (int64_t bias = s.state->depth_bias) {
        for (int i = 0; i < f.n; ++i)
            f.key[i] = uint32_t(std::clamp<int64_t>(int64_t(f.key[i]) + bias, 0, 0xFFFFFFFFll));
    }
}

// Overwrites f.live instead of combining with it, so this must be the first test on a chunk.
// Nothing is stored in the depth buffer here, because later stages can still reject a pixel.
template <RasterDepth D, RasterCompare C>
void depth_test(const S& s, F& f) {
    depth_keys<D>(s, f);
    const uint32_t* row = depth_row(s, f);
    int alive = 0;
    for (int i = 0; i < f.n; ++i) {
        uint8_t pass = compare<C>(f.key[i], row[i]) ? 1 : 0;
        f.live[i] = pass;
        alive += pass;
    }
    f.alive = alive;
}

// Stores the keys that depth_test left in f.key, so it may be used only together with that stage.
// By now f.live also reflects the colour key and the alpha test.
void depth_write(const S& s, F& f) {
    uint32_t* row = depth_row(s, f);
    for (int i = 0; i < f.n; ++i)
        if (f.live[i]) row[i] = f.key[i];
}

// Indexed by the numeric value of RasterCompare, so the entries must stay in the order of that
// enum.
template <RasterDepth D>
constexpr RasterStage depth_tests[8] = {
    depth_test<D, RasterCompare::never>,         depth_test<D, RasterCompare::less>,
    depth_test<D, RasterCompare::equal>,         depth_test<D, RasterCompare::less_equal>,
    depth_test<D, RasterCompare::greater>,       depth_test<D, RasterCompare::not_equal>,
    depth_test<D, RasterCompare::greater_equal>, depth_test<D, RasterCompare::always>,
};

// ---- Vertex colour ----

void colour_flat(const S& s, F& f) {
    for (int i = 0; i < f.n; ++i) f.colour[i] = s.flat_argb;
}

// Colours in 16.16 fixed point. Both ends of the chunk are clamped to 0..255 and the
// pixels between them interpolated, so no pixel needs a clamp of its own.
void colour_gouraud(const S& s, F& f) {
    const RasterPlane* planes[4] = {&s.a, &s.r, &s.g, &s.b};
    int32_t start[4], step[4];
    const int last = f.n - 1;
    // A chunk of one pixel has no interval to divide by; the step is then 0 and the start value is
    // used alone.
    const double per_pixel = last > 0 ? 1.0 / last : 0.0;
    for (int k = 0; k < 4; ++k) {
        double v0 = raster_plane_at(s, *planes[k], f.x, f.y);
        double v1 = v0 + planes[k]->ddx * last;
        // Clamping the ends changes the slope when a plane leaves the range inside the chunk: a
        // run from -50 to 50 is drawn as a ramp from 0 to 50.
        v0 = std::clamp(v0, 0.0, 255.0) * 65536.0;
        v1 = std::clamp(v1, 0.0, 255.0) * 65536.0;
        start[k] = int32_t(v0);
        // Truncation towards zero keeps the running sum between 0 and 255.0 in 16.16, so the cast
        // to unsigned below sees no negative value. Five pixels from 0 to 255 get a step of
        // 4177920 (63.75), giving 127 at the middle pixel and exactly 255 at the last.
        step[k] = int32_t((v1 - v0) * per_pixel);
    }
    for (int i = 0; i < f.n; ++i) {
        uint32_t a = uint32_t(start[0] + i * step[0]) >> 16, r = uint32_t(start[1] + i * step[1]) >> 16;
        uint32_t g = uint32_t(start[2] + i * step[2]) >> 16, b = uint32_t(start[3] + i * step[3]) >> 16;
        f.colour[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// ---- Texturing ----

template <bool Perspective>
void coords(const S& s, F& f) {
    float s0 = float(raster_plane_at(s, s.s, f.x, f.y)), ds = float(s.s.ddx);
    float t0 = float(raster_plane_at(s, s.t, f.x, f.y)), dt = float(s.t.ddx);
    // Added after the multiplication by w, so it shifts by the same distance in texels at any
    // depth.
    float off = s.st_offset;
#if RASTER_SSE2
    const __m128 s4 = _mm_set1_ps(s0), ds4 = _mm_set1_ps(ds), t4 = _mm_set1_ps(t0), dt4 = _mm_set1_ps(dt),
                 off4 = _mm_set1_ps(off), lo = _mm_set1_ps(-32767.0f), hi = _mm_set1_ps(32767.0f),
                 scale = _mm_set1_ps(65536.0f), four = _mm_set1_ps(4.0f);
    __m128 k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (int i = 0; i < f.n; i += 4, k = _mm_add_ps(k, four)) {
        __m128 u = _mm_add_ps(s4, _mm_mul_ps(k, ds4)), v = _mm_add_ps(t4, _mm_mul_ps(k, dt4));
        if constexpr (Perspective) {
            __m128 w = _mm_loadu_ps(f.w + i);
            u = _mm_mul_ps(u, w);
            v = _mm_mul_ps(v, w);
        }
        // The bound comes second in _mm_max_ps so that a NaN coordinate turns into the lower
        // bound, as to_fixed does. The range also keeps the scaled value within what
        // _mm_cvttps_epi32 can convert.
        u = _mm_min_ps(_mm_max_ps(_mm_add_ps(u, off4), lo), hi);
        v = _mm_min_ps(_mm_max_ps(_mm_add_ps(v, off4), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f.s + i), _mm_cvttps_epi32(_mm_mul_ps(u, scale)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f.t + i), _mm_cvttps_epi32(_mm_mul_ps(v, scale)));
    }
    return;
#endif
    for (int i = 0; i < f.n; ++i) {
        float k = float(i), u = s0 + k * ds, v = t0 + k * dt;
        if constexpr (Perspective) {
            u *= f.w[i];
            v *= f.w[i];
        }
        f.s[i] = to_fixed(u + off);
        f.t[i] = to_fixed(v + off);
    }
}

// Maps a texel index of either sign to 0..size-1, so callers can index without a further check. A
// mask of zero or more stands in for the division: it must be size-1 for wrap and 2*size-1 for
// mirror. A negative mask selects the remainder path.
template <RasterAddress A>
inline int32_t address(int32_t i, int32_t size, int32_t mask) {
    if constexpr (A == RasterAddress::clamp) {
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    } else if constexpr (A == RasterAddress::wrap) {
        if (mask >= 0) return i & mask;
        int32_t m = i % size;
        // The C++ remainder takes the sign of the dividend, so negative indices need a correction:
        // with size 6, index -1 gives -1 and then 5.
        return m < 0 ? m + size : m;
    } else {
        int32_t period = 2 * size, m;
        if (mask >= 0) {
            m = i & mask;
        } else {
            m = i % period;
            m = m < 0 ? m + period : m;
        }
        // The second half of the period runs backwards and repeats the edge texel. With size 4 and
        // period 8, index 4 maps to 3, index 7 to 0, and index -1, which becomes 7, also to 0.
        return m < size ? m : period - 1 - m;
    }
}

// The +1 lets 255 act as one without a division: x * 256 >> 8 is x again, and 255 * (y + 1) >> 8
// is y. A zero on either side gives 0, and 128 by 128 gives 128 * 129 >> 8 = 64.
inline uint32_t modulate(uint32_t x, uint32_t y) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) out |= ((((x >> sh) & 0xFF) * (((y >> sh) & 0xFF) + 1)) >> 8) << sh;
    return out;
}

// T·V with V's alpha added to each colour, saturating; the alpha is T's.
inline uint32_t modulate_add_alpha(uint32_t t, uint32_t v) {
    const uint32_t product = modulate(t, v), a = v >> 24;
    uint32_t out = t & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= std::min(255u, ((product >> sh) & 0xFF) + a) << sh;
    return out;
}

// Linear blend of two ARGB values, weight w (0..256) towards b.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    // The two weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and cannot spill
    // into its neighbour. Weight 0 returns a and weight 256 returns b, both exactly.
    uint32_t iw = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

#if RASTER_SSE2
// lerp(lerp(t00, t01, fx), lerp(t10, t11, fx), fy) modulated by colour, with 16-bit lanes.
inline uint32_t bilinear_modulate(uint32_t t00, uint32_t t01, uint32_t t10, uint32_t t11, uint32_t fx,
                                  uint32_t fy, uint32_t colour) {
    const __m128i zero = _mm_setzero_si128();
    // The low four lanes weight the left texel and the high four the right one, so a single
    // multiplication covers a horizontal pair. Products reach at most 65280, which fits a lane as
    // an unsigned value; hence the logical shifts below.
    const __m128i wx = _mm_setr_epi16(short(256 - fx), short(256 - fx), short(256 - fx), short(256 - fx),
                                      short(fx), short(fx), short(fx), short(fx));
    __m128i top =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t01))), zero);
    __m128i bot =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t10)), _mm_cvtsi32_si128(int(t11))), zero);
    top = _mm_mullo_epi16(top, wx);
    bot = _mm_mullo_epi16(bot, wx);
    // Shifting by 8 bytes lays the right texel's lanes over the left one's, and the low half then
    // holds the blend. The high half is left with partial sums that the final 32-bit extract
    // ignores. The shift comes before the vertical pass so that truncation matches the nested lerp
    // calls.
    top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
    bot = _mm_srli_epi16(_mm_add_epi16(bot, _mm_srli_si128(bot, 8)), 8);
    __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))),
                                                 _mm_mullo_epi16(bot, _mm_set1_epi16(short(fy)))),
                                   8);
    // This is the +1 of modulate applied to the vertex colour, so 255 leaves the texel unchanged.
    __m128i c = _mm_add_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(colour)), zero), _mm_set1_epi16(1));
    __m128i out = _mm_srli_epi16(_mm_mullo_epi16(mixed, c), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
}
#endif

// Reads the coordinates left by coords and combines the texel with the vertex colour already in
// f.colour, so both must be filled first. Pixels that are already dead are processed as well:
// their colour is not written later, and address keeps their fetches within the level.
template <RasterFilter Filter, RasterAddress A, bool Key, RasterCombine C>
void sample(const S& s, F& f) {
    const RasterLevel& l = s.level;
    const uint32_t* texels = l.texels;
    const int32_t w = l.width, h = l.height, ms = s.wrap_mask_s, mt = s.wrap_mask_t;
    const uint32_t key = s.key_colour;
    // Starts from the count left by the depth test and is lowered just for pixels that die here,
    // which is why the key tests below also look at f.live.
    int alive = f.alive;
    for (int i = 0; i < f.n; ++i) {
        uint32_t texel;
        if constexpr (Filter == RasterFilter::point) {
            // The arithmetic shift rounds down, so -0.5 falls in texel -1 and not in texel 0;
            // address then folds it into the texture.
            int32_t x = address<A>(f.s[i] >> 16, w, ms), y = address<A>(f.t[i] >> 16, h, mt);
            texel = texels[y * w + x];
            if constexpr (Key) {
                if ((texel & 0xFFFFFF) == key && f.live[i]) {
                    f.live[i] = 0;
                    --alive;
                }
            }
        } else {
            int32_t sx = f.s[i] >> 16, sy = f.t[i] >> 16;
            // Takes the top 8 bits of the fraction. This agrees with the rounded-down index for
            // negative coordinates too: -0.25 is texel -1 with weight 192, three quarters of the
            // way to texel 0.
            uint32_t fx = (uint32_t(f.s[i]) >> 8) & 0xFF, fy = (uint32_t(f.t[i]) >> 8) & 0xFF;
            int32_t x0 = address<A>(sx, w, ms), x1 = address<A>(sx + 1, w, ms);
            const uint32_t* r0 = texels + address<A>(sy, h, mt) * w;
            const uint32_t* r1 = texels + address<A>(sy + 1, h, mt) * w;
            uint32_t t00 = r0[x0], t01 = r0[x1], t10 = r1[x0], t11 = r1[x1];
            if constexpr (Key) {
                // Keyed texels count as clear black, so the key colour never bleeds in
                // and a wholly keyed neighbourhood is not drawn.
                t00 = (t00 & 0xFFFFFF) == key ? 0 : t00;
                t01 = (t01 & 0xFFFFFF) == key ? 0 : t01;
                t10 = (t10 & 0xFFFFFF) == key ? 0 : t10;
                t11 = (t11 & 0xFFFFFF) == key ? 0 : t11;
            }
            // Weights 0..255 widened so that a whole step reaches the far texel.
            fx += fx >> 7;
            // Weights up to 127 stay as they are, 128 becomes 129 and 255 becomes 256.
            fy += fy >> 7;
#if RASTER_SSE2
            // The vector routine fetches nothing; it does the blend and the modulation in one go,
            // so the combine step at the end of the loop must be skipped. Keyed textures stay on
            // the plain path because their blended alpha has to be examined first.
            if constexpr (C == RasterCombine::modulate && !Key) {
                f.colour[i] = bilinear_modulate(t00, t01, t10, t11, fx, fy, f.colour[i]);
                continue;
            }
#endif
            texel = lerp(lerp(t00, t01, fx), lerp(t10, t11, fx), fy);
            if constexpr (Key) {
                // The test is on the blended alpha, so a pixel survives as long as some neighbour
                // contributes enough alpha. Unkeyed texels whose own alpha is 0 are dropped in the
                // same way.
                if ((texel >> 24) == 0 && f.live[i]) {
                    f.live[i] = 0;
                    --alive;
                }
            }
        }
        if constexpr (C == RasterCombine::modulate)
            f.colour[i] = modulate(texel, f.colour[i]);
        else if constexpr (C == RasterCombine::modulate_add_alpha)
            f.colour[i] = modulate_add_alpha(texel, f.colour[i]);
        else
            f.colour[i] = texel;
    }
    f.alive = alive;
}

// The order must follow the values of RasterCombine, since raster_choose_stages indexes by them.
// The same holds for the address table further down.
template <RasterFilter Filter, RasterAddress A, bool Key>
constexpr RasterStage sample_combines[3] = {
    sample<Filter, A, Key, RasterCombine::modulate>,
    sample<Filter, A, Key, RasterCombine::decal>,
    sample<Filter, A, Key, RasterCombine::modulate_add_alpha>,
};

template <RasterFilter Filter, RasterAddress A>
constexpr const RasterStage* sample_keys[2] = {sample_combines<Filter, A, false>,
                                               sample_combines<Filter, A, true>};

template <RasterFilter Filter>
constexpr const RasterStage* const* sample_addresses[3] = {
    sample_keys<Filter, RasterAddress::clamp>,
    sample_keys<Filter, RasterAddress::wrap>,
    sample_keys<Filter, RasterAddress::mirror>,
};

// Indexed as [filter][address][keyed][combine]. Each level points to the next, so the 36 instances
// of sample can be reached with one lookup per primitive.
constexpr const RasterStage* const* const* sample_filters[2] = {
    sample_addresses<RasterFilter::point>,
    sample_addresses<RasterFilter::bilinear>,
};

// Two textures: a plain loop with the choices made per pixel, since few primitives
// take this path.
template <RasterAddress A>
uint32_t fetch(const RasterLevel& l, int32_t s, int32_t t, RasterFilter filter, int32_t ms, int32_t mt) {
    if (filter == RasterFilter::point)
        return l.texels[address<A>(t >> 16, l.height, mt) * l.width + address<A>(s >> 16, l.width, ms)];
    int32_t sx = s >> 16, sy = t >> 16;
    uint32_t fx = (uint32_t(s) >> 8) & 0xFF, fy = (uint32_t(t) >> 8) & 0xFF;
    fx += fx >> 7;
    fy += fy >> 7;
    int32_t x0 = address<A>(sx, l.width, ms), x1 = address<A>(sx + 1, l.width, ms);
    const uint32_t* r0 = l.texels + address<A>(sy, l.height, mt) * l.width;
    const uint32_t* r1 = l.texels + address<A>(sy + 1, l.height, mt) * l.width;
    return lerp(lerp(r0[x0], r0[x1], fx), lerp(r1[x0], r1[x1], fx), fy);
}

uint32_t fetchany(RasterAddress a, const RasterLevel& l, int32_t s, int32_t t, RasterFilter filter,
                  int32_t ms, int32_t mt) {
    switch (a) {
    case RasterAddress::wrap: return fetch<RasterAddress::wrap>(l, s, t, filter, ms, mt);
    case RasterAddress::mirror: return fetch<RasterAddress::mirror>(l, s, t, filter, ms, mt);
    default: return fetch<RasterAddress::clamp>(l, s, t, filter, ms, mt);
    }
}

// Alpha is summed along with the colours, and each channel stops at 255: 200 + 100 gives 255.
uint32_t saturating_sum(uint32_t x, uint32_t y) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) out |= std::min(255u, ((x >> sh) & 0xFF) + ((y >> sh) & 0xFF)) << sh;
    return out;
}

// f.s and f.t carry the first texture's coordinates, prepared by coords; those of the second are
// worked out here per pixel and not stored. With perspective on, both depend on f.w.
void sample_dual(const S& s, F& f) {
    const RasterState* st = s.state;
    float s0 = float(raster_plane_at(s, s.s2, f.x, f.y)), ds = float(s.s2.ddx);
    float t0 = float(raster_plane_at(s, s.t2, f.x, f.y)), dt = float(s.t2.ddx);
    int alive = f.alive;
    for (int i = 0; i < f.n; ++i) {
        uint32_t first =
            fetchany(st->address, s.level, f.s[i], f.t[i], st->filter, s.wrap_mask_s, s.wrap_mask_t);
        // Just the first texture is tested against the key. A rejected pixel still has its colour
        // computed, but f.live keeps it from being written.
        if (st->colour_key && (first & 0xFFFFFF) == s.key_colour && f.live[i]) {
            f.live[i] = 0;
            --alive;
        }
        float u = s0 + float(i) * ds, v = t0 + float(i) * dt;
        if (s.perspective) {
            u *= f.w[i];
            v *= f.w[i];
        }
        uint32_t second = fetchany(st->address2, s.level2, to_fixed(u + s.st_offset),
                                   to_fixed(v + s.st_offset), st->filter, s.wrap2_s, s.wrap2_t);
        // The two textures are merged into one texel first, and that texel then meets the vertex
        // colour under the same three rules as in sample.
        uint32_t texel =
            st->units == RasterUnits::sum ? saturating_sum(first, second) : modulate(first, second);
        if (st->combine == RasterCombine::modulate)
            f.colour[i] = modulate(texel, f.colour[i]);
        else if (st->combine == RasterCombine::modulate_add_alpha)
            f.colour[i] = modulate_add_alpha(texel, f.colour[i]);
        else
            f.colour[i] = texel;
    }
    f.alive = alive;
}

// ---- Specular, alpha test, fog ----

void specular_add(const S& s, F& f) {
    float r = float(raster_plane_at(s, s.sr, f.x, f.y)), dr = float(s.sr.ddx);
    float g = float(raster_plane_at(s, s.sg, f.x, f.y)), dg = float(s.sg.ddx);
    float b = float(raster_plane_at(s, s.sb, f.x, f.y)), db = float(s.sb.ddx);
    for (int i = 0; i < f.n; ++i) {
        float k = float(i);
        uint32_t c = f.colour[i];
        uint32_t cr = std::min(255u, ((c >> 16) & 0xFF) + channel(r + k * dr));
        uint32_t cg = std::min(255u, ((c >> 8) & 0xFF) + channel(g + k * dg));
        uint32_t cb = std::min(255u, (c & 0xFF) + channel(b + k * db));
        f.colour[i] = (c & 0xFF000000u) | (cr << 16) | (cg << 8) | cb;
    }
}

template <RasterCompare C>
void alpha_test(const S& s, F& f) {
    const uint32_t ref = s.state->alpha_ref;
    int alive = 0;
    for (int i = 0; i < f.n; ++i) {
        // Combined with the earlier flag so that a pixel rejected by depth or colour key cannot
        // come back to life. The survivors are recounted from scratch, so the incoming f.alive is
        // not needed.
        uint8_t pass = f.live[i] & (compare<C>(f.colour[i] >> 24, ref) ? 1 : 0);
        f.live[i] = pass;
        alive += pass;
    }
    f.alive = alive;
}

constexpr RasterStage alpha_tests[8] = {
    alpha_test<RasterCompare::never>,         alpha_test<RasterCompare::less>,
    alpha_test<RasterCompare::equal>,         alpha_test<RasterCompare::less_equal>,
    alpha_test<RasterCompare::greater>,       alpha_test<RasterCompare::not_equal>,
    alpha_test<RasterCompare::greater_equal>, alpha_test<RasterCompare::always>,
};

void fog(const S& s, F& f) {
    float k0 = float(raster_plane_at(s, s.fog, f.x, f.y)), dk = float(s.fog.ddx);
    const uint32_t frb = s.fog_colour & 0x00FF00FFu, fg = (s.fog_colour >> 8) & 0xFF;
    for (int i = 0; i < f.n; ++i) {
        // The interpolated value is the share of the pixel's own colour: 255 leaves it unchanged
        // and 0 gives pure fog colour. The shares add up to 255, which keeps the sums within the
        // limit of div255x2. For clear 128, colour 200 and fog 100, 25600 + 12700 = 38300 gives
        // 150.
        uint32_t clear = channel(k0 + float(i) * dk + 0.5f), haze = 255 - clear;
        uint32_t c = f.colour[i];
        uint32_t rb = div255x2((c & 0x00FF00FFu) * clear + frb * haze);
        uint32_t g = div255x2(((c >> 8) & 0xFF) * clear + fg * haze);
        f.colour[i] = (c & 0xFF000000u) | rb | (g << 8);
    }
}

// ---- Blending and writing ----

constexpr uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// c is the incoming pixel and d the one in the target. Channels are handled two at a time in
// 16-bit lanes, red with blue and alpha with green, so the target's alpha is blended by the same
// rule. Fade uses just the alpha of c and ignores its colour.
template <RasterBlend B>
inline uint32_t blend(uint32_t c, uint32_t d) {
    const uint32_t a = c >> 24, ia = 255 - a;
    const uint32_t crb = c & 0x00FF00FFu, cag = (c >> 8) & 0x00FF00FFu;
    const uint32_t drb = d & 0x00FF00FFu, dag = (d >> 8) & 0x00FF00FFu;
    if constexpr (B == RasterBlend::alpha) {
        return div255x2(crb * a + drb * ia) | (div255x2(cag * a + dag * ia) << 8);
    } else if constexpr (B == RasterBlend::additive) {
        // Both terms are at most 255, so a lane sum is at most 510 and overflow shows up as bit 8
        // alone. For 200 + 100 = 300, or 0x12C, that bit turns into 0xFF and the lane ends at 255.
        uint32_t rb = div255x2(crb * a) + drb, ag = div255x2(cag * a) + dag;
        // Saturate each lane: a carry into bit 8 of a lane fills the lane.
        rb |= ((rb & 0x01000100u) >> 8) * 0xFF;
        ag |= ((ag & 0x01000100u) >> 8) * 0xFF;
        return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
    } else if constexpr (B == RasterBlend::fade) {
        return div255x2(drb * ia) | (div255x2(dag * ia) << 8);
    } else if constexpr (B == RasterBlend::multiply) {
        return modulate(c, d);
    } else {
        return c;
    }
}

inline uint32_t expand565(uint32_t p) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // Repeating the top bits in the low ones stretches the range fully, so 31 becomes 248 | 7 =
    // 255 and 0 stays 0. Alpha is set to 255 because the format stores none.
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

#if RASTER_SSE2
// blend<alpha> of two pixels held as 16-bit lanes.
inline __m128i blend_alpha2(__m128i c, __m128i d) {
    // Copies lane 3 of each pixel, its alpha, over the pixel's four lanes.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i t =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(d, ia)), _mm_set1_epi16(128));
    // The same rounding division by 255 as div255x2; the largest intermediate, 65407, still fits
    // an unsigned 16-bit lane.
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

#if RASTER_SSE2
// 565 pixels (in the low half of 32-bit lanes) widened to ARGB as expand565 does.
inline __m128i expand565x4(__m128i d) {
    const __m128i m5 = _mm_set1_epi32(31), m6 = _mm_set1_epi32(63);
    __m128i r = _mm_and_si128(_mm_srli_epi32(d, 11), m5);
    __m128i g = _mm_and_si128(_mm_srli_epi32(d, 5), m6);
    __m128i b = _mm_and_si128(d, m5);
    r = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
    g = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
    b = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
    return _mm_or_si128(_mm_or_si128(_mm_set1_epi32(int(0xFF000000u)), _mm_slli_epi32(r, 16)),
                        _mm_or_si128(_mm_slli_epi32(g, 8), b));
}

// The 565 store of write<rgb565, opaque or alpha, Dither> for the four pixels from i.
template <bool Blend, bool Dither>
inline void write565x4(const RasterFragments& f, int i, uint16_t* p, __m128i add) {
    // Reads and later writes a full four pixels at p, so the caller must own that many. Colours
    // and live flags are read from i to i + 3 even where the chunk ends sooner.
    __m128i d16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.colour + i));
    if constexpr (Blend) {
        const __m128i zero = _mm_setzero_si128();
        __m128i d = expand565x4(_mm_unpacklo_epi16(d16, zero));
        c = _mm_packus_epi16(blend_alpha2(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                             blend_alpha2(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    }
    // The saturating byte addition does the work of the std::min calls in the scalar loop.
    if constexpr (Dither) c = _mm_adds_epu8(c, add);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                                            _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0))),
                               _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F)));
    // _mm_packs_epi32 saturates as signed, so 0xF800 would come out as 0x7FFF. Sign-extending the
    // low 16 bits first makes it -2048, which packs back to the bits 0xF800.
    out = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(out, 16), 16), out);
    // Negating a flag of 1 gives a mask of all ones and 0 gives none, so f.live must hold exactly
    // 0 or 1. Dead pixels get their old value stored back.
    __m128i live = _mm_setr_epi16(short(-f.live[i]), short(-f.live[i + 1]), short(-f.live[i + 2]),
                                  short(-f.live[i + 3]), 0, 0, 0, 0);
    out = _mm_or_si128(_mm_and_si128(live, out), _mm_andnot_si128(live, d16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
}

template <bool Blend, bool Dither>
void write565(const RasterFragments& f, uint16_t* p, const uint8_t* dith) {
    __m128i add = _mm_setzero_si128();
    if constexpr (Dither) {
        uint32_t k[4];
        for (int j = 0; j < 4; ++j) {
            // The loop below advances by four, the width of the pattern, so one set of offsets
            // fits every group. The alpha byte of the offset is left at 0.
            uint32_t d = dith[(f.x + j) & 3];
            k[j] = ((d >> 1) << 16) | ((d >> 2) << 8) | (d >> 1);
        }
        add = _mm_setr_epi32(int(k[0]), int(k[1]), int(k[2]), int(k[3]));
    }
    int i = 0;
    for (; i + 4 <= f.n; i += 4) write565x4<Blend, Dither>(f, i, p + i, add);
    // The last one to three pixels go through a local copy, so nothing beyond the span is read or
    // overwritten in the target. With f.n = 6, one group is written directly and two pixels pass
    // through tail.
    if (int rest = f.n - i) {
        uint16_t tail[4] = {};
        std::memcpy(tail, p + i, size_t(rest) * 2);
        write565x4<Blend, Dither>(f, i, tail, add);
        std::memcpy(p + i, tail, size_t(rest) * 2);
    }
}

// write<argb8888, alpha> for the four pixels from i.
inline void write8888x4(const RasterFragments& f, int i, uint32_t* p) {
    const __m128i zero = _mm_setzero_si128();
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.colour + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i out = _mm_packus_epi16(blend_alpha2(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)),
                                   blend_alpha2(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    __m128i live =
        _mm_setr_epi32(-int(f.live[i]), -int(f.live[i + 1]), -int(f.live[i + 2]), -int(f.live[i + 3]));
    out = _mm_or_si128(_mm_and_si128(live, out), _mm_andnot_si128(live, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
}

void write8888(const RasterFragments& f, uint32_t* p) {
    int i = 0;
    for (; i + 4 <= f.n; i += 4) write8888x4(f, i, p + i);
    // Same handling of the remainder as in write565: the target may end right after the span, so a
    // full group must not touch it.
    if (int rest = f.n - i) {
        uint32_t tail[4] = {};
        std::memcpy(tail, p + i, size_t(rest) * 4);
        write8888x4(f, i, tail);
        std::memcpy(p + i, tail, size_t(rest) * 4);
    }
}
#endif

template <RasterFormat Format, RasterBlend B, bool Dither>
void write(const S& s, F& f) {
    const RasterTarget* t = s.target;
    // The pitch is in bytes, hence the byte pointer; f.x is added after the cast to the pixel
    // type.
    uint8_t* row = static_cast<uint8_t*>(t->pixels) + ptrdiff_t(f.y) * t->pitch;
    if constexpr (Format == RasterFormat::argb8888) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + f.x;
#if RASTER_SSE2
        if constexpr (B == RasterBlend::alpha) {
            write8888(f, p);
            return;
        }
#endif
        for (int i = 0; i < f.n; ++i) {
            uint32_t d = p[i];
            // Dead pixels are written back with their old value, which gives every iteration the
            // same store and leaves the loop free of a conditional write.
            p[i] = f.live[i] ? blend<B>(f.colour[i], d) : d;
        }
    } else {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + f.x;
        // The pattern is tied to target coordinates and not to the start of the span, so
        // neighbouring rows and chunks line up.
        const uint8_t* dith = bayer[f.y & 3];
#if RASTER_SSE2
        if constexpr (B == RasterBlend::opaque || B == RasterBlend::alpha) {
            write565<B == RasterBlend::alpha, Dither>(f, p, dith);
            return;
        }
#endif
        for (int i = 0; i < f.n; ++i) {
            uint32_t c = f.colour[i], d = p[i];
            // An opaque store does not depend on the target, so the widening of the old pixel is
            // skipped.
            if constexpr (B != RasterBlend::opaque) c = blend<B>(c, expand565(d));
            uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if constexpr (Dither) {
                // Exact 565 colours stay as they are; the rest spread between neighbours.
                uint32_t k = dith[(f.x + i) & 3];
                // The offsets stay below one output step: at most 7 for the 5-bit channels, whose
                // step is 8, and at most 3 for green, whose step is 4. Red 20 lies midway between
                // 16 and 24, so the 8 thresholds from 8 upwards raise it and the other 8 do not.
                r = std::min(255u, r + (k >> 1));
                g = std::min(255u, g + (k >> 2));
                b = std::min(255u, b + (k >> 1));
            }
            uint32_t out = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            p[i] = uint16_t(f.live[i] ? out : d);
        }
    }
}

// Indexed by the numeric value of RasterBlend; entry 0 must remain the opaque store, because
// raster_choose_stages falls back to it by number.
template <RasterFormat Format, bool Dither>
constexpr RasterStage writes_by_blend[5] = {
    write<Format, RasterBlend::opaque, Dither>,   write<Format, RasterBlend::alpha, Dither>,
    write<Format, RasterBlend::additive, Dither>, write<Format, RasterBlend::fade, Dither>,
    write<Format, RasterBlend::multiply, Dither>,
};

// Tells whether the texels are certain to have full alpha. For indexed formats the palette
// decides. Anything not listed counts as having alpha, which costs speed but keeps the blend.
bool texture_opaque(const RasterTexture* t) {
    switch (t->format) {
    case RasterTexel::rgb565:
    case RasterTexel::tex565:
    case RasterTexel::rgb555:
    case RasterTexel::rgb888: return true;
    case RasterTexel::index4:
    case RasterTexel::index8:
        return t->palette_type == RasterPalette::rgb555 || t->palette_type == RasterPalette::rgb565 ||
               t->palette_type == RasterPalette::rgb888;
    default: return false;
    }
}

}  // namespace

// Fills in the stage pointers that raster_span calls; a null pointer means the stage is skipped.
// The state, target, planes and the flat, perspective and dual flags of s must be set beforehand,
// and a later change to them calls for a new choice.
void raster_choose_stages(RasterSetup& s) {
    const RasterState* st = s.state;
    const RasterTarget* t = s.target;
    const bool depth = st->depth != RasterDepth::off && t->depth != nullptr;
    const bool textured = st->texture != nullptr;

    // Must cover both users of f.w: perspective texturing and the w form of the depth test.
    // Dropping either condition would leave that stage reading unset values.
    s.reciprocal = (s.perspective || (depth && st->depth == RasterDepth::w)) ? reciprocal : nullptr;
    s.depth_test = nullptr;
    s.depth_write = nullptr;
    if (depth) {
        // The clamp keeps an out-of-range state value from indexing past the table; the other
        // table lookups here are guarded in the same manner.
        int func = std::clamp(int(st->depth_func), 0, 7);
        s.depth_test = st->depth == RasterDepth::z ? depth_tests<RasterDepth::z>[func]
                                                   : depth_tests<RasterDepth::w>[func];
        // Set just when a depth test is set as well, since the test is what fills the keys to be
        // stored.
        if (st->depth_write) s.depth_write = depth_write;
    }
    s.colour = s.flat ? colour_flat : colour_gouraud;
    s.sample = nullptr;
    if (textured) {
        int filter = st->filter == RasterFilter::bilinear ? 1 : 0;
        int address = std::clamp(int(st->address), 0, 2);
        int combine = std::clamp(int(st->combine), 0, 2);
        s.sample = s.dual ? sample_dual : sample_filters[filter][address][st->colour_key ? 1 : 0][combine];
    }
    s.specular = st->specular ? specular_add : nullptr;
    // A test that passes everything would change nothing, so the whole pass is left out.
    s.alpha_test = st->alpha_func == RasterCompare::always
                       ? nullptr
                       : alpha_tests[std::clamp(int(st->alpha_func), 0, 7)];
    s.fog_stage = st->fog != RasterFog::off ? fog : nullptr;

    int blend = std::clamp(int(st->blend), 0, 4);
    // A blend that can only ever see full alpha is a plain store.
    bool solid = (s.flat && (s.flat_argb >> 24) == 255) ||
                 (!s.flat && s.a.ddx == 0 && s.a.ddy == 0 && s.a.at >= 255.0);
    // Modulation multiplies the texel's alpha by the vertex alpha, so both must be full. The other
    // two combines take alpha from the texel alone, and then the vertex alpha does not matter.
    // With two textures, both must be opaque: the product or the capped sum of two full alphas is
    // full again.
    if (textured)
        solid = texture_opaque(st->texture) && (solid || st->combine != RasterCombine::modulate) &&
                (!s.dual || texture_opaque(st->texture2));
    // With alpha 255 the blend formula returns the incoming colour exactly, so the plain store
    // gives the same pixels without depending on the old ones.
    if (st->blend == RasterBlend::alpha && solid) blend = 0;
    if (t->format == RasterFormat::argb8888)
        s.write = writes_by_blend<RasterFormat::argb8888, false>[blend];
    else if (st->dither)
        s.write = writes_by_blend<RasterFormat::rgb565, true>[blend];
    else
        s.write = writes_by_blend<RasterFormat::rgb565, false>[blend];
}

// Draws n pixels of row y from x on, and nothing when n is zero or negative. There are no bounds
// checks on this path, so the span must already be clipped to the target and raster_choose_stages
// must have run.
void raster_span(const RasterSetup& s, int32_t x, int32_t y, int32_t n) {
    // Reused for each chunk without being cleared; every stage depends on earlier ones having
    // filled the arrays it reads, which fixes the order of the calls below.
    RasterFragments f;
    f.y = y;
    for (int32_t done = 0; done < n; done += RASTER_CHUNK) {
        f.x = x + done;
        f.n = std::min<int32_t>(RASTER_CHUNK, n - done);
        std::memset(f.live, 1, size_t(f.n));
        f.alive = f.n;
        if (s.reciprocal) s.reciprocal(s, f);
        if (s.depth_test) {
            s.depth_test(s, f);
            // Skips the colour and texture work for a chunk that is wholly hidden and moves on to
            // the next chunk; the rest of the span may still be visible.
            if (!f.alive) continue;
        }
        // Must come before sampling, which combines the texel with the colour found in f.colour.
        s.colour(s, f);
        if (s.sample) {
            if (s.perspective) {
                coords<true>(s, f);
            } else {
                coords<false>(s, f);
            }
            s.sample(s, f);
        }
        if (s.specular) s.specular(s, f);
        // Tests the alpha left by texturing, so it has to follow the sample stage. Fog and
        // specular do not change alpha.
        if (s.alpha_test) s.alpha_test(s, f);
        if (!f.alive) continue;
        if (s.fog_stage) s.fog_stage(s, f);
        s.write(s, f);
        // Comes last because the colour key and the alpha test can still reject pixels after the
        // depth test. Storing depth earlier would let the holes of a cut-out texture hide what is
        // drawn behind them.
        if (s.depth_write) s.depth_write(s, f);
    }
}
