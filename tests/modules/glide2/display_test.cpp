// Mode opening of the Glide 2 module on a Rush board, which can draw into a window on
// the desktop as it stands.
#include "platform/window/window.h"
#include "tests/modules/glide2/glide2_fixture.h"

namespace glide2_test {
namespace {

// A window of 320 x 200 that shows nothing; its thread is the caller's.
bool nopresent(WindowHandle, const WindowImage*) { return false; }
uint32_t nopresented(WindowHandle) { return 0; }
bool nopost(WindowHandle, uint32_t, uintptr_t, intptr_t) { return false; }
bool onthread(WindowHandle) { return true; }
void noraise(WindowHandle) {}
bool smallsize(WindowHandle, int32_t* width, int32_t* height) {
    *width = 320;
    *height = 200;
    return true;
}
// The entries are matched by position, so their order must stay that of WindowPageOps; the first
// gives the table's own size.
const WindowPageOps smallops = {
    sizeof(WindowPageOps), nopresent, nopresented, nopost, onthread, noraise, smallsize};
// A window here is no more than an object holding a pointer to its table of routines, and its
// address serves as the handle.
struct {
    const WindowPageOps* ops = &smallops;
} smallwindow;

intptr_t smallhandle() { return reinterpret_cast<intptr_t>(&smallwindow); }
intptr_t nohandle() { return 0; }

class Rush : public Glide2 {
  protected:
    void SetUp() override {
        Glide2::SetUp();
        env_.set("GLIDE2X_BOARDTYPE", "1");
    }
    // The host record and the windowed state must be set after loading, which binds the procs, and
    // before init(). host_ is a member so that the address handed over stays valid through the
    // test. The closing calls() empties the log of start-up calls.
    bool startwith(intptr_t (*window)(), int32_t windowed) {
        host_ = host_record;
        host_.windowhandle = window;
        if (!load()) return false;
        VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host_));
        VEXHAL_procs.setstate(STATE_HOSTWINDOWED, windowed);
        if (VEXHAL_procs.init() == 0) return false;
        calls();
        return true;
    }
    VEXHAL_HOST host_{};
};

TEST_F(Rush, InAWindowItDrawsIntoTheWindowAsItStands) {
    ASSERT_TRUE(startwith(smallhandle, 1));
    ASSERT_TRUE(open(1, 2, 1));
    const std::vector<std::string> log = calls();
    EXPECT_TRUE(has(log, "grSstWinOpen 255 0 0 0 2 1"));
    EXPECT_EQ(count(log, "grSstWinOpen"), 1);
    uint16_t pixel = 0;
    VEXHAL_procs.window(2);
    // The last pixel of 320 x 200 is (319, 199), so reading one column further must fail even
    // though the mode is 640 wide.
    EXPECT_EQ(VEXHAL_procs.readrect(319, 199, 1, 1, &pixel), 1);
    EXPECT_EQ(VEXHAL_procs.readrect(320, 199, 1, 1, &pixel), 0) << "the board is the window's size";
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->width, 640) << "a Rush board's size comes from the mode table";
    VEXHAL_procs.unlockwindow(lock);
}

TEST_F(Rush, WithoutAWindowTheModesResolutionIsTriedOnce) {
    ASSERT_TRUE(startwith(nohandle, 1));
    ASSERT_TRUE(open(1, 2, 1));
    const std::vector<std::string> log = calls();
    // With no window to draw into, the open with 255 is still made, and the mode's own resolution,
    // 7, follows it.
    EXPECT_TRUE(has(log, "grSstWinOpen 255 0 0 0 2 1"));
    EXPECT_TRUE(has(log, "grSstWinOpen 7 0 0 0 2 1"));
}

TEST_F(Rush, FullScreenOpensTheModesResolution) {
    ASSERT_TRUE(startwith(smallhandle, 0));
    ASSERT_TRUE(open(1, 2, 1));
    const std::vector<std::string> log = calls();
    // The window handle is there but the windowed state is 0, so no open with 255 may come first.
    EXPECT_EQ(count(log, "grSstWinOpen"), 1);
    EXPECT_TRUE(has(log, "grSstWinOpen 7 0 0 0 2 1"));
}

}  // namespace
}  // namespace glide2_test
