/*
 * Tests the session layer from both ends: what it puts on the wire, and what it makes of frames
 * handed to it. Sending tests call connect() and compare the frames that peerwaits() returns with
 * frames built by hand; receiving tests push frames in with deliver() or feed() and then read them
 * through the public calls. A frame is a kind byte, a length byte that counts the whole frame, and
 * at most 126 bytes of content. Failure is sticky: once a status is set, reads and sends are
 * refused, so tests that go through several failures call NETPLAY_Reset between them.
 */
#include "game/netplay/netplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/league/settings.h"
#include "game/netplay/huffman.h"
#include "tests/support/connpair.h"
#include "tests/support/linkfixture.h"
#include "tests/game/netplay/sessionfixture.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/key.h"

namespace {

using namespace sessionfixture;

// Repeatable test bytes. The sum is at most 250 + 3, so it never wraps; with seed 1 the first two
// bytes are 4 and 8.
Bytes pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 7 + seed) % 251 + (i % 13 == 0 ? 3 : 0));
    return b;
}

// A 40-byte player-information frame: kind, length, reply wanted, a zero, the version low byte
// first, then 32 bytes of name. The copy stops at 32, so a name of that length arrives with no
// terminator.
Bytes playerinfo(uint32_t version, uint8_t reply, const char* name) {
    Bytes f(40, 0);
    f[0] = ',';
    f[1] = 40;
    f[2] = reply;
    for (int i = 0; i < 4; ++i) f[4 + i] = uint8_t(version >> (8 * i));
    std::memcpy(&f[8], name, std::min<size_t>(std::strlen(name), 32));
    return f;
}

// The chunks a block travels as, the way the sending side cuts them.
std::vector<Bytes> chunksof(const Bytes& block) {
    // 126 bytes of content and the two header bytes fill a 128-byte frame. A block of 300 bytes
    // gives chunks of 126, 126 and 48, and an empty block gives none.
    std::vector<Bytes> out;
    for (size_t at = 0; at < block.size(); at += 126)
        out.push_back(frame(
            '.', Bytes(block.begin() + long(at), block.begin() + long(std::min(block.size(), at + 126)))));
    return out;
}

// Low byte first, the order in which lengths and file sizes travel.
Bytes word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The block as the encoder packs it. The extra 1024 bytes are room for data that grows when coded;
// a negative result is turned into an empty vector, not a huge size.
Bytes coded(const Bytes& data) {
    Bytes out(data.size() + 1024);
    const int32_t n = encodehuf(data.data(), int32_t(data.size()), out.data(), int32_t(out.size()), nullptr);
    out.resize(size_t(std::max(n, 0)));
    return out;
}

TEST_F(Session, MessageOfAFullFrameGoesWholeAndALongerOneIsRefused) {
    connect();
    const Bytes full = pattern(126, 1);
    EXPECT_EQ(NETPLAY_SendMessage(full.data(), 126), 126);
    // One byte over the limit gives 0 and sends nothing: the peer's second frame below is already
    // the input.
    EXPECT_EQ(NETPLAY_SendMessage(pattern(127, 2).data(), 127), 0);
    EXPECT_EQ(NETPLAY_SendChunk(pattern(127, 2).data(), 127), 0);
    const Bytes input = pattern(12, 3);
    EXPECT_EQ(NETPLAY_SendInput(input.data(), 12), 12);
    const auto seen = peerwaits(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], frame(')', full));
    EXPECT_EQ(seen[0].size(), 128u);
    EXPECT_EQ(seen[1], frame('*', input));
}

TEST_F(Session, PlayerInformationOnTheWire) {
    connect();
    EXPECT_EQ(NETPLAY_SendPlayerInfo("Ann", 1), 1);
    EXPECT_EQ(NETPLAY_SendPlayerInfo("An extraordinarily long player name", 0), 1);
    const auto seen = peerwaits(2);
    // Written out byte by byte, independently of playerinfo(): 0x2C is ',', 0x28 is the length 40,
    // and 38 12 00 00 is version 4664.
    Bytes ann = {0x2C, 0x28, 0x01, 0x00, 0x38, 0x12, 0x00, 0x00, 0x41, 0x6E, 0x6E, 0x00};
    ann.resize(40, 0);
    EXPECT_EQ(seen[0], ann);
    ASSERT_EQ(seen[1].size(), 40u);
    EXPECT_EQ(seen[1][2], 0);
    // Reading up to the terminator gives 31 characters, so the last byte of the 32-byte field
    // stays zero even for a name that is cut.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&seen[1][8])),
              std::string("An extraordinarily long player name").substr(0, 31));
}

