// Three whole-program machines, each on a loopback address of its own, on the stand-in master
// server: a host of an Internet game and two joiners go through the set-up screen to the chat
// screen, chat through the host, and the host picks the second joiner: the host and the
// picked joiner go on to the pre-game screen and complete their link, the other joiner is
// sent back to the set-up screen with its game closed. Forward on the pre-game screen takes
// both into the match with the same exchanged sides, and the match, one inning as the host
// chose, ends with the same record on both machines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/netplay/netplay.h"
#include "game/netplay/netsave.h"
#include "tests/game/netplay/netpeerinstall.h"
#include "tests/game/netplay/peerlines.h"
#include "tests/support/childprocess.h"
#include "tests/support/masterserver.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"

namespace {

using peerlines::ask;
using peerlines::record;
using peerlines::upto;

class NetScreenPeers : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir.file("shared"), &failed)) << failed;
    }
    // A machine on its own install (the shared art, a Data folder of its own whose netsave.bin
    // holds the Internet kind) answering as 127.0.0.<node>.
    std::unique_ptr<ChildProcess> machine(const std::string& name, int node, bool host) {
        const std::string settings =
            netpeerinstall::make(dir, name, NETSETUP_KINDINTERNET, host, "Evening") + "/ballyard.ini";
        auto peer = peerlines::start(
            settings, node, {{"BALLYARD_MASTLINK", MASTLINK_PATH}, {"BALLYARD_MASTER", server.address()}});
        EXPECT_TRUE(peer->started());
        return peer;
    }
    // From the main menu's network button to the set-up screen.
    static void tosetup(ChildProcess& peer) {
        ASSERT_EQ(upto(peer, "screen 1 ").rfind("screen 1 ", 0), 0u);
        ASSERT_EQ(ask(peer, "click TBQZNET", "screen 11").rfind("screen 11", 0), 0u);
    }
    // A joiner takes the listed game and goes on to the chat screen.
    static void join(ChildProcess& peer) {
        ASSERT_NO_FATAL_FAILURE(tosetup(peer));
        ASSERT_EQ(ask(peer, "await games 1", "games"), "games 1");
        ASSERT_EQ(ask(peer, "row SPNETGAMELIST 0", "done"), "done row SPNETGAMELIST 0");
        ASSERT_EQ(ask(peer, "click FORWARD", "screen"), "screen 13 link 4 net 1 peers 1");
    }

    // Host and picked joiner on the pre-game screen complete their link; the host makes it a
    // one-inning game when asked; both press Forward and the start exchange leaves both with
    // the same sides and words.
    static void intomatch(ChildProcess& host, ChildProcess& joiner, bool oneinning) {
        EXPECT_EQ(ask(host, "await ready", "ready"), "ready");
        EXPECT_EQ(ask(joiner, "await ready", "ready"), "ready");
        EXPECT_EQ(ask(host, "text USERNAMEL", "text"), "text USERNAMEL Bob");
        EXPECT_EQ(ask(joiner, "text USERNAMER", "text"), "text USERNAMER Hosty");
        // The spinner wraps; the joiner's spinner follows.
        if (oneinning) {
            for (int i = 0; i < 5 && ask(host, "innings", "innings") != "innings 0"; ++i)
                EXPECT_EQ(ask(host, "click GAMELENLEFT", "done"), "done click GAMELENLEFT");
            ASSERT_EQ(ask(host, "innings", "innings"), "innings 0");
        }
        peerlines::forward(host, joiner);
    }

    TempDir dir;
    masterserver::Server server;
};

