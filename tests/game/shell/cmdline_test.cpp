#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/netplay/online.h"
#include "game/shell/cmdline.h"

namespace {

struct Launch {
    int32_t fullScreen;
    int32_t kind;
    int32_t launchWord;
    int32_t matchKind;
    int32_t role;
    std::string host;
    std::string server;
    int32_t port;
    std::string tag;
    std::string name;
};

// A fresh start, then the arguments after the program's name.
Launch parse(const std::vector<std::string>& args) {
    APP_FullScreenSetting = 1;
    APP_DirectPlayKind = 0;
    APP_LaunchWord = 0;
    ONLINE_Reset();
    ONLINE_SetResultServer("");
    ONLINE_SetResultPort("0");
    std::vector<const char*> argv{"ballyard"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    EXPECT_EQ(APP_ParseCommandLine(static_cast<int>(argv.size()), argv.data()), 1);
    return {APP_FullScreenSetting, APP_DirectPlayKind,      APP_LaunchWord,           ONLINE_GetMatchKind(),
            ONLINE_GetRole(),      ONLINE_GetHostAddress(), ONLINE_GetResultServer(), ONLINE_GetResultPort(),
            ONLINE_GetMatchTag(),  ONLINE_GetPlayerName()};
}

std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += "[" + a + "]";
    return s;
}

// The launch values are the program's own: leave them as a plain start has them.
class CommandLine : public ::testing::Test {
  protected:
    void TearDown() override { parse({}); }
};
using LobbySettings = CommandLine;

TEST_F(CommandLine, WindowedStart) {
    const struct {
        std::vector<std::string> args;
        int32_t fullScreen;
    } cases[] = {
        {{"-W"}, 0},     {{"/w"}, 0}, {{"\\w"}, 0},     {{"w"}, 0},
        {{"window"}, 1}, {{"W"}, 1},  {{"-window"}, 1}, {{}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).fullScreen, c.fullScreen) << joined(c.args);
}

TEST_F(CommandLine, DirectPlayKindAndTheLobbyMatchKind) {
    const struct {
        std::vector<std::string> args;
        int32_t kind;
        int32_t matchKind;
    } cases[] = {
        {{"-gS"}, 1, 1},        {{"gs"}, 1, 1},  {{"-g:H"}, 2, 2},
        {{"/gt"}, 3, 3},        {{"-gX"}, 0, 0},  // the unchanged kind is passed on
        {{"-gT", "-gX"}, 3, 3},                   // ... which an earlier switch set
        {{"-gH", "-gS"}, 1, 1},                   // the later switch wins
        {{"GS"}, 0, 0},                           // a bare argument counts only in lower case
        {{"-g"}, 0, 0},
    };
    for (const auto& c : cases) {
        const Launch l = parse(c.args);
        EXPECT_EQ(l.kind, c.kind) << joined(c.args);
        EXPECT_EQ(l.matchKind, c.matchKind) << joined(c.args);
    }
}

TEST_F(CommandLine, LobbyRoleAndHostAddress) {
    const struct {
        std::vector<std::string> args;
        int32_t role;
        std::string host;
    } cases[] = {
        {{"-oJtcp10.1.2.3"}, 2, "10.1.2.3"},
        {{"-ojTCP10.1.2.3"}, 2, "10.1.2.3"},
        {{"-o:J10.1.2.3"}, 2, "10.1.2.3"},
        {{"-oH"}, 1, ""},
        {{"-oHJhost"}, 2, "host"},
        {{"-o10.0.0.1"}, 0, ""},                 // no role: the address is not taken
        {{"-oH", "-o10.0.0.1"}, 1, "10.0.0.1"},  // an earlier role lets it in
        {{"-oJ", "tcp", "10.1.2.3"}, 2, ""},     // separate words are not the switch's
    };
    for (const auto& c : cases) {
        const Launch l = parse(c.args);
        EXPECT_EQ(l.role, c.role) << joined(c.args);
        EXPECT_EQ(l.host, c.host) << joined(c.args);
    }
}

TEST_F(CommandLine, ResultServerPortTagAndName) {
    const struct {
        std::vector<std::string> args;
        std::string server;
        int32_t port;
        std::string name;
        int32_t kind;
    } cases[] = {
        // A switch after the server: the port is set from "0" and the switch still read.
        {{"-rA", "7000", "-rlobby.example", "-nBob"}, "lobby.example", 0, "Bob", 0},
        {{"-rlobby.example", "9000"}, "lobby.example", 9000, "", 0},
        // The next plain word is the port, whatever it holds: it is not read as a switch.
        {{"-r:srv", "gS"}, "srv", 0, "", 0},
        {{"-rA", "7000", "-rB"}, "B", 7000, "", 0},  // last argument: the port stays
        {{"-n", "Bob"}, "", 0, "Bob", 0},
        {{"-nAl", "gS"}, "", 0, "Al", 1},         // the word after an attached name is its own
        {{"-nAl", "-n", "Bob"}, "", 0, "Al", 0},  // a name is set already
        {{"-n", "-gS"}, "", 0, "", 1},
        {{"-n:Cy"}, "", 0, "Cy", 0},
    };
    for (const auto& c : cases) {
        const Launch l = parse(c.args);
        EXPECT_EQ(l.server, c.server) << joined(c.args);
        EXPECT_EQ(l.port, c.port) << joined(c.args);
        EXPECT_EQ(l.name, c.name) << joined(c.args);
        EXPECT_EQ(l.kind, c.kind) << joined(c.args);
    }
    EXPECT_EQ(parse({"-sMATCH42"}).tag, "MATCH42");
    EXPECT_EQ(parse({"-r::srv"}).server, "srv");  // the switch's ':' and the server's own
}

TEST_F(CommandLine, LaunchWords) {
    const struct {
        std::vector<std::string> args;
        int32_t word;
    } cases[] = {
        {{"QZSN"}, 1},         {{"KILL"}, 2},   {{"-kill"}, 2}, {{"/QZSN"}, 1},
        {{"KILL", "QZSN"}, 1}, {{"KILLER"}, 0}, {{}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).launchWord, c.word) << joined(c.args);
}

TEST_F(CommandLine, ArgumentsOfAnyLengthAreCutNotOverrun) {
    const std::string longName(100000, 'x');
    const Launch l = parse({"-oJ" + longName, "-n" + longName, "-s" + longName, "-r" + longName, "1", "w"});
    EXPECT_EQ(l.host, std::string(ONLINE_NAMESIZE - 1, 'x'));
    EXPECT_EQ(l.name, std::string(ONLINE_NAMESIZE - 1, 'x'));
    EXPECT_EQ(l.tag.size(), static_cast<size_t>(ONLINE_NAMESIZE - 1));
    EXPECT_EQ(l.server.size(), static_cast<size_t>(ONLINE_SERVERSIZE - 1));
    EXPECT_EQ(l.port, 1);
    EXPECT_EQ(l.fullScreen, 0);
    // Empty and unknown arguments change nothing.
    const Launch none = parse({"", "-", "/", "-zzz", "f", "hello"});
    EXPECT_EQ(none.fullScreen, 1);
    EXPECT_EQ(none.role, 0);
    EXPECT_EQ(none.launchWord, 0);
}

TEST_F(LobbySettings, ConfiguredNeedsRoleKindNameAndAJoinersHost) {
    const struct {
        std::vector<std::string> args;
        int configured;
    } cases[] = {
        {{"-oH", "-gS", "-nBob"}, 1}, {{"-oJhost", "-gS", "-nBob"}, 1},
        {{"-oJ", "-gS", "-nBob"}, 0}, {{"-oH", "-nBob"}, 0},
        {{"-gS", "-nBob"}, 0},        {{"-oH", "-gS"}, 0},
    };
    for (const auto& c : cases) {
        parse(c.args);
        EXPECT_EQ(ONLINE_IsConfigured(), c.configured) << joined(c.args);
    }
}

}  // namespace
