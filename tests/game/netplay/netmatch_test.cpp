// The match's use of the session layer: the start exchange, the message pump, the tick
// count and the loss check, against a peer connection in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "tests/game/netplay/sessionfixture.h"
#include "tolm/pc/inittmr.h"

namespace {

using namespace sessionfixture;

using Words = std::vector<uint32_t>;
// The two generator states share no word, so comparing the state after an exchange shows at once
// whose words are in use.
const Words kHostWords = {0x01020304u, 0xA0B0C0D0u, 7u, 0xFFFFFFFFu, 0x12345678u, 0x9ABCDEF0u};
const Words kOwnWords = {11u, 22u, 33u, 44u, 55u, 66u};

// Builds the 72-byte start message by hand, so the tests don't lean on the code under test for its
// layout: 'I' at 0, six generator words at 4 to 27, the host's pad at 36, eight slot flags at 40
// to 71, and zero in the gaps. Words go low byte first, so 0x01020304 travels as 04 03 02 01.
Bytes startmessage(const Words& random, int32_t hostpad, const Words& flags) {
    Bytes m(72, 0);
    m[0] = 'I';
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    for (size_t i = 0; i < 6; ++i) put(4 + 4 * i, random[i]);
    put(36, uint32_t(hostpad));
    for (size_t i = 0; i < 8; ++i) put(40 + 4 * i, flags[i]);
    return m;
}

// The message is the whole struct as bytes; value-initialising it leaves zeros behind the short
// strings. The text must fit its field, as strcpy checks nothing.
Bytes chatmessage(uint8_t kind, const char* text) {
    CHAT_MESSAGE m{};
    m.kind = kind;
    std::strcpy(m.name, "Bea");
    std::strcpy(m.text, text);
    const auto* p = reinterpret_cast<const uint8_t*>(&m);
    return Bytes(p, p + sizeof m);
}

Words randomstate() {
    uint32_t w[6];
    MATCH_RandomGetState(w);
    return Words(w, w + 6);
}

// Widened to unsigned words so that the slots compare directly with the flags of a start message.
Words inuse() {
    Words w;
    for (int32_t i = 0; i < PAD_SLOTS; ++i) w.push_back(uint32_t(PAD_IsSlotInUse(i)));
    return w;
}

// A global, because the taunt callback is a plain function with no place for a context; SetUp
// empties it for each test.
std::vector<int32_t> taunts;
void recordtaunt(int32_t n) { taunts.push_back(n); }

class MatchLink : public Session {
  protected:
    // The globals are saved before anything here overwrites them, and each test then begins as a
    // running network match (run byte 1) with the generator at kOwnWords.
    void SetUp() override {
        Session::SetUp();
        savedmatch = MATCH_state;
        savedsettings = SETTINGS_block;
        MATCH_RandomGetState(savedwords);
        MATCH_RandomSetState(kOwnWords.data());
        MATCH_BindState();
        MATCH_state.networkGame = 1;
        MATCH_state.runByte = 1;
        NETPLAY_ClearLostInMatch();
        CHAT_Init(0);
        CHAT_SetTauntPlayer(recordtaunt);
        taunts.clear();
        connect();
    }
    // Puts the globals back before the base class ends the session, so that later tests in the
    // same program don't inherit this match.
    void TearDown() override {
        PAD_SetNetHost(0);
        CHAT_SetTauntPlayer(nullptr);
        NETPLAY_ClearLostInMatch();
        MATCH_RandomSetState(savedwords);
        MATCH_state = savedmatch;
        SETTINGS_block = savedsettings;
        Session::TearDown();
    }
    // A fresh session on the same link.
    static void renew() {
        // A reset also clears the link kind and the slot states, so both are set again; connect()
        // is not repeated.
        NETPLAY_Reset();
        NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    }
    // Size of the next waiting message, at most 2, or 0 when none waits. Peeking leaves it in
    // place.
    static int32_t queued() {
        uint8_t head[2];
        return NETPLAY_PeekMessage(head, 2);
    }
    MatchState savedmatch{};
    GameSettings savedsettings{};
    uint32_t savedwords[6] = {};
};

TEST_F(MatchLink, JoinerTakesTheHostsGeneratorAndPadsAndDropsWhatCameFirst) {
    const Words flags = {1, 0, 1, 0, 0, 1, 0, 1};
    PAD_SetNetHost(0);
    // Everything ahead of the start message is left over from the front end, and the exchange has
    // to discard it to reach the 'I'.
    ASSERT_GT(deliver(frame(')', chatmessage(CHAT_KIND_FRONTEND, "late line"))), 0);
    ASSERT_GT(deliver(frame(')', {'q', 0, 1, 2})), 0);
    ASSERT_GT(deliver(frame(')', {})), 0);  // empty: it must not hide the start message
    ASSERT_GT(deliver(frame(')', startmessage(kHostWords, 2, flags))), 0);
    ASSERT_GT(deliver(frame(')', {'J', 0})), 0);
    ASSERT_EQ(NETPLAY_StartMatchSync(), 1);
    EXPECT_EQ(randomstate(), kHostWords);
    EXPECT_EQ(inuse(), flags);
    // The 'J' behind the start message is the in-game interface's, and stays.
    uint8_t head[2];
    ASSERT_EQ(NETPLAY_PeekMessage(head, 2), 2);
    EXPECT_EQ(head[0], 'J');
    // The joiner sends its own words and nothing of the pads.
    const auto seen = peerwaits(1);
    ASSERT_EQ(seen.size(), 1u);
    // The words sent are the joiner's own although its generator holds the host's by now: the
    // message was made before the host's state was taken over.
    EXPECT_EQ(seen[0], frame(')', startmessage(kOwnWords, 0, Words(8, 0))));
}

TEST_F(MatchLink, HostKeepsItsGeneratorAndSendsItsPads) {
    PAD_SetNetHost(1);
    const uint8_t sides[8] = {0, 2, 1, 2, 2, 1, 2, 2};
    std::memcpy(MATCH_state.padSides, sides, 8);
    // Derived from the sides above: a pad on side 0 or 1 is in use, a pad on side 2 is not. Slots
    // 0, 2 and 5 therefore give 1 and the rest 0.
    const Words flags = {1, 0, 1, 0, 0, 1, 0, 0};
    // The joiner's message carries other words and empty flags, so a host that wrongly adopted
    // either would fail the next two checks.
    ASSERT_GT(deliver(frame(')', startmessage(kHostWords, 0, Words(8, 0)))), 0);
    ASSERT_EQ(NETPLAY_StartMatchSync(), 1);
    EXPECT_EQ(randomstate(), kOwnWords);
    EXPECT_EQ(inuse(), flags);
    const auto seen = peerwaits(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], frame(')', startmessage(kOwnWords, PAD_GetLocalPad(0), flags)));
}

