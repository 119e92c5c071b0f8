/*
 * Runs the game-finding calls against a master server that the fixture starts for each of its
 * tests. One side is driven through the GATHER_ calls and the other by a Member that exchanges
 * messages with the server directly, so a host can be checked as a player sees it and the other
 * way round. Callbacks copy what they receive into shared recorders, which SetUp empties; joins
 * and chat may arrive on another thread and have to be waited for. The table and filter tests rely
 * on AbortCapture, which records a report and lets the test go on.
 */
#include "tolm/patch2/pc/mserv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mastlink/mastlink.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/masterserver.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

using Bytes = std::vector<uint8_t>;
using masterserver::Member;

// The zero fill pads the name to the fixed size and supplies its NUL, so a name has to be shorter
// than MS_DESCRIPTION; the copy does not check this.
Bytes description(const char* name) {
    Bytes d(MS_DESCRIPTION, 0);
    std::memcpy(d.data(), name, std::strlen(name));
    return d;
}

// A description with an address behind it. The port goes in high byte first: 4444 is 0x115C and is
// stored as 0x11, 0x5C. The IP bytes stay zero, yet the tests read a Member's real address back,
// so it is filled in after the record is sent.
Bytes record(const char* name, uint16_t port) {
    Bytes r = description(name);
    r.resize(MS_RECORDSIZE, 0);
    r[MS_ADDRESSAT] = 2;
    r[MS_ADDRESSAT + 2] = uint8_t(port >> 8);
    r[MS_ADDRESSAT + 3] = uint8_t(port);
    return r;
}

TEST(MservDesignation, NamedHostsBecomeAddressesAndOtherTextIsKept) {
    struct Case {
        const char* in;
        int ok;
        const char* out;
    };
    // The port is handled as text, not as a number: fifteen digits come out as the first ten, far
    // above any real port, and still count as success. A named host without a port is refused.
    const Case cases[] = {
        {"NM127.0.0.1:4000", 1, "IP127.0.0.1:4000"},
        {"NM127.0.0.7:123456789012345", 1, "IP127.0.0.7:1234567890"},  // the port text is cut
        {"QZ Vuzere\\Corvane 2001", 1, "QZ Vuzere\\Corvane 2001"},
        {"NM127.0.0.1", 0, ""},
    };
    for (const Case& c : cases) {
        char out[64] = {};
        EXPECT_EQ(MSERV_designation(c.in, out, sizeof out), c.ok) << c.in;
        // After a refusal the output buffer is not compared, so the empty string in that case is
        // only a filler.
        if (c.ok) {
            EXPECT_STREQ(out, c.out) << c.in;
        }
    }
}

TEST(MservTables, TheBaseSlotsStopTheProgramUntilTheTransportFillsThem) {
    AbortCapture capture;
    GATHER_GAME game{};
    // The order of these two calls fixes the indices below: report 0 belongs to opengame and
    // report 1 to openconnection.
    MSERV_baseops.opengame(&game, nullptr, nullptr, 0, "a", "b");
    MSERV_baseops.openconnection(nullptr, 0, 0);
    ASSERT_EQ(AbortCapture::reports().size(), 2u);
    EXPECT_NE(AbortCapture::reports()[0].find(
                  "ms_initgame -- LIBRARY ERROR:  MUST BE OVERRIDDEN BY PROTOCOL SPECIFIC IMPLEMENTATION.\n"),
              std::string::npos);
    EXPECT_NE(
        AbortCapture::reports()[1].find(
            "ms_opennetconn -- LIBRARY ERROR:  MUST BE OVERRIDDEN BY PROTOCOL SPECIFIC IMPLEMENTATION.\n"),
        std::string::npos);
    EXPECT_NE(MSERV_gameops.opengame, MSERV_baseops.opengame);
    EXPECT_NE(MSERV_gameops.openconnection, MSERV_baseops.openconnection);
    EXPECT_EQ(MSERV_gameops.listservices, nullptr);
    EXPECT_EQ(MSERV_gameops.messagehandler, nullptr);
}