TEST_F(Session, SixtyFourthMessageWaitsWithTheConnectionThenArrivesInOrder) {
    connect(100);
    for (uint8_t i = 0; i < 64; ++i) peersend(frame(')', {'m', 0, i}));
    // The queue holds 63 messages. The 64th is refused, not lost: the connection keeps it and
    // offers it again.
    ASSERT_TRUE(linkfixture::eventually([&] {
        const auto s = connpair::seen(&slot->conn);
        return s.delivered == 63 && s.refused > 0;
    }));
    uint8_t buffer[126];
    // Taking one message frees the place that the waiting one needs; the third byte numbers the
    // messages and so proves their order.
    ASSERT_EQ(NETPLAY_ReceiveMessage(buffer, 126), 3);
    EXPECT_EQ(buffer[2], 0);
    ASSERT_TRUE(linkfixture::eventually([&] { return connpair::seen(&slot->conn).delivered == 64; }));
    for (uint8_t i = 1; i < 64; ++i) {
        ASSERT_EQ(NETPLAY_ReceiveMessage(buffer, 126), 3);
        EXPECT_EQ(buffer[2], i);
    }
    EXPECT_EQ(NETPLAY_ReceiveMessage(buffer, 126), 0);
}

TEST_F(Session, PeerWithAnotherVersionIsConnectedAndAnswered) {
    connect();
    NETPLAY_SetSlotState(0, NETPLAY_SLOTREADY);
    NETPLAY_SetLocalName("Bea");
    // The peer's version is one above our 4664, and its reply byte asks for an answer.
    peersend(playerinfo(4665, 1, "Carl"));
    ASSERT_TRUE(linkfixture::eventually([] { return NETPLAY_GetSlotState(0) == NETPLAY_SLOTCONNECTED; }));
    EXPECT_EQ(NETPLAY_HasVersionMismatch(), 1);
    EXPECT_EQ(NETPLAY_HasFailed(), 0);
    char name[32];
    NETPLAY_GetSlotName(name, 0);
    EXPECT_STREQ(name, "Carl");
    const auto seen = peerwaits(1);
    // The answer has reply byte 0, so two machines don't go on answering each other.
    EXPECT_EQ(seen[0], playerinfo(4664, 0, "Bea"));
    char names[NETPLAY_SLOTS][32];
    NetPlayerNames(names);
    EXPECT_STREQ(names[0], "Carl");
    EXPECT_STREQ(names[1], "");
}

TEST_F(Session, PlayerInformationOfOurOwnVersionLeavesTheFlagAlone) {
    connect();
    NETPLAY_SetSlotState(0, NETPLAY_SLOTREADY);
    // The name fills all 32 bytes without a terminator; storing it cuts the last character, the
    // exclamation mark, to make room for one.
    peersend(playerinfo(4664, 0, "A name of thirty-two characters!"));
    ASSERT_TRUE(linkfixture::eventually([] { return NETPLAY_GetSlotState(0) == NETPLAY_SLOTCONNECTED; }));
    EXPECT_EQ(NETPLAY_HasVersionMismatch(), 0);
    char name[32];
    NETPLAY_GetSlotName(name, 0);
    EXPECT_STREQ(name, "A name of thirty-two characters");
    EXPECT_EQ(NETPLAY_CountConnected(), 1);
    // No answer was asked for: the first frame the peer sees is the next message.
    EXPECT_EQ(NETPLAY_SendMessage("z", 1), 1);
    EXPECT_EQ(peerwaits(1), std::vector<Bytes>{frame(')', {'z'})});
}

