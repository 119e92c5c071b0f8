/*
 * Checks how a render module is chosen and loaded and how the video modes it reports become the
 * list the game picks from. The first fixture lays out an install folder whose module files are
 * links to a recording module, scripts the modes that module reports, runs the load, and then
 * compares the global mode list and the recorded calls. The second fixture loads the real software
 * module instead and reads pixels and states back from it. Settings, scene and mode list are
 * process-wide globals, so each test starts by saving some of them and ends by putting them back.
 * Within a test the folder and the scripted modes have to be in place before the load, since the
 * load reads both.
 */
#include "game/shell/vmode.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/frontend/splash.h"
#include "game/league/settings.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/bigwriter.h"
#include "tests/support/shapewriter.h"
#include "tests/tolm/modules/vexrec.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/set3d.h"

namespace {

// The defaults describe a mode that is offered and has two pages with or without a depth buffer.
// The format stays TEXTURE_RGB_565 whatever depth is passed, so a 15-bit or 8-bit entry differs
// from a 16-bit one in its depth field alone.
VEXHAL_MODE mode(int32_t w, int32_t h, int32_t depth, int32_t available = 1, int32_t pages = 2,
                 int32_t depthPages = 2) {
    return {w, h, depth, TEXTURE_RGB_565, available, pages, depthPages, {0, 0, 0}};
}

// An installed game whose VEXHAL folder offers some module names, all of them one module
// (the recording one unless a test names another), with the driver and board settings given.
class RenderModule : public ShellInstallTest {
  protected:
    // The globals are saved before any test code can change them, and VEXHAL_DRIVERNAME is cleared
    // so that a value in the caller's environment cannot reach the tests.
    void SetUp() override {
        ShellInstallTest::SetUp();
        // The heap is not freed in TearDown, so the first test of the process creates it and later
        // ones find it there.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        unsetenv("VEXHAL_DRIVERNAME");
        saved = GRAPH_MODESETTINGS;
        savedSettings = SETTINGS_block;
        // Held open so that the module's state lives across the shell's loads.
        recorder = dlopen(VEXREC_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(recorder, nullptr);
        // Clears the record and the scripted answers, so a test has to call modes() after this
        // point.
        call<VEXREC_RESET>("vexrec_reset")();
    }
    // The order matters: the window and the software surfaces go first, then the display that
    // carries them, and the driver is dropped after that. The recording module is closed once
    // nothing refers to its functions. GoogleTest runs this even when SetUp failed, which is why
    // the handle is tested for null.
    void TearDown() override {
        WINDOW_unset();
        VMODE_FreeSoftwareSurfaces();
        VEXHAL_stopdisplay(1);
        VEXHAL_setdriver(nullptr);
        VEXHAL_removehooks();
        GRAPH_MODESETTINGS = saved;
        SETTINGS_block = savedSettings;
        SYS_abortrelease = nullptr;
        RenderClass = RENDERCLASS_NONE;
        VMODE_List = {};
        if (recorder != nullptr) dlclose(recorder);
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    // T must be the exact function pointer type of the export and the name must exist in the
    // module, because neither is checked before the result is called.
    template <typename T>
    T call(const char* name) {
        return reinterpret_cast<T>(dlsym(recorder, name));
    }
    // A null driver or card leaves that setting out altogether, which differs from an empty text.
    // The files carry the .so ending while the game names them .dll: hwglide3.so here answers for
    // hwglide3.dll. Being links to one file, the names all reach the image SetUp already holds
    // open, so what modes() scripts is seen by the load.
    void install_modules(const char* driver, const char* card, const std::vector<std::string>& files,
                         const std::string& target = VEXREC_MODULE) {
        SettingsEntries entries = {{"Install Dir", dir_.file("inst")}, {"CD Drive", dir_.file("cd")}};
        if (driver != nullptr) entries.push_back({"Vexhal Driver", driver});
        if (card != nullptr) entries.push_back({"3D Card", card});
        settings(entries);
        // Writing this file brings the VEXHAL folder into being, which the links below need.
        ASSERT_TRUE(dir_.write("inst/VEXHAL/readme.txt", "x"));
        for (const std::string& f : files)
            ASSERT_EQ(symlink(target.c_str(), dir_.file("inst/VEXHAL/" + f).c_str()), 0) << f;
        // Runs last because it works from the settings and folders written above.
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    // The position in the list fixes the mode number, counted from one: the third entry is mode 3.
    // A subtype of 1 turns the Voodoo class into its SUBTYPE1 variant.
    void modes(const std::vector<VEXHAL_MODE>& list, int32_t subtype = 0) {
        call<VEXREC_SETMODES>("vexrec_setmodes")(list.data(), static_cast<int32_t>(list.size()), subtype);
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<std::pair<uint32_t, uint32_t>> sizes() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (int32_t i = 0; i < VMODE_List.count; ++i)
            out.push_back({VMODE_List.entries[i].width, VMODE_List.entries[i].height});
        return out;
    }

    void* recorder = nullptr;
    GRAPH_ModeSettings saved{};
    GameSettings savedSettings{};
};

// A name that contains two known texts takes the later table entry, so "riva 128 with i740" gives
// 2 and not 1. A null, empty or unknown name gives -1, meaning no board class.
TEST_F(RenderModule, BoardClassIsTheLastTableTextFound) {
    struct Case {
        const char* text;
        int32_t board;
    } cases[] = {{nullptr, -1},
                 {"", -1},
                 {"Generic VGA", -1},
                 {"NV RIVA 128 ZX", 1},
                 {"riva 128 with i740", 2},
                 {"Voodoo Rush board", 5},
                 {"mPact 3D", 0},
                 {"rendition v2200", 4}};
    for (const Case& c : cases) EXPECT_EQ(VMODE_BoardClass(c.text), c.board) << (c.text ? c.text : "(none)");
}

// Names are compared exactly, including case: "d3d" selects the DX6 module while "D3D" and
// "Voodoo" end at the software one, as does no name at all. The board class matters for "voodoo",
// where class 5 changes the file from hwglide2 to hwglide3 and leaves the driver class at 1.
TEST_F(RenderModule, DriverNamesChooseFileAndClass) {
    struct Case {
        const char* driver;
        int32_t board;
        const char* file;
        int32_t driverClass;
    } cases[] = {
        {nullptr, -1, "hwsoft.dll", 4},   {"voodoo", -1, "hwglide2.dll", 1},
        {"voodoo", 5, "hwglide3.dll", 1}, {"voodoo2", 5, "hwglide3.dll", 3},
        {"dx6", -1, "hwdx6.dll", 5},      {"d3d", -1, "hwdx6.dll", 5},
        {"dx", -1, "hwdx6.dll", 5},       {"D3D", -1, "hwsoft.dll", 4},
        {"softtri", -1, "hwsoft.dll", 4}, {"glide", -1, "hwsoft.dll", 4},
        {"Voodoo", -1, "hwsoft.dll", 4},
    };
    for (const Case& c : cases) {
        ModuleChoice m = VMODE_ChooseModule(c.driver, c.board);
        EXPECT_STREQ(m.file, c.file) << (c.driver ? c.driver : "(none)");
        EXPECT_EQ(m.driverClass, c.driverClass) << (c.driver ? c.driver : "(none)");
    }
}

TEST_F(RenderModule, LoadsTheChosenFileAndReadsTheModes) {
    // The card text yields board class 5, which together with "voodoo" selects hwglide3; the
    // subtype of 1 reported below then decides the class returned.
    install_modules("voodoo", "3Dfx Voodoo Rush", {"hwglide3.so", "hwsoft.so"});
    modes({mode(1024, 768, 16), mode(800, 600, 16), mode(640, 480, 16, 1, 2, 3)}, 1);
    abortrecorder::Scope scope;
    EXPECT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_VOODOO_SUBTYPE1);
    // An empty text means that the load raised no fatal error on its way.
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_STREQ(VMODE_ModuleFile(), "hwglide3.dll");
    EXPECT_EQ(VMODE_GetDriverClass(), RENDERCLASS_VOODOO_SUBTYPE1);
    // Board class 5 keeps only 640-wide modes.
    ASSERT_EQ(VMODE_List.count, 1);
    EXPECT_EQ(VMODE_List.chosen, 0);
    const VideoModeEntry& e = VMODE_List.chosenEntry;
    // The entry keeps the module's own number. The 640 x 480 mode was reported third, so it stays
    // mode 3 although it is now entry 0 of the list.
    EXPECT_EQ(e.mode, 3u);
    // This mode reports two pages without a depth buffer and three with one; the second figure is
    // the one that allows triple buffering.
    EXPECT_EQ(e.tripleBuffer, 1u);
    EXPECT_EQ(e.depthPages, 3u);
}

TEST_F(RenderModule, AMissingFileFallsBackToTheSoftwareModule) {
    install_modules("voodoo2", nullptr, {"hwsoft.so"});
    modes({mode(640, 480, 16), mode(320, 240, 16)});
    abortrecorder::Scope scope;
    EXPECT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_SOFTWARE);
    EXPECT_STREQ(VMODE_ModuleFile(), "hwsoft.dll");
    // 320 x 240 is offered by the software module only.
    EXPECT_EQ(sizes(), (std::vector<std::pair<uint32_t, uint32_t>>{{320, 240}, {640, 480}}));
    // The index refers to the sorted list: 640 x 480 was reported first but becomes entry 1 once
    // 320 x 240 is placed before it, and it is still the one chosen by default.
    EXPECT_EQ(VMODE_List.chosen, 1);
}

TEST_F(RenderModule, ListsAreLimitedSortedAndFallBackTo15Bits) {
    install_modules("dx6", nullptr, {"hwdx6.so"});
    // Of these eight modes three survive. The second 640 x 480 is not available, 320 x 240 is kept
    // for the software module alone, and the 15-bit mode is passed over because usable 16-bit
    // modes exist.
    modes({mode(1024, 768, 16), mode(800, 600, 16), mode(640, 480, 16), mode(640, 480, 16, 0),
           mode(512, 384, 16, 1, 1), mode(320, 240, 16), mode(856, 480, 16), mode(640, 480, 15)});
    abortrecorder::Scope scope;
    EXPECT_EQ(VMODE_LoadRenderModule(1), RENDERCLASS_DX6);
    EXPECT_EQ(sizes(), (std::vector<std::pair<uint32_t, uint32_t>>{{640, 480}, {800, 600}, {1024, 768}}));
    EXPECT_EQ(VMODE_List.chosen, 0);
    EXPECT_EQ(VMODE_List.chosenEntry.mode, 3u);

    VEXHAL_stopdisplay(1);
    // The one 16-bit mode left is 320 x 240, which this module class does not keep. With no usable
    // 16-bit mode the load turns to the 15-bit ones.
    modes({mode(800, 600, 15), mode(640, 480, 15), mode(320, 240, 16)});
    EXPECT_EQ(VMODE_LoadRenderModule(1), RENDERCLASS_DX6);
    EXPECT_EQ(sizes(), (std::vector<std::pair<uint32_t, uint32_t>>{{640, 480}, {800, 600}}));
    EXPECT_EQ(VMODE_List.entries[0].depth, 15u);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(RenderModule, TripleBufferingOnlyWhereAllowedAndOffered) {
    install_modules("dx6", nullptr, {"hwdx6.so"});
    // Both modes have three pages without a depth buffer, but the second has just two with one.
    // The list is sorted by size, so they become entries 0 and 1.
    modes({mode(640, 480, 16, 1, 3, 3), mode(800, 600, 16, 1, 3, 2)});
    abortrecorder::Scope scope;
    ASSERT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_DX6);
    // Applies one entry and returns the page count asked of the module. The record grows over the
    // calls of this lambda, so the last matching call is the one that belongs to this round; -1
    // means that no mode was set.
    auto pages = [this](int32_t entry, int32_t allowed) {
        SETTINGS_block.tripleBuffer = allowed;
        VMODE_List.chosenEntry = VMODE_List.entries[entry];
        EXPECT_EQ(VMODE_ApplyChosen(), 1);
        const VEXREC_CALL* last = nullptr;
        for (int32_t i = 0; i < call<VEXREC_CALLCOUNT>("vexrec_callcount")(); ++i) {
            const VEXREC_CALL* c = call<VEXREC_GETCALL>("vexrec_call")(i);
            // The name is in the decorated stdcall form, where 12 is the size of the arguments in
            // bytes: three of four bytes each. The page count is the second, args[1].
            if (std::string(c->entry) == "_VEXHAL_setvideomode@12") last = c;
        }
        return last != nullptr ? last->args[1] : -1;
    };
    EXPECT_EQ(pages(0, 1), 3);
    EXPECT_EQ(pages(0, 0), 2);
    EXPECT_EQ(pages(1, 1), 2);  // no third page with a depth buffer
    EXPECT_EQ(VMODE_Screen.width, 800);
    // The scene window belongs to the software module, so setting a mode on a hardware class
    // leaves it null.
    EXPECT_EQ(SoftwareModeWindows.scene, nullptr);
}

TEST_F(RenderModule, BoardLimitsByClass) {
    struct Case {
        int32_t board;
        std::vector<int32_t> available;  // of 640, 800, 1024, 1280 wide
    } cases[] = {{-1, {1, 1, 1, 1}}, {0, {1, 0, 0, 0}}, {1, {1, 1, 1, 1}}, {2, {1, 1, 1, 0}},
                 {3, {1, 1, 1, 0}},  {4, {1, 1, 1, 0}}, {5, {1, 0, 0, 0}}};
    for (const Case& c : cases) {
        // Entry 0 is a blank because modes are numbered from one, and the count of 4 passed below
        // leaves it out. The limits clear the available flag in place and remove nothing, so mode
        // numbers stay valid: class 2 clears entry 4 (1280 wide) and class 5 clears entries 2 to
        // 4.
        VEXHAL_MODE list[] = {
            {}, mode(640, 480, 16), mode(800, 600, 16), mode(1024, 768, 16), mode(1280, 1024, 16)};
        VMODE_ApplyBoardLimits(list, 4, c.board);
        std::vector<int32_t> available;
        for (int32_t m = 1; m <= 4; ++m) available.push_back(list[m].available);
        EXPECT_EQ(available, c.available) << c.board;
    }
}

// No card is named, so the board class is -1 and its limits remove nothing. The 1024-wide mode is
// dropped because of the module's class, here plain Voodoo with subtype 0.
TEST_F(RenderModule, Voodoo1KeepsTo800WideIn16Bits) {
    install_modules("voodoo", nullptr, {"hwglide2.so"});
    modes({mode(1024, 768, 16), mode(800, 600, 16), mode(640, 480, 16)});
    abortrecorder::Scope scope;
    EXPECT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_VOODOO);
    EXPECT_EQ(sizes(), (std::vector<std::pair<uint32_t, uint32_t>>{{640, 480}, {800, 600}}));
}

TEST_F(RenderModule, NoUsableModeIsFatal) {
    install_modules("dx6", nullptr, {"hwdx6.so"});
    // Neither mode can be used: 320 x 240 is kept for the software module alone, and 8 bits is
    // neither of the depths the list accepts.
    modes({mode(320, 240, 16), mode(640, 480, 8)});
    abortrecorder::Scope scope;
    // The recorder keeps the text and lets the load return, so the result has no meaning here and
    // is not looked at.
    VMODE_LoadRenderModule(0);
    EXPECT_NE(abortrecorder::text.find("No Valid Video Modes Found! Aborting."), std::string::npos);
}

TEST_F(RenderModule, AModuleThatDoesNotAnswerIsReplacedByTheSoftwareOne) {
    // Both names are the recording module, so the software stand-in does not answer either.
    install_modules("dx6", nullptr, {"hwdx6.so", "hwsoft.so"});
    modes({mode(640, 480, 16)});
    // Makes the module deny that it can run. The DX6 name loads and is rejected, then the software
    // name reaches the same image and gets the same answer, so the class ends as software with an
    // empty mode list and the load aborts.
    call<VEXREC_SETIS>("vexrec_setis")(0);
    abortrecorder::Scope scope;
    EXPECT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_SOFTWARE);
    EXPECT_STREQ(VMODE_ModuleFile(), "hwsoft.dll");
    EXPECT_NE(abortrecorder::text.find("No Valid Video Modes Found! Aborting."), std::string::npos);
}

