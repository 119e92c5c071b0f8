/*
 * Drives the save system against real files in a temporary folder: saved games of five kinds,
 * roster files, packed replays, and the directory file that names the slots of each kind. Most
 * tests save, change the live state or the file, load again and compare digests of the league,
 * settings and simulation blocks. A refused file must leave those digests unchanged. A slot is a
 * place in the sorted list, while the file name uses a separate number, so the two often differ.
 * Hooks, the held game and the loaded replay are global and are reset by the fixture.
 */
#include "game/league/savefiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/fetable.h"
#include "game/league/season.h"
#include "game/league/heldgame.h"
#include "game/league/pairpack.h"
#include "game/league/savedisk.h"
#include "game/league/saveflags.h"
#include "game/league/saveindex.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/playoff.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The simulation block is stored whole, so the tests mark it byte by byte.
uint8_t* simBytes() { return reinterpret_cast<uint8_t*>(&SIM_Block); }

// Mixes each byte in by xor and multiply, in the way FNV-1a does, so that a changed or moved byte
// shows up in one number.
uint64_t digest(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Keeps one digest for each block, and the defaulted comparison requires all three to match.
struct Digests {
    uint64_t league, settings, simulation;
    bool operator==(const Digests&) const = default;
};

// Takes the digests of the live blocks. The match block and the screen runner are not covered, so
// tests that care about them check them separately.
Digests blocks() {
    return {digest(LEAGUE_GetBlock(), sizeof(LeagueBlock)), digest(&SETTINGS_block, sizeof(GameSettings)),
            digest(&SIM_Block, sizeof(SimulationBlock))};
}

constexpr int32_t kGameKinds[] = {SAVE_KIND_EXHIBITION, SAVE_KIND_SEASON, SAVE_KIND_PLAYOFFS,
                                  SAVE_KIND_TOURNAMENT, SAVE_KIND_SELECTION};
// Indexed by save kind, so the order must follow the kind numbers: 0 gives EXH, 4 gives ROS.
const char* const kPrefix[] = {"EXH", "SEA", "PLY", "ZHT", "ROS", "REP", "WOR"};

// Gives each test an empty folder, a sample league and a simulation block with known contents.
// Tests may change any of the global blocks, because TearDown puts the settings back and lets the
// base class deal with the league.
struct SaveFiles : SampleLeague {
    TempDir dir;
    GameSettings savedSettings = SETTINGS_block;

    void SetUp() override {
        test_heap_up();
        SampleLeague::SetUp();
        SNAPSHOT_SetHooks(nullptr);
        SNAPSHOT_BindHudBlock(nullptr);
        SAVE_SetHeldGame(nullptr);
        SAVE_Init();
        // Saves and replays share one temporary folder here, so file names from both can be looked
        // up through dir.
        SAVE_SetFolders(dir.path().c_str(), dir.path().c_str());
        // Neighbouring bytes differ in this pattern, so a block stored at a shifted offset would
        // not compare equal.
        for (size_t i = 0; i < sizeof SIM_Block; ++i) simBytes()[i] = uint8_t(i * 7 + 1);
        match[MATCH_SIDE_TEAMS] = 4;
        match[MATCH_SIDE_TEAMS + 1] = 9;
        match[MATCH_INNING] = 6;
    }
    void TearDown() override {
        // These hooks and pointers outlive a test unless they are cleared. The tournament record
        // can point at a local array of the test body, which is gone by the next test.
        SAVEDISK_SetBeforeRenameHook(nullptr);
        SAVE_SetHeldGame(nullptr);
        SAVE_FreeLoadedReplay();
        SAVE_BindTournamentRecord(nullptr);
        SETTINGS_block = savedSettings;
        SampleLeague::TearDown();
    }

    // Takes the number of the file and not the slot: kind 1 with number 1 gives SEA00001.SAV,
    // whichever slot lists it.
    std::string slotFile(int32_t kind, uint32_t number, const char* ext = ".SAV") const {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05u%s", kPrefix[kind], number, ext);
        return dir.file(name);
    }
    // Reads the directory afresh and answers one row. The slot is the place after sorting, which
    // may not be the slot a save was written to.
    static SaveIndexEntry entry(int32_t kind, int32_t slot) {
        SaveIndexEntry list[SAVE_SLOTS];
        EXPECT_EQ(SAVE_ReadIndex(kind, list, SAVE_SLOTS), SAVE_OK);
        return list[slot];
    }
    // Builds a snapshot from the current match and stamps an inning into it, so that a test can
    // tell later which held game it is looking at.
    static MatchSnapshot* heldSnapshot(uint8_t inning) {
        MatchSnapshot* s = SNAPSHOT_Build("etk", nullptr);
        s->match[MATCH_INNING] = inning;
        return s;
    }
    // Rewrites a save file after `change`, with its checksum made right again.
    void rewrite(const std::string& path, void (*change)(SaveImage&)) {
        Bytes bytes = readFile(path);
        ASSERT_EQ(bytes.size(), sizeof(SaveImage));
        auto* image = reinterpret_cast<SaveImage*>(bytes.data());
        change(*image);
        // The sum covers everything in front of the checksum field. Without this step a changed
        // file would be refused for its checksum, and the check under test would not be reached.
        image->checksum = SAVE_Checksum(image, offsetof(SaveImage, checksum));
        writeFile(path, bytes);
    }
    // The file must exist, because SAVEDISK_Size answers -1 for a missing one and that value is
    // used as the buffer length.
    static Bytes readFile(const std::string& path) {
        Bytes b(size_t(SAVEDISK_Size(path.c_str())));
        EXPECT_TRUE(SAVEDISK_Read(path.c_str(), b.data(), b.size()));
        return b;
    }
    static void writeFile(const std::string& path, const Bytes& b) {
        ASSERT_TRUE(SAVEDISK_Write(path.c_str(), b.data(), b.size()));
    }
};

TEST(SaveChecksum, SumsSignedBytesAndWraps) {
    const uint8_t bytes[] = {1, 0xFF, 0x80, 0x7F};
    // 0xFF counts as -1 and 0x80 as -128, so the four bytes add up to -1. Unsigned bytes would
    // give 511.
    EXPECT_EQ(SAVE_Checksum(bytes, 4), 1 - 1 - 128 + 127);
    std::vector<uint8_t> many(17000000, 0x7F);  // the sum passes 2^31 - 1
    // 17,000,000 * 127 is 2,159,000,000, beyond the signed 32-bit range, so both sides are
    // compared as unsigned values.
    EXPECT_EQ(uint32_t(SAVE_Checksum(many.data(), many.size())), uint32_t(many.size()) * 127u);
}

TEST_F(SaveFiles, EveryGameKindWritesListsRenamesLoadsAndDeletes) {
    for (int32_t kind : kGameKinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(SAVE_SlotExists(kind, 3), 0);
        ASSERT_EQ(SAVE_WriteSlot(kind, 3, "Opening day"), SAVE_OK);
        const Bytes file = readFile(slotFile(kind, 1));
        // The image is 569452 bytes of content followed by a checksum of four bytes, which leaves
        // itself out of the sum.
        ASSERT_EQ(file.size(), 569456u);
        const auto* image = reinterpret_cast<const SaveImage*>(file.data());
        EXPECT_STREQ(image->header, "CV2001 GAME");
        EXPECT_EQ(image->version, 0x101u);
        EXPECT_EQ(image->kind, uint32_t(kind));
        EXPECT_EQ(image->checksum, SAVE_Checksum(file.data(), 569452));
        EXPECT_EQ(std::memcmp(&image->simulation, &SIM_Block, sizeof SIM_Block), 0);

        // The list sorts by number: the entry written into slot 3 comes first.
        SaveIndexEntry e = entry(kind, 0);
        EXPECT_STREQ(e.name, "Opening day");
        EXPECT_EQ(e.number, 1u);
        EXPECT_EQ(e.kind, uint32_t(kind));
        EXPECT_GT(e.time, 0u);
        // A directory file is a four-byte counter and 40 entries of 44 bytes: 4 + 1760 = 1764.
        EXPECT_EQ(SAVEDISK_Size(dir.file(SAVEINDEX_Kind(kind).directory).c_str()), 1764);
        EXPECT_EQ(SAVE_SlotExists(kind, 0), 1);

        ASSERT_EQ(SAVE_RenameSlot(kind, 0, "Rain delay"), SAVE_OK);
        EXPECT_STREQ(entry(kind, 0).name, "Rain delay");
        EXPECT_EQ(SAVE_LoadSlot(kind, 0), SAVE_OK);
        ASSERT_EQ(SAVE_DeleteSlot(kind, 0), SAVE_OK);
        // Deleting must remove both the file and its entry. A later load of the empty slot then
        // reports a missing save and not a damaged one.
        EXPECT_EQ(SAVEDISK_Size(slotFile(kind, 1).c_str()), -1);
        EXPECT_EQ(entry(kind, 0).name[0], '\0');
        EXPECT_EQ(SAVE_LoadSlot(kind, 0), SAVE_MISSING);
    }
    // Roster files have functions of their own, so the game writer has no path for that kind, nor
    // for kind 7, which is past the last one.
    EXPECT_EQ(SAVE_WriteSlot(SAVE_KIND_ROSTERS, 0, "x"), SAVE_NO_PATH);
    EXPECT_EQ(SAVE_WriteSlot(7, 0, "x"), SAVE_NO_PATH);
    // Slots run from 0 to 39, so 40 and -1 are the nearest values outside.
    EXPECT_EQ(SAVE_WriteSlot(0, 40, "x"), SAVE_BAD_SLOT);
    EXPECT_EQ(SAVE_LoadSlot(0, -1), SAVE_BAD_SLOT);
    EXPECT_EQ(SAVE_DeleteSlot(0, 40), SAVE_BAD_SLOT);
    EXPECT_EQ(SAVE_RenameSlot(0, 40, "x"), SAVE_BAD_SLOT);
}

TEST_F(SaveFiles, LoadTakesTheLeagueSettingsAndSimulationBack) {
    SETTINGS_block.innings = 7;
    SCREEN_runner.currentScreen = 12;
    SCREEN_runner.seasonInnings = 3;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Mid season"), SAVE_OK);
    const Digests saved = blocks();
    // From here each part that the load should bring back is changed, so equal digests below can
    // only come from the file.
    db().rosters[2][3] = 17;
    SETTINGS_block.innings = 2;
    simBytes()[100] ^= 0x55;
    SCREEN_runner.currentScreen = 5;
    SCREEN_runner.seasonInnings = 1;
    std::memset(match.data() + MATCH_SIDE_TEAMS, 0, 2);
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_OK);
    EXPECT_EQ(blocks(), saved);
    // Of the two runner fields changed above, seasonInnings comes from the save, and currentScreen
    // keeps its live value.
    EXPECT_EQ(SCREEN_runner.seasonInnings, 3);
    EXPECT_EQ(SCREEN_runner.currentScreen, 5) << "the runner's own words stay";
    EXPECT_TRUE(SAVE_IsNoResume());
}

