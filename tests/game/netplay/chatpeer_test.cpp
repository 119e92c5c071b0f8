// Chat and the lobby-match exchanges between two processes over direct TCP/IP on loopback:
// the peer program hosts, this process joins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "tests/game/netplay/peersession.h"
#include "tests/support/waituntil.h"

namespace {

// Runs a scripted talk with a peer process: this side joins by the port the peer prints, swaps
// names and the match stamp, then handles the peer's messages one by one. The order of the receive
// calls must match the peer's sending order, and matchRunning decides which chat kinds are
// accepted. Taunt numbers land in a global because the chat takes a plain function as its player.
std::vector<int32_t> played;
void recordTaunt(int32_t n) { played.push_back(n); }

class ChatPeer : public PeerSession {
  protected:
    void SetUp() override {
        PeerSession::SetUp();
        saved = *SETTINGS_Get();
        ONLINE_Reset();
        NETPLAY_SetLocalName("Ann");
        CHAT_Init(0);
        CHAT_SetTauntPlayer(recordTaunt);
        played.clear();
        // The peer starts last, once the local name, the chat and the taunt recorder are ready.
        start("chat");
    }
    void TearDown() override {
        CHAT_SetTauntPlayer(nullptr);
        ONLINE_Reset();
        *SETTINGS_Get() = saved;
        PeerSession::TearDown();
    }
    // The next chat message's handling, once one has come (bounded).
    static int receive() {
        uint8_t head[2];
        // Peeking leaves the message in place for CHAT_ReceiveMessage; a failed link ends the wait
        // early.
        EXPECT_TRUE(wait_until([&] { return NETPLAY_PeekMessage(head, 2) > 0 || NETPLAY_HasFailed(); }, 60));
        return CHAT_ReceiveMessage();
    }
    static std::string last() {
        char text[CHAT_TEXTSIZE];
        CHAT_GetLine(CHAT_LINES - 1, text);
        return text;
    }
    GameSettings saved{};
};

TEST_F(ChatPeer, LinesTauntsNamesAndTheMatchStampCross) {
    const std::string port = peer->line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    // The number begins after the five characters of "port ".
    ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    SETTINGS_Get()->netGame = 1;
    SETTINGS_Get()->matchRunning = 0;
    // The role and the match kind are set before the stamp exchange.
    ONLINE_SetRole(ONLINE_ROLE_JOINER);
    ONLINE_SetMatchKind(ONLINE_KIND_CONTEST);
    ASSERT_EQ(ONLINE_ExchangeMatchStamp(), 1);
    EXPECT_STREQ(ONLINE_GetOpponentName(), "Hosty");
    EXPECT_EQ(peer->line(), "opponent Ann");
    const ONLINE_STAMP& t = ONLINE_GetStamp();
    EXPECT_EQ(peer->line(), "stamp " + std::to_string(t.year) + " " + std::to_string(t.month) + " " +
                                std::to_string(t.day) + " " + std::to_string(t.hour) + " " +
                                std::to_string(t.minute) + " " + std::to_string(t.second) + " " +
                                ONLINE_GetStampAddress());
    EXPECT_STREQ(ONLINE_GetStampAddress(), "192.0.2.1");
    EXPECT_GE(t.year, 2000u);

    // Outside a match.
    ASSERT_EQ(receive(), 1);
    EXPECT_EQ(last(), "hello");
    EXPECT_EQ(CHAT_IsLineRemote(CHAT_LINES - 1), 1);
    char name[CHAT_NAMESIZE];
    CHAT_GetLineName(CHAT_LINES - 1, name);
    EXPECT_STREQ(name, "Hosty");
    ASSERT_EQ(receive(), 1);
    EXPECT_EQ(last(), std::string(79, 'x'));
    // The refused message is still taken off the link, as the next call gets the line after it.
    EXPECT_EQ(receive(), 0);  // match chat outside a match
    ASSERT_EQ(receive(), 1);
    EXPECT_EQ(last(), "after B");
    // In a match.
    SETTINGS_Get()->matchRunning = 1;
    EXPECT_EQ(receive(), 0);  // front-end chat in a match
    // A taunt plays but adds no line, so the result is 0 as for a refused message; the recorder
    // tells them apart.
    EXPECT_EQ(receive(), 0);
    EXPECT_EQ(played, std::vector<int32_t>{3});
    // This one leaves the list unchanged: no second taunt is played.
    EXPECT_EQ(receive(), 0);
    EXPECT_EQ(played, std::vector<int32_t>{3});
    ASSERT_EQ(receive(), 1);
    EXPECT_EQ(last(), "match line");
    EXPECT_EQ(NETPLAY_GetStatus(), 0);

    SETTINGS_Get()->matchRunning = 0;
    ASSERT_EQ(CHAT_SendText("thanks"), int32_t(sizeof(CHAT_MESSAGE)));
    EXPECT_EQ(peer->line(), "line Ann: thanks remote 1");
    peer->stop();
    // The loss takes time to show across processes, so the chat is updated only once the link
    // reports failure.
    EXPECT_TRUE(wait_until([] { return NETPLAY_HasFailed() != 0; }, 60));
    EXPECT_EQ(CHAT_Update(), 0);
    EXPECT_EQ(CHAT_CheckLinkLost(), 1);
}

}  // namespace
