// Two whole-program machines on an IPX network of loopback nodes (127.0.0.2 hosts, 127.0.0.3
// joins), each started from a seed of its own. On the pre-game screen the host picks the home
// team, one inning and a difficulty level, the joiner the away team; the joiner's clicks on
// the host's controls (and the host's on the joiner's team) change nothing. Both press
// Forward; each machine plays its own side at its own pad, whose presses, given for input
// frames, travel to the other machine in the lockstep's input frames. The match ends with the
// same record on both machines, with the chosen teams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/netplay/netplay.h"
#include "game/netplay/netsave.h"
#include "tests/game/netplay/netpeerinstall.h"
#include "tests/support/childprocess.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"

namespace {

constexpr int kLineBound = 90000;    // milliseconds for a screen step under the sanitizers
constexpr int kMatchBound = 200000;  // milliseconds for a one-inning match played at the pads
constexpr const char* kPortBase = "23000";

// The set-up as a machine reports it.
struct Options {
    int home = -1, away = -1, innings = -1, level = -1, stadium = -1;
    bool operator==(const Options&) const = default;
};

Options parse(const std::string& line) {
    Options o;
    std::istringstream in(line);
    std::string word;
    in >> word;
    while (in >> word) {
        int* field = word == "home"      ? &o.home
                     : word == "away"    ? &o.away
                     : word == "innings" ? &o.innings
                     : word == "level"   ? &o.level
                     : word == "stadium" ? &o.stadium
                                         : nullptr;
        if (field == nullptr || !(in >> *field)) return Options{};
    }
    return o;
}

std::ostream& operator<<(std::ostream& out, const Options& o) {
    return out << "home " << o.home << " away " << o.away << " innings " << o.innings << " level " << o.level
               << " stadium " << o.stadium;
}

// One machine: its netpeer and the script's exchanges with it.
class Machine {
  public:
    Machine(const std::string& root, int node, int seed) {
        peer = std::make_unique<ChildProcess>(NETPEER, std::vector<std::string>{},
                                              std::vector<std::pair<std::string, std::string>>{
                                                  {"BALLYARD_SETTINGS", root + "/ballyard.ini"},
                                                  {"BALLYARD_IPX_NODE", "127.0.0." + std::to_string(node)},
                                                  {"BALLYARD_IPX_NODES", "127.0.0.2-127.0.0.3"},
                                                  {"BALLYARD_IPX_PORTBASE", kPortBase},
                                                  {"BALLYARD_SEED", std::to_string(seed)},
                                                  {"SDL_VIDEODRIVER", "dummy"},
                                                  {"SDL_AUDIODRIVER", "dummy"}});
    }
    bool started() const { return peer->started(); }
    void say(const std::string& command) { peer->say(command); }
    // Lines up to the first that begins with `wanted`: that line, or all that came before the
    // machine fell silent or ended.
    std::string upto(const std::string& wanted, int bound = kLineBound) {
        std::string seen;
        for (;;) {
            const std::string line = peer->line(bound);
            if (line.rfind(wanted, 0) == 0) return line;
            seen += line + " | ";
            if (line.find("<timeout>") != std::string::npos || line.find("<closed>") != std::string::npos)
                return seen;
        }
    }
    std::string ask(const std::string& command, const std::string& wanted) {
        say(command);
        return upto(wanted);
    }
    std::string click(const std::string& name) { return ask("click " + name, "done click " + name); }
    Options options() { return parse(ask("options", "options")); }
    // The record of the match, up to its end line.
    std::string record() {
        std::string lines;
        for (;;) {
            const std::string line = peer->line(kMatchBound);
            if (line == "record end") return lines;
            if (line == "playing") continue;
            lines += line + "\n";
            if (line.find("<timeout>") != std::string::npos || line.find("<closed>") != std::string::npos)
                return lines;
        }
    }

  private:
    std::unique_ptr<ChildProcess> peer;
};

class NetIpxPeers : public testing::Test {
  protected:
    void SetUp() override {
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir.file("shared"), &failed)) << failed;
    }
    // A machine on its own install whose netsave.bin holds the IPX kind and the role.
    std::unique_ptr<Machine> machine(const std::string& name, int node, bool host, int seed) {
        const std::string root = netpeerinstall::make(dir, name, NETSETUP_KINDIPX, host, "Lantern");
        auto m = std::make_unique<Machine>(root, node, seed);
        EXPECT_TRUE(m->started());
        return m;
    }
    TempDir dir;
};

// The keyboard's S key: the pitch of the first button thrown into the zone, and a swing.
constexpr const char* kPitchKey = "0x1f";

