/*
 * Drives a hosted network game over IPX from both sides and checks the frames, slots and callbacks
 * that result. The HostedGame tests run the host in this process: a scripted peer sends a raw
 * frame, the host answers, and the test compares the answer bytes and the slot mask. Time stands
 * still there, so a test moves the countdowns by calling the timer task itself. The last test runs
 * the host in a second process and takes this one through search, description, join, player list,
 * link and close, each stage using the address or state from the one before. Callbacks leave their
 * results in namespace-level variables that the tests read back.
 */
#include "tolm/patch2/cmn/netsrvr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/childprocess.h"
#include "tests/support/ipxnodes.h"
#include "tests/support/virtualtimer.h"
#include "tests/support/waituntil.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/ipx.h"

namespace {

using ipxnodes::Bytes;
using ipxnodes::get32;
using ipxnodes::Peer;
using ipxnodes::put32;

const uint8_t kAppid[16] = {0x61, 0xBE, 0x7D, 0x32, 0x96, 0x25, 0xD3, 0x11,
                            0x81, 0xBE, 0x00, 0xA0, 0xCC, 0x23, 0x0F, 0x20};

// The first four bytes print as one little-endian number, 61 BE 7D 32 giving 327dbe61. The next
// two pairs are little-endian 16-bit numbers, 2596 and 11d3, and the last eight bytes appear in
// their stored order.
TEST(GameNames, AdvertisedNameComesFromTheApplicationId) {
    char name[48];
    NET_advertisedname(kAppid, name);
    EXPECT_STREQ(name, "QZGAME:327dbe61.259611d3.81be00a0.cc230f20");
}

// SetUp puts this back to 1 and the counter to 0, so a test that refuses joins does not affect the
// next one.
std::atomic<int> joinanswer{1};
std::atomic<int> joinsasked{0};
// Counts before it answers, so a refused join is counted too. Zero refuses the join and 1 admits
// it.
int onjoin(GATHER_GAME*, const uint8_t*) {
    ++joinsasked;
    return joinanswer.load();
}

// A hosted game on node 2 of the test's block, on the virtual clock, which stands still
// so that the membership timers run only when the test ticks them; members are scripted
// raw sockets on node 3.
class HostedGame : public testing::Test {
  protected:
    // The virtual clock goes in before TIMER_init, so the timers start on the clock that stands
    // still. The game is only opened here; a test that needs it hosted calls host() itself.
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        ipxnodes::usefortest(2);
        virtualtimer::install();
        TIMER_init(100);
        joinanswer = 1;
        joinsasked = 0;
        service = IPX_startservice(nullptr);
        ASSERT_NE(service, nullptr);
        ASSERT_EQ(GATHER_open(&game, nullptr, kAppid, service, 0, "Hosty", "CV2001PC"), 250);
        server.assign(game.ownaddress, game.ownaddress + NET_ADDRESSSIZE);
    }
    // The game is closed while the clock it was opened under is still installed.
    void TearDown() override {
        GATHER_close(&game);
        virtualtimer::uninstall();
    }
    // Name, first long and maximum are the values that the description test looks for in the
    // answer; the other fields stay zero.
    void host(int32_t maxplayers, const char* key = "stellmark") {
        NET_DESCRIPTION d{};
        std::strcpy(d.name, "Ballpark");
        d.longs[0] = 0x01020304;
        d.maxplayers = maxplayers;
        ASSERT_EQ(GATHER_advertise(&game, &d, key, onjoin), 1);
    }
    // A join request: id, server, key, member record and the zero tail.
    Bytes joinrequest(uint32_t id, const char* key, const char* name, size_t size = 136) {
        // The fields take 4 + 20 + 16 + 92 = 132 bytes, so the default size of 136 leaves four
        // zero bytes as the tail. A smaller size cuts into the record.
        Bytes j;
        put32(j, id);
        j.insert(j.end(), server.begin(), server.end());
        Bytes field(16, 0);
        // A key of 16 or more characters fills the field without a terminating zero; a shorter one
        // is padded with zeros.
        std::memcpy(field.data(), key, std::min<size_t>(std::strlen(key), 16));
        j.insert(j.end(), field.begin(), field.end());
        Bytes record(92, 0);
        std::memset(record.data(), 0xAB, 20);  // the host puts the sender's address here
        // The name starts behind the 20 address bytes, which leaves it 72. A longer name would
        // write past the record.
        std::memcpy(record.data() + 20, name, std::strlen(name));
        j.insert(j.end(), record.begin(), record.end());
        j.resize(size, 0);
        return j;
    }
    // Both fields are -99 when no well-formed answer came, so a test's comparison fails instead of
    // reading past the frame.
    struct Answer {
        int32_t result;
        int32_t slot;
    };
    // The 33 bytes are the type byte, id (4), server address (20), result (4) and slot (4), which
    // puts the result at offset 25 and the slot at 29.
    Answer join(const Peer& p, const char* key = "stellmark", const char* name = "Ann", uint32_t id = 7) {
        EXPECT_TRUE(p.send(server, 'j', joinrequest(id, key, name)));
        const Bytes a = p.nextof('a');
        if (a.size() != 33) return {-99, -99};
        EXPECT_EQ(get32(a, 1), id);
        EXPECT_EQ(Bytes(a.begin() + 5, a.begin() + 25), server);
        return {int32_t(get32(a, 25)), int32_t(get32(a, 29))};
    }
    // The 'd' answer to a description request: a barrier behind what was sent before.
    Bytes describe(const Peer& p, uint32_t id = 9) {
        Bytes r;
        put32(r, id);
        r.resize(172, 0);
        EXPECT_TRUE(p.send(server, 'r', r));
        return p.nextof('d');
    }
    // Takes whatever frame comes next, because its type, 'p' or '?', is part of what is tested.
    // The peer must therefore have no older frame waiting; the tests use one that never joined.
    Bytes player(const Peer& p, int32_t slot) {
        Bytes g;
        put32(g, 5);
        g.insert(g.end(), server.begin(), server.end());
        put32(g, uint32_t(slot));
        EXPECT_TRUE(p.send(server, 'g', g));
        const Bytes answer = p.next();
        return answer;
    }
    // One call is one step of the countdowns, so the tests can name the exact tick at which
    // something happens.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) NET_timertask();
    }
    NET_SERVICEHANDLE service = nullptr;
    GATHER_GAME game{};
    Bytes server;
};

