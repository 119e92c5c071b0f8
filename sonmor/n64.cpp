/*
 * Designs a set of second-order predictors for a channel and packs its samples into 9-byte blocks
 * of 16. Design fits a predictor to each usable frame, clusters these by repeated splitting and
 * refining, and writes the result as a fixed-point codebook where 2048 is 1.0. The codebook is
 * expanded into a table of rows, which the encoder needs for every frame. The encoder tries all
 * predictors, picks a scale, quantises, and leaves the decoded samples in the caller's state, so a
 * channel's frames must be encoded in order with the same state.
 */
#include "sonmor/n64.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sonmor/sonmor.h"
#include "tolm/cmn/mem.h"

namespace {

// ---- codebook design ----

// A second-order predictor A(z) = 1 + a1 z^-1 + a2 z^-2 as (1, a1, a2).
struct Predictor {
    double a[3];
};

// The normalised autocorrelation (r0, r1, r2) of a predictor's all-pole model.
struct Correlation {
    double r[3];
};

constexpr Predictor FLAT = {{1.0, 0.0, 0.0}};
constexpr double KLIMIT = 0.9999999999;

// Keeps a reflection coefficient strictly inside -1..1, which keeps the predictor's all-pole model
// stable and the divisor 1 + a2 in modelof above zero.
double clampk(double k) {
    if (k >= 1.0) return KLIMIT;
    if (k <= -1.0) return -KLIMIT;
    return k;
}

// Turns reflection coefficients into predictor coefficients: k1 = -0.5 and k2 = 0 give (1, -0.5,
// 0).
Predictor stepup(double k1, double k2) { return {{1.0, k1 + k2 * k1, k2}}; }

// Runs the predictor's recursion on the autocorrelation, with r0 fixed at 1. For (1, -0.5, 0) it
// gives r1 = 0.5 and r2 = 0.25. a2 must not be -1.
Correlation modelof(const Predictor& p) {
    const double r1 = -p.a[1] / (1.0 + p.a[2]);
    return {{1.0, r1, -p.a[1] * r1 - p.a[2]}};
}

// Levinson-Durbin to order 2, then the reflection coefficients kept inside the unit circle.
Predictor levinson(const Correlation& c) {
    const double* r = c.r;
    double a[3] = {1.0, 0.0, 0.0};
    double k[3] = {0.0, 0.0, 0.0};
    double error = r[0];
    for (int i = 1; i <= 2; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
        // Once no error energy is left there is nothing more to predict, and 0 avoids the
        // division.
        k[i] = error > 0.0 ? -acc / error : 0.0;
        double next[3] = {1.0, a[1], a[2]};
        for (int j = 1; j < i; ++j) next[j] = a[j] + k[i] * a[i - j];
        next[i] = k[i];
        std::copy(next, next + 3, a);
        error *= 1.0 - k[i] * k[i];
    }
    return stepup(clampk(k[1]), clampk(k[2]));
}

// Solves m x = b (2 x 2) by LU decomposition with partial pivoting on rows scaled by
// their largest element. False for a singular or badly conditioned system.
bool solve(double m[2][2], double b[2]) {
    constexpr int n = 2;
    double rowmax[n];
    int index[n];
    for (int i = 0; i < n; ++i) {
        rowmax[i] = std::max(std::fabs(m[i][0]), std::fabs(m[i][1]));
        if (rowmax[i] == 0.0) return false;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = m[i][j];
            for (int k = 0; k < i; ++k) sum -= m[i][k] * m[k][j];
            m[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double sum = m[i][j];
            for (int k = 0; k < j; ++k) sum -= m[i][k] * m[k][j];
            m[i][j] = sum;
            // Compares candidates relative to their row's largest element, so a row isn't chosen
            // just because its numbers are big.
            const double scaled = std::fabs(sum) / rowmax[i];
            if (scaled >= big) {
                big = scaled;
                pivot = i;
            }
        }
        if (pivot != j) {
            std::swap(m[pivot], m[j]);
            rowmax[pivot] = rowmax[j];
        }
        index[j] = pivot;
        if (m[j][j] == 0.0) return false;
        for (int i = j + 1; i < n; ++i) m[i][j] /= m[j][j];
    }
    double smallest = std::fabs(m[0][0]), largest = smallest;
    for (int i = 1; i < n; ++i) {
        smallest = std::min(smallest, std::fabs(m[i][i]));
        largest = std::max(largest, std::fabs(m[i][i]));
    }
    if (smallest / largest < 1e-10) return false;
    // Forward substitution, applying the recorded row swaps to b on the way; the loop after it
    // substitutes backwards.
    for (int i = 0; i < n; ++i) {
        double sum = b[index[i]];
        b[index[i]] = b[i];
        for (int j = 0; j < i; ++j) sum -= m[i][j] * b[j];
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= m[i][j] * b[j];
        b[i] = sum / m[i][i];
    }
    return true;
}

// The model autocorrelation of one frame's least-squares predictor; false for a frame that
// is too quiet or gives no stable solution. x[-2..15] must be readable.
bool trainframe(const double* x, Correlation* out) {
    double v[3];
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        for (int n = 0; n < SONMOR_N64FRAME; ++n) sum += x[n] * x[n - i];
        v[i] = -sum;
    }
    // v[0] is minus the frame's energy; at 10 or less the frame would only add noise to the
    // training set.
    if (std::fabs(v[0]) <= 10.0) return false;
    double m[2][2];
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            double sum = 0.0;
            for (int n = 0; n < SONMOR_N64FRAME; ++n) sum += x[n - i] * x[n - j];
            m[i - 1][j - 1] = sum;
        }
    // The right side is already negated, so the solution comes out as a1 and a2 in the sign
    // convention of Predictor.
    double a[2] = {v[1], v[2]};
    if (!solve(m, a)) return false;
    const double k2 = a[1];
    // Rules out a2 = -1, which would make the next division one by zero.
    if (std::fabs(k2) == 1.0) return false;
    const double k1 = a[0] / (1.0 + a[1]);
    if (std::fabs(k1) > 1.0) return false;
    *out = modelof(stepup(clampk(k1), clampk(k2)));
    return true;
}