TEST_F(MatchLink, StartMessageThatNamesNoPadSlotIsABadFrame) {
    struct Case {
        const char* what;
        Bytes message;
    };
    // All flags are valid here, so in each case built from them the altered field is the only
    // fault.
    const Words ones(8, 1);
    Words two = ones;
    two[3] = 2;
    Bytes shorter = startmessage(kHostWords, 0, ones);
    shorter.pop_back();
    // Each value lies just outside what is accepted: pads run from -1 to 7 and flags are 0 or 1.
    // The flag 0x100 has a low byte of 0, so a check of that byte alone would let it pass.
    const Case cases[] = {
        {"pad 8", startmessage(kHostWords, 8, ones)},
        {"pad -2", startmessage(kHostWords, -2, ones)},
        {"flag 2", startmessage(kHostWords, 0, two)},
        {"flag 0x100", startmessage(kHostWords, 0, {0, 0, 0, 0, 0, 0, 0, 0x100})},
        {"71 bytes", shorter},
    };
    PAD_SetNetHost(0);
    const uint32_t none[8] = {};
    for (const Case& c : cases) {
        // A failed game refuses further reads, so each case needs a fresh session. The generator
        // and the slots are also set back, which makes a half-applied message visible.
        renew();
        MATCH_RandomSetState(kOwnWords.data());
        PAD_ApplyNetSlotConfig(none);
        ASSERT_GT(deliver(frame(')', c.message)), 0) << c.what;
        EXPECT_EQ(NETPLAY_StartMatchSync(), 0) << c.what;
        // For the 71-byte message only the refusal and the untouched state are asserted, not the
        // status.
        if (c.message.size() == 72) {
            EXPECT_EQ(NETPLAY_GetStatus(), 3) << c.what;
        }
        EXPECT_EQ(randomstate(), kOwnWords) << c.what;
        EXPECT_EQ(inuse(), Words(8, 0)) << c.what;
    }
    // The edges of the ranges are sound.
    NETPLAY_START parsed{};
    const Bytes edge = startmessage(kHostWords, -1, ones);
    ASSERT_EQ(NETPLAY_ParseStartMessage(edge.data(), 72, &parsed), 1);
    EXPECT_EQ(parsed.hostpad, -1);
    const Bytes seven = startmessage(kHostWords, 7, Words(8, 0));
    EXPECT_EQ(NETPLAY_ParseStartMessage(seven.data(), 72, &parsed), 1);
    EXPECT_EQ(parsed.hostpad, 7);
}