// The host counts as one of the players: a maximum of 3 admits two members, and a maximum of 1
// admits none. Each case sends one join more than fits, and that one must be answered with
// NET_FULL.
TEST_F(HostedGame, MaximumPlayersLimitTheSlots) {
    struct Case {
        int32_t maxplayers;
        int32_t admitted;
    };
    // 0 means 32, and more than 32 count as 32: the slot mask has 32 bits.
    for (const Case c : {Case{0, 31}, Case{40, 31}, Case{3, 2}, Case{1, 0}}) {
        host(c.maxplayers);
        // The peers stay alive for the whole case so that each join comes from a different
        // address. A repeated address would get its old slot back instead of a new one.
        std::vector<std::unique_ptr<Peer>> peers;
        for (int32_t i = 0; i <= c.admitted; ++i) {
            peers.push_back(std::make_unique<Peer>(3));
            const Answer a = join(*peers.back());
            if (i < c.admitted) {
                EXPECT_EQ(a.result, NET_ADMITTED) << c.maxplayers << " " << i;
                EXPECT_EQ(a.slot, i);
            } else {
                EXPECT_EQ(a.result, NET_FULL) << c.maxplayers;
            }
        }
        // Slots fill from 0 upwards and the host has no bit of its own, so two members give 3 and
        // 31 members give 0x7FFFFFFF.
        EXPECT_EQ(NET_slotmask(&game), c.admitted == 31 ? 0x7FFFFFFFu : (1u << c.admitted) - 1);
        ASSERT_EQ(GATHER_stopadvertising(&game), 1);
    }
}

// The key is checked before a slot is taken and before the callback is asked. One key differs in
// its last letter and one is empty; the correct join after them still gets slot 0.
TEST_F(HostedGame, WrongKeyIsRefusedAndTakesNoSlot) {
    host(4);
    Peer a(3), b(3), c(3);
    EXPECT_EQ(join(a, "stellmarx").result, NET_WRONGKEY);
    EXPECT_EQ(join(b, "").result, NET_WRONGKEY);
    EXPECT_EQ(NET_slotmask(&game), 0u);
    EXPECT_EQ(joinsasked.load(), 0);
    EXPECT_EQ(join(c).result, NET_ADMITTED);
    EXPECT_EQ(NET_slotmask(&game), 1u);
}

