/*
 * Sends typed text or hand-built messages between the two machines and checks the history lines,
 * what stays queued and the in-game display flags. The newest line sits at history index 29, which
 * is where a received or sent line is looked for. The matchRunning setting decides which kind of
 * chat is sent or accepted, so tests set it before the call that depends on it. Time moves by
 * virtualtimer::advance, so the hiding test needs no real wait.
 */
#include "game/netplay/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "tests/game/netplay/chat_fixture.h"

namespace {

using chatfixture::ChatLink;
using chatfixture::taunts;

TEST_F(ChatLink, ThirtyFirstLinePushesTheOldestOut) {
    for (int i = 0; i < 31; ++i) CHAT_AddLine(("line " + std::to_string(i)).c_str(), "Ann", i % 2);
    EXPECT_EQ(line(0), "line 1");
    EXPECT_EQ(line(29), "line 30");
    char out[CHAT_TEXTSIZE] = "junk";
    const struct {
        int32_t n;
        int32_t length;
        int32_t remote;
    } cases[] = {{29, 8, 0}, {28, 8, 1}, {0, 7, 1}, {30, 0, 0}, {-1, 0, 0}, {1000, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CHAT_GetLine(c.n, out), c.length) << c.n;
        if (c.length == 0) {
            EXPECT_STREQ(out, "") << c.n;
        }
        EXPECT_EQ(CHAT_IsLineRemote(c.n), c.remote) << c.n;
    }
}

TEST_F(ChatLink, LongTextsAndNamesAreCutToTheirFields) {
    const std::string text(200, 't'), who(100, 'n');
    CHAT_AddLine(text.c_str(), who.c_str(), 1);
    EXPECT_EQ(line(29), std::string(79, 't'));
    EXPECT_EQ(lineName(29), std::string(31, 'n'));
}

TEST_F(ChatLink, PeerLinesArriveNamedByTheSlotNotByTheSender) {
    post(kA, message(CHAT_KIND_FRONTEND, "Mallory", "hello"));
    ASSERT_EQ(CHAT_ReceiveMessage(), 1);
    EXPECT_EQ(line(29), "hello");
    EXPECT_EQ(lineName(29), "Ann");  // what B holds for its peer, whatever the message claimed
    EXPECT_EQ(CHAT_IsLineRemote(29), 1);
    EXPECT_EQ(queued(), 0);
}

TEST_F(ChatLink, SentTextIsCutTo79AndKeptAsAnOwnLine) {
    use(kA);
    const std::string text(100, 'x');
    ASSERT_EQ(CHAT_SendText(text.c_str()), int32_t(sizeof(CHAT_MESSAGE)));
    // Checked before the pump: the send itself adds the sender's own line, without waiting for
    // delivery.
    EXPECT_EQ(line(29), std::string(79, 'x'));
    EXPECT_EQ(lineName(29), "Ann");
    EXPECT_EQ(CHAT_IsLineRemote(29), 0);
    link->pump();
    use(kB);
    CHAT_MESSAGE m{};
    ASSERT_EQ(NETPLAY_ReceiveMessage(&m, sizeof m), int32_t(sizeof m));
    EXPECT_EQ(m.kind, CHAT_KIND_FRONTEND);
    EXPECT_EQ(std::string(m.text), std::string(79, 'x'));
    EXPECT_EQ(std::string(m.name), "Ann");
}

TEST_F(ChatLink, MatchChatIsKindBWhileAMatchRuns) {
    SETTINGS_Get()->matchRunning = 1;
    use(kA);
    CHAT_SendText("go");
    link->pump();
    use(kB);
    uint8_t head[2];
    ASSERT_EQ(NETPLAY_PeekMessage(head, 2), 2);
    EXPECT_EQ(head[0], CHAT_KIND_MATCH);
}

// Chat of the wrong kind for the moment, taunts and other messages: what is added, what is
// played and what is left for the next reader.
TEST_F(ChatLink, MessagesByKindAndMoment) {
    const struct Case {
        const char* what;
        uint8_t kind;
        const char* text;
        bool inMatch;
        int added;
        std::vector<int32_t> played;
        bool taken;
    } cases[] = {
        {"front-end chat outside a match", '>', "hi", false, 1, {}, true},
        {"front-end chat in a match", '>', "hi", true, 0, {}, true},
        {"match chat outside a match", 'B', "hi", false, 0, {}, true},
        {"match chat in a match", 'B', "hi", true, 1, {}, true},
        {"taunt 3", 'B', "\tTAUNT3", true, 0, {3}, true},
        {"taunt 0", 'B', "\tTAUNT0", true, 0, {0}, true},
        {"taunt 9", 'B', "\tTAUNT9", true, 0, {}, true},
        {"taunt without a digit", 'B', "\tTAUNT", true, 0, {}, true},
        {"taunt with text after it", 'B', "\tTAUNT2 and more", true, 0, {2}, true},
        {"another kind", 'Z', "hi", false, 0, {}, false},
    };
    // The head left on the queue shows what became of the message under test. After a 'B' message
    // a head of '>' means it was taken and "next" has moved up; after the 'Z' message the head is
    // still 'Z', because a kind the chat does not know is left for another reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAT_ClearHistory();
        taunts().clear();
        SETTINGS_Get()->matchRunning = c.inMatch ? 1 : 0;
        post(kA, message(c.kind, "Ann", c.text));
        post(kA, message('>', "Ann", "next"));  // must stay reachable
        // The result counts lines added, not messages taken: a taunt or chat of the wrong moment
        // gives 0 although it leaves the queue.
        EXPECT_EQ(CHAT_ReceiveMessage(), c.added);
        EXPECT_EQ(taunts(), c.played);
        EXPECT_EQ(line(29), c.added ? c.text : "");
        uint8_t head[2] = {};
        ASSERT_EQ(NETPLAY_PeekMessage(head, 2), 2);
        EXPECT_EQ(head[0], c.taken ? '>' : c.kind);
        // Empties the queue, so that the next case finds its own message at the head.
        while (NETPLAY_DropMessage() == 1) {
        }
    }
}

