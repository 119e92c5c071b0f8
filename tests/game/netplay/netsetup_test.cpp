// Link set-up of every kind but direct TCP/IP: time limits on the virtual clock, the
// browse list's merging, the Internet host's slots, and two processes per kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "platform/mastlink/mastlink.h"
#include "platform/ras/ras.h"
#include "platform/serial/serial.h"
#include "platform/sockets/sockets.h"
#include "tests/game/netplay/peersession.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/childprocess.h"
#include "tests/support/ipxnodes.h"
#include "tests/support/linkfixture.h"
#include "tests/support/masterserver.h"
#include "tests/support/serialrig.h"
#include "tests/support/tapiprovider.h"
#include "tests/support/tempdir.h"
#include "tests/support/virtualtimer.h"
#include "tests/support/waituntil.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/serial.h"
#include "tolm/patch2/pc/tapipkt.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

const uint8_t kDocumentation[4] = {192, 0, 2, 1};  // answered as our address, never contacted
const uint8_t kLoopback[4] = {127, 0, 0, 1};

// Escape is pressed from this tick on (0: never).
std::atomic<uint32_t> escapeat{0};
// The signed difference keeps the comparison right when the tick counter wraps: with at =
// 0xFFFFFFF0 and the clock at 0x10 the difference is 32, so the key counts as pressed. From that
// tick on each call returns 27, so a later wait would end at once too.
uint32_t readkey() {
    const uint32_t at = escapeat.load();
    return at && int32_t(TIMER_ticks() - at) >= 0 ? 27 : 0;
}

// Puts readkey in place of the keyboard for as long as the object lives and then restores the
// earlier hook. Copying is ruled out because a second owner would restore the hook a second time.
class Keys {
  public:
    Keys() : saved(KEY_readhook) {
        // Clears the time left by an earlier test, which would otherwise press Escape right away.
        escapeat = 0;
        KEY_readhook = readkey;
    }
    ~Keys() { KEY_readhook = saved; }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

  private:
    KEY_ReadHook saved;
};

// ---- Serial links on the virtual clock, which the rig ticks whenever nothing is in flight ----

class SerialClock : public testing::Test {
  protected:
    // The virtual timer goes in before TIMER_init starts the clock at 100 ticks a second. The tick
    // counts in these tests rest on that rate: 2000 ticks are 20 seconds.
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        virtualtimer::install();
        TIMER_init(100);
        rig = std::make_unique<serialrig::Rig>();
        NETPLAY_Init();
    }
    // The link and the ports are closed while the rig and the virtual clock still exist.
    // CONNpackettimeout is a global that setting up a link changes, so it is put back by hand for
    // the tests that follow.
    void TearDown() override {
        NETPLAY_Close();
        SERIAL_closeall();
        rig.reset();
        virtualtimer::uninstall();
        CONNpackettimeout = 400;
    }
    // Opens with the role against a silent line; the ticks the open took.
    uint32_t opensilent(int32_t role) {
        rig->line(0);
        // The clock must be running before the open, since on a silent line the open ends just by
        // its time limit or by Escape, and both are measured on this clock.
        rig->runclock();
        EXPECT_EQ(NETPLAY_SetupSerialLink(role, 0, 13), 1);
        // Taken after the set-up so that the open alone is timed. Unsigned subtraction gives the
        // right count even if the ticks wrap in between.
        const uint32_t before = TIMER_ticks();
        EXPECT_EQ(NETPLAY_OpenSerialLink(role), 0);
        return TIMER_ticks() - before;
    }
    Keys keys;
    std::unique_ptr<serialrig::Rig> rig;
};

TEST_F(SerialClock, OnlyTheEightComPortsCanBeSetUp) {
    // -1 and 8 lie just outside the accepted range 0 to 7. A refused port still leaves the link
    // kind and the time-out set, which is why the loop closes after each round, accepted or not.
    for (const auto& [port, result] : {std::pair{-1, 0}, {0, 1}, {7, 1}, {8, 0}}) {
        EXPECT_EQ(NETPLAY_SetupSerialLink(0, port, 13), result) << port;
        EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKSERIAL);
        EXPECT_EQ(CONNpackettimeout.load(), 4000);  // 40 seconds at 100 ticks a second
        if (result) {
            const CONN_SERIALAREA& a = NETPLAY_GetSlot(0)->conn.area.serial;
            EXPECT_EQ(a.port, port);
            EXPECT_EQ(a.speed, 13);
            EXPECT_EQ(a.databits, 3);
        }
        NETPLAY_Close();
    }
}