// Membership goes by the sender's address, not by the request id: id 8 from the same peer gets
// slot 0 again. The callback is not asked a second time, so the count stays at 2.
TEST_F(HostedGame, SecondJoinGetsTheSameSlot) {
    host(4);
    Peer a(3), b(3);
    EXPECT_EQ(join(a).slot, 0);
    EXPECT_EQ(join(b).slot, 1);
    const Answer again = join(a, "stellmark", "Ann", 8);
    EXPECT_EQ(again.result, NET_ADMITTED);
    EXPECT_EQ(again.slot, 0);
    EXPECT_EQ(NET_slotmask(&game), 3u);
    EXPECT_EQ(joinsasked.load(), 2);
}

// A slot held while the callback decides must be given back on refusal, or refused joins would use
// up the game.
TEST_F(HostedGame, RefusedByTheJoinCallbackFreesTheSlot) {
    host(4);
    joinanswer = 0;
    Peer a(3);
    EXPECT_EQ(join(a).result, NET_REFUSED);
    EXPECT_EQ(NET_slotmask(&game), 0u);
}

// At 131 bytes the last byte of the record is cut off, and at 132 the four fields are complete
// without the tail. The mask of 1 at the end shows that the short request took no slot.
TEST_F(HostedGame, JoinIsReadFromItsFourFieldsAndShorterIsIgnored) {
    host(4);
    Peer a(3), b(3);
    ASSERT_TRUE(a.send(server, 'j', joinrequest(1, "stellmark", "Ann", 131)));
    EXPECT_EQ(describe(a)[0], 'd');  // answered behind it: the short join had no answer
    ASSERT_TRUE(b.send(server, 'j', joinrequest(2, "stellmark", "Bea", 132)));
    const Bytes answer = b.nextof('a');
    EXPECT_EQ(get32(answer, 25), uint32_t(NET_ADMITTED));
    EXPECT_EQ(NET_slotmask(&game), 1u);
}

// A filled answer has 121 bytes: a 29-byte head (type, id, server, slot) and the 92-byte record,
// with the address at 29, the name at 49 and the last field at 101. An empty answer is the head
// alone. Slot -1 asks for the host's own record.
TEST_F(HostedGame, PlayerRequestsReadOnlyTheHostsOwnSlots) {
    host(4);
    Peer a(3), b(3);
    ASSERT_EQ(join(a, "stellmark", std::string(60, 'L').c_str()).slot, 0);  // a name longer than its field
    const Bytes hostrecord = player(b, -1);
    ASSERT_EQ(hostrecord.size(), 121u);
    EXPECT_EQ(hostrecord[0], 'p');
    EXPECT_EQ(Bytes(hostrecord.begin() + 29, hostrecord.begin() + 49), server);
    EXPECT_STREQ(reinterpret_cast<const char*>(hostrecord.data() + 49), "Hosty");
    EXPECT_STREQ(reinterpret_cast<const char*>(hostrecord.data() + 101), "CV2001PC");
    const Bytes member = player(b, 0);
    ASSERT_EQ(member.size(), 121u);
    // The request carried 0xAB bytes in this place, so equality shows that the host put in the
    // sender's real address.
    EXPECT_EQ(Bytes(member.begin() + 29, member.begin() + 49), a.own());
    // The name field runs from 49 to 101, which is 52 bytes. The 60 letters are cut to 51 and a
    // zero, so they do not run into the next field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data() + 49)), std::string(51, 'L'));
    // Empty slots, and slots the host does not have, are answered as empty.
    for (int32_t slot : {1, 2, 3, 31, 1000, -2, int32_t(0x80000000)}) {
        const Bytes answer = player(b, slot);
        ASSERT_EQ(answer.size(), 29u) << slot;
        EXPECT_EQ(answer[0], '?') << slot;
        EXPECT_EQ(get32(answer, 25), uint32_t(slot));
    }
}

