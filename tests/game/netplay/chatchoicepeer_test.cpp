// The joiner's way on from the chat screen over a real game: the host's choice names this
// machine's own address (the peer program echoes the choice this process sends it), so the
// joiner accepts it.
#include <gtest/gtest.h>

#include <string>

#include "game/ingame/padquery.h"
#include "game/netplay/netchatscr.h"
#include "game/netplay/netplay.h"
#include "tests/game/netplay/peersession.h"
#include "tests/support/waituntil.h"

namespace {

class ChosenJoiner : public PeerSession {};

TEST_F(ChosenJoiner, AChoiceNamingItsOwnAddressIsAccepted) {
    start();
    const std::string port = peer->line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    PAD_SetNetHost(0);
    // The machine's own address answer is 192.0.2.1 (loopbackmachine).
    NETCHAT_CHOICE choice{'A', 0, {}};
    const uint8_t own[4] = {192, 0, 2, 1};
    for (int k = 0; k < 4; ++k) choice.address[4 + k] = own[k];
    ASSERT_EQ(NETPLAY_SendMessage(&choice, NETCHAT_CHOICESIZE), NETCHAT_CHOICESIZE);
    EXPECT_EQ(peer->line(), "joiner Ann connected 1");
    NetChatState state{0, -1, 0, 0};
    ASSERT_TRUE(wait_until([&] {
        NETCHAT_ReceiveChoice(&state);
        return state.accepted || state.notchosen;
    }));
    EXPECT_EQ(state.accepted, 1);
    EXPECT_EQ(state.notchosen, 0);
}

}  // namespace
