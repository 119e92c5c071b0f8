/*
 * Checks how abort reports travel through the hook, the filter and the default handler. Where the
 * process goes on, the tests set the global hooks, call SYS_abort or SYS_ABORT and look at what
 * was recorded. Where the handler ends the process, a death test runs the call in a child and
 * matches its exit status and standard error. The hooks are process-wide, so a test in the first
 * group puts them back before it ends.
 */
#include "tolm/cmn/abort.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tolm/cmn/mem.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/thread.h"

namespace {

// Outlives the tests, so a test that counts reports clears it first.
std::vector<std::string> g_reports;

void recording_hook(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The part before the bar tells whether SYS_abortfile was set when the hook ran.
    g_reports.push_back(std::string(SYS_abortfile ? "file" : "") + "|" + text);
}

// Runs the default handler in a child; the parent checks the status and standard error.
class AbortDeath : public ::testing::Test {
  protected:
    // This style starts the test program anew for the child instead of only forking it, which
    // matters for bodies that create threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(Abort, RecordingHookSeesMisuseReports) {
    g_reports.clear();
    SYS_aborthook = recording_hook;
    SYS_ABORT("LIST_test - bad node %d\n", 3);
    // Puts the default handler back in place of the recording hook, which the next line checks.
    SYS_installabort();
    EXPECT_EQ(SYS_aborthook, SYS_abort);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "file|LIST_test - bad node 3\n");
    EXPECT_GT(SYS_abortline, 0);
}

TEST(Abort, FilterCancelsAndResetsTheGuard) {
    // Static, because a lambda that becomes a plain function pointer cannot capture a local. The
    // assignment below clears it again when the test is repeated in one process.
    static int filtered = 0;
    filtered = 0;
    SYS_abortfilter = [](const char* message) {
        filtered += std::string(message) == "X - cancel 7\n";
        return 0;
    };
    // With a filter that returns 0 the call comes back here instead of ending the process.
    SYS_abort("X - cancel %d\n", 7);
    SYS_abort("X - cancel %d\n", 7);  // reported again: the guard was reset
    SYS_abortfilter = nullptr;
    EXPECT_EQ(filtered, 2);
}

TEST_F(AbortDeath, DefaultHandlerShowsTheMessageAndFails) {
    EXPECT_EXIT(SYS_abort("FILE_load - unable to open file %s\n", "a.big"),
                ::testing::ExitedWithCode(SYS_ABORTEXIT),
                "Abort Message\nFILE_load - unable to open file a.big");
}

TEST_F(AbortDeath, NullFormatGivesAnEmptyMessage) {
    // The ^ and $ anchors make this the whole output: the title, then an empty line for the
    // message.
    EXPECT_EXIT(SYS_abort(nullptr), ::testing::ExitedWithCode(SYS_ABORTEXIT), "^Abort Message\n\n$");
}

TEST_F(AbortDeath, TitleNamesTheSourceWhenAsked) {
    EXPECT_EXIT(
        {
            SYS_abortshowfile = 1;
            SYS_abortfile = "key.cpp";
            SYS_abortline = 42;
            SYS_abort("[KEY] - Invalid getstate (%d)\n", 9);
        },
        ::testing::ExitedWithCode(SYS_ABORTEXIT),
        "Abort from file \"key.cpp\", line 42\n\\[KEY\\] - Invalid getstate \\(9\\)");
}

// The exit routine is registered but must stay silent when a worker aborts. The anchored pattern
// would fail on its line.
TEST_F(AbortDeath, WorkerThreadEndsTheProcessAtOnceAndNonZero) {
    EXPECT_EXIT(
        {
            SYS_atexit([] { std::fputs("exit routine ran\n", stderr); });
            THREAD_init(0);
            std::thread worker([] { SYS_abort("NET - lost\n"); });
            worker.join();
        },
        ::testing::ExitedWithCode(SYS_ABORTEXIT), "^Abort Message\nNET - lost\n\n$");
}

// Here the same routine has to print, and its line comes after the message.
TEST_F(AbortDeath, MainThreadRunsTheExitRoutines) {
    EXPECT_EXIT(
        {
            THREAD_init(0);
            SYS_atexit([] { std::fputs("exit routine ran\n", stderr); });
            SYS_abort("MAIN - fails\n");
        },
        ::testing::ExitedWithCode(SYS_ABORTEXIT), "MAIN - fails\n\nexit routine ran");
}

// The child enters the display lock before it aborts, and the release hook hands that lock to the
// handler. The expected text fixes the order: release, notify, message, dump, exit routines.
TEST_F(AbortDeath, ReleaseHookAndDumpRunAroundTheBox) {
    EXPECT_EXIT(
        {
            static LOCK_Record* display = LOCK_create();
            LOCK_enter(display);
            SYS_abortrelease = [] {
                std::fputs("released\n", stderr);
                return display;
            };
            SYS_abortnotify = [] { std::fputs("notified\n", stderr); };
            SYS_abortdumps = 1;
            SYS_abortdumphook = [] { std::fputs("dumped\n", stderr); };
            // After the box the display lock is left: another thread can take it.
            SYS_atexit([] {
                std::thread t([] {
                    LOCK_enter(display);
                    LOCK_leave(display);
                });
                // If the lock were still held, the thread would wait in LOCK_enter, this join
                // would not return and the last line would be missing.
                t.join();
                std::fputs("display free\n", stderr);
            });
            SYS_abort("WINDOW_create - out of memory\n");
        },
        ::testing::ExitedWithCode(SYS_ABORTEXIT),
        "released\nnotified\nAbort Message\nWINDOW_create - out of memory\n\ndumped\ndisplay free");
}

TEST_F(AbortDeath, ExitKeepsZero) { EXPECT_EXIT(SYS_exit(), ::testing::ExitedWithCode(0), ""); }

TEST_F(AbortDeath, AssertionAbortIsAFailure) {
    EXPECT_EXIT(SYS_assertfail("a.cpp", 12, "x > 0"), ::testing::ExitedWithCode(SYS_ABORTEXIT),
                "TOLM Library\nAssertion Failed!");
}

TEST(Abort, ReentryReturnsAtOnce) {
    // A report from inside a hook (here the filter) returns without a message.
    static int inner = 0;
    inner = 0;
    // The nested call has to return for inner to be counted, so inner == 1 shows both that it came
    // back and that the filter ran once.
    SYS_abortfilter = [](const char*) {
        SYS_abort("INNER - %d\n", 1);
        inner++;
        return 0;
    };
    SYS_abort("OUTER\n");
    SYS_abortfilter = nullptr;
    EXPECT_EQ(inner, 1);
}

}  // namespace
