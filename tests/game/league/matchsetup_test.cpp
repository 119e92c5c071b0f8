/*
 * Checks a match set-up record from its defaults through its options file, setters and message
 * takers to a full exchange between two machines. MatchSetupTest prepares the shared globals and
 * points the set-up calls at the program's own record, and the single-machine tests work on that.
 * SetupExchange adds a host and a client whose state is swapped in and out of the same globals, so
 * a set-up call acts on whichever machine was made current last. Bytes travel between the two when
 * the link is pumped: the host's '?' message goes out and the client's '@' message comes back.
 */
#include "game/league/matchsetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/shell/datadirs.h"
#include "tests/game/ingame/pad_fixture.h"
#include "tests/game/league/league_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/loopchannel.h"
#include "tests/support/padmachine.h"
#include "tolm/cmn/maths.h"

namespace {

// Copies the record's raw bytes, padding included, so comparing two images also catches a write to
// a field that no getter reads.
std::vector<uint8_t> image(const MatchSetup& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
}

// A league from the sample files, the match block bound to it, a fresh install folder and
// the program's own set-up record.
class MatchSetupTest : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // Taken before gameMode is overwritten below, and before SetupExchange sets netGame, so
        // TearDown can put the caller's settings back whole.
        savedSettings = SETTINGS_block;
        padtest::resetWorld();
        SampleLeague::start(files, scratch);
        MATCH_BindState();
        ASSERT_TRUE(dir_.write("inst/Data/keep.txt", std::vector<uint8_t>{1}));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        ONLINE_Reset();
        SETTINGS_block.gameMode = 0;
        // A null pointer selects the program's own record: the tests go on to dereference
        // SETUP_Record() after this call.
        SETUP_SetRecord(nullptr);
    }
    void TearDown() override {
        // The record pointer is reset while the fixture is still alive. In SetupExchange it points
        // into a machine that is a member of the fixture, and it must not outlive that machine.
        SETUP_SetRecord(nullptr);
        SETUP_SetWaitHook(nullptr);
        ONLINE_Reset();
        ONLINE_SetPlayerName("");
        SampleLeague::stop();
        padtest::resetWorld();
        SETTINGS_block = savedSettings;
        ShellInstallTest::TearDown();
    }
    std::vector<uint8_t> data(const char* name) { return dir_.read(std::string("inst/Data/") + name); }
    bool put(const char* name, const std::vector<uint8_t>& bytes) {
        return dir_.write(std::string("inst/Data/") + name, bytes);
    }

    league_files::MemoryFiles files;
    // Both this and files are handed to SampleLeague::start in SetUp. As members they are
    // destroyed after TearDown has called SampleLeague::stop.
    std::vector<uint8_t> scratch = std::vector<uint8_t>(MATCH_STATE_SIZE);
    GameSettings savedSettings{};
};

// The install folder is fresh and holds no options file, so the reset has nothing but its built-in
// values and the bound league to work from.
TEST_F(MatchSetupTest, DefaultsWithoutAFile) {
    SETUP_ResetMatchOptions();
    const MatchSetup& r = *SETUP_Record();
    EXPECT_EQ(r.innings, 4);
    EXPECT_EQ(r.contestSetting, 2);
    EXPECT_EQ(r.fieldingAids, 1);
    EXPECT_EQ(r.fieldView, 1);
    EXPECT_EQ(r.bat, 1);
    EXPECT_EQ(r.weather, 0);
    EXPECT_EQ(r.timeOfDay, 0);
    EXPECT_EQ(SETUP_GetHostTeam(), 25);
    EXPECT_EQ(SETUP_GetClientTeam(), 11);
    // The player ids are not constants. They are looked up as roster position 0 of the default
    // teams 25 and 11, so they follow the loaded league.
    EXPECT_EQ(SETUP_GetHostPlayerId(), PLAYER_GetIdAt(25, 0));
    EXPECT_EQ(SETUP_GetClientPlayerId(), PLAYER_GetIdAt(11, 0));
    EXPECT_EQ(SETUP_GetStadium(), TEAM_GetHomeStadium(25));
    uint32_t word = 0;
    SETUP_GetDifficultyWord(&word);
    EXPECT_EQ(word, 0xC125u);
    EXPECT_EQ(r.savedWord, 0xC125u);
    // Bits 4 and 5 hold the link option, here 1. Comparing the whole word also shows that the
    // ready and start bits are off.
    EXPECT_EQ(r.flags, 1u << 4);
    // Side 2 means no side, the same value SETUP_AssignController takes to leave a slot
    // unassigned.
    EXPECT_EQ(r.hostSide, 2);
    EXPECT_EQ(r.clientSide, 2);
}

