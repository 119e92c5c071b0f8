/*
 * Exercises the master server client library against a server run inside the test, with helper
 * members playing the other machines. A session connects first, then hands over its own record,
 * then logs in as host or player; listing, selecting, updating and chat follow from there. Joins
 * and chat arrive through callbacks on the library's reader thread, which fill two shared inboxes
 * that the tests wait on. The last test checks the framing of messages directly, without a
 * connection.
 */
#include "platform/mastlink/mastlink.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mastlink/mastwire.h"
#include "tests/support/masterserver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The library's calls, bound by name as the program binds them.
struct Library {
    // Stays null when loading fails, and so do the pointers below; SetUp checks it before a test
    // makes a call.
    void* handle = nullptr;
    // Taking the types from the header's declarations keeps these pointers in step with it.
    // decltype does not evaluate its operand, so this test needs no link to the functions.
    decltype(&connectMS) connect = nullptr;
    decltype(&closeMS) close = nullptr;
    decltype(&initializeMS) initialize = nullptr;
    decltype(&loginMShost) loginhost = nullptr;
    decltype(&loginMSPlayer) loginplayer = nullptr;
    decltype(&initializeMSchat) chat = nullptr;
    decltype(&requestMSgame) request = nullptr;
    decltype(&resetMSfilter) reset = nullptr;
    decltype(&selectMSgame) select = nullptr;
    decltype(&fetchMSgame) fetch = nullptr;
    decltype(&updateMSgame) update = nullptr;
    decltype(&sendMSchat) send = nullptr;

    template <typename F>
    void bind(F& to, const char* name) {
        // A missing name is recorded as a failure but does not stop the remaining names from being
        // looked up.
        to = reinterpret_cast<F>(dlsym(handle, name));
        EXPECT_NE(to, nullptr) << name;
    }
    Library() {
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test, and
        // RTLD_LOCAL keeps the library's names from satisfying other modules.
        handle = dlopen(MASTLINK_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        bind(connect, "connectMS");
        bind(close, "closeMS");
        bind(initialize, "initializeMS");
        bind(loginhost, "loginMShost");
        bind(loginplayer, "loginMSPlayer");
        bind(chat, "initializeMSchat");
        bind(request, "requestMSgame");
        bind(reset, "resetMSfilter");
        bind(select, "selectMSgame");
        bind(fetch, "fetchMSgame");
        bind(update, "updateMSgame");
        bind(send, "sendMSchat");
    }
};

Library& library() {
    // Loaded on first use and shared by the tests, so a connection would carry over from one to
    // the next if TearDown did not close it.
    static Library l;
    return l;
}

// A record whose description starts with the name and whose address is 192.0.2.x:port,
// as a game would fill it before the server stamps its own view of the sender.
Bytes record(const char* name, uint16_t port) {
    Bytes r(MS_RECORDSIZE, 0);
    std::memcpy(r.data(), name, std::strlen(name));
    uint8_t* a = r.data() + MS_ADDRESSAT;
    // The address starts with the family, 2 in its low byte, then the port high byte first, then
    // four bytes of IPv4. Port 4321 is stored as 0x10, 0xE1.
    a[0] = 2;
    a[2] = uint8_t(port >> 8);
    a[3] = uint8_t(port);
    a[4] = 192, a[5] = 0, a[6] = 2, a[7] = 9;
    return r;
}

Bytes address(const Bytes& r) {
    return Bytes(r.begin() + MS_ADDRESSAT, r.begin() + MS_ADDRESSAT + MS_ADDRESSSIZE);
}

// What the library's callbacks delivered, from its reader thread.
struct Inbox {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Bytes> items;