// The 173 bytes are the type, id (4), server (20), application id (16) and a 132-byte description
// that starts at offset 41.
TEST_F(HostedGame, DescriptionAnswersRequestsAndSearchesByName) {
    host(6);
    Peer a(3);
    ASSERT_EQ(join(a).result, NET_ADMITTED);
    const Bytes d = describe(a, 0x11223344);
    ASSERT_EQ(d.size(), 173u);
    EXPECT_EQ(get32(d, 1), 0x11223344u);
    EXPECT_EQ(Bytes(d.begin() + 5, d.begin() + 25), server);
    // The leading 32-bit and two 16-bit parts of the id travel big-endian, so 61 BE 7D 32 becomes
    // 32 7D BE 61. The last eight bytes keep their order.
    EXPECT_EQ(Bytes(d.begin() + 25, d.begin() + 41), (Bytes{0x32, 0x7D, 0xBE, 0x61, 0x25, 0x96, 0x11, 0xD3,
                                                            0x81, 0xBE, 0x00, 0xA0, 0xCC, 0x23, 0x0F, 0x20}));
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 41), "Ballpark");
    EXPECT_EQ(get32(d, 41 + 40), 0x01020304u);
    EXPECT_EQ(get32(d, 41 + 48), 6u);
    EXPECT_EQ(get32(d, 41 + 52 + 16), 1u);  // the occupied-slot mask
    char name[48];
    NET_advertisedname(kAppid, name);
    Bytes wrong(48, 0), right(48, 0);
    std::memcpy(wrong.data(), "QZGAME:other", 12);
    std::memcpy(right.data(), name, std::strlen(name));
    ASSERT_TRUE(a.send(server, 'w', wrong));
    ASSERT_TRUE(a.send(server, 'w', right));
    const Bytes found = a.nextof('d');
    ASSERT_EQ(found.size(), 173u);
    EXPECT_EQ(get32(found, 1), 0u);  // searches are answered with id 0
    // If the wrong name had been answered too, this call would take that stray frame, and the next
    // one would get id 3 instead of 4.
    EXPECT_EQ(describe(a, 3).size(), 173u);
    EXPECT_EQ(get32(describe(a, 4), 1), 4u);  // nothing came for the wrong name
}

// A member lives 450 ticks from its join or its last ping and is dropped on the tick after that.
// The ping to the members goes out on tick 99.
TEST_F(HostedGame, SilentMemberLosesItsSlotAfterItsLife) {
    host(4);
    Peer silent(3), talker(3);
    ASSERT_EQ(join(silent).slot, 0);
    ASSERT_EQ(join(talker).slot, 1);
    ticks(98);
    EXPECT_EQ(silent.next(0), Bytes{});
    ticks(1);  // the listing countdown reaches 1: every member is pinged
    EXPECT_EQ(silent.nextof('*'), Bytes{'*'});
    EXPECT_EQ(talker.nextof('*'), Bytes{'*'});
    ticks(300);
    ASSERT_TRUE(talker.send(server, '*', {}));
    describe(talker);  // the ping was taken before this was answered
    // 98 + 1 + 300 ticks have passed, so this brings the total to 450. The silent member goes on
    // tick 451. The talker's ping at 399 carries it to 849, and it must be gone by 851.
    ticks(450 - 399);
    EXPECT_EQ(NET_slotmask(&game), 3u);  // the silent one's countdown has just run out
    ticks(1);
    EXPECT_EQ(NET_slotmask(&game), 2u);
    ticks(398);
    EXPECT_EQ(NET_slotmask(&game), 2u);
    ticks(2);
    EXPECT_EQ(NET_slotmask(&game), 0u);
}

// The member's own goodbye needs describe() as a barrier before the mask is read. The kill is a
// local call, and the slot is free when it returns.
TEST_F(HostedGame, ByeAndKillFreeSlots) {
    host(4);
    Peer a(3), b(3);
    ASSERT_EQ(join(a).slot, 0);
    ASSERT_EQ(join(b).slot, 1);
    Bytes bye;
    put32(bye, 1);
    bye.insert(bye.end(), server.begin(), server.end());
    ASSERT_TRUE(a.send(server, 'b', bye));
    describe(a);
    EXPECT_EQ(NET_slotmask(&game), 2u);
    EXPECT_EQ(NET_killplayer(&game, b.own().data()), 1);
    EXPECT_EQ(b.nextof('K'), Bytes{'K'});
    EXPECT_EQ(NET_slotmask(&game), 0u);
}

// The goodbye has 25 bytes: type, id and the host's address, by which a member can tell which game
// has ended.
TEST_F(HostedGame, LeavingTellsEveryMember) {
    host(4);
    Peer a(3), b(3);
    ASSERT_EQ(join(a).slot, 0);
    ASSERT_EQ(join(b).slot, 1);
    ASSERT_EQ(GATHER_stopadvertising(&game), 1);
    for (const Peer* p : {&a, &b}) {
        const Bytes bye = p->nextof('b');
        ASSERT_EQ(bye.size(), 25u);
        EXPECT_EQ(Bytes(bye.begin() + 5, bye.end()), server);
    }
    EXPECT_EQ(game.hosted, nullptr);
}

