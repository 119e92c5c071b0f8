/*
 * Scales all four channels of a packed colour, its alpha included, by alpha/255 with rounding: 10
 * at alpha 200 gives 8.
 */
#include "tolm/cmn/abort.h"
#include "tolm/pc/palette.h"

uint32_t fadeargb(uint32_t c, int32_t alpha) {
    if (alpha < 0 || alpha > 255) {
        SYS_ABORT("fadeargb - RANGE ERROR FOR ALPHA %d. SHOULD BE 0..255\n", alpha);
        return c;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t channel = c >> shift & 0xFF;
        out |= ((channel * static_cast<uint32_t>(alpha) + 128) / 255) << shift;
    }
    return out;
}
