// Two whole-program machines started by a lobby for one home-run tournament match: the lobby's
// launch data on their command lines (-gT, host or joiner, the result server on 127.0.0.1 and
// its port, a name, a tag), each machine on a loopback address of its own, the stand-in lobby
// server taking their result records. From the main menu's network button both go straight
// to the derby's network screen, play the match, and reach the results screen; leaving it ends
// both programs with status 0. A machine killed in the middle of the match ends the other's
// match as lost, and that program with a non-zero status once the player has seen why.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/childprocess.h"
#include "tests/support/lobbyserver.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLineBound = 90000;    // milliseconds for a screen or an exchange
constexpr int kMatchBound = 200000;  // milliseconds for the derby under the sanitizers
constexpr char kTag[] = "Cup7";
constexpr char kStart[] = "[\"CV2001THRS\",";
constexpr char kFinal[] = "[\"CV2001THRF\",";

// One machine's part: its name, its loopback address and the host's (for a joiner).
struct Seat {
    std::string name;
    std::string node;
    std::string host;  // empty for the host itself
};

class NetLobbyPeers : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir.file("art"), &failed)) << failed;
    }

    // A machine on an install of its own (the shared art and audio, its own Data), launched
    // by the lobby: the launch data go in as the program's command line.
    std::unique_ptr<ChildProcess> launch(const Seat& seat) {
        const fs::path root = dir.file(seat.name);
        fs::create_directories(root);
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.file("art"))) {
            const fs::path to = root / entry.path().filename();
            if (entry.path().filename() == "Data")
                fs::copy(entry.path(), to, fs::copy_options::recursive);
            else if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), to);
        }
        const std::string ini = (root / "ballyard.ini").string();
        EXPECT_TRUE(dir.write(seat.name + "/ballyard.ini", "[Ballyard]\nInstall Dir=" + root.string() +
                                                               "\nCD Drive=" + root.string() +
                                                               "\nLanguage=english\n"));
        auto peer = std::make_unique<ChildProcess>(
            NETPEER, std::vector<std::string>{},
            std::vector<std::pair<std::string, std::string>>{{"BALLYARD_SETTINGS", ini},
                                                             {"BALLYARD_TCP_NODE", seat.node},
                                                             {"SDL_VIDEODRIVER", "dummy"},
                                                             {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_TRUE(peer->started());
        const std::string role = seat.host.empty() ? "-oH" : "-oJtcp" + seat.host;
        EXPECT_EQ(until(*peer, "screen 1 ").rfind("screen 1 ", 0), 0u);
        EXPECT_EQ(ask(*peer,
                      "lobby -gT " + role + " -r127.0.0.1 " + std::to_string(server.port()) + " -n" +
                          seat.name + " -s" + kTag,
                      "lobby"),
                  "lobby 1");
        return peer;
    }

    // The machine's lines up to the first that begins with `wanted`: that line, or all that
    // came before it fell silent or ended.
    static std::string until(ChildProcess& peer, const std::string& wanted, int bound = kLineBound) {
        std::string seen;
        for (int lines = 0; lines < 5000; ++lines) {
            const std::string line = peer.line(bound);
            if (line.rfind(wanted, 0) == 0) return line;
            seen += line + " | ";
            if (line.find("<timeout>") != std::string::npos || line.find("<closed>") != std::string::npos)
                break;
        }
        return seen;
    }
    static std::string ask(ChildProcess& peer, const std::string& command, const std::string& wanted) {
        peer.say(command);
        return until(peer, wanted);
    }
    // Both machines from the main menu onto the derby's network screen, linked; the machines
    // named take their controller off (the computer bats for them); Forward pressed on both
    // starts the derby the lobby's rules made: kind 6 (the target text on both) at stadium 34.
    void intoderby(ChildProcess& host, ChildProcess& joiner, const std::vector<ChildProcess*>& computer) {
        host.say("click TBQZNET");
        joiner.say("click TBQZNET");
        EXPECT_EQ(until(host, "screen 14"), "screen 14 link 3 net 1 peers 1");
        EXPECT_EQ(until(joiner, "screen 14"), "screen 14 link 3 net 1 peers 1");
        EXPECT_EQ(ask(host, "await ready", "ready"), "ready");
        EXPECT_EQ(ask(joiner, "await ready", "ready"), "ready");
        for (ChildProcess* peer : computer) EXPECT_EQ(ask(*peer, "nopad", "done"), "done nopad");
        const std::string kind = ask(host, "text ZHTTEXT", "text");
        EXPECT_EQ(ask(joiner, "text ZHTTEXT", "text"), kind);
        host.say("click FORWARD");
        joiner.say("click FORWARD");
        EXPECT_EQ(until(host, "front end left"), "front end left 1");
        EXPECT_EQ(until(joiner, "front end left"), "front end left 1");
    }

    // The result records the server took, each whole, in the order they came.
    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (const LobbyClientMessage& m : server.messages())
            if (m.kind == 'v') out.push_back(m.text);
        return out;
    }
    static size_t count(const std::vector<std::string>& records, const std::string& head) {
        size_t n = 0;
        for (const std::string& r : records) n += r.rfind(head, 0) == 0 ? 1 : 0;
        return n;
    }

    TempDir dir;
    LobbyServer server{"127.0.0.1"};
};

