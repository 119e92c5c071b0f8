/*
 * Builds match snapshots and replay images in memory, spoils or edits them, restores them and
 * compares the live state with what a restore should leave. The fixture binds a byte vector as the
 * live match block and an array as the HUD block, and installs hooks that count calls or record
 * arguments in static members. A test edits the live blocks, calls build(), changes either side
 * and restores. Binding has to come before building or restoring, and the bindings are dropped
 * before the memory behind them goes.
 */
#include "game/league/snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/league/league.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kNoSide = 2;

// Copies four bytes in the machine's own byte order; memcpy lets the offset be unaligned, where a
// cast and a load would not be portable.
uint32_t word(const uint8_t* block, int32_t offset) {
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}
void put(uint8_t* block, int32_t offset, uint32_t v) { std::memcpy(block + offset, &v, 4); }

// Gives the byte offset of figure n in a match block, which holds the figures in three arrays with
// different strides. Indices 0 to 19 fall in the first, 20 to 23 in the second and the rest in the
// third, so figure(21) is MATCH_UMPIRE_FIGURES + MATCH_UMPIRE_SIZE. The loops below run n up to
// 25; there is no upper bound check.
int32_t figure(int n) {
    if (n < 20) return MATCH_ACTORS + MATCH_ACTOR_SIZE * n;
    if (n < 24) return MATCH_UMPIRE_FIGURES + MATCH_UMPIRE_SIZE * (n - 20);
    return MATCH_FURTHER_FIGURES + MATCH_FURTHER_SIZE * (n - 24);
}

// Lambdas without captures can become plain function pointers but cannot reach a fixture object,
// so what the hooks write is static. Static members outlive a test, which is why SetUp resets
// them.
struct Snapshot : ::testing::Test {
    Bytes match = Bytes(MATCH_STATE_SIZE);
    uint8_t hud[SNAPSHOT_HUD_SIZE] = {};
    // Copied when the fixture is constructed, before a test or a restore can write the global
    // settings; TearDown puts it back.
    GameSettings savedSettings = SETTINGS_block;
    static inline int matchChecks = 0;
    static inline int rebinds = 0;
    static inline int deviceReads = 0;
    static inline bool refuse = false;
    static inline uint8_t* givenHeader = nullptr;
    static inline uint8_t* givenRing = nullptr;
    static inline int32_t givenLength = -1;

    void SetUp() override {
        test_heap_up();
        LEAGUE_BindMatchState(match.data());
        SNAPSHOT_BindHudBlock(hud);
        matchChecks = rebinds = deviceReads = 0;
        refuse = false;
        givenHeader = givenRing = nullptr;
        givenLength = -1;
        // Static, so the address handed to SNAPSHOT_SetHooks stays valid after SetUp returns.
        static const SNAPSHOT_Hooks hooks = {
            [](const uint8_t*) { return ++matchChecks, refuse ? 0 : 1; },
            [] { ++rebinds; },
            [] { ++deviceReads; },
            nullptr,
            nullptr,
            [](uint8_t* h, uint8_t* r, int32_t n) { givenHeader = h, givenRing = r, givenLength = n; },
            nullptr,
            nullptr,
            nullptr,
        };
        SNAPSHOT_SetHooks(&hooks);
        // Sets bytes 0, 251, 502 and so on to 1 and the rest to 0. As 251 is not a multiple of
        // four, the ones fall at different positions within a word, which helps a whole-block
        // comparison notice bytes that were moved or dropped.
        for (size_t i = 0; i < match.size(); ++i) match[i] = uint8_t(i % 251 == 0 ? 1 : 0);
        // A restore refuses a team number of LEAGUE_TEAMS and a pad side of 3, so these bytes get
        // valid values on top of the pattern. Slot 0 plays for side 0 and the other seven slots
        // for no side.
        match[MATCH_SIDE_TEAMS] = 3;
        match[MATCH_SIDE_TEAMS + 1] = 17;
        for (int slot = 0; slot < 8; ++slot) match[MATCH_PAD_SIDES + slot] = kNoSide;
        match[MATCH_PAD_SIDES] = 0;
    }
    // The vector and the HUD array die with the fixture right after this, so the bindings must be
    // gone first.
    void TearDown() override {
        SNAPSHOT_SetHooks(nullptr);
        SNAPSHOT_BindHudBlock(nullptr);
        LEAGUE_BindMatchState(nullptr);
        SETTINGS_block = savedSettings;
    }
    std::unique_ptr<MatchSnapshot> build() {
        auto s = std::make_unique<MatchSnapshot>();
        SNAPSHOT_Build("etk", s.get());
        return s;
    }
};

