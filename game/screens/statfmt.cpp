#include "game/screens/statfmt.h"

#include <cstdio>

namespace {

char shared_text[32];

int32_t batting_field(const BattingStats* b, int32_t field, uint32_t split) {
    return b ? STATS_GetBattingField(b, field, split) : 0;
}

// Hits in thousandths of the at-bats; home runs past the field's range do not count.
int32_t batting_average(const BattingStats* b, uint32_t split) {
    const int32_t atBats = batting_field(b, 1, split);
    if (atBats == 0) return 0;
    const int32_t homeRuns = batting_field(b, 5, split);
    const int32_t hits = batting_field(b, 2, split) + batting_field(b, 3, split) + batting_field(b, 4, split) +
                         (homeRuns <= 492 ? homeRuns : 0);
    return hits * 1000 / atBats;
}

void format_rate(char* out, int32_t r) {
    if (r > 999)
        std::snprintf(out, 32, "%d.%02d", r / 10 / 100, r / 10 % 100);
    else
        std::snprintf(out, 32, ".%03d", r);
}

}  // namespace

const char* STATFMT_Column(char* text, int32_t column, const BattingStats* batting, const PitchingStats*,
                           const PlayerRecord*, int32_t* raw, uint32_t split) {
    char* out = text ? text : shared_text;
    int32_t value = 0;
    switch (column) {
    case STATFMT_AVERAGE:
        value = batting_average(batting, split);
        format_rate(out, value);
        break;
    case STATFMT_HOME_RUNS:
    case STATFMT_RUNS_BATTED_IN:
        value = batting_field(batting, column == STATFMT_HOME_RUNS ? 5 : 10, split);
        std::snprintf(out, 32, "%d", value);
        break;
    default:  // the other columns come with the screens that show them
        std::snprintf(out, 32, "BAD");
        break;
    }
    if (raw) *raw = value;
    return out;
}