// The link's thread stores a peer's name while the main thread reads it: every read is
// one whole name, never the head of one over the tail of the other.
TEST_F(Session, ANameArrivingOnTheLinkThreadIsReadWhole) {
    const std::string longname(31, 'L');
    const Bytes names[2] = {playerinfo(4664, 0, longname.c_str()), playerinfo(4664, 0, "sh")};
    std::atomic<bool> done{false};
    std::thread link([&] {
        // The names alternate and the last index, 3999, is odd, so "sh" must be the name left at
        // the end.
        for (int i = 0; i < 4000; ++i) deliver(names[i & 1]);
        done = true;
    });
    int torn = 0;
    while (!done.load()) {
        char name[32];
        NETPLAY_GetSlotName(name, 0);
        const std::string seen(name);
        // An empty name is allowed, because the reader may run before the first frame has been
        // stored.
        torn += seen != longname && seen != "sh" && !seen.empty();
    }
    link.join();
    EXPECT_EQ(torn, 0);
    char name[32];
    NETPLAY_GetSlotName(name, 0);
    EXPECT_STREQ(name, "sh");
}

// In a ')' message the second byte is overwritten with the number of the slot whose connection
// delivered it, so a sender can't choose it: 9 becomes 3 for slot 3, and 0 for a connection that
// is no slot. A '.' frame keeps its 9.
TEST_F(Session, MessageIsStampedWithTheSlotThatDeliveredIt) {
    NETPLAY_SLOT* three = NETPLAY_GetSlot(3);
    CONN stranger{};
    EXPECT_EQ(deliver(&three->conn, frame(')', {'A', 9, 'x'})), 5);
    EXPECT_EQ(deliver(&stranger, frame(')', {'A', 9, 'y'})), 5);
    EXPECT_EQ(deliver(&three->conn, frame('.', {'A', 9, 'z'})), 5);
    uint8_t buffer[126];
    struct Expect {
        uint8_t byte1, byte2;
    };
    for (const Expect& e : {Expect{3, 'x'}, Expect{0, 'y'}, Expect{9, 'z'}}) {
        ASSERT_EQ(NETPLAY_ReceiveMessage(buffer, 126), 3);
        EXPECT_EQ(buffer[1], e.byte1);
        EXPECT_EQ(buffer[2], e.byte2);
    }
    // A player-information frame from a connection that is no slot is only taken.
    EXPECT_EQ(deliver(&stranger, playerinfo(4665, 1, "Zed")), 40);
    EXPECT_EQ(NETPLAY_HasVersionMismatch(), 0);
}