TEST_F(NetScreenPeers, HostPicksTheSecondJoinerAndSendsTheFirstBack) {
    ASSERT_EQ(NETPLAY_LINKINTERNET, 4);
    auto host = machine("Hosty", 2, true);
    auto ann = machine("Ann", 3, false);
    auto bob = machine("Bob", 4, false);
    ASSERT_NO_FATAL_FAILURE(tosetup(*host));
    ASSERT_EQ(ask(*host, "click FORWARD", "screen"), "screen 13 link 4 net 1 peers 0");
    ASSERT_NO_FATAL_FAILURE(join(*ann));
    ASSERT_NO_FATAL_FAILURE(join(*bob));
    ASSERT_EQ(ask(*host, "await connected 2", "connected"), "connected 2");
    EXPECT_EQ(ask(*host, "text REMOTEUSER2", "text"), "text REMOTEUSER2 Ann");
    EXPECT_EQ(ask(*host, "text REMOTEUSER3", "text"), "text REMOTEUSER3 Bob");

    // A line of one joiner reaches the other through the host.
    EXPECT_EQ(ask(*ann, "type hello bob", "done"), "done type hello bob");
    EXPECT_EQ(ask(*bob, "await line hello bob", "line"), "line Ann: hello bob");
    EXPECT_EQ(ask(*host, "await line hello bob", "line"), "line Ann: hello bob");

    // Forward waits for the host's pick.
    EXPECT_EQ(ask(*host, "face FORWARD", "face"), "face FORWARD 3");
    EXPECT_EQ(ask(*host, "click REMOTEUSER3", "done"), "done click REMOTEUSER3");
    EXPECT_EQ(ask(*host, "face FORWARD", "face"), "face FORWARD 0");
    host->say("click FORWARD");
    // The host leaves at once, before the other joiner has seen the pick and hung up: it may
    // still count that joiner on arrival, and drops it once the joiner has gone.
    const std::string arrived = upto(*host, "screen");
    EXPECT_EQ(arrived.rfind("screen 12 link 4 net 1 peers ", 0), 0u) << arrived;
    EXPECT_EQ(upto(*bob, "screen"), "screen 12 link 4 net 1 peers 1");
    EXPECT_EQ(upto(*ann, "screen"), "screen 11 link 4 net 0 peers 0");
    EXPECT_EQ(ask(*host, "await peers 1", "peers"), "peers 1");

    // The picked joiner's way on, into a one-inning match.
    ASSERT_NO_FATAL_FAILURE(intomatch(*host, *bob, true));

    // Both play the match through the lockstep to the same record.
    const std::string played = record(*host);
    EXPECT_NE(played.find("record end inning 1 "), std::string::npos) << played;
    EXPECT_NE(played.find(" run 5\n"), std::string::npos) << played;
    EXPECT_EQ(record(*bob), played);
    EXPECT_EQ(upto(*host, "lost"), "lost 0");
}

// A machine whose program dies in the middle of the match, the joiner or the host: the other's
// match ends as quit (run byte 4) at the lost link, marked lost for the main menu's message,
// and that program goes on. Each row on loopback addresses of its own.
struct Dying {
    const char* name;
    bool host;  // the host dies, else the joiner
    int hostnode, joinernode;
};

class NetPeerDying : public NetScreenPeers, public testing::WithParamInterface<Dying> {};

TEST_P(NetPeerDying, EndsTheOthersMatchAsLost) {
    auto host = machine("Hosty", GetParam().hostnode, true);
    auto bob = machine("Bob", GetParam().joinernode, false);
    ASSERT_NO_FATAL_FAILURE(tosetup(*host));
    ASSERT_EQ(ask(*host, "click FORWARD", "screen"), "screen 13 link 4 net 1 peers 0");
    ASSERT_NO_FATAL_FAILURE(join(*bob));
    ASSERT_EQ(ask(*host, "await connected 1", "connected"), "connected 1");
    EXPECT_EQ(ask(*host, "click REMOTEUSER2", "done"), "done click REMOTEUSER2");
    host->say("click FORWARD");
    EXPECT_EQ(upto(*host, "screen"), "screen 12 link 4 net 1 peers 1");
    EXPECT_EQ(upto(*bob, "screen"), "screen 12 link 4 net 1 peers 1");
    ASSERT_NO_FATAL_FAILURE(intomatch(*host, *bob, false));

    EXPECT_EQ(upto(*bob, "playing"), "playing");
    EXPECT_EQ(upto(*host, "playing"), "playing");
    ChildProcess& dying = GetParam().host ? *host : *bob;
    ChildProcess& left = GetParam().host ? *bob : *host;
    dying.stop();
    const std::string played = record(left);
    EXPECT_NE(played.find("record end inning "), std::string::npos) << played;
    EXPECT_NE(played.find(" run 4\n"), std::string::npos) << played;
    EXPECT_EQ(upto(left, "lost"), "lost 1");
    EXPECT_EQ(left.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(MidMatch, NetPeerDying,
                         testing::Values(Dying{"Joiner", false, 6, 7}, Dying{"Host", true, 8, 9}),
                         [](const testing::TestParamInfo<Dying>& i) { return std::string(i.param.name); });

}  // namespace
