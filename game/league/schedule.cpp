/*
 * Turns the schedule data files into the season record's table of game words, 15 slots for each
 * day. SEASON_LoadScheduleFiles has to run first: it fills the shared `files`, which
 * SEASON_BuildSchedule reads and then frees. The build shuffles the teams inside their divisions
 * for the split schedules, converts one day after another until the calendar or the files end, and
 * blanks the remaining days. A last pass moves the user's games to the front of each day and sets
 * the computer-game flags.
 */
#include <algorithm>
#include <cstring>
#include <numeric>

#include "game/league/fileio.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "tolm/cmn/maths.h"

namespace {

struct ScheduleFile {
    uint8_t* data = nullptr;
    int32_t size = 0;
};
// [0] first league (or the 162-game file), [1] second league.
ScheduleFile files[2];

struct Entry {
    int32_t w[9];
};

constexpr const char* kFirstLeague[3] = {"zsn15al.bin", "zsn30al.bin", "zsn60al.bin"};
constexpr const char* kSecondLeague[3] = {"zsn15nl.bin", "zsn30nl.bin", "zsn60nl.bin"};
constexpr int32_t kNoTeam = 127;

// The two leagues may hold one buffer between them: it is freed once.
void free_files() {
    if (files[1].data == files[0].data) files[1] = ScheduleFile{};
    for (ScheduleFile& f : files) {
        LEAGUE_FreeDataFile(f.data);
        f = ScheduleFile{};
    }
}

void load(ScheduleFile& f, const char* name) { f.data = LEAGUE_LoadDataFile(name, &f.size, 1); }

// A file shorter than the schedule ends it: entries past its end do not exist.
bool read_entry(const ScheduleFile& f, int32_t index, Entry* out) {
    // The division drops an incomplete entry at the end: 100 bytes hold two entries of 36, so
    // index 2 is refused.
    if (!f.data || index < 0 || index >= f.size / SEASON_SCHEDULE_ENTRY) return false;
    const uint8_t* p = f.data + static_cast<size_t>(index) * SEASON_SCHEDULE_ENTRY;
    for (int32_t k = 0; k < 9; ++k) {
        uint32_t v = static_cast<uint32_t>(p[4 * k]) | static_cast<uint32_t>(p[4 * k + 1]) << 8 |
                     static_cast<uint32_t>(p[4 * k + 2]) << 16 | static_cast<uint32_t>(p[4 * k + 3]) << 24;
        out->w[k] = static_cast<int32_t>(v);
    }
    return true;
}

bool league_team(int32_t t) { return t >= 0 && t < SEASON_LEAGUE_TEAMS; }
bool all_star_team(int32_t t) { return t == 30 || t == 31; }

// Packs a file entry into a game word. `order` replaces the teams only when both are league teams
// and the all-star flag in w[5] is clear; null keeps the file's teams.
uint32_t game_word(const Entry& e, int32_t slot, const int32_t* order) {
    int32_t a, b;
    if (order && (e.w[5] & 1) == 0 && league_team(e.w[0]) && league_team(e.w[1])) {
        a = order[e.w[0]];
        b = order[e.w[1]];
    } else if (all_star_team(e.w[0]) && slot > 0) {
        a = b = kNoTeam;  // the all-star game is only ever a day's first game
    } else {
        a = e.w[0];
        b = e.w[1];
    }
    // Masking turns a -1 from the file into 127, whose bit 6 marks the slot as empty.
    uint32_t word = (static_cast<uint32_t>(a) & 0x7F) | (static_cast<uint32_t>(b) & 0x7F) << 7;
    // w[2] to w[5] supply the flag bits 14 to 17; w[6] is not used.
    for (int32_t k = 0; k < 4; ++k) word |= (static_cast<uint32_t>(e.w[2 + k]) & 1) << (14 + k);
    word |= (static_cast<uint32_t>(e.w[7]) & 0x7F) << 18 | (static_cast<uint32_t>(e.w[8]) & 0x7F) << 25;
    return word;
}

// The first league's games of a day, until a -1 hands the rest of the day to the second
// league's entries of the same day.
bool build_split_day(uint8_t* rec, int32_t day, const int32_t* order) {
    // Slot where the second league takes over. With a -1 at slot 7, slot 7 gets the second file's
    // entry 0 of that day and slot 8 its entry 1. A -1 in slot 0 does not switch; it is stored as
    // an empty game.
    int32_t switchedAt = -1;
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        Entry e;
        if (switchedAt < 0) {
            if (!read_entry(files[0], SEASON_GAMES_PER_DAY * day + g, &e)) return false;
            if (e.w[0] == -1 && g > 0) switchedAt = g;
        }
        if (switchedAt >= 0 && !read_entry(files[1], SEASON_GAMES_PER_DAY * day + g - switchedAt, &e))
            return false;
        SEASON_SetGameWord(rec, day, g, game_word(e, g, order));
    }
    return true;
}

