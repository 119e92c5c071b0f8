/*
 * Animates stadium quads by rewriting their texture coordinates and flags in place. Building walks
 * the stadium layers twice, once to count and once to fill, and puts the effect lists and the
 * blinkers into one block behind the PolyEffects header. Each frame POLYFX_Animate steps the
 * scrolls, the hit effects, the blinkers and the scoreboard in turn. Scrolls run on the frame's
 * duration, blinkers on game ticks. Hit effects stay idle until their active word is set, and the
 * quads must outlive the block because it points into them.
 */
#include "game/render/polyfx.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/render/moveobj.h"
#include "game/render/stadiumobj.h"
#include "game/shell/apprand.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"

float POLYFX_FrameFactor = 1.0f;
int32_t POLYFX_FrameTicks = 0;
int32_t POLYFX_Counters[6] = {0, 0, 0, 0, 0, 0};

namespace {

constexpr int32_t RESTART_TICKS = 500;
constexpr int32_t BLINK_TICKS = 600;
constexpr uint16_t FX_BLINK = 0x04, FX_HIT = 0x08, FX_SCOREBOARD = 0x20, FX_TOFRO = 0x80, FX_USCROLL = 0x200,
                   FX_VSCROLL = 0x400, FX_NOFLIP = 0x800;

// Where each counter's units and tens go (-1: no tens digit).
constexpr int unitsSlot[6] = {1, 3, 5, 7, 8, 9};
constexpr int tensSlot[6] = {0, 2, 4, 6, -1, -1};

struct Sizes {
    float w, h;
};

// Falls back to 1 by 1 when the texture or its shape is missing or a size is not positive, so
// callers can divide by the result.
Sizes sizeOf(const StadiumPolygon* poly) {
    Sizes s{1.0f, 1.0f};
    if (poly->texture < STADIUM_TextureTotal && STADIUM_Textures != nullptr) {
        const SHAPE* shape = STADIUM_Textures[poly->texture].shape;
        if (shape != nullptr) {
            const auto w = static_cast<int16_t>(shape->width);
            const auto h = static_cast<int16_t>(shape->height);
            if (w > 0) s.w = w;
            if (h > 0) s.h = h;
        }
    }
    return s;
}

// Reads bits 11 to 15 as a signed speed that is never zero: a field of 3 gives 4, and the same
// field with the top bit set gives -13. FX_NOFLIP shares the lowest of these bits, so it counts as
// a flag only where no scroll bit is set.
float rateOf(uint16_t f) {
    const int b = (f >> 11) & 15;
    return (f & 0x8000) != 0 ? -static_cast<float>(16 - b) : static_cast<float>(b + 1);
}

// Which list of which set a quad joins: set 0 scrolls, 1 hit effects; -1 none.
struct Place {
    int set, list;
};

Place placeOf(uint16_t f) {
    // Scoreboard quads keep a slot number in their low four bits, which overlap FX_HIT and
    // FX_BLINK, so they have to be ruled out before those bits are read.
    if ((f & FX_SCOREBOARD) != 0) return {-1, -1};
    if ((f & FX_HIT) != 0) {
        if ((f & FX_USCROLL) != 0) return {1, 1};
        if ((f & FX_VSCROLL) != 0) return {1, 2};
        if ((f & FX_NOFLIP) == 0) return {1, 0};
        return {-1, -1};
    }
    if ((f & FX_USCROLL) != 0) return {0, 1};
    if ((f & FX_VSCROLL) != 0) return {0, 2};
    return {-1, -1};
}

void fillEffect(PolyEffect* e, StadiumPolygon* poly, Place place) {
    const uint16_t f = poly->flags;
    const Sizes size = sizeOf(poly);
    const float rate = rateOf(f);
    *e = {};
    e->poly = poly;
    if (place.set == 1 && place.list == 0) {
        STADIUM_GetPolyCoords(e->base, poly, 0);
        // The shift equals the quad's own width in u, so a flip moves it to the neighbouring
        // picture. The entry stays inactive until it is hit.
        e->span = e->rate = std::fabs(e->base[2] - e->base[0]);
        return;
    }
    const bool u = place.list == 1;
    STADIUM_GetPolyCoords(e->base, poly, u ? 0 : 1);
    if (place.set == 1) {
        e->span = 2.0f * std::fabs(e->base[1] - e->base[0]) * (u ? size.w : size.h) + 4.0f;
        e->rate = rate / size.h;
        if ((f & FX_TOFRO) != 0) {
            e->limit = e->span / 2.0f;
            // A negative rate starts at the far end, so that its first swing has room to run back
            // to 0.
            e->offset = e->rate >= 0.0f ? 0.0f : e->limit;
        }
        return;
    }
    e->span = 0.5f;
    e->active = 1;
    if ((f & FX_TOFRO) != 0) {
        // This swing ignores the rate in the flags. Offset counts in units of span, so a limit of
        // 0.25 over a span of 0.5 carries the coordinates half a texture.
        e->limit = 0.25f;
        e->rate = 0.02f;
    } else {
        e->rate = rate / (u ? size.w : size.h);
    }
}

template <typename Visit>
void walkQuads(Visit visit) {
    for (auto& group : STADIUM_Layers.heads)
        for (StadiumPolygon* head : group)
            for (StadiumPolygon* p = head; p != nullptr; p = p->next)
                if (p->kind == 2) visit(p);
}

void storeCoords(StadiumPolygon* poly, const float c[4], int which) {
    for (int k = 0; k < 4; ++k) (which == 0 ? poly->v[k].u : poly->v[k].v) = c[k];
}

// One entry of a to-and-fro list; v entries reverse only on hit quads.
void stepToFro(PolyEffect* e, float h, int which) {
    const bool reverses = which == 0 || (e->poly->flags & FX_HIT) != 0;
    float d = h * e->rate;
    e->offset += d * e->span;
    if (e->offset > 0.0f && e->offset >= e->limit) {
        // Takes the overshoot back out of the step so that the coordinates stop exactly at the
        // end: with span 0.5 and limit 0.25, an offset of 0.253 trims 0.006 from d.
        d -= (e->offset - e->limit) / e->span;
        e->offset = e->limit;
        e->active = 0;
        if (reverses) e->rate = -e->rate;
    }
    if (e->offset <= 0.0f) {
        d -= e->offset / e->span;
        e->active = 0;
        if (reverses) {
            e->offset = 0.0f;
            e->rate = -e->rate;
        }
    }
    POLYFX_AddToCoords(e->base, d);
    storeCoords(e->poly, e->base, which);
}

void stepList(PolyEffectList* list, float h, int restart, int which) {
    for (int32_t i = 0; i < list->count; ++i) {
        PolyEffect* e = &list->entries[i];
        // Plain scrolls have no end and ignore restart; only to-and-fro entries are bounded by an
        // offset.
        if ((e->poly->flags & FX_TOFRO) == 0) {
            if (!e->active) continue;
            POLYFX_AddToCoords(e->base, h * e->rate);
            storeCoords(e->poly, e->base, which);
            continue;
        }
        if (restart) {
            e->active = 1;
            e->offset = 0.0f;
        }
        if (e->active) stepToFro(e, h, which);
    }
}

}  // namespace

