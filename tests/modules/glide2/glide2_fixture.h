#pragma once
// The Glide 2 module bound through the program's loader, over the Glide 2 stand-in
// beside it; the board the stand-in plays and its call log as for the Glide 3 module.
#include "platform/glide2/glide2.h"
#include "tests/modules/glide3/glide3_fixture.h"

namespace glide2_test {

using glide3_test::count;
using glide3_test::Env;
using glide3_test::has;
using glide3_test::host_record;

inline std::string modulepath(const char* name = "hwglide2.so") {
    return std::string("!") + MODULES_DIR + "/" + name;
}

class Glide2 : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(library_.ok()); }
    void TearDown() override { stop(); }

    bool load(const std::string& name = modulepath()) {
        glide3_test::host_log = {};
        return VEXHAL_setdriver(name.c_str()) != 0;
    }
    bool start(const std::string& name = modulepath()) {
        if (!load(name)) return false;
        VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
        return VEXHAL_procs.init() != 0;
    }
    bool open(int32_t mode = 1, int32_t pages = 2, int32_t depthrequest = 1) {
        return VEXHAL_procs.setvideomode(mode, pages, depthrequest) == 1;
    }
    void stop() {
        if (VEXHAL_procs.restore != nullptr) VEXHAL_procs.restore();
        VEXHAL_setdriver(nullptr);
    }
    std::vector<std::string> calls() { return library_.calls(); }

    Env env_;
    glide3_test::Library library_{"glide2x.so", GLIDE2_EXPORTSNAME};
};

// A started module in mode 1, its start-up calls already taken from the log.
class Glide2Open : public Glide2 {
  protected:
    void SetUp() override {
        Glide2::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        calls();
    }
};

}  // namespace glide2_test