TEST_F(RenderModule, ResolutionLabels) {
    VMODE_List = {};
    VMODE_List.count = 3;
    // Each entry begins with mode number, width, height and depth.
    VMODE_List.entries[0] = {1, 640, 480, 16, 4, 1, 2, 2, 0};
    VMODE_List.entries[1] = {2, 800, 600, 16, 4, 1, 2, 2, 0};
    VMODE_List.entries[2] = {3, 1280, 1024, 16, 4, 1, 2, 2, 0};
    // The current entry is found by matching this remembered size against the list, which gives
    // index 1, and the same index is written back to the settings.
    SETTINGS_block.videoWidth = 800;
    SETTINGS_block.videoHeight = 600;
    VMODE_FillResolutionList();
    EXPECT_EQ(VMODE_Resolutions.count, 3);
    EXPECT_EQ(VMODE_Resolutions.current, 1);
    EXPECT_EQ(SETTINGS_block.videoMenuIndex, 1);
    // Width and height are each padded to four places so that the labels line up.
    EXPECT_STREQ(VMODE_Resolutions.entries[0].label, " 640x 480");
    EXPECT_STREQ(VMODE_Resolutions.entries[2].label, "1280x1024");
    EXPECT_EQ(VMODE_Resolutions.entries[2].height, 1024u);
}