void STADIUM_GetPolyCoords(float out[4], const StadiumPolygon* poly, int which) {
    for (int k = 0; k < 4; ++k) out[k] = which == 0 ? poly->v[k].u : poly->v[k].v;
}

void POLYFX_AddToCoords(float coords[4], float value) {
    for (int k = 0; k < 4; ++k) coords[k] += value;
}

// Returns null when the allocation fails, so callers must check before animating. FX_BLINK has to
// be set on the blinking quads at this moment, because stepping the blinkers later clears and sets
// that same flag.
PolyEffects* STADIUM_BuildPolyEffects() {
    int32_t counts[2][3] = {};
    int32_t blinkers = 0;
    // This pass has to select exactly the quads the filling pass below selects, as the arrays are
    // sized from these counts and filled without a bounds check.
    walkQuads([&](StadiumPolygon* p) {
        const Place place = placeOf(p->flags);
        if (place.set >= 0) ++counts[place.set][place.list];
        if ((p->flags & FX_SCOREBOARD) == 0 && (p->flags & FX_BLINK) != 0) ++blinkers;
    });
    size_t bytes = sizeof(PolyEffects) + sizeof(Blinker) * size_t(blinkers);
    for (auto& set : counts)
        for (int32_t n : set) bytes += sizeof(PolyEffect) * size_t(n);
    auto* base = static_cast<uint8_t*>(MEM_alloc("polyFX", static_cast<int32_t>(bytes), MEM_defaultflags));
    if (base == nullptr) return nullptr;
    // The filling pass relies on the zeroes: the list counts and blinkerCount serve as its write
    // positions.
    std::memset(base, 0, bytes);
    auto* fx = reinterpret_cast<PolyEffects*>(base);
    auto* entries = reinterpret_cast<PolyEffect*>(fx + 1);
    PolyEffectSet* sets[2] = {&fx->scrolls, &fx->hits};
    for (int s = 0; s < 2; ++s)
        for (int l = 0; l < 3; ++l) {
            sets[s]->lists[l].entries = entries;
            entries += counts[s][l];
        }
    fx->blinkers = reinterpret_cast<Blinker*>(entries);
    // 255 stands for not yet shown, so the first update writes the digits of any counter that
    // holds another value.
    std::memset(fx->shown, 0xFF, sizeof fx->shown);
    fx->restartTimer = RESTART_TICKS;
    walkQuads([&](StadiumPolygon* p) {
        const uint16_t f = p->flags;
        if ((f & FX_SCOREBOARD) != 0) {
            const int slot = f & 0x0F;
            // Slot numbers from 11 to 15 are dropped, and a later quad with the same number
            // replaces the earlier one.
            if (slot < POLYFX_SLOTS) {
                fx->slots[slot].poly = p;
                fx->slots[slot].scale = static_cast<float>(((f >> 11) & 15) + 1) / sizeOf(p).w;
            }
            return;
        }
        const Place place = placeOf(f);
        if (place.set >= 0) {
            PolyEffectList& list = sets[place.set]->lists[place.list];
            fillEffect(&list.entries[list.count++], p, place);
        }
        if ((f & FX_BLINK) != 0) fx->blinkers[fx->blinkerCount++] = {p, 0};
    });
    return fx;
}

