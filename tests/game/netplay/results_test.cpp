/*
 * Tests the text records of lobby games, their upload, the online settings behind them and the
 * exit status after a lobby match. LobbyRecords plays both machines in one process: exchange()
 * runs the host's side, pumps the link, switches with use() and runs the joiner's side, and the
 * two finished records are then compared. The online settings are shared by both sides, so
 * settings() fills them anew after a switch. ResultUpload runs that exchange first and then points
 * the host at a local server, while the exit tests let a child process end and read its status.
 */
#include "game/netplay/results.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/league/matchsetup.h"
#include "game/league/player.h"
#include "game/netplay/netarea.h"
#include "game/netplay/online.h"
#include "tests/game/netplay/chat_fixture.h"
#include "tests/support/lobbyserver.h"

namespace {

// A fixed clock makes the records repeatable: this date becomes 20001231 and this time 235959.
ONLINE_STAMP newYearsEve() { return {2000, 12, 31, 23, 59, 59}; }

// A statistic that tells where it came from: side, field and split.
int32_t taggedStat(int32_t side, int32_t, int32_t kind, int32_t field, uint32_t split) {
    // Side 1, field 6, split 15 gives 2 * 100000 + 600 + 15 = 200615, so a wrong total shows which
    // side, field or split was read. Any other kind gives 0.
    return kind == 1 ? (side + 1) * 100000 + field * 100 + int32_t(split) : 0;
}

// Derby counters of the contest block, from its start, for side s: 16-bit or 32-bit.
void put(int32_t at, int32_t side, int32_t bytes, uint32_t value) {
    // Low byte first, with side 1 right behind side 0. At 0xE2 with two bytes, 455 would be stored
    // as C7 01, and side 1 starts at 0xE4.
    for (int32_t b = 0; b < bytes; ++b)
        MATCH_state.contestArea[at + side * bytes + b] = uint8_t(value >> (8 * b));
}

// Host "Ann" on machine A, joiner "Bob" on machine B, both after the pre-game exchanges.
class LobbyRecords : public chatfixture::ChatLink {
  protected:
    void SetUp() override {
        ChatLink::SetUp();
        // The contest and tournament records carry these player ids, joiner first as 812,811; the
        // regular game carries the team numbers 25,11 in that place.
        setup.hostPlayerId = 811;
        setup.clientPlayerId = 812;
        SETUP_SetRecord(&setup);
        // Clock and statistics are replaced by fixed functions, so the expected texts can be
        // written out in full.
        ONLINE_SetClock(newYearsEve);
        RESULTS_SetStatReader(taggedStat);
        MATCH_state.stadium = 33;
        MATCH_state.inningsToPlay = 3;
        MATCH_state.inning = 3;
        MATCH_state.teams[0] = 25;
        MATCH_state.teams[1] = 11;
        std::memset(MATCH_state.contestArea, 0, sizeof MATCH_state.contestArea);
        // Host side 0, joiner side 1; every value distinct.
        const uint32_t host[] = {5, 455, 2, 9, 70, 4, 2, 3, 30}, joiner[] = {2, 402, 1, 8, 60, 6, 1, 5, 20};
        for (int s = 0; s < 2; ++s) {
            const uint32_t* v = s == 0 ? host : joiner;
            // The order of v is that of the offsets, not that of the record: v[4] at 0xFC is the
            // second pair of the tournament text, and v[1] the third.
            put(0xE2, s, 2, v[0]), put(0xE6, s, 2, v[1]), put(0xEA, s, 2, v[2]), put(0xEE, s, 2, v[3]);
            put(0xFC, s, 4, v[4]), put(0x104, s, 4, v[5]), put(0x110, s, 2, v[6]), put(0x114, s, 2, v[7]);
            put(0x118, s, 2, v[8]);
        }
        // Two players a side, a pitcher in slot 0 and a centre fielder in slot 1, so a total over
        // pitchers counts one player and any other total counts two.
        MATCH_state.rosterCounts[0] = MATCH_state.rosterCounts[1] = 2;
        for (int s = 0; s < 2; ++s) {
            MATCH_state.playerRecords[s][0] = {};
            MATCH_state.playerRecords[s][1] = {};
            PLAYER_SetRecordField(&MATCH_state.playerRecords[s][0], 10, POS_P);
            PLAYER_SetRecordField(&MATCH_state.playerRecords[s][1], 10, POS_CF);
        }
    }
    void TearDown() override {
        ONLINE_Reset();
        ONLINE_SetClock(nullptr);
        RESULTS_SetStatReader(nullptr);
        // Done while setup still exists, so the game code does not go on using a record that
        // belongs to a finished test.
        SETUP_SetRecord(nullptr);
        MATCH_state.rosterCounts[0] = MATCH_state.rosterCounts[1] = 0;
        ChatLink::TearDown();
    }
    void settings(int32_t role, int32_t kind) {
        // The reset comes first because it would wipe the values set below. The opponent's name is
        // left out on purpose: it comes from the exchange, or from the test for a regular game.
        ONLINE_Reset();
        ONLINE_SetRole(role);
        ONLINE_SetMatchKind(kind);
        ONLINE_SetMatchTag("T1");
        // The leading colon is dropped, which is why the records show 192.0.2.1.
        ONLINE_SetAddressText(":192.0.2.1");
        ONLINE_SetPlayerName(role == ONLINE_ROLE_HOST ? "Ann" : "Bob");
    }
    // The pre-game exchanges of both machines; each machine's final record.
    void exchange(int32_t kind) {
        // Both machines run one after the other in this thread, so a block that one side waits for
        // must already have been sent and pumped. For a regular game no names cross the link, and
        // each side's opponent is set by hand.
        if (kind != ONLINE_KIND_REGULAR) {
            // The joiner's name is on its way before the host waits for it.
            use(kB);
            const char bob[32] = "Bob";
            ASSERT_EQ(NETPLAY_SendBlock(bob, 32), 32);
            link->pump();
        }
        use(kA);
        settings(ONLINE_ROLE_HOST, kind);
        // The host goes first, because its call sends what the joiner's call further down reads.
        ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
        if (kind == ONLINE_KIND_REGULAR) ONLINE_SetOpponentName("Bob");
        EXPECT_STREQ(ONLINE_GetOpponentName(), "Bob");
        RESULTS_BuildFinal(&host);
        // Carries the host's blocks over; without it the joiner would find nothing to read.
        link->pump();
        use(kB);
        settings(ONLINE_ROLE_JOINER, kind);
        ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
        if (kind == ONLINE_KIND_REGULAR) ONLINE_SetOpponentName("Ann");
        EXPECT_STREQ(ONLINE_GetOpponentName(), "Ann");
        RESULTS_BuildFinal(&joiner);
    }
    static std::string pair(uint32_t a, uint32_t b) {
        // A leading space and a trailing comma, as in the record: 2 and 5 give " 2,5,".
        return " " + std::to_string(a) + "," + std::to_string(b) + ",";
    }