TEST_F(SerialClock, AJoinerAloneGivesUpAfterTwentySeconds) {
    const uint32_t took = opensilent(0);
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 4000u);  // the clock runs free: a bound, not the exact end
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
    // The failed open closes the link itself, so the current kind is back to none, while the last
    // kind still tells which link it was.
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKNONE);  // closed again
    EXPECT_EQ(NETPLAY_GetLastLinkKind(), NETPLAY_LINKSERIAL);
    EXPECT_EQ(SERIAL_isopen(0), 0);
}

TEST_F(SerialClock, AHostWaitsPastAnyLimitUntilEscape) {
    // 4500 ticks is past both the joiner's 2000 and the idle time-out of 4000, so a host that
    // obeyed either would return too early. It has to be set before opensilent, which does not
    // return until the key is pressed.
    escapeat = TIMER_ticks() + 4500;  // longer than the joiner's limit and the idle time-out
    const uint32_t took = opensilent(1);
    EXPECT_GE(took, 4500u);
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
    EXPECT_EQ(SERIAL_isopen(0), 0);
}

// ---- IPX games in this process, on the virtual clock ----

Bytes advert(const std::string& name) {
    Bytes a(NETPLAY_ADVERTSIZE, 0);
    // Copies at most NETPLAY_ADNAME - 1 characters into a zeroed block, so a longer name is cut
    // and still ends in a zero byte.
    std::memcpy(a.data(), name.data(), std::min(name.size(), size_t(NETPLAY_ADNAME - 1)));
    return a;
}

class IpxGames : public linkfixture::Link {
  protected:
    void SetUp() override {
        Link::SetUp();
        ipxnodes::usefortest(2);
        NETPLAY_Init();
        NETPLAY_SetLocalName("Pat");
    }
    void TearDown() override {
        NETPLAY_Close();
        Link::TearDown();
    }
    // An advertisement from node n of the test's block, as an enumeration reports it.
    void find(const std::string& name, uint8_t node) {
        // The socket number is the same for each game, so two advertisements count as the same
        // game exactly when their nodes match.
        const Bytes address = ipxnodes::address(node, 0x4000);
        // 1 is also the answer for an address already found, so a duplicate is passed over without
        // being reported as an error.
        EXPECT_EQ(NETPLAY_OnGameFound(&NETPLAY_Area().game, advert(name).data(), 1, address.data()), 1);
    }
    // The filled names of the merged list, in order.
    Names list() {
        char names[NETPLAY_BROWSEMAX][32];
        // Filled with 'x' so that places without a game must be emptied by NETPLAY_GetGameList;
        // one left untouched would turn up as an extra name.
        std::memset(names, 'x', sizeof names);
        // This call does the merging of the games found since the last refresh, so calling list()
        // is a step of the test and not just a look at the result.
        EXPECT_EQ(NETPLAY_GetGameList(names), 1);
        Names out;
        for (const auto& n : names)
            if (n[0]) out.emplace_back(n);
        return out;
    }
    Keys keys;
};

TEST_F(IpxGames, MergingKeepsPlacesDropsGamesThatStoppedAndCountsAnAddressOnce) {
    ASSERT_EQ(NETPLAY_BrowseIpxGames(), 1);
    EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTBROWSING);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKIPX);
    EXPECT_EQ(CONNpackettimeout.load(), 6000);
    const std::string longname(36, 'L');
    const std::string cut(31, 'L');

    // A refresh begins a new enumeration; the find() calls after it play the answers, and a listed
    // game that is not found again counts as stopped.
    ASSERT_EQ(NETPLAY_RefreshGameList(1), 1);
    find("Aces", 4);
    find("Aces again", 4);  // the same address in one enumeration
    find("Bats", 5);
    find(longname, 6);
    find("Cubs", 7);
    // "Aces again" is missing because node 4 was already counted, and the first name is the one
    // kept. The 36-character name comes out as 31, which with its terminator fills the 32-byte
    // row.
    EXPECT_EQ(list(), (Names{"Aces", "Bats", cut, "Cubs"}));
    EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTJOINING);

    // Bats stopped advertising and the games after it move up; the others come in
    // another order, and the long name still matches its cut form, so none moves.
    ASSERT_EQ(NETPLAY_RefreshGameList(1), 1);
    find("Cubs", 7);
    find(longname, 6);
    find("Aces", 4);
    // Bats leaves place 1, so the long name moves from 2 to 1 and Cubs from 3 to 2. The order in
    // which the answers came, Cubs first, has no effect.
    EXPECT_EQ(list(), (Names{"Aces", cut, "Cubs"}));
    EXPECT_EQ(list(), (Names{"Aces", cut, "Cubs"}));  // a merge of the same games changes nothing

    // A new game takes the first place a game that stopped left.
    ASSERT_EQ(NETPLAY_RefreshGameList(1), 1);
    find("Dots", 8);
    find("Cubs", 7);
    find(longname, 6);
    // Aces has stopped and leaves place 0, which Dots takes; the other two stay at 1 and 2.
    EXPECT_EQ(list(), (Names{"Dots", cut, "Cubs"}));
}

