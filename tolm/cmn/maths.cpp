// Fixed-point, float, 64-bit and byte-string helpers. Signed intermediate values go
// through unsigned words where they may wrap, so no build can disagree on a result.
#include "tolm/cmn/maths.h"

#include <cmath>

// The tables are written out from their rules (see maths.h) so that no libm can shift an
// entry; the tests recompute every entry.
const int32_t FIXED_sintable[257] = {
    0,     402,   804,   1206,  1608,  2010,  2412,  2814,  3216,  3617,  4019,  4420,  4821,  5222,  5623,
    6023,  6424,  6824,  7224,  7623,  8022,  8421,  8820,  9218,  9616,  10014, 10411, 10808, 11204, 11600,
    11996, 12391, 12785, 13180, 13573, 13966, 14359, 14751, 15143, 15534, 15924, 16314, 16703, 17091, 17479,
    17867, 18253, 18639, 19024, 19409, 19792, 20175, 20557, 20939, 21320, 21699, 22078, 22457, 22834, 23210,
    23586, 23961, 24335, 24708, 25080, 25451, 25821, 26190, 26558, 26925, 27291, 27656, 28020, 28383, 28745,
    29106, 29466, 29824, 30182, 30538, 30893, 31248, 31600, 31952, 32303, 32652, 33000, 33347, 33692, 34037,
    34380, 34721, 35062, 35401, 35738, 36075, 36410, 36744, 37076, 37407, 37736, 38064, 38391, 38716, 39040,
    39362, 39683, 40002, 40320, 40636, 40951, 41264, 41576, 41886, 42194, 42501, 42806, 43110, 43412, 43713,
    44011, 44308, 44604, 44898, 45190, 45480, 45769, 46056, 46341, 46624, 46906, 47186, 47464, 47741, 48015,
    48288, 48559, 48828, 49095, 49361, 49624, 49886, 50146, 50404, 50660, 50914, 51166, 51417, 51665, 51911,
    52156, 52398, 52639, 52878, 53114, 53349, 53581, 53812, 54040, 54267, 54491, 54714, 54934, 55152, 55368,
    55582, 55794, 56004, 56212, 56418, 56621, 56823, 57022, 57219, 57414, 57607, 57798, 57986, 58172, 58356,
    58538, 58718, 58896, 59071, 59244, 59415, 59583, 59750, 59914, 60075, 60235, 60392, 60547, 60700, 60851,
    60999, 61145, 61288, 61429, 61568, 61705, 61839, 61971, 62101, 62228, 62353, 62476, 62596, 62714, 62830,
    62943, 63054, 63162, 63268, 63372, 63473, 63572, 63668, 63763, 63854, 63944, 64031, 64115, 64197, 64277,
    64354, 64429, 64501, 64571, 64639, 64704, 64766, 64827, 64884, 64940, 64993, 65043, 65091, 65137, 65180,
    65220, 65259, 65294, 65328, 65358, 65387, 65413, 65436, 65457, 65476, 65492, 65505, 65516, 65525, 65531,
    65535, 65536,
};

