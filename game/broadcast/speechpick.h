#pragma once
// The commentary's word choice: weighted picks over a range table, with an optional
// history that keeps recent picks from coming back, and the clip lists that turn a
// picked phrase index into a clip number.
#include <cstdint>

// Every value from low to high (inclusive) with the weight. A table has no end mark:
// its callers pass its total weight.
struct SpeechRange {
    int8_t low;
    int8_t high;
    int8_t weight;
};
static_assert(sizeof(SpeechRange) == 3);

// history: byte 0 the ring index, bytes 1..k the last picks (-1 empty); null for none.
int32_t SPEECH_PickWeighted(const SpeechRange* ranges, int8_t* history, int32_t total, int32_t k);
// Clip i of a clip list (arithmetic or nibble-coded form); i comes from the list's own
// range table.
int32_t SPEECH_DecodeClipList(const uint8_t* list, int32_t i);
// A history of length k, empty.
void SPEECH_ClearHistory(int8_t* history, int32_t k);