TEST_F(Session, ReadsCopyAtMostTheCallersCount) {
    ASSERT_EQ(deliver(frame(')', {1, 2, 3, 4, 5})), 7);
    ASSERT_EQ(deliver(frame('*', {6, 7, 8})), 5);
    ASSERT_EQ(deliver(frame('+', {9})), 3);
    uint8_t buffer[8] = {};
    EXPECT_EQ(NETPLAY_PeekMessage(buffer, 2), 2);
    // Three of the five bytes are copied and the message is gone with its remainder, so the drop
    // that follows finds nothing.
    EXPECT_EQ(NETPLAY_ReceiveMessage(buffer, 3), 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(NETPLAY_DropMessage(), 0);  // the '+' frame was never stored
    EXPECT_EQ(NETPLAY_ReceiveInput(buffer, 8), 3);
    EXPECT_EQ(buffer[0], 6);
    ASSERT_EQ(deliver(frame('*', {1})), 3);
    NETPLAY_ClearInputQueue();
    EXPECT_EQ(NETPLAY_ReceiveInput(buffer, 8), 0);
}

TEST_F(Session, FailedGameRefusesReadsAndSendsAndSwallowsFrames) {
    connect();
    // A message is waiting, so the -1 from the read comes from the failure and not from an empty
    // queue.
    ASSERT_GT(deliver(frame(')', {'q', 0})), 0);
    NETPLAY_SetTimedOut();
    uint8_t buffer[8];
    EXPECT_EQ(NETPLAY_ReceiveMessage(buffer, 8), -1);
    // Peeking differs from the other reads: on a failed game it returns 0, not -1.
    EXPECT_EQ(NETPLAY_PeekMessage(buffer, 8), 0);
    EXPECT_EQ(NETPLAY_DropMessage(), -1);
    EXPECT_EQ(NETPLAY_ReceiveInput(buffer, 8), -1);
    EXPECT_EQ(NETPLAY_SendMessage("x", 1), -1);
    EXPECT_EQ(NETPLAY_SendInput("x", 1), -1);
    EXPECT_EQ(NETPLAY_SendPlayerInfo("x", 0), -1);
    EXPECT_EQ(NETPLAY_SendBlock("x", 1), -1);
    EXPECT_EQ(NETPLAY_ReceiveBlock(buffer, 1), -1);
    // A lone byte would otherwise be an unsound frame with status 3; here it is swallowed and the
    // first failure, status 2, stays.
    EXPECT_EQ(deliver(Bytes{'Z'}), 1);  // taken whatever it is
    EXPECT_EQ(NETPLAY_GetStatus(), 2);
    EXPECT_EQ(connpair::seen(b).delivered, 0);
}

TEST_F(Session, UnsoundFramesFailTheGameAndAreTaken) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes shortinfo = playerinfo(4664, 0, "Ann");
    shortinfo[1] = 39;
    shortinfo.resize(39);
    Bytes toolong = frame(')', Bytes(127, 1));
    // The length byte has to lie between 2 and 128 and agree with what arrived: {')', 6, 1, 2}
    // claims six bytes and has four. Player information must also be its full 40 bytes.
    const Case cases[] = {
        {"one byte", {')'}},
        {"length byte 0", {')', 0, 1}},
        {"length byte 1", {')', 1}},
        {"length byte 129", toolong},
        {"shorter than its length byte", {')', 6, 1, 2}},
        {"player information of 39 bytes", shortinfo},
        {"unknown kind", frame('Z', {1, 2})},
    };
    for (const Case& c : cases) {
        NETPLAY_Reset();
        // Even an unsound frame is reported as taken, so the failure shows in the status and not
        // in this result.
        EXPECT_GT(deliver(c.bytes), 0) << c.what;
        EXPECT_EQ(NETPLAY_GetStatus(), 3) << c.what;
    }
    NETPLAY_Reset();
    // The longest sound frame, 126 bytes of content and 2 of header, just passes.
    EXPECT_EQ(deliver(frame(')', Bytes(126, 1))), 128);
    EXPECT_EQ(NETPLAY_GetStatus(), 0);
}

TEST_F(Session, RoutingByLinkKind) {
    struct Case {
        int32_t kind;
        std::vector<int32_t> live;  // slots in state 3
        std::vector<int32_t> excluded;
        int32_t except;
        int expect;
        std::vector<int32_t> dropped;
    };
    // No slot here is open, so every transmit fails.
    const Case cases[] = {
        {-1, {}, {}, -1, 0, {}},    {5, {}, {}, -1, 0, {}},  {0, {}, {}, -1, 0, {}},
        {2, {}, {}, 4, 1, {}},      {4, {}, {}, -1, 1, {}},  {4, {2}, {2}, -1, -1, {}},
        {4, {2}, {}, 2, 1, {}},     {4, {2}, {}, -1, 0, {}}, {4, {1, 5}, {}, -1, 1, {1, 5}},
        {4, {1, 5}, {5}, 1, 1, {}},
    };
    const Bytes f = frame(')', {'A', 0});
    for (const Case& c : cases) {
        // The reset also lifts the exclusions: slot 2 is excluded in one case and has to be usable
        // again two cases later.
        NETPLAY_Reset();
        NETPLAY_SetLinkKind(c.kind);
        for (int32_t s : c.live) NETPLAY_SetSlotState(s, NETPLAY_SLOTCONNECTED);
        for (int32_t s : c.excluded) NETPLAY_ExcludeSlot(s);
        EXPECT_EQ(NETPLAY_SendFrame(f.data(), int32_t(f.size()), c.except), c.expect) << c.kind;
        for (int32_t s : c.dropped) EXPECT_EQ(NETPLAY_GetSlotState(s), NETPLAY_SLOTDROPPED) << c.kind;
    }
}