    MatchSetup setup{};
    RESULTS_RECORD host{}, joiner{};
};

// The joiner's value comes first in each pair. The pair 2,5 stands there twice, though only the
// counter at 0xE2 is set to 2 and 5.
TEST_F(LobbyRecords, ContestFinalRecordIsTheSameOnBothMachines) {
    exchange(ONLINE_KIND_CONTEST);
    const char* expected =
        "[\"CV2001HRCF\",20001231,235959,192.0.2.1,\"Ann\",\"Bob\",\"T1\",33,812,811,1,0,3,3, 2,5, 2,5, "
        "402,455, 1,2, "
        "1,2]\n";
    EXPECT_STREQ(host.text, expected);
    // The joiner builds its text from its own settings and the received stamp, so equal texts show
    // that date, time and names agree on both sides.
    EXPECT_STREQ(joiner.text, expected);
    EXPECT_EQ(ONLINE_GetStamp().year, 2000u);
    EXPECT_STREQ(ONLINE_GetStampAddress(), "192.0.2.1");
}

TEST_F(LobbyRecords, TournamentPutsTheJoinerFirstInAllNinePairs) {
    exchange(ONLINE_KIND_TOURNAMENT);
    // The last pair is written out by hand, since the closing bracket takes the place of its
    // comma.
    const std::string expected =
        "[\"CV2001THRF\",20001231,235959,192.0.2.1,\"Ann\",\"Bob\",\"T1\",33,812,811,1,0,3,3," + pair(2, 5) +
        pair(60, 70) + pair(402, 455) + pair(1, 2) + pair(1, 2) + pair(6, 4) + pair(5, 3) + pair(8, 9) +
        " 20,30]\n";
    EXPECT_EQ(std::string(host.text), expected);
    EXPECT_EQ(std::string(joiner.text), expected);
}

TEST_F(LobbyRecords, RegularGamePutsTheHostFirstExceptInPairs17And19) {
    exchange(ONLINE_KIND_REGULAR);
    // Each pair's statistic: field, split, pitchers only, read from the other side.
    struct Stat {
        int32_t field;
        uint32_t split;
        bool pitchers;
        bool opposing;
    };
    // Pairs are numbered from 1 in this order. A field of -1, in pairs 14, 20 and 21, stands for a
    // value of 0 on both sides.
    const Stat pairs[21] = {{11, 0, false, false}, {5, 0, false, false},  {17, 0, false, false},
                            {10, 0, false, false}, {12, 0, false, false}, {40, 0, false, true},
                            {2, 0, false, false},  {3, 0, false, false},  {4, 0, false, false},
                            {6, 15, true, false},  {18, 0, false, false}, {21, 0, false, false},
                            {22, 0, false, false}, {-1, 0, false, false}, {16, 15, true, false},
                            {48, 9, true, false},  {49, 9, true, false},  {14, 15, true, false},
                            {8, 0, true, false},   {-1, 0, false, false}, {-1, 0, false, false}};
    // Two filled slots a side, the first a pitcher.
    const auto total = [](const Stat& s, int32_t side) -> uint32_t {
        if (s.field < 0) return 0;
        // An opposing statistic is read from the other side. Pair 6 for the host is side 1, field
        // 40: 204000 for one player, 408000 for the two.
        const int32_t from = s.opposing ? 1 - side : side;
        return uint32_t(taggedStat(from, 0, 1, s.field, s.split) * (s.pitchers ? 1 : 2));
    };
    std::string expected = "[\"CV2001RF\",20001231,235959,192.0.2.1,\"Ann\",\"Bob\",\"T1\",33,25,11,1,0,3,3,";
    for (int p = 0; p < 21; ++p) {
        // p counts from 0, so these are indexes 16 and 18. Pair 17 reads " 204909,104909,", with
        // the joiner's larger number in front.
        const bool joinerFirst = p + 1 == 17 || p + 1 == 19;
        const uint32_t h = total(pairs[p], 0), j = total(pairs[p], 1);
        expected += joinerFirst ? pair(j, h) : pair(h, j);
    }
    // The loop leaves a comma at the end; the finished record has the bracket in its place.
    expected.back() = ']';
    expected += "\n";
    EXPECT_EQ(std::string(host.text), expected);
    EXPECT_EQ(std::string(joiner.text), expected);
}

// Blocks from the other machine may fill their text fields to the last byte. The 32-byte name is
// kept as 31 characters and the address as 15, which leaves room for the terminator.
TEST_F(LobbyRecords, PeerNamesAndHeaderTextsAreBounded) {
    // A joiner's name block and a header with no terminator anywhere.
    use(kA);
    std::vector<uint8_t> longName(32, 'N');
    ASSERT_EQ(NETPLAY_SendBlock(longName.data(), 32), 32);
    std::vector<uint8_t> header(sizeof(ONLINE_MATCHHEADER), 'h');
    ASSERT_EQ(NETPLAY_SendBlock(header.data(), int32_t(header.size())), int32_t(header.size()));
    link->pump();
    use(kB);
    settings(ONLINE_ROLE_JOINER, ONLINE_KIND_CONTEST);
    ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
    EXPECT_EQ(std::string(ONLINE_GetOpponentName()), std::string(31, 'N'));
    EXPECT_EQ(std::string(ONLINE_GetStampAddress()), std::string(15, 'h'));
    // Four bytes of 'h', each 0x68, read as one 32-bit number.
    EXPECT_EQ(ONLINE_GetStamp().year, 0x68686868u);
}

TEST_F(LobbyRecords, ThePeersAddressCannotEndItsField) {
    use(kA);
    settings(ONLINE_ROLE_HOST, ONLINE_KIND_REGULAR);
    // Set after settings(), which would put the ordinary address back, and before the exchange
    // that sends it.
    ONLINE_SetAddressText(":9.9,\"x]");
    ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
    link->pump();
    use(kB);
    settings(ONLINE_ROLE_JOINER, ONLINE_KIND_REGULAR);
    ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
    ONLINE_SetOpponentName("Ann");
    RESULTS_BuildFinal(&joiner);
    EXPECT_NE(std::string(joiner.text).find(",235959,9.9__x_,"), std::string::npos) << joiner.text;
}

TEST(ResultsText, NamesCannotEndTheirFields) {
    // Quotes, commas, brackets and control characters become underscores, spaces stay, and a text
    // is cut at 31 characters. An empty name still gives its pair of quotes, so the fields after
    // it keep their places.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A\"B,[x]", "\"A_B__x_\","},
        {"tab\there\x01", "\"tab_here_\","},
        {"plain name", "\"plain name\","},
        {"", "\"\","},
        {"0123456789012345678901234567890123456789", "\"0123456789012345678901234567890\","},
    };
    for (const auto& c : cases) {
        RESULTS_RECORD r{};
        RESULTS_AppendText(&r, c.in);
        EXPECT_STREQ(r.text, c.out) << c.in;
    }
}