TEST_F(SaveFiles, DamagedOrForeignFilesAreRefusedBeforeAnythingChanges) {
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Good"), SAVE_OK);
    const std::string path = slotFile(SAVE_KIND_SEASON, 1);
    const Bytes good = readFile(path);
    // If the live blocks equalled the file, a load that copied data before refusing it would go
    // unnoticed.
    db().rosters[0][0] = 12;  // the live league differs from the file
    simBytes()[0] ^= 1;
    const Digests live = blocks();

    // One byte changed, the checksum left as it is.
    for (size_t offset : {size_t(0), size_t(20), size_t(30000), size_t(364968), size_t(400000),
                          size_t(500000), size_t(569455)}) {
        SCOPED_TRACE(offset);
        // Every round starts from the good bytes, so exactly one byte is wrong. The offsets reach
        // from the header to the last byte, which is part of the checksum itself.
        Bytes bad = good;
        bad[offset] ^= 0x10;
        writeFile(path, bad);
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_BAD_FILE);
        EXPECT_EQ(blocks(), live);
    }
    // A file one byte short must be refused for its length.
    writeFile(path, Bytes(good.begin(), good.end() - 1));
    EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_BAD_FILE);

    // Sound checksums over contents that must still be refused.
    const struct {
        void (*change)(SaveImage&);
        int32_t code;
    } cases[] = {
        {[](SaveImage& i) { i.kind = SAVE_KIND_PLAYOFFS; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.version = 0x102; }, SAVE_BAD_VERSION},
        {[](SaveImage& i) { i.league.rosters[3][4] = 850; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.freeAgentIds[9] = -2; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.createdIds[0] = 30000; }, SAVE_BAD_FILE},
        // the created list: a built-in id, a hole before a filled slot, an id twice
        {[](SaveImage& i) { i.league.createdIds[0] = 824; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.createdIds[1] = 826; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.createdIds[0] = i.league.createdIds[1] = 830; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.tradeLogCount = 9; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { reinterpret_cast<uint8_t*>(&i)[SAVE_IMAGE_MATCH + MATCH_SIDE_TEAMS] = 41; },
         SAVE_BAD_FILE},
        {[](SaveImage& i) { reinterpret_cast<uint8_t*>(&i)[SAVE_IMAGE_MATCH + MATCH_ROSTER_COUNTS] = 26; },
         SAVE_BAD_FILE},
        {[](SaveImage& i) { i.header[0] = 'X'; }, SAVE_BAD_FILE},
        // calendar bytes that would index past the 188 schedule days or the 15 games of a day
        {[](SaveImage& i) { i.league.season[SEASON_CALENDAR] = 189; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.season[SEASON_CALENDAR + 2] = 255; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.season[SEASON_CALENDAR + 3] = 189; }, SAVE_BAD_FILE},
        {[](SaveImage& i) { i.league.season[SEASON_CURRENT_GAME] |= 15; }, SAVE_BAD_FILE},
    };
    for (const auto& c : cases) {
        // The good file goes back first, so that the changes do not add up and each code belongs
        // to one change.
        writeFile(path, good);
        rewrite(path, c.change);
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), c.code);
        EXPECT_EQ(blocks(), live);
    }

    // A season save offered as an exhibition save.
    writeFile(path, good);
    // The exhibition slot needs an entry of its own first. Its file is then replaced by season
    // bytes with a sound checksum, so the kind stored in the image is what gives it away.
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "Other"), SAVE_OK);
    writeFile(slotFile(SAVE_KIND_EXHIBITION, 1), good);
    EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_EXHIBITION, 0), SAVE_BAD_FILE);
    EXPECT_EQ(blocks(), live);

    // The last day and game that fit still load.
    writeFile(path, good);
    rewrite(path, [](SaveImage& i) {
        // Days go up to 188 and the game index, in the low four bits, up to 14. Both are one below
        // the refused values above.
        i.league.season[SEASON_CALENDAR] = i.league.season[SEASON_CALENDAR + 2] = 188;
        i.league.season[SEASON_CURRENT_GAME] |= 14;
    });
    EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_OK);
}