// The fixture has opened the game, but host() was not called, so this process is not the server.
// The call returns 0 and leaves its message in the recorder.
TEST_F(HostedGame, OnlyTheHostMayKill) {
    Peer a(3);
    abortrecorder::Scope recorder;
    EXPECT_EQ(NET_killplayer(&game, a.own().data()), 0);
    EXPECT_EQ(abortrecorder::text, "NET_killplayer - ONLY THE GAME SERVER MAY CALL killnetplayer.\n");
}

}  // namespace

namespace {

// The host runs in a second process on node 2; this one joins from node 3 on the
// running clock.
struct Found {
    // Guards the three vectors, which grow together: entry i of each belongs to the same found
    // game.
    std::mutex lock;
    std::vector<NET_DESCRIPTION> descriptions;
    std::vector<int32_t> players;
    std::vector<Bytes> addresses;
};
Found found;

int onfound(GATHER_GAME*, const void* description, int32_t players, const uint8_t* address) {
    std::lock_guard<std::mutex> hold(found.lock);
    // The description arrives as an untyped pointer; copying the bytes makes no demand on its
    // alignment.
    NET_DESCRIPTION d;
    std::memcpy(&d, description, sizeof d);
    found.descriptions.push_back(d);
    found.players.push_back(players);
    found.addresses.emplace_back(address, address + NET_ADDRESSSIZE);
    return 0;
}

struct Listed {
    std::string name;
    int32_t index;
    int32_t host;
};
// Has no lock: the test clears it just before GATHER_listplayers and reads it after that call has
// returned.
std::vector<Listed> listed;
// The player's name follows the address in the record, the same layout as in the join request.
int onplayer(GATHER_GAME*, const uint8_t* record, int32_t index, int32_t host) {
    listed.push_back({reinterpret_cast<const char*>(record + NET_ADDRESSSIZE), index, host});
    return 1;
}

std::mutex framelock;
std::vector<std::string> frames;
int onframe(CONN*, const void* data, int32_t length) {
    std::lock_guard<std::mutex> hold(framelock);
    // Built from the length, since a frame need not end in a zero.
    frames.emplace_back(static_cast<const char*>(data), size_t(length));
    return 1;
}
// Takes framelock itself, so it must not be called with that lock held; std::mutex is not
// recursive.
size_t framecount() {
    std::lock_guard<std::mutex> hold(framelock);
    return frames.size();
}

int acceptall(GATHER_GAME*, const uint8_t*) { return 1; }

// Holds the open connections' list from another thread, so no poll runs until released.
class PollHold {
  public:
    // The gate is locked before the thread starts, so the callback is sure to block on it. Waiting
    // for holding_ means that the list is already held when the constructor returns.
    PollHold() {
        gate_.lock();
        holder_ = std::thread([this] { CONN_walkopen(wait, this); });
        EXPECT_TRUE(wait_until([this] { return holding_.load(); }));
    }
    // Covers a test that ends early on a failed assertion: destroying a thread that is still
    // joinable would end the program.
    ~PollHold() { release(); }
    // May be called twice, because the thread is no longer joinable after the first time. The gate
    // must open before the join, or the two threads would wait for each other.
    void release() {
        if (!holder_.joinable()) return;
        gate_.unlock();
        holder_.join();
    }