// Rounded to the nearest unit, with 128 (an eighth of a turn) at index 256. The extra entry is
// needed because a ratio just under 1 can round up to 256.
const uint8_t FIXED_atantable[257] = {
    0,   1,   1,   2,   3,   3,   4,   4,   5,   6,   6,   7,   8,   8,   9,   10,  10,  11,  11,  12,
    13,  13,  14,  15,  15,  16,  16,  17,  18,  18,  19,  20,  20,  21,  22,  22,  23,  23,  24,  25,
    25,  26,  27,  27,  28,  28,  29,  30,  30,  31,  31,  32,  33,  33,  34,  34,  35,  36,  36,  37,
    38,  38,  39,  39,  40,  41,  41,  42,  42,  43,  44,  44,  45,  45,  46,  46,  47,  48,  48,  49,
    49,  50,  51,  51,  52,  52,  53,  53,  54,  55,  55,  56,  56,  57,  57,  58,  58,  59,  60,  60,
    61,  61,  62,  62,  63,  63,  64,  65,  65,  66,  66,  67,  67,  68,  68,  69,  69,  70,  70,  71,
    71,  72,  72,  73,  74,  74,  75,  75,  76,  76,  77,  77,  78,  78,  79,  79,  80,  80,  81,  81,
    82,  82,  83,  83,  84,  84,  84,  85,  85,  86,  86,  87,  87,  88,  88,  89,  89,  90,  90,  91,
    91,  91,  92,  92,  93,  93,  94,  94,  95,  95,  96,  96,  96,  97,  97,  98,  98,  99,  99,  99,
    100, 100, 101, 101, 102, 102, 102, 103, 103, 104, 104, 104, 105, 105, 106, 106, 106, 107, 107, 108,
    108, 108, 109, 109, 110, 110, 110, 111, 111, 112, 112, 112, 113, 113, 113, 114, 114, 115, 115, 115,
    116, 116, 116, 117, 117, 118, 118, 118, 119, 119, 119, 120, 120, 120, 121, 121, 121, 122, 122, 122,
    123, 123, 123, 124, 124, 124, 125, 125, 125, 126, 126, 126, 127, 127, 127, 128, 128,
};

// Entry 256 is there so that interpolation can read i + 1 when i is 255.
const uint32_t FIXED_atan16table[257] = {
    0,    41,   81,   122,  163,  204,  244,  285,  326,  367,  407,  448,  489,  529,  570,  610,  651,
    692,  732,  773,  813,  854,  894,  935,  975,  1015, 1056, 1096, 1136, 1177, 1217, 1257, 1297, 1337,
    1377, 1417, 1457, 1497, 1537, 1577, 1617, 1656, 1696, 1736, 1775, 1815, 1854, 1894, 1933, 1973, 2012,
    2051, 2090, 2129, 2168, 2207, 2246, 2285, 2324, 2363, 2401, 2440, 2478, 2517, 2555, 2594, 2632, 2670,
    2708, 2746, 2784, 2822, 2860, 2897, 2935, 2973, 3010, 3047, 3085, 3122, 3159, 3196, 3233, 3270, 3307,
    3344, 3380, 3417, 3453, 3490, 3526, 3562, 3599, 3635, 3670, 3706, 3742, 3778, 3813, 3849, 3884, 3920,
    3955, 3990, 4025, 4060, 4095, 4129, 4164, 4199, 4233, 4267, 4302, 4336, 4370, 4404, 4438, 4471, 4505,
    4539, 4572, 4605, 4639, 4672, 4705, 4738, 4771, 4803, 4836, 4869, 4901, 4933, 4966, 4998, 5030, 5062,
    5094, 5125, 5157, 5188, 5220, 5251, 5282, 5313, 5344, 5375, 5406, 5437, 5467, 5498, 5528, 5559, 5589,
    5619, 5649, 5679, 5708, 5738, 5768, 5797, 5826, 5856, 5885, 5914, 5943, 5972, 6000, 6029, 6058, 6086,
    6114, 6142, 6171, 6199, 6227, 6254, 6282, 6310, 6337, 6365, 6392, 6419, 6446, 6473, 6500, 6527, 6554,
    6580, 6607, 6633, 6660, 6686, 6712, 6738, 6764, 6790, 6815, 6841, 6867, 6892, 6917, 6943, 6968, 6993,
    7018, 7043, 7068, 7092, 7117, 7141, 7166, 7190, 7214, 7238, 7262, 7286, 7310, 7334, 7358, 7381, 7405,
    7428, 7451, 7475, 7498, 7521, 7544, 7566, 7589, 7612, 7635, 7657, 7679, 7702, 7724, 7746, 7768, 7790,
    7812, 7834, 7856, 7877, 7899, 7920, 7942, 7963, 7984, 8005, 8026, 8047, 8068, 8089, 8110, 8131, 8151,
    8172, 8192,
};

