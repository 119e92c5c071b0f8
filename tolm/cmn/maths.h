#pragma once
// Integer and float maths shared by physics, animation, 2D and 3D code.
// Every integer result is bit-exact on every build: peers run the match in lockstep.
//
// Formats: 16.16 fixed point (value x 65536 in a signed 32-bit word); 10-bit angles
// (1024 a turn, only the low 10 bits count); 16-bit angles (65536 a turn); float
// angles in turns.
#include <cstddef>
#include <cstdint>

// Tables, each built from its rule and checked by the tests.
extern const int32_t FIXED_sintable[257];      // 65536 x sin(i x 90 / 256 degrees)
extern const uint8_t FIXED_atantable[257];     // atan(i / 256) x 512 / pi
extern const uint32_t FIXED_atan16table[257];  // atan(i / 256) x 32768 / pi
extern const uint8_t FIXED_sqrttable[256];     // floor(16 sqrt(i + 1)), entry 255 is 255

int32_t FIXED_sin(int32_t a);
int32_t FIXED_cos(int32_t a);
void FIXED_sincos(int32_t a, int32_t* sine, int32_t* cosine);
int32_t FIXED_sin16(int32_t a);
int32_t FIXED_cos16(int32_t a);
void FIXED_sincos16(int32_t a, int32_t* sine, int32_t* cosine);
int32_t FIXED_atan2(int32_t y, int32_t x);     // 10-bit angle, -512..512
int32_t FIXED_atan2_16(int32_t y, int32_t x);  // 16-bit angle, -32768..32768
uint32_t FIXED_sqrt(uint32_t v);
int32_t FIXED_div(int32_t a, int32_t b);       // b != 0
int32_t FIXED_divquick(int32_t a, int32_t b);  // b != 0, quotient fits 32 bits
int32_t FIXED_length2(int32_t x, int32_t y);   // |x|, |y| < 65536
int32_t FIXED_length3(const int32_t v[3]);
int32_t FIXED_distance3(const int32_t a[3], const int32_t b[3]);
void FIXED_normalize(const int32_t v[3], int32_t out[3]);  // components within +-0x20000
void FIXED_vecadd(const int32_t a[3], const int32_t b[3], int32_t out[3]);
void FIXED_vecsub(const int32_t a[3], const int32_t b[3], int32_t out[3]);
void FIXED_vecscale(const int32_t v[3], int32_t f, int32_t out[3]);

// Single precision; angles in turns. The turn factor is the one the data was tuned
// with, one unit below the nearest float to 2 pi.
constexpr float FLOAT_TURNTORADIANS = 6.2831845f;
constexpr float FLOAT_RADIANSTOTURN = 0.15915495f;
float FLOAT_sqrt(float x);
float FLOAT_sin(float t);
float FLOAT_cos(float t);
void FLOAT_sincos(const float* angle, float* sine, float* cosine);
float FLOAT_tan(float t);
float FLOAT_atan2(float y, float x);  // -0.5..0.5

// 64-bit helpers. Divisions need the quotient to fit 32 bits and a non-zero divisor.
uint64_t MATH_umul64(uint32_t a, uint32_t b);
int64_t MATH_mul64(int32_t a, int32_t b);
uint32_t MATH_udiv64(uint64_t value, uint32_t d);  // high word < d <= 2^31
int32_t MATH_div64(int64_t value, int32_t d);
uint32_t MATH_urem64(uint64_t value, uint32_t d);
int32_t MATH_rem64(int64_t value, int32_t d);
uint64_t MATH_add64(uint64_t a, uint64_t b);
uint64_t MATH_neg64(uint64_t a);
uint64_t MATH_shl64(uint64_t value, int n);  // n 0..63
uint64_t MATH_shr64(uint64_t value, int n);
int64_t MATH_sar64(int64_t value, int n);
int64_t MATH_extendshl(int32_t v, int n);
int32_t MATH_divrem16(int32_t a, int32_t b, int32_t* quotient);  // remainder of (a << 16) / b

// Unsigned values of 1..4 bytes; the writers return the byte after the last written.
uint32_t BYTES_getbe(const void* p, int n);
uint32_t BYTES_getle(const void* p, int n);
uint8_t* BYTES_putbe(void* p, uint32_t v, int n);
uint8_t* BYTES_putle(void* p, uint32_t v, int n);

// The runtime's generator (not the match generator).
void RAND_seed(uint32_t v);
uint32_t RAND_next();

// Descending order of the signed keys, each value moving with its key.
void SORT_keyvalue(int32_t n, int32_t* keys, int32_t* values);
// Ascending order of compare; equal elements end up where this algorithm puts them,
// which peers rely on. Not reentrant.
using SORT_Compare = int (*)(const void* a, const void* b);
void SORT_sort(void* base, size_t n, size_t size, SORT_Compare compare);

// Copies that may overlap either way.
void MEM_move(void* dest, const void* src, size_t n);
void MEM_bcopy(const void* src, void* dest, size_t n);