TEST_F(MatchSetupTest, OptionsFileRoundTripsPerModeAndTheExchangeStateStartsClear) {
    struct Case {
        uint8_t mode;
        const char* file;
    };
    for (const Case c : {Case{0, "netopt.bin"}, Case{5, "hrcopt.bin"}}) {
        SCOPED_TRACE(c.file);
        SETTINGS_block.gameMode = c.mode;
        SETUP_ResetMatchOptions();
        SETUP_SetInnings(2);
        SETUP_SetWeatherOption(2);
        SETUP_SetHostTeam(3);
        SETUP_SetThrowing(3);
        SETUP_SetContestModeFlags(6);
        SETUP_SetReady();
        SETUP_RequestExchange();
        // Sets the exchange state on purpose, so that the checks after the reload have something
        // to find cleared.
        SETUP_Record()->flags |= SETUP_FLAG_READY | SETUP_FLAG_START;
        std::strcpy(SETUP_Record()->clientName, "Visiting Player");
        // The image is taken with the exchange state still set and must equal the file byte for
        // byte. Saving therefore filters nothing, and the clearing checked further down happens on
        // loading.
        const std::vector<uint8_t> saved = image(*SETUP_Record());
        ASSERT_EQ(SETUP_SaveMatchOptions(), 1);
        EXPECT_EQ(data(c.file), saved);

        *SETUP_Record() = MatchSetup{};
        // The record was just zeroed, and the built-in values are 4 innings, weather 0 and host
        // team 25. The 2, 2 and 3 read below can therefore come from nowhere but the file.
        SETUP_ResetMatchOptions();
        EXPECT_EQ(SETUP_GetInnings(), 2);
        EXPECT_EQ(SETUP_GetWeatherOption(), 2);
        EXPECT_EQ(SETUP_GetHostTeam(), 3);
        EXPECT_EQ(SETUP_GetThrowing(), 3);
        char name[32];
        SETUP_GetClientName(name);
        EXPECT_STREQ(name, "Visiting Player");
        EXPECT_FALSE(SETUP_IsExchangeRequested());
        EXPECT_EQ(SETUP_GetContestModeFlags(), 0);
        EXPECT_EQ(SETUP_Record()->ready, 0u);
        EXPECT_EQ(SETUP_Record()->flags & (SETUP_FLAG_READY | SETUP_FLAG_START), 0u);
    }
    // Each mode has its own file.
    EXPECT_NE(data("netopt.bin"), std::vector<uint8_t>{});
    EXPECT_NE(data("hrcopt.bin"), std::vector<uint8_t>{});
}

TEST_F(MatchSetupTest, FilesOfOtherSizesLeaveTheDefaults) {
    SETUP_ResetMatchOptions();
    const std::vector<uint8_t> defaults = image(*SETUP_Record());
    // 167 and 169 lie on either side of 168, and 336 is twice it. The loader has to compare for
    // equality, because a minimum-size test would let the longer files in.
    for (size_t size : {size_t{0}, size_t{1}, size_t{96}, size_t{167}, size_t{169}, size_t{336}}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(put("netopt.bin", std::vector<uint8_t>(size, 0x7E)));
        SETUP_ResetMatchOptions();
        EXPECT_EQ(image(*SETUP_Record()), defaults);
    }
}

TEST_F(MatchSetupTest, NamesFromAFileAreAlwaysTerminated) {
    // The size is right, so the file is accepted, yet it holds no zero byte anywhere. The
    // terminators seen below must come from the program: a 36-byte host name gives 35 letters and
    // a 32-byte client name gives 31.
    ASSERT_TRUE(put("netopt.bin", std::vector<uint8_t>(SETUP_RECORD_BYTES, 'A')));
    SETUP_ResetMatchOptions();
    char host[36], client[32];
    SETUP_GetHostName(host);
    SETUP_GetClientName(client);
    EXPECT_EQ(std::string(host), std::string(35, 'A'));
    EXPECT_EQ(std::string(client), std::string(31, 'A'));
}