TEST_F(MatchLink, SilentPeerTimesOutAfterAMinuteAndTheFirstCheckQuits) {
    // Ticks are hundredths of a second, so 6000 of them make the minute; the upper bound leaves
    // room for a slow machine.
    const uint32_t before = TIMER_ticks();
    EXPECT_EQ(NETPLAY_StartMatchSync(), 0);
    EXPECT_EQ(NETPLAY_GetStatus(), 2);
    EXPECT_GE(TIMER_ticks() - before, 6000u);
    EXPECT_LT(TIMER_ticks() - before, 9000u);
    // The failed exchange and the pump only report the loss. It is NETPLAY_CheckMatchLost that
    // moves the run byte from 1 to 4 and records that the match was lost.
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 0);
    NETPLAY_CheckMatchLost();
    EXPECT_EQ(MATCH_state.runByte, 4);
    EXPECT_EQ(NETPLAY_WasLostInMatch(), 1);
}

TEST_F(MatchLink, FinishedMatchStaysFinishedWhenThePeerThenDies) {
    MATCH_state.runByte = 5;
    NETPLAY_CheckMatchLost();
    EXPECT_EQ(MATCH_state.runByte, 5);
    connpair::cut(b);
    // The cut is noticed asynchronously, so the test waits for the failure; checking earlier could
    // pass merely because nothing had failed yet.
    ASSERT_TRUE(linkfixture::eventually([] { return NETPLAY_HasFailed() != 0; }));
    NETPLAY_CheckMatchLost();
    EXPECT_EQ(MATCH_state.runByte, 5);
    EXPECT_EQ(NETPLAY_WasLostInMatch(), 0);
    // Outside a network match the same failure is not the match's business.
    MATCH_state.runByte = 1;
    MATCH_state.networkGame = 0;
    NETPLAY_CheckMatchLost();
    EXPECT_EQ(MATCH_state.runByte, 1);
    MATCH_state.networkGame = 1;
    NETPLAY_CheckMatchLost();
    EXPECT_EQ(MATCH_state.runByte, 4);
    EXPECT_EQ(NETPLAY_WasLostInMatch(), 1);
}

