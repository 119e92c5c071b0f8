/*
 * Draws phrases and dice through SPEECH_PickWeighted. A group turns its pick into a clip number
 * and queues it, passing a history of earlier picks if it was given a length, while rolls, gates
 * and coins pass none. Histories enlist themselves on construction so that one call can empty
 * them.
 */
#include "game/broadcast/phrasegroup.h"

#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"

namespace {

constexpr int32_t MAX_HISTORIES = 512;
// Holds bare pointers that are never removed, so a registered history must stay at its address for
// the rest of the run.
PbpHistory* histories[MAX_HISTORIES];
int32_t historyCount = 0;

}  // namespace

PbpHistory::PbpHistory(int32_t k) : bytes{}, length(k < 0 ? 0 : k > PBP_MAX_HISTORY ? PBP_MAX_HISTORY : k) {
    SPEECH_ClearHistory(bytes, length);
    PBP_RegisterHistory(this);
}

void PBP_RegisterHistory(PbpHistory* h) {
    if (historyCount < MAX_HISTORIES) histories[historyCount++] = h;
}

void PBP_ClearPhraseHistories() {
    for (int32_t i = 0; i < historyCount; ++i) SPEECH_ClearHistory(histories[i]->bytes, histories[i]->length);
}

PbpGroup::PbpGroup(int32_t first, int32_t n, int32_t k)
    : range_{0, static_cast<int8_t>(n - 1), 1},
      list_{0xFF, 0xFF, static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>((first >> 8) & 0xFF), 0, 0,
            0,    0},
      history_(k) {}

int32_t PbpGroup::pick() {
    const int32_t total = range_.high + 1;
    return SPEECH_PickWeighted(&range_, history_.length ? history_.bytes : nullptr, total, history_.length);
}

int32_t PbpGroup::clip(int32_t i) const { return SPEECH_DecodeClipList(list_, i); }

int32_t PbpGroup::say() {
    const int32_t i = pick();
    PBP_Clip(clip(i));
    return i;
}

int32_t PBP_Roll(const SpeechRange* ranges, int32_t total) {
    return SPEECH_PickWeighted(ranges, nullptr, total, 0);
}

int32_t PBP_Gate(int32_t say, int32_t quiet) {
    // The weights must add up to the total passed: say 30 and quiet 70 give a 1 in 30% of draws.
    const SpeechRange gate[2] = {{0, 0, static_cast<int8_t>(quiet)}, {1, 1, static_cast<int8_t>(say)}};
    return PBP_Roll(gate, say + quiet);
}

int32_t PBP_Uniform(int32_t n) {
    const SpeechRange r = {0, static_cast<int8_t>(n - 1), 1};
    return PBP_Roll(&r, n);
}

int32_t PBP_Coin() { return PBP_Uniform(2); }

void PBP_Clip(int32_t n) { SPEECH_QueueClip(n); }
