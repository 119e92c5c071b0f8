#pragma once
// This process's side of the session layer's two-process tests, with the peer program
// started as the other machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/netplay/loopbackmachine.h"
#include "tests/support/childprocess.h"
#include "tests/support/tempdir.h"

class PeerSession : public testing::Test {
  protected:
    void SetUp() override { loopbackmachine("Ann"); }
    void TearDown() override {
        NETPLAY_Close();
        peer.reset();
        ras::clearanswer();
    }
    // The peer in a mode (none: the direct TCP/IP host), with environment values of its own
    // and the mode's further arguments.
    void start(const std::string& mode = "",
               const std::vector<std::pair<std::string, std::string>>& environment = {},
               const std::vector<std::string>& further = {}) {
        std::vector<std::string> arguments{dir.path()};
        if (!mode.empty()) arguments.push_back(mode);
        arguments.insert(arguments.end(), further.begin(), further.end());
        peer = std::make_unique<ChildProcess>(NETPLAY_PEER, arguments, environment);
        ASSERT_TRUE(peer->started());
    }
    TempDir dir;
    std::unique_ptr<ChildProcess> peer;
};