TEST(ResultsText, FinishingDropsOneTrailingCommaAndAlwaysCloses) {
    // The last row fills the record up to its terminator. Two characters then make way for the
    // bracket and the line end, so the length stays at RESULTS_RECORDSIZE - 1.
    const struct {
        std::string in, out;
    } cases[] = {
        {"[1,2,", "[1,2]\n"},
        {"[1,2", "[1,2]\n"},
        {"", "]\n"},
        {std::string(RESULTS_RECORDSIZE - 1, 'x'), std::string(RESULTS_RECORDSIZE - 3, 'x') + "]\n"},
    };
    for (const auto& c : cases) {
        RESULTS_RECORD r{};
        std::memcpy(r.text, c.in.c_str(), c.in.size() + 1);
        RESULTS_FinishRecord(&r);
        EXPECT_EQ(std::string(r.text), c.out);
    }
    // Appending to a full record changes nothing and overruns nothing.
    RESULTS_RECORD full{};
    // The zeroed last byte stays as the terminator; a write past the text would show in the length
    // below.
    std::memset(full.text, 'x', sizeof full.text - 1);
    RESULTS_AppendNumber(&full, 12345);
    RESULTS_AppendText(&full, "name");
    EXPECT_EQ(std::strlen(full.text), sizeof full.text - 1);
}