TEST_F(IpxGames, JoiningNeedsAListedGameAndLeavesTheStatusAloneOtherwise) {
    ASSERT_EQ(NETPLAY_BrowseIpxGames(), 1);
    // -1 means that there is nothing to choose from at this stage, as opposed to 0 for a refused
    // index or a failed join.
    EXPECT_EQ(NETPLAY_JoinListedGame(0), -1);  // no list taken yet
    ASSERT_EQ(NETPLAY_RefreshGameList(1), 1);
    // More games than the list shows: 50 found, 40 listed.
    for (int i = 0; i < 50; ++i) {
        // Nodes 10 to 59, one for each game, so that none is dropped as a duplicate address.
        const Bytes address = ipxnodes::address(uint8_t(10 + i), 0x4000);
        NETPLAY_OnGameFound(&NETPLAY_Area().game, advert("Game " + std::to_string(i)).data(), 1,
                            address.data());
    }
    ASSERT_EQ(list().size(), size_t(NETPLAY_BROWSEMAX));
    // 40 to 49 were found but do not fit the list, so they are refused just like -1 and the
    // numbers past the last game found. Status and slot stay as they were, so another game can
    // still be chosen.
    for (int32_t index : {-1, 40, 45, 49, 50, 51}) {
        EXPECT_EQ(NETPLAY_JoinListedGame(index), 0) << index;
        EXPECT_EQ(NETPLAY_GetStatus(), 0) << index;
        EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTJOINING) << index;
    }
    // A listed game whose host does not answer: the join is refused and the game fails.
    EXPECT_EQ(NETPLAY_JoinListedGame(0), 0);
    // The return value is 0 for a bad index as well; status 1 is what marks the failed join. After
    // that the browsing is over, and the next call gives -1 again.
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
    EXPECT_EQ(NETPLAY_JoinListedGame(1), -1);
}

TEST_F(IpxGames, EscapeEndsTheWaitForPlayersAndOnlySlotZeroTakesAJoiner) {
    ASSERT_EQ(NETPLAY_HostIpxGame("Lone nine", 1), 1);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKIPX);
    EXPECT_EQ(NETPLAY_IsTcpLink(), 0);
    EXPECT_EQ(CONNpackettimeout.load(), 4000);
    const int32_t limit = int32_t(NETPLAY_Area().advert[48]);
    EXPECT_EQ(limit, 2);
    escapeat = TIMER_ticks() + 500;
    const uint32_t before = TIMER_ticks();
    // Escape ends the wait with 0 but is not a failure: the status stays 0 and the game stays
    // advertised, which is why the joins below are still handled.
    EXPECT_EQ(NETPLAY_WaitForPlayers(), 0);
    EXPECT_GE(TIMER_ticks() - before, 500u);
    EXPECT_EQ(NETPLAY_GetStatus(), 0);  // the caller closes

    const Bytes first = ipxnodes::address(5, 0x4000), second = ipxnodes::address(6, 0x4000);
    EXPECT_EQ(NETPLAY_OnPlayerJoin(&NETPLAY_Area().game, first.data()), 1);
    // The return of 1 says that the message was handled, not that the player got in: slot 1 stays
    // free and slot 0 keeps the first address.
    EXPECT_EQ(NETPLAY_OnPlayerJoin(&NETPLAY_Area().game, second.data()), 1);  // ignored
    uint8_t address[NET_ADDRESSSIZE];
    NETPLAY_GetSlotAddress(0, address);
    EXPECT_EQ(Bytes(address, address + NET_ADDRESSSIZE), first);
    EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTJOINING);
    EXPECT_EQ(NETPLAY_GetSlotState(1), NETPLAY_SLOTFREE);
    // No real joiner stands behind this slot, so it is freed by hand before the close.
    NETPLAY_SetSlotState(0, NETPLAY_SLOTFREE);
    NETPLAY_Close();
    EXPECT_EQ(NETPLAY_OnPlayerJoin(&NETPLAY_Area().game, first.data()), 0);  // nothing advertised
}