TEST_F(MatchSetupTest, LobbyMatchNeverReadsTheFileAndUsesLinkOptionOne) {
    SETUP_ResetMatchOptions();
    SETUP_SetInnings(1);
    // Puts 2 into the two-bit link option and keeps the other flags: clearing with 3 << 4 (0x30)
    // and adding 2 << 4 (0x20). The saved file now differs from the defaults in both innings and
    // link option.
    SETUP_Record()->flags = (SETUP_Record()->flags & ~(3u << 4)) | (2u << 4);
    ASSERT_EQ(SETUP_SaveMatchOptions(), 1);

    const std::string longName(50, 'L');
    ONLINE_SetPlayerName(longName.c_str());
    // The role must be set before the reset, which then leaves the file alone. Innings come back
    // as 4, not the saved 1, and the link option as 1, not the saved 2.
    ONLINE_SetRole(2);
    SETUP_ResetMatchOptions();
    EXPECT_EQ(SETUP_GetInnings(), 4);
    EXPECT_EQ((SETUP_Record()->flags >> 4) & 3u, 1u);
    char name[36];
    SETUP_GetHostName(name);
    // The lobby keeps a player name of 31 characters, as the session layer does.
    EXPECT_EQ(std::string(name), longName.substr(0, ONLINE_NAMESIZE - 1));
    EXPECT_EQ(SETUP_Record()->hostName[35], 0);
}

// Values below 4 are stored as given. From 4 upwards all become 5, so 4 is not a value a reader
// gets back, and 1000 ends at 5 as well.
TEST_F(MatchSetupTest, FieldViewStoresFiveFromFourUp) {
    struct Case {
        int32_t given, stored;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 5}, Case{5, 5}, Case{1000, 5}}) {
        SETUP_SetFieldViewOption(c.given);
        EXPECT_EQ(SETUP_GetFieldViewOption(), c.stored) << c.given;
    }
}

TEST_F(MatchSetupTest, DifficultySettersMaskToTheFieldAndKeepTheRest) {
    struct Case {
        void (*set)(int32_t);
        int32_t (*get)();
        DIFF_FieldBits field;
    };
    const Case cases[] = {
        {SETUP_SetFielding, SETUP_GetFielding, DIFF_FIELDING},
        {SETUP_SetThrowing, SETUP_GetThrowing, DIFF_THROWING},
        {SETUP_SetPitching, SETUP_GetPitching, DIFF_PITCHING},
        {SETUP_SetBaseRunning, SETUP_GetBaseRunning, DIFF_BASE_RUNNING},
        {SETUP_SetControl, SETUP_GetControl, DIFF_CONTROL},
        {SETUP_SetSkill, SETUP_GetSkill, DIFF_SKILL},
        {SETUP_SetCpuPlay, SETUP_GetCpuPlay, DIFF_CPU_PLAY},
        {SETUP_SetPitchMeter, SETUP_GetPitchMeter, DIFF_PITCH_METER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.field.shift));
        // Builds a mask of width ones and moves it to the field's place. A field of width 3 at
        // shift 4, for example, would give 7 << 4, or 0x70.
        const uint32_t mask = ((1u << c.field.width) - 1u) << c.field.shift;
        // Starting from all zeros shows bits wrongly set outside the field, and starting from all
        // ones shows bits wrongly cleared. The second start also requires a setter to clear its
        // field before writing.
        for (uint32_t start : {0u, 0xFFFFFFFFu}) {
            SETUP_SetDifficultyWord(&start);
            c.set(0x7FF5);  // wider than any field
            uint32_t word = 0;
            SETUP_GetDifficultyWord(&word);
            EXPECT_EQ(word & ~mask, start & ~mask);
            // The field keeps the low bits of the given value. A width of 3 reads 0x7FF5 & 7 = 5,
            // and a width of 2 reads 1.
            EXPECT_EQ(static_cast<uint32_t>(c.get()), 0x7FF5u & ((1u << c.field.width) - 1u));
        }
    }
}

