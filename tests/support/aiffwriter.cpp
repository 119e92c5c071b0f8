/*
 * Builds an AIFF file in memory as nested chunks with big-endian numbers. Each chunk body is
 * finished first and then wrapped, so its size is known when the header is written; the FORM chunk
 * around everything comes last.
 */
#include "tests/support/aiffwriter.h"

#include <cstring>
#include <string>

namespace soundfix {
namespace {

using Bytes = std::vector<uint8_t>;

void big(Bytes& b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

void chunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    big(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the size written above.
    if (body.size() & 1) out.push_back(0);
}

// The 80-bit extended form of an integer rate, built from the rate's highest bit.
void extended(Bytes& b, uint32_t rate) {
    int top = 31;
    while (top > 0 && !(rate >> top)) --top;
    // For 22050 the highest bit is 14, so the exponent is 16397 and the mantissa 22050 << 17 =
    // 0xAC440000.
    big(b, uint32_t(16383 + top), 2);
    big(b, rate << (31 - top), 4);
    big(b, 0, 4);
}

void marker(Bytes& b, uint16_t id, uint32_t position, const std::string& name) {
    big(b, id, 2);
    big(b, position, 4);
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    // Count byte and name together must be even: "start" takes 6 bytes, "finish" 7 and a pad.
    if ((name.size() + 1) & 1) b.push_back(0);
}

}  // namespace

Bytes aiff(const std::vector<std::vector<int16_t>>& channels, uint32_t rate, int bits, const AiffLoop* loop,
           bool fillerfirst) {
    const uint32_t frames = channels.empty() ? 0 : uint32_t(channels[0].size());
    Bytes body{'A', 'I', 'F', 'F'};
    // Five bytes, so a reader must skip padding as well.
    if (fillerfirst) chunk(body, "NAME", Bytes{'t', 'o', 'n', 'e', '!'});
    Bytes comm;
    big(comm, uint32_t(channels.size()), 2);
    big(comm, frames, 4);
    big(comm, uint32_t(bits), 2);
    extended(comm, rate);
    chunk(body, "COMM", comm);
    if (loop) {
        Bytes mark;
        big(mark, 2, 2);
        marker(mark, 7, loop->begin, "start");
        marker(mark, 9, loop->end, "finish");
        chunk(body, "MARK", mark);
        Bytes inst{60, 0, 0, 127, 1, 127};
        big(inst, 0, 2);
        big(inst, 1, 2);
        // These must match the marker ids above.
        big(inst, 7, 2);
        big(inst, 9, 2);
        big(inst, 0, 6);
        chunk(body, "INST", inst);
    }
    Bytes ssnd;
    big(ssnd, 0, 8);
    for (uint32_t f = 0; f < frames; ++f)
        for (const auto& c : channels) {
            // Eight-bit output keeps the high byte: 0x1234 becomes 0x12.
            if (bits == 16)
                big(ssnd, uint16_t(c[f]), 2);
            else
                ssnd.push_back(uint8_t(int8_t(c[f] >> 8)));
        }
    chunk(body, "SSND", ssnd);
    Bytes out;
    chunk(out, "FORM", body);
    return out;
}

}  // namespace soundfix