// The training set: one model autocorrelation per usable frame. Frames are the whole
// 16-sample blocks that end before the last sample.
int32_t train(const int16_t* samples, int32_t count, Correlation* out) {
    double window[2 * SONMOR_N64FRAME] = {};
    int32_t used = 0;
    // The strict comparison leaves out a block that ends exactly at the last sample: 32 samples
    // give one frame, 33 give two. There are never more than count / 16, the size the caller
    // allocates for.
    for (int32_t f = 0; SONMOR_N64FRAME * (f + 1) < count; ++f) {
        // Moves the previous frame down so that x[-1] and x[-2] are its last samples; for the
        // first frame they are 0.
        std::copy(window + SONMOR_N64FRAME, window + 2 * SONMOR_N64FRAME, window);
        for (int n = 0; n < SONMOR_N64FRAME; ++n)
            window[SONMOR_N64FRAME + n] = samples[SONMOR_N64FRAME * f + n];
        if (trainframe(window + SONMOR_N64FRAME, &out[used])) ++used;
    }
    return used;
}

// The energy left when p predicts a signal with autocorrelation t, so the nearest entry is the one
// with the smallest error. FLAT gives r0, that is 1.
double distance(const Predictor& p, const Correlation& t) {
    double c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = 0.0;
        for (int j = 0; j + i < 3; ++j) c[i] += p.a[j] * p.a[j + i];
    }
    return c[0] * t.r[0] + 2.0 * (c[1] * t.r[1] + c[2] * t.r[2]);
}

// One pass of assigning every training vector to its nearest entry and replacing each
// entry by its members' mean.
void refine(Predictor* entries, int size, const Correlation* training, int32_t count) {
    Correlation sums[SONMOR_N64PREDICTORS] = {};
    int32_t members[SONMOR_N64PREDICTORS] = {};
    for (int32_t t = 0; t < count; ++t) {
        int best = 0;
        double closest = 1e30;
        for (int p = 0; p < size; ++p) {
            const double d = distance(entries[p], training[t]);
            if (d < closest) {
                closest = d;
                best = p;
            }
        }
        for (int i = 0; i < 3; ++i) sums[best].r[i] += training[t].r[i];
        ++members[best];
    }
    for (int p = 0; p < size; ++p) {
        // No member means no mean to divide out; the entry falls back to predicting nothing and
        // can still win vectors in a later pass.
        if (!members[p]) {
            entries[p] = FLAT;
            continue;
        }
        Correlation mean;
        // Averages autocorrelations, not coefficients, and lets levinson find the best predictor
        // for the mean.
        for (int i = 0; i < 3; ++i) mean.r[i] = sums[p].r[i] / members[p];
        entries[p] = levinson(mean);
    }
}

void design(const Correlation* training, int32_t count, Predictor entries[SONMOR_N64PREDICTORS]) {
    // Without a training vector (silence, or too short a channel) the mean is undefined:
    // every entry predicts nothing rather than holding NaN.
    if (count == 0) {
        std::fill(entries, entries + SONMOR_N64PREDICTORS, FLAT);
        return;
    }
    // Every training vector has r0 = 1, so that element needs no averaging.
    Correlation mean = {{1.0, 0.0, 0.0}};
    for (int32_t t = 0; t < count; ++t)
        for (int i = 1; i < 3; ++i) mean.r[i] += training[t].r[i];
    for (int i = 1; i < 3; ++i) mean.r[i] /= count;
    entries[0] = levinson(mean);
    // Doubles the set each round by copying all entries with a slightly shifted a1 and refining
    // twice. SONMOR_N64PREDICTORS has to be a power of two, or the copies would run past the
    // array.
    for (int size = 1; size < SONMOR_N64PREDICTORS; size *= 2) {
        for (int e = 0; e < size; ++e) {
            entries[e + size] = entries[e];
            entries[e + size].a[1] -= 0.01;
        }
        refine(entries, 2 * size, training, count);
        refine(entries, 2 * size, training, count);
    }
}

