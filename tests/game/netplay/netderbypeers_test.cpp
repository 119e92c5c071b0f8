// Two whole-program machines on a direct TCP/IP link, each on a loopback address of its own:
// the host listens on its port, the joiner calls its address. In a derby both go to the derby
// screen, where only the host sets the kind and the options and each picks its batter; a visit
// to the stadium screen keeps the batters and the link; both play the derby to the same record
// in the kind's stadium. In a match a visit to a toolbar screen keeps the link, and a peer of
// another protocol version sends both machines back to the set-up screen with one warning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/netplay/netsave.h"
#include "tests/game/netplay/peerlines.h"
#include "tests/support/childprocess.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"

namespace {

using peerlines::ask;
using peerlines::forward;
using peerlines::upto;

constexpr int kDerbyMode = 5;
constexpr int kListenBound = 600;  // tries 50 ms apart: 30 s for the host to listen

// True once a socket listens on 127.0.0.<node>:port (or on every address at that port), as
// the system's table of TCP sockets shows; nothing is sent to it, so the host's first caller
// stays the joiner.
bool listening(int node, int port) {
    char own[16], any[16];
    std::snprintf(own, sizeof own, "%02X00007F:%04X", node, port);
    std::snprintf(any, sizeof any, "00000000:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && (local == own || local == any)) return true;
    }
    return false;
}

struct Link {
    int hostnode, joinernode, port;
};

class DirectPeers : public testing::Test {
  protected:
    void SetUp() override {
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir.file("shared"), &failed)) << failed;
    }
    // A machine on its own install (the shared art, a Data folder of its own whose netsave.bin
    // holds a direct TCP/IP game of the given type) answering as 127.0.0.<node>.
    std::unique_ptr<ChildProcess> machine(const std::string& name, int node, const Link& link, int gametype) {
        NetSetupSettings s;
        NETSETUP_Defaults(&s);
        s.stored.kind = NETSETUP_KINDTCP;
        s.stored.create = node == link.hostnode ? 1 : 0;
        s.stored.port = link.port;
        s.stored.gametype = gametype;
        std::snprintf(s.stored.address, sizeof s.stored.address, "127.0.0.%d", link.hostnode);
        std::snprintf(s.stored.playername, sizeof s.stored.playername, "%s", name.c_str());
        const std::string settings = peerlines::install(dir, name, s.stored);
        EXPECT_FALSE(settings.empty()) << name;
        auto peer = peerlines::start(settings, node);
        EXPECT_TRUE(peer->started());
        return peer;
    }
    // From the main menu to the set-up screen; the host goes forward and listens, then the
    // joiner calls it; both arrive on `screen`. A joiner that stands in for another protocol
    // version announces it first.
    void connect(ChildProcess& host, ChildProcess& joiner, const Link& link, int screen,
                 const std::string& joinerversion = "") {
        for (ChildProcess* peer : {&host, &joiner}) {
            ASSERT_EQ(upto(*peer, "screen 1 ").rfind("screen 1 ", 0), 0u);
            ASSERT_EQ(ask(*peer, "click TBQZNET", "screen 11"), "screen 11 link -1 net 0 peers 0");
            ASSERT_EQ(upto(*peer, "done"), "done click TBQZNET");
        }
        if (!joinerversion.empty()) {
            ASSERT_EQ(ask(joiner, "announce " + joinerversion, "done"), "done announce " + joinerversion);
        }
        host.say("click FORWARD");
        int tries = 0;
        while (!listening(link.hostnode, link.port) && ++tries < kListenBound)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_LT(tries, kListenBound) << "the host never listened";
        joiner.say("click FORWARD");
        const std::string arrived = "screen " + std::to_string(screen) + " link 3 net 1 peers 1";
        EXPECT_EQ(upto(host, "screen"), arrived);
        EXPECT_EQ(upto(joiner, "screen"), arrived);
    }
    static void ready(ChildProcess& host, ChildProcess& joiner) {
        EXPECT_EQ(ask(host, "await ready", "ready"), "ready");
        EXPECT_EQ(ask(joiner, "await ready", "ready"), "ready");
    }
    // The derby's set-up once both machines' views of it match (each follows the other's part
    // through the set-up exchange), after at most twenty looks.
    static std::string agreed(ChildProcess& host, ChildProcess& joiner) {
        std::string hosts, joiners;
        for (int look = 0; look < 20; ++look) {
            hosts = ask(host, "contest", "contest");
            joiners = ask(joiner, "contest", "contest");
            if (hosts == joiners) break;
            for (ChildProcess* peer : {&host, &joiner})
                EXPECT_EQ(ask(*peer, "wait 10", "done"), "done wait 10");
        }
        EXPECT_EQ(joiners, hosts);
        return hosts;
    }
    TempDir dir;
};

