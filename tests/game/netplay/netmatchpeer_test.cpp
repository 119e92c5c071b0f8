// The match's start exchange between two processes over direct TCP/IP on loopback: the
// peer program hosts from one generator state, this process joins from another.
#include <gtest/gtest.h>

#include <string>

#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tests/game/netplay/peersession.h"

namespace {

// Runs the joiner's half of the exchange in this process, so the match, settings, generator and
// net-host globals it changes are saved and put back around each test.
class MatchPeer : public PeerSession {
  protected:
    void SetUp() override {
        PeerSession::SetUp();
        savedmatch = MATCH_state;
        savedsettings = *SETTINGS_Get();
        MATCH_RandomGetState(savedwords);
    }
    void TearDown() override {
        PAD_SetNetHost(0);
        MATCH_RandomSetState(savedwords);
        MATCH_state = savedmatch;
        *SETTINGS_Get() = savedsettings;
        PeerSession::TearDown();
    }
    MatchState savedmatch{};
    GameSettings savedsettings{};
    uint32_t savedwords[6] = {};
};

TEST_F(MatchPeer, JoinerDrawsTheHostsNumbersAndFollowsItsPads) {
    start("match");
    // The peer prints its port once it can be joined, for example "port 4000"; substr(5) below
    // leaves the number.
    const std::string port = peer->line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    const uint32_t own[6] = {5, 6, 7, 8, 9, 10};
    // A state of this side's own, so equal draws later can only come from the host's words.
    MATCH_RandomSetState(own);
    SETTINGS_Get()->netGame = 1;
    MATCH_state.networkGame = 1;
    PAD_SetNetHost(0);
    ASSERT_EQ(NETPLAY_StartMatchSync(), 1);
    std::string flags = "flags";
    for (int32_t i = 0; i < PAD_SLOTS; ++i) flags += " " + std::to_string(PAD_IsSlotInUse(i));
    EXPECT_EQ(flags, "flags 1 0 0 1 0 0 1 0");
    EXPECT_EQ(peer->line(), flags);
    std::string values = "rand";
    // A thousand draws compared as one line: a single differing word of state, or one extra draw
    // on either side, would show.
    for (int i = 0; i < 1000; ++i) values += " " + std::to_string(MATCH_Rand15());
    EXPECT_EQ(peer->line(), values);
}

}  // namespace
