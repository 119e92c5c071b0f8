// The side exchange at the start of a network match: the checks a received part passes,
// the host's seven random words, and two processes over direct TCP/IP on loopback that
// exchange their sides and the match files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/sidexchange.h"
#include "game/shell/datadirs.h"
#include "tests/game/netplay/peersession.h"
#include "tests/game/netplay/sidepattern.h"
#include "tests/support/settingswriter.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"

namespace {

// An array passed by reference keeps its type here, so sizeof covers the whole of it: three 16-bit
// ids become 6 bytes.
template <typename T>
std::vector<uint8_t> bytes_of(const T& value) {
    std::vector<uint8_t> out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// An actor with its handles, slot and position at the highest value the check still accepts. A
// case that adds one to a field therefore tests the exact edge. Both callbacks stay 0.
PlayerActor valid_actor() {
    PlayerActor a{};
    a.pad = MATCH_PADS;
    a.record = 50;
    a.swingTimer = MATCH_SWING_TIMERS;
    a.position = 9;
    a.flags = 24u << ACTOR_SLOT_SHIFT | ACTOR_SIDE;
    return a;
}

// Each case spoils one field of an otherwise valid actor, so a wrong answer points at that field.
// The first case spoils nothing and shows that the limits themselves pass.
TEST(SideChecks, ActorsAreRefusedForAnyHandleSlotOrPositionOutOfRange) {
    struct Case {
        const char* what;
        void (*spoil)(PlayerActor&);
        bool ok;
    };
    const Case cases[] = {
        {"every limit reached", [](PlayerActor&) {}, true},
        {"pad 9", [](PlayerActor& a) { a.pad = MATCH_PADS + 1; }, false},
        {"record 51", [](PlayerActor& a) { a.record = 51; }, false},
        {"swing timer 9", [](PlayerActor& a) { a.swingTimer = MATCH_SWING_TIMERS + 1; }, false},
        {"roster slot 25", [](PlayerActor& a) { a.flags = 25u << ACTOR_SLOT_SHIFT; }, false},
        {"roster slot 30", [](PlayerActor& a) { a.flags = 30u << ACTOR_SLOT_SHIFT; }, false},
        {"position 10", [](PlayerActor& a) { a.position = 10; }, false},
        {"arrival routine 9", [](PlayerActor& a) { a.arrivalCallback = 9; }, false},
        {"figure routine past the table", [](PlayerActor& a) { a.figure.callback = 0xFFFFFFFFu; }, false},
    };
    for (const Case& c : cases) {
        PlayerActor actors[10];
        for (PlayerActor& a : actors) a = valid_actor();
        // The spoiled actor is the eighth of ten: a check that looked at the first entry alone
        // would miss it.
        c.spoil(actors[7]);
        EXPECT_EQ(NETPLAY_CheckActors(reinterpret_cast<const uint8_t*>(actors), sizeof actors), c.ok)
            << c.what;
    }
}

// Every check gets one input at its limits that must pass and at least one just outside that must
// fail. The cases call the checks through the same function type, with the byte count as the only
// size they are told.
TEST(SideChecks, TablesNamesIdsAndRecordsKeepTheirRanges) {
    PlayerRecord record{};
    PLAYER_SetRecordField(&record, 10, 9);
    PLAYER_SetRecordField(&record, 29, 40);
    // Both bad records start as copies of the good one, so each differs from it in a single field:
    // 10 in field 10, or 41 in field 29.
    PlayerRecord pinchHitter = record;
    PLAYER_SetRecordField(&pinchHitter, 10, 10);
    PlayerRecord noTeam = record;
    PLAYER_SetRecordField(&noTeam, 29, 41);
    char named[32] = "Sam Ortway";
    char unended[32];
    // All 32 bytes are filled and no zero is left, so the name would run on past its entry.
    std::memset(unended, 'x', sizeof unended);
    // 0xFFFF passes as the entry without a player, although it lies far above 849, the last real
    // id.
    const uint16_t ids[3] = {0xFFFF, 0, 849};
    const uint16_t id850[1] = {850};
    const uint8_t order[2] = {0, 24}, order25[1] = {25};
    // 255 stands for no row and passes beside 0 to 17; 18 is the first value refused.
    const uint8_t rows[3] = {0, 17, 255}, row18[1] = {18};
    const uint8_t count25[1] = {25}, count26[1] = {26};
    struct Case {
        const char* what;
        NETPLAY_SIDECHECK check;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const Case cases[] = {
        {"record", NETPLAY_CheckPlayerRecords, bytes_of(record), true},
        {"record position 10", NETPLAY_CheckPlayerRecords, bytes_of(pinchHitter), false},
        {"record team 41", NETPLAY_CheckPlayerRecords, bytes_of(noTeam), false},
        {"name", NETPLAY_CheckNames, bytes_of(named), true},
        {"name without its end", NETPLAY_CheckNames, bytes_of(unended), false},
        {"ids -1, 0, 849", NETPLAY_CheckPlayerIds, bytes_of(ids), true},
        {"id 850", NETPLAY_CheckPlayerIds, bytes_of(id850), false},
        {"order 0, 24", NETPLAY_CheckOrder, bytes_of(order), true},
        {"order 25", NETPLAY_CheckOrder, bytes_of(order25), false},
        {"pitcher rows 0, 17, none", NETPLAY_CheckPitcherRows, bytes_of(rows), true},
        {"pitcher row 18", NETPLAY_CheckPitcherRows, bytes_of(row18), false},
        {"roster count 25", NETPLAY_CheckRosterCount, bytes_of(count25), true},
        {"roster count 26", NETPLAY_CheckRosterCount, bytes_of(count26), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.bytes.data(), int32_t(c.bytes.size())), c.ok) << c.what;
}

// Adds up the sizes in both tables and compares them with sums written out by hand, so a region
// whose size changes or that drops out of a table is noticed.
TEST(SideTables, EveryItemIsASideRegionOfTheTravellingSize) {
    int32_t pregame = 0, derby = 0;
    // Every pregame item counts twice, once for the host's part and once for the joiner's.
    for (int32_t k = 0; k < NETPREGAME_SIDEITEMCOUNT; ++k) pregame += 2 * NETPREGAME_SIDEITEMS[k].size;
    // A negative joinerOffset marks an item that the host alone sends, so it counts once.
    for (int32_t k = 0; k < DERBYNET_SIDEITEMCOUNT; ++k)
        derby += (DERBYNET_SIDEITEMS[k].joinerOffset < 0 ? 1 : 2) * DERBYNET_SIDEITEMS[k].size;
    EXPECT_EQ(pregame, 2 * (1 + 12520 + 600 + 576 + 800 + 50 + 10 + 25 + 15700 + 14904));
    // The 600 stands outside the doubling because it travels one way. The derby carries 1,252
    // bytes of actor for each side where the pregame carries 12,520, which is ten times as much.
    EXPECT_EQ(derby, 2 * (1 + 1252 + 24 + 576 + 32 + 2 + 10 + 25 + 15700 + 14904) + 600);
    // The participants: the host's batter is entry 1 of side 0, the joiner's entry 0.
    EXPECT_EQ(DERBYNET_SIDEITEMS[1].hostOffset, int32_t(offsetof(MatchState, actors) + sizeof(PlayerActor)));
    // The two participants lie in neighbouring entries of the same array, so neither machine's
    // part overwrites the other's.
    EXPECT_EQ(DERBYNET_SIDEITEMS[1].joinerOffset, int32_t(offsetof(MatchState, actors)));
}

// Picking the words advances the match generator and reads the settings. Both are saved and put
// back so that later tests start from what they would have had.
class MatchRandoms : public testing::Test {
  protected:
    void SetUp() override {
        MATCH_RandomGetState(saved);
        settings = *SETTINGS_Get();
    }
    void TearDown() override {
        MATCH_RandomSetState(saved);
        *SETTINGS_Get() = settings;
    }
    uint32_t saved[6] = {};
    GameSettings settings{};
};

// Runs both generators ahead by hand from a known state, sets them back, lets the code under test
// draw, and compares. A draw added, dropped or moved would shift the words after it.
TEST_F(MatchRandoms, HostDrawsTheWordsInTheirOrderAndTheyTravelLittleEndian) {
    const uint32_t state[6] = {11, 22, 33, 44, 55, 66};
    MATCH_RandomSetState(state);
    RAND_seed(99);
    int32_t draws[10];
    for (int32_t& d : draws) d = MATCH_Rand15();
    // The three initialisers run from left to right, so low8 takes the first draw after the seed.
    // Their order must match the order of drawing in the code under test.
    const uint32_t low8 = RAND_next() & 0xFF, first = RAND_next() & 31, second = RAND_next() & 31;
    // Four draws in a row, each cut to 14 bits, so a sum is at most 4 x 16,383 = 65,532.
    const auto sum4 = [&](int at) {
        uint32_t s = 0;
        for (int k = 0; k < 4; ++k) s += uint32_t(draws[at + k]) & 0x3FFF;
        return s;
    };
    // The same state and seed again: without this the picker would go on from the eleventh draw
    // instead of the first.
    MATCH_RandomSetState(state);
    RAND_seed(99);
    SETTINGS_Get()->timeOfDayChoice = 3;
    NETPREGAME_PickMatchRandoms();
    // Word 0 is 0 to 5 and word 1 is the time of day from the settings. Word 2 lies in 512 to 767,
    // word 3 in 85 to 147. Word 6 is draw 5, taken between the two sums: words 4 and 5 use draws 1
    // to 4 and 6 to 9.
    const uint32_t expected[7] = {
        uint32_t(draws[0]) % 6, 3, 512 + low8, 85 + first + second, sum4(1), sum4(6), uint32_t(draws[5])};
    for (int32_t w = 0; w < 7; ++w) EXPECT_EQ(NETPREGAME_MatchRandom(w), expected[w]) << "word " << w;

    // Each byte of the first word differs, so a swapped byte order would show. The values with the
    // top bit set would show a sign going wrong.
    const uint32_t words[7] = {0x04030201u, 0, 0xFFFFFFFFu, 7, 0x80000000u, 1, 0x00AB0000u};
    uint8_t wire[NETPREGAME_RANDOMBYTES];
    NETPREGAME_EncodeRandoms(words, wire);
    EXPECT_EQ(std::vector<uint8_t>(wire, wire + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Word 6 starts at byte 6 x 4 = 24, and its only set byte is the third.
    EXPECT_EQ(std::vector<uint8_t>(wire + 24, wire + 28), (std::vector<uint8_t>{0, 0, 0xAB, 0}));
    uint32_t back[7];
    NETPREGAME_DecodeRandoms(wire, back);
    EXPECT_EQ(std::memcmp(back, words, sizeof words), 0);
}

// This process joins; the peer program hosts from its own seed.
class SidePeer : public PeerSession {
  protected:
    void SetUp() override {
        PeerSession::SetUp();
        // An exchange writes into the global match state in place, so all of it is saved, along
        // with the settings and the generator's state.
        saved = MATCH_state;
        settings = *SETTINGS_Get();
        MATCH_RandomGetState(words);
        MATCH_BindState();
    }
    void TearDown() override {
        MATCH_RandomSetState(words);
        MATCH_state = saved;
        *SETTINGS_Get() = settings;
        PeerSession::TearDown();
    }
    // Starts the peer program and waits for its line "port N"; only then is it known where to
    // join. The further arguments are the peer's seed and the variant to run.
    void join(const std::vector<std::string>& further) {
        start("sides", {}, further);
        const std::string port = peer->line();
        // rfind with position 0 matches at the start of the line only, so the number begins at
        // character 5.
        ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
        ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    }
    // The words the peer draws from seed 7.
    static std::array<uint32_t, 7> host_words() {
        // The same state, seed and time of day must be set here as in the peer, or the expected
        // words would be others.
        const uint32_t state[6] = {7, 8, 9, 10, 11, 12};
        MATCH_RandomSetState(state);
        RAND_seed(7);
        SETTINGS_Get()->timeOfDayChoice = 2;
        NETPREGAME_PickMatchRandoms();
        std::array<uint32_t, 7> out{};
        for (int32_t w = 0; w < 7; ++w) out[size_t(w)] = NETPREGAME_MatchRandom(w);
        // The choice and the words are cleared after they are copied out. What a test finds after
        // the exchange must then have come over the link, not from this local draw.
        SETTINGS_Get()->timeOfDayChoice = 0;
        NETPREGAME_SetMatchRandoms(std::array<uint32_t, 7>{}.data());
        return out;
    }
    // The whole exchange as the joiner: fill the own parts, swap, then compare with the peer's
    // digest. Both digests cover the host's and the joiner's regions, so they agree only if each
    // machine holds the same bytes for both.
    void exchange(const NETPLAY_SIDEITEM* items, int32_t count, const std::string& variant) {
        // This comes before the exchange because it overwrites and then clears the match's words.
        const std::array<uint32_t, 7> expected = host_words();
        join({"7", variant});
        sidepattern::fill(items, count, false, 9);
        ASSERT_EQ(NETPLAY_ExchangeSides(items, count, 0), 1) << NETPLAY_GetStatus();
        // The digest takes in the actors with their record handles. These were 0 after the fill,
        // so they have to be set before it is computed.
        NETPREGAME_PointActorsAtRecords();
        EXPECT_EQ(peer->line(), "sides 1 " + sidepattern::digest(items, count));
        for (int32_t w = 0; w < 7; ++w) EXPECT_EQ(NETPREGAME_MatchRandom(w), expected[size_t(w)]) << w;
        EXPECT_EQ(SETTINGS_Get()->timeOfDayChoice, 2);
        for (int32_t n = 0; n < MATCH_ACTOR_COUNT; ++n) {
            const PlayerActor& a = MATCH_state.actors[n];
            const uint32_t slot = (a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT;
            // The handle is worked out from the side and slot that arrived in the flags, so it
            // must fit the received actor and not the one that was here before.
            EXPECT_EQ(a.record, MATCH_RecordHandle((a.flags & ACTOR_SIDE) ? 1 : 0, int32_t(slot))) << n;
        }
    }
    // An install of its own for a machine: the peer's in peer/, this process's in self/.
    void install(const std::string& who, const std::string& tag) {
        ASSERT_TRUE(dir.write(who + "/ballyard.ini", settings_text({{"Install Dir", dir.file(who + "/inst")},
                                                                    {"CD Drive", dir.file(who + "/cd")}})));
        ASSERT_TRUE(dir.write(who + "/inst/Data/keep.txt", tag));
    }
    // This process joins the peer's direct game, in which the peer exchanges the match files
    // of its install as the host.
    void joinfiles() {
        // The peer gets the path of its own settings file, so the two processes on one computer
        // work in different installs.
        start("files", {{"BALLYARD_SETTINGS", dir.file("peer/ballyard.ini")}});
        const std::string port = peer->line();
        ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
        ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    }
    MatchState saved{};
    GameSettings settings{};
    uint32_t words[6] = {};
};

TEST_F(SidePeer, BothMachinesHoldBothSidesAndTheSevenWords) {
    exchange(NETPREGAME_SIDEITEMS, NETPREGAME_SIDEITEMCOUNT, "");
}

// The derby's order with the joiner receiving first: the incompressible statistics parts
// (15,700 and 14,904 bytes) cross both ways.
TEST_F(SidePeer, DerbyParticipantsAndSidesCrossInTheDerbysOrder) {
    exchange(DERBYNET_SIDEITEMS, DERBYNET_SIDEITEMCOUNT, "derby");
    // The two sides come from different seeds, so equal tables would mean that one side's part had
    // landed on both.
    EXPECT_NE(std::memcmp(MATCH_state.battingStats[0], MATCH_state.battingStats[1], 25 * STATS_BATTER_ENTRY),
              0);
}

// The peer's "bad" variant sends an actor whose slot is out of range. The exchange must fail with
// status 3 and leave the local actors as they were.
TEST_F(SidePeer, AnActorInSlot30IsABadFrameAndNothingOfItIsCopied) {
    join({"7", "bad"});
    sidepattern::fill(NETPREGAME_SIDEITEMS, NETPREGAME_SIDEITEMCOUNT, false, 9);
    // The copy is taken after the fill, so it holds this machine's random bytes, and a received
    // part written over them would show.
    std::vector<uint8_t> before(sizeof MATCH_state.actors);
    std::memcpy(before.data(), MATCH_state.actors, before.size());
    EXPECT_EQ(NETPREGAME_ExchangeSides(0), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 3);
    EXPECT_EQ(std::memcmp(before.data(), MATCH_state.actors, before.size()), 0);
    // The match that follows fails its start exchange at once.
    SETTINGS_Get()->netGame = 1;
    MATCH_state.networkGame = 1;
    PAD_SetNetHost(0);
    EXPECT_EQ(NETPLAY_StartMatchSync(), 0);
    PAD_SetNetHost(0);
}

// Each machine with an install of its own: the peer's in peer/, this process's in self/.
TEST_F(SidePeer, MatchFilesAndCreatedFacesArriveAsTheOpponents) {
    // The first letter of the tag fills the 3,000 bytes, 'h' for the host and 'j' for the joiner,
    // so a file that came from the wrong machine can be told apart.
    for (const auto& [who, tag] : {std::pair<std::string, std::string>{"peer", "host"}, {"self", "join"}}) {
        install(who, tag);
        ASSERT_TRUE(dir.write(who + "/inst/Audio/Sfx/USER.OFF", tag + " offsets"));
        ASSERT_TRUE(dir.write(who + "/inst/Audio/Sfx/USER.BIG", std::vector<uint8_t>(3000, uint8_t(tag[0]))));
    }
    ASSERT_TRUE(dir.write("peer/inst/Data/face825.shp", std::vector<uint8_t>(900, 0x25)));
    std::vector<uint8_t> created(10680);
    // k * 7 alone would repeat every 256 bytes. The term k / 251 breaks that: byte 0 is 0 but byte
    // 256 is 1, so a block put in the wrong place shows.
    for (size_t k = 0; k < created.size(); ++k) created[k] = uint8_t(k * 7 + k / 251);
    ASSERT_TRUE(dir.write("self/inst/Data/face826.shp", created));
    // This file exists so that its absence on the peer later has a meaning: it was there to send
    // and was not sent.
    ASSERT_TRUE(dir.write("self/inst/Data/face860.shp", std::vector<uint8_t>(10, 1)));
    // The settings file and the current folder must be in place before the data folders are set up
    // from them.
    ScopedSettingsFile own(dir.file("self/ballyard.ini"));
    ScopedCwd here(dir.path());  // missing files are noted in the current folder
    ASSERT_EQ(APP_InitDataDirs(), 1);

    // An ASSERT inside joinfiles leaves only that function; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(joinfiles());
    ASSERT_EQ(NETPREGAME_ExchangeMatchFiles(0), 1);
    EXPECT_EQ(peer->line(), "files 1");

    EXPECT_EQ(dir.read("self/inst/Audio/Sfx/OPPONENT.OFF"), dir.read("peer/inst/Audio/Sfx/USER.OFF"));
    EXPECT_EQ(dir.read("self/inst/Audio/Sfx/OPPONENT.BIG"), dir.read("peer/inst/Audio/Sfx/USER.BIG"));
    EXPECT_EQ(dir.read("peer/inst/Audio/Sfx/OPPONENT.BIG"), dir.read("self/inst/Audio/Sfx/USER.BIG"));
    // A received face is stored under "ofce" instead of "face", so it does not replace a face of
    // the same number in the receiver's own install.
    EXPECT_EQ(dir.read("self/inst/Data/ofce825.shp"), std::vector<uint8_t>(900, 0x25));
    EXPECT_EQ(dir.read("peer/inst/Data/ofce826.shp"), created);
    // No face, no file: and an id past the created players never travels.
    EXPECT_FALSE(dir.exists("peer/inst/Data/ofce827.shp"));
    EXPECT_FALSE(dir.exists("peer/inst/Data/ofce860.shp"));
}

// On an IPX link 100 ms follow each direction of each of the 52 file pairs, the faces
// included: here every file is missing, so only those pauses hold the exchange up (the
// peer's link kind is direct TCP/IP: it does not pause).
TEST_F(SidePeer, OnIpxAPauseFollowsEachDirectionOfEachFile) {
    install("peer", "host");
    install("self", "join");
    ScopedSettingsFile own(dir.file("self/ballyard.ini"));
    ScopedCwd here(dir.path());
    ASSERT_EQ(APP_InitDataDirs(), 1);
    ASSERT_NO_FATAL_FAILURE(joinfiles());
    // The kind changes only after the join, which itself runs over direct TCP/IP. From here on
    // this process alone pauses.
    NETPLAY_SetLinkKind(NETPLAY_LINKIPX);
    const uint32_t before = TIMER_ticks();
    ASSERT_EQ(NETPREGAME_ExchangeMatchFiles(0), 1);
    // Unsigned subtraction gives the right span even if the tick counter wraps in between.
    const uint32_t waited = TIMER_ticks() - before;
    EXPECT_EQ(peer->line(), "files 1");
    const uint32_t pause = uint32_t(NETPLAY_TickRate() / 10);
    EXPECT_EQ(pause, 10u);
    // Two directions x 52 pairs x 10 ticks = 1,040 ticks at least.
    EXPECT_GE(waited, 2 * 52 * pause);  // the clock runs free here: only the least is known
    EXPECT_FALSE(dir.exists("self/inst/Data/ofce825.shp"));
}

}  // namespace