TEST_F(NetLobbyPeers, TournamentMatchReportsItsEndAliveAndBothLeaveWithStatus0) {
    auto host = launch({"Hosty", "127.0.105.2", ""});
    auto joiner = launch({"Bob", "127.0.105.3", "127.0.105.2"});
    // The computer bats for both: its turns are drawn at once, so the derby ends soon.
    ASSERT_NO_FATAL_FAILURE(intoderby(*host, *joiner, {host.get(), joiner.get()}));
    EXPECT_EQ(until(*host, "match over", kMatchBound), "match over run 5 stadium 34");
    EXPECT_EQ(until(*joiner, "match over", kMatchBound), "match over run 5 stadium 34");

    // Back in the front end on the results screen. Forward and the close overlay leave the
    // network game, which ends a lobby launch; the host leaves first, and the joiner, told that
    // the link is gone, leaves too: after a finished match neither is a failure.
    EXPECT_EQ(until(*host, "screen "), "screen 26 link 3 net 1 peers 1");
    EXPECT_EQ(until(*joiner, "screen "), "screen 26 link 3 net 1 peers 1");
    host->say("click FORWARD");
    host->say("click OVCLOSEOK");
    EXPECT_NE(until(*host, "<closed>").find("<closed>"), std::string::npos);
    EXPECT_EQ(host->finish(), 0);
    EXPECT_EQ(ask(*joiner, "await lost", "lost"), "lost");
    joiner->say("click OVCOMERROK");
    EXPECT_NE(until(*joiner, "<closed>").find("<closed>"), std::string::npos);
    EXPECT_EQ(joiner->finish(), 0);

    // One final record from each, the same bytes, the host's name first, at stadium 34. No
    // pitch was thrown (the computer's turns have none), so no start record went.
    const std::vector<std::string> sent = records();
    EXPECT_EQ(count(sent, kStart), 0u) << testing::PrintToString(sent);
    ASSERT_EQ(count(sent, kFinal), 2u) << testing::PrintToString(sent);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_NE(sent[0].find(",\"Hosty\",\"Bob\",\"Cup7\",34,"), std::string::npos) << sent[0];
}

// The joiner's batter, first up, is at its controller and nobody swings, so the derby goes on
// pitch after pitch: the host's start record goes out once, at the second pitch. Then the host or the joiner
// dies: the other's match ends as lost, no final record goes out, and after the main menu's
// connection-lost message the program ends with status 1.
struct Death {
    const char* name;
    bool host;  // the host dies, else the joiner
    const char* hostnode;
    const char* joinernode;
};

class NetLobbyPeerDying : public NetLobbyPeers, public testing::WithParamInterface<Death> {};

TEST_P(NetLobbyPeerDying, StartsOnceThenEndsTheOtherWithAFailure) {
    const Death& d = GetParam();
    auto host = launch({"Hosty", d.hostnode, ""});
    auto joiner = launch({"Bob", d.joinernode, d.hostnode});
    ASSERT_NO_FATAL_FAILURE(intoderby(*host, *joiner, {host.get()}));
    EXPECT_EQ(until(*host, "playing", kMatchBound), "playing");
    EXPECT_EQ(until(*joiner, "playing", kMatchBound), "playing");
    // The second pitch comes within a few of the server's waits.
    bool started = false;
    for (int wait = 0; wait < 12 && !started; ++wait)
        started = server.waitFor([](const LobbyClientMessage& m) { return m.text.rfind(kStart, 0) == 0; });
    ASSERT_TRUE(started);
    ChildProcess& dying = d.host ? *host : *joiner;
    ChildProcess& left = d.host ? *joiner : *host;
    dying.stop();

    EXPECT_EQ(until(left, "match over", kMatchBound), "match over run 4 stadium 34");
    // The main menu tells why; once the player has seen it, the program ends.
    EXPECT_EQ(until(left, "screen ").rfind("screen 1 ", 0), 0u);
    left.say("click OVCOMERROK");
    EXPECT_NE(until(left, "<closed>").find("<closed>"), std::string::npos);
    EXPECT_EQ(left.finish(), 1);

    const std::vector<std::string> sent = records();
    EXPECT_EQ(count(sent, kStart), 1u) << testing::PrintToString(sent);
    EXPECT_NE(sent.front().find(",\"Hosty\",\"Bob\",\"Cup7\",34,"), std::string::npos) << sent.front();
    EXPECT_EQ(count(sent, kFinal), 0u);
}

INSTANTIATE_TEST_SUITE_P(MidMatch, NetLobbyPeerDying,
                         testing::Values(Death{"Joiner", false, "127.0.105.4", "127.0.105.5"},
                                         Death{"Host", true, "127.0.105.6", "127.0.105.7"}),
                         [](const testing::TestParamInfo<Death>& i) { return std::string(i.param.name); });

}  // namespace