TEST_F(SaveFiles, PlayoffSaveWithAnUnusableBracketIsRefusedBeforeAnythingChanges) {
    // The hook table is global and the fixture does not restore it, so the old one is kept for the
    // end of the test.
    const LEAGUE_Hooks before = LEAGUE_GetHooks();
    LEAGUE_Hooks hooks = before;
    // The bracket check reaches the load code through this hook.
    hooks.checkPlayoffState = PLAYOFF_CheckState;
    LEAGUE_SetHooks(&hooks);
    uint8_t* record = PLAYOFF_Record();
    PLAYOFF_ResetSeasonRecord(record);
    const int8_t teams[8] = {10, 5, 3, 11, 21, 25, 28, 14}, users[8] = {};
    PLAYOFF_CommitPositions(record, teams, users);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 0, "Bracket"), SAVE_OK);
    // The season save holds the same season area as the playoff save, so each change can be tried
    // on both kinds.
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Season"), SAVE_OK);
    const Bytes good = readFile(slotFile(SAVE_KIND_PLAYOFFS, 1));

    const struct {
        const char* what;
        void (*change)(SaveImage&);
    } cases[] = {
        {"preset 7", [](SaveImage& i) { PLAYOFF_State(i.league.season)->control |= 7u << 17; }},
        {"round 3", [](SaveImage& i) { PLAYOFF_State(i.league.season)->control |= 3u << 11; }},
        {"slot 41", [](SaveImage& i) { PLAYOFF_State(i.league.season)->currentSlot = 41; }},
        {"seed 30", [](SaveImage& i) { PLAYOFF_State(i.league.season)->seeds[3] = 30; }},
        {"team 40", [](SaveImage& i) { PLAYOFF_State(i.league.season)->games[7].word0 |= 40u << 6; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(slotFile(SAVE_KIND_PLAYOFFS, 1), good);
        rewrite(slotFile(SAVE_KIND_PLAYOFFS, 1), c.change);
        // The digest is taken anew in each round, because the season load at the end of the loop
        // replaces the live league.
        db().rosters[0][0] = 12;  // the live league differs from the file
        const Digests live = blocks();
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_PLAYOFFS, 0), SAVE_BAD_FILE);
        EXPECT_EQ(blocks(), live);
        // A season save's area is no bracket: the same bytes are not its business.
        rewrite(slotFile(SAVE_KIND_SEASON, 1), c.change);
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_OK);
    }
    writeFile(slotFile(SAVE_KIND_PLAYOFFS, 1), good);
    EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_PLAYOFFS, 0), SAVE_OK);
    // Seed 5 is the sixth team committed above, 25, so the bracket has come back from the good
    // file.
    EXPECT_EQ(PLAYOFF_State(record)->seeds[5], 25);
    LEAGUE_SetHooks(&before);
}