// ---- Internet games through the stand-in master server, in this process ----

Bytes playerrecord(const char* name, uint16_t port) {
    Bytes r(MS_RECORDSIZE, 0);
    std::memcpy(r.data(), name, std::strlen(name));
    r[MS_ADDRESSAT] = 2;
    // The port goes in high byte first, so 5001 (0x1389) is stored as 13 89. The slot address
    // keeps that order, and the port lambda in the slots test reads it back the same way.
    r[MS_ADDRESSAT + 2] = uint8_t(port >> 8);
    r[MS_ADDRESSAT + 3] = uint8_t(port);
    return r;
}

class InternetHost : public linkfixture::Link {
  protected:
    void SetUp() override {
        Link::SetUp();
        // Keeps the tests on this machine: the address reported as ours is a documentation one,
        // while the sockets are bound to loopback.
        ras::setanswer(kDocumentation);
        sockets::setbindaddress(kLoopback);
        ASSERT_TRUE(server.ok());
        setenv("BALLYARD_MASTLINK", MASTLINK_PATH, 1);
        setenv("BALLYARD_MASTER", server.address().c_str(), 1);
        NETPLAY_Init();
        NETPLAY_SetLocalName("Pat");
    }
    // Closes the game while the server member is still alive, and then removes the address of a
    // server that is about to go away.
    void TearDown() override {
        NETPLAY_Close();
        unsetenv("BALLYARD_MASTER");
        ras::clearanswer();
        Link::TearDown();
    }
    // The name the first listed game has for a player.
    std::string listedname() {
        // Logs in as a separate player from another loopback address, so the list is read as a
        // visitor sees it and not from the host's own state. The calls must come in this order:
        // init, login, then the request.
        masterserver::Member player(server.port(), "127.0.0.3");
        EXPECT_EQ(player.call(mastwire::kInit, playerrecord("Visitor", 4444)), 1);
        EXPECT_EQ(player.call(mastwire::kLoginPlayer), 1);
        player.put(mastwire::kRequest);
        const mastwire::Message entry = player.get();
        if (!entry.hasrecord) return "<none>";
        // Also leaves the game's channel in the member for the test to check. It is stored low
        // byte first behind the 40-byte name, so 117 arrives as 75 00.
        channel = int32_t(uint32_t(entry.record[40]) | uint32_t(entry.record[41]) << 8);
        // The length is bounded by 40 because a name that fills its field need not have a
        // terminator.
        return std::string(reinterpret_cast<const char*>(entry.record),
                           strnlen(reinterpret_cast<const char*>(entry.record), 40));
    }
    masterserver::Server server;
    int32_t settings[58] = {};
    int32_t channel = 0;
};