// Disabled in the suite: now and then the match stops partway on one machine and the test
// waits out its bound (seen twice in eight runs; cause not found yet). Run it by hand with
// --gtest_also_run_disabled_tests.
TEST_F(NetIpxPeers, DISABLED_EachSideAtItsOwnPadPlaysToTheSameRecord) {
    ASSERT_EQ(NETPLAY_LINKIPX, 2);
    auto host = machine("Hosty", 2, true, 11);
    auto joiner = machine("Bob", 3, false, 29);
    for (Machine* m : {host.get(), joiner.get()}) {
        ASSERT_EQ(m->upto("screen 1 ").rfind("screen 1 ", 0), 0u);
        const std::string setup = m->ask("click TBQZNET", "screen 11");
        ASSERT_EQ(setup.rfind("screen 11 ", 0), 0u) << setup;
    }
    // The host advertises its game and waits for a player; the joiner looks again and
    // takes it.
    host->say("click FORWARD");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(joiner->click("IPXPOLL"), "done click IPXPOLL");
    ASSERT_EQ(joiner->ask("await games 1", "games"), "games 1");
    ASSERT_EQ(joiner->ask("row IPXGAMELIST 0", "done row"), "done row IPXGAMELIST 0");
    joiner->say("click FORWARD");
    EXPECT_EQ(host->upto("screen 12").rfind("screen 12 link 2 net 1 peers ", 0), 0u);
    EXPECT_EQ(joiner->upto("screen 12"), "screen 12 link 2 net 1 peers 1");
    EXPECT_EQ(host->ask("await ready", "ready"), "ready");
    EXPECT_EQ(host->ask("await peers 1", "peers"), "peers 1");
    EXPECT_EQ(joiner->ask("await ready", "ready"), "ready");

    // The host's choices: the next home team, one inning (the spinner wraps), the next level.
    const Options before = host->options();
    ASSERT_EQ(joiner->options(), before);
    EXPECT_EQ(host->click("HOMERIGHT"), "done click HOMERIGHT");
    EXPECT_EQ(host->click("AWAYRIGHT"), "done click AWAYRIGHT");
    for (int i = 0; i < 5 && host->ask("innings", "innings") != "innings 0"; ++i)
        EXPECT_EQ(host->click("GAMELENLEFT"), "done click GAMELENLEFT");
    EXPECT_EQ(host->click("DIFFRIGHT"), "done click DIFFRIGHT");
    const Options hosts = host->options();
    EXPECT_NE(hosts.home, before.home);
    EXPECT_EQ(hosts.away, before.away);
    EXPECT_EQ(hosts.innings, 0);
    EXPECT_NE(hosts.level, before.level);

    // The joiner's choice of the away team; its clicks on the host's controls do nothing.
    EXPECT_EQ(joiner->click("AWAYRIGHT"), "done click AWAYRIGHT");
    for (const char* control : {"HOMERIGHT", "HOMELEFT", "GAMELENRIGHT", "DIFFLEFT", "DIFFRIGHT"})
        EXPECT_EQ(joiner->click(control), std::string("done click ") + control);
    Options agreed = hosts;
    for (int i = 0; i < 50 && (agreed = host->options()).away == hosts.away; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(agreed.away, hosts.away);
    EXPECT_EQ(agreed.home, hosts.home);
    EXPECT_EQ(agreed.innings, 0);
    EXPECT_EQ(agreed.level, hosts.level);
    EXPECT_EQ(joiner->options(), agreed);

    // Each side at its own pad: presses at input frames of each machine's own.
    EXPECT_EQ(host->ask(std::string("pad ") + kPitchKey + " 100 20 6", "done pad"),
              std::string("done pad ") + kPitchKey + " 100 20 6");
    EXPECT_EQ(joiner->ask(std::string("pad ") + kPitchKey + " 130 25 8", "done pad"),
              std::string("done pad ") + kPitchKey + " 130 25 8");
    host->say("click FORWARD");
    joiner->say("click FORWARD");
    EXPECT_EQ(host->upto("front end left"), "front end left 1");
    EXPECT_EQ(joiner->upto("front end left"), "front end left 1");
    const std::string sides = host->upto("sides ");
    EXPECT_EQ(sides.size(), 22u) << sides;
    EXPECT_EQ(joiner->upto("sides "), sides);

    // Slot 0 plays for home (the host's pad), slot 3 for the visitors (the joiner's) on both.
    EXPECT_EQ(host->upto("pads"), "pads 02212222");
    EXPECT_EQ(joiner->upto("pads"), "pads 02212222");
    const std::string played = host->record();
    char teams[64];
    std::snprintf(teams, sizeof teams, "record match home %d visitors %d stadium ", agreed.home, agreed.away);
    EXPECT_EQ(played.rfind(teams, 0), 0u) << played;
    EXPECT_NE(played.find("record end inning 1 "), std::string::npos) << played;
    EXPECT_EQ(joiner->record(), played);
    EXPECT_EQ(host->upto("lost"), "lost 0");
    EXPECT_EQ(joiner->upto("lost"), "lost 0");
}

}  // namespace