TEST_F(Session, RetriedSendGivesUpAfterFourHundredTries) {
    NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);  // slot 0 is not open
    const uint32_t before = TIMER_ticks();
    EXPECT_EQ(NETPLAY_SendMessage("hi", 2), 0);
    const uint32_t waited = TIMER_ticks() - before;
    // Four hundred tries have 399 pauses of 5 ticks between them, at least 1995 ticks. Giving up
    // returns 0 and doesn't fail the game.
    EXPECT_GE(waited, 399u * 5);  // the clock runs free here, so only the least is known
    EXPECT_EQ(NETPLAY_HasFailed(), 0);
}

TEST_F(Session, CloseEndsTheGameButKeepsTheLastLinkKind) {
    connect();
    // An explicit close ends the session even with stay-open set.
    NETPLAY_SetStayOpen(1);
    NETPLAY_Close();
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKNONE);
    EXPECT_EQ(NETPLAY_GetLastLinkKind(), NETPLAY_LINKDIRECTTCP);
    EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTFREE);
    EXPECT_EQ(CONN_whichlist(&slot->conn), 0);
    NETPLAY_Close();  // nothing open: harmless
    // The second close finds no link, and must not replace the remembered kind with "none".
    EXPECT_EQ(NETPLAY_GetLastLinkKind(), NETPLAY_LINKDIRECTTCP);
}

TEST_F(Session, ConnectAbortCheckIgnoresKeysWhenNotConnecting) {
    pendingkey = 27;
    EXPECT_EQ(NETPLAY_CheckConnectAbort(&slot->conn), 0);
    // Outside a connection attempt the key is not consumed, so the escape is still there for
    // NETPLAY_EscapePressed.
    EXPECT_EQ(pendingkey.load(), 27u);  // left queued
    EXPECT_EQ(NETPLAY_EscapePressed(), 1);
    pendingkey = 'a';
    EXPECT_EQ(NETPLAY_EscapePressed(), 0);
}

TEST_F(Session, BlocksGoRawUpTo122BytesAndCodedBeyond) {
    connect();
    const Bytes raw = pattern(122, 5);
    const Bytes longer = pattern(123, 6);
    EXPECT_EQ(NETPLAY_SendBlock(raw.data(), 122), 122);
    // The result counts the caller's bytes, not the coded ones that travel.
    EXPECT_EQ(NETPLAY_SendBlock(longer.data(), 123), 123);
    const Bytes code = coded(longer);
    ASSERT_FALSE(code.empty());
    // A 122-byte block is a single raw frame. One byte more, and the block goes as a four-byte
    // frame with the coded length, followed by the coded bytes in chunks.
    std::vector<Bytes> expect = {frame('.', raw), frame('.', word(uint32_t(code.size())))};
    for (const Bytes& c : chunksof(code)) expect.push_back(c);
    EXPECT_EQ(peerwaits(expect.size()), expect);
}

// Feeds the message ring as the peer's chunks would.
void feed(const std::vector<Bytes>& frames) {
    // A failed ASSERT here returns only from this helper; the calling test carries on.
    for (const Bytes& f : frames) ASSERT_GT(deliver(f), 0);
}

TEST_F(Session, ReceivedBlocks) {
    const Bytes raw = pattern(122, 7);
    const Bytes big = pattern(300, 8);
    const Bytes code = coded(big);
    std::vector<Bytes> codedframes = {frame('.', word(uint32_t(code.size())))};
    for (const Bytes& c : chunksof(code)) codedframes.push_back(c);

    // The filler 0xEE makes any byte written where none should be visible.
    Bytes out(400, 0xEE);
    feed(chunksof(raw));
    EXPECT_EQ(NETPLAY_ReceiveBlock(out.data(), 122), 122);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), out.begin()));

    feed({frame(')', {1, 2})});  // a stray short entry before the length is passed over
    feed(codedframes);
    EXPECT_EQ(NETPLAY_ReceiveBlock(out.data(), 300), 300);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), out.begin()));
    EXPECT_EQ(NETPLAY_GetStatus(), 0);

    // More bytes than expected: nothing is copied.
    std::fill(out.begin(), out.end(), 0xEE);
    // Twenty bytes arrive for a block of ten: the result is 0 and the buffer is left alone, not
    // filled with the first ten.
    feed({frame('.', pattern(20, 1))});
    EXPECT_EQ(NETPLAY_ReceiveBlock(out.data(), 10), 0);
    EXPECT_EQ(out[0], 0xEE);
}