// A level is worked out by comparing the word with the three presets. Level 3 means that none of
// them matches.
TEST_F(MatchSetupTest, LevelFollowsThePresetsAndCancelRestores) {
    for (int32_t level = 0; level < 3; ++level) {
        SETUP_SetDifficultyWord(&DIFF_Presets[level]);
        SETUP_DeriveDifficultyLevel();
        EXPECT_EQ(SETUP_GetDifficultyLevel(), level);
    }
    SETUP_SaveDifficulty();
    // Flipping the lowest skill bit is enough to leave preset 2, which was saved one line earlier.
    SETUP_SetSkill(SETUP_GetSkill() ^ 1);
    SETUP_DeriveDifficultyLevel();
    EXPECT_EQ(SETUP_GetDifficultyLevel(), 3);
    // Restoring brings back the level along with the word: it reads 2 again without another call
    // to SETUP_DeriveDifficultyLevel.
    SETUP_RestoreDifficulty();
    uint32_t word = 0;
    SETUP_GetDifficultyWord(&word);
    EXPECT_EQ(word, DIFF_Presets[2]);
    EXPECT_EQ(SETUP_GetDifficultyLevel(), 2);
}

TEST_F(MatchSetupTest, AssigningASideTakesItFromTheOtherSlots) {
    PAD_SetNetHost(1);
    SETUP_AssignController(0, 1);
    EXPECT_EQ(SETUP_GetSideController(0), 1);
    EXPECT_EQ(PAD_GetLocalPad(0), 0);
    // Slot 0 held side 1 and slot 2 takes side 0, yet slot 0 still falls back to 2, no side. The
    // machine's assignment moves as a whole, and the network pad moves with it from 0 to 2.
    SETUP_AssignController(2, 0);
    EXPECT_EQ(SETUP_GetSideController(0), 2);
    EXPECT_EQ(SETUP_GetSideController(2), 0);
    EXPECT_EQ(PAD_GetLocalPad(0), 2);
    EXPECT_EQ(SETUP_GetHostControllerSide(1), 2);
    EXPECT_EQ(SETUP_GetHostControllerSide(0), 3);
    // Leaving slot 1 on no side keeps slot 2 as the network pad.
    SETUP_AssignController(1, 2);
    EXPECT_EQ(PAD_GetLocalPad(0), 2);
    EXPECT_EQ(SETUP_GetSideController(2), 0);

    // Without the host role the same call writes clientController. Slot 2, which the host's
    // assignment had put on side 0, now reads as no side.
    PAD_SetNetHost(0);
    SETUP_AssignController(1, 1);
    EXPECT_EQ(SETUP_Record()->clientController, 1);
    EXPECT_EQ(SETUP_GetSideController(2), 2);
}