TEST_F(InternetHost, ALongNameIsAdvertisedCutWithItsPlayerCount) {
    ASSERT_EQ(NETPLAY_HostInternetGame("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 117, settings, 7), 1);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKINTERNET);
    EXPECT_EQ(NETPLAY_IsTcpLink(), 1);
    // On hosting, name and count together are held to 31 characters: 27 of the name and 4 for "
    // (0)". The later update cuts the name itself to 31 and then adds the count, which makes 35,
    // so more of the name shows.
    EXPECT_EQ(listedname(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 (0)");
    EXPECT_EQ(channel, 117);
    NETPLAY_UpdateGameName(3);
    EXPECT_EQ(listedname(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 (3)");
}

TEST_F(InternetHost, SevenSlotsTakeJoinersAndAnEighthIsIgnored) {
    ASSERT_EQ(NETPLAY_HostInternetGame("Full house", 100, settings, 7), 1);
    auto port = [](int32_t slot) {
        uint8_t a[NET_ADDRESSSIZE];
        NETPLAY_GetSlotAddress(slot, a);
        return a[2] << 8 | a[3];
    };
    auto joining = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) n += NETPLAY_GetSlotState(i) == NETPLAY_SLOTJOINING;
        return n;
    };
    // 5001 to 5007 take slots 0 to 6 in order and 5008 finds none free. The distinct ports are
    // what later tells which joiner sits where.
    for (uint16_t p = 5001; p <= 5008; ++p) ASSERT_TRUE(server.notifyjoin(playerrecord("Fan", p)));
    // The notifications arrive through the server on their own time, so the slots are polled
    // instead of being checked at once.
    ASSERT_TRUE(wait_until([&] { return joining() == NETPLAY_SLOTS; }));
    // The notifications come in order: once a later one fills a freed slot, the eighth
    // has been seen and passed over.
    NETPLAY_SetSlotState(3, NETPLAY_SLOTFREE);
    ASSERT_TRUE(server.notifyjoin(playerrecord("Late", 5009)));
    ASSERT_TRUE(wait_until([&] { return NETPLAY_GetSlotState(3) == NETPLAY_SLOTJOINING; }));
    // Slot 3 held 5004 until it was freed and now holds 5009. Had 5008 been kept waiting, it would
    // have taken that slot first.
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) EXPECT_EQ(port(i), i == 3 ? 5009 : 5001 + i) << i;
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) NETPLAY_SetSlotState(i, NETPLAY_SLOTFREE);
}

TEST_F(InternetHost, FilterFieldsThatDoNotMakeThirtyTwoBytesStopTheHosting) {
    struct Case {
        int32_t fields, length;
        const char* report;
    };
    for (const Case& c :
         {Case{2, 17, "setnetfilter - FILTER STRING FIELD LENGTHS MUST NOT EXCEED 32 BYTES.\n"},
          Case{8, 3, "setnetfilter - IF 8 STRING FIELDS ARE USED THE TOTAL LENGTH MUST BE 32 BYTES.\n"}}) {
        int32_t block[58] = {};
        // The settings block carries the number of filter fields at index 13 and their lengths
        // from index 14 on.
        block[13] = c.fields;
        for (int32_t i = 0; i < c.fields; ++i) block[14 + i] = c.length;
        AbortCapture capture;
        EXPECT_EQ(NETPLAY_HostInternetGame("Sluggers", 100, block, 7), 0) << c.fields;
        ASSERT_FALSE(AbortCapture::reports().empty()) << c.fields;
        EXPECT_NE(AbortCapture::reports()[0].find(c.report), std::string::npos) << c.fields;
        EXPECT_EQ(NETPLAY_GetStatus(), 1);
        // The hosting stopped before the game was entered, so nothing is left behind on the
        // server.
        EXPECT_EQ(server.listed(), 0);
        NETPLAY_Close();
    }
}

// ---- Two processes for each kind: this one joins, the peer hosts ----

class LinkKinds : public PeerSession {
  protected:
    // The peer session ends first and the ports are closed before the rig they run on is
    // destroyed. The variables and the time-out belong to the whole process and would otherwise
    // carry over into the next test.
    void TearDown() override {
        PeerSession::TearDown();
        SERIAL_closeall();
        rig.reset();
        tapiprovider::uninstall();
        TAPI_forgetmodems();
        for (const char* v :
             {"BALLYARD_MASTER", "BALLYARD_IPX_NODE", "BALLYARD_IPX_NODES", "BALLYARD_IPX_PORTBASE"})
            unsetenv(v);
        CONNpackettimeout = 400;
    }
    // Joins port 0, which this process opens, to port 1 at the other end. The serial tests call it
    // before start() so that the line exists when the peer opens its end.
    void cable() {
        rig = std::make_unique<serialrig::Rig>();
        rig->cable(0, 1);
    }
    // The joiner's end of every kind: the host's player information and its mode byte.
    void finish() {
        // Starts at 0, so the 5 checked below must have come over the link. The peer's line then
        // shows that the name exchange worked in the other direction too.
        uint8_t mode = 0;
        EXPECT_EQ(NETPLAY_ReceiveBlock(&mode, 1), 1);
        EXPECT_EQ(mode, 5);
        EXPECT_EQ(peer->line(), "joiner Ann");
        char name[32];
        NETPLAY_GetSlotName(name, 0);
        EXPECT_STREQ(name, "Hosty");
        EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTCONNECTED);
        EXPECT_EQ(NETPLAY_GetStatus(), 0);
    }
    // Refreshes until the host's game is listed first; false when it never is.
    bool findgame(const char* name) {
        // The host's advertisement may take several rounds to arrive, and the 40 tries keep a
        // missing host from hanging the test. The game must be in place 0 because the callers join
        // index 0.
        for (int tries = 0; tries < 40; ++tries) {
            NETPLAY_RefreshGameList(25);
            char names[NETPLAY_BROWSEMAX][32];
            if (NETPLAY_GetGameList(names) == 1 && std::strcmp(names[0], name) == 0) return true;
        }
        return false;
    }
    std::unique_ptr<serialrig::Rig> rig;
};

TEST_F(LinkKinds, SerialCableJoinerAgainstHost) {
    cable();
    // No line from the peer is awaited: the joiner's open itself waits for a host to appear on the
    // cable.
    start("serial-host");
    ASSERT_EQ(NETPLAY_SetupSerialLink(0, 0, 13), 1);
    ASSERT_EQ(NETPLAY_OpenSerialLink(0), 1);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKSERIAL);
    finish();
}

