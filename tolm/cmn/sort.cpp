// Sorts and the overlap-safe move. SORT_sort is the classic BSD quicksort with a final
// insertion pass; peers sort the same data and must agree on where equal elements land,
// so every comparison and swap happens exactly where that algorithm has it.
#include "tolm/cmn/maths.h"
#include "tolm/pc/cpu.h"

namespace {

constexpr size_t SORT_THRESH = 4;   // partitions below this wait for the insertion pass
constexpr size_t SORT_MTHRESH = 6;  // median of three from this size on

// The sort's settings while it runs (it is not reentrant).
SORT_Compare qcmp;
size_t qsz;
size_t thresh;
size_t mthresh;

using Byte = unsigned char;

void swapbytes(Byte* a, Byte* b) {
    for (size_t n = qsz; n != 0; --n, ++a, ++b) {
        const Byte c = *a;
        *a = *b;
        *b = c;
    }
}

void SORT_partition(Byte* base, Byte* max) {
    size_t lo = static_cast<size_t>(max - base);
    do {
        Byte* mid = base + qsz * ((lo / qsz) >> 1);
        Byte* i = mid;
        Byte* j;
        Byte* jj;
        Byte* tmp;
        if (lo >= mthresh) {
            // Median of first, middle and last into the middle; ties prefer the
            // middle, then the first.
            jj = base;
            j = qcmp(jj, i) > 0 ? jj : i;
            tmp = max - qsz;
            if (qcmp(j, tmp) > 0) {
                j = (j == jj) ? i : jj;
                if (qcmp(j, tmp) < 0) j = tmp;
            }
            if (j != i) swapbytes(i, j);
        }
        for (i = base, j = max - qsz;;) {
            while (i < mid && qcmp(i, mid) <= 0) i += qsz;
            bool swapnow = false;
            while (j > mid) {
                if (qcmp(mid, j) <= 0) {
                    j -= qsz;
                    continue;
                }
                tmp = i + qsz;
                if (i == mid) {
                    mid = jj = j;  // j and mid change places
                } else {
                    jj = j;  // i and j change places
                    j -= qsz;
                }
                swapnow = true;
                break;
            }
            if (!swapnow) {
                if (i == mid) break;
                jj = mid;  // i and mid change places
                tmp = mid = i;
                j -= qsz;
            }
            swapbytes(i, jj);
            i = tmp;
        }
        // The smaller side by recursion, the larger by going round again.
        j = mid;
        i = mid + qsz;
        const size_t left = static_cast<size_t>(j - base);
        const size_t right = static_cast<size_t>(max - i);
        if (left <= right) {
            if (left >= thresh) SORT_partition(base, j);
            base = i;
            lo = right;
        } else {
            if (right >= thresh) SORT_partition(i, max);
            max = j;
            lo = left;
        }
    } while (lo >= thresh);
}

}  // namespace

void SORT_sort(void* basep, size_t n, size_t size, SORT_Compare compare) {
    if (n <= 1 || size == 0) return;
    Byte* base = static_cast<Byte*>(basep);
    qsz = size;
    qcmp = compare;
    thresh = qsz * SORT_THRESH;
    mthresh = qsz * SORT_MTHRESH;
    Byte* const max = base + n * qsz;
    Byte* hi;
    if (n >= SORT_THRESH) {
        SORT_partition(base, max);
        hi = base + thresh;
    } else {
        hi = max;
    }
    // The smallest element is among the first few: put it first as the sentinel.
    Byte* j = base;
    for (Byte* lo = base + qsz; lo < hi; lo += qsz)
        if (qcmp(j, lo) > 0) j = lo;
    if (j != base) swapbytes(base, j);
    // Insertion pass; each element goes after the last one not greater than it and the
    // run in between rotates up a byte at a time.
    for (Byte* min = base + qsz; min < max; min += qsz) {
        hi = min;
        // The bound only matters for a compare routine that is not a consistent order.
        while (hi > base && qcmp(hi - qsz, min) > 0) hi -= qsz;
        if (hi == min) continue;
        for (size_t k = qsz; k-- != 0;) {
            Byte* const at = min + k;
            const Byte c = *at;
            Byte* dst = at;
            for (Byte* src = at - qsz; src >= hi; src -= qsz) {
                *dst = *src;
                dst = src;
                if (src - hi < static_cast<ptrdiff_t>(qsz)) break;
            }
            *dst = c;
        }
    }
}

void SORT_keyvalue(int32_t n, int32_t* keys, int32_t* values) {
    static constexpr int32_t gaps[] = {1,    4,    13,    40,    121,    364,   1093,
                                       3280, 9841, 29524, 88573, 265720, 797161};
    int g = 0;
    while (g + 1 < static_cast<int>(sizeof gaps / sizeof gaps[0]) && gaps[g + 1] < n) ++g;
    for (; g >= 0; --g) {
        const int32_t h = gaps[g];
        for (int32_t i = h; i < n; ++i) {
            const int32_t key = keys[i];
            const int32_t value = values[i];
            int32_t k = i;
            while (k >= h && keys[k - h] < key) {
                keys[k] = keys[k - h];
                values[k] = values[k - h];
                k -= h;
            }
            keys[k] = key;
            values[k] = value;
        }
    }
}

void MEM_move(void* dest, const void* src, size_t n) {
    Byte* d = static_cast<Byte*>(dest);
    const Byte* s = static_cast<const Byte*>(src);
    if (d > s && d < s + n) {
        while (n-- != 0) d[n] = s[n];
        return;
    }
    MEM_copy(dest, src, n);
}

void MEM_bcopy(const void* src, void* dest, size_t n) { MEM_move(dest, src, n); }