TEST_F(MatchLink, PumpTakesOneMessageACallAndNeverTheSynchronisation) {
    SETTINGS_block.matchRunning = 1;
    ASSERT_GT(deliver(frame(')', {'J', 0, 5})), 0);
    // Three calls succeed and still leave the 'J' at the head: the pump neither takes it nor looks
    // past it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    uint8_t head[2];
    ASSERT_EQ(NETPLAY_PeekMessage(head, 2), 2);
    EXPECT_EQ(head[0], 'J');
    // The 'J' would hold up all that is queued behind it, so the test removes it by hand.
    ASSERT_EQ(NETPLAY_DropMessage(), 1);

    ASSERT_GT(deliver(frame(')', chatmessage(CHAT_KIND_MATCH, "\tTAUNT2"))), 0);
    ASSERT_GT(deliver(frame(')', chatmessage(CHAT_KIND_MATCH, "nice swing"))), 0);
    ASSERT_GT(deliver(frame(')', chatmessage(CHAT_KIND_FRONTEND, "from the menus"))), 0);
    ASSERT_GT(deliver(frame(')', {'Z', 0})), 0);
    ASSERT_GT(deliver(frame(')', chatmessage(CHAT_KIND_MATCH, "last"))), 0);
    // Collects the chat lines that hold text, in index order; empty lines are skipped.
    const auto lines = [] {
        std::vector<std::string> out;
        char text[CHAT_TEXTSIZE];
        for (int32_t n = 0; n < CHAT_LINES; ++n)
            if (CHAT_GetLine(n, text) && text[0]) out.emplace_back(text);
        return out;
    };
    // The taunt does not cost the line behind it; each message is taken once.
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_TRUE(lines().empty());
    // "\tTAUNT2" reaches the callback as the number 2 and leaves no chat line.
    EXPECT_EQ(taunts, std::vector<int32_t>{2});
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_EQ(lines(), std::vector<std::string>{"nice swing"});
    // These two calls use up the front-end chat line and the unknown 'Z', neither of which shows
    // anything.
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_EQ(lines(), std::vector<std::string>{"nice swing"});
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"nice swing", "last"}));
    EXPECT_EQ(queued(), 0);
    // An empty queue is no error: the pump still returns 1, and the unknown message has not failed
    // the game either.
    EXPECT_EQ(NETPLAY_PumpMatchMessages(), 1);
    EXPECT_EQ(NETPLAY_GetStatus(), 0);
}

// NETPLAY_MatchTick returns 1 either way, so the count alone tells the cases apart: 10 becomes 11
// in a network match and stays 11 outside one, where the start exchange also returns 0.
TEST_F(MatchLink, TicksCountOnlyInANetworkMatch) {
    MATCH_state.processedTicks = 10;
    EXPECT_EQ(NETPLAY_MatchTick(), 1);
    EXPECT_EQ(MATCH_state.processedTicks, 11);
    MATCH_state.networkGame = 0;
    EXPECT_EQ(NETPLAY_MatchTick(), 1);
    EXPECT_EQ(MATCH_state.processedTicks, 11);
    EXPECT_EQ(NETPLAY_StartMatchSync(), 0);
    EXPECT_EQ(gotcount(1), 0u);
}

TEST_F(MatchLink, GameTypeBlockTakesOnlyTheTwoTypes) {
    struct Case {
        uint8_t type;
        int taken;
        uint8_t mode;
        int32_t status;
    };
    // Types 0 and 5 are copied to the game mode. Types 1 and 255 fail the game with status 3 and
    // leave the mode at 9, a value no case sends, so any store would show.
    const Case cases[] = {{0, 1, 0, 0}, {5, 1, 5, 0}, {1, 0, 9, 3}, {255, 0, 9, 3}};
    for (const Case& c : cases) {
        renew();
        SETTINGS_block.gameMode = 9;
        ASSERT_GT(deliver(frame('.', {c.type})), 0);
        EXPECT_EQ(NETPLAY_ReceiveGameType(), c.taken) << int(c.type);
        EXPECT_EQ(SETTINGS_block.gameMode, c.mode) << int(c.type);
        EXPECT_EQ(NETPLAY_GetStatus(), c.status) << int(c.type);
    }
}

}  // namespace