bool build_full_day(uint8_t* rec, int32_t day) {
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        Entry e;
        if (!read_entry(files[0], SEASON_GAMES_PER_DAY * day + g, &e)) return false;
        SEASON_SetGameWord(rec, day, g, game_word(e, g, nullptr));
    }
    return true;
}

bool has_user_team(const uint8_t* rec, uint32_t word) {
    return SEASON_IsUserTeam(rec, SEASON_TeamA(word)) || SEASON_IsUserTeam(rec, SEASON_TeamB(word));
}

// The user's games come first each day; every scheduled league game is a computer game unless
// a user team plays in it.
void order_day(uint8_t* rec, int32_t day) {
    // Two passes, user games and then the others, keep the file's order within each group. Each
    // word matches exactly one pass, so all 15 places are filled.
    uint32_t words[SEASON_GAMES_PER_DAY];
    int32_t n = 0;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(rec, day, g);
            if (has_user_team(rec, w) == (pass == 0)) words[n++] = w;
        }
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        uint32_t w = words[g];
        // Empty slots and all-star games keep the computer flag they came with.
        if ((w & 0x40) == 0 && (w & SEASON_GAME_ALL_STAR) == 0) {
            w &= ~SEASON_GAME_COMPUTER;
            if (!has_user_team(rec, w)) w |= SEASON_GAME_COMPUTER;
        }
        SEASON_SetGameWord(rec, day, g, w);
    }
}

}  // namespace

uint32_t SEASON_GameWord(const uint8_t* season, int32_t day, int32_t game) {
    uint32_t w;
    // A day takes 15 words of 4 bytes, hence 60, and the table starts at the record's first byte:
    // day 2, game 3 is at 132.
    std::memcpy(&w, season + 60 * day + 4 * game, 4);
    return w;
}

void SEASON_SetGameWord(uint8_t* season, int32_t day, int32_t game, uint32_t word) {
    std::memcpy(season + 60 * day + 4 * game, &word, 4);
}

void SEASON_LoadScheduleFiles(int32_t length) {
    // Releases an earlier set first. A length outside 0..3 loads nothing, and a build then ends
    // with zero days.
    free_files();
    if (length == 3) {
        load(files[0], "zssn162.bin");
    } else if (length >= 0 && length < 3) {
        load(files[0], kFirstLeague[length]);
        load(files[1], kSecondLeague[length]);
    }
}

void SEASON_FreeScheduleFiles() { free_files(); }

// Both ends are inclusive, and swaps stay inside the range, so `order` remains a permutation.
void SEASON_ShuffleRange(int32_t first, int32_t last, int32_t* order) {
    for (int32_t i = first; i <= last; ++i)
        for (int32_t j = first; j <= last; ++j)
            if (RAND_next() % 3 == 0) std::swap(order[i], order[j]);
}

void SEASON_BuildSchedule() {
    LEAGUE_ResetStats();
    int32_t order[SEASON_LEAGUE_TEAMS];
    std::iota(order, order + SEASON_LEAGUE_TEAMS, 0);
    // First and last team of each division. Since teams trade places only within these ranges, a
    // shuffled schedule keeps its pairing of divisions.
    static constexpr int32_t kDivisions[6][2] = {{0, 3}, {4, 8}, {9, 13}, {14, 18}, {19, 24}, {25, 29}};
    for (const auto& d : kDivisions) SEASON_ShuffleRange(d[0], d[1], order);

    uint8_t* rec = LEAGUE_GetSeasonRecord();
    int32_t days = std::min<int32_t>(rec[SEASON_CALENDAR], SEASON_MAX_DAYS);
    const bool full = rec[SEASON_CALENDAR + 1] == SEASON_FULL_SCHEDULE;
    for (int32_t d = 0; d < days; ++d) {
        const bool built = full ? build_full_day(rec, d) : build_split_day(rec, d, order);
        // Shortening `days` also ends this loop. A day that was only partly filled is blanked
        // below, because the blanking starts at that same day.
        if (!built) days = d;  // the files end here, and so does the season
    }
    for (int32_t d = days; d < SEASON_MAX_DAYS; ++d)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) SEASON_SetGameWord(rec, d, g, SEASON_EMPTY_GAME);
    rec[SEASON_CALENDAR] = static_cast<uint8_t>(days);
    free_files();
    // Depends on the user teams already being entered in the season record.
    for (int32_t d = 0; d < days; ++d) order_day(rec, d);
    SETTINGS_block.leaderOptions[0] = 1;
    SETTINGS_block.allStarGame = 0;
    if (LEAGUE_GetHooks().newsChanged) LEAGUE_GetHooks().newsChanged();
}

bool SEASON_CalendarValid(const uint8_t* season) {
    const uint8_t* calendar = season + SEASON_CALENDAR;
    // Four bits can hold 15, one more than the last slot, 14, so the range test is needed.
    const uint32_t game = BYTES_getle(season + SEASON_CURRENT_GAME, 4) & 0xF;
    return calendar[0] <= SEASON_MAX_DAYS && calendar[2] <= SEASON_MAX_DAYS &&
           calendar[3] <= SEASON_MAX_DAYS && game < SEASON_GAMES_PER_DAY;
}