// What the game's callbacks saw, possibly from the library's thread.
struct Seen {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Bytes> items;
    // Copies the bytes, so the caller's buffer need not outlive the callback.
    void put(const void* p, size_t n) {
        std::lock_guard g(lock);
        items.emplace_back(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        arrived.notify_all();
    }
    // Counts items since the last clear, not new ones, so an item that came before the call
    // satisfies it at once. Gives false after 20 seconds, which turns a lost callback into a
    // failed test instead of a hang.
    bool waitfor(size_t n) {
        std::unique_lock g(lock);
        return arrived.wait_for(g, std::chrono::seconds(20), [&] { return items.size() >= n; });
    }
};
Seen joined, found, chatted;

void onmessage(GATHER_GAME*, const void* data, int32_t length) { chatted.put(data, size_t(length)); }

int onjoin(GATHER_GAME*, const uint8_t* member) {
    joined.put(member, 92);
    return 1;
}
// Joins the description and the address into one item; the test splits it again at MS_DESCRIPTION.
int onfound(GATHER_GAME*, const void* d, int32_t players, const uint8_t* address) {
    EXPECT_EQ(players, 1);
    Bytes both(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + MS_DESCRIPTION);
    both.insert(both.end(), address, address + NET_ADDRESSSIZE);
    found.put(both.data(), both.size());
    return 0;  // the first is enough
}

class Mserv : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        const uint8_t loopback[4] = {127, 0, 0, 1};
        sockets::setbindaddress(loopback);
        const uint8_t outside[4] = {192, 0, 2, 5};  // never contacted
        ras::setanswer(outside);
        setenv("BALLYARD_MASTLINK", MASTLINK_PATH, 1);
        // A failed assertion here skips the test body but not TearDown, so GATHER_close can be
        // handed a game that is still all zero.
        ASSERT_TRUE(server.ok());
        service = MSERV_startservice(nullptr, server.designation().c_str());
        ASSERT_NE(service, nullptr);
        // The recorders outlive a test. An item left from the one before would satisfy waitfor(1)
        // before anything had arrived.
        joined.items.clear();
        found.items.clear();
        chatted.items.clear();
    }
    void TearDown() override {
        GATHER_close(&game);
        ras::clearanswer();
    }
    int32_t open() {
        const uint8_t appid[16] = {7};
        return GATHER_open(&game, nullptr, appid, service, 0, "Pat", "Exhibition");
    }
    // TearDown closes the game while this member is still alive, so the server is there for the
    // closing exchange.
    masterserver::Server server;
    NET_SERVICEHANDLE service = nullptr;
    GATHER_GAME game{};
};

TEST_F(Mserv, AHostIsListedAtItsOwnPortAndHearsJoiners) {
    EXPECT_STREQ(MSERV_service.name, "QZ TCP RezorAzoza");
    ASSERT_GT(open(), 0);
    EXPECT_EQ(game.ops, &MSERV_gameops);
    ASSERT_EQ(GATHER_advertise(&game, description("Sluggers").data(), "key", onjoin), 1);
    EXPECT_EQ(server.listed(), 1);
    const int32_t port = GATHER_port(&game);

    // The player gets a loopback address of its own, so that the address reported to the host can
    // be told from the host's.
    Member player(server.port(), "127.0.0.3");
    ASSERT_EQ(player.call(mastwire::kInit, record("Visitor", 4444)), 1);
    ASSERT_EQ(player.call(mastwire::kLoginPlayer), 1);
    player.put(mastwire::kRequest);
    const mastwire::Message entry = player.get();
    ASSERT_TRUE(entry.hasrecord);
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.record), "Sluggers");
    EXPECT_EQ(entry.record[MS_ADDRESSAT + 2] << 8 | entry.record[MS_ADDRESSAT + 3], port);

    ASSERT_EQ(GATHER_setname(&game, description("Sluggers (1)").data()), 1);
    // After the reset the next request yields this host again, now under its new name.
    ASSERT_EQ(player.call(mastwire::kReset), 1);
    player.put(mastwire::kRequest);
    EXPECT_STREQ(reinterpret_cast<const char*>(player.get().record), "Sluggers (1)");

    // Taken from the entry fetched before the rename. It still selects the game, because a game is
    // picked by its address and not by its description.
    const Bytes id(entry.record + MS_ADDRESSAT, entry.record + MS_ADDRESSAT + MS_ADDRESSSIZE);
    ASSERT_EQ(player.call(mastwire::kSelect, id), 1);
    ASSERT_TRUE(joined.waitfor(1));
    const Bytes& member = joined.items[0];
    // Port 4444 from the player's record, high byte first, then the address the player connected
    // from. The name follows at NET_ADDRESSSIZE.
    EXPECT_EQ(Bytes(member.begin(), member.begin() + 8), (Bytes{2, 0, 0x11, 0x5C, 127, 0, 0, 3}));
    EXPECT_STREQ(reinterpret_cast<const char*>(member.data() + NET_ADDRESSSIZE), "client");

    EXPECT_EQ(GATHER_stopadvertising(&game), 1);
    EXPECT_EQ(GATHER_setname(&game, description("gone").data()), 0);  // no longer hosting
}