int16_t bookvalue(double y) {
    // The clamp keeps the conversion to a 64-bit integer in range.
    const int64_t v = int64_t(std::round(std::clamp(2048.0 * y, -1e15, 1e15)));
    return int16_t(uint16_t(uint64_t(v)));  // beyond 16 bits only the low bits are kept
}

// Each predictor gets two columns of 8: its response to an older sample of 1, then to a newer
// sample of 1, with no further input. For a1 = -0.5 and a2 = 0 the first is all 0 and the second
// starts 1024, 512, 256.
void buildcodebook(const Predictor entries[SONMOR_N64PREDICTORS], int16_t* codebook) {
    for (int p = 0; p < SONMOR_N64PREDICTORS; ++p) {
        const double a1 = entries[p].a[1], a2 = entries[p].a[2];
        for (int c = 0; c < 2; ++c) {
            double older = c == 0 ? 1.0 : 0.0, newer = c == 0 ? 0.0 : 1.0;
            for (int n = 0; n < 8; ++n) {
                const double y = -a1 * newer - a2 * older;
                codebook[16 * p + 8 * c + n] = bookvalue(y);
                older = newer;
                newer = y;
            }
        }
    }
}

// ---- frame encoding ----

using Row = int32_t[10];

// floor(sum of the first n products / 2048).
int32_t inner(const Row& row, const int32_t* w, int n) {
    int64_t sum = 0;
    for (int k = 0; k < n; ++k) sum += int64_t(row[k]) * w[k];
    return int32_t(sum >> 11);
}

// The unquantised prediction errors of a frame under one predictor, and the sum of their
// squares.
float errors(const Row* rows, const int32_t* in, const int32_t* state, int32_t e[SONMOR_N64FRAME]) {
    // w holds the two samples before the current half, then the errors found so far, matching the
    // column order of a table row.
    int32_t w[10] = {state[14], state[15]};
    float sum = 0.0f;
    for (int h = 0; h < SONMOR_N64FRAME; h += 8) {
        int32_t pred[8];
        for (int j = 0; j < 8; ++j) {
            pred[j] = inner(rows[j], w, 2 + j);
            e[h + j] = in[h + j] - pred[j];
            w[2 + j] = e[h + j];
            sum += float(e[h + j]) * float(e[h + j]);
        }
        // Prediction plus unrounded error is the input itself, so the second half is predicted
        // from original samples; quantiseframe uses decoded ones there.
        w[0] = pred[6] + e[h + 6];
        w[1] = pred[7] + e[h + 7];
    }
    return sum;
}

// The halvings that bring the largest error into -8..7.
int scalefor(const int32_t e[SONMOR_N64FRAME]) {
    int32_t largest = 0;
    for (int k = 0; k < SONMOR_N64FRAME; ++k) {
        // With errors held to 16 bits the scale can't pass 12: -32768 halved 12 times is -8. An
        // error of 100 goes 50, 25, 12, 6 and gives scale 4.
        const int32_t v = std::clamp<int32_t>(e[k], -32768, 32767);
        if (std::abs(v) > std::abs(largest)) largest = v;
    }
    int scale = 0;
    for (; largest < -8 || largest > 7; ++scale) largest /= 2;
    return scale;
}

// Quantises a frame at one scale into q and the decoded samples s; gives the largest
// amount by which a value had to be clamped into -8..7.
int32_t quantiseframe(const Row* rows, const int32_t* in, const int32_t* state, int scale,
                      int32_t q[SONMOR_N64FRAME], int32_t s[SONMOR_N64FRAME]) {
    int32_t w[10] = {state[14], state[15]};
    int32_t clamped = 0;
    for (int h = 0; h < SONMOR_N64FRAME; h += 8) {
        for (int j = 0; j < 8; ++j) {
            const int32_t pred = inner(rows[j], w, 2 + j);
            float d = float(in[h + j] - pred) / float(1 << scale);
            // Rounds to nearest, as the conversion below cuts towards zero. At scale 4 an error of
            // 100 is 6.25, stored as 6 and decoded as 96.
            d += d > 0.0f ? 0.4999999f : -0.4999999f;
            const int32_t value = int32_t(d);
            q[h + j] = std::clamp<int32_t>(value, -8, 7);
            clamped = std::max(clamped, std::abs(value - q[h + j]));
            // Feeds back the quantised error, so later predictions start from what a decoder would
            // have. This shifts later errors, which is why clamping can occur even at the scale
            // chosen from unquantised ones.
            w[2 + j] = q[h + j] * (1 << scale);
            s[h + j] = pred + w[2 + j];
        }
        w[0] = s[h + 6];
        w[1] = s[h + 7];
    }
    return clamped;
}

}  // namespace