// Entry i belongs to the value i + 1, so a lookup for k reads index k - 1. As the entries are
// floors, S[k - 1] is a lower bound for the scaled root, and S[k] + 1 lies above it for anything
// short of k + 1.
const uint8_t FIXED_sqrttable[256] = {
    16,  22,  27,  32,  35,  39,  42,  45,  48,  50,  53,  55,  57,  59,  61,  64,  65,  67,  69,  71,
    73,  75,  76,  78,  80,  81,  83,  84,  86,  87,  89,  90,  91,  93,  94,  96,  97,  98,  99,  101,
    102, 103, 104, 106, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 128, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 144, 145, 146, 147, 148, 149, 150, 150, 151, 152, 153, 154, 155, 155, 156, 157, 158, 159, 160,
    160, 161, 162, 163, 163, 164, 165, 166, 167, 167, 168, 169, 170, 170, 171, 172, 173, 173, 174, 175,
    176, 176, 177, 178, 178, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187, 187, 188, 189,
    189, 190, 191, 192, 192, 193, 193, 194, 195, 195, 196, 197, 197, 198, 199, 199, 200, 201, 201, 202,
    203, 203, 204, 204, 205, 206, 206, 207, 208, 208, 209, 209, 210, 211, 211, 212, 212, 213, 214, 214,
    215, 215, 216, 217, 217, 218, 218, 219, 219, 220, 221, 221, 222, 222, 223, 224, 224, 225, 225, 226,
    226, 227, 227, 228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 234, 234, 235, 235, 236, 236, 237,
    237, 238, 238, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247,
    248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
};

namespace {

// Negates in unsigned arithmetic, so INT32_MIN gives 2^31 instead of overflowing.
inline uint32_t magnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}
inline int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }
inline int32_t wrap64(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline int32_t sar(int32_t v, int n) { return v >> n; }  // arithmetic in C++20

}  // namespace

// ---- 10-bit and 16-bit sine and cosine

int32_t FIXED_sin(int32_t a) {
    // The low 8 bits are the position in a quarter turn and the next 2 bits pick the quarter.
    // Negative angles wrap correctly, because both the mask and the arithmetic shift work on two's
    // complement bits.
    const int32_t i = a & 255;
    switch ((a >> 8) & 3) {
    case 0: return FIXED_sintable[i];
    // Odd quarters read the table backwards. For a = 300, i is 44 and the entry is 256 - 44 = 212,
    // giving 63162. With i = 0 this reads entry 256, the exact peak of 65536.
    case 1: return FIXED_sintable[256 - i];
    case 2: return -FIXED_sintable[i];
    default: return -FIXED_sintable[256 - i];
    }
}

// Cosine is sine a quarter turn ahead. The unsigned sum lets angles near INT32_MAX wrap, which is
// harmless since the higher bits are dropped.
int32_t FIXED_cos(int32_t a) { return FIXED_sin(wrap(static_cast<uint32_t>(a) + 256u)); }

void FIXED_sincos(int32_t a, int32_t* sine, int32_t* cosine) {
    *sine = FIXED_sin(a);
    *cosine = FIXED_cos(a);
}

void FIXED_sincos16(int32_t a, int32_t* sine, int32_t* cosine) {
    // First-order step from the 10-bit angle below: sin(b + d) = sin b + d cos b.
    const int32_t b = a >> 6;
    // The 6 bits lost by the shift above, 0..63, are the distance past the 10-bit angle. They are
    // non-negative even for a negative a, since the shift rounds down.
    const int32_t f = a & 63;
    const int32_t s = FIXED_sin(b);
    const int32_t c = FIXED_cos(b);
    // The products below stay within 32 bits because sine and cosine are first cut by 2 bits: at
    // most 16384 x 50667. The shifts of 2 and 21 together remove the 2^23 scale. For a = 32, d is
    // 25735 and the sine is (16384 x 25735) >> 21 = 201.
    const int32_t d = (f * 411774) >> 9;  // f units in radians x 2^23
    *sine = s + sar(sar(c, 2) * d, 21);
    *cosine = c - sar(sar(s, 2) * d, 21);
}

