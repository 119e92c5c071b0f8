// The lobby client against the stand-in server: greeting, joins, chat, game start,
// uploads, downloads and the receive thread.
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "tests/lobby/lobbyfixture.h"

namespace {

// Builds the string from pointer and length, so zero bytes inside a field are kept. There is no
// bounds check: at + length must not exceed bytes.size(), which is why the callers assert the
// message size first.
std::string field(const std::vector<uint8_t>& bytes, size_t at, size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + at), length);
}

// Gives a name the form it has on the wire: 24 bytes, filled up with zeros. A name longer than 24
// characters would be cut.
std::string padded(const std::string& name) {
    std::string out = name;
    out.resize(24, '\0');
    return out;
}

struct GreetingCase {
    const char* answer;
    int result;
};

class LobbyGreetingTest : public LobbyTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(LobbyGreetingTest, OnlyOkIsAccepted) {
    server.setGreetingAnswer(GetParam().answer);
    EXPECT_EQ(connect(), GetParam().result);
    // Wait for the greeting to be recorded before indexing messages(), which would otherwise be
    // read out of range if nothing had arrived.
    ASSERT_TRUE(server.waitMessages(1));
    EXPECT_EQ(server.messages()[0].text, "WAKEP2");
    // A refused greeting leaves no connection to chat on.
    EXPECT_EQ(sendChat("x"), GetParam().result == LOBBY_OK ? LOBBY_OK : LOBBY_ERR_IO);
}

// The wrong answers spoil one byte at a time, and KO swaps the right letters, so both bytes and
// their order have to be checked.
INSTANTIATE_TEST_SUITE_P(Answers, LobbyGreetingTest,
                         ::testing::Values(GreetingCase{"OK", LOBBY_OK}, GreetingCase{"OX", LOBBY_ERR_ANSWER},
                                           GreetingCase{"XK", LOBBY_ERR_ANSWER},
                                           GreetingCase{"KO", LOBBY_ERR_ANSWER}));

TEST_F(LobbyTest, ConnectFailures) {
    int closedPort;
    {
        // A server that is destroyed at the end of this block leaves behind a port number that
        // nothing listens on.
        LobbyServer gone;
        closedPort = gone.port();
    }
    char loopback[] = "127.0.0.1";
    EXPECT_EQ(MMConnect(loopback, closedPort), LOBBY_ERR_CONNECT);
    char name[] = "lobby.example";  // only addresses are taken, never looked up
    EXPECT_EQ(MMConnect(name, server.port()), LOBBY_ERR_CONNECT);
    EXPECT_EQ(MMConnect(nullptr, server.port()), LOBBY_ERR_CONNECT);

    // Half an answer, then the server hangs up.
    server.setGreetingAnswer("O");
    // 'W' is the first byte of the greeting WAKEP2.
    server.hangUpAfter('W');
    // An answer cut off after one byte is an I/O error, unlike two wrong bytes, which give
    // LOBBY_ERR_ANSWER.
    EXPECT_EQ(connect(), LOBBY_ERR_IO);
}

