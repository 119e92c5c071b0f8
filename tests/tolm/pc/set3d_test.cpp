/*
 * Loads rendering modules built as shared objects and checks what the loader leaves in the slots
 * and in VEXHAL_procs, then how display modes are scored and how calls pass between host and
 * module. The recording module keeps a log of its own calls, which tests read back through
 * routines looked up in that module. Slots, the procs table and the driver environment variable
 * are process-wide, so the fixture closes the slots after a test and selects slot 1 again. Errors
 * are read as text from the abort recorder.
 */
#include "tolm/pc/set3d.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tolm/modules/vexrec.h"
#include "tests/support/abortrecorder.h"
#include "tolm/cmn/abort.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/thread.h"

namespace {

const std::string fullmodule = VEXREC_MODULE;
const std::string moduledir = VEXREC_MODULEDIR;
const std::string noptmodule = moduledir + "/vexrec_noopt.so";
const std::string oldmodule = moduledir + "/vexrec_old.so";

// The lookup goes through the module of the current slot, so a module must be bound first. T has
// to match the routine's real signature, because the cast cannot check it.
template <typename T>
T moduleroutine(const char* name) {
    return reinterpret_cast<T>(dlsym(VEXHAL_module(), name));
}

class Set3dTest : public ::testing::Test {
  protected:
    // A driver name inherited from the shell would override the names the tests pass in.
    void SetUp() override { unsetenv("VEXHAL_DRIVERNAME"); }
    void TearDown() override {
        // Closing works on the current slot, so each one is selected first. The count down ends at
        // slot 0, the empty binding, hence the explicit return to slot 1 below.
        for (int32_t slot = VEXHAL_slotcount() - 1; slot >= 0; --slot) {
            VEXHAL_selectslot(slot);
            VEXHAL_closedll();
        }
        VEXHAL_selectslot(1);
        unsetenv("VEXHAL_DRIVERNAME");
    }
    // Loads the full module afresh and empties its log.
    void loadfull() {
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_EQ(VEXHAL_setdriver(fullmodule.c_str()), 1);
        // Loading itself logs calls, so the reset makes later indices count from the test's own
        // first call.
        moduleroutine<VEXREC_RESET>("vexrec_reset")();
    }
    int32_t calls() { return moduleroutine<VEXREC_CALLCOUNT>("vexrec_callcount")(); }
    // Valid indices run from 0 to calls() - 1.
    const VEXREC_CALL* call(int32_t i) { return moduleroutine<VEXREC_GETCALL>("vexrec_call")(i); }
    abortrecorder::Scope recorder;
};

TEST_F(Set3dTest, FullModuleBindsEveryEntryAndTakesTheVersion) {
    ASSERT_EQ(VEXHAL_setdriver(fullmodule.c_str()), 1);
    EXPECT_STREQ(VEXHAL_lastname(), fullmodule.c_str());
    // Going through the binding table covers entries added later without changing the test. The
    // pointer is copied out bytewise because the table gives a byte offset, not a typed member.
    for (const VEXHAL_BINDING& b : VEXHAL_BINDINGS) {
        void* entry;
        std::memcpy(&entry, reinterpret_cast<const char*>(&VEXHAL_procs) + b.offset, sizeof entry);
        EXPECT_NE(entry, nullptr) << b.name;
    }
    EXPECT_NE(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
    ASSERT_GE(calls(), 1);
    // The log is deliberately not reset here: index 0 shows that the version is handed over before
    // any other logged call.
    EXPECT_STREQ(call(0)->entry, "_VEXHAL_setstate@8");
    EXPECT_EQ(call(0)->args[0], STATE_VERSION);
    EXPECT_EQ(call(0)->args[1], VEXHAL_VERSION);
    EXPECT_EQ(VEXHAL_procs.about()->signature, VEXREC_SIGNATURE);
    EXPECT_EQ(VEXHAL_procs.about()->version, 107);
    EXPECT_EQ(VEXHAL_procs.getstate(71), -1);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(Set3dTest, MissingOptionalEntriesBindTheStandIns) {
    ASSERT_EQ(VEXHAL_setdriver(noptmodule.c_str()), 1);
    EXPECT_EQ(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
    EXPECT_EQ(VEXHAL_procs.tfree, &VEXHAL_notfree);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_CULL), 0);
    EXPECT_EQ(VEXHAL_procs.tfree(17), 0);
}

TEST_F(Set3dTest, OlderGenerationIsRefusedAndLeavesNothingBound) {
    EXPECT_EQ(VEXHAL_setdriver(oldmodule.c_str()), 0);
    EXPECT_EQ(abortrecorder::text, "VEXHAL_opendll - not a Vexhal DLL");
    EXPECT_EQ(VEXHAL_module(), nullptr);
    // A refused module must not leave a half-filled table behind.
    EXPECT_EQ(VEXHAL_procs.about, nullptr);
    EXPECT_EQ(VEXHAL_procs.setstate, nullptr);
}

TEST_F(Set3dTest, EnvironmentNameWinsUnlessTheNameStartsWithBang) {
    setenv("VEXHAL_DRIVERNAME", oldmodule.c_str(), 1);
    // The old module is refused although the good one was asked for, which proves that the
    // environment name was the one used.
    EXPECT_EQ(VEXHAL_setdriver(fullmodule.c_str()), 0);
    EXPECT_EQ(abortrecorder::text, "VEXHAL_opendll - not a Vexhal DLL");
    abortrecorder::text.clear();
    std::string bang = "!" + fullmodule;
    EXPECT_EQ(VEXHAL_setdriver(bang.c_str()), 1);
    // The variable still names the old module here, so success means the bang bypassed it. The
    // mark is stripped from the name that is kept.
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_STREQ(VEXHAL_lastname(), fullmodule.c_str());
    setenv("VEXHAL_DRIVERNAME", noptmodule.c_str(), 1);
    // The argument names no real module; the load succeeds because the environment supplies the
    // name.
    EXPECT_EQ(VEXHAL_setdriver("anything"), 1);
    EXPECT_EQ(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
}

TEST_F(Set3dTest, EmptyNamesAndClosing) {
    // Nothing follows the mark, so this returns 0 without an abort message.
    EXPECT_EQ(VEXHAL_setdriver("!"), 0);
    setenv("VEXHAL_DRIVERNAME", "", 1);
    EXPECT_EQ(VEXHAL_setdriver("hwglide3.so"), 0);
    unsetenv("VEXHAL_DRIVERNAME");
    loadfull();
    EXPECT_NE(VEXHAL_module(), nullptr);
    // A null name is a request to close and counts as success, unlike a null name given to
    // VEXHAL_opendll.
    EXPECT_EQ(VEXHAL_setdriver(nullptr), 1);
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(VEXHAL_procs.drawtri, nullptr);
    EXPECT_EQ(VEXHAL_currentslot(), 0);  // closing leaves the empty binding current
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(Set3dTest, RetriesWithZAppendedAndFailsSilently) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexrec_z_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The directory holds modz but no mod, so opening mod can succeed only through the retry.
    std::filesystem::copy_file(fullmodule, dir / "modz", std::filesystem::copy_options::overwrite_existing);
    std::string name = (dir / "mod").string();
    EXPECT_EQ(VEXHAL_opendll(name.c_str()), 1);
    VEXHAL_closedll();
    // Windows module names find the shared object of the same name.
    std::filesystem::copy_file(fullmodule, dir / "hwtest.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::string dll = (dir / "hwtest.DLL").string();
    ASSERT_EQ(VEXHAL_currentslot(), 0);
    EXPECT_EQ(VEXHAL_opendll(dll.c_str()), 1);
    // The name kept is the one asked for, not that of the file found in its place.
    EXPECT_STREQ(VEXHAL_lastname(), dll.c_str());
    // Loaded from the empty binding, it went to slot 1: the empty binding stays empty.
    EXPECT_EQ(VEXHAL_currentslot(), 1);
    VEXHAL_closedll();
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(VEXHAL_procs.about, nullptr);
    std::string absent = (dir / "absent").string();
    // An absent file is an ordinary failure with no abort text, whereas a file that loads but is
    // refused does report one.
    EXPECT_EQ(VEXHAL_opendll(absent.c_str()), 0);
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
    std::string toolong(600, 'x');
    EXPECT_EQ(VEXHAL_opendll(toolong.c_str()), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(Set3dTest, NoNameIsReportedThroughTheAbortConvention) {
    EXPECT_EQ(VEXHAL_opendll(nullptr), 0);
    EXPECT_EQ(abortrecorder::text, "VEXHAL_opendll - NO LIBRARY SPECIFIED.\n");
    // The abort convention records the source file along with the text.
    EXPECT_NE(std::string(SYS_abortfile).find("set3d"), std::string::npos);
}

TEST_F(Set3dTest, SlotsKeepSeparateBindings) {
    ASSERT_EQ(VEXHAL_currentslot(), 1);
    ASSERT_EQ(VEXHAL_setdriver(fullmodule.c_str()), 1);
    VEXHAL_selectslot(2);
    // Selecting a slot swaps the visible table, so slot 2 shows nothing bound although slot 1 is
    // loaded.
    EXPECT_EQ(VEXHAL_procs.about, nullptr);
    ASSERT_EQ(VEXHAL_opendll(noptmodule.c_str()), 1);
    EXPECT_EQ(VEXHAL_currentslot(), 2);
    VEXHAL_selectslot(1);
    EXPECT_NE(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
    VEXHAL_selectslot(2);
    EXPECT_EQ(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
    // Slots run from 0 to 7, and a number outside that range selects the empty slot 0.
    VEXHAL_selectslot(9);
    EXPECT_EQ(VEXHAL_currentslot(), 0);
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(VEXHAL_procs.about, nullptr);
    EXPECT_EQ(VEXHAL_slotcount(), 8);
    // Loading through the driver name from the empty binding goes to slot 1, replacing it.
    ASSERT_EQ(VEXHAL_setdriver(noptmodule.c_str()), 1);
    EXPECT_EQ(VEXHAL_currentslot(), 1);
    EXPECT_EQ(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
}

TEST(Set3dModes, ScoreTable) {
    auto mode = [](int32_t w, int32_t h, int32_t depth, int32_t available, int32_t pages,
                   int32_t depthpages) {
        return VEXHAL_MODE{w, h, depth, TEXTURE_RGB_565, available, pages, depthpages, {}};
    };
    struct Case {
        VEXHAL_MODE mode;
        int32_t width, height, depth, pages, wantdepth, score;
    };
    // Lower is better and 0 is an exact fit. Width and height must match exactly. A depth mismatch
    // costs points, except that an 8-bit mode cannot serve a 16-bit request. When a depth buffer
    // is wanted, depthpages is the limit: 800 x 600 with 2 pages but 1 depth page fails for 2
    // pages with depth and scores 0 without.
    const Case cases[] = {
        {mode(640, 480, 16, 1, 3, 2), 640, 480, 16, 2, 1, 0},
        {mode(640, 480, 32, 1, 3, 2), 640, 480, 16, 2, 1, 16},
        {mode(640, 480, 16, 1, 3, 2), 640, 480, 32, 2, 1, 32},
        {mode(640, 480, 8, 1, 3, 2), 640, 480, 16, 2, 1, VEXHAL_UNUSABLE},
        {mode(640, 480, 16, 1, 3, 2), 640, 480, 8, 2, 1, 32},
        {mode(640, 480, 8, 1, 3, 2), 640, 480, 8, 2, 1, 0},
        {mode(640, 480, 16, 0, 3, 2), 640, 480, 16, 2, 1, VEXHAL_UNUSABLE},
        {mode(800, 600, 16, 1, 2, 1), 800, 600, 16, 2, 1, VEXHAL_UNUSABLE},
        {mode(800, 600, 16, 1, 2, 1), 800, 600, 16, 2, 0, 0},
        {mode(800, 600, 16, 1, 2, 1), 640, 600, 16, 1, 0, VEXHAL_UNUSABLE},
        {mode(800, 600, 16, 1, 2, 1), 800, 480, 16, 1, 0, VEXHAL_UNUSABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEXHAL_scoremode(&c.mode, c.width, c.height, c.depth, c.pages, c.wantdepth), c.score)
            << c.mode.width << "x" << c.mode.height << "x" << c.mode.depth << " for " << c.width << "x"
            << c.height << "x" << c.depth;
}

TEST_F(Set3dTest, FindModeInTheModuleTable) {
    // 0 means that no mode was found, so a caller can test the result directly.
    EXPECT_EQ(VEXHAL_findmode(640, 480, 16, 2, 1), 0);  // nothing bound
    loadfull();
    EXPECT_EQ(VEXHAL_findmode(640, 480, 16, 2, 1), 1);
    EXPECT_EQ(VEXHAL_findmode(800, 600, 16, 2, 1), 0);
    // Dropping the depth buffer is the only change from the request above, and it makes the mode
    // fit.
    EXPECT_EQ(VEXHAL_findmode(800, 600, 16, 2, 0), 2);
    EXPECT_EQ(VEXHAL_findmode(856, 480, 16, 1, 2), 11);
    EXPECT_EQ(VEXHAL_findmode(640, 480, 32, 2, 0), 1);   // the only 640 x 480, at a cost
    EXPECT_EQ(VEXHAL_findmode(1024, 768, 16, 1, 0), 0);  // no pages there
    EXPECT_EQ(VEXHAL_findmode(320, 200, 16, 1, 0), 0);   // not available
}

TEST_F(Set3dTest, StateCallbackRecordsTheDisplayMode) {
    loadfull();
    VEXHAL_installhooks();
    ASSERT_EQ(VEXHAL_procs.init(), 1);
    // The test never sets the mode on the host side; it arrives through the installed callback.
    ASSERT_EQ(VEXHAL_procs.setvideomode(9, 2, 1), 1);
    EXPECT_EQ(GRAPH_getmode(), 9);
    VEXHAL_statechanged(STATE_CULL, 5);
    EXPECT_EQ(GRAPH_getmode(), 9);
    VEXHAL_removehooks();
    // With the hooks removed, the module's own state change no longer reaches the host, while a
    // direct call to the callback below still does.
    VEXHAL_procs.setstate(STATE_DISPLAYMODE, 1);
    EXPECT_EQ(GRAPH_getmode(), 9);
    VEXHAL_statechanged(STATE_DISPLAYMODE, 0);
    EXPECT_EQ(GRAPH_getmode(), 0);
    VEXHAL_procs.restore();
}

TEST_F(Set3dTest, IndexedDrawsReachTheModuleWithTheStride) {
    loadfull();
    VEXHAL_VERTEX2 v[4] = {};
    for (int i = 0; i < 4; ++i) v[i].v0.x = static_cast<float>(i);
    // Each vertex carries its own index in x, so the recorded x values reveal which vertices were
    // fetched. Two fan triangles use 2 + 2 = 4 indices, and a wrong stride would read x from the
    // wrong place.
    const uint32_t fan[] = {3, 1, 2, 0};
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 1), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_VERTEXSTRIDE), 40);
    EXPECT_EQ(VEXHAL_procs.drawtrifan(2, v, fan), 1);
    const VEXREC_CALL* c = call(calls() - 1);
    EXPECT_STREQ(c->entry, "_VEXHAL_drawtrifan@12");
    ASSERT_EQ(c->vertexcount, 4);
    auto vertex = moduleroutine<VEXREC_GETVERTEX>("vexrec_vertex");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vertex(c->firstvertex + i)->x, static_cast<float>(fan[i]));
    // A unit's state stays apart from the first unit's.
    ASSERT_EQ(VEXHAL_procs.setstate(0x10029, 7), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(0x10029), 7);
    // The two state numbers differ only in the upper half. If that half were dropped, this would
    // read 7.
    EXPECT_EQ(VEXHAL_procs.getstate(0x29), 0);
}

TEST(Set3dHost, DisplayLockKeepsTheLockedWordInStep) {
    // The lock is created only if nothing has done so yet, and it stays for later tests.
    if (SYS_applock == nullptr) SYS_applock = LOCK_create();
    VEXHAL_hostlock(1);
    EXPECT_EQ(GRAPH_display.locked, 1);
    VEXHAL_hostlock(1);  // reentrant on the same thread
    VEXHAL_hostlock(0);
    VEXHAL_hostlock(0);
    EXPECT_EQ(GRAPH_display.locked, 0);
}

TEST(Set3dHost, FatalMessagesGoToTheAbortHook) {
    abortrecorder::Scope recorder;
    VEXHAL_hostmessage(0, "board lost");
    VEXHAL_hostmessage(1, "just a note\n");
    // Only the message sent with 0 reached the hook; the one sent with 1 added nothing to the
    // text.
    EXPECT_EQ(abortrecorder::text, "board lost");
}

}  // namespace
