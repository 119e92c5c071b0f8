// The replay's frame-difference packer: 4-bit codes, runs of zeros, of small values that fit
// a signed nibble and of whole bytes, with a context that shortens the headers after a run
// that stopped short of its maximum.
#include "game/broadcast/replay.h"

namespace {

enum RunClass : int { ZERO = 0, SMALL = 1, LARGE = 2 };

int classOf(uint8_t b) {
    if (b == 0) return ZERO;
    const int8_t s = static_cast<int8_t>(b);
    return (s >= -8 && s <= 7) ? SMALL : LARGE;
}

// Writes 4-bit codes, high half first; counts only when out is null.
struct CodeWriter {
    uint8_t* out;
    int32_t capacity;
    int32_t codes = 0;
    bool overflow = false;

    void put(unsigned code) {
        const int32_t at = codes >> 1;
        if (out) {
            if (at >= capacity) {
                overflow = true;
            } else if ((codes & 1) == 0) {
                out[at] = static_cast<uint8_t>((code & 15) << 4);
            } else {
                out[at] = static_cast<uint8_t>(out[at] | (code & 15));
            }
        }
        ++codes;
    }
    int32_t bytes() const { return (codes + 1) >> 1; }
};

int zeroRun(const uint8_t* src, int32_t at, int32_t count) {
    int n = 0;
    while (at + n < count && src[at + n] == 0 && n < 64) ++n;
    return n;
}

// Length of the value run of class cls starting at `at`, before the cut to its maximum.
int valueRun(const uint8_t* src, int32_t at, int32_t count, int cls) {
    const int32_t window = count - at < 10 ? count - at : 10;
    int n = 1;
    while (n < window) {
        const int c = classOf(src[at + n]);
        if (c == cls) {
            ++n;
            continue;
        }
        if (c > cls) break;
        // A lower byte joins only as the window's last byte or when what follows it
        // keeps the run going (or is a byte only a larger run could carry).
        if (n == window - 1) return n + 1;
        const int next = classOf(src[at + n + 1]);
        if (next == cls) {
            n += 2;
            continue;
        }
        if (next > cls) return n + 1;
        break;
    }
    return n < window ? n : window;
}

void putZeroHeader(CodeWriter& w, int len) {
    if (len <= 4) {
        w.put(static_cast<unsigned>(len - 1));
    } else {
        w.put(0x4u | ((len - 1) & 3));
        w.put(static_cast<unsigned>((len - 1) >> 2));
    }
}

}  // namespace

int32_t REPLAY_PackBytes(const uint8_t* src, int32_t count, uint8_t* out, int32_t outCapacity, int write) {
    CodeWriter w{write ? out : nullptr, outCapacity};
    bool strict = true;
    int previous = ZERO;
    int32_t at = 0;
    while (at < count) {
        const int cls = classOf(src[at]);
        int len;
        bool full;
        if (cls == ZERO) {
            len = zeroRun(src, at, count);
            full = len == 64;
        } else {
            const int max = strict ? 4 : 8;
            len = valueRun(src, at, count, cls);
            if (len > max) len = max;
            full = len == max;
        }
        if (cls == ZERO) {
            // Loose context after a zero run never meets another zero run: it took them all.
            putZeroHeader(w, len);
        } else if (strict) {
            w.put((cls == SMALL ? 0x8u : 0xCu) | static_cast<unsigned>(len - 1));
        } else if (previous == ZERO) {
            w.put((cls == LARGE ? 0x8u : 0u) | static_cast<unsigned>(len - 1));
        } else {
            w.put(0x8u | static_cast<unsigned>(len - 1));
        }
        for (int i = 0; i < len && cls != ZERO; ++i) {
            const uint8_t b = src[at + i];
            if (cls == LARGE) w.put(b >> 4);
            w.put(b & 15u);
        }
        at += len;
        strict = full;
        previous = cls;
    }
    if (w.overflow) return -1;
    return w.bytes();
}

namespace {

struct CodeReader {
    const uint8_t* p;
    const uint8_t* end;
    bool low = false;
    bool failed = false;

    unsigned get() {
        if (p >= end) {
            failed = true;
            return 0;
        }
        unsigned code;
        if (!low) {
            code = *p >> 4;
            low = true;
        } else {
            code = *p & 15u;
            low = false;
            ++p;
        }
        return code;
    }
    // The byte that holds the next unread code.
    const uint8_t* position() const { return p; }
};

}  // namespace

int REPLAY_UnpackBytes(const uint8_t** in, const uint8_t* end, uint8_t* out, int32_t count) {
    CodeReader r{*in, end};
    bool strict = true;
    int previous = ZERO;
    int32_t at = 0;
    while (at < count) {
        const unsigned h = r.get();
        int cls;
        int len;
        bool full;
        if (!strict && previous == ZERO) {
            cls = (h & 8) ? LARGE : SMALL;
            len = static_cast<int>(h & 7) + 1;
            full = len == 8;
        } else if (!strict && (h & 8)) {
            cls = previous == SMALL ? LARGE : SMALL;
            len = static_cast<int>(h & 7) + 1;
            full = len == 8;
        } else if ((h & 0xC) == 0) {
            cls = ZERO;
            len = static_cast<int>(h & 3) + 1;
            full = false;
        } else if ((h & 0xC) == 4) {
            cls = ZERO;
            len = static_cast<int>(((h & 3) | (r.get() << 2)) + 1);
            full = len == 64;
        } else {
            cls = (h & 0xC) == 8 ? SMALL : LARGE;
            len = static_cast<int>(h & 3) + 1;
            full = len == 4;
        }
        for (int i = 0; i < len && at < count; ++i) {
            uint8_t b = 0;
            if (cls == SMALL) {
                const unsigned c = r.get();
                b = static_cast<uint8_t>((c & 8) ? (c | 0xF0u) : c);
            } else if (cls == LARGE) {
                const unsigned hi = r.get();
                b = static_cast<uint8_t>((hi << 4) | r.get());
            }
            out[at++] = b;
        }
        if (r.failed) return 0;
        strict = full;
        previous = cls;
    }
    *in = r.position();
    return 1;
}
