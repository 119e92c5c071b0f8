#pragma once
// The direct-drawing module bound by the older-set host over the stand-in library beside
// it, in a window of the test's own (its table runs display changes on the caller's
// thread and counts the pages shown). The stand-in's call log shows what the module
// asked of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cif/cif.h"
#include "tests/modules/glide3/glide3_fixture.h"
#include "tests/modules/sgl/sgl_fixture.h"
#include "tests/support/oldhost.h"
#include "tests/support/tempdir.h"

namespace cif_test {

inline std::string modulepath() { return std::string(MODULES_DIR) + "/hwcif.so"; }

// The stand-in library, held open for the test so its test entries stay reachable.
class Library {
  public:
    Library() : handle_(dlopen((std::string(MODULES_DIR) + "/ati3dcif.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        auto exports = reinterpret_cast<CIF_EXPORTS>(dlsym(handle_, CIF_EXPORTSNAME));
        if (exports == nullptr) return;
        for (const CIF_EXPORT* e = exports(); e->name != nullptr; ++e) {
            if (std::string(e->name) == CIF_CALLLOGNAME) log_ = reinterpret_cast<CIF_CALLLOG>(e->entry);
            if (std::string(e->name) == CIF_HELDNAME) held_ = reinterpret_cast<CIF_HELD>(e->entry);
            if (std::string(e->name) == "ATI3DCIF_TexturePaletteAnimate_lib")
                animate_ = reinterpret_cast<decltype(animate_)>(e->entry);
        }
    }
    ~Library() {
        if (log_ != nullptr) log_(0);
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool ok() const { return log_ != nullptr && held_ != nullptr && animate_ != nullptr; }
    // The library's own palette animation, which the module never calls.
    int32_t animate(uint32_t palette, int32_t first, int32_t count, const void* entries) {
        return animate_(palette, first, count, entries);
    }
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::istringstream in(log_(1));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The textures and palettes the library holds.
    std::pair<int32_t, int32_t> held() {
        int32_t t = 0, p = 0;
        held_(&t, &p);
        return {t, p};
    }

  private:
    void* handle_;
    CIF_CALLLOG log_ = nullptr;
    CIF_HELD held_ = nullptr;
    decltype(CIF_Entries::TexturePaletteAnimate) animate_ = nullptr;
};

using glide3_test::count;
using glide3_test::has;

class Cif : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.ok());
        for (const char* name : {"RAGE_IS", "DDRAW_VIDEOMEMORY", "DDRAW_NONLOCALMEMORY", "CIF_STANDIN_CAPS1",
                                 "CIF_STANDIN_CAPS2", "CIF_STANDIN_MEMORY"})
            env_.unset(name);
        // No system.ini unless a test writes one.
        env_.set("BALLYARD_SETTINGS", settings_.file("ballyard.ini"));
        sgl_test::host_log = {};
    }
    void TearDown() override {
        if (oldhost::procs.restore != nullptr) oldhost::procs.restore();
        oldhost::unload();
    }
    bool load(const std::string& path = modulepath()) { return oldhost::load(path.c_str()); }
    bool start(bool windowed = false) {
        if (!load()) return false;
        oldhost::procs.setstate(STATE_HOSTWINDOW, reinterpret_cast<intptr_t>(&sgl_test::test_window));
        oldhost::procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&sgl_test::host_record));
        oldhost::procs.setstate(STATE_HOSTWINDOWED, windowed ? 1 : 0);
        return oldhost::procs.init() == 1;
    }
    bool open(int32_t mode = 1, int32_t pages = 2, int32_t depth = 1) {
        return oldhost::procs.setvideomode(mode, pages, depth) == 1;
    }

    glide3_test::Env env_;
    TempDir settings_;
    Library library_;
};

// A started module in 640 x 480 x 16 with a depth buffer, the back page selected, the
// log taken.
class CifOpen : public Cif {
  protected:
    void SetUp() override {
        Cif::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        library_.calls();
    }
};

using sgl_test::vertex;

}  // namespace cif_test