  private:
    // Runs on the holder thread inside CONN_walkopen. It reports that it has been reached and then
    // stays there until the gate opens.
    static int wait(void*, void* self) {
        auto* hold = static_cast<PollHold*>(self);
        hold->holding_ = true;
        std::lock_guard<std::mutex> pass(hold->gate_);
        return 1;
    }
    // Locked in the constructor and unlocked in release(), so both must run on the same thread, as
    // std::mutex requires.
    std::mutex gate_;
    std::atomic<bool> holding_{false};
    std::thread holder_;
};

// The two processes keep in step through the lines the child prints: each host.line() waits for
// the stage that the next call here depends on.
TEST(TwoProcesses, SearchJoinListAndLink) {
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    ipxnodes::usefortest(3);
    const NET_SERVICEHANDLE service = IPX_startservice(nullptr);
    ASSERT_NE(service, nullptr);
    ChildProcess host(IPX_HOST_HELPER, {}, {{"BALLYARD_IPX_NODE", ipxnodes::prefix() + "2"}});
    ASSERT_TRUE(host.started());
    ASSERT_EQ(host.line(), "advertising");
    // Static: they stay valid for the exit routines should an assertion end the test early.
    static GATHER_GAME game;
    static CONN conn;
    ASSERT_EQ(GATHER_open(&game, acceptall, kAppid, service, 0, "Ann", "CV2001PC"), 250);

    // Search through the discovery socket, then read the description.
    ASSERT_EQ(GATHER_enumerate(&game, onfound, 1000, "stellmark"), 1);
    Bytes address;
    {
        std::lock_guard<std::mutex> hold(found.lock);
        ASSERT_EQ(found.addresses.size(), 1u);
        EXPECT_STREQ(found.descriptions[0].name, "Ballpark");
        // Nobody has joined yet; the one player is the host itself.
        EXPECT_EQ(found.players[0], 1);
        address = found.addresses[0];
    }
    EXPECT_EQ(address[9], 2);
    NET_DESCRIPTION d{};
    ASSERT_EQ(GATHER_getdescription(&game, address.data(), &d), 1);
    EXPECT_EQ(d.maxplayers, 2);

    // Join and list the players.
    ASSERT_EQ(GATHER_join(&game, address.data(), "stellmark"), 1);
    // The repeated join succeeds without a second "member" line from the host: the next line read
    // after that one is "linked".
    EXPECT_EQ(GATHER_join(&game, address.data(), "stellmark"), 1);  // already a member
    EXPECT_EQ(host.line(), "member");
    listed.clear();
    ASSERT_EQ(GATHER_listplayers(&game, nullptr, onplayer), 2);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Hosty");
    EXPECT_EQ(listed[0].index, 0);
    EXPECT_EQ(listed[0].host, 1);
    EXPECT_EQ(listed[1].name, "Ann");
    EXPECT_EQ(listed[1].index, 1);
    EXPECT_EQ(listed[1].host, 0);

    // A link-layer connection; frames both ways.
    conn.receive = onframe;
    // The peer's address and the receive routine are set before the connection is opened.
    std::memcpy(conn.area.datagram.peer, address.data(), NET_ADDRESSSIZE);
    ASSERT_EQ(CONN_opengathered(&conn, 128, 5, &game), 1);
    EXPECT_EQ(host.line(), "linked");
    ASSERT_TRUE(wait_until([] { return framecount() >= 1; }, 60));
    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) {
        const std::string f = "frame " + std::to_string(i) + std::string(size_t(i * 3), '.');
        // A transmit may be turned down for the moment, so the same frame is offered until it is
        // taken. The longest one, number 39, has 8 + 117 = 125 bytes, within the 128 asked for.
        ASSERT_TRUE(wait_until([&] { return CONN_transmit(&conn, f.data(), uint32_t(f.size())) == 1; }, 60));
    }
    ASSERT_TRUE(wait_until([] { return framecount() >= 1 + kFrames; }, 60));
    {
        std::lock_guard<std::mutex> hold(framelock);
        EXPECT_EQ(frames[0], "hello");
        for (int i = 0; i < kFrames; ++i)
            EXPECT_EQ(frames[size_t(1 + i)],
                      "echo:frame " + std::to_string(i) + std::string(size_t(i * 3), '.'));
    }

    // Closing the game waits until its links are closed. A closed game fails the link's
    // poll, so the polling task would drop the link on its next tick; holding the open
    // connections' list keeps the poll out while the waiting close is looked at.
    PollHold poll;
    std::atomic<bool> closed{false};
    // GATHER_close blocks until the links are gone, so it needs a thread of its own while this one
    // looks at the state and closes the link.
    std::thread closer([&] {
        GATHER_close(&game);
        closed = true;
    });
    // Waiting for open to become 0 shows that the close has begun. Without this, closed could be
    // false merely because the thread had not started yet.
    ASSERT_TRUE(wait_until([&] { return game.open.load() == 0; }));
    EXPECT_EQ(game.links.load(), 1);
    EXPECT_FALSE(closed.load());
    poll.release();
    // Ending the link is what lets the waiting GATHER_close return, so this must come before the
    // join.
    CONN_close(&conn);
    closer.join();
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(game.links.load(), 0);

    EXPECT_TRUE(host.say("close"));
    EXPECT_EQ(host.line(), "closed");
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