TEST_F(Session, ReceivedBlocksThatCannotBeSoundFailTheGame) {
    const Bytes big = pattern(200, 9);
    const Bytes code = coded(big);
    struct Case {
        const char* what;
        std::vector<Bytes> frames;
        int32_t n;
    };
    std::vector<Bytes> shortdecode = {frame('.', word(uint32_t(code.size())))};
    for (const Bytes& c : chunksof(code)) shortdecode.push_back(c);
    // For 123 bytes the longest coded length accepted is 123 + 1024 = 1147, and the first case
    // says 1148. The second would be -16 as a signed number, so a signed comparison would let it
    // through. The third codes 200 bytes where 300 are asked for, and the last sends the 130 bytes
    // it announces, but not as coded data.
    const Case cases[] = {
        {"coded length beyond n + 1024", {frame('.', word(123 + 1025))}, 123},
        {"coded length near 4 GiB", {frame('.', word(0xFFFFFFF0u))}, 123},
        {"decodes to fewer bytes than asked", shortdecode, 300},
        {"not a coded block",
         {frame('.', word(130)), frame('.', Bytes(126, 0x55)), frame('.', Bytes(4, 0x55))},
         200},
    };
    for (const Case& c : cases) {
        NETPLAY_Reset();
        feed(c.frames);
        Bytes out(size_t(c.n));
        EXPECT_EQ(NETPLAY_ReceiveBlock(out.data(), c.n), -1) << c.what;
        EXPECT_EQ(NETPLAY_GetStatus(), 3) << c.what;
    }
}

TEST_F(Session, BlockThatNeverComesTimesOutAfterAMinute) {
    uint8_t out[200];
    // One size on each side of the 122-byte limit, so both the raw wait and the wait for a coded
    // length are timed.
    for (int32_t n : {100, 200}) {
        NETPLAY_Reset();
        const uint32_t before = TIMER_ticks();
        EXPECT_EQ(NETPLAY_ReceiveBlock(out, n), -1);
        EXPECT_EQ(NETPLAY_GetStatus(), 2);
        EXPECT_GE(TIMER_ticks() - before, 6000u);
    }
}

// The frames of a file: its size as a four-byte block, then pieces of up to 124 bytes, each sent
// as a block of its own. A full piece is over 122 bytes and goes coded behind its length, so 130
// bytes become a coded piece of 124 and a raw one of 6.
std::vector<Bytes> fileframes(const Bytes& content, uint32_t size) {
    std::vector<Bytes> out = chunksof(word(size));
    for (size_t at = 0; at < content.size(); at += 124) {
        const Bytes piece(content.begin() + long(at),
                          content.begin() + long(std::min(content.size(), at + 124)));
        if (piece.size() > 122) out.push_back(frame('.', word(uint32_t(coded(piece).size()))));
        for (const Bytes& c : chunksof(piece.size() > 122 ? coded(piece) : piece)) out.push_back(c);
    }
    return out;
}

