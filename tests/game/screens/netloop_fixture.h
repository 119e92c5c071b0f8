#pragma once
// A network game for a screen test: this process's machine (0) joined on its slot 0 to a
// second machine by the in-memory frame link, the network-game byte on, the chat cleared and
// no lobby match. The screen runs on machine 0; the test can fail the link or make the game a
// lobby match. Everything goes back when the record goes.
#include <memory>

#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "tests/support/loopchannel.h"

namespace screenfixture {

class NetLoop {
  public:
    NetLoop() {
        for (auto& m : machines) {
            NETPLAY_SetCurrentMachine(m.get());
            NETPLAY_Init();
        }
        link = std::make_unique<LoopChannel>(*machines[0], *machines[1]);
        NETPLAY_SetCurrentMachine(machines[0].get());
        ONLINE_Reset();
        CHAT_Init(0);
        SETTINGS_Get()->netGame = 1;
        SETTINGS_Get()->matchRunning = 0;
    }
    ~NetLoop() {
        link.reset();
        NETPLAY_SetCurrentMachine(nullptr);
        ONLINE_Reset();
        CHAT_Init(0);
        SETTINGS_Get()->netGame = 0;
    }
    NetLoop(const NetLoop&) = delete;
    NetLoop& operator=(const NetLoop&) = delete;

    // A lobby match: the match has a result server to report to.
    static void lobby() { ONLINE_SetResultPort("8542"); }
    // Whether machine 0's game still runs on its link.
    bool open() const { return machines[0]->area.linkkind.load() != NETPLAY_LINKNONE; }

    std::unique_ptr<NETPLAY_MACHINE> machines[2] = {std::make_unique<NETPLAY_MACHINE>(),
                                                    std::make_unique<NETPLAY_MACHINE>()};
    std::unique_ptr<LoopChannel> link;
};

}  // namespace screenfixture
