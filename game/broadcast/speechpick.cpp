/*
 * Turns random draws into range-table values, and those values into clip numbers.
 * SPEECH_PickWeighted draws plainly without a history; with one it skips the values the caller's
 * ring still holds and starts the ring over when nothing is left to pick. The caller owns that
 * ring and clears it with SPEECH_ClearHistory before the first pick. SPEECH_DecodeClipList keeps
 * no state and walks a packed list up to the picked index.
 */
#include "game/broadcast/speechpick.h"

#include "game/shell/apprand.h"

namespace {

constexpr int8_t EMPTY = -1;
constexpr int16_t ARITHMETIC = -1;

int32_t span(const SpeechRange& r) { return (r.high - r.low + 1) * r.weight; }

uint32_t draw(int32_t modulus) { return static_cast<uint32_t>(APP_Rand()) % static_cast<uint32_t>(modulus); }

bool recent(const int8_t* history, int32_t k, int32_t value) {
    for (int32_t j = 1; j <= k; ++j)
        if (history[j] == value) return true;
    return false;
}

// With 0..3 at weight 2 and 4..5 at weight 1 the total is 10: a draw of 9 passes the first span of
// 8, leaving 1, and gives 4 + 1 / 1 = 5.
int32_t pickPlain(const SpeechRange* ranges, int32_t total) {
    if (total <= 0) return ranges[0].low;
    int32_t r = static_cast<int32_t>(draw(total));
    int32_t sum = 0;
    const SpeechRange* rec = ranges;
    // The walk ends with the table even when its weights do not add up to the total.
    for (;; ++rec) {
        sum += span(*rec);
        if (r < span(*rec) || sum >= total) break;
        r -= span(*rec);
    }
    return rec->weight > 0 ? rec->low + r / rec->weight : rec->low;
}

// The history has run dry: it starts over with the table's first value.
int32_t restart(const SpeechRange* ranges, int8_t* history, int32_t k) {
    SPEECH_ClearHistory(history, k);
    history[0] = 1;
    history[1] = ranges[0].low;
    return ranges[0].low;
}

int32_t pickAvoiding(const SpeechRange* ranges, int8_t* history, int32_t total, int32_t k) {
    int32_t available = 0;
    int32_t records = 0;
    for (int32_t sum = 0; sum < total; ++records) {
        const SpeechRange& rec = ranges[records];
        sum += span(rec);
        available += span(rec);
        for (int32_t j = 1; j <= k; ++j)
            if (history[j] >= rec.low && history[j] <= rec.high) available -= rec.weight;
    }
    if (available <= 0) return restart(ranges, history, k);
    int32_t r = static_cast<int32_t>(draw(available));
    for (int32_t n = 0; n < records; ++n) {
        const SpeechRange& rec = ranges[n];
        for (int32_t v = rec.low; v <= rec.high; ++v) {
            // For 0..3 at weight 2 with 1 recent, available is 6: a draw of 3 drops to 1 at value
            // 0, passes over 1 and goes negative at 2, the pick.
            if (recent(history, k, v)) continue;
            r -= rec.weight;
            if (r >= 0) continue;
            const int32_t h = history[0];
            // Ring index h writes byte h + 1, and the test keeps the write inside bytes 1..k.
            if (h >= 0 && h + 1 <= k) history[h + 1] = static_cast<int8_t>(v);
            history[0] = static_cast<int8_t>((h + 1) % k);
            return v;
        }
    }
    return restart(ranges, history, k);
}

}  // namespace

int32_t SPEECH_PickWeighted(const SpeechRange* ranges, int8_t* history, int32_t total, int32_t k) {
    if (!history || k <= 0) return pickPlain(ranges, total);
    return pickAvoiding(ranges, history, total, k);
}

void SPEECH_ClearHistory(int8_t* history, int32_t k) {
    history[0] = 0;
    for (int32_t j = 1; j <= k; ++j) history[j] = EMPTY;
}

int32_t SPEECH_DecodeClipList(const uint8_t* list, int32_t i) {
    const auto word = [list](int32_t at) { return static_cast<int16_t>(list[at] | list[at + 1] << 8); };
    if (word(0) == ARITHMETIC) return word(2) + i;
    int32_t clip = word(0);
    // Codes start at byte 4, low nibble first, and 2..15 step the clip by -2..11: from 100, byte
    // 0x35 gives 101, then 100. Each clip builds on the one before, so clip i needs i codes
    // decoded, and i must lie within the list.
    int32_t at = 4;
    bool high = false;
    for (int32_t step = 0; step < i; ++step) {
        const int32_t code = high ? list[at] >> 4 : list[at] & 0xF;
        if (code == 0 || code == 1) {
            // The operand follows the code's byte; the next code starts a fresh byte.
            clip = code == 0 ? word(at + 1) : clip + static_cast<int8_t>(list[at + 1]);
            at += code == 0 ? 3 : 2;
            high = false;
            continue;
        }
        clip += code - 4;
        if (high) ++at;
        high = !high;
    }
    return clip;
}