// Expands two columns into rows that predict sample i straight from two history samples and the
// errors before it. The weight of error j in row i is that of error 0 in row i - j, so rows must
// be built in ascending order.
void SONMOR_n64buildtable(const int16_t codebook[SONMOR_N64BOOKVALUES], SONMOR_N64TABLE* table) {
    for (int p = 0; p < SONMOR_N64PREDICTORS; ++p) {
        const int16_t* column0 = codebook + 16 * p;
        const int16_t* column1 = column0 + 8;
        for (int i = 0; i < 8; ++i) {
            int32_t* row = table->rows[p][i];
            row[0] = column0[i];
            row[1] = column1[i];
            row[2] = i >= 1 ? column1[i - 1] : 2048;
            for (int j = 1; j < 8; ++j) row[2 + j] = i >= j ? table->rows[p][i - j][2] : 0;
        }
    }
}

// On success the caller owns *table and releases it with SONMOR_n64freetables. On failure *table
// is null, the codebook is untouched and the answer is 0.
int SONMOR_n64designcodebook(const int16_t* samples, int32_t count, SONMOR_N64TABLE** table,
                             int16_t codebook[SONMOR_N64BOOKVALUES]) {
    const size_t frames = count > 0 ? size_t(count) / SONMOR_N64FRAME : 0;
    auto* training =
        static_cast<Correlation*>(MEM_liballoc(std::max<size_t>(frames, 1) * sizeof(Correlation)));
    *table = static_cast<SONMOR_N64TABLE*>(MEM_liballoc(sizeof(SONMOR_N64TABLE)));
    if (!training || !*table) {
        MEM_libfree(training);
        MEM_libfree(*table);
        *table = nullptr;
        SONMORI_seterror("Couldn't allocate memory for N64 codebook design.");
        return 0;
    }
    Predictor entries[SONMOR_N64PREDICTORS];
    design(training, train(samples, count, training), entries);
    MEM_libfree(training);
    buildcodebook(entries, codebook);
    SONMOR_n64buildtable(codebook, *table);
    return 1;
}

void SONMOR_n64freetables(SONMOR_N64TABLE* table) { MEM_libfree(table); }

// Writes 9 bytes per call. A short last frame is filled up with zeros; a count above 16 gives -1
// before output or state is touched.
int sencoden64(const int16_t* input, uint8_t* output, int32_t count, int32_t state[SONMOR_N64FRAME],
               const SONMOR_N64TABLE* table) {
    if (count > SONMOR_N64FRAME) {
        SONMORI_seterror("sencoden64 - MAXFRAMES > 16.\n");
        return -1;
    }
    int32_t in[SONMOR_N64FRAME] = {};
    for (int32_t k = 0; k < count; ++k) in[k] = input[k];

    int32_t e[SONMOR_N64FRAME];
    int predictor = 0;
    float best = 0.0f;
    for (int p = 0; p < SONMOR_N64PREDICTORS; ++p) {
        const float sum = errors(table->rows[p], in, state, e);
        if (p == 0 || sum < best) {
            best = sum;
            predictor = p;
        }
    }
    const Row* rows = table->rows[predictor];
    // e still holds the errors of the last predictor tried, so they are computed again for the
    // chosen one.
    errors(rows, in, state, e);
    int scale = scalefor(e);

    int32_t q[SONMOR_N64FRAME], s[SONMOR_N64FRAME];
    // A value that needed clamping by 2 or more is retried one scale coarser.
    if (quantiseframe(rows, in, state, scale, q, s) >= 2) {
        scale = std::min(scale + 1, 12);
        quantiseframe(rows, in, state, scale, q, s);
    }
    // Scale in the high four bits, predictor in the low four: scale 4 with predictor 2 is 0x42.
    // The values follow two to a byte, first one high, so 6 and -3 make 0x6D.
    output[0] = uint8_t((scale << 4) | predictor);
    for (int k = 0; k < SONMOR_N64FRAME / 2; ++k)
        output[1 + k] = uint8_t(((q[2 * k] & 15) << 4) | (q[2 * k + 1] & 15));
    // Saves the decoded samples, not the input; the next frame predicts from the last two.
    std::copy(s, s + SONMOR_N64FRAME, state);
    return 0;
}
