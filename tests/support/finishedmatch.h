#pragma once
// A finished match written straight into the match block, for the screens that read one after
// the game: each side's team, roster names, positions, batting order, this game's batting and
// pitching lines, runs by inning and tallies, and the pitchers of record.
#include <cstdint>
#include <string>
#include <vector>

namespace finishedmatch {

struct Player {
    std::string name;
    int32_t position = 2;  // 1 pitcher
    bool appeared = true;
    // This game's batting line.
    int32_t atBats = 0, singles = 0, doubles = 0, triples = 0, homeRuns = 0, rbi = 0, runs = 0, stolen = 0;
    // Pitching: games pitched (0: did not pitch), outs recorded and what batters did.
    int32_t pitched = 0, outs = 0, hitsAllowed = 0, earnedRuns = 0, strikeouts = 0, walks = 0,
            homeRunsAllowed = 0, wins = 0, saves = 0, completeGames = 0;
};

struct Side {
    int32_t team = 0;
    std::vector<Player> players;      // roster slots 0..
    std::vector<int32_t> order;       // roster slots of the batting order, 9 at most
    std::vector<int32_t> inningRuns;  // runs of innings 1..
    // Tallies beyond the runs (which are the sum of the innings) and hits.
    int32_t errors = 0, homeRuns = 0, grandSlams = 0, tripleOuts = 0, doubleOuts = 0, triples = 0,
            doubles = 0, stolenBases = 0, strikeouts = 0, runsBattedIn = 0;
};

struct Match {
    Side home, visitors;
    int32_t innings = 9;
};

// Binds the match block and writes the match into it (everything else zero).
void write(const Match& match);
// A side of `count` players named "First<k> Last<k>", all appeared, the first nine in order;
// slot 0 is a pitcher who pitched the whole game.
Side plain_side(int32_t team, int32_t count, int32_t innings);
int32_t runs_of(const Side& side);

}  // namespace finishedmatch