TEST_F(Snapshot, BuildsWithZeroBasesAndWordEightCleared) {
    // A nonzero live value, so that the zero found in the snapshot proves the word was cleared.
    // The block comparison below starts at 12, just past it.
    put(match.data(), 8, 77);
    hud[5] = 9;
    SETTINGS_block.innings = 5;
    const auto s = build();
    EXPECT_EQ(s->magic, SNAPSHOT_MAGIC);
    EXPECT_STREQ(s->name, "etk");
    EXPECT_EQ(s->dataBase, 0u);
    EXPECT_EQ(s->codeBase, 0u);
    EXPECT_EQ(word(s->match, 8), 0u);
    EXPECT_EQ(std::memcmp(s->match + 12, match.data() + 12, match.size() - 12), 0);
    EXPECT_EQ(s->settings.innings, 5);
    EXPECT_EQ(s->hud[5], 9);
}

// Restoring in the run that built it changes only what a restore always sets.
TEST_F(Snapshot, RestoreInTheSameRunKeepsTheBlock) {
    for (int n = 0; n < 20; ++n) {
        // Bit 8 says whether the figure is in the second ten, and the number n % 10 + 3 starts at
        // bit 3. For n = 12 that is 1 << 8 | 5 << 3 = 296. The record word is zeroed so that the
        // restore has to work it out from these flags.
        const uint32_t flags = uint32_t((n >= 10 ? 1 : 0) << 8 | (n % 10 + 3) << 3);
        put(match.data() + figure(n), MATCH_ACTOR_FLAGS, flags);
        put(match.data() + figure(n), MATCH_ACTOR_RECORD, 0);
    }
    const auto s = build();
    // The expected block starts from the snapshot's copy, then takes word 8 from the live block,
    // because the snapshot holds zero there and a restore leaves the live word alone.
    Bytes expected(s->match, s->match + MATCH_STATE_SIZE);
    put(expected.data(), 8, word(match.data(), 8));
    for (int n = 0; n < 26; ++n) {
        uint8_t* head = expected.data() + figure(n);
        put(head, 168, 1);
        put(head, 124, 0xFFFFFFFFu);
        put(head, 128, 0xFFFFFFFFu);
        if (n < 20) {
            // OR keeps the other flag bits, so the test also fails if the restore overwrites the
            // word instead of adding bit 21.
            put(head, MATCH_ACTOR_FLAGS2, word(head, MATCH_ACTOR_FLAGS2) | 1u << 21);
            // One-based record number with 25 records to a side: n = 12 gives 25 + 2 + 3 + 1 = 31,
            // and n = 0 gives 4.
            put(head, MATCH_ACTOR_RECORD, uint32_t(25 * (n >= 10) + n % 10 + 3 + 1));
        }
    }
    expected[MATCH_RUN_BYTE] = 1;
    ASSERT_EQ(SNAPSHOT_Restore(s.get()), 1);
    // Comparing the whole block means a write anywhere else in it fails the test too.
    EXPECT_EQ(match, expected);
    EXPECT_EQ(rebinds, 1);
    EXPECT_EQ(deviceReads, 1);
}