TEST_F(LinkKinds, SerialCableWithBothEndsJoiningFailsOnBoth) {
    cable();
    start("serial-join");
    ASSERT_EQ(NETPLAY_SetupSerialLink(0, 0, 13), 1);
    // Both ends take role 0, so each waits for a host that is not there. The peer's own line
    // confirms that its end failed too and was not left waiting.
    EXPECT_EQ(NETPLAY_OpenSerialLink(0), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
    EXPECT_EQ(peer->line(), "opened 0 status 1");
}

TEST_F(LinkKinds, ModemDiallingAgainstAnswering) {
    cable();
    tapiprovider::Script script;
    // Hands out the rigged port 0 as the call's handle, so the dialled connection runs over the
    // cable to the answering peer.
    script.handle = [] { return serialport::open(0); };
    tapiprovider::install(script);
    // Drops any modem list remembered from before, so that the names come from the provider just
    // installed.
    TAPI_forgetmodems();
    char modem[40] = "x";
    EXPECT_EQ(NETPLAY_GetModemName(0, modem), 1);
    EXPECT_STREQ(modem, "Synthetic Data Modem");
    // The buffer still holds the first modem's name here; an index past the last modem must empty
    // it as well as return 0.
    EXPECT_EQ(NETPLAY_GetModemName(1, modem), 0);
    EXPECT_STREQ(modem, "");
    start("modem-answer");
    ASSERT_EQ(NETPLAY_SetupModemLink(0, 0, "5550100", 1), 1);
    ASSERT_EQ(NETPLAY_OpenModemLink(0), 1);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKMODEM);
    // One entry, so the number was dialled once and passed on unchanged.
    EXPECT_EQ(tapiprovider::seen().dialled, (std::vector<std::string>{"5550100"}));
    finish();
}

TEST_F(LinkKinds, IpxHostBrowseAndJoin) {
    setenv("BALLYARD_IPX_NODE", "127.0.0.3", 1);
    setenv("BALLYARD_IPX_NODES", "127.0.0.2-127.0.0.3", 1);
    setenv("BALLYARD_IPX_PORTBASE", "24000", 1);
    start("ipx-host", {{"BALLYARD_IPX_NODE", "127.0.0.2"}});
    // Browsing waits for this line, so that the game is already advertised when the first refresh
    // goes out.
    ASSERT_EQ(peer->line(), "hosting");
    ASSERT_EQ(NETPLAY_BrowseIpxGames(), 1);
    ASSERT_TRUE(findgame("Hosty's game"));
    ASSERT_EQ(NETPLAY_JoinListedGame(0), 1);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKIPX);
    finish();
}

TEST_F(LinkKinds, InternetHostFoundAndJoinedThroughTheMasterServer) {
    masterserver::Server server;
    ASSERT_TRUE(server.ok());
    setenv("BALLYARD_MASTLINK", MASTLINK_PATH, 1);
    setenv("BALLYARD_MASTER", server.address().c_str(), 1);
    start("internet-host");
    ASSERT_EQ(peer->line(), "hosting");
    const int32_t settings[58] = {};
    ASSERT_EQ(NETPLAY_BrowseInternetGames(settings), 1);
    // The listed name carries the player count here, unlike in the IPX test, because an Internet
    // host adds it to what it advertises.
    ASSERT_TRUE(findgame("Hosty's game (0)"));
    ASSERT_EQ(NETPLAY_JoinListedGame(0), 1);
    EXPECT_EQ(NETPLAY_IsTcpLink(), 1);
    finish();
}

}  // namespace
