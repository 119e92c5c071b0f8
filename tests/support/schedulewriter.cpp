/*
 * Writes synthetic season schedules as the byte files the game loads. Days of round-robin pairings
 * become entries, each day is filled up to exactly 15 of them, and write flattens the list into
 * little-endian words. Nothing in the output marks where a day starts, so a reader can find a day
 * only because add_day keeps that fixed length. all_files puts each result under the name the
 * season looks for.
 */
#include "tests/support/schedulewriter.h"

namespace schedule_files {

namespace {

constexpr int32_t kPerDay = 15;
constexpr int32_t kLengths[3] = {15, 30, 60};

void put32(Bytes& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int32_t k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

// Differs from the league end mark only in the second word: -1, -1 here against -1, 0 there.
Entry padding() {
    Entry e = league_end();
    e.w[1] = -1;
    return e;
}

// Expects at most 15 games; a longer list would push all later days out of place.
void add_day(std::vector<Entry>& out, const std::vector<Entry>& games) {
    out.insert(out.end(), games.begin(), games.end());
    for (size_t k = games.size(); k < kPerDay; ++k) out.push_back(padding());
}

std::vector<Entry> league_day(int32_t league, int32_t day) {
    // League 0 has teams 0 to 13 and league 1 teams 14 to 29.
    const int32_t first = league == 0 ? 0 : 14, count = league == 0 ? 14 : 16;
    std::vector<Entry> games;
    for (const auto& [a, b] : round_robin_day(first, count, day)) {
        games.push_back(game(a, b));
        games.back().w[4] = league;  // the second league's flag
    }
    return games;
}

}  // namespace

Entry game(int32_t a, int32_t b) {
    Entry e;
    e.w[0] = a;
    e.w[1] = b;
    return e;
}

Entry league_end() { return game(-1, 0); }

Entry all_star_game() {
    Entry e = game(31, 30);
    e.w[5] = 1;
    return e;
}

Bytes write(const std::vector<Entry>& entries) {
    Bytes out;
    for (const Entry& e : entries)
        for (int32_t w : e.w) put32(out, w);
    return out;
}

// Circle method: the last team stays put and meets team `round`, while the others pair up at equal
// distances either side of it. For 14 teams on day 0 that is 0 with 13, then 1 with 12 down to 6
// with 7. After 13 days the pairings repeat with the sides swapped.
std::vector<std::pair<int32_t, int32_t>> round_robin_day(int32_t first, int32_t count, int32_t k) {
    const int32_t rounds = count - 1, round = k % rounds;
    std::vector<std::pair<int32_t, int32_t>> games;
    auto add = [&](int32_t x, int32_t y) {
        // Alternate home and away so every team has both.
        if ((k / rounds + x + y) % 2) std::swap(x, y);
        games.emplace_back(first + x, first + y);
    };
    add(round, rounds);
    for (int32_t j = 1; j < count / 2; ++j) add((round + j) % rounds, (round - j + rounds) % rounds);
    return games;
}

Bytes league_file(int32_t league, int32_t games) {
    std::vector<Entry> entries;
    for (int32_t day = 0; day < games; ++day) {
        std::vector<Entry> list = league_day(league, day);
        // Seven games and the mark leave seven padding entries; league 1's eight games need no
        // mark.
        if (league == 0) list.push_back(league_end());
        add_day(entries, list);
    }
    return write(entries);
}

Bytes full_file() {
    std::vector<Entry> entries;
    // round counts only days with league games, so the all-star day skips no pairings: day 82
    // plays round 81.
    for (int32_t day = 0, round = 0; day < kFullFileDays; ++day) {
        if (day == kAllStarDay) {
            std::vector<Entry> list{all_star_game()};
            while (list.size() < kPerDay) list.push_back(game(30, 31));  // later all-star slots stay empty
            add_day(entries, list);
            continue;
        }
        std::vector<Entry> list = league_day(0, round);
        // Seven and eight games fill the 15 entries exactly, leaving no room for an end mark.
        for (const Entry& e : league_day(1, round)) list.push_back(e);
        add_day(entries, list);
        ++round;
    }
    return write(entries);
}

std::string file_name(int32_t length, int32_t league) {
    // Tested first because kLengths has no fourth entry; the league is ignored here. Length 2 with
    // league 0 gives zsn60al.bin.
    if (length == 3) return "zssn162.bin";
    return "zsn" + std::to_string(kLengths[length]) + (league == 0 ? "al" : "nl") + ".bin";
}

std::vector<std::pair<std::string, Bytes>> all_files() {
    std::vector<std::pair<std::string, Bytes>> files;
    for (int32_t length = 0; length < 3; ++length)
        for (int32_t league = 0; league < 2; ++league)
            files.emplace_back(file_name(length, league), league_file(league, kLengths[length]));
    files.emplace_back(file_name(3, 0), full_file());
    return files;
}

}  // namespace schedule_files
