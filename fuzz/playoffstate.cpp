// Arbitrary season-area bytes brought in as a play-off bracket: the check refuses what the
// bracket routines could not index, and what it accepts they work on without leaving their
// tables, leaving a bracket the check still accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/screens/playoff.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    uint8_t* record = PLAYOFF_Record();
    PLAYOFF_ResetSeasonRecord(record);
    out.emplace_back(record, record + PLAYOFF_RECORD_SIZE);
    const int8_t teams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
    const int8_t users[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    PLAYOFF_CommitPositions(record, teams, users);
    PlayoffState* s = PLAYOFF_State(record);
    for (int32_t slot = 0; slot < 20; slot += 2)
        s->games[slot].word0 |= PLAYOFF_GAME_PLAYED | 3u << 15 | 1u << 22;
    out.emplace_back(record, record + PLAYOFF_RECORD_SIZE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!PLAYOFF_CheckState(data, size)) return 0;
    uint8_t* record = PLAYOFF_Record();
    std::memcpy(record, data, PLAYOFF_RECORD_SIZE);
    PLAYOFF_ApplySeriesLengths(record);
    int32_t n = 0;
    PLAYOFF_CurrentGameNumber(&n);
    for (int32_t row = -1; row < 8; ++row) PLAYOFF_IsGameRowDone(row);
    for (int32_t round = 0; round < 3; ++round)
        for (int32_t series = 0; series < 4; ++series) {
            int32_t a, b;
            PLAYOFF_CountSeriesWins(&a, &b, record, round, series);
            if (a < 0 || b < 0 || a + b > 7) __builtin_trap();
        }
    PLAYOFF_PrepareGameDay(record, PLAYOFF_State(record)->currentSlot);
    for (int32_t step = 0; step < 3; ++step) PLAYOFF_AdvanceRound();
    int32_t seed, slot;
    PLAYOFF_FinalSeriesStar(&seed, &slot);
    if (seed < -1 || seed >= PLAYOFF_SEEDS || slot < -1 || slot >= 25) __builtin_trap();
    if (!PLAYOFF_CheckState(record, PLAYOFF_RECORD_SIZE)) __builtin_trap();
    return 0;
}