TEST_F(Snapshot, RestoreTakesTheLiveFigureBuffersAndClearsNetworkAndPause) {
    auto s = build();
    for (int n = 0; n < 26; ++n) {
        // Saved and live words differ on purpose, 1000 + n against 2, so that reading 2 afterwards
        // shows the live word won. The words at 192 get a different value per figure, which would
        // also expose a swap between figures.
        put(s->match + figure(n), 132, 1000 + n);
        put(match.data() + figure(n), 132, 2);
        put(match.data() + figure(n), 192, uint32_t(n + 1));
    }
    s->match[MATCH_NETWORK_GAME] = 1;
    s->settings.netGame = 1;
    s->match[MATCH_PAUSED] = 1;
    put(s->match, 4, 0x1234);
    // Bytes 2 and 3 should come from the snapshot. Byte 4 differs between the snapshot (0x33) and
    // the live block (0x44) to show where the copying stops.
    s->hud[2] = 0x11, s->hud[3] = 0x22, s->hud[4] = 0x33;
    hud[4] = 0x44;
    put(match.data(), 8, 55);
    ASSERT_EQ(SNAPSHOT_Restore(s.get()), 1);
    for (int n = 0; n < 26; ++n) {
        EXPECT_EQ(word(match.data() + figure(n), 132), 2u);
        EXPECT_EQ(word(match.data() + figure(n), 192), uint32_t(n + 1));
    }
    EXPECT_EQ(match[MATCH_NETWORK_GAME], 0);
    EXPECT_EQ(SETTINGS_block.netGame, 0);
    EXPECT_EQ(match[MATCH_PAUSED], 0);
    EXPECT_EQ(word(match.data(), 4), 0u);
    EXPECT_EQ(word(match.data(), 8), 55u) << "the live replay header stays";
    EXPECT_EQ(hud[2], 0x11);
    EXPECT_EQ(hud[3], 0x22);
    EXPECT_EQ(hud[4], 0x44) << "only word 2 of the HUD comes back";
}