// The lists and blinkers lie inside the same block, so this one call releases them too.
void STADIUM_FreePolyEffects(PolyEffects* effects) {
    if (effects != nullptr) MEM_free(effects);
}

void POLYFX_StepScrolls(PolyEffectSet* set, int restart) {
    // The step is capped at 0.5, so a slow frame does not make surfaces leap. At factor 1, a rate
    // of 4 on a texture 64 wide moves u by 0.5 * 4 / 64 = 0.03125, or 2 texels.
    const float h = POLYFX_FrameFactor > 1.0f ? 0.5f : POLYFX_FrameFactor * 0.5f;
    stepList(&set->lists[1], h, restart, 0);
    stepList(&set->lists[2], h, restart, 1);
    PolyEffectList& flips = set->lists[0];
    for (int32_t i = 0; i < flips.count; ++i) {
        PolyEffect* e = &flips.entries[i];
        if (!e->active) continue;
        // A flip is done in one step and negates its rate, so the next hit undoes it: u from 0 to
        // 0.5 becomes 0.5 to 1, then 0 to 0.5 again.
        e->active = 0;
        POLYFX_AddToCoords(e->base, e->rate);
        storeCoords(e->poly, e->base, 0);
        e->rate = -e->rate;
    }
}

void POLYFX_StepBlinkers(PolyEffects* fx) {
    const int32_t t = POLYFX_FrameTicks;
    // A new event restarts the full period even while one is running.
    if ((STADIUM_EventWord & 0x100) != 0) fx->blinkTime = BLINK_TICKS;
    if (fx->blinkTime == 0) return;
    for (int32_t i = 0; i < fx->blinkerCount; ++i) {
        Blinker& b = fx->blinkers[i];
        if (b.countdown > t) {
            b.countdown -= t;
            continue;
        }
        b.poly->flags |= FX_BLINK;
        // Once its countdown is over, a quad has a 1 in 16 chance per call to lose the flag, which
        // then stays off for 60 to 123 ticks. The random draws keep the quads out of step with
        // each other.
        if ((APP_Rand() & 15) == 0) {
            b.poly->flags &= static_cast<uint16_t>(~FX_BLINK);
            b.countdown = (APP_Rand() & 63) + 60;
        }
    }
    fx->blinkTime = fx->blinkTime < t ? 0 : fx->blinkTime - t;
}

// The digits lie side by side in the texture, each 16 * scale wide: with scale 1/256, digit 7
// covers u from 0.4375 to 0.5. Corners 0 and 1 take the right edge, 2 and 3 the left.
void POLYFX_ShowDigit(DigitSlot* slot) {
    const float w = 16.0f * slot->scale;
    const float left = static_cast<float>(slot->digit % 10) * w;
    slot->poly->v[0].u = slot->poly->v[1].u = left + w;
    slot->poly->v[2].u = slot->poly->v[3].u = left;
}

void POLYFX_UpdateScoreboard(PolyEffects* fx) {
    for (int c = 0; c < 6; ++c) {
        // Only the low byte counts. 23 splits into units 3 and tens 2; from 100 on the tens value
        // passes 9 and POLYFX_ShowDigit reduces it to its last digit.
        const auto value = static_cast<uint8_t>(POLYFX_Counters[c]);
        if (value == fx->shown[c]) continue;
        fx->shown[c] = value;
        const int slots[2] = {unitsSlot[c], tensSlot[c]};
        const uint8_t digits[2] = {static_cast<uint8_t>(value % 10), static_cast<uint8_t>(value / 10)};
        for (int k = 0; k < 2; ++k) {
            if (slots[k] < 0) continue;
            DigitSlot& slot = fx->slots[slots[k]];
            slot.digit = digits[k];
            // The digit is stored even when the stadium has no quad for that slot.
            if (slot.poly != nullptr) POLYFX_ShowDigit(&slot);
        }
    }
}

void POLYFX_Animate(PolyEffects* fx) {
    // The timer counts sixtieths of a second, so the to-and-fro scrolls restart about every 8.3
    // seconds.
    fx->restartTimer -= static_cast<int32_t>(std::lround(POLYFX_FrameFactor));
    int restart = 0;
    if (fx->restartTimer <= 0) {
        fx->restartTimer = RESTART_TICKS;
        restart = 1;
    }
    POLYFX_StepScrolls(&fx->scrolls, restart);
    // Hit effects get no restart, otherwise the timer would set them swinging without a hit.
    POLYFX_StepScrolls(&fx->hits, 0);
    POLYFX_StepBlinkers(fx);
    POLYFX_UpdateScoreboard(fx);
}