// A well-formed message, then one field spoiled: the record keeps every byte.
TEST_F(MatchSetupTest, MalformedPartsChangeNothing) {
    SETUP_ResetMatchOptions();
    uint8_t host[SETUP_HOST_MESSAGE] = {'?'};
    // The host message keeps the record's own offsets from byte 4 on. The client message carries
    // the record from byte 96 on, moved to byte 2, so a client field's message offset is its
    // record offset minus 94.
    std::memcpy(host + 4, reinterpret_cast<uint8_t*>(SETUP_Record()) + 4, SETUP_HOST_MESSAGE - 4);
    uint8_t client[SETUP_CLIENT_MESSAGE] = {'@'};
    std::memcpy(client + 2, reinterpret_cast<uint8_t*>(SETUP_Record()) + 96, SETUP_CLIENT_MESSAGE - 2);
    host[1] = 0xEE;  // padding is ignored
    client[1] = 0xEE;
    // Both messages must be accepted unspoiled first. Otherwise a later refusal could not be put
    // down to the one spoiled byte.
    ASSERT_EQ(SETUP_TakeHostMessage(host, sizeof host), 1);
    ASSERT_EQ(SETUP_TakeClientMessage(client, sizeof client), 1);

    struct Spoil {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each case spoils one byte of the good message; the taker refuses and keeps every byte.
    auto refused = [](int (*take)(const uint8_t*, int32_t), const std::vector<uint8_t>& good,
                      std::initializer_list<Spoil> cases) {
        for (const Spoil& s : cases) {
            SCOPED_TRACE(s.what);
            // A fresh copy for each case keeps the spoiled bytes from adding up. In the host
            // cases, offsets 28 and 29 are the two bytes of one team number, so 1 in the high byte
            // adds 256, which a check of the low byte alone would miss.
            std::vector<uint8_t> m = good;
            m[s.at] = s.value;
            const std::vector<uint8_t> before = image(*SETUP_Record());
            EXPECT_EQ(take(m.data(), int32_t(m.size())), 0);
            EXPECT_EQ(image(*SETUP_Record()), before);
        }
    };
    // Offsets in the message: the host part starts at 4 as in the record, the client's at 2.
    refused(SETUP_TakeHostMessage, std::vector<uint8_t>(host, host + sizeof host),
            {{"type", 0, '@'},
             {"team", 28, 41},
             {"slot", 30, 25},
             {"controller", 44, 8},
             {"side", 48, 3},
             {"device", 52, 9},
             {"team high byte", 29, 1}});
    refused(SETUP_TakeClientMessage, std::vector<uint8_t>(client, client + sizeof client),
            {{"type", 0, '?'},
             {"team", 2, 200},
             {"slot", 4, 30},
             {"controller", 14, 9},
             {"side", 16, 7},
             {"device", 20, 200}});
    const std::vector<uint8_t> before = image(*SETUP_Record());
    uint8_t m[sizeof host];
    std::memcpy(m, host, sizeof m);
    // Covers bytes 60 to 95, the full 36 bytes of the host name, so no terminator is left inside
    // the field.
    std::memset(m + 60, 'N', 36);
    EXPECT_EQ(SETUP_TakeHostMessage(m, sizeof m), 0) << "unterminated host name";
    uint8_t c[sizeof client];
    std::memcpy(c, client, sizeof c);
    // The client name starts at byte 22 of the message, which is 116 in the record, and all 32 of
    // its bytes are overwritten.
    std::memset(c + 20 + 2, 'N', 32);
    EXPECT_EQ(SETUP_TakeClientMessage(c, sizeof c), 0) << "unterminated client name";
    EXPECT_EQ(SETUP_TakeHostMessage(host, sizeof host - 1), 0);
    // The given length is one more than the array holds, so the refusal must come from the length
    // itself, before the message is read to that end.
    EXPECT_EQ(SETUP_TakeClientMessage(client, sizeof client + 1), 0);
    EXPECT_EQ(image(*SETUP_Record()), before);
}

// Two machines in one process, each with its own record, session and match block, joined by
// a link the test pumps.
struct SetupMachine : PadMachine {
    // Installed by use() through SETUP_SetRecord, so each machine's set-up calls reach its own
    // record.
    MatchSetup setup{};
};

// Both machines run on one thread and share the program's globals. Call use() before touching a
// machine through the SETUP_ or NETPLAY_ functions, otherwise the call lands on the other one.
class SetupExchange : public MatchSetupTest {
  protected:
    void SetUp() override {
        MatchSetupTest::SetUp();
        SETTINGS_block.netGame = 1;
        for (SetupMachine* m : {&host, &client}) {
            use(*m);
            // Acts on the machine that use() has just made current, so the order inside the loop
            // matters. After the loop the client is the current machine.
            NETPLAY_Init();
            PAD_SetNetHost(m == &host);
            SETUP_ResetMatchOptions();
        }
        // Needs both sessions, so it comes after both machines have been through NETPLAY_Init.
        link = std::make_unique<LoopChannel>(*host.session, *client.session);
        // The wait hook is a plain function without an argument, so peerTurn reaches the fixture
        // through this static pointer.
        self = this;
    }
    void TearDown() override {
        // The link refers to both sessions and goes first. The current machine and the net record
        // are then let go before the base class restores the shared state.
        link.reset();
        active = nullptr;
        NETPLAY_SetCurrentMachine(nullptr);
        PAD_SetNetRecord(nullptr);
        self = nullptr;
        MatchSetupTest::TearDown();
    }
    void use(SetupMachine& m) {
        switch_machine(active, m);
        SETUP_SetRecord(&m.setup);
    }
    // One pass of the peer while this machine waits.
    static void peerTurn() {
        // The waiting machine is found from active and made current again before returning,
        // because the exchange that called the hook carries on with the globals as it left them.
        SetupMachine& back = self->active == &self->host ? self->host : self->client;
        SetupMachine& peer = &back == &self->host ? self->client : self->host;
        // This pump delivers what the waiting machine has sent. The one at the end carries the
        // peer's answer back.
        self->link->pump();
        self->use(peer);
        SETUP_ReceiveSetup();
        self->use(back);
        self->link->pump();
    }
    // Pump, then let `m` handle what arrived.
    int receive(SetupMachine& m) {
        link->pump();
        use(m);
        return SETUP_ReceiveSetup();
    }

    SetupMachine host, client;
    // The machine whose state is in the globals at the moment. It changes through use(), and
    // peerTurn reads it to learn who is waiting.
    PadMachine* active = nullptr;
    std::unique_ptr<LoopChannel> link;
    static inline SetupExchange* self = nullptr;
};

TEST_F(SetupExchange, ChangeAfterTheClientIsReadySendsReadyBitsZeroUntilSentClean) {
    use(client);
    SETUP_SetReady();
    SETUP_SetOwnTeam(7);
    use(host);
    SETUP_SetReady();
    ASSERT_EQ(SETUP_SendSetup(), 1);
    // The first '?' has not been answered yet, so a second send is refused with 0 until the
    // client's '@' has come in.
    EXPECT_EQ(SETUP_SendSetup(), 0) << "one exchange at a time";
    // Taking the '?' also makes the client answer with its '@', which the next receive delivers to
    // the host.
    ASSERT_EQ(receive(client), 1);
    EXPECT_EQ(client.setup.clientReady, 1);
    ASSERT_EQ(receive(host), 1);
    EXPECT_TRUE(SETUP_AreBothReady());
    EXPECT_EQ(SETUP_GetClientTeam(), 7);
    // The client's player follows its team: team 7 arrives together with roster position 0 of that
    // team.
    EXPECT_EQ(SETUP_GetClientPlayerId(), PLAYER_GetIdAt(7, 0));

    // The host changes an option: the next '?' withdraws its ready bits.
    SETUP_SetInnings(1);
    SETUP_RequestExchange();
    ASSERT_EQ(SETUP_SendSetup(), 1);
    EXPECT_EQ(host.setup.flags & SETUP_FLAG_READY, 0u);
    ASSERT_EQ(receive(client), 1);
    EXPECT_EQ(client.setup.clientReady, 0);
    // The client is still the current machine after receive(), so this reads its copy: the changed
    // option arrives even though the ready bits were withdrawn.
    EXPECT_EQ(SETUP_GetInnings(), 1);
    ASSERT_EQ(receive(host), 1);
    EXPECT_FALSE(SETUP_AreBothReady());

    // Sent again with nothing pending: ready again on both.
    ASSERT_EQ(SETUP_SendSetup(), 1);
    EXPECT_EQ(host.setup.flags & SETUP_FLAG_READY, 1u);
    ASSERT_EQ(receive(client), 1);
    EXPECT_EQ(client.setup.clientReady, 1);
    ASSERT_EQ(receive(host), 1);
    EXPECT_TRUE(SETUP_AreBothReady());
}

TEST_F(SetupExchange, RandomConditionsReachBothMachinesAsTheHostsValues) {
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234567u}) {
        SCOPED_TRACE(seed);
        RAND_seed(seed);
        use(host);
        // Weather 2 and time of day 0 ask for a random draw. The drawn values lie in 0 to 1 and 1
        // to 3, so neither request can pass for a result.
        SETUP_SetWeatherOption(2);
        SETUP_SetTimeOfDayOption(0);
        // Both sides drop the ready and start state left by the previous seed, so each pass goes
        // through a new exchange.
        SETUP_ClearReadyState();
        use(client);
        SETUP_ClearReadyState();
        use(host);
        // SETUP_ExchangeSetup waits for its peer. On a single thread the peer can move only when
        // this hook gives it a turn.
        SETUP_SetWaitHook(peerTurn);
        ASSERT_EQ(SETUP_ExchangeSetup(), 0);
        use(client);
        ASSERT_EQ(SETUP_ExchangeSetup(), 0);
        SETUP_SetWaitHook(nullptr);
        EXPECT_LE(host.setup.weather, 1);
        EXPECT_GE(host.setup.timeOfDay, 1);
        EXPECT_LE(host.setup.timeOfDay, 3);
        EXPECT_EQ(client.setup.weather, host.setup.weather);
        EXPECT_EQ(client.setup.timeOfDay, host.setup.timeOfDay);
        EXPECT_NE(client.setup.clientStart, 0);
    }
}