// With no joysticks only the keyboard and mouse slots can be used.
TEST_F(Snapshot, SidesOfMissingControllersGoToTheKeyboardSlot) {
    // In the first row, side 1 sits on slot 3, which has no device, so it moves to the free slot
    // 0. In the second, slot 0 already plays for side 0, so side 1 is dropped. In the third, slot
    // 1 is usable and keeps its side while side 0 moves from slot 2 to slot 0.
    const struct {
        uint8_t sides[8];
        uint8_t expected[8];
    } cases[] = {
        {{2, 2, 2, 1, 2, 2, 2, 2}, {1, 2, 2, 2, 2, 2, 2, 2}},
        {{0, 2, 2, 1, 2, 2, 2, 2}, {0, 2, 2, 2, 2, 2, 2, 2}},
        {{2, 1, 0, 2, 2, 2, 2, 2}, {0, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        auto s = build();
        std::memcpy(s->match + MATCH_PAD_SIDES, c.sides, 8);
        ASSERT_EQ(SNAPSHOT_Restore(s.get()), 1);
        EXPECT_EQ(Bytes(match.begin() + MATCH_PAD_SIDES, match.begin() + MATCH_PAD_SIDES + 8),
                  Bytes(c.expected, c.expected + 8));
    }
}

TEST_F(Snapshot, RefusedSnapshotsChangeNothing) {
    const auto good = build();
    const Bytes before = match;
    SETTINGS_block.innings = 3;
    // A row damages one thing in a fresh copy of a good snapshot, so a refusal can be put down to
    // that one check. The values sit just past the limit where there is one: LEAGUE_TEAMS as a
    // team, 26 as a roster count, 3 as a side. The handles row leaves the copy intact and makes
    // the hook refuse.
    const struct {
        const char* what;
        void (*spoil)(MatchSnapshot&);
    } cases[] = {
        {"magic", [](MatchSnapshot& s) { s.magic = 0xDEAFBABF; }},
        {"data base", [](MatchSnapshot& s) { s.dataBase = 0x10000; }},
        {"code base", [](MatchSnapshot& s) { s.codeBase = 1; }},
        {"team", [](MatchSnapshot& s) { s.match[MATCH_SIDE_TEAMS + 1] = LEAGUE_TEAMS; }},
        {"roster count", [](MatchSnapshot& s) { s.match[MATCH_ROSTER_COUNTS] = 26; }},
        {"pad side", [](MatchSnapshot& s) { s.match[MATCH_PAD_SIDES + 4] = 3; }},
        {"handles", [](MatchSnapshot&) { refuse = true; }},
        {"carried length",
         [](MatchSnapshot& s) {
             uint8_t* area = reinterpret_cast<uint8_t*>(&s) + SNAPSHOT_CARRIED_AT;
             put(area, 0, SNAPSHOT_CARRIED_TAG);
             // One byte more than the room, so the length has to be checked before the carried
             // bytes are read.
             put(area, 4, SNAPSHOT_CARRIED_ROOM + 1);
         }},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<MatchSnapshot>(*good);
        // The copy says 9 innings and the live settings 3, so a restore that wrote the settings
        // before refusing would be noticed.
        s->settings.innings = 9;
        // Must come before spoil, because the handles row sets the flag again.
        refuse = false;
        c.spoil(*s);
        EXPECT_EQ(SNAPSHOT_Restore(s.get()), 0) << c.what;
        EXPECT_EQ(match, before) << c.what;
        EXPECT_EQ(SETTINGS_block.innings, 3) << c.what;
    }
    EXPECT_EQ(SNAPSHOT_Restore(nullptr), 0);
    EXPECT_GT(matchChecks, 0);
}

// The match's state from outside its block rides in spare bytes of the settings copy; the
// live settings never hold it, and a snapshot without it (an older one) restores as before.
TEST_F(Snapshot, CarriedStateTravelsInTheSettingsCopyAndIsCheckedBeforeItIsTaken) {
    static Bytes taken;
    // The last three entries write, check and take the carried state. The writer returns the
    // length it used, or 0 if the room is too small. The literal is the byte 1 followed by four
    // letters, five bytes without its terminator, and the checker accepts just that size and first
    // byte.
    static const SNAPSHOT_Hooks hooks = {
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        [](uint8_t* out, int32_t room) { return room >= 5 ? (std::memcpy(out, "\1abcd", 5), 5) : 0; },
        [](const uint8_t* in, int32_t size) { return size == 5 && in[0] == 1 ? 1 : 0; },
        [](const uint8_t* in, int32_t size) { return taken.assign(in, in + size), 1; },
    };
    SNAPSHOT_SetHooks(&hooks);
    const auto s = build();
    // The area holds a tag at 0, a length at 4 and the carried bytes from 8.
    const uint8_t* area = reinterpret_cast<const uint8_t*>(s.get()) + SNAPSHOT_CARRIED_AT;
    EXPECT_EQ(word(area, 0), SNAPSHOT_CARRIED_TAG);
    EXPECT_EQ(word(area, 4), 5u);
    EXPECT_EQ(std::memcmp(area + 8, "\1abcd", 5), 0);
    const Bytes zeros(sizeof SETTINGS_block.reserved561);
    auto spare = [] { return Bytes(SETTINGS_block.reserved561, std::end(SETTINGS_block.reserved561)); };
    EXPECT_EQ(spare(), zeros) << "the live settings keep their spare bytes zero";

    taken.clear();
    ASSERT_EQ(SNAPSHOT_Restore(s.get()), 1);
    EXPECT_EQ(taken, Bytes({1, 'a', 'b', 'c', 'd'}));
    EXPECT_EQ(spare(), zeros);

    auto older = std::make_unique<MatchSnapshot>(*s);
    // 13 bytes cover the tag, the length and the five carried bytes. Without the tag the restore
    // succeeds and the taker is not called.
    std::memset(reinterpret_cast<uint8_t*>(older.get()) + SNAPSHOT_CARRIED_AT, 0, 13);
    taken.clear();
    EXPECT_EQ(SNAPSHOT_Restore(older.get()), 1);
    EXPECT_TRUE(taken.empty());

    auto foreign = std::make_unique<MatchSnapshot>(*s);
    // Changes the first carried byte from 1 to 2, which the checker above turns down; the restore
    // must then fail before the taker runs.
    reinterpret_cast<uint8_t*>(foreign.get())[SNAPSHOT_CARRIED_AT + 8] = 2;
    EXPECT_EQ(SNAPSHOT_Check(foreign.get()), 0) << "a carried state this program does not read";
    EXPECT_EQ(SNAPSHOT_Restore(foreign.get()), 0);
    EXPECT_TRUE(taken.empty());
}

TEST_F(Snapshot, ReplayImageHandsItsOwnFramesToTheReplayCode) {
    static Bytes header(REPLAY_HEADER_SIZE, 0xAB);
    static Bytes frames(3000);
    // The values wrap at 256, so frame 86 holds 258 - 256 = 2; frames copied from the wrong offset
    // would mostly not match.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8_t(i * 3);
    SNAPSHOT_Hooks hooks = {};
    hooks.replayHeader = [] { return static_cast<const uint8_t*>(header.data()); };
    hooks.replayFrames = [](int32_t* n) {
        *n = int32_t(frames.size());
        return static_cast<const uint8_t*>(frames.data());
    };
    hooks.setReplayBuffer = [](uint8_t* h, uint8_t* r, int32_t n) {
        givenHeader = h, givenRing = r, givenLength = n;
    };
    SNAPSHOT_SetHooks(&hooks);
    int32_t length = 0;
    ReplayImage* image = SNAPSHOT_BuildReplay("rp", &length);
    ASSERT_NE(image, nullptr);
    // The frames follow a fixed part of 115136 bytes, which makes 118136 in all.
    ASSERT_EQ(length, 115136 + 3000);
    // The source header is filled with 0xAB, so the zero here and the 3000 below were written by
    // the build, while byte 0 shows the rest was copied.
    EXPECT_EQ(word(image->header, REPLAY_HEADER_RING), 0u);
    EXPECT_EQ(word(image->header, REPLAY_HEADER_LENGTH), 3000u);
    EXPECT_EQ(image->header[0], 0xAB);
    EXPECT_EQ(image->snapshot.magic, SNAPSHOT_MAGIC);
    const uint8_t* ring = reinterpret_cast<uint8_t*>(image) + 115136;
    EXPECT_EQ(Bytes(ring, ring + 3000), frames);

    // The image length must equal the fixed part plus the frame count in the header. One byte
    // short of the total, one byte short of the fixed part, and a header saying 2999 are all
    // refused, and givenLength still at -1 shows that the first two handed over no buffer.
    EXPECT_EQ(SNAPSHOT_RestoreReplay(image, length - 1), 0);
    EXPECT_EQ(SNAPSHOT_RestoreReplay(image, 115135), 0);
    EXPECT_EQ(givenLength, -1);
    put(image->header, REPLAY_HEADER_LENGTH, 2999);
    EXPECT_EQ(SNAPSHOT_RestoreReplay(image, length), 0);
    put(image->header, REPLAY_HEADER_LENGTH, 3000);
    ASSERT_EQ(SNAPSHOT_RestoreReplay(image, length), 1);
    // The replay code gets pointers into the image itself, not copies, so the image has to stay
    // allocated while they are in use. The caller frees it, here after the last check.
    EXPECT_EQ(givenHeader, image->header);
    EXPECT_EQ(givenRing, ring);
    EXPECT_EQ(givenLength, 3000);
    MEM_free(image);
}

}  // namespace