TEST_F(Session, ReceivedFileAppearsOnlyWhenWhole) {
    TempDir dir;
    const Bytes content = pattern(130, 11);
    feed(fileframes(content, 130));
    EXPECT_EQ(NETPLAY_ReceiveFile(dir.file("got").c_str()), 1);
    EXPECT_EQ(dir.read("got"), content);

    // The peer had no file: nothing is written.
    feed(fileframes({}, 0));
    // Size 0 counts as success although no file is made.
    EXPECT_EQ(NETPLAY_ReceiveFile(dir.file("none").c_str()), 1);
    EXPECT_FALSE(dir.exists("none"));

    // The link fails after the first piece: neither the file nor a part of it stays.
    const Bytes longer = pattern(248, 12);
    std::vector<Bytes> frames = fileframes(longer, 248);
    // The 248 bytes make two coded pieces; without the last two frames the second can't be
    // completed, and the receiver times out with the first already in hand.
    frames.resize(frames.size() - 2);
    feed(frames);
    EXPECT_EQ(NETPLAY_ReceiveFile(dir.file("cut").c_str()), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 2);
    EXPECT_FALSE(dir.exists("cut"));

    // A size above 16 MiB is refused before anything is written.
    NETPLAY_Reset();
    feed(fileframes({}, (16u << 20) + 1));
    EXPECT_EQ(NETPLAY_ReceiveFile(dir.file("huge").c_str()), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 3);
    EXPECT_FALSE(dir.exists("huge"));
    std::string listing;
    for (const char* name : {"got", "none", "cut", "huge"}) listing += dir.exists(name) ? name : "";
    EXPECT_EQ(listing, "got");
}

TEST_F(Session, SentFileIsItsSizeThenItsPieces) {
    connect();
    TempDir dir;
    const Bytes content = pattern(130, 13);
    ASSERT_TRUE(dir.write("f", content));
    EXPECT_EQ(NETPLAY_SendFile(dir.file("f").c_str()), 1);
    const std::vector<Bytes> expect = fileframes(content, 130);
    EXPECT_EQ(peerwaits(expect.size()), expect);
    // A missing file is no error for the sender: it announces size 0, so the receiver isn't left
    // waiting.
    EXPECT_EQ(NETPLAY_SendFile(dir.file("missing").c_str()), 1);
    // The peer's list still holds the first file's frames, so the wait is for one more than those.
    auto seen = peerwaits(expect.size() + 1);
    EXPECT_EQ(seen.back(), frame('.', word(0)));
}

TEST_F(Session, AccessorsAndSettings) {
    NETPLAY_SetLocalName("A name of more than thirty-one characters");
    char name[40];
    NETPLAY_GetLocalName(name);
    EXPECT_EQ(std::string(name), std::string("A name of more than thirty-one characters").substr(0, 31));
    // The 9s are neither default, so the checks below prove that both settings were written.
    SETTINGS_block.cameraView[0] = 9;
    SETTINGS_block.netMatchOption = 9;
    NETPLAY_SetNetMatchDefaults();
    EXPECT_EQ(SETTINGS_block.cameraView[0], 3);
    EXPECT_EQ(SETTINGS_block.cameraView[1], 1);
    EXPECT_EQ(SETTINGS_block.netMatchOption, 0);
    // A derby needs game mode 5 and an open link together; the next checks take away one of them
    // at a time.
    SETTINGS_block.gameMode = 5;
    EXPECT_EQ(NETPLAY_IsNetDerby(), 0);  // no network game
    NETPLAY_SetLinkKind(NETPLAY_LINKSERIAL);
    EXPECT_EQ(NETPLAY_IsNetDerby(), 1);
    SETTINGS_block.gameMode = 0;
    EXPECT_EQ(NETPLAY_IsNetDerby(), 0);
    // Push and pop have to be paired: the pop brings back the flags that the push replaced with
    // MEM_TOP.
    const uint32_t flags = MEM_defaultflags;
    NETPLAY_PushAllocFlags();
    EXPECT_EQ(MEM_defaultflags, uint32_t(MEM_TOP));
    NETPLAY_PopAllocFlags();
    EXPECT_EQ(MEM_defaultflags, flags);
    NETPLAY_SetSlotState(2, NETPLAY_SLOTCONNECTED);
    NETPLAY_SetSlotState(4, NETPLAY_SLOTREADY);
    // Only the connected state counts; slot 4 is merely ready, so the result is 1 and not 2.
    EXPECT_EQ(NETPLAY_CountConnected(), 1);
    NETPLAY_SetLocalSlot(4);
    EXPECT_EQ(NETPLAY_GetLocalSlot(), 4);
    NETPLAY_Reset();
    EXPECT_EQ(NETPLAY_GetLocalSlot(), 0);
    EXPECT_EQ(NETPLAY_CountConnected(), 0);
}

}  // namespace