int32_t FIXED_sin16(int32_t a) {
    int32_t s, c;
    FIXED_sincos16(a, &s, &c);
    return s;
}

int32_t FIXED_cos16(int32_t a) {
    int32_t s, c;
    FIXED_sincos16(a, &s, &c);
    return c;
}

// ---- arctangents

int32_t FIXED_atan2(int32_t y, int32_t x) {
    // The angle is folded into the first eighth of a turn, looked up as t, and unfolded as base +
    // t or base - t. Each fold below updates base and negate together, so their order matters. For
    // y = 3, x = -4: base 512, negate set, ratio 192/256, t = 105, result 407.
    int32_t base = 0;
    bool negate = false;
    uint32_t ux = magnitude(x), uy = magnitude(y);
    if (x < 0) {
        negate = true;
        base = 512;
    }
    // Mirroring in the x axis negates the whole angle so far, so both the base and the direction
    // of t flip.
    if (y < 0) {
        negate = !negate;
        base = -base;
    }
    // Above the diagonal the angle is a quarter turn less the angle of the swapped ratio. For y =
    // 4, x = 3 this gives base 256 with negate set, so 256 - 105 = 151.
    if (uy > ux) {
        const uint32_t t = ux;
        ux = uy;
        uy = t;
        base += negate ? -256 : 256;
        negate = !negate;
    }
    int32_t t;
    // Equal magnitudes need no division. This also catches y = x = 0, which would otherwise divide
    // by zero, and gives 128 for it.
    if (uy == ux) {
        t = 128;
    } else {
        // Both branches round 256 x uy / ux to the nearest integer. Since uy < ux here, r is at
        // most 256, the table's last index.
        uint32_t r;
        if (uy < (1u << 23)) {
            r = static_cast<uint32_t>((static_cast<uint64_t>(uy) * 256 + ux / 2) / ux);
        } else {
            const uint64_t q = (static_cast<uint64_t>(uy) << 32) / ux;
            r = static_cast<uint32_t>((q + (1u << 23)) >> 24);
        }
        t = FIXED_atantable[r];
    }
    return negate ? base - t : base + t;
}

int32_t FIXED_atan2_16(int32_t y, int32_t x) {
    // Bit 1 records a negative x, bit 2 a negative y, and bit 0, added below, that the two
    // magnitudes were swapped. The final switch unfolds the angle from these.
    int octant = (x < 0 ? 2 : 0) + (y < 0 ? 4 : 0);
    uint32_t lo = magnitude(y), hi = magnitude(x);
    if (hi < lo) {
        const uint32_t t = lo;
        lo = hi;
        hi = t;
        octant += 1;
    }
    int32_t t;
    // As in FIXED_atan2, this keeps a zero hi away from the division; two zeros give 8192.
    if (lo == hi) {
        t = 8192;
    } else {
        // With lo < hi the ratio is a pure 32-bit fraction. Its top 8 bits choose the table entry
        // and the next 16 interpolate towards the following one. For lo = 1, hi = 512: i = 0, f =
        // 0x8000, step = 41, so t = 20.
        const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(lo) << 32) / hi);
        const uint32_t i = q >> 24;
        const uint32_t f = (q >> 8) & 0xFFFF;
        const uint32_t step = FIXED_atan16table[i + 1] - FIXED_atan16table[i];
        t = static_cast<int32_t>(FIXED_atan16table[i] + ((step * f) >> 16));
    }
    // For y = 3, x = -4, octant is 2 and t is 6712, giving 32768 - 6712 = 26056.
    switch (octant) {
    case 0: return t;
    case 1: return 16384 - t;
    case 2: return 32768 - t;
    case 3: return t + 16384;
    case 4: return -t;
    case 5: return t - 16384;
    case 6: return t - 32768;
    default: return -16384 - t;
    }
}

// ---- square root

