/*
 * Tests the path of a batted ball's chart record. A landing point becomes an angle byte and a
 * distance byte, a pending hit is appended to the game file, and a merge moves that file's hits
 * into the season store. From the store, hits of listed players are extracted, and a player's hits
 * are loaded from the match and game files for display. Store files are built with the chartwriter
 * helpers and compared byte for byte, so the order of codes within a cell counts as well as their
 * presence. The pending hit, the loaded list and MATCH_state are globals, so tests that change
 * them must reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ingame/chartfiles.h"
#include "game/ingame/charthits.h"
#include "game/ingame/chartstore.h"
#include "game/league/simblock.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/chartwriter.h"

namespace {

using chartwriter::Cells;

SprayHitRecord hit(uint16_t player, int8_t angle, uint8_t distance, uint8_t kind) {
    return CHART_MakeHitRecord(player, angle, distance, kind);
}

// Gives each test its own install folder with no chart files in it, so a test has just the files
// it puts there. The file names are taken relative to inst/Data.
class HitFiles : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // The content does not matter; writing the file makes the Data folder exist before the
        // directories are set up.
        ASSERT_TRUE(dir_.write("inst/Data/keep.txt", std::vector<uint8_t>{1}));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        SIM_pendingHit = SIM_ChartRecord{};
        MATCH_state = MatchState{};
    }
    void TearDown() override {
        SIM_pendingHit = SIM_ChartRecord{};
        CHART_ClearSprayHits();
        ShellInstallTest::TearDown();
    }
    std::string data(const char* name) const { return std::string("inst/Data/") + name; }
    void put(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(dir_.write(data(name), bytes));
    }
    std::vector<uint8_t> get(const char* name) const { return dir_.read(data(name)); }
    bool has(const char* name) const { return dir_.exists(data(name)); }
};

// Covers the ways a new hit can meet a cell: one with earlier hits, one that another new hit also
// joins, and one that holds only its placeholder. The extreme angles and distances check the first
// and last columns and rows.
TEST_F(HitFiles, MergesIntoTheStoreAsTheModelSays) {
    Cells old = chartwriter::emptyCells();
    old[chartwriter::cellOf(5, 40)] = {chartwriter::code(7, 3), chartwriter::code(8, 4)};
    old[chartwriter::cellOf(-127, 255)] = {chartwriter::code(1022, 9)};
    old[chartwriter::cellOf(127, 0)] = {chartwriter::code(3, 1)};
    const std::vector<SprayHitRecord> hits = {
        hit(11, 5, 40, 0),     // joins a cell with earlier hits, before them
        hit(12, 5, 40, 2),     // the later of two new hits of a cell comes first
        hit(13, -20, 100, 8),  // the first hit of a cell replaces its placeholder
        hit(14, -12, 100, 9),  // the same distance and band of angle, another row
        hit(2047, 127, 255, 15),
    };
    put(CHART_STORE_FILE, chartwriter::storeBytes(old));
    put(CHART_GAME_FILE, chartwriter::hitFile(hits));

    ASSERT_TRUE(CHART_MergeSeasonHits());
    const Cells expected = chartwriter::mergeModel(old, hits);
    EXPECT_EQ(get(CHART_STORE_FILE), chartwriter::storeBytes(expected));
    EXPECT_EQ(get(CHART_PREVIOUS_STORE_FILE), chartwriter::storeBytes(old)) << "the replaced store is kept";
    EXPECT_TRUE(has(CHART_GAME_FILE)) << "the caller deletes the game file";

    const std::vector<uint16_t> codes =
        CHART_CodesOfBytes(get(CHART_STORE_FILE).data(), get(CHART_STORE_FILE).size());
    // Six cells hold real hits, four codes from the old store and five new ones, nine in all.
    // Every other cell still has its single placeholder code.
    const size_t placeholderCells = CHART_STORE_CELLS - 6;
    EXPECT_EQ(codes.size(), placeholderCells + 3 + 2 + 1 + 1 + 1 + 1);
}

TEST_F(HitFiles, AFirstHitLeavesItsCellWithOnlyThatCode) {
    put(CHART_GAME_FILE, chartwriter::hitFile({hit(5, 0, 0, 4)}));
    ASSERT_FALSE(has(CHART_STORE_FILE));
    ASSERT_TRUE(CHART_MergeSeasonHits());
    const std::vector<uint8_t> bytes = get(CHART_STORE_FILE);
    const std::vector<uint16_t> codes = CHART_CodesOfBytes(bytes.data(), bytes.size());
    // With one code in every cell, a code's index equals its cell number, which is what lets the
    // lines below index by cell.
    ASSERT_EQ(codes.size(), size_t(CHART_STORE_CELLS));
    const size_t cell = chartwriter::cellOf(0, 0);
    // The low bit is set on the cell's only code. The neighbours are checked so that a hit written
    // one cell off, or a placeholder left beside it, would show.
    EXPECT_EQ(codes[cell], chartwriter::code(5, 4) | 1);
    EXPECT_EQ(codes[cell - 1], CHART_EMPTY_CELL);
    EXPECT_EQ(codes[cell + 1], CHART_EMPTY_CELL);
}

// An empty game file counts as a successful merge of no hits, unlike a missing one, which makes
// the merge return false.
TEST_F(HitFiles, AnEmptyGameFileRewritesTheStoreUnchanged) {
    Cells old = chartwriter::emptyCells();
    old[chartwriter::cellOf(-3, 9)] = {chartwriter::code(44, 6), chartwriter::code(45, 7)};
    const std::vector<uint8_t> store = chartwriter::storeBytes(old);
    put(CHART_STORE_FILE, store);
    put(CHART_GAME_FILE, {});
    ASSERT_TRUE(CHART_MergeSeasonHits());
    EXPECT_EQ(get(CHART_STORE_FILE), store);
}

// The return value is false although a store is written: it tells whether hits were merged, not
// whether a store now exists.
TEST_F(HitFiles, WithoutAGameFileOnlyAnEmptyStoreIsMade) {
    EXPECT_FALSE(CHART_MergeSeasonHits());
    EXPECT_EQ(get(CHART_STORE_FILE), chartwriter::storeBytes(chartwriter::emptyCells()));
}

// A failed merge must leave the store, the game file and the absence of a previous store just as
// they were. The second round shows that the first left nothing behind that a later merge would
// take for a good store.
TEST_F(HitFiles, AMergeStoppedByAShortReadKeepsThePreviousStoreThroughTheNextMerge) {
    Cells old = chartwriter::emptyCells();
    old[chartwriter::cellOf(1, 1)] = {chartwriter::code(9, 0)};
    std::vector<uint8_t> cut = chartwriter::storeBytes(old);
    // Codes are two bytes each, so losing three bytes removes the last code and cuts the one
    // before it in half.
    cut.resize(cut.size() - 3);  // the last cells cannot be read
    put(CHART_STORE_FILE, cut);
    put(CHART_GAME_FILE, chartwriter::hitFile({hit(1, 0, 10, 3)}));
    for (int merge = 0; merge < 2; ++merge) {
        EXPECT_FALSE(CHART_MergeSeasonHits()) << merge;
        EXPECT_EQ(get(CHART_STORE_FILE), cut) << merge;
        EXPECT_FALSE(has(CHART_PREVIOUS_STORE_FILE)) << merge;
        EXPECT_TRUE(has(CHART_GAME_FILE)) << merge;
    }
    // Once the store is whole again it merges, with its earlier hit.
    put(CHART_STORE_FILE, chartwriter::storeBytes(old));
    ASSERT_TRUE(CHART_MergeSeasonHits());
    EXPECT_EQ(get(CHART_STORE_FILE),
              chartwriter::storeBytes(chartwriter::mergeModel(old, {hit(1, 0, 10, 3)})));
}

// The 2000 filled cells hold 100 codes each, 200000 together, and the placeholders of the
// remaining cells carry the total past 256000. The assertion on the size keeps the test meaningful
// if the layout changes.
TEST_F(HitFiles, AStoreOfMoreThan256000CodesStillMerges) {
    Cells old = chartwriter::emptyCells();
    for (size_t c = 0; c < 2000; ++c)
        old[c * 31] = std::vector<uint16_t>(100, chartwriter::code(uint16_t(c % 1000), 1));
    const std::vector<uint8_t> store = chartwriter::storeBytes(old);
    ASSERT_GE(store.size() / 2, 256000u);
    put(CHART_STORE_FILE, store);
    const std::vector<SprayHitRecord> hits = {hit(77, 0, 0, 5), hit(78, -128 + 1, 31, 0)};
    put(CHART_GAME_FILE, chartwriter::hitFile(hits));
    ASSERT_TRUE(CHART_MergeSeasonHits());
    EXPECT_EQ(get(CHART_STORE_FILE), chartwriter::storeBytes(chartwriter::mergeModel(old, hits)));
}

TEST_F(HitFiles, AppendingKeepsEarlierHitsAndTakesThePendingHitOnce) {
    put(CHART_GAME_FILE, chartwriter::hitFile({hit(3, -4, 20, 8)}));
    // The fields here are kind 4, angle -9, distance 200 and the pending flag, an order unlike
    // that of hit(), which starts with the player and ends with the kind.
    SIM_pendingHit = SIM_ChartRecord{4, -9, 200, 1};
    CHART_AppendHitRecord(600);
    CHART_AppendHitRecord(601);  // nothing pending any more
    EXPECT_EQ(get(CHART_GAME_FILE), chartwriter::hitFile({hit(3, -4, 20, 8), hit(600, -9, 200, 4)}));
    EXPECT_EQ(SIM_pendingHit.pending, 0);
}

// The pending flag is cleared even when the file cannot be opened, so the hit is lost rather than
// written later under another player's number.
TEST_F(HitFiles, AGameFileThatCannotBeOpenedDropsTheHitOnly) {
    ASSERT_TRUE(dir_.write(data("teamx.tpf/inner"), std::vector<uint8_t>{1, 2}));  // a folder in its place
    SIM_pendingHit = SIM_ChartRecord{4, 1, 2, 1};
    CHART_AppendHitRecord(5);
    EXPECT_EQ(SIM_pendingHit.pending, 0);
    EXPECT_EQ(dir_.read(data("teamx.tpf/inner")), (std::vector<uint8_t>{1, 2}));
}

TEST_F(HitFiles, LoadingReadsTheMatchFileThenTheGameFile) {
    put(CHART_MATCH_FILE, chartwriter::hitFile({hit(10, 1, 2, 3), hit(11, 4, 5, 6), hit(10, 7, 8, 9)}));
    put(CHART_GAME_FILE, chartwriter::hitFile({hit(11, -1, 9, 0), hit(10, -2, 10, 99)}));
    CHART_LoadPlayerHits(10);
    // Player 10 has two hits in the match file and one in the game file, so index 2 is the game
    // file's hit, with kind 99.
    ASSERT_EQ(CHART_SprayHits.count, 3);
    EXPECT_EQ(CHART_SprayHits.angle[0], 1);
    EXPECT_EQ(CHART_SprayHits.distance[1], 8);
    EXPECT_EQ(CHART_SprayHits.kind[2], 99);
    CHART_LoadPlayerHits(CHART_EVERY_PLAYER);
    ASSERT_EQ(CHART_SprayHits.count, 5);
    // The match file fills indices 0 to 2, so index 3 is the first hit of the game file.
    EXPECT_EQ(CHART_SprayHits.angle[3], -1);
    // Loading replaces the list instead of adding to it: a player without hits leaves the count at
    // 0, not at the previous 5.
    CHART_LoadPlayerHits(12);
    EXPECT_EQ(CHART_SprayHits.count, 0);
}

TEST_F(HitFiles, TheHitListStopsAt1024) {
    std::vector<SprayHitRecord> many(1100, hit(1, 0, 1, 0));
    // The marked hits sit on either side of the limit: index 1023 is the last one kept and index
    // 1024 the first one dropped.
    many[1023] = hit(1, 5, 5, 5);
    many[1024] = hit(1, 6, 6, 6);
    put(CHART_GAME_FILE, chartwriter::hitFile(many));
    CHART_LoadPlayerHits(1);
    ASSERT_EQ(CHART_SprayHits.count, CHART_HIT_LIST);
    EXPECT_EQ(CHART_SprayHits.angle[1023], 5);
}

TEST_F(HitFiles, ExtractionWithoutAStoreWritesNoMatchFile) {
    CHART_ExtractTeamHits();
    EXPECT_FALSE(has(CHART_MATCH_FILE));
}

// Deleting the game files must spare the season store, which has its own delete.
TEST_F(HitFiles, DeletesRemoveTheirFiles) {
    put(CHART_GAME_FILE, {1});
    put(CHART_MATCH_FILE, {2});
    put(CHART_STORE_FILE, {3, 4});
    CHART_DeleteGameFiles();
    EXPECT_FALSE(has(CHART_GAME_FILE));
    EXPECT_FALSE(has(CHART_MATCH_FILE));
    EXPECT_TRUE(has(CHART_STORE_FILE));
    CHART_DeleteSeasonStore();
    EXPECT_FALSE(has(CHART_STORE_FILE));
}

// The code supplies player and kind, while angle and distance follow from the cell's position in
// the store. Results therefore come in cell order, and in code order within a cell, whatever the
// order of the ids.
TEST(HitStore, ExtractionKeepsTheListedPlayersInStoreOrder) {
    Cells cells = chartwriter::emptyCells();
    cells[chartwriter::cellOf(-128, 0)] = {chartwriter::code(4, 2)};
    cells[chartwriter::cellOf(-1, 3)] = {chartwriter::code(5, 1), chartwriter::code(4, 9),
                                         chartwriter::code(6, 0)};
    cells[chartwriter::cellOf(127, 255)] = {chartwriter::code(6, 7)};
    const std::vector<uint8_t> bytes = chartwriter::storeBytes(cells);
    std::vector<uint16_t> store = CHART_CodesOfBytes(bytes.data(), bytes.size());
    store.push_back(chartwriter::code(4, 1) | 1);  // past the last row: never read
    // Player 5 is not listed and drops out. The -1 matches no stored hit and must not end the list
    // early, since player 6 comes after it.
    const int32_t ids[] = {4, -1, 6};
    const std::vector<SprayHitRecord> got = CHART_ExtractStore(store, ids, 3);
    ASSERT_EQ(got.size(), 4u);
    const struct {
        uint16_t player;
        int8_t angle;
        uint8_t distance, kind;
    } want[4] = {{4, -128, 0, 2}, {4, -1, 3, 9}, {6, -1, 3, 0}, {6, 127, 255, 7}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(CHART_RecordPlayer(got[i]), want[i].player) << i;
        EXPECT_EQ(got[i].angle, want[i].angle) << i;
        EXPECT_EQ(got[i].distance, want[i].distance) << i;
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
    }
}

TEST(HitLocation, AngleAndDistanceBytes) {
    // Both results are cut to whole numbers, not rounded: 45 degrees gives 45 x 127/55 = 103.9,
    // stored as 103, and 5737 units give 5737 x 17/384 = 253.98, stored as 253.
    const struct {
        int32_t x, z;
        int8_t angle;
        uint8_t distance;
    } cases[] = {
        {-1000, 1000, 0, 62},   // straight out to centre field: sqrt(2e6) x 17/384 = 62.6
        {0, 5760, -103, 255},   // 45 degrees to one side: -55 degrees is -127
        {-5760, 0, 103, 255},   // 45 degrees to the other; 5760 units give 255
        {-4073, 4073, 0, 255},  // beyond 5760 stays 255
        {0, 5737, -103, 253},  {1000, 1000, -127, 62},  // behind the plate: clamped
        {0, 0, -127, 0},  // atan2(0, 0) is bearing 0, three quarters of pi short of centre
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHART_AngleOf(c.x, c.z), c.angle) << c.x << "," << c.z;
        EXPECT_EQ(CHART_DistanceOf(c.x, c.z), c.distance) << c.x << "," << c.z;
    }
}

// With the home run flag set, the distance comes from the ball's landing point and the position
// passed in is ignored; without the flag the position counts. Each location can be taken only
// once, so the second take returns false.
TEST(HitLocation, AHomeRunsDistanceComesFromTheFlightWord) {
    MATCH_state = MatchState{};
    MATCH_state.homeRun = 1;
    MATCH_state.ball.landingPoint[0] = -3000;
    MATCH_state.ball.landingPoint[2] = 3000;  // about 4243 units: (4243 + 7) x 17/384 = 188
    CHART_SetHitLocation(-10, 10, 1);         // the ball's own position is near the plate
    int8_t angle;
    uint8_t distance, kind;
    ASSERT_TRUE(CHART_TakeHitLocation(&angle, &distance, &kind));
    EXPECT_EQ(distance, 188);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(CHART_TakeHitLocation(&angle, &distance, &kind));
    MATCH_state.homeRun = 0;
    CHART_SetHitLocation(-10, 10, 1);
    ASSERT_TRUE(CHART_TakeHitLocation(&angle, &distance, &kind));
    // The position passed in is about 14 units out, and 14.1 x 17/384 is 0.6, cut to 0.
    EXPECT_EQ(distance, 0);
    MATCH_state = MatchState{};
}

// Types 2 and 1 have three kinds each: fair result, out and home run, with the home run winning
// over a catch. Type 4 and the remaining types have only two, where a home run changes nothing and
// a catch or put-out picks the higher kind.
TEST(HitLocation, KindsByBattedBallAndOutcome) {
    const struct {
        uint8_t type;
        bool homeRun, caught, putOut;
        uint8_t kind;
    } cases[] = {
        {2, false, false, false, 0}, {2, false, true, false, 1},  {2, false, false, true, 1},
        {2, true, true, false, 2},   {1, false, false, false, 3}, {1, false, true, false, 4},
        {1, true, false, false, 5},  {4, false, false, false, 6}, {4, false, false, true, 7},
        {4, true, false, false, 6},  {3, false, true, false, 8},  {3, false, false, true, 9},
        {5, false, false, false, 8}, {6, true, false, true, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHART_HitKind(c.type, c.homeRun, c.caught, c.putOut), c.kind)
            << int(c.type) << c.homeRun << c.caught << c.putOut;
}

}  // namespace
