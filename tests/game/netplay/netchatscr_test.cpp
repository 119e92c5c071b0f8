// The chat screen's handling of the host's choice, against a peer connection in memory.
#include "game/netplay/netchatscr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/ingame/padquery.h"
#include "platform/ras/ras.h"
#include "tests/game/netplay/sessionfixture.h"

namespace {

using namespace sessionfixture;

// Builds a choice message of full length: the kind byte 'A' first, zeros elsewhere, and the chosen
// machine's four address bytes at offsets 6 to 9.
Bytes choice(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    Bytes m(NETCHAT_CHOICESIZE, 0);
    m[0] = 'A';
    m[2 + 4] = a, m[2 + 5] = b, m[2 + 6] = c, m[2 + 7] = d;
    return m;
}

class ChatChoice : public Session {
  protected:
    void SetUp() override {
        Session::SetUp();
        static const uint8_t documentation[4] = {192, 0, 2, 1};
        ras::setanswer(documentation);
        connect();
    }
    // The host flag and the address answer outlive the fixture, so both are undone here, even
    // after a failed assertion, before the base tears down.
    void TearDown() override {
        PAD_SetNetHost(0);
        ras::clearanswer();
        Session::TearDown();
    }
    // Peeking leaves the message queued, so a test can look before and after a call; 0 means
    // nothing is waiting.
    static uint8_t head() {
        uint8_t h[2] = {};
        return NETPLAY_PeekMessage(h, 2) > 0 ? h[0] : 0;
    }
    NetChatState state{0, -1, 0, 0};
};

TEST_F(ChatChoice, JoinerNotNamedGoesBackAndTheHostOnlyTakesIt) {
    ASSERT_GT(deliver(frame(')', choice(192, 0, 2, 9))), 0);
    NETCHAT_ReceiveChoice(&state);
    EXPECT_EQ(state.accepted, 0);
    EXPECT_EQ(state.notchosen, 1);

    // The same message kind now names our own address, yet a host records neither outcome; the
    // empty queue shows it was still consumed.
    NetChatState host{0, -1, 0, 0};
    PAD_SetNetHost(1);
    ASSERT_GT(deliver(frame(')', choice(192, 0, 2, 1))), 0);
    NETCHAT_ReceiveChoice(&host);
    EXPECT_EQ(host.accepted + host.notchosen, 0);
    EXPECT_EQ(head(), 0);
    EXPECT_EQ(gotcount(1), 0u);
}

TEST_F(ChatChoice, OneMessageACallChatLeftForTheChatOthersDropped) {
    Bytes shortchoice = choice(192, 0, 2, 1);
    // Ten bytes still hold the whole address, so the length alone disqualifies it.
    shortchoice.resize(10);
    ASSERT_GT(deliver(frame(')', {'Z', 0, 1})), 0);
    ASSERT_GT(deliver(frame(')', shortchoice)), 0);
    ASSERT_GT(deliver(frame(')', {'>', 0, 'h', 'i'})), 0);
    NETCHAT_ReceiveChoice(&state);
    EXPECT_EQ(head(), 'A');
    // A choice too short to name anybody is taken and names nobody.
    NETCHAT_ReceiveChoice(&state);
    EXPECT_EQ(state.accepted + state.notchosen, 0);
    EXPECT_EQ(head(), '>');
    NETCHAT_ReceiveChoice(&state);
    EXPECT_EQ(head(), '>');
}

}  // namespace