    void put(const void* data, size_t size) {
        std::lock_guard guard(lock);
        auto p = static_cast<const uint8_t*>(data);
        // Copies the bytes, so the inbox does not depend on how long the callback's buffer lives.
        items.emplace_back(p, p + size);
        arrived.notify_all();
    }
    bool waitfor(size_t count) {
        std::unique_lock guard(lock);
        // The count is tested before sleeping as well, so items that arrived before the call are
        // not missed. Returns false if there are still too few after 20 seconds.
        return arrived.wait_for(guard, std::chrono::seconds(20), [&] { return items.size() >= count; });
    }
};
// Global because the callbacks are plain functions, and the chat callback gets no context argument
// through which it could find an inbox.
Inbox joins, chats;

int32_t onjoin(void* connection, const void* entry) {
    EXPECT_EQ(connection, nullptr);
    // The callback receives no length; an entry is one whole record.
    joins.put(entry, MS_RECORDSIZE);
    return 1;
}
void onchat(const void* data, int32_t length) { chats.put(data, size_t(length)); }

using masterserver::Member;

class Mastlink : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(library().handle, nullptr) << dlerror();
        ASSERT_TRUE(server.ok());
        unsetenv("BALLYARD_MASTER");
        // The inboxes outlive a test, and leftovers would satisfy waitfor before anything new had
        // come.
        joins.items.clear();
        chats.items.clear();
    }
    void TearDown() override {
        // Runs while the server member still exists, since members are destroyed only after
        // TearDown.
        library().close();
        unsetenv("BALLYARD_MASTER");
        unsetenv("BALLYARD_TCP_NODE");
    }
    masterserver::Server server;
};

