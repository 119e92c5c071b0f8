#pragma once
// A main window for tests: started by GRAPH_init on the dummy video driver, with a
// fence message that tells when the window thread has handled the input before it.
#include "platform/input/inject.h"
#include "tests/support/waituntil.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

class MainWindow : public ::testing::Test {
  protected:
    static constexpr uint32_t kFence = WINMSG_USER + 200;

    void SetUp() override {
        window_ = GRAPH_init(640, 480, 0);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(GRAPH_setmsghandler(kFence, on_fence));
    }
    void TearDown() override {
        GRAPH_setmsghandler(kFence, nullptr);
        GRAPH_destroywindow();
    }
    // Returns once everything injected so far has gone through the handlers.
    void settle() {
        uint32_t n = ++sent_;
        ASSERT_TRUE(window_post_behind_input(window_, kFence, n));
        ASSERT_TRUE(wait_until([n] { return fence_.load() >= n; }));
    }
    static int32_t on_fence(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t, intptr_t*) {
        fence_ = static_cast<uint32_t>(wparam);
        return 1;
    }

    WindowHandle window_ = nullptr;
    static inline std::atomic<uint32_t> fence_{0};
    static inline uint32_t sent_ = 0;
};
