/*
 * Lets one test play both ends of a chat by switching which machine is current. A message leaves
 * the current machine, crosses when the link is pumped, and is read after use() selects the other
 * side; post() does the sending, pumping and switching in one call. SetUp brings up heap, threads
 * and timer before the machines and the link, and TearDown puts back the settings, which outlive
 * the fixture.
 */
#pragma once
// Two network machines in one process joined by the in-memory frame link, the network game
// on, the chat cleared, the runtime's clock virtual, and the opponent taunts the chat plays
// recorded instead of heard.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tests/support/loopchannel.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace chatfixture {

inline std::vector<int32_t>& taunts() {
    // The chat gets recordTaunt as a plain function with no object behind it, so the list is
    // static and SetUp has to empty it for each test.
    static std::vector<int32_t> played;
    return played;
}
inline void recordTaunt(int32_t n) { taunts().push_back(n); }

class ChatLink : public ::testing::Test {
  protected:
    static constexpr int kA = 0, kB = 1;

    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        virtualtimer::install();
        TIMER_init(100);
        savedSettings = *SETTINGS_Get();
        SETTINGS_Get()->netGame = 1;
        SETTINGS_Get()->matchRunning = 0;
        MATCH_state.networkGame = 0;
        for (auto& m : machines) {
            NETPLAY_SetCurrentMachine(m.get());
            NETPLAY_Init();
        }
        link = std::make_unique<LoopChannel>(*machines[kA], *machines[kB]);
        name(kA, "Bob");  // who A's peer is
        name(kB, "Ann");
        use(kA);
        CHAT_Init(0);
        taunts().clear();
        CHAT_SetTauntPlayer(recordTaunt);
    }
    void TearDown() override {
        CHAT_SetTauntPlayer(nullptr);
        link.reset();
        // The machines die with the fixture, so the current-machine pointer must not go on naming
        // one.
        NETPLAY_SetCurrentMachine(nullptr);
        NETPLAY_SetLocalName("");
        CHAT_Init(0);
        MATCH_state.networkGame = 0;
        *SETTINGS_Get() = savedSettings;
        TIMER_shutdown();
        virtualtimer::uninstall();
    }
    // Machine `side` becomes current, under its player's name.
    void use(int side) {
        NETPLAY_SetCurrentMachine(machines[side].get());
        NETPLAY_SetLocalName(side == kA ? "Ann" : "Bob");
    }
    // The name machine `side` holds for its peer.
    void name(int side, const char* peer) {
        std::snprintf(machines[side]->slots[0].name, sizeof machines[side]->slots[0].name, "%s", peer);
    }
    // A raw message from `from`, delivered to the other side.
    void post(int from, const std::vector<uint8_t>& payload) {
        // A failed ASSERT returns from this helper alone, leaving the sender current and nothing
        // pumped. On success the receiver stays current; 1 - from finds it because the sides are 0
        // and 1.
        use(from);
        ASSERT_EQ(NETPLAY_SendMessage(payload.data(), int32_t(payload.size())), int32_t(payload.size()));
        link->pump();
        use(1 - from);
    }
    static std::vector<uint8_t> message(uint8_t kind, const std::string& name, const std::string& text) {
        // Zero filling terminates a name or text shorter than its field; one that fills the field
        // goes out unterminated.
        CHAT_MESSAGE m{};
        m.kind = kind;
        std::memcpy(m.name, name.data(), std::min(name.size(), sizeof m.name));
        std::memcpy(m.text, text.data(), std::min(text.size(), sizeof m.text));
        const auto* p = reinterpret_cast<const uint8_t*>(&m);
        return {p, p + sizeof m};
    }
    static std::string line(int32_t n) {
        char text[CHAT_TEXTSIZE];
        CHAT_GetLine(n, text);
        return text;
    }
    static std::string lineName(int32_t n) {
        char text[CHAT_NAMESIZE];
        CHAT_GetLineName(n, text);
        return text;
    }
    static int32_t queued() {
        // Peeking leaves the message waiting. The result is 0 for an empty queue and otherwise
        // bytes peeked, not a number of messages.
        uint8_t head[2];
        return NETPLAY_PeekMessage(head, sizeof head);
    }

    std::unique_ptr<NETPLAY_MACHINE> machines[2] = {std::make_unique<NETPLAY_MACHINE>(),
                                                    std::make_unique<NETPLAY_MACHINE>()};
    std::unique_ptr<LoopChannel> link;
    GameSettings savedSettings{};
};

}  // namespace chatfixture