TEST(ResultsText, StepLines) {
    // Only code 1 counts as success, and it prints nothing. The listed negative codes have words
    // of their own; others, 0 among them, are printed as an unknown error with their number.
    const struct {
        int32_t code;
        const char* line;
    } cases[] = {
        {1, ""},
        {-2006, "QZSN (Sending): Bad Filename Error\n"},
        {-2005, "QZSN (Sending): Bad Data Error\n"},
        {-2004, "QZSN (Sending): Lost server connection\n"},
        {-2003, "QZSN (Sending): Unknown server\n"},
        {-2002, "QZSN (Sending): Server not found\n"},
        {-2001, "QZSN (Sending): Socket Error\n"},
        {0, "QZSN (Sending): Unknown Error 0\n"},
        {-7, "QZSN (Sending): Unknown Error -7\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(RESULTS_CheckStep(c.code, "Sending"), c.code == 1 ? 1 : 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.code;
    }
}

TEST(OnlineSettings, ReportingNeedsANonZeroPort) {
    // Text that is no number, a negative value and one beyond the 16-bit range all give port 0,
    // which leaves reporting off.
    const struct {
        const char* port;
        int on;
        int32_t value;
    } cases[] = {{"0", 0, 0}, {"8542", 1, 8542}, {"abc", 0, 0}, {"70000", 0, 0}, {"-5", 0, 0}};
    for (const auto& c : cases) {
        ONLINE_Reset();
        // A reset alone does not make a lobby match, although ONLINE_GetResultPort then gives
        // 8542; a port has to be set.
        EXPECT_EQ(ONLINE_IsLobbyMatch(), 0);
        ONLINE_SetResultPort(c.port);
        EXPECT_EQ(ONLINE_IsLobbyMatch(), c.on) << c.port;
        EXPECT_EQ(ONLINE_GetResultPort(), c.value) << c.port;
    }
    ONLINE_Reset();
}

TEST(OnlineSettings, TextsRolesAndSides) {
    ONLINE_Reset();
    EXPECT_STREQ(ONLINE_GetResultServer(), "127.0.0.1");
    EXPECT_EQ(ONLINE_GetResultPort(), 8542);
    ONLINE_SetResultServer(":10.20.30.40");
    EXPECT_STREQ(ONLINE_GetResultServer(), "10.20.30.40");
    // Kept to 15 characters, the longest a dotted IPv4 address can be.
    ONLINE_SetResultServer("1234567890123456789");
    EXPECT_STREQ(ONLINE_GetResultServer(), "123456789012345");
    ONLINE_SetHostAddress(":host");
    EXPECT_STREQ(ONLINE_GetHostAddress(), "host");
    ONLINE_SetAddressText(std::string(40, 'a').c_str());
    EXPECT_EQ(std::string(ONLINE_GetAddressText()), std::string(31, 'a'));
    // The return value counts the terminator: 40 characters are cut to 31 and give 32, "Bob" gives
    // 4.
    EXPECT_EQ(ONLINE_SetOpponentName(std::string(40, 'o').c_str()), 32);
    EXPECT_EQ(ONLINE_SetOpponentName("Bob"), 4);
    ONLINE_SetRole(ONLINE_ROLE_JOINER);
    // Clearing the role leaves the remembered one alone; only the reset at the end clears that
    // too.
    ONLINE_SetRole(ONLINE_ROLE_NONE);
    EXPECT_EQ(ONLINE_GetRole(), 0);
    EXPECT_EQ(ONLINE_GetRememberedRole(), ONLINE_ROLE_JOINER);
    ONLINE_SetRole(ONLINE_ROLE_HOST);
    EXPECT_EQ(ONLINE_GetHostSide(), 0);
    EXPECT_EQ(ONLINE_GetJoinerSide(), 1);
    ONLINE_Reset();
    EXPECT_EQ(ONLINE_GetRememberedRole(), 0);
}

// The upload against the lobby's stand-in server, and with nothing listening.
class ResultUpload : public LobbyRecords {
  protected:
    // exchange() resets the online settings on its way, so the server and the port have to be set
    // after it. The names are swapped back because the joiner's side ran last.
    void report(const char* port) {
        exchange(ONLINE_KIND_CONTEST);
        // Back to the host's side of the settings; the stamp is the same on both.
        use(kA);
        ONLINE_SetRole(ONLINE_ROLE_HOST);
        ONLINE_SetPlayerName("Ann");
        ONLINE_SetOpponentName("Bob");
        ONLINE_SetResultServer(server.host());
        ONLINE_SetResultPort(port);
    }
    LobbyServer server;
};

TEST_F(ResultUpload, FinalRecordArrivesWholeAndClearsTheRole) {
    ASSERT_TRUE(server.ok());
    report(std::to_string(server.port()).c_str());
    RESULTS_ReportFinal();
    EXPECT_EQ(ONLINE_GetRole(), 0);
    // The message arrives through a socket, so the test waits for it before reading the list.
    ASSERT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == 'v'; }));
    std::string sent;
    for (const LobbyClientMessage& m : server.messages())
        if (m.kind == 'v') sent = m.text;
    EXPECT_EQ(
        sent,
        "[\"CV2001HRCF\",20001231,235959,192.0.2.1,\"Ann\",\"Bob\",\"T1\",33,812,811,1,0,3,3, 2,5, 2,5, "
        "402,455, 1,2, 1,2]\n");
    EXPECT_EQ(server.count('v'), 1u);
    RESULTS_ReportFinal();  // the role is gone: nothing more
    EXPECT_EQ(server.count('v'), 1u);
}

