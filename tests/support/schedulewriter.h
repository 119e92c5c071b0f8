#pragma once
// Schedule files: 36-byte entries of nine little-endian words, 15 a day. The league files of
// 15, 30 and 60 games are round robins of a league's teams (named by their index in the
// shuffled order); the 162-game file names the 30 teams directly and holds both leagues.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace schedule_files {

using Bytes = std::vector<uint8_t>;

struct Entry {
    int32_t w[9] = {};
};
Entry game(int32_t a, int32_t b);
Entry league_end();  // -1: the rest of the day belongs to the second league
Entry all_star_game();
Bytes write(const std::vector<Entry>& entries);

// A day of round robin k among the teams first..first+count-1 (count even): count / 2 games.
std::vector<std::pair<int32_t, int32_t>> round_robin_day(int32_t first, int32_t count, int32_t k);

// league 0 (14 teams, 7 games and the end mark a day) or 1 (16 teams, 8 games a day); as many
// days as games per team.
Bytes league_file(int32_t league, int32_t games);
// 162 days of both leagues' games with the all-star game on a day of its own after day 80:
// 163 days in all.
Bytes full_file();
constexpr int32_t kFullFileDays = 163;
constexpr int32_t kAllStarDay = 81;

// Name of the file the season loads for a length (0..2 with a league, 3 the 162-game file).
std::string file_name(int32_t length, int32_t league);
// Every schedule file under its name.
std::vector<std::pair<std::string, Bytes>> all_files();

}  // namespace schedule_files
