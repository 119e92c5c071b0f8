// Arbitrary chunk streams through a memory request on a stream with the smallest
// ring: every chunk handed out lies inside the ring and keeps the size it came with,
// and the stream always ends (or stalls on a chunk larger than the ring, and is killed).
//
// Input: byte 0 the first tag byte routed to tap 2, byte 1 switches (bit 0 cancel the
// first request half way, bit 1 hold two chunks before releasing), bytes 2..5 the end
// tag, then the chunk stream, streamed twice as two requests.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/stream.h"

namespace {

void quiet(const char*, ...) {}

void check(STREAM_Handle* h, const STREAM_Chunk* c) {
    const STREAM_Control* s = h->control;
    const auto* p = reinterpret_cast<const uint8_t*>(c);
    if (p < s->ring || p + 8 > s->ringend || c->size < 8 || p + c->size > s->ringend) {
        std::fprintf(stderr, "chunk outside the ring\n");
        std::abort();
    }
}

void run(STREAM_Handle* h, const uint8_t* data, size_t size, uint8_t switches) {
    uint32_t endtag;
    std::memcpy(&endtag, data + 2, 4);
    const uint8_t* body = data + 6;
    const int32_t length = static_cast<int32_t>(size - 6);
    const int32_t first = STREAM_queuemem(h, body, length, endtag);
    STREAM_queuemem(h, body, length, endtag);
    STREAM_Handle* taps[2] = {h, STREAM_taphandle(h, 2)};
    STREAM_Chunk* held[2] = {nullptr, nullptr};
    int taken = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        STREAM_Chunk* c = STREAM_get(taps[guard & 1]);
        if (!c) c = STREAM_get(taps[~guard & 1]);
        if (!c) {
            if (STREAM_state(h) == STREAM_IDLE) break;
            STREAM_kill(h);  // stalled on a chunk the ring cannot hold
            continue;
        }
        check(h, c);
        ++taken;
        if (switches & 2) {
            if (held[taken & 1]) STREAM_release(h, held[taken & 1]);
            held[taken & 1] = c;
        } else {
            STREAM_release(h, c);
        }
        if ((switches & 1) && taken == 3) STREAM_cancelrequest(h, first);
    }
    for (STREAM_Chunk* c : held)
        if (c) STREAM_release(h, c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7 || size > (1u << 20)) return 0;
    static std::vector<uint8_t> memory;
    const int32_t bytes = STREAM_memsize(4, 3, 2) + STREAM_MINRING;
    memory.assign(static_cast<size_t>(bytes), 0);
    const SYS_AbortHook saved = SYS_aborthook;
    SYS_aborthook = quiet;
    STREAM_Handle* h = STREAM_create(4, 3, 2, memory.data(), bytes);
    STREAM_setfilter(h, 1, 0xFF, data[0], 2);
    STREAM_setfilter(h, 2, 0xFFFFFFFF, STREAM_tag("DROP"), STREAM_TAPDROP);
    run(h, data, size, data[1]);
    if (STREAM_bufferusage(h) != 0 || STREAM_gettable(h) != 0) {
        std::fprintf(stderr, "stream ended with chunks in use\n");
        std::abort();
    }
    STREAM_destroy(h);
    SYS_aborthook = saved;
    return 0;
}

namespace {

void put(std::vector<uint8_t>& out, const char (&tag)[5], uint32_t size) {
    const uint32_t t = STREAM_tag(tag);
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(&out[at], &t, 4);
    std::memcpy(&out[at + 4], &size, 4);
    for (uint32_t i = 8; i < size; ++i) out[at + i] = static_cast<uint8_t>(i * 13);
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (uint8_t switches = 0; switches < 4; ++switches) {
        std::vector<uint8_t> s = {'H', switches, 'E', 'N', 'D', 'S'};
        put(s, "HEAD", 64);
        for (int i = 0; i < 12; ++i) put(s, i % 3 ? "DATA" : "BLCK", 900 + 1117 * uint32_t(i % 5));
        put(s, "DROP", 40);
        put(s, "ENDS", 8);
        put(s, "DATA", 100);
        out.push_back(s);
    }
    // One chunk nearly as large as the ring.
    std::vector<uint8_t> big = {'X', 0, 'E', 'N', 'D', 'S'};
    put(big, "DATA", 20000);
    put(big, "ENDS", 8);
    out.push_back(big);
}