// The first call opens no connection at all. The second one sends the record and disconnects, and
// the further calls add neither a message nor a connection.
TEST_F(ResultUpload, StartRecordLeavesOnTheSecondCallOnly) {
    ASSERT_TRUE(server.ok());
    report(std::to_string(server.port()).c_str());
    RESULTS_ReportStart();
    EXPECT_EQ(server.connections(), 0);
    RESULTS_ReportStart();
    ASSERT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == 'v'; }));
    for (int i = 0; i < 3; ++i) RESULTS_ReportStart();
    EXPECT_EQ(server.count('v'), 1u);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == 'l'; }));  // disconnected
    std::string sent;
    for (const LobbyClientMessage& m : server.messages())
        if (m.kind == 'v') sent = m.text;
    // A start record ends after the two player ids, with no score or counters, and its first field
    // ends in S where the final one ends in F.
    EXPECT_EQ(sent, "[\"CV2001HRCS\",20001231,235959,192.0.2.1,\"Ann\",\"Bob\",\"T1\",33,812,811]\n");
}

TEST_F(ResultUpload, JoinerSendsNoStartRecordAndPortZeroSendsNothing) {
    ASSERT_TRUE(server.ok());
    report(std::to_string(server.port()).c_str());
    ONLINE_SetRole(ONLINE_ROLE_JOINER);
    // Called more often than the host needs to send, so it is the role and not the number of calls
    // that keeps the record back.
    for (int i = 0; i < 3; ++i) RESULTS_ReportStart();
    ONLINE_SetResultPort("0");
    RESULTS_ReportFinal();
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(ResultUpload, NothingListeningTriesTwiceAndStopsAtConnecting) {
    // A port that was just free.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so the system picks a free one on bind and getsockname tells which.
    // Closing the socket leaves that port with nobody listening, and a connection to it is
    // refused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t length = sizeof a;
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length), 0);
    close(probe);
    report(std::to_string(ntohs(a.sin_port)).c_str());
    ONLINE_SetResultServer("127.0.0.1");
    testing::internal::CaptureStdout();
    RESULTS_ReportFinal();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "QZSN (Connecting): Socket Error\n";
    // Two equal lines are two attempts. Both end at the connecting step, so no line about sending
    // appears.
    EXPECT_EQ(out, line + line);
}

