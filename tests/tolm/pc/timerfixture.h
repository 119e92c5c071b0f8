#pragma once
// Runs the timer on the virtual clock and collects what is reported through the
// abort hook (which returns, as a cancelled abort does).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/virtualtimer.h"
#include "tolm/cmn/abort.h"
#include "tolm/pc/inittmr.h"

inline std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}

inline void recordreport(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reports().push_back(text);
}

class VirtualTimer : public testing::Test {
  protected:
    void SetUp() override {
        saved = SYS_aborthook;
        SYS_aborthook = recordreport;
        reports().clear();
        virtualtimer::install(start);
    }
    void TearDown() override {
        virtualtimer::uninstall();
        SYS_aborthook = saved;
    }
    // Ticks at 100 Hz on the virtual clock.
    void runticks(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(virtualtimer::nexttick());
    }
    uint32_t start = 0;
    SYS_AbortHook saved = nullptr;
};