uint32_t FIXED_sqrt(uint32_t v) {
    const uint8_t* S = FIXED_sqrttable;
    if (v == 0) return 0;
    // The table holds 16 times the root, so dropping 4 bits leaves its floor.
    if (v < 256) return S[v - 1] >> 4;
    uint32_t lo, hi;
    if (v < 65536) {
        // One refinement step only: good enough for the 16-bit range it serves.
        int s;
        uint32_t k;
        // Each range shifts v by an even count so that k falls in 64..255, where the table is
        // finest. The root scales by half that shift, and s brings the entry back to v's scale.
        if (v >= 16384) {
            s = 0;
            k = v >> 8;
        } else if (v >= 4096) {
            s = 1;
            k = v >> 6;
        } else if (v >= 1024) {
            s = 2;
            k = v >> 4;
        } else {
            s = 3;
            k = v >> 2;
        }
        lo = static_cast<uint32_t>(S[k - 1] >> s);
        hi = static_cast<uint32_t>(S[k] >> s) + 1;
        // For k of 64 and up neighbouring entries differ by at most 1, so hi - lo is at most 2 and
        // one midpoint settles the floor. For v = 10000: k = 156, lo = 99, hi = 101, and m = 100
        // is accepted.
        if (hi - lo <= 1) return lo;
        const uint32_t m = (lo + hi) / 2;
        return m * m <= v ? m : lo;
    }
    // Here k is the top byte in use, 1..255, and the bracket is scaled up to match. For v =
    // 1000000: k = 15, lo = 61 x 16 = 976, hi = 65 x 16 = 1040.
    if (v < (1u << 24)) {
        const uint32_t k = v >> 16;
        lo = S[k - 1] * 16u;
        hi = (S[k] + 1u) * 16u;
    } else {
        const uint32_t k = v >> 24;
        lo = S[k - 1] * 256u;
        hi = (S[k] + 1u) * 256u;
    }
    // Bisection keeps lo x lo <= v < hi x hi, so when the two are adjacent lo is the floor of the
    // root.
    while (hi - lo > 1) {
        const uint32_t m = (lo + hi) / 2;
        if (static_cast<uint64_t>(m) * m > v)
            hi = m;
        else
            lo = m;
    }
    return lo;
}

// ---- division, lengths and vectors

int32_t FIXED_div(int32_t a, int32_t b) {
    // Whole and fractional parts are divided separately, then joined modulo 2^32. Both truncate
    // towards zero and share a sign: -196608 / 131072 gives q = -1 and f = -32768, so -98304,
    // which is -1.5. Widening first also keeps INT32_MIN / -1 from overflowing.
    const int64_t q = static_cast<int64_t>(a) / b;
    const int64_t r = static_cast<int64_t>(a) % b;
    const int64_t f = r * 65536 / b;
    return wrap64(static_cast<uint64_t>(q) * 65536u + static_cast<uint64_t>(f));
}

int32_t FIXED_divquick(int32_t a, int32_t b) {
    // Scales before dividing, in 64 bits, so the product cannot overflow; the quotient is
    // truncated towards zero and cut to its low 32 bits.
    return wrap64(static_cast<uint64_t>(static_cast<int64_t>(a) * 65536 / b));
}

int32_t FIXED_length2(int32_t x, int32_t y) {
    // The angle of the vector is folded into 0..256, and the length is then one component divided
    // by its sine or cosine. The angle is only as fine as the 10-bit table, so the length is
    // approximate. For (3, 4): a = 151, and 4 x 32768 / 26199 gives 5.
    int32_t a = FIXED_atan2(y, x);
    if (a < 0) a = -a;
    if (a > 256) a = 512 - a;
    // Divide by the larger of sine and cosine (at least 0.707), halved so that the
    // component shifted by 15 stays within 32 bits.
    if (a > 128) return static_cast<int32_t>(magnitude(y) * 32768u / static_cast<uint32_t>(FIXED_sin(a) / 2));
    // A zero vector also ends here, with a = 128, so the divisor is non-zero and the length is 0.
    return static_cast<int32_t>(magnitude(x) * 32768u / static_cast<uint32_t>(FIXED_cos(a) / 2));
}