class LobbyExit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The child process runs the test again from the start, so the role and link state set
        // before EXPECT_EXIT are in place there too.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ONLINE_Reset();
    }
    void TearDown() override { ONLINE_Reset(); }
};

TEST_F(LobbyExit, NoRoleEverSetChangesNothing) {
    ONLINE_ExitIfLobbyMatch();
    // Reached only if the call returned; had it ended the program, the whole run would stop here.
    SUCCEED();
}

TEST_F(LobbyExit, LeavingALobbyMatchEndsTheProgram) {
    ONLINE_SetRole(ONLINE_ROLE_JOINER);
    ONLINE_SetRole(ONLINE_ROLE_NONE);  // the final record cleared it; the rule holds
    // The decision goes by the remembered role, which outlives the cleared one. The empty pattern
    // accepts any output.
    EXPECT_EXIT(ONLINE_ExitIfLobbyMatch(), testing::ExitedWithCode(0), "");
}

TEST_F(LobbyExit, ALostLinkEndsItWithAMessageAndStatus1) {
    ONLINE_SetRole(ONLINE_ROLE_HOST);
    NETPLAY_Fail(1);
    EXPECT_EXIT(ONLINE_ExitIfLobbyMatch(), testing::ExitedWithCode(1), "network game was lost");
    // The exit took place in the child, so this process still carries the failure and has to drop
    // it.
    NETPLAY_Reset();
}

// How the link went, before or after the final record (which clears the role): a failure
// counts only while the match is unfinished, whether the link fails now, failed in the match,
// or a screen found it lost and closed the network game (which clears the failure itself).
struct LobbyEnd {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // True when the role is cleared before the link event, as sending the final record does.
    bool finished;
    void (*link)();
    int status;
};

class LobbyExitStatus : public LobbyExit, public testing::WithParamInterface<LobbyEnd> {
  protected:
    void TearDown() override {
        // The rows share one process, and both the link failure and the lost-in-match mark would
        // carry over into the next row.
        NETPLAY_Reset();
        NETPLAY_ClearLostInMatch();
        LobbyExit::TearDown();
    }
};

TEST_P(LobbyExitStatus, FollowsTheMatchNotTheLink) {
    ONLINE_SetRole(ONLINE_ROLE_JOINER);
    if (GetParam().finished) ONLINE_SetRole(ONLINE_ROLE_NONE);
    // Called after the role change, so for a finished match the link event comes after the final
    // record.
    GetParam().link();
    EXPECT_EXIT(ONLINE_ExitIfLobbyMatch(), testing::ExitedWithCode(GetParam().status), "");
}

void failNow() { NETPLAY_Fail(1); }
void lostInMatch() { NETPLAY_SetLostInMatch(); }
void lostOnAScreen() { ONLINE_NoteLinkLost(); }
// Nothing happens to the link: the player leaves while it is up, which gives status 0 even before
// the end.
void linkUp() {}

// failNow and lostOnAScreen stand here both ways: before the end they give status 1, after it the
// same events give 0.
INSTANTIATE_TEST_SUITE_P(Lobby, LobbyExitStatus,
                         testing::Values(LobbyEnd{"FailsBeforeTheEnd", false, failNow, 1},
                                         LobbyEnd{"LostInTheMatch", false, lostInMatch, 1},
                                         LobbyEnd{"LostOnAScreenAndClosed", false, lostOnAScreen, 1},
                                         LobbyEnd{"LeftBeforeTheMatch", false, linkUp, 0},
                                         LobbyEnd{"PeerGoneAfterTheEnd", true, failNow, 0},
                                         LobbyEnd{"ScreenSawThePeerGoAfterTheEnd", true, lostOnAScreen, 0}),
                         [](const testing::TestParamInfo<LobbyEnd>& i) { return std::string(i.param.name); });

}  // namespace