// The software render module itself under the dummy video driver.
class SoftwareModule : public RenderModule {
  protected:
    // The link points at the real module this time, so modes() and the call record of the base
    // fixture have no effect on it. The windowed setting is made before the load, which brings the
    // module up.
    void SetUp() override {
        RenderModule::SetUp();
        install_modules("softtri", nullptr, {"hwsoft.so"}, std::string(HWSOFT_MODULEDIR) + "/hwsoft.so");
        SETTINGS_block.windowed = 1;
        ASSERT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_SOFTWARE);
    }
    // Gives the index in the sorted list, or -1 when the module offers no mode of that width;
    // callers check for that before indexing.
    int32_t entry(uint32_t width) const {
        for (int32_t i = 0; i < VMODE_List.count; ++i)
            if (VMODE_List.entries[i].width == width) return i;
        return -1;
    }
    // Reads one 16-bit pixel through window 1, which stays selected afterwards. A failed read is
    // reported as a test failure and gives 0, the same value as black.
    static uint16_t pixel(int32_t x, int32_t y) {
        uint16_t p = 0;
        VEXHAL_procs.window(1);
        EXPECT_EQ(VEXHAL_procs.readrect(x, y, 1, 1, &p), 1);
        return p;
    }
};

TEST_F(SoftwareModule, SwitchesBetweenTheFrontEndAndTheChosenMode) {
    ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
    EXPECT_EQ(VMODE_Screen.width, 640);
    EXPECT_EQ(VMODE_Screen.height, 480);
    EXPECT_EQ(VMODE_Screen.depth, 16);
    // The default choice is a 640 x 480 mode, so the front end runs in the chosen mode itself
    // until another entry is chosen.
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DISPLAYMODE), static_cast<intptr_t>(VMODE_List.chosenEntry.mode));
    EXPECT_EQ(SoftwareModeWindows.scene, nullptr);

    const int32_t wide = entry(800);
    ASSERT_GE(wide, 0);
    // VMODE_ApplyChosen works from this copy of the entry and not from the chosen index, so the
    // copy is what has to change.
    VMODE_List.chosenEntry = VMODE_List.entries[wide];
    ASSERT_EQ(VMODE_ApplyChosen(), 1);
    EXPECT_EQ(VMODE_Screen.width, 800);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DISPLAYMODE), static_cast<intptr_t>(VMODE_List.entries[wide].mode));
    ASSERT_NE(SoftwareModeWindows.scene, nullptr);
    EXPECT_EQ(SoftwareModeWindows.scene->width, 800);
    ASSERT_NE(SoftwareModeWindows.display, nullptr);
    EXPECT_EQ(SoftwareModeWindows.display->vexhalid, 2);

    // Going back to the front end releases the windows made for the match, and the pointers return
    // to null.
    ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
    EXPECT_EQ(VMODE_Screen.width, 640);
    EXPECT_EQ(SoftwareModeWindows.scene, nullptr);
    EXPECT_EQ(SoftwareModeWindows.display, nullptr);

    // An in-game change of size keeps the display running.
    EXPECT_EQ(VMODE_SwitchTo(VMODE_Find640x480()), 1);
    // Unlike VMODE_ApplyChosen this takes a list index, and it updates the chosen index as well as
    // the screen.
    ASSERT_EQ(VMODE_SwitchTo(wide), 1);
    EXPECT_EQ(VMODE_List.chosen, wide);
    EXPECT_EQ(VMODE_Screen.width, 800);
    EXPECT_NE(SoftwareModeWindows.scene, nullptr);
    // Valid indices run from 0 to count - 1, so the count itself is the first one refused.
    EXPECT_EQ(VMODE_SwitchTo(VMODE_List.count), 0);
}