TEST_F(SaveFiles, TournamentSaveWithAnUnusableContestRecordIsRefusedBeforeAnythingChanges) {
    HRD_ResetSetup();
    // Binding a check function along with the record lets the load test the contest data before it
    // copies anything.
    SAVE_BindTournamentRecord(reinterpret_cast<uint8_t*>(&HRD_setup), HRD_CheckRecord);
    // The edges that must still load: two participants, pad 7, team 40, seed 16, pairing 15.
    HRD_setup.count = 2;
    HRD_setup.inUse[0] = HRD_setup.inUse[1] = 1;
    HRD_setup.pads[0] = 7;
    HRD_setup.teams[1] = HRD_setup.entrantDisplayTeams[15] = 40;
    HRD_setup.slots[0] = HRD_setup.entrantSlots[3] = 24;
    HRD_setup.entrantSeeds[15] = 16;
    HRD_setup.kind = 6;
    HRD_setup.round = 4;
    HRD_setup.pairing = 15;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_TOURNAMENT, 0, "Derby"), SAVE_OK);
    const ContestSetup saved = HRD_setup;
    const Bytes good = readFile(slotFile(SAVE_KIND_TOURNAMENT, 1));

    // The change passed to rewrite is a plain function pointer and cannot capture, so the pointer,
    // offset and value it needs are static.
    static uint8_t* area;
    const struct {
        const char* what;
        // Counted in bytes from the start of the contest record. The sums below pick one element
        // of an array, so 53 + 9 is entrant slot 9.
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"three participants", 0, 3},
        {"in-use 2", 12, 2},
        {"team 41", 3, 41},
        {"display team 41", 6, 41},
        {"slot 25", 8, 25},
        {"pad 8", 9, 8},
        {"pad 254", 10, 254},
        {"kind 7", 19, 7},
        {"round 5", 20, 5},
        {"entrant team 41", 21 + 4, 41},
        {"entrant display 255", 37 + 15, 255},
        {"entrant slot 25", 53 + 9, 25},
        {"seed 17", 69 + 2, 17},
        {"pairing 16", 169, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(slotFile(SAVE_KIND_TOURNAMENT, 1), good);
        static size_t offset;
        static uint8_t value;
        offset = c.offset;
        value = c.value;
        rewrite(slotFile(SAVE_KIND_TOURNAMENT, 1), [](SaveImage& i) {
            // The record lies inside the saved match block, so its place is the image start plus
            // the match block offset plus the contest area offset.
            area = reinterpret_cast<uint8_t*>(&i) + SAVE_IMAGE_MATCH + MATCH_CONTEST_AREA;
            area[offset] = value;
        });
        // An emptied setup and an inning of 2 are the live state. If a refused load had copied the
        // record or the match block, the checks below would see other values.
        HRD_ResetSetup();
        match[MATCH_INNING] = 2;
        const Digests live = blocks();
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_TOURNAMENT, 0), SAVE_BAD_FILE);
        EXPECT_EQ(blocks(), live);
        EXPECT_EQ(match[MATCH_INNING], 2);
        EXPECT_EQ(HRD_setup.count, 0);
    }
    writeFile(slotFile(SAVE_KIND_TOURNAMENT, 1), good);
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_TOURNAMENT, 0), SAVE_OK);
    // All the edge values set at the top must pass the check and come back byte for byte.
    EXPECT_EQ(std::memcmp(&HRD_setup, &saved, sizeof saved), 0);
}

TEST_F(SaveFiles, HeldGameSnapshotIsCheckedBeforeLoading) {
    // Inning 5 marks the live held game. The same snapshot goes into the save, where its copy is
    // damaged below.
    SAVE_SetHeldGame(heldSnapshot(5));
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Held"), SAVE_OK);
    const std::string path = slotFile(SAVE_KIND_SEASON, 1);
    const Digests live = blocks();
    // The unary plus turns each lambda into a function pointer, which gives the list a single
    // element type.
    for (auto change :
         {+[](SaveImage& i) { reinterpret_cast<MatchSnapshot*>(i.held)->magic = 0; },
          +[](SaveImage& i) { reinterpret_cast<MatchSnapshot*>(i.held)->dataBase = 0x400000; },
          +[](SaveImage& i) { reinterpret_cast<MatchSnapshot*>(i.held)->match[MATCH_PAD_SIDES] = 3; }}) {
        // The file is read before the change and written back at the end of the round, so each
        // round damages one field only.
        const Bytes good = readFile(path);
        rewrite(path, change);
        EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_BAD_FILE);
        EXPECT_EQ(blocks(), live);
        EXPECT_EQ(SAVE_GetHeldGame()->match[MATCH_INNING], 5) << "the held game stays";
        writeFile(path, good);
    }
}

// A held-game marker that is neither 0 nor the marker: the league is taken, the held game
// dropped and the code tells the caller.
TEST_F(SaveFiles, WrongMarkerTakesTheLeagueAndClearsTheHeldGame) {
    for (int32_t kind : {int32_t(SAVE_KIND_EXHIBITION), int32_t(SAVE_KIND_SEASON)}) {
        ASSERT_EQ(SAVE_WriteSlot(kind, 0, "Marker"), SAVE_OK);
        const Digests saved = blocks();
        rewrite(slotFile(kind, 1), [](SaveImage& i) { i.marker = 7; });
        db().rosters[1][1] = 3;
        // A held game is set up before the load, to show that the load drops it and does not
        // merely find none.
        SAVE_SetHeldGame(heldSnapshot(2));
        // The same wrong marker is reported as a bad version for exhibition saves and as a bad
        // marker for season saves. Neither code means that the load did nothing: the next line
        // finds the saved league in place.
        EXPECT_EQ(SAVE_LoadSlot(kind, 0), kind == SAVE_KIND_EXHIBITION ? SAVE_BAD_VERSION : SAVE_BAD_MARKER);
        EXPECT_EQ(blocks(), saved);
        EXPECT_FALSE(SAVE_HasHeldGame());
        SAVE_SetHeldGame(nullptr);
    }
}

TEST_F(SaveFiles, AnOldSaveNeverLocksWhatIsUnlocked) {
    SETTINGS_block.rewardsEarned = 0x1;
    SETTINGS_block.legendsUnlocked = 0;
    SETTINGS_block.bonusStadiums = 0x2;
    SETTINGS_block.extraTeams = 0;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "Old"), SAVE_OK);
    SETTINGS_block.rewardsEarned = 0x80;
    SETTINGS_block.legendsUnlocked = 0x4000;
    SETTINGS_block.bonusStadiums = 0x10;
    SETTINGS_block.extraTeams = 0x3;
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_EXHIBITION, 0), SAVE_OK);
    // Unlock bits are combined with OR: 0x80 earned since the save and 0x1 from the file give
    // 0x81. Likewise 0x10 and 0x2 give 0x12 for the stadiums.
    EXPECT_EQ(SETTINGS_block.rewardsEarned, 0x81u);
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0x4000u);
    EXPECT_EQ(SETTINGS_block.bonusStadiums, 0x12);
    EXPECT_EQ(SETTINGS_block.extraTeams, 0x3);
}

