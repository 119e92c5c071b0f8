// The runtime's add-with-carry generator over six words.
#include "tolm/cmn/maths.h"

namespace {
// RAND_seed(0)
uint32_t s[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};
}  // namespace

void RAND_seed(uint32_t v) {
    s[0] = v + 0xF22D0E56u;
    s[1] = s[0] - 0x69FBE76Du;
    s[2] = s[1] + 0x3DF3B646u;
    s[3] = s[2] + 0x40DDE76Du;
    s[4] = s[3] - 0x68CD851Fu;
    s[5] = s[4] + 0xD1A9FBE7u;
}

uint32_t RAND_next() {
    const uint32_t a = s[4] + s[5];
    uint32_t c = (a < s[5] || a < s[4]) ? 1 : 0;
    s[4] = a;
    // Each word adds the one below it plus the carry; the carry is the new word
    // falling below the old one.
    for (int k = 3; k >= 1; --k) {
        const uint32_t old = s[k];
        const uint32_t sum = s[k + 1] + (old + c);
        c = sum < old ? 1 : 0;
        s[k] = sum;
    }
    s[0] += s[1] + c;
    // s5 counts calls; its overflow ripples up the words.
    for (int k = 5; k >= 0; --k)
        if (++s[k] != 0 || k == 0) break;
    return s[0];
}
