/*
 * Fills the global match block with a finished game described by plain structs. write binds and
 * clears the block, then write_side stores each side's roster, order, innings and totals and hands
 * each player to write_player for the name, position and stat lines. Runs are summed from the
 * innings and hits from the players' lines, while the other tallies are copied from the Side as
 * given and need not agree with the players.
 */
#include "tests/support/finishedmatch.h"

#include <cstring>

#include "game/league/player.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"

namespace finishedmatch {

namespace {

// Picks this game's record inside a batter's or pitcher's entry.
constexpr int32_t kGame = 1;
constexpr int32_t kPositionField = 10;

void set_batting(BattingStats* r, int32_t field, int32_t value) {
    STATS_SetBattingRecordField(r, field, static_cast<uint32_t>(value), 0);
}
void set_pitching(PitchingStats* r, int32_t field, int32_t value, uint32_t split) {
    STATS_SetPitchingRecordField(r, field, static_cast<uint32_t>(value), split);
}

void write_player(int32_t side, int32_t slot, const Player& p, int32_t* pitcherRows) {
    MatchState& m = MATCH_state;
    // Copies at most one byte less than the array holds, so a long name is cut. The terminator
    // comes from the clearing in write, which must therefore run first.
    std::strncpy(m.names[side][slot], p.name.c_str(), sizeof m.names[side][slot] - 1);
    PLAYER_SetRecordField(&m.playerRecords[side][slot], kPositionField, p.position);
    uint8_t* entry = STATS_BatterEntry(side, slot);
    BattingStats* b = STATS_BatterRecord(entry, kGame);
    // Pairs of batting field number and value.
    const int32_t fields[][2] = {{0, p.appeared ? 1 : 0}, {1, p.atBats},   {2, p.singles}, {3, p.doubles},
                                 {4, p.triples},          {5, p.homeRuns}, {10, p.rbi},    {11, p.runs},
                                 {12, p.stolen}};
    for (const auto& f : fields) set_batting(b, f[0], f[1]);
    uint32_t flags = p.appeared ? 1u : 0u;
    // The flags word sits behind the entry's three batting records. It is copied as bytes, so the
    // entry needs no particular alignment.
    std::memcpy(entry + 3 * sizeof(BattingStats), &flags, sizeof flags);
    m.pitcherIndex[side][slot] = 0xFF;
    if (p.position != 1) return;
    // Rows are handed out in roster order: pitchers in slots 0 and 4 get rows 0 and 1.
    const int32_t row = (*pitcherRows)++;
    m.pitcherIndex[side][slot] = static_cast<uint8_t>(row);
    PitchingStats* r = STATS_PitcherRecord(STATS_PitcherEntry(side, slot), kGame);
    set_pitching(r, 0, p.pitched, 15);
    set_pitching(r, 2, p.hitsAllowed, 15);  // as singles, so hits read back the same
    set_pitching(r, 5, p.homeRunsAllowed, 15);
    set_pitching(r, 6, p.walks, 15);
    set_pitching(r, 14, p.strikeouts, 15);
    set_pitching(r, 41, p.wins, 9);
    set_pitching(r, 43, p.saves, 9);
    set_pitching(r, 46, p.completeGames, 9);
    set_pitching(r, 48, p.outs, 9);
    set_pitching(r, 49, p.earnedRuns, 9);
}

void write_side(int32_t s, const Side& side) {
    MatchState& m = MATCH_state;
    m.teams[s] = static_cast<uint8_t>(side.team);
    m.rosterCounts[s] = static_cast<uint8_t>(side.players.size());
    int32_t pitcherRows = 0, hits = 0;
    for (size_t k = 0; k < side.players.size() && k < 25; ++k) {
        write_player(s, static_cast<int32_t>(k), side.players[k], &pitcherRows);
        const Player& p = side.players[k];
        hits += p.singles + p.doubles + p.triples + p.homeRuns;
    }
    // Unused slots need 0xFF too, because the cleared value 0 would name the first pitcher row.
    for (size_t k = side.players.size(); k < 25; ++k) m.pitcherIndex[s][k] = 0xFF;
    // The block has ten order entries. Those past the given order get 25, one beyond the last
    // roster slot, so an order of nine leaves 25 in the tenth.
    for (size_t k = 0; k < 10; ++k)
        m.orderSlots[s][k] = static_cast<uint8_t>(k < side.order.size() ? side.order[k] : 25);
    for (size_t i = 0; i < side.inningRuns.size() && i < 25; ++i)
        m.runsByInning[s][i] = static_cast<uint8_t>(side.inningRuns[i]);
    TeamTotals& t = m.totals[s];
    t.runs = static_cast<uint8_t>(runs_of(side));
    t.hits = static_cast<uint8_t>(hits);
    t.errors = static_cast<uint8_t>(side.errors);
    t.homeRuns = static_cast<uint8_t>(side.homeRuns);
    t.grandSlams = static_cast<uint8_t>(side.grandSlams);
    t.tripleOuts = static_cast<uint8_t>(side.tripleOuts);
    t.doubleOuts = static_cast<uint8_t>(side.doubleOuts);
    t.triples = static_cast<uint8_t>(side.triples);
    t.doubles = static_cast<uint8_t>(side.doubles);
    t.stolenBases = static_cast<uint8_t>(side.stolenBases);
    t.strikeouts = static_cast<uint8_t>(side.strikeouts);
    t.runsBattedIn = static_cast<uint8_t>(side.runsBattedIn);
}

}  // namespace

int32_t runs_of(const Side& side) {
    int32_t runs = 0;
    for (int32_t r : side.inningRuns) runs += r;
    return runs;
}

void write(const Match& match) {
    MATCH_BindState();
    // Clearing comes after the binding and before the sides, so nothing from an earlier match
    // remains.
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    MATCH_state.inning = static_cast<uint8_t>(match.innings);
    // Index 0 is the home side and 1 the visitors throughout the block.
    write_side(0, match.home);
    write_side(1, match.visitors);
}

Side plain_side(int32_t team, int32_t count, int32_t innings) {
    Side side;
    side.team = team;
    for (int32_t k = 0; k < count; ++k) {
        Player p;
        p.name = "First" + std::to_string(k) + " Last" + std::to_string(k);
        if (k == 0) {
            p.position = 1;
            p.pitched = 1;
            // Three outs an inning: 9 innings give 27.
            p.outs = 3 * innings;
        }
        side.players.push_back(p);
        if (k < 9) side.order.push_back(k);
    }
    // Every inning is scoreless, so runs_of gives 0 until a test changes the innings.
    side.inningRuns.assign(static_cast<size_t>(innings), 0);
    return side;
}

}  // namespace finishedmatch