// The length in the xy plane becomes one side of a second triangle with z, so that intermediate
// length must also stay within FIXED_length2's range.
int32_t FIXED_length3(const int32_t v[3]) { return FIXED_length2(FIXED_length2(v[0], v[1]), v[2]); }

// The range of FIXED_length2 applies to the differences, not to the positions themselves.
int32_t FIXED_distance3(const int32_t a[3], const int32_t b[3]) {
    int32_t d[3];
    FIXED_vecsub(a, b, d);
    return FIXED_length3(d);
}

void FIXED_normalize(const int32_t v[3], int32_t out[3]) {
    uint32_t m = magnitude(v[0]);
    if (magnitude(v[1]) > m) m = magnitude(v[1]);
    if (magnitude(v[2]) > m) m = magnitude(v[2]);
    // A zero vector has no direction; it gives the unit x axis rather than a division by zero.
    if (m == 0) {
        out[0] = 65536;
        out[1] = 0;
        out[2] = 0;
        return;
    }
    int s = 0;
    if (m > 0x800000) {
        m >>= 8;
        s = 8;
    }
    if (m > 0x200000) {
        m >>= 4;
        s += 4;
    }
    if (m > 0x100000) {
        m >>= 2;
        s += 2;
    }
    // For components within the documented range this is the only shift that can apply. It leaves
    // at most 0x8000 in each, so the full length, at most about 56756, stays below 65536.
    if (m > 0x8000) s += 2;
    int32_t w[3] = {v[0] >> s, v[1] >> s, v[2] >> s};
    // The shifted components are divided by their own length, so the shift cancels out. (300, 400,
    // 0) has length 500 and becomes (39321, 52428, 0), about 0.6 and 0.8.
    const int64_t l = FIXED_length3(w);
    for (int i = 0; i < 3; ++i)
        out[i] = wrap64(static_cast<uint64_t>(static_cast<int64_t>(w[i]) * 65536 / l));
}

void FIXED_vecadd(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = wrap(static_cast<uint32_t>(a[i]) + static_cast<uint32_t>(b[i]));
}

void FIXED_vecsub(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = wrap(static_cast<uint32_t>(a[i]) - static_cast<uint32_t>(b[i]));
}

void FIXED_vecscale(const int32_t v[3], int32_t f, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) {
        const int64_t p = static_cast<int64_t>(v[i]) * f;
        // Adding the highest dropped bit rounds to nearest, with halves going up: 3 x 0.5 gives 2
        // and -3 x 0.5 gives -1.
        out[i] = wrap64(static_cast<uint64_t>((p >> 16) + ((p >> 15) & 1)));
    }
}

// ---- floats

float FLOAT_sqrt(float x) { return std::sqrt(x); }
float FLOAT_sin(float t) { return std::sin(t * FLOAT_TURNTORADIANS); }
float FLOAT_cos(float t) { return std::cos(t * FLOAT_TURNTORADIANS); }

void FLOAT_sincos(const float* angle, float* sine, float* cosine) {
    const float r = *angle * FLOAT_TURNTORADIANS;
    *sine = std::sin(r);
    *cosine = std::cos(r);
}

float FLOAT_tan(float t) {
    float s, c;
    FLOAT_sincos(&t, &s, &c);
    return s / c;
}

float FLOAT_atan2(float y, float x) { return std::atan2(y, x) * FLOAT_RADIANSTOTURN; }

// ---- 64-bit helpers

uint64_t MATH_umul64(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) * b; }

int64_t MATH_mul64(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }

uint32_t MATH_udiv64(uint64_t value, uint32_t d) {
    // Shift-and-subtract, so an out-of-range call gives the same answer everywhere.
    uint64_t rem = value >> 32;
    // Long division in binary: rem starts as the high word and takes in one bit of low each round,
    // while q collects the result bits. With the high word below d, rem stays below d after each
    // round, and for d up to 2^31 the 32-bit mask then drops nothing. A zero d does not trap: each
    // round sets a bit, giving 0xFFFFFFFF.
    uint32_t low = static_cast<uint32_t>(value);
    uint32_t q = 0;
    for (int i = 0; i < 32; ++i) {
        rem = ((rem << 1) | (low >> 31)) & 0xFFFFFFFFu;
        low <<= 1;
        q <<= 1;
        if (rem >= d) {
            rem -= d;
            q |= 1;
        }
    }
    return q;
}