TEST_F(SetupExchange, MalformedMessagesEndTheExchangeAsABadFrame) {
    struct Case {
        const char* what;
        bool fromHost;
        std::vector<uint8_t> message;
    };
    std::vector<uint8_t> shortHost(SETUP_HOST_MESSAGE - 1, 0);
    shortHost[0] = '?';
    // The length is right and the other bytes are zero, which leaves the team number as the field
    // under test.
    std::vector<uint8_t> badTeam(SETUP_CLIENT_MESSAGE, 0);
    badTeam[0] = '@';
    badTeam[2] = 99;
    std::vector<uint8_t> longClient(SETUP_CLIENT_MESSAGE + 10, 0);
    longClient[0] = '@';
    std::vector<uint8_t> unterminated(SETUP_HOST_MESSAGE, 'x');
    unterminated[0] = '?';
    for (const Case& c : {Case{"short '?'", true, shortHost}, Case{"team 99", false, badTeam},
                          Case{"long '@'", false, longClient}, Case{"unterminated", true, unterminated}}) {
        SCOPED_TRACE(c.what);
        SetupMachine& from = c.fromHost ? host : client;
        SetupMachine& to = c.fromHost ? client : host;
        link.reset();  // its end unhooks the slots, so it goes before the new one is made
        for (SetupMachine* m : {&host, &client}) {
            use(*m);
            // The previous case ended with status 3, so both sessions are started again before
            // they are linked.
            NETPLAY_Init();
        }
        link = std::make_unique<LoopChannel>(*host.session, *client.session);
        use(to);
        SETUP_ClearReadyState();
        // Taken after the ready state is cleared, so that this clearing does not count as a change
        // made by the message.
        const std::vector<uint8_t> before = image(to.setup);
        use(from);
        // Sent straight through the session layer, because the set-up code would not build such a
        // message itself.
        ASSERT_EQ(NETPLAY_SendMessage(c.message.data(), int32_t(c.message.size())),
                  int32_t(c.message.size()));
        link->pump();
        use(to);
        // The bad message has already been delivered, so the exchange meets it without a wait
        // hook. The result and the session status both become 3.
        EXPECT_EQ(SETUP_ExchangeSetup(), 3);
        EXPECT_EQ(NETPLAY_GetStatus(), 3);
        EXPECT_EQ(image(to.setup).size(), before.size());
        std::vector<uint8_t> after = image(to.setup);
        // The exchange itself clears the changed word and, on the host, draws the conditions
        // and sets its start bit before it waits; the peer's part is what must not move.
        const size_t part = c.fromHost ? 4 : 96, end = c.fromHost ? 96 : 150;
        // A bad host message must leave bytes 4 to 95 of the client's record alone, and a bad
        // client message bytes 96 to 149 of the host's.
        EXPECT_EQ(std::vector<uint8_t>(after.begin() + part, after.begin() + end),
                  std::vector<uint8_t>(before.begin() + part, before.begin() + end));
    }
}

TEST_F(SetupExchange, OtherMessagesAreDroppedAndChatIsServedFirst) {
    use(client);
    const uint8_t chat[4] = {'>', 0, 'h', 'i'};
    const uint8_t other[4] = {'Z', 1, 2, 3};
    ASSERT_EQ(NETPLAY_SendMessage(chat, 4), 4);
    ASSERT_EQ(NETPLAY_SendMessage(other, 4), 4);
    link->pump();
    use(host);
    EXPECT_EQ(SETUP_PollExchange(), 1);  // the chat line
    // One call handles one message, in order of arrival. An unknown type is taken off the queue
    // and counts as nothing handled, and the status stays 0, unlike after a malformed '?' or '@'.
    EXPECT_EQ(SETUP_PollExchange(), 0);  // dropped
    uint8_t left[2];
    EXPECT_EQ(NETPLAY_PeekMessage(left, 2), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 0);
}

}  // namespace
