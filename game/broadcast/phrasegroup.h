#pragma once
// Building blocks of the phrase pickers: phrase groups of equal-weight alternatives, dice
// and gates, all drawn through the weighted no-repeat picks.
#include <cstdint>

#include "game/broadcast/speechpick.h"

constexpr int32_t PBP_MAX_HISTORY = 38;

// A writable pick history that lives for the whole run; every history registers itself so
// that the tests can start from empty ones.
struct PbpHistory {
    explicit PbpHistory(int32_t k);
    int8_t bytes[PBP_MAX_HISTORY + 1];
    int32_t length;
};

// n phrases (clips first .. first + n - 1 through an arithmetic clip list), equal weights,
// history k (0: none).
class PbpGroup {
  public:
    PbpGroup(int32_t first, int32_t n, int32_t k);
    int32_t pick();
    // Queues the clip of a pick and returns the phrase index.
    int32_t say();
    int32_t clip(int32_t i) const;
    int32_t size() const { return range_.high + 1; }

  private:
    SpeechRange range_;
    uint8_t list_[8];
    PbpHistory history_;
};

// A die over a caller's range table, without history.
int32_t PBP_Roll(const SpeechRange* ranges, int32_t total);
// 1 with chance say / (say + quiet).
int32_t PBP_Gate(int32_t say, int32_t quiet);
// 0..n-1 with even chances.
int32_t PBP_Uniform(int32_t n);
int32_t PBP_Coin();
void PBP_Clip(int32_t n);

void PBP_RegisterHistory(PbpHistory* h);
