#pragma once
// This process's side of the session layer's two-process tests: the runtime's real
// 100 Hz clock, endpoints bound to 127.0.0.1 and a documentation address answered as
// ours (never contacted), with the peer program started as the other machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

class PeerSession : public testing::Test {
protected:
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        TIMER_init(100);
        const uint8_t documentation[4] = {192, 0, 2, 1};
        const uint8_t loopback[4] = {127, 0, 0, 1};
        ras::setanswer(documentation);
        sockets::setbindaddress(loopback);
        NETPLAY_Init();
        NETPLAY_SetLocalName("Ann");
    }
    void TearDown() override {
        NETPLAY_Close();
        peer.reset();
        ras::clearanswer();
    }
    // The peer in a mode (none: the direct TCP/IP host), with environment values of its own.
    void start(const std::string& mode = "", const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        std::vector<std::string> arguments{dir.path()};
        if (!mode.empty()) arguments.push_back(mode);
        peer = std::make_unique<ChildProcess>(NETPLAY_PEER, arguments, environment);
        ASSERT_TRUE(peer->started());
    }
    TempDir dir;
    std::unique_ptr<ChildProcess> peer;
};
