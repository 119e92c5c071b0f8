#include "game/match/random.h"

namespace {
// Program-start values; nothing reseeds them except the network start exchange.
uint32_t s[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};
}  // namespace

uint32_t MATCH_RandomNext() {
    // The carries after the first compare with each word's old value, exactly:
    // a wider addition would change the sequence.
    uint32_t t = s[4] + s[5];
    uint32_t carry = (t < s[5] || t < s[4]) ? 1u : 0u;
    s[4] = t;
    for (int i = 3; i >= 1; --i) {
        const uint32_t old = s[i];
        t = old + s[i + 1] + carry;
        carry = t < old ? 1u : 0u;
        s[i] = t;
    }
    s[0] = s[0] + s[1] + carry;
    for (int i = 5; i >= 0; --i) {
        s[i] += 1u;
        if (s[i] != 0u) break;
    }
    return s[0];
}

int MATCH_Rand15() { return static_cast<int>(MATCH_RandomNext() & 0x7FFFu); }

void MATCH_RandomGetState(uint32_t out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = s[i];
}

void MATCH_RandomSetState(const uint32_t in[6]) {
    for (int i = 0; i < 6; ++i) s[i] = in[i];
}