TEST_F(SaveFiles, OnlySeasonPlayoffAndSelectionSavesKeepACopyOfTheHeldGame) {
    for (int32_t kind : kGameKinds) {
        SCOPED_TRACE(kind);
        // The area is emptied first, so that a valid copy afterwards can only come from the write
        // that follows.
        SAVE_ZeroSnapshotArea();
        // The inning depends on the kind, 3 for kind 0 up to 9 for kind 6, so a snapshot left over
        // from another round would be noticed.
        SAVE_SetHeldGame(heldSnapshot(uint8_t(3 + kind)));
        ASSERT_EQ(SAVE_WriteSlot(kind, 0, "Held"), SAVE_OK);
        const bool keeps =
            kind == SAVE_KIND_SEASON || kind == SAVE_KIND_PLAYOFFS || kind == SAVE_KIND_SELECTION;
        EXPECT_EQ(SAVE_SnapshotAreaValid(), keeps);
        SAVE_SetHeldGame(nullptr);
        // Held game and copy are both cleared, which leaves the file as the only source for what
        // the load brings back.
        SAVE_ZeroSnapshotArea();
        match[MATCH_INNING] = 1;
        ASSERT_EQ(SAVE_LoadSlot(kind, 0), SAVE_OK);
        ASSERT_TRUE(SAVE_HasHeldGame());
        EXPECT_EQ(SAVE_GetHeldGame()->match[MATCH_INNING], 3 + kind);
        EXPECT_EQ(SAVE_SnapshotAreaValid(), keeps);
        // Tournament saves are left out, since they bring back the match block itself, as the next
        // test shows.
        if (kind != SAVE_KIND_TOURNAMENT) {
            EXPECT_EQ(match[MATCH_INNING], 3 + kind) << "scoreboard";
        }
        // Putting the held game back to its loaded state, or dropping it without a copy.
        SAVE_GetHeldGame()->match[MATCH_INNING] = 99;
        // The 99 written above stands for play that went on after the load. With a copy, the
        // restore undoes it, and without one the held game is dropped.
        SAVE_RestoreHeldReplay();
        if (keeps) {
            EXPECT_EQ(SAVE_GetHeldGame()->match[MATCH_INNING], 3 + kind);
        } else {
            EXPECT_FALSE(SAVE_HasHeldGame());
        }
        SAVE_SetHeldGame(nullptr);
    }
}

TEST_F(SaveFiles, TournamentSaveCarriesTheRecordAndTheMatchBlock) {
    uint8_t record[MATCH_CONTEST_RECORD_SIZE];
    for (size_t i = 0; i < sizeof record; ++i) record[i] = uint8_t(i + 3);
    // No check function is bound here, so a record filled with a plain byte pattern is accepted.
    SAVE_BindTournamentRecord(record);
    match[0x18300] = 0x5A;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_TOURNAMENT, 0, "Derby"), SAVE_OK);
    uint8_t saved[MATCH_CONTEST_RECORD_SIZE];
    std::memcpy(saved, record, sizeof record);
    // Both the record and the match byte are wiped before the load, so they can only come back
    // from the file.
    std::memset(record, 0, sizeof record);
    match[0x18300] = 0;
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_TOURNAMENT, 0), SAVE_OK);
    EXPECT_EQ(std::memcmp(record, saved, sizeof record), 0);
    EXPECT_EQ(match[0x18300], 0x5A);
}

TEST_F(SaveFiles, NumbersStartAtOneSkipTakenOnesAndWrap) {
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "One"), SAVE_OK);
    EXPECT_EQ(entry(SAVE_KIND_EXHIBITION, 0).number, 1u);

    // An entry whose file went away outside the program gets a new number.
    ASSERT_EQ(::unlink(slotFile(SAVE_KIND_EXHIBITION, 1).c_str()), 0);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "One again"), SAVE_OK);
    // The slot still carried number 1, but its file was gone, so the counter moved on and did not
    // use 1 again.
    EXPECT_EQ(entry(SAVE_KIND_EXHIBITION, 0).number, 2u);

    // Near the end of the numbers: 99,999 is given out, then the counter starts again and
    // passes 1 (a stray file) and 2 (an entry's).
    SaveIndex index{};
    // The counter holds the last number given out, so 99998 makes 99999 the next one.
    index.next = 99998;
    index.entries[0] = {"Kept", 2, 0, 5};
    writeFile(dir.file("EXHIB.DIR"),
              Bytes(reinterpret_cast<uint8_t*>(&index), reinterpret_cast<uint8_t*>(&index) + sizeof index));
    writeFile(slotFile(SAVE_KIND_EXHIBITION, 1), Bytes{1});
    const Bytes stray = readFile(slotFile(SAVE_KIND_EXHIBITION, 1));
    SaveIndexEntry list[SAVE_SLOTS];
    // Reading the index first takes in the directory file written just above.
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_EXHIBITION, list, SAVE_SLOTS), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 1, "Last"), SAVE_OK);
    // After 99999 the search starts at 1, finds a file there, finds 2 in the list, and settles on
    // 3.
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 2, "Wrapped"), SAVE_OK);
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_EXHIBITION, list, SAVE_SLOTS), SAVE_OK);
    // The list is sorted by number, so the save that got 3 comes before the one with 99999,
    // although it was written later.
    EXPECT_EQ(list[0].number, 2u);
    EXPECT_EQ(list[1].number, 3u);
    EXPECT_STREQ(list[1].name, "Wrapped");
    EXPECT_EQ(list[2].number, 99999u);
    EXPECT_EQ(readFile(slotFile(SAVE_KIND_EXHIBITION, 1)), stray);
}