TEST_F(Mastlink, ConnectsOnlyToANamedOrConfiguredServer) {
    Library& ms = library();
    // The string names no server and SetUp has removed the variable, so there is nowhere to
    // connect to. The same string succeeds further down once the variable is set.
    EXPECT_EQ(ms.connect("Software\\Product\\Key"), 0);
    EXPECT_EQ(ms.connect(nullptr), 0);
    EXPECT_EQ(ms.loginplayer(), 0);  // nothing to talk to
    for (const char* bad :
         {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0:5", "localhost:5", ":5"}) {
        setenv("BALLYARD_MASTER", bad, 1);
        EXPECT_EQ(ms.connect("anything"), 0) << bad;
    }
    setenv("BALLYARD_MASTER", server.address().c_str(), 1);
    EXPECT_EQ(ms.connect("Software\\Product\\Key"), 1);
    EXPECT_EQ(ms.loginplayer(), 1);
    unsetenv("BALLYARD_MASTER");
    // The variable is gone again, so the address can only come from the string itself.
    EXPECT_EQ(ms.connect(server.designation().c_str()), 1);
    EXPECT_EQ(ms.loginplayer(), 1);
}

TEST_F(Mastlink, PlayerListsFetchesAndSelectsAHostsGame) {
    Member host(server.port(), "127.0.0.2");
    const Bytes game = record("Sluggers", 4321);
    ASSERT_EQ(host.call(mastwire::kInit, game), 1);
    ASSERT_EQ(host.call(mastwire::kLoginHost), 1);

    Library& ms = library();
    ASSERT_EQ(ms.connect(server.designation().c_str()), 1);
    const Bytes mine = record("Pitcher", 5555);
    ASSERT_EQ(ms.initialize(mine.data(), nullptr, MS_RECORDSIZE, 1000), 1);
    ASSERT_EQ(ms.loginplayer(), 1);

    // The filler differs from the zeros expected in the address, so bytes the library leaves
    // unwritten would show up.
    Bytes entry(MS_RECORDSIZE, 0xEE);
    ASSERT_EQ(ms.request(nullptr, entry.data()), 1);
    EXPECT_EQ(Bytes(entry.begin(), entry.begin() + MS_DESCRIPTION),
              Bytes(game.begin(), game.begin() + MS_DESCRIPTION));
    // The host's own idea of its address is replaced by the one it connected from.
    EXPECT_EQ(address(entry), (Bytes{2, 0, 0x10, 0xE1, 127, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The only game has been listed, so the next request has nothing new to return. A reset starts
    // the listing over and the same game appears again.
    EXPECT_EQ(ms.request(nullptr, entry.data()), MS_ASKAGAIN);
    EXPECT_EQ(ms.reset(), 1);
    EXPECT_EQ(ms.request(nullptr, entry.data()), 1);

    Bytes fetched(MS_RECORDSIZE, 0);
    Bytes id = address(entry);
    id[0] = id[1] = 0;  // the game clears the family before it keeps the address
    ASSERT_EQ(ms.fetch(id.data(), fetched.data()), 1);
    EXPECT_EQ(std::memcmp(fetched.data(), game.data(), MS_DESCRIPTION), 0);
    Bytes unknown = id;
    unknown[7] = 3;
    EXPECT_EQ(ms.fetch(unknown.data(), fetched.data()), 0);
    EXPECT_EQ(ms.select(unknown.data()), 0);

    ASSERT_EQ(ms.select(id.data()), 1);
    mastwire::Message join = host.get();
    ASSERT_EQ(join.op, mastwire::kJoin);
    EXPECT_EQ(std::memcmp(join.record, mine.data(), MS_DESCRIPTION), 0);
    // The host is told the joiner's port from its record, 5555 = 0x15B3, but the address it
    // connected from instead of 192.0.2.9.
    EXPECT_EQ(Bytes(join.record + MS_ADDRESSAT + 2, join.record + MS_ADDRESSAT + 8),
              (Bytes{0x15, 0xB3, 127, 0, 0, 1}));
}

// A program run as one machine of several on one host reaches the server from its own
// loopback address, so the host it joins is told that address; anything but a 127.x
// address leaves the socket unbound.
TEST_F(Mastlink, ATestNodeReachesTheServerFromItsOwnLoopbackAddress) {
    struct Case {
        const char* node;
        uint8_t seen;
    };
    for (const Case c : {Case{"127.0.0.5", 5}, Case{"10.0.0.5", 1}, Case{"127.0.0", 1}, Case{"", 1}}) {
        // A new server each round lists only this round's host, so the first request must return
        // its game.
        masterserver::Server own;
        Member host(own.port(), "127.0.0.2");
        ASSERT_EQ(host.call(mastwire::kInit, record("Sluggers", 4321)), 1);
        ASSERT_EQ(host.call(mastwire::kLoginHost), 1);
        // Set ahead of connect, because a TCP connection's source address cannot change once it is
        // made.
        setenv("BALLYARD_TCP_NODE", c.node, 1);
        Library& ms = library();
        ASSERT_EQ(ms.connect(own.designation().c_str()), 1) << c.node;
        ASSERT_EQ(ms.initialize(record("Pitcher", 5555).data(), nullptr, MS_RECORDSIZE, 1000), 1);
        ASSERT_EQ(ms.loginplayer(), 1);
        Bytes entry(MS_RECORDSIZE, 0);
        ASSERT_EQ(ms.request(nullptr, entry.data()), 1);
        Bytes id = address(entry);
        id[0] = id[1] = 0;
        ASSERT_EQ(ms.select(id.data()), 1);
        const mastwire::Message join = host.get();
        ASSERT_EQ(join.op, mastwire::kJoin);
        EXPECT_EQ(Bytes(join.record + MS_ADDRESSAT + 4, join.record + MS_ADDRESSAT + 8),
                  (Bytes{127, 0, 0, c.seen}))
            << c.node;
        // Closes before this round's server is destroyed at the end of the loop body.
        ms.close();
    }
}

TEST_F(Mastlink, HostHearsJoinersAndUpdatesItsListing) {
    Library& ms = library();
    ASSERT_EQ(ms.connect(server.designation().c_str()), 1);
    EXPECT_EQ(ms.initialize(record("x", 1).data(), nullptr, 71, 1000), 0);  // not a record
    ASSERT_EQ(ms.initialize(record("Home nine", 2000).data(), nullptr, MS_RECORDSIZE, 1000), 1);
    ASSERT_EQ(ms.loginhost(onjoin), 1);
    // The player below must see the changed name, which shows that an update replaces the listing
    // made at login.
    ASSERT_EQ(ms.update(record("Home nine (1)", 2000).data()), 1);

    Member player(server.port(), "127.0.0.3");
    ASSERT_EQ(player.call(mastwire::kInit, record("Visitor", 3000)), 1);
    ASSERT_EQ(player.call(mastwire::kLoginPlayer), 1);
    // Sent with put, not call, because the answer is a message carrying a record, which get then
    // reads.
    player.put(mastwire::kRequest);
    mastwire::Message listed = player.get();
    ASSERT_TRUE(listed.hasrecord);
    EXPECT_STREQ(reinterpret_cast<const char*>(listed.record), "Home nine (1)");
    const Bytes id(listed.record + MS_ADDRESSAT, listed.record + MS_ADDRESSAT + MS_ADDRESSSIZE);
    ASSERT_EQ(player.call(mastwire::kSelect, id), 1);

    ASSERT_TRUE(joins.waitfor(1));
    EXPECT_STREQ(reinterpret_cast<const char*>(joins.items[0].data()), "Visitor");
    EXPECT_EQ(joins.items[0][MS_ADDRESSAT + 7], 3);

    // A scripted player that never connects.
    ASSERT_TRUE(server.notifyjoin(record("Scripted", 3001)));
    // Counts from the start of the test, so the visitor's join is item 0 and the scripted one is
    // item 1.
    ASSERT_TRUE(joins.waitfor(2));
    EXPECT_STREQ(reinterpret_cast<const char*>(joins.items[1].data()), "Scripted");
}

TEST_F(Mastlink, ChatTravelsBothWays) {
    Library& ms = library();
    ASSERT_EQ(ms.connect(server.designation().c_str()), 1);
    ASSERT_EQ(ms.chat(onchat, MS_CHATMAX), 1);
    Member other(server.port(), "127.0.0.2");

    // The final zero is part of the message: chat is passed on by length, not as a terminated
    // string.
    const Bytes hello{'h', 'i', 0};
    ASSERT_EQ(other.call(mastwire::kChat, hello), 1);
    ASSERT_TRUE(chats.waitfor(1));
    EXPECT_EQ(chats.items[0], hello);

    // Exactly the largest size has to go through; one byte more and an empty message are refused
    // below.
    const std::string reply(MS_CHATMAX, 'r');
    ASSERT_EQ(ms.send(reply.data(), int32_t(reply.size())), 1);
    mastwire::Message in = other.get();
    ASSERT_EQ(in.op, mastwire::kChatIn);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data), in.length), reply);
    EXPECT_EQ(ms.send(reply.data(), MS_CHATMAX + 1), 0);
    EXPECT_EQ(ms.send(reply.data(), 0), 0);
}

TEST_F(Mastlink, CallsFailOnceTheServerIsGone) {
    Library& ms = library();
    {
        // The block ends the server's life while the library still holds its connection.
        masterserver::Server brief;
        ASSERT_EQ(ms.connect(brief.designation().c_str()), 1);
        ASSERT_EQ(ms.loginplayer(), 1);
    }
    Bytes entry(MS_RECORDSIZE);
    EXPECT_NE(ms.request(nullptr, entry.data()), 1);
    // This answer would make a caller keep polling a server that no longer exists.
    EXPECT_NE(ms.request(nullptr, entry.data()), MS_ASKAGAIN);
    EXPECT_EQ(ms.reset(), 0);
}

TEST(Mastwire, FramesOutsideTheirOpcodesShapeAreRefused) {
    struct Case {
        Bytes frame;
        int32_t complete;
        bool parses;
    };
    // A frame is a two-byte body length, high byte first, then the opcode and its data. The middle
    // column is the full frame size once it has arrived, 0 while bytes are missing and -1 for a
    // length that can never be valid: 00 05 needs 2 + 5 = 7 bytes. A complete frame can still fail
    // to parse when its opcode is unknown or its body has the wrong size.
    const Case cases[] = {
        {{0x00}, 0, false},
        {{0x00, 0x00}, -1, false},  // empty body
        {{0x00, 0xFC}, -1, false},  // longer than any message
        {{0x01, 0x00}, -1, false},
        {{0x00, 0x01, mastwire::kRequest}, 3, true},
        {{0x00, 0x02, mastwire::kRequest, 0}, 4, false},
        {{0x00, 0x02, 0x55, 0}, 4, false},  // unknown opcode
        {{0x00, 0x03, mastwire::kSelect, 1, 2}, 5, false},
        {{0x00, 0x05, mastwire::kResult, 0, 0, 0x03, 0xEE}, 7, true},
        {{0x00, 0x06, mastwire::kResult, 0, 0, 0x03, 0xEE, 1}, 8, false},
        {{0x00, 0x03, mastwire::kChatIn, 'o', 'k'}, 5, true},
        {{0x00, 0x03, mastwire::kChatIn, 'o'}, 0, false},  // truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mastwire::complete(c.frame.data(), c.frame.size()), c.complete) << c.frame.size();
        mastwire::Message m;
        EXPECT_EQ(mastwire::parse(c.frame.data(), c.frame.size(), &m), c.parses) << c.frame.size();
    }
    mastwire::Message m;
    uint8_t frame[mastwire::kFrameMax];
    const Bytes r = record("Round trip", 77);
    // The encoder returns the frame's length, which serves directly as the size to parse. The
    // negative result checks that the sign survives the four bytes.
    ASSERT_TRUE(mastwire::parse(frame, mastwire::result(frame, -2, r.data()), &m));
    EXPECT_EQ(m.result, -2);
    EXPECT_EQ(Bytes(m.record, m.record + MS_RECORDSIZE), r);
}

}  // namespace
