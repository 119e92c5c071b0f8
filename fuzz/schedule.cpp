// Arbitrary schedule-file bytes: the schedule is built within the files' sizes, and a whole
// season of results, make-up games and day advances keeps every day and count in range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "tests/support/league_files.h"
#include "tests/support/schedulewriter.h"
#include "tolm/cmn/maths.h"

namespace {

// Byte 0: the season length (0..3) in its low bits; byte 1: the number of days; the rest is
// the first file, split at byte 2's share for the second league's file.
void serve(league_files::MemoryFiles& files, const uint8_t* data, size_t size, int32_t length) {
    // With 1,000 bytes after the header, a share of 128 puts 500 in each file; a share of 0 leaves
    // the first file empty.
    const size_t split = (size - 3) * data[2] / 256;
    const schedule_files::Bytes first(data + 3, data + 3 + split), second(data + 3 + split, data + size);
    // Length 3 has a single file, so the bytes past the split go unused.
    if (length == 3) {
        files.put(schedule_files::file_name(3, 0), first);
        return;
    }
    files.put(schedule_files::file_name(length, 0), first);
    files.put(schedule_files::file_name(length, 1), second);
}

void trap_unless(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (int32_t length = 0; length < 2; ++length) {
        const schedule_files::Bytes a = schedule_files::league_file(0, length ? 30 : 15);
        const schedule_files::Bytes b = schedule_files::league_file(1, length ? 30 : 15);
        std::vector<uint8_t> seed{static_cast<uint8_t>(length), static_cast<uint8_t>(length ? 30 : 15), 0};
        seed.insert(seed.end(), a.begin(), a.end());
        // Filled in once both sizes are known. Rounding up keeps the downward division in serve
        // from cutting the first file short; two equal files give 128.
        seed[2] = static_cast<uint8_t>((256 * a.size() + a.size() + b.size() - 1) / (a.size() + b.size()));
        seed.insert(seed.end(), b.begin(), b.end());
        out.push_back(seed);
    }
}

// Builds a schedule from the input, plays it day by day through the season routines and checks the
// day counts, result codes and winners. The record is filled before loading because the calendar
// bytes carry the day count and season length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static std::vector<uint8_t> match(MATCH_STATE_SIZE);
    LEAGUE_BindMatchState(match.data());
    league_files::MemoryFiles files;
    const int32_t length = data[0] & 3;
    serve(files, data, size, length);
    uint8_t* rec = LEAGUE_GetSeasonRecord();
    std::memset(rec, 0, LEAGUE_SEASON_RECORD_SIZE);
    // Both winners start as -1 when read as int8_t, so the range check at the end fails unless the
    // season sets them.
    std::memset(rec + SEASON_WINNERS, 0xFF, 2);
    std::memset(rec + SEASON_USER_TEAMS, 255, 30);
    // The upper six bits of byte 0 replace the first of the thirty 255 entries with a value from 0
    // to 63.
    rec[SEASON_USER_TEAMS] = static_cast<uint8_t>(data[0] >> 2);
    rec[SEASON_CALENDAR] = data[1];
    // Lengths 0, 1 and 2 store 15, 30 and 60; length 3 stores its own constant.
    rec[SEASON_CALENDAR + 1] = static_cast<uint8_t>(length == 3 ? SEASON_FULL_SCHEDULE : 15 << length);
    // A seed taken from the input makes a failing run repeatable.
    RAND_seed(data[0]);
    SEASON_LoadScheduleFiles(length);
    SEASON_BuildSchedule();
    const int32_t days = SEASON_GetDayCount();
    trap_unless(days <= data[1] && days <= SEASON_MAX_DAYS);

    // Every game of every day ends, ties included; make-up days may be added as it goes.
    for (int32_t guard = 0; guard < 2 * SEASON_MAX_DAYS; ++guard) {
        // Read again on each pass, since the day is kept in the record and not in the loop
        // counter.
        const int32_t day = rec[SEASON_CALENDAR + 2];
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY && day < SEASON_MAX_DAYS; ++g) {
            const uint32_t w = SEASON_GameWord(rec, day, g);
            if (w & 0x40) continue;
            SEASON_SetRecordWord(SEASON_OPTIONS, static_cast<uint32_t>(day) << 23);
            // Only the low four bits take the game number; the rest of the word is kept.
            SEASON_SetRecordWord(SEASON_CURRENT_GAME,
                                 (SEASON_RecordWord(SEASON_CURRENT_GAME) & ~0xFu) | static_cast<uint32_t>(g));
            match[MATCH_SIDE_TEAMS] = static_cast<uint8_t>(SEASON_TeamA(w));
            match[MATCH_SIDE_TEAMS + 1] = static_cast<uint8_t>(SEASON_TeamB(w));
            // Totals from 0 to 3 come from the game word itself: 0x208 gives 65 % 4 = 1 and 1 % 4
            // = 1, a tie.
            match[MATCH_TEAM_TOTALS] = static_cast<uint8_t>((w >> 3) % 4);
            match[MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE] = static_cast<uint8_t>((w >> 9) % 4);
            const int32_t result = SEASON_RecordGameResult();
            trap_unless(result == 0 || result == 3 || result == 4);
        }
        int32_t summary[17];
        SEASON_GetTeamSummary(data[0] % 30, summary);
        // A return of 3 ends the season early; otherwise the guard stops the loop after twice
        // SEASON_MAX_DAYS passes.
        if (SEASON_AdvanceDay() == 3) break;
    }
    trap_unless(SEASON_GetDayCount() <= SEASON_MAX_DAYS);
    for (int32_t league = 0; league < 2; ++league) {
        // The first league's winner must be team 0 to 13, the second's 14 to 29.
        const int8_t w = static_cast<int8_t>(rec[SEASON_WINNERS + league]);
        trap_unless(w >= (league ? 14 : 0) && w < (league ? 30 : 14));
    }
    LEAGUE_BindMatchState(nullptr);
    return 0;
}
