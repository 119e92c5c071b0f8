#pragma once
// One machine of the session layer's two-process tests: the runtime's real 100 Hz clock,
// endpoints bound to 127.0.0.1 and a documentation address answered as ours (never
// contacted), and a fresh session under the player's name.
#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

inline void loopbackmachine(const char* player) {
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    const uint8_t documentation[4] = {192, 0, 2, 1};
    const uint8_t loopback[4] = {127, 0, 0, 1};
    ras::setanswer(documentation);
    sockets::setbindaddress(loopback);
    NETPLAY_Init();
    NETPLAY_SetLocalName(player);
}