TEST_F(SaveFiles, DirectoryFilesOfTheWrongLengthOrRangeAreRefused) {
    SaveIndexEntry list[SAVE_SLOTS];
    // One byte short of the 1764 that a directory file must have.
    writeFile(dir.file("SEASON.DIR"), Bytes(1763, 0));
    EXPECT_EQ(SAVE_ReadIndex(SAVE_KIND_SEASON, list, SAVE_SLOTS), SAVE_READ_FAILED);
    SaveIndex index{};
    // File names carry five digits, so 100000 is the first number that does not fit.
    index.entries[4].number = 100000;
    writeFile(dir.file("SEASON.DIR"),
              Bytes(reinterpret_cast<uint8_t*>(&index), reinterpret_cast<uint8_t*>(&index) + sizeof index));
    EXPECT_EQ(SAVE_ReadIndex(SAVE_KIND_SEASON, list, SAVE_SLOTS), SAVE_READ_FAILED);
    // Writing is refused too: with an unreadable directory there is no telling which numbers and
    // slots are taken.
    EXPECT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "x"), SAVE_READ_FAILED);
    // A null list with room for 0 entries still checks the directory file and reports the result.
    EXPECT_EQ(SAVE_ReadIndex(SAVE_KIND_SEASON, nullptr, 0), SAVE_READ_FAILED);
    // A name that fills its field is cut so that it stays terminated.
    index = SaveIndex{};
    std::memset(index.entries[0].name, 'A', 32);
    index.entries[0].number = 4;
    writeFile(dir.file("SEASON.DIR"),
              Bytes(reinterpret_cast<uint8_t*>(&index), reinterpret_cast<uint8_t*>(&index) + sizeof index));
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_SEASON, list, SAVE_SLOTS), SAVE_OK);
    // All 32 bytes were filled, so the last one is given up for the terminator.
    EXPECT_EQ(std::strlen(list[0].name), 31u);
}

// A typed name is a label only: the chart file takes the prefix and number.
TEST_F(SaveFiles, ChartFileFollowsTheFileNumberNotTheName) {
    // The name looks like a path on purpose. It must be stored as typed and play no part in any
    // file name.
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "../../etc/passwd"), SAVE_OK);
    ASSERT_TRUE(dir.write("EXH00001.cdg", std::string("chart of game one")));
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_EXHIBITION, 0), SAVE_OK);
    // Loading the game copies its chart, EXH00001.cdg, to the working name temp.cdu.
    const Bytes chart = dir.read("temp.cdu");
    EXPECT_EQ(std::string(chart.begin(), chart.end()), "chart of game one");
    EXPECT_STREQ(entry(SAVE_KIND_EXHIBITION, 0).name, "../../etc/passwd");
    char path[4096];
    ASSERT_EQ(SAVE_ChartPath(SAVE_KIND_SELECTION, path, sizeof path, 7), 1);
    // The last argument is the file number. Selection charts have an extension of their own, and
    // tournaments have no chart, which the 0 below reports.
    EXPECT_EQ(std::string(path), dir.file("WOR00007.cdw"));
    EXPECT_EQ(SAVE_ChartPath(SAVE_KIND_TOURNAMENT, path, sizeof path, 7), 0);
}

TEST_F(SaveFiles, CombinedListPutsRostersFirstWithoutGaps) {
    // The slots are far apart on purpose, since the combined list must close the gaps between
    // them.
    ASSERT_EQ(SAVE_WriteRosterSlot(5, "Roster A"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 7, "Exhibition A"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 2, "Exhibition B"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 30, "Playoff A"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_TOURNAMENT, 0, "Derby A"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SELECTION, 0, "Not listed"), SAVE_OK);
    std::vector<SaveIndexEntry> list(200);
    ASSERT_EQ(SAVE_ListAllSaves(list.data(), 200), SAVE_OK);
    const struct {
        const char* name;
        uint32_t kind;
    } expected[] = {
        {"Roster A", 4}, {"Exhibition A", 0}, {"Exhibition B", 0}, {"Playoff A", 2}, {"Derby A", 3}};
    // Rosters come first, then exhibition, playoff and tournament saves. Exhibition A was saved
    // before B and has the lower number, so it leads, although it was written to a higher slot.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(list[i].name, expected[i].name);
        EXPECT_EQ(list[i].kind, expected[i].kind);
    }
    EXPECT_EQ(list[5].name[0], '\0');
    EXPECT_EQ(SAVE_CountEntries(list.data()), 5);
    // A caller's short list is filled and nothing beyond it.
    std::vector<SaveIndexEntry> room(4);
    // The fourth entry is a marker behind the three that the call is told about.
    room[3].number = 0xABCD;
    ASSERT_EQ(SAVE_ListAllSaves(room.data(), 3), SAVE_OK);
    EXPECT_STREQ(room[2].name, "Exhibition B");
    EXPECT_EQ(room[3].number, 0xABCDu);
}

