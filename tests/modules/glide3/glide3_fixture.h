#pragma once
// The Glide 3 module bound through the program's loader, over the stand-in library
// beside it. The stand-in's identity comes from environment variables, which a test
// sets for its own length; its call log shows what the module asked of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/glide3/glide3.h"
#include "tests/support/refscene.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

namespace glide3_test {

inline std::string modulepath() { return std::string(MODULES_DIR) + "/hwglide3.so"; }

// Environment variables set for a test and put back after it.
class Env {
  public:
    ~Env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }

  private:
    void remember(const char* name) {
        const char* old = std::getenv(name);
        saved_.push_back({name, {old != nullptr, old != nullptr ? old : ""}});
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

struct HostLog {
    std::vector<std::pair<int32_t, std::string>> messages;
    int locks = 0;
};
inline HostLog host_log;

inline intptr_t host_windowhandle() { return 0; }
inline void host_message(int32_t severity, const char* text) {
    host_log.messages.emplace_back(severity, text);
}
inline void host_displaylock(int32_t enter) { host_log.locks += enter ? 1 : -1; }
inline VEXHAL_HOST host_record = {nullptr, host_windowhandle, nullptr,      nullptr,
                                  nullptr, host_displaylock,  host_message, nullptr};

// A stand-in library, held open for the test so its call log stays reachable.
class Library {
  public:
    explicit Library(const char* file = "glide3x.so", const char* exportsname = GLIDE3_EXPORTSNAME)
        : handle_(dlopen((std::string(MODULES_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        auto exports = reinterpret_cast<GLIDE3_EXPORTS>(dlsym(handle_, exportsname));
        if (exports == nullptr) return;
        for (const GLIDE3_EXPORT* e = exports(); e->name != nullptr; ++e)
            if (std::string(e->name) == GLIDE3_CALLLOGNAME) log_ = reinterpret_cast<GLIDE3_CALLLOG>(e->entry);
    }
    ~Library() {
        if (log_ != nullptr) log_(0);
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool ok() const { return log_ != nullptr; }
    // The calls since the last look, one a line; logging goes on from here.
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::istringstream in(log_(1));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

  private:
    void* handle_;
    GLIDE3_CALLLOG log_ = nullptr;
};

inline int count(const std::vector<std::string>& calls, const std::string& start) {
    int n = 0;
    for (const std::string& c : calls) n += c.compare(0, start.size(), start) == 0;
    return n;
}

inline bool has(const std::vector<std::string>& calls, const std::string& line) {
    for (const std::string& c : calls)
        if (c == line) return true;
    return false;
}

// The reference scene drawn by the software module, which the board modules' pictures
// are held against; empty when it could not be drawn.
inline std::vector<uint16_t> softscene(std::vector<refscene::Element>* elements) {
    std::vector<uint16_t> picture;
    if (!VEXHAL_setdriver((std::string("!") + MODULES_DIR + "/hwsoft.so").c_str())) return picture;
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
    if (VEXHAL_procs.init() != 0 &&
        VEXHAL_procs.setvideomode(VEXHAL_findmode(640, 480, 16, 2, 1), 2, 1) == 1) {
        VEXHAL_procs.window(2);
        *elements = refscene::draw(VEXHAL_procs);
        picture = refscene::read(VEXHAL_procs);
    }
    VEXHAL_procs.restore();
    VEXHAL_setdriver(nullptr);
    return picture;
}

// Every element of a picture of the scene is drawn and close enough to the reference.
inline void expectscene(const std::vector<refscene::Element>& elements, const std::vector<uint16_t>& picture,
                        const std::vector<refscene::Element>& soft, const std::vector<uint16_t>& reference) {
    ASSERT_EQ(elements.size(), soft.size());
    for (const refscene::Element& e : elements) {
        SCOPED_TRACE(e.name);
        EXPECT_GT(refscene::drawn(e, picture), 0);
        EXPECT_LE(refscene::differing(e, picture, reference), e.share);
    }
}

// The elements of a picture that a module offers are drawn and close enough to the
// reference, each with the channel allowance `channel` gives it; answers how many were
// compared.
template <typename Channel>
int expectoffered(const std::vector<refscene::Element>& elements, const std::vector<uint16_t>& picture,
                  const std::vector<refscene::Element>& soft, const std::vector<uint16_t>& reference,
                  const std::set<std::string>& offered, Channel channel) {
    EXPECT_EQ(elements.size(), soft.size());
    int compared = 0;
    for (const refscene::Element& e : elements) {
        if (offered.count(e.name) == 0) continue;
        SCOPED_TRACE(e.name);
        ++compared;
        EXPECT_GT(refscene::drawn(e, picture), 0);
        refscene::Element allowed = e;
        allowed.channel = channel(e);
        EXPECT_LE(refscene::differing(allowed, picture, reference), e.share);
    }
    return compared;
}

// A module loaded through the loader and started with the test's host record.
class Glide3 : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.ok());
        env_.set("ISK3D", "1");
    }
    void TearDown() override { stop(); }

    bool load(const std::string& name = "!" + modulepath()) {
        host_log = {};
        return VEXHAL_setdriver(name.c_str()) != 0;
    }
    bool start() {
        if (!load()) return false;
        VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_record));
        return VEXHAL_procs.init() != 0;
    }
    // A display mode of 640 x 480 (mode 1).
    bool open(int32_t mode = 1, int32_t pages = 2, int32_t depthrequest = 1) {
        return VEXHAL_procs.setvideomode(mode, pages, depthrequest) == 1;
    }
    void stop() {
        if (VEXHAL_procs.restore != nullptr) VEXHAL_procs.restore();
        VEXHAL_setdriver(nullptr);
    }
    void* exported(const char* name) {
        void* exports = dlsym(VEXHAL_module(), VEXHAL_EXPORTSNAME);
        return exports ? VEXHAL_findexport(reinterpret_cast<VEXHAL_EXPORTS>(exports)(), name) : nullptr;
    }

    Env env_;
    Library library_;
};

// A started module in mode 1, its start-up calls already taken from the log.
class Opened : public Glide3 {
  protected:
    void SetUp() override {
        Glide3::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        library_.calls();
    }
};

}  // namespace glide3_test