TEST_F(ChatLink, UnterminatedPeerFieldsAreCut) {
    // With 'x' in every byte after the kind, neither name nor text has a terminator, and the
    // reader must stop at the field's end by itself.
    std::vector<uint8_t> m(sizeof(CHAT_MESSAGE), 'x');
    m[0] = '>';
    post(kA, m);
    // B's own name for its peer replaces the claimed one: take the text's bound from the
    // line and the name's from a machine that does not know its senders.
    ASSERT_EQ(CHAT_ReceiveMessage(), 1);
    EXPECT_EQ(line(29), std::string(79, 'x'));
}

TEST_F(ChatLink, ShortMessagesAreReadAsFarAsTheyGo) {
    post(kA, {'>', 0, 'A', 0});
    ASSERT_EQ(CHAT_ReceiveMessage(), 1);
    EXPECT_EQ(line(29), "");
    post(kA, {'>'});
    post(kA, message('>', "Ann", "after"));
    EXPECT_EQ(CHAT_ReceiveMessage(), 0);  // taken, so that it does not hold the queue
    EXPECT_EQ(CHAT_ReceiveMessage(), 1);
    EXPECT_EQ(line(29), "after");
}

TEST_F(ChatLink, MatchLineShowsThreeLinesAndHidesThemAfterEightSeconds) {
    SETTINGS_Get()->matchRunning = 1;
    MATCH_state.networkGame = 1;
    post(kA, message('B', "Ann", "nice hit"));
    ASSERT_EQ(CHAT_ReceiveMessage(), 1);
    EXPECT_EQ(CHAT_GetInGameFlags() & (CHAT_SHOWN | CHAT_HIDE), CHAT_SHOWN);
    // 7990 ms is still short of eight seconds; the 20 added below make 8010. Hiding then takes two
    // steps: the update raises CHAT_HIDE, and the next draw clears both flags.
    virtualtimer::advance(7990);
    CHAT_UpdateInGameInput();
    CHAT_DrawInGame();
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_SHOWN, CHAT_SHOWN);
    virtualtimer::advance(20);
    CHAT_UpdateInGameInput();
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_HIDE, CHAT_HIDE);
    CHAT_DrawInGame();
    EXPECT_EQ(CHAT_GetInGameFlags() & (CHAT_SHOWN | CHAT_HIDE), 0u);
}

TEST_F(ChatLink, MatchLineIsNotShownWhileAMenuIsOpen) {
    SETTINGS_Get()->matchRunning = 1;
    MATCH_state.networkGame = 1;
    MENU_Push(MENU_ChatBox());
    ASSERT_NE(MENU_GetCurrent(), nullptr);
    post(kA, message('B', "Ann", "nice hit"));
    EXPECT_EQ(CHAT_ReceiveMessage(), 1);
    // The flag is read after the menus close, so a line that arrived under a menu must not pop up
    // later; it is kept in the history only.
    MENU_CloseAll();
    EXPECT_EQ(CHAT_GetInGameFlags() & CHAT_SHOWN, 0u);
    EXPECT_EQ(line(29), "nice hit");
}

TEST_F(ChatLink, LostLinkEndsTheNetworkGameOnce) {
    link->closeSide(kA);
    use(kB);
    EXPECT_EQ(CHAT_Update(), 0);
    EXPECT_EQ(CHAT_CheckLinkLost(), 1);
    EXPECT_EQ(SETTINGS_Get()->netGame, 0);
    EXPECT_EQ(CHAT_CheckLinkLost(), 0);
    EXPECT_EQ(CHAT_ToggleInput(), 0);
}

TEST_F(ChatLink, NothingIsReadOnceTheGameHasFailed) {
    post(kA, message('>', "Ann", "late"));
    // The message has already been pumped into B's queue, so the failure must stop the reading,
    // not the delivery.
    link->fail();
    EXPECT_EQ(CHAT_Update(), 0);
    EXPECT_EQ(CHAT_ReceiveMessage(), 0);
    EXPECT_EQ(line(29), "");
}

}  // namespace