TEST_F(SaveFiles, RosterFilesCarryExactlyTheirRegions) {
    // The first four fields belong to the roster regions and the budget does not, which the checks
    // after the load rely on.
    db().rosters[3][2] = 400;
    db().createdIds[0] = 826;
    db().freeAgentIds[0] = 12;
    db().lineup[5][1] = 7;
    db().budget[0] = 5555;
    ASSERT_EQ(SAVE_WriteRosterSlot(0, "Rosters"), SAVE_OK);
    const Bytes file = readFile(slotFile(SAVE_KIND_ROSTERS, 1));
    // 51404 bytes of content and a checksum of four bytes.
    ASSERT_EQ(file.size(), 51408u);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data()), "CV2001 ROSTER");
    int32_t sum;
    std::memcpy(&sum, file.data() + 51404, 4);
    EXPECT_EQ(sum, SAVE_Checksum(file.data(), 51404));
    EXPECT_TRUE(SAVE_RosterSlotValid(0));
    EXPECT_FALSE(SAVE_RosterSlotValid(1));

    db().rosters[3][2] = 401;
    db().createdIds[0] = -1;
    db().freeAgentIds[0] = 13;
    db().lineup[5][1] = 1;
    db().budget[0] = 1;
    // LoadRosters takes the file number, here 1, while RosterSlotValid and the other roster calls
    // take the slot, here 0.
    ASSERT_EQ(SAVE_LoadRosters(SAVE_KIND_ROSTERS, 1), SAVE_OK);
    EXPECT_EQ(db().rosters[3][2], 400);
    EXPECT_EQ(db().createdIds[0], 826);
    EXPECT_EQ(db().freeAgentIds[0], 12);
    EXPECT_EQ(db().lineup[5][1], 7);
    EXPECT_EQ(db().budget[0], 1) << "outside the regions";

    // The same regions from a save game.
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Season"), SAVE_OK);
    // Only the roster entry is changed, and the season save must supply 400 again through the same
    // regions.
    db().rosters[3][2] = 5;
    ASSERT_EQ(SAVE_LoadRosters(SAVE_KIND_SEASON, 1), SAVE_OK);
    EXPECT_EQ(db().rosters[3][2], 400);
    // No playoff save was written, so there is no file with number 1 of that kind.
    EXPECT_EQ(SAVE_LoadRosters(SAVE_KIND_PLAYOFFS, 1), SAVE_MISSING);

    // Damage and foreign ids are refused with the league unchanged.
    const Digests live = blocks();
    Bytes bad = file;
    bad[3000] ^= 4;
    writeFile(slotFile(SAVE_KIND_ROSTERS, 1), bad);
    EXPECT_EQ(SAVE_LoadRosters(SAVE_KIND_ROSTERS, 1), SAVE_BAD_FILE);
    bad = file;
    // Low byte first, 0x52 and 0x03 make 0x0352 = 850. The checksum is then made right, so only
    // the check of the ids can refuse the file.
    bad[20] = 0x52, bad[21] = 0x03;  // player 850
    sum = SAVE_Checksum(bad.data(), 51404);
    std::memcpy(bad.data() + 51404, &sum, 4);
    writeFile(slotFile(SAVE_KIND_ROSTERS, 1), bad);
    EXPECT_EQ(SAVE_LoadRosters(SAVE_KIND_ROSTERS, 1), SAVE_BAD_FILE);
    writeFile(slotFile(SAVE_KIND_ROSTERS, 1), Bytes(file.begin(), file.end() - 4));
    EXPECT_EQ(SAVE_LoadRosters(SAVE_KIND_ROSTERS, 1), SAVE_BAD_FILE);
    // The slot still has its entry, but validity depends on the file, which is now four bytes
    // short.
    EXPECT_FALSE(SAVE_RosterSlotValid(0));
    EXPECT_EQ(blocks(), live);

    ASSERT_EQ(SAVE_RenameRosterSlot(0, "Renamed"), SAVE_OK);
    SaveIndexEntry list[SAVE_SLOTS];
    ASSERT_EQ(SAVE_ReadRosterIndex(list, SAVE_SLOTS), SAVE_OK);
    EXPECT_STREQ(list[0].name, "Renamed");
    EXPECT_EQ(list[0].kind, 4u);
    ASSERT_EQ(SAVE_DeleteRosterSlot(0), SAVE_OK);
    EXPECT_EQ(SAVEDISK_Size(slotFile(SAVE_KIND_ROSTERS, 1).c_str()), -1);
    EXPECT_EQ(SAVE_WriteRosterSlot(40, "x"), SAVE_BAD_SLOT);
}

TEST_F(SaveFiles, ReplaysAreStoredPackedAndComeBackWhole) {
    // The buffers are static because the hooks below are lambdas without captures.
    static Bytes header(REPLAY_HEADER_SIZE);
    static Bytes frames(100000);
    for (size_t i = 0; i < header.size(); ++i) header[i] = uint8_t(i);
    // The frame bytes follow a regular pattern, so the packed file can be expected to come out
    // smaller, as checked below.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8_t((i / 652) ^ (i % 13));
    SNAPSHOT_Hooks hooks{};
    hooks.replayHeader = [] { return static_cast<const uint8_t*>(header.data()); };
    hooks.replayFrames = [](int32_t* n) {
        *n = int32_t(frames.size());
        return static_cast<const uint8_t*>(frames.data());
    };
    SNAPSHOT_SetHooks(&hooks);
    ASSERT_EQ(SAVE_WriteReplaySlot(4, "Walk-off"), SAVE_OK);
    // Replay slot 4 is stored under number 5. In this kind the number follows the slot, whereas a
    // first game save gets number 1 in any slot.
    const Bytes file = readFile(slotFile(SAVE_KIND_REPLAY, 5, ".SRP"));
    // The check answers the unpacked length: a head of 115136 bytes and then the frames, 215136 in
    // all.
    EXPECT_EQ(PAIRPACK_CheckStream(file.data(), int32_t(file.size())), 115136 + 100000);
    EXPECT_LT(file.size(), size_t(115136 + 100000));
    SaveIndexEntry list[SAVE_SLOTS];
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_REPLAY, list, SAVE_SLOTS), SAVE_OK);
    EXPECT_STREQ(list[4].name, "Walk-off") << "replay slots keep their order";

    ASSERT_EQ(SAVE_LoadReplaySlot(4), SAVE_OK);
    const ReplayImage* image = SAVE_GetLoadedReplay();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(SAVE_GetLoadedReplayLength(), 115136 + 100000);
    EXPECT_EQ(image->version, 0x201u);
    // The comparison stops at the ring word, because the save sets that word and the length to
    // values of its own: 0 and the 100000 bytes of frames.
    EXPECT_EQ(std::memcmp(image->header, header.data(), REPLAY_HEADER_RING), 0);
    uint32_t ring, length;
    std::memcpy(&ring, image->header + REPLAY_HEADER_RING, 4);
    std::memcpy(&length, image->header + REPLAY_HEADER_LENGTH, 4);
    EXPECT_EQ(ring, 0u);
    EXPECT_EQ(length, 100000u);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(image) + 115136, frames.data(), frames.size()), 0);
    SAVE_FreeLoadedReplay();
    EXPECT_EQ(SAVE_GetLoadedReplay(), nullptr);
}