uint32_t MATH_urem64(uint64_t value, uint32_t d) {
    // Relies on MATH_udiv64's quotient being whole, so the same precondition on the high word
    // applies.
    return static_cast<uint32_t>(value - static_cast<uint64_t>(MATH_udiv64(value, d)) * d);
}

int32_t MATH_div64(int64_t value, int32_t d) {
    // Divides magnitudes and puts the sign back afterwards, which truncates towards zero: -7 / 2
    // gives -3. The unsigned negation also covers INT64_MIN.
    const uint64_t mv = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint32_t q = MATH_udiv64(mv, magnitude(d));
    return wrap((value < 0) != (d < 0) ? 0u - q : q);
}

int32_t MATH_rem64(int64_t value, int32_t d) {
    const int64_t q = MATH_div64(value, d);
    // The remainder takes the sign of the dividend: -7 and 2 give -7 - (-6) = -1.
    return wrap64(static_cast<uint64_t>(value) - static_cast<uint64_t>(q * d));
}

uint64_t MATH_add64(uint64_t a, uint64_t b) { return a + b; }
uint64_t MATH_neg64(uint64_t a) { return 0 - a; }
// A shift by 64 or more is undefined in C++, so the count is masked in each of these helpers; 64
// acts as 0.
uint64_t MATH_shl64(uint64_t value, int n) { return value << (n & 63); }
uint64_t MATH_shr64(uint64_t value, int n) { return value >> (n & 63); }
int64_t MATH_sar64(int64_t value, int n) { return value >> (n & 63); }

int64_t MATH_extendshl(int32_t v, int n) {
    // Sign extension must come before the shift so that the upper word is filled: v = -1, n = 32
    // gives 0xFFFFFFFF00000000.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) << (n & 63));
}

int32_t MATH_divrem16(int32_t a, int32_t b, int32_t* quotient) {
    // The quotient is the 16.16 ratio and the remainder is what truncation left over, with the
    // sign of a. For a = 1, b = 3 they are 21845 and 1.
    const int64_t p = static_cast<int64_t>(a) * 65536;
    *quotient = wrap64(static_cast<uint64_t>(p / b));
    return wrap64(static_cast<uint64_t>(p % b));
}

// ---- byte strings

namespace {
// Keeps the byte count within a 32-bit word. A zero or negative count touches no memory: the
// readers then give 0 and the writers return p unchanged.
inline int clampcount(int n) { return n > 4 ? 4 : (n < 0 ? 0 : n); }
}  // namespace

uint32_t BYTES_getbe(const void* p, int n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint32_t v = 0;
    // The first byte ends up highest: 01 02 03 with n = 3 reads as 0x010203. Going byte by byte
    // means p needs no alignment.
    for (int i = 0, c = clampcount(n); i < c; ++i) v = (v << 8) | b[i];
    return v;
}

uint32_t BYTES_getle(const void* p, int n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint32_t v = 0;
    // Walks from the last byte down so that the first ends up lowest: 01 02 03 reads as 0x030201.
    for (int i = clampcount(n) - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

uint8_t* BYTES_putbe(void* p, uint32_t v, int n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    const int c = clampcount(n);
    // Fills from the end, because v gives up its low byte first. Bits of v above the n bytes are
    // dropped.
    for (int i = c - 1; i >= 0; --i, v >>= 8) b[i] = static_cast<uint8_t>(v);
    return b + c;
}

uint8_t* BYTES_putle(void* p, uint32_t v, int n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    const int c = clampcount(n);
    for (int i = 0; i < c; ++i, v >>= 8) b[i] = static_cast<uint8_t>(v);
    // Advances by the clamped count, so chained writes stay contiguous even when n was out of
    // range.
    return b + c;
}