// Every flip makes the other page the back page: the display window the moved areas are
// restored through has to reach the page that is the back page at the time it is used.
TEST_F(SoftwareModule, TheDisplayWindowDrawsIntoTheBackPageOfTheMoment) {
    ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
    VMODE_List.chosenEntry = VMODE_List.entries[VMODE_Find640x480()];
    ASSERT_EQ(VMODE_ApplyChosen(), 1);
    ASSERT_NE(SoftwareModeWindows.display, nullptr);
    // With two pages, passes 0 and 2 fall on one page and pass 1 on the other, so a window tied to
    // a fixed page would fail on one of them.
    for (int32_t flip = 0; flip < 3; ++flip) {
        // Each pass draws at its own place, x = 10, 30 and 50, so a square left on the same page
        // by an earlier pass cannot satisfy the check.
        const int32_t x = 10 + 20 * flip;
        ASSERT_EQ(WINDOW_set(SoftwareModeWindows.display), 1);
        GRAPH_setclip(x, 10, x + 4, 14);
        GRAPH_clearclip(0xFFFF);
        WINDOW_unset();
        uint16_t p = 0;
        // Selects the back page by number and reads it directly, independent of the window object
        // just used. The point (x + 1, 11) lies inside the cleared square.
        VEXHAL_procs.window(2);
        ASSERT_EQ(VEXHAL_procs.readrect(x + 1, 11, 1, 1, &p), 1);
        EXPECT_EQ(p, 0xFFFF) << "after " << flip << " flips";
        VEXHAL_procs.pageflip();
    }
}