TEST_F(SaveFiles, ReplayFilesWithUntrustworthySizesAreRefused) {
    // No replay hooks are set, so this replay has no frames and unpacks to the bare head of 115136
    // bytes.
    ASSERT_EQ(SAVE_WriteReplaySlot(0, "Replay"), SAVE_OK);
    const std::string path = slotFile(SAVE_KIND_REPLAY, 1, ".SRP");
    const Bytes good = readFile(path);
    auto repack = [](Bytes image) {
        // The buffer is sized for the largest result the packer can give, then cut to the length
        // it really wrote.
        Bytes out(size_t(PAIRPACK_PackedBound(int32_t(image.size()))));
        out.resize(size_t(PAIRPACK_Pack(image.data(), int32_t(image.size()), out.data(), nullptr)));
        return out;
    };
    Bytes image(115136);
    const int32_t n = PAIRPACK_Unpack(good.data(), int32_t(good.size()), image.data());
    ASSERT_EQ(n, 115136);

    Bytes trailing = good;
    trailing.push_back(0);
    Bytes lengthWord = image;
    // The 4 skips the version word that stands in front of the header.
    lengthWord[4 + REPLAY_HEADER_LENGTH] = 8;  // claims 8 bytes of frames it does not have
    Bytes shortImage(image.begin(), image.end() - 1);
    Bytes version = image;
    // Changing the low byte turns version 0x201 into 0x202.
    version[0] = 0x02;
    const struct {
        Bytes file;
        int32_t code;
    } cases[] = {
        {trailing, SAVE_READ_FAILED},        {Bytes(good.begin(), good.end() - 2), SAVE_READ_FAILED},
        {repack(lengthWord), SAVE_BAD_FILE}, {repack(shortImage), SAVE_BAD_FILE},
        {repack(version), SAVE_BAD_VERSION}, {Bytes{}, SAVE_READ_FAILED},
    };
    for (const auto& c : cases) {
        // Streams with bytes too many or too few fail while being read. Images that unpack well
        // but contradict themselves are called bad files, and each refusal must leave no replay
        // loaded.
        writeFile(path, c.file);
        EXPECT_EQ(SAVE_LoadReplaySlot(0), c.code);
        EXPECT_EQ(SAVE_GetLoadedReplay(), nullptr);
    }
    // A stream that declares less than the image's head is refused before anything is
    // allocated for it.
    Bytes small{0x46, 0xFB, 0x01, 0x00, 0x01, 0xFF, 0x00, 0xFF, 0x00};
    writeFile(path, small);
    EXPECT_EQ(SAVE_LoadReplaySlot(0), SAVE_BAD_FILE);
}

TEST_F(SaveFiles, FailedIndexWriteKeepsTheSlotAsItWas) {
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 0, "Before"), SAVE_OK);
    // A folder where the directory file should go: the index cannot be replaced.
    SaveIndexEntry list[SAVE_SLOTS];
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_PLAYOFFS, list, SAVE_SLOTS), SAVE_OK);
    // The directory file is moved away and a folder takes its name. The file put inside keeps the
    // folder from being replaced by a rename.
    ASSERT_EQ(::rename(dir.file("PLAYOFF.DIR").c_str(), dir.file("saved.dir").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("PLAYOFF.DIR").c_str(), 0700), 0);
    ASSERT_TRUE(dir.write("PLAYOFF.DIR/keep", std::string("x")));
    EXPECT_EQ(SAVE_RenameSlot(SAVE_KIND_PLAYOFFS, 0, "After"), SAVE_WRITE_FAILED);
    // The whole save must fail when its entry cannot be recorded, or the list and the files would
    // no longer agree.
    EXPECT_EQ(SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 0, "After"), SAVE_WRITE_FAILED);
    EXPECT_EQ(SAVE_DeleteSlot(SAVE_KIND_PLAYOFFS, 1), SAVE_WRITE_FAILED);
    EXPECT_EQ(SAVE_SlotExists(SAVE_KIND_PLAYOFFS, 0), 1) << "the slot still names its file";
    // The file from the first save must still be there and load, even after the failed attempt to
    // overwrite it.
    EXPECT_EQ(SAVE_LoadSlot(SAVE_KIND_PLAYOFFS, 0), SAVE_OK);
}

// The process dies after the new file is flushed and before it replaces the old one.
TEST_F(SaveFiles, ProcessKilledBeforeTheRenameLeavesTheOldSaveLoadable) {
    db().rosters[0][1] = 111;
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Old"), SAVE_OK);
    const Digests old = blocks();
    const Bytes oldFile = readFile(slotFile(SAVE_KIND_SEASON, 1));
    // The child works on its own copy of memory, so the 222 it sets never reaches the parent's
    // league. Only the files are shared.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db().rosters[0][1] = 222;
        // SIGKILL cannot be caught, so the child stops between flushing the new file and renaming
        // it, with no chance to tidy up.
        SAVEDISK_SetBeforeRenameHook([] { ::raise(SIGKILL); });
        SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "New");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by signal proves that the hook was reached. A child that missed it would leave through
    // _exit with status 0.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(readFile(slotFile(SAVE_KIND_SEASON, 1)), oldFile);
    // The parent's league is changed as well, so that the digest check shows a real load of the
    // old file.
    db().rosters[0][1] = 5;
    ASSERT_EQ(SAVE_ReadIndex(SAVE_KIND_SEASON, nullptr, 0), SAVE_OK);
    ASSERT_EQ(SAVE_LoadSlot(SAVE_KIND_SEASON, 0), SAVE_OK);
    EXPECT_EQ(blocks(), old);
    EXPECT_STREQ(entry(SAVE_KIND_SEASON, 0).name, "Old");
}

TEST_F(SaveFiles, InitCreatesTheFoldersForTheOwnerOnly) {
    const std::string save = dir.file("Data"), replay = dir.file("Replays");
    SAVE_SetFolders(save.c_str(), replay.c_str());
    EXPECT_TRUE(SAVEDISK_MakeFolder(save.c_str()));
    EXPECT_TRUE(SAVEDISK_MakeFolder(replay.c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(save.c_str(), &st), 0);
    // The mask strips the file type from the mode, leaving the permission bits: read, write and
    // search for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(SAVE_WriteSlot(SAVE_KIND_EXHIBITION, 0, "Mode"), SAVE_OK);
    ASSERT_EQ(::stat((save + "/EXH00001.SAV").c_str(), &st), 0);
    // Files get read and write for the owner only, whereas the folder above also needs the search
    // bit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(SAVE_EnoughDiskSpace());
}

}  // namespace