TEST_F(LobbyTest, ConnectsOverIpv6Loopback) {
    // A second server beside the fixture's, bound to the IPv6 loopback. Machines without one skip
    // the test instead of failing it.
    LobbyServer six("::1");
    if (!six.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_EQ(MMConnect(six.host(), six.port()), LOBBY_OK);
    EXPECT_EQ(MMDisconnect(), LOBBY_OK);
    // Disconnecting announces itself with an 'l' message, which has to be looked for on this
    // server.
    EXPECT_TRUE(six.waitFor([](const LobbyClientMessage& m) { return m.kind == 'l'; }));
}

TEST_F(LobbyTest, JoinSendsPlayerAndIdentityBlocks) {
    join("Slugger");
    const std::vector<LobbyClientMessage> got = server.messages();
    // The greeting comes first, so the join is message 1.
    ASSERT_EQ(got.size(), 2u);
    const std::vector<uint8_t>& b = got[1].bytes;
    ASSERT_EQ(got[1].kind, 0);
    // 1 opcode byte, 4 of length, a player block of 1 + 24 + 4 * 4 = 41 and an identity block of 1
    // + 18 * 4 + 24 = 97 make 143.
    ASSERT_EQ(b.size(), 143u);
    EXPECT_EQ(b[0], 0x00);
    // The length covers the player record without its leading "u": 24 + 16 = 40. The identity
    // block is not counted in it.
    EXPECT_EQ(lobby_get_be32(&b[1]), 40);
    // Player block: "u", name, current room-slot, flags, value, last room-slot.
    EXPECT_EQ(b[5], 'u');
    EXPECT_EQ(field(b, 6, 24), padded("Slugger"));
    // 0xFFFF takes the place of a seat, room << 8 | slot, as long as the player sits in no room.
    EXPECT_EQ(lobby_get_be32(&b[30]), 0xFFFF);
    EXPECT_EQ(lobby_get_be32(&b[34]), 0);
    EXPECT_EQ(lobby_get_be32(&b[38]), 0);
    EXPECT_EQ(lobby_get_be32(&b[42]), 0xFFFF);
    // Identity block: "i", eighteen integers, the name.
    EXPECT_EQ(b[46], 'i');
    const int32_t identity[] = {4, 4, 4, 4, 4, 1, 256, 256, 256, 0, 0, 0, 0, 1, 24, 256, 0, 24};
    // The integers start at byte 47, just after the "i", and 18 of 4 bytes each end at 119, where
    // the name begins.
    for (size_t i = 0; i < std::size(identity); ++i)
        EXPECT_EQ(lobby_get_be32(&b[47 + 4 * i]), identity[i]) << "integer " << i;
    EXPECT_EQ(field(b, 119, 24), padded("Slugger"));
}

TEST_F(LobbyTest, JoinNeedsConnectionAndLocalPlayer) {
    EXPECT_EQ(MMJoinServer(), 0);  // neither
    ASSERT_EQ(connect(), LOBBY_OK);
    EXPECT_EQ(MMJoinServer(), 0);  // no local player yet
    // Both attempts must fail before anything is written; opcode 0 is the join message.
    EXPECT_EQ(server.count(0), 0u);
}

TEST_F(LobbyTest, RefusedJoinDisconnects) {
    server.setJoinAnswer("NO");
    std::string name = "Slugger", address = "10.0.0.2";
    MMInitMyPlayerInfo(name.data(), address.data());
    ASSERT_EQ(connect(), LOBBY_OK);
    EXPECT_EQ(MMJoinServer(), LOBBY_ERR_ANSWER);
    // Wait for the close before counting, so that the farewell sent ahead of it has been recorded.
    EXPECT_TRUE(server.waitClosed());
    EXPECT_EQ(server.count('l'), 1u);
    char data[] = "r";
    // After a refused join the library holds no connection, so an upload fails at once with the
    // connect error.
    EXPECT_EQ(sendMSresults(nullptr, data, 1), LOBBY_ERR_CONNECT);
}

TEST_F(LobbyTest, InvisibleJoinKeepsItsIdInTheConfigFolder) {
    ASSERT_EQ(connect(), LOBBY_OK);
    ASSERT_EQ(MMInvisJoinServer(), LOBBY_OK);
    const std::vector<LobbyClientMessage> got = server.messages();
    ASSERT_EQ(got.back().bytes.size(), 143u);
    const std::string name = field(got.back().bytes, 6, 24);
    ASSERT_EQ(name.substr(8), std::string(16, '\0'));
    // The first character outside the hexadecimal digits is at index 8, the first padding byte, so
    // the name is exactly eight upper-case digits.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), 8u);
    EXPECT_EQ(std::strcmp(MMGetAllPlayers()->player->address, "0.0.0.0"), 0);

    const std::string path = config.file("ballyard/lobbyid");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the file and its folder are
    // open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(config.file("ballyard").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::vector<uint8_t> kept = config.read("ballyard/lobbyid");
    // The file holds the eight digits and a newline, without the zero padding used on the wire.
    EXPECT_EQ(std::string(kept.begin(), kept.end()), name.substr(0, 8) + "\n");

    // Another start of the library reads the same id back, and keeps it to its owner.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // Without this the library could answer from memory, and the file would not be read back.
    LOBBY_ForgetInvisibleId();
    ASSERT_EQ(MMInvisJoinServer(), LOBBY_OK);
    EXPECT_EQ(field(server.messages().back().bytes, 6, 24), name);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LobbyTest, ChatGoesOutAsLengthAndBytes) {
    // There is no connection yet. Chat reports that as an I/O error, where a results upload gives
    // LOBBY_ERR_CONNECT.
    EXPECT_EQ(sendChat("early"), LOBBY_ERR_IO);
    join("Slugger");
    EXPECT_EQ(sendChat("hello there"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("hello there"));
    const LobbyClientMessage chat = server.messages().back();
    EXPECT_EQ(chat.bytes.size(), 1u + 4u + 11u);
    EXPECT_EQ(lobby_get_be32(&chat.bytes[1]), 11);
}

TEST_F(LobbyTest, IncomingChatIsReadWholeAndCutTo255) {
    join("Slugger");
    MMStartListening();
    const std::string longChat(300, 'q');
    server.sendChat("hi");
    // What is cut from the callback's text must still be read off the stream: 45 of these 300
    // bytes. Left behind, they would be taken for opcodes and "after" would not arrive.
    server.sendChat(longChat);
    server.sendChat(std::string(65536, 'w'));  // the largest accepted
    server.sendChat("after");
    ASSERT_TRUE(events.wait([&] { return events.chats.size() >= 4; }));
    EXPECT_EQ(chats(),
              (std::vector<std::string>{"hi", std::string(255, 'q'), std::string(255, 'w'), "after"}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(LobbyTest, OversizedChatDisconnects) {
    join("Slugger");
    MMStartListening();
    // Just the length is sent, one more than the limit of 65536, with none of the text. The client
    // has to refuse on the number alone, not wait for the bytes.
    server.sendChatLength(65537, "");
    ASSERT_TRUE(events.wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(errors(), std::vector<int>{LOBBY_ERR_IO});
    EXPECT_TRUE(server.waitClosed());
}

TEST_F(LobbyTest, UnknownOpcodeIsDroppedAndTheConnectionKept) {
    join("Slugger");
    MMStartListening();
    // The chat behind these bytes must still be read from its own opcode, so it proves that the
    // client is back in step with the stream.
    server.send({'Z', 'O', 0x00});
    server.sendChat("after");
    ASSERT_TRUE(events.wait([&] { return !events.chats.empty(); }));
    EXPECT_EQ(chats(), std::vector<std::string>{"after"});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(sendChat("still here"), LOBBY_OK);
    EXPECT_TRUE(server.waitChat("still here"));
}

TEST_F(LobbyTest, PeerClosingReportsOnce) {
    join("Slugger");
    MMStartListening();
    server.closeClient();
    ASSERT_TRUE(events.wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(errors(), std::vector<int>{LOBBY_ERR_IO});
    // The library has dropped its side as well, so sending fails as it does before a connection is
    // made.
    EXPECT_EQ(sendChat("gone"), LOBBY_ERR_IO);
}

TEST_F(LobbyTest, PlayerRecordsAreQueuedWithTheirFields) {
    join("Slugger");
    MMStartListening();
    LobbyWirePlayer p;
    p.order = 7;
    // Read from the high byte down: 0x0A, 0x01, 0x02, 0x03 becomes the text 10.1.2.3.
    p.ip = 0x0A010203;
    p.name = "ABCDEFGHIJKLMNOPQRSTUVWX";  // a full field, no terminator
    p.cur = lobby_room_slot(1, 2);
    p.flags = LOBBY_FLAG_INFLIGHT;
    p.value = 99;
    p.last = 0xFFFF;
    server.sendPlayer('P', p);
    // 'P' records are queued silently; the end of the batch is what triggers the transactions
    // callback.
    server.sendEndOfBatch();
    ASSERT_TRUE(events.wait([&] { return events.transactions == 1; }));
    const _PlayerInfoListNode* list = MMGetPlayerTransactionList();
    ASSERT_NE(list->player, nullptr);
    EXPECT_EQ(list->next, nullptr);
    const _PlayerInfo& got = *list->player;
    // Read by count, because a name of 24 characters fills the field and has no terminator to stop
    // at.
    EXPECT_EQ(std::string(got.name, 24), p.name);
    EXPECT_STREQ(got.address, "10.1.2.3");
    EXPECT_EQ(got.order, 7);
    EXPECT_EQ(got.flags, LOBBY_FLAG_INFLIGHT);
    EXPECT_EQ(got.value, 99);
    EXPECT_EQ(got.curRoomSlot, p.cur);
    EXPECT_EQ(got.lastRoomSlot, 0xFFFF);

    // A leaver is announced at once.
    server.sendPlayer('L', p);
    ASSERT_TRUE(events.wait([&] { return events.transactions == 2; }));
    list = MMGetPlayerTransactionList();
    ASSERT_NE(list->player, nullptr);
    EXPECT_TRUE(MMIsLeaving(list->player->flags));
}

TEST_F(LobbyTest, QueueFloodDisconnects) {
    join("Slugger");
    MMStartListening();
    LobbyWirePlayer p;
    std::vector<uint8_t> batch;
    // 4096 records fill the queue exactly and must be accepted without an error. They are not
    // fetched before the extra one is sent, so that one finds the queue full.
    for (int i = 0; i < 4096; ++i) {
        p.order = i;
        p.name = "P" + std::to_string(i);
        batch.push_back('P');
        const std::vector<uint8_t> record = lobby_wire_record(p);
        batch.insert(batch.end(), record.begin(), record.end());
    }
    batch.push_back('p');
    server.send(batch);
    ASSERT_TRUE(events.wait([&] { return events.transactions == 1; }));
    EXPECT_TRUE(errors().empty());
    p.name = "one too many";
    server.sendPlayer('P', p);
    ASSERT_TRUE(events.wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(errors(), std::vector<int>{LOBBY_ERR_ACK});
    EXPECT_TRUE(server.waitClosed());
    int queued = 0;
    // The walk stops at a null node or at one without a player. The overflow ends the connection,
    // but the 4096 records already queued stay available.
    for (const _PlayerInfoListNode* n = MMGetPlayerTransactionList(); n && n->player; n = n->next) ++queued;
    EXPECT_EQ(queued, 4096);
}

// The local player seated in room `room` of four through the server's own record.
class LobbyLaunchTest : public LobbyTest {
  protected:
    // Seats the player the way a real game would: the rooms are set up first, then the client
    // joins, and a record bearing the local player's name gives the seat. Slot 1 is used.
    void seatLocal(int room) {
        MMInitializeRooms(4);
        for (int r = 0; r < 4; ++r) MMInitializeSlots(r, 2, nullptr, nullptr);
        join("Slugger");
        MMStartListening();
        LobbyWirePlayer me;
        me.name = "Slugger";
        me.cur = lobby_room_slot(room, 1);
        server.sendPlayer('P', me);
        server.sendEndOfBatch();
        ASSERT_TRUE(events.wait([&] { return events.transactions == 1; }));
        // Called for its effect, as its result is dropped: the seat is checked once the queued
        // record has been fetched.
        MMGetPlayerTransactionList();
        ASSERT_EQ(MMGetMyCurRoomSlot(), lobby_room_slot(room, 1));
    }
};

TEST_F(LobbyLaunchTest, LaunchTextStartsTheGameInTheLocalRoom) {
    struct Case {
        int myRoom;
        const char* text;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {3, "/cmd=LAUNCHIT3", {3}},
        {2, "/cmd=LAUNCHIT3", {}},
        {3, "/cmd=LAUNCHIT4", {}},  // not a room of the table
        {0, "/cmd=LAUNCHIT", {0}},  // no number reads as room 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" from room ") + std::to_string(c.myRoom));
        // SetUp runs once for the whole test, so every case repeats its work here: clean library,
        // empty record, callbacks registered again, and then a new join.
        LOBBY_Reset();
        events.clear();
        MMRegisterErrorCallback(LobbyEvents::onError);
        MMRegisterChatCallback(LobbyEvents::onChat);
        MMRegisterStartGameCallback(LobbyEvents::onStart);
        MMRegisterNewTransactionsCallback(LobbyEvents::onTransactions);
        seatLocal(c.myRoom);
        server.sendChat(c.text);
        // Messages are handled in the order they were sent. Once this one is reported, the launch
        // text before it has been dealt with, so an empty list of starts is conclusive.
        server.sendChat("after");
        ASSERT_TRUE(events.wait([&] { return !events.chats.empty(); }));
        // The receive thread is still running, so the lists are compared under the lock.
        std::lock_guard<std::mutex> guard(events.lock);
        EXPECT_EQ(events.starts, c.starts);
        EXPECT_EQ(events.chats, std::vector<std::string>{"after"});  // never passed on as chat
    }
}

TEST_F(LobbyLaunchTest, StartGameSendsOneLaunchUntilTheGameStarts) {
    seatLocal(3);
    MMStartGame();
    MMStartGame();
    // The chat travels on the same connection behind the launches. When the server has it, no
    // earlier launch can still be on its way, and the count is final.
    ASSERT_EQ(sendChat("mark"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark"));
    size_t launches = 0;
    for (const LobbyClientMessage& m : server.messages())
        launches += m.kind == 'B' && m.text == "/cmd=LAUNCHIT3";
    EXPECT_EQ(launches, 1u);

    // The start-game callback clears the flag: the next game can be announced.
    server.sendChat("/cmd=LAUNCHIT3");
    ASSERT_TRUE(events.wait([&] { return events.starts.size() == 1; }));
    MMStartGame();
    ASSERT_EQ(sendChat("mark 2"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark 2"));
    launches = 0;
    for (const LobbyClientMessage& m : server.messages())
        launches += m.kind == 'B' && m.text == "/cmd=LAUNCHIT3";
    // The server's record is not cleared in between, so this counts the first launch and the new
    // one.
    EXPECT_EQ(launches, 2u);
}

TEST_F(LobbyTest, ChangeRoomSendsAMoveAndWaitsForTheServer) {
    join("Slugger");
    EXPECT_EQ(MMChangeMyRoom(2, 3), LOBBY_OK);
    ASSERT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == 'u'; }));
    const std::vector<uint8_t> b = server.messages().back().bytes;
    // "u", a 24-byte name and four integers make 41 bytes, and the closing "o" is the 42nd. Seat
    // (2, 3) is sent as 2 << 8 | 3 = 515.
    ASSERT_EQ(b.size(), 42u);
    EXPECT_EQ(field(b, 1, 24), padded("Slugger"));
    EXPECT_EQ(lobby_get_be32(&b[25]), lobby_room_slot(2, 3));
    EXPECT_EQ(lobby_get_be32(&b[37]), 0xFFFF);  // last: where the player is now
    EXPECT_EQ(b[41], 'o');
    // Sending the move changes nothing locally; the player stays unseated until the server's own
    // record arrives.
    EXPECT_EQ(MMGetMyCurRoomSlot(), 0xFFFF);
}

TEST_F(LobbyTest, RefreshAsksForTheFullList) {
    join("Slugger");
    MMRefreshFullPlayerInfoList();
    EXPECT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == 'R'; }));
}

TEST_F(LobbyTest, ResultsUpload) {
    join("Slugger");
    std::string result = "home 5 away 3";
    EXPECT_EQ(sendMSresults(nullptr, result.data(), static_cast<int>(result.size())), LOBBY_OK);
    ASSERT_TRUE(
        server.waitFor([&](const LobbyClientMessage& m) { return m.kind == 'v' && m.text == result; }));

    // A refused upload keeps the connection for another try.
    server.setResultsAnswer("N");
    EXPECT_EQ(sendMSresults(nullptr, result.data(), static_cast<int>(result.size())), LOBBY_ERR_ACK);
    server.setResultsAnswer("O");
    EXPECT_EQ(sendMSresults(nullptr, result.data(), static_cast<int>(result.size())), LOBBY_OK);

    EXPECT_EQ(MMDisconnect(), LOBBY_OK);
    // After a clean disconnect an upload fails with the connect error, while a second disconnect
    // reports an I/O error.
    EXPECT_EQ(sendMSresults(nullptr, result.data(), static_cast<int>(result.size())), LOBBY_ERR_CONNECT);
    EXPECT_EQ(MMDisconnect(), LOBBY_ERR_IO);
}

TEST_F(LobbyTest, ResultsUploadTimesOutWithoutAnAnswer) {
    // Shortens the wait for the missing answer, so that the test ends soon. It is set before the
    // connection is made.
    LOBBY_SetRecvTimeout(200);
    server.setResultsAnswer("");
    join("Slugger");
    char data[] = "r";
    EXPECT_EQ(sendMSresults(nullptr, data, 1), LOBBY_ERR_IO);
}

TEST_F(LobbyTest, DownloadSizes) {
    struct Case {
        size_t size;
        bool delivered;
    };
    // The largest size accepted, an empty file, and one byte too many. An empty file is still
    // delivered: the result is not null.
    for (const Case c : {Case{65536, true}, Case{0, true}, Case{65537, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> contents(c.size);
        // The pattern repeats every 23 bytes, which does not divide a power of two, so a block
        // lost, doubled or shifted during the transfer would show.
        for (size_t i = 0; i < c.size; ++i) contents[i] = static_cast<uint8_t>('a' + i % 23);
        const std::string name = "cfg" + std::to_string(c.size) + ".txt";
        server.setFile(name, contents);
        join("Slugger");
        // The counts run on through all the rounds, so each round compares with the values from
        // before its own download.
        const size_t requests = server.count('x'), received = server.count('O');
        std::string request = name;
        char* file = MMDownLoadConfigFile(request.data());
        ASSERT_EQ(file != nullptr, c.delivered);
        if (file) {
            EXPECT_EQ(std::string(file, c.size), std::string(contents.begin(), contents.end()));
            // The buffer has one byte more than the file, a terminating zero. The caller owns it
            // and releases it with free.
            EXPECT_EQ(file[c.size], 0);
            std::free(file);
        }
        const std::string mark = "mark " + name;
        ASSERT_EQ(sendChat(mark), LOBBY_OK);
        ASSERT_TRUE(server.waitChat(mark));
        // A delivered file costs one 'x' and one 'O' from the client; an oversized one gets
        // neither. The mark has arrived by now, so neither can still follow, and it shows that the
        // refusal kept the connection.
        EXPECT_EQ(server.count('x'), requests + (c.delivered ? 1 : 0));
        EXPECT_EQ(server.count('O'), received + (c.delivered ? 1 : 0));
        EXPECT_TRUE(errors().empty());
        ASSERT_EQ(MMDisconnect(), LOBBY_OK);
        ASSERT_TRUE(server.waitClosed());
    }
}

TEST_F(LobbyTest, DownloadOfAMissingFileKeepsTheConnection) {
    join("Slugger");
    char name[] = "missing.cfg";
    EXPECT_EQ(MMDownLoadConfigFile(name), nullptr);
    // A missing file is reported through the error callback besides the null result, unlike an
    // oversized one, which gives null without an error.
    EXPECT_EQ(errors(), std::vector<int>{LOBBY_ERR_NOFILE});
    EXPECT_EQ(sendChat("still here"), LOBBY_OK);
    EXPECT_TRUE(server.waitChat("still here"));
}

TEST_F(LobbyTest, DownloadWithABadEndDisconnects) {
    server.setFile("a.cfg", {'1', '2'});
    server.setFileDoneAnswer("X");
    join("Slugger");
    char name[] = "a.cfg";
    // The contents arrive whole, but without the right closing answer they are not handed out, and
    // the connection is given up.
    EXPECT_EQ(MMDownLoadConfigFile(name), nullptr);
    EXPECT_EQ(errors(), std::vector<int>{LOBBY_ERR_ACK});
    EXPECT_TRUE(server.waitClosed());
}

TEST_F(LobbyTest, DownloadWhileListeningSendsNothing) {
    server.setFile("a.cfg", {'1'});
    join("Slugger");
    MMStartListening();
    char name[] = "a.cfg";
    // The receive thread is already reading this connection, and a second reader would compete
    // with it for the answer. The call gives up before it sends its 'z' request.
    EXPECT_EQ(MMDownLoadConfigFile(name), nullptr);
    ASSERT_EQ(sendChat("mark"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark"));
    EXPECT_EQ(server.count('z'), 0u);
}

TEST_F(LobbyTest, KeepAliveAfterThirtySecondsIdle) {
    LOBBY_SetClock(lobby_test_clock);
    // Set before the join, so that the idle time is counted from this clock.
    g_lobbyTestNow = 1000;
    join("Slugger");
    MMStartListening();
    g_lobbyTestNow = 31000;  // exactly 30 s idle: not yet
    pump();
    ASSERT_EQ(sendChat("quiet"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("quiet"));
    EXPECT_EQ(server.count('!'), 0u);
    // The last chat went out at 31000, so this is 30001 ms later, just past the limit. The client
    // has to notice by itself: nothing is sent to wake it.
    g_lobbyTestNow = 61001;
    ASSERT_TRUE(server.waitFor([](const LobbyClientMessage& m) { return m.kind == '!'; }));
    // Two more passes at the same clock value must not repeat it, since the keep-alive itself
    // counts as traffic.
    pump();
    pump();
    ASSERT_EQ(sendChat("mark"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark"));
    EXPECT_EQ(server.count('!'), 1u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(LobbyTest, NoKeepAliveWhileChatFlows) {
    LOBBY_SetClock(lobby_test_clock);
    g_lobbyTestNow = 0;
    join("Slugger");
    MMStartListening();
    // Ten steps of 20 s add up to 200 s, but no gap reaches the 30 s limit because each chat
    // restarts the count. pump() makes the receive thread check at every step.
    for (uint64_t t = 20000; t <= 200000; t += 20000) {
        g_lobbyTestNow = t;
        ASSERT_EQ(sendChat("tick"), LOBBY_OK);
        pump();
    }
    ASSERT_EQ(sendChat("mark"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark"));
    EXPECT_EQ(server.count('!'), 0u);
}

// The socket stream, sending at most a few bytes a call so that a message goes out in
// many pieces and two unserialised senders would interleave.
const LOBBY_Stream* g_socketStream = nullptr;

// Passes at most 7 bytes to the real stream and returns what that stream reports, so the library
// has to loop until a message is out. A chat of 1500 characters is 1505 bytes with opcode and
// length, at least 215 calls.
int choppy_send(void*, int handle, const void* data, int length) {
    std::this_thread::yield();
    // The real stream gets its own context; the one passed in is ignored.
    return g_socketStream->send(g_socketStream->context, handle, data, length < 7 ? length : 7);
}

TEST_F(LobbyTest, ConcurrentSendersDoNotInterleave) {
    // Fetched before the replacement is installed, since choppy_send forwards to it.
    g_socketStream = &LOBBY_CurrentStream();
    LOBBY_Stream choppy = *g_socketStream;
    choppy.send = choppy_send;
    LOBBY_SetStream(&choppy);
    join("Slugger");
    constexpr int kEach = 40;
    constexpr size_t kSize = 1500;
    auto sender = [this](char fill) {
        const std::string text(kSize, fill);
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(sendChat(text), LOBBY_OK);
    };
    std::thread a(sender, 'a'), b(sender, 'b');
    a.join();
    b.join();
    ASSERT_EQ(sendChat("mark"), LOBBY_OK);
    ASSERT_TRUE(server.waitChat("mark"));
    int whole = 0;
    for (const LobbyClientMessage& m : server.messages())
        if (m.kind == 'B') whole += m.text == std::string(kSize, 'a') || m.text == std::string(kSize, 'b');
    // Had two messages been mixed, their texts would no longer be a single repeated letter, and
    // stray bytes would be read as opcodes. All 2 * 40 must be whole.
    EXPECT_EQ(whole, 2 * kEach);
    EXPECT_EQ(server.count('?'), 0u);
    // Hang up while choppy still exists: TearDown runs after the test body, when this local stream
    // is gone.
    MMDisconnect();
}

}  // namespace