TEST_F(SoftwareModule, AnInGameSwitchPutsTheScenesStatesAndDetailBack) {
    const int32_t wide = entry(800);
    ASSERT_GE(wide, 0);
    ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
    // The scene's choices: the software states off and the half-height view of detail 1.
    const int32_t keptDetail = SCENE_DetailOptions()[3];
    SCENE_DetailOptions()[3] = 1;
    SCENE_LowResMode = 0;
    // Set against the scene's choice on purpose: finding 0 after the switch shows that the switch
    // applied the scene's states again.
    VEXHAL_procs.setstate(STATE_DITHER, 1);
    ASSERT_EQ(VMODE_SwitchTo(wide), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DITHER), 0);
    EXPECT_EQ(SCENE_LowResMode, 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_VIEWSPLIT), 1);
    // Switching to the size already shown changes nothing.
    VEXHAL_procs.setstate(STATE_DITHER, 1);
    ASSERT_EQ(VMODE_SwitchTo(wide), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DITHER), 1);
    SCENE_DetailOptions()[3] = keptDetail;
    SCENE_LowResMode = 0;
    SCENE_HalfHeight = 0;
}

TEST_F(SoftwareModule, SplashPicturesReachThePage) {
    // Builds an 8 x 4 picture of one 16-bit colour, low byte first: 0xF800 is stored as 00 F8.
    auto picture = [](const char* tag, uint16_t colour) {
        shapewriter::Shape s;
        s.tag = tag;
        s.type = 0x78;
        s.width = 8;
        s.height = 4;
        for (int i = 0; i < 8 * 4; ++i) {
            s.pixels.push_back(static_cast<uint8_t>(colour & 0xFF));
            s.pixels.push_back(static_cast<uint8_t>(colour >> 8));
        }
        return shapewriter::write({s});
    };
    ASSERT_TRUE(dir_.write("inst/Data/zscreen.big", big_build({{"Legal.fsh", picture("legl", 0xF800)},
                                                               {"title.fsh", picture("titl", 0x07E0)}})));
    // SetUp ran this before the archive existed, so it has to run again for the archive to be
    // found.
    ASSERT_EQ(APP_InitDataDirs(), 1);
    ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
    FE_ShowLegalScreen();
    EXPECT_EQ(pixel(0, 0), 0xF800);
    // (7, 3) is the last pixel of the 8 x 4 picture and (8, 3) the first one beyond it, so the
    // picture sits at the origin at its own size.
    EXPECT_EQ(pixel(7, 3), 0xF800);
    EXPECT_EQ(pixel(8, 3), 0);
    FE_ShowTitleScreen();
    EXPECT_EQ(pixel(4, 2), 0x07E0);
    FE_ShowLoadingScreen();  // not in the archive: the page stays as it was
    EXPECT_EQ(pixel(4, 2), 0x07E0);
}

}  // namespace
