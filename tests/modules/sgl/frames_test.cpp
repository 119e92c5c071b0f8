// Frames of the scene-capture module: renders, flips, clip rectangles, locks and the
// misuse that ends the process.
#include <cstdio>
#include <vector>

#include "tests/modules/sgl/sgl_fixture.h"
#include "tolm/pc/set3d.h"

namespace sgl_test {
namespace {

// Follows frames from drawing through flushwindow(), which starts the render, to pageflip(), which
// asks for the page to be shown. While a render is running the flip is held back, and a later
// idle() or sync() completes it. host_log counts finished renders, flips shown, locks held and
// events told to the host; the library's log gives the clip each render used. Misuse ends the
// process, so those cases run in a child process.
VEXHAL_PROCS& procs() { return oldhost::procs; }

void triangle() {
    VEXHAL_VERTEX a = vertex(10, 10), b = vertex(100, 10), c = vertex(10, 100);
    procs().drawtri(&a, &b, &c);
}

TEST_F(SglOpen, AFlipWaitsForTheRenderToEnd) {
    // The render stays busy for a number of polls instead of a time, so the test can count steps
    // without depending on the machine's speed.
    library_.pendingpolls(2);
    triangle();
    procs().flushwindow();
    procs().pageflip();
    EXPECT_EQ(host_log.shown, 0);
    oldhost::lists.idle();
    EXPECT_EQ(host_log.shown, 0);
    EXPECT_EQ(host_log.renders, 0);
    // One step both counts the finished render and carries out the waiting flip.
    oldhost::lists.idle();  // the first step that finds the render done
    EXPECT_EQ(host_log.renders, 1);
    EXPECT_EQ(host_log.shown, 1);
    oldhost::lists.idle();
    EXPECT_EQ(host_log.shown, 1) << "one flip for one request";
}

TEST_F(SglOpen, AFlipWithNoRenderRunningIsAtOnce) {
    triangle();
    procs().flushwindow();
    procs().pageflip();
    EXPECT_EQ(host_log.shown, 1);
    EXPECT_EQ(host_log.renders, 1);
}

TEST_F(SglOpen, SyncCountsWhatIsBusyAndWaitsForIt) {
    library_.pendingpolls(3);
    triangle();
    procs().flushwindow();
    procs().pageflip();
    // sync(1) only reports: the render and the flip are both still open afterwards.
    EXPECT_EQ(procs().sync(1), 2) << "a render and a flip";
    // sync(0) waits until nothing is busy, which also brings the held flip to the screen. It
    // yields to the host while waiting.
    EXPECT_EQ(procs().sync(0), 0);
    EXPECT_EQ(host_log.shown, 1);
    EXPECT_GE(host_log.yields, 1);
    EXPECT_EQ(procs().sync(2), 1);
}

std::string clipof(Library& library) {
    for (const std::string& line : library.calls())
        if (line.rfind("sgltri_render", 0) == 0) return line.substr(line.find("clip ") + 5);
    return "";
}

TEST_F(SglOpen, AClipSetInsideAFrameDoesNotOutlastIt) {
    procs().clip(0, 0, 640, 480);
    procs().clearwindow();
    procs().clip(64, 32, 128, 96);
    triangle();
    procs().flushwindow();
    // The clip counts in steps of 32 pixels, with the last step included: 640 / 32 - 1 = 19 and
    // 480 / 32 - 1 = 14. The clip set after the clear has not narrowed this frame.
    EXPECT_EQ(clipof(library_), "0 0 19 14");
    procs().clearwindow();
    procs().flushwindow();
    // The next frame is whole too, so the clip set inside the last one was dropped, not put off.
    EXPECT_EQ(clipof(library_), "0 0 19 14");
    // Set between frames, it is the next frame's.
    procs().clip(64, 32, 128, 96);
    procs().clearwindow();
    procs().flushwindow();
    // The arguments are edges, not sizes: 64 / 32 = 2 and 32 / 32 = 1 on one side, 128 / 32 - 1 =
    // 3 and 96 / 32 - 1 = 2 on the other.
    EXPECT_EQ(clipof(library_), "2 1 3 2");
}

TEST_F(SglOpen, TheFrameIsDrawnOverTheBackgroundInsideTheClip) {
    procs().setstate(STATE_BACKGROUNDCOLOUR, static_cast<intptr_t>(0xFF0000FF));
    procs().clip(0, 0, 64, 64);
    procs().clearwindow();
    procs().flushwindow();
    uint16_t inside = 0, outside = 0;
    // The right and bottom edges lie outside the clip: with an edge of 64, pixel 63 is filled and
    // pixel 64 is not.
    procs().readrect(63, 63, 1, 1, &inside);
    procs().readrect(64, 64, 1, 1, &outside);
    EXPECT_EQ(inside, 0x001F);
    EXPECT_EQ(outside, 0);
}

TEST_F(SglOpen, PagesAreWrittenAndReadThroughLocks) {
    VEXHAL_LOCK* lock = procs().lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->format, TEXTURE_RGB_565);
    // In bytes: 640 pixels of two bytes each.
    EXPECT_EQ(lock->pitch, 1280);
    EXPECT_EQ(lock->width, 640);
    EXPECT_EQ(procs().lockwindow(), lock) << "a second lock answers the one held";
    // The repeated lock took no further host lock, so a single unlock is enough and the next one
    // is refused.
    EXPECT_EQ(host_log.locks, 1);
    EXPECT_EQ(procs().unlockwindow(lock), 1);
    EXPECT_EQ(procs().unlockwindow(lock), 0);
    EXPECT_EQ(host_log.locks, 0);
    const std::vector<uint16_t> row = {1, 2, 3, 4, 5};
    std::vector<uint16_t> back(5);
    // 635 + 5 = 640 on row 479 just reaches the last pixel of the page; starting one column later,
    // as below, is refused.
    EXPECT_EQ(procs().writerect(635, 479, 5, 1, row.data()), 1);
    EXPECT_EQ(procs().readrect(635, 479, 5, 1, back.data()), 1);
    EXPECT_EQ(back, row);
    EXPECT_EQ(procs().readrect(636, 479, 5, 1, back.data()), 0);
    EXPECT_EQ(procs().readrect(0, -1, 5, 1, back.data()), 0);
}

TEST_F(SglOpen, ALostSurfaceIsRestoredOnceAndTheHostIsTold) {
    // The @0 is the 32-bit Windows stdcall ending for a function without arguments.
    auto lose = reinterpret_cast<void (*)()>(oldhost::exported("_ddraw_losesurfaces@0"));
    ASSERT_NE(lose, nullptr);
    lose();
    VEXHAL_LOCK* lock = procs().lockwindow();
    ASSERT_NE(lock, nullptr);
    // The lock itself finds the loss, restores the surface and sends one event; the later lock
    // finds it intact and adds none.
    ASSERT_EQ(host_log.events.size(), 1u);
    EXPECT_EQ(host_log.events[0].first, VEXHAL_EVENTLOST);
    procs().unlockwindow(lock);
    ASSERT_NE(procs().lockwindow(), nullptr);
    EXPECT_EQ(host_log.events.size(), 1u);
}

TEST_F(SglOpen, MisuseEndsTheProcessWithItsMessage) {
    struct Case {
        const char* what;
        // The functions capture nothing, so they convert to plain pointers. In each, the first
        // call sets up the state that makes the second one fatal.
        void (*misuse)();
        const char* message;
    };
    const Case cases[] = {
        {"window while locked", [] { procs().lockwindow(), procs().window(1); },
         "POWERVR_window - CALLED WHILE WINDOW LOCKED"},
        {"flush while locked", [] { procs().lockwindow(), procs().flushwindow(); },
         "POWERVR_flushwindow - SURFACE MUST BE UNLOCKED TO START HARDWARE RENDER"},
        {"sync while locked", [] { procs().lockwindow(), procs().sync(0); },
         "POWERVR_sync - CALLED WHILE USER HAS SURFACE LOCKED"},
        {"flush without a page", [] { procs().window(0), procs().flushwindow(); },
         "POWERVR_flushwindow - VALID HARDWARE WINDOW NOT SET"},
        {"lock without a page", [] { procs().window(0), procs().lockwindow(); },
         "POWERVR_lockwindow - NOT HARDWARE WINDOW SELECTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_EXIT runs the statement in a child process, so a lock it leaves held does not
        // reach the next case. The message is matched as a pattern against the child's error
        // output.
        EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(1), c.message);
    }
}

// The host hears a fatal message with severity 0 before the process ends.
void loudmessage(int32_t severity, const char* text) {
    // Must go to the error stream, the only output EXPECT_EXIT looks at.
    std::fprintf(stderr, "host heard %d: %s", severity, text);
}

TEST_F(SglOpen, TheHostHearsTheFatalMessage) {
    // Set in the parent before the child process runs, which therefore has the function in place
    // when the fatal call comes.
    procs().setstate(STATE_HOSTMESSAGE, reinterpret_cast<intptr_t>(&loudmessage));
    EXPECT_EXIT((procs().lockwindow(), procs().window(1)), ::testing::ExitedWithCode(1),
                "host heard 0: POWERVR_window - CALLED WHILE WINDOW LOCKED");
}

}  // namespace
}  // namespace sgl_test