// A derby of each kind, on loopback addresses and a port of its own.
struct DerbyKind {
    const char* name;
    bool target;  // the host turns the kind to the target derby
    int kind, stadium;
    Link link;
};

class DerbyPeers : public DirectPeers, public testing::WithParamInterface<DerbyKind> {};

TEST_P(DerbyPeers, OnlyTheHostSetsTheDerbyAndBothPlayItToTheSameRecord) {
    const DerbyKind& k = GetParam();
    auto host = machine("Hosty", k.link.hostnode, k.link, kDerbyMode);
    auto bob = machine("Bob", k.link.joinernode, k.link, 0);
    ASSERT_NO_FATAL_FAILURE(connect(*host, *bob, k.link, 14));
    ready(*host, *bob);
    if (k.target) {
        EXPECT_EQ(ask(*host, "click ZHTRIGHT", "done"), "done click ZHTRIGHT");
    }
    const std::string set = agreed(*host, *bob);
    EXPECT_EQ(
        set.rfind("contest kind " + std::to_string(k.kind) + " stadium " + std::to_string(k.stadium), 0), 0u)
        << set;

    // The joiner's kind arrows and options overlay change nothing on either machine.
    for (const char* press :
         {"click ZHTLEFT", "click ZHTRIGHT", "click TBGAMEOPT", "click INNINGBUTLEFT", "click XBUTTONOV3"})
        EXPECT_EQ(ask(*bob, press, "done"), std::string("done ") + press);
    EXPECT_EQ(ask(*bob, "shown GAMEOPTIONS", "shown"), "shown GAMEOPTIONS 0");
    EXPECT_EQ(agreed(*host, *bob), set);

    // The host makes each turn one out long (game length 0) through its options overlay.
    for (int i = 0; i < 10 && ask(*host, "innings", "innings") != "innings 0"; ++i) {
        for (const char* press : {"click TBGAMEOPT", "click INNINGBUTLEFT", "click CHECKBUTTONOV3"})
            EXPECT_EQ(ask(*host, press, "done"), std::string("done ") + press);
    }
    ASSERT_EQ(ask(*host, "innings", "innings"), "innings 0");

    // Each picks its batter from its own roster: the host's third player, the joiner's fifth.
    EXPECT_EQ(ask(*host, "pick ROSTERGROUPR PLAYERNAME3", "done"), "done pick ROSTERGROUPR PLAYERNAME3");
    EXPECT_EQ(ask(*bob, "pick ROSTERGROUPL PLAYERNAME5", "done"), "done pick ROSTERGROUPL PLAYERNAME5");
    const std::string picked = agreed(*host, *bob);
    EXPECT_NE(picked.find(" innings 0 batters 2 4"), std::string::npos) << picked;

    // To the stadium screen and back: the batters stay, the session stays ready and linked.
    EXPECT_EQ(ask(*host, "click TBSTADSELECT", "screen"), "screen 3 link 3 net 1 peers 1");
    EXPECT_EQ(ask(*host, "click BACK", "screen"), "screen 14 link 3 net 1 peers 1");
    ready(*host, *bob);
    EXPECT_EQ(ask(*host, "await peers 1", "peers"), "peers 1");
    EXPECT_EQ(agreed(*host, *bob), picked);

    forward(*host, *bob);
    const std::string played = peerlines::record(*host);
    EXPECT_EQ(played.rfind("record match home ", 0), 0u) << played;
    EXPECT_NE(played.find(" stadium " + std::to_string(k.stadium) + "\n"), std::string::npos) << played;
    EXPECT_NE(played.find("\nrecord contest home-runs "), std::string::npos) << played;
    EXPECT_EQ(peerlines::record(*bob), played);
    EXPECT_EQ(upto(*host, "lost"), "lost 0");
    EXPECT_EQ(upto(*bob, "lost"), "lost 0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DerbyPeers,
                         testing::Values(DerbyKind{"Plain", false, 4, 33, {20, 21, 10401}},
                                         DerbyKind{"Target", true, 6, 34, {22, 23, 10402}}),
                         [](const testing::TestParamInfo<DerbyKind>& i) {
                             return std::string(i.param.name);
                         });

// Each machine visits a toolbar screen of the pre-game screen and comes back: no new link is
// made (a second link would put its game-type byte into the start exchange), and the match
// starts with the same sides on both.
TEST_F(DirectPeers, AToolbarVisitKeepsTheLink) {
    const Link link{24, 25, 10403};
    auto host = machine("Hosty", link.hostnode, link, 0);
    auto bob = machine("Bob", link.joinernode, link, 0);
    ASSERT_NO_FATAL_FAILURE(connect(*host, *bob, link, 12));
    ready(*host, *bob);
    EXPECT_EQ(ask(*host, "click TBROSTERS", "screen"), "screen 18 link 3 net 1 peers 1");
    EXPECT_EQ(ask(*host, "click BACK", "screen"), "screen 12 link 3 net 1 peers 1");
    EXPECT_EQ(ask(*bob, "click TBSTATS", "screen"), "screen 32 link 3 net 1 peers 1");
    EXPECT_EQ(ask(*bob, "click FORWARD", "screen"), "screen 12 link 3 net 1 peers 1");
    ready(*host, *bob);
    EXPECT_EQ(ask(*host, "await peers 1", "peers"), "peers 1");
    EXPECT_EQ(ask(*bob, "await peers 1", "peers"), "peers 1");
    forward(*host, *bob);
    EXPECT_EQ(upto(*host, "playing"), "playing");
    EXPECT_EQ(upto(*bob, "playing"), "playing");
}

// The joiner stands in for a program of version 4665: each machine sees the other's version
// differ, both close the game and go back to the set-up screen, and each warns once.
TEST_F(DirectPeers, AnotherVersionSendsBothBackToTheSetUpScreenWithOneWarning) {
    const Link link{26, 27, 10404};
    auto host = machine("Hosty", link.hostnode, link, 0);
    auto bob = machine("Bob", link.joinernode, link, 0);
    ASSERT_NO_FATAL_FAILURE(connect(*host, *bob, link, 12, "4665"));
    for (ChildProcess* peer : {host.get(), bob.get()}) {
        EXPECT_EQ(upto(*peer, "screen"), "screen 11 link -1 net 0 peers 0");
        EXPECT_EQ(ask(*peer, "shown OVVERERR", "shown"), "shown OVVERERR 1");
        EXPECT_EQ(ask(*peer, "click OVVERERROK", "done"), "done click OVVERERROK");
        // Nothing else comes: no other screen, no second warning.
        peer->say("wait 50");
        EXPECT_EQ(peer->line(peerlines::kLineBound), "done wait 50");
        peer->say("shown OVVERERR");
        EXPECT_EQ(peer->line(peerlines::kLineBound), "shown OVVERERR 0");
    }
}

}  // namespace
