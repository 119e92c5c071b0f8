// The reference scene through the scene-capture module in the program's own window,
// held against the software module's picture of it.
#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "tests/modules/sgl/sgl_fixture.h"
#include "tests/support/refscene.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/startup.h"

namespace sgl_test {
namespace {

// The elements drawn with what the older board offers: no alpha test, blend modes,
// clamping, linear fog or texture-plus-alpha.
const std::set<std::string> offered = {
    "gouraud triangle",  "gouraud quad", "texture 565",    "texture palette", "textured triangle",
    "depth-tested pair", "lines",        "vertical lines", "strip",           "fan",
};

std::atomic<std::thread::id> handler_thread;
GRAPH_MSGHANDLER module_handler = nullptr;

int32_t wrapped(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                intptr_t lparam, intptr_t* result) {
    handler_thread = std::this_thread::get_id();
    return module_handler(display, window, message, wparam, lparam, result);
}

int32_t wrapping_setmsghandler(uint32_t message, void* handler) {
    if (handler != nullptr) module_handler = reinterpret_cast<GRAPH_MSGHANDLER>(handler);
    return GRAPH_setmsghandler(message, handler != nullptr ? wrapped : nullptr);
}

TEST_F(Sgl, ReferenceSceneInTheProgramsWindowMatchesTheSoftwareModule) {
    std::vector<refscene::Element> soft;
    const std::vector<uint16_t> reference = glide3_test::softscene(&soft);
    ASSERT_FALSE(reference.empty());

    ASSERT_TRUE(load());
    ASSERT_TRUE(oldhost::connect(true));
    VEXHAL_HOST host = VEXHAL_host;
    host.setmsghandler = wrapping_setmsghandler;
    oldhost::procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host));
    ASSERT_EQ(oldhost::procs.init(), 1);
    handler_thread = std::thread::id();
    const VEXHAL_PROCS procs = oldhost::current();
    ASSERT_EQ(procs.setvideomode(1, 2, 0), 1);
    EXPECT_NE(handler_thread.load(), std::thread::id());
    EXPECT_NE(handler_thread.load(), std::this_thread::get_id())
        << "the display changes on the window's thread";

    procs.window(2);
    const std::vector<refscene::Element> elements = refscene::draw(procs);
    procs.flushwindow();
    const std::vector<uint16_t> picture = refscene::read(procs);
    // The board keeps texels at 555: a texel may land one 5-bit step (9 in 8 bits) away.
    auto channel = [](const refscene::Element& e) {
        return e.name.rfind("texture", 0) == 0 ? std::max(e.channel, 9) : e.channel;
    };
    EXPECT_EQ(glide3_test::expectoffered(elements, picture, soft, reference, offered, channel),
              static_cast<int>(offered.size()));

    // The module takes its handlers back before it is unloaded.
    procs.restore();
    for (uint32_t message : {1124u, 1125u, 1128u})
        EXPECT_EQ(GRAPH_getmsghandler(message), nullptr) << message;
    oldhost::disconnect();
}

}  // namespace
}  // namespace sgl_test