TEST_F(Mserv, APlayerFindsDescribesAndJoinsAListedGame) {
    Member host(server.port(), "127.0.0.2");
    ASSERT_EQ(host.call(mastwire::kInit, record("Home nine", 2000)), 1);
    ASSERT_EQ(host.call(mastwire::kLoginHost), 1);

    ASSERT_GT(open(), 0);
    ASSERT_EQ(GATHER_enumerate(&game, onfound, 0, "key"), 1);
    // Checked without waitfor: the callback has to have run by the time GATHER_enumerate returns.
    ASSERT_EQ(found.items.size(), 1u);
    const Bytes& f = found.items[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(f.data()), "Home nine");
    const Bytes address(f.begin() + MS_DESCRIPTION, f.end());
    // Port 2000 is 0x07D0. The first byte is 0 here although record() wrote 2 there.
    EXPECT_EQ(Bytes(address.begin(), address.begin() + 8), (Bytes{0, 0, 0x07, 0xD0, 127, 0, 0, 2}));

    // Filled with 0xEE so that the comparison of the full block shows the zero padding being
    // written as well as the name.
    Bytes fetched(MS_DESCRIPTION, 0xEE);
    ASSERT_EQ(GATHER_getdescription(&game, address.data(), fetched.data()), 1);
    EXPECT_EQ(fetched, description("Home nine"));

    ASSERT_EQ(GATHER_join(&game, address.data(), "key"), 1);
    const mastwire::Message join = host.get();
    ASSERT_EQ(join.op, mastwire::kJoin);
    // The player's record carries this machine's address as the server saw it.
    EXPECT_EQ(join.record[MS_ADDRESSAT + 4], 127);
}

TEST_F(Mserv, HidingUnlistsShowingListsAgainAndChatReachesTheMessageCallback) {
    ASSERT_GT(open(), 0);
    ASSERT_EQ(GATHER_advertise(&game, description("Night game").data(), "key", onjoin), 1);
    EXPECT_EQ(GATHER_hide(&game, 0), 1);
    // The server forgets a host when its session ends; poll its count within a bound.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.listed() != 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_EQ(server.listed(), 0);
    // No polling is needed this way round: the host is already listed when GATHER_show returns.
    ASSERT_EQ(GATHER_show(&game), 1);
    EXPECT_EQ(server.listed(), 1);

    Member fan(server.port(), "127.0.0.4");
    ASSERT_EQ(GATHER_setmessagecallback(&game, onmessage), 1);  // logs in again with chat
    // Three bytes without a NUL, so the length given to the callback is what bounds them.
    const Bytes hello{'h', 'e', 'y'};
    ASSERT_EQ(fan.call(mastwire::kChat, hello), 1);
    ASSERT_TRUE(chatted.waitfor(1));
    EXPECT_EQ(chatted.items[0], hello);

    ASSERT_EQ(GATHER_sendmessage(&game, "ok", 2), 1);
    const mastwire::Message in = fan.get();
    ASSERT_EQ(in.op, mastwire::kChatIn);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data), in.length), "ok");
}

TEST_F(Mserv, FilterFieldsThatDoNotMakeThirtyTwoBytesStopTheProgram) {
    ASSERT_GT(open(), 0);
    struct Case {
        int32_t fields;
        int32_t length;
        const char* report;
    };
    // Field count times length, against 32: 2 x 17 is 34 and too long; 8 x 3 is 24, and with all
    // eight fields used there is none left to pad with; 8 x 4 is exact; 3 x 5 is 15 with fields to
    // spare.
    const Case cases[] = {
        {2, 17, "setnetfilter - FILTER STRING FIELD LENGTHS MUST NOT EXCEED 32 BYTES.\n"},
        {8, 3, "setnetfilter - IF 8 STRING FIELDS ARE USED THE TOTAL LENGTH MUST BE 32 BYTES.\n"},
        {8, 4, nullptr},
        {3, 5, nullptr},  // padded with a fourth field
    };
    for (const Case& c : cases) {
        MSERV_SETTINGS s{};
        s.fields = c.fields;
        for (int32_t i = 0; i < c.fields; ++i) s.lengths[i] = c.length;
        // Made anew for each case: the last two expect an empty list after the first two have
        // reported.
        AbortCapture capture;
        GATHER_setsettings(&game, &s);
        // Takes no game, so the settings have to be installed by the call before it.
        const int loggedin = setnetfilter(0);
        if (c.report) {
            ASSERT_FALSE(AbortCapture::reports().empty()) << c.fields;
            EXPECT_NE(AbortCapture::reports()[0].find(c.report), std::string::npos);
            EXPECT_EQ(loggedin, 0);
        } else {
            EXPECT_TRUE(AbortCapture::reports().empty()) << c.fields;
            EXPECT_EQ(loggedin, 1);
        }
    }
}

}  // namespace
