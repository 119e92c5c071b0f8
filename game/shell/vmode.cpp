/*
 * Loads a render module, lists the video modes it offers and switches between them. Loading picks
 * the module from the driver and card names, copies its mode records, applies the board's limits
 * and builds VMODE_List, and has to come before a mode is applied or switched to. RenderClass
 * decides which modes are listed, whether three pages are tried and whether software surfaces are
 * made. VMODE_Screen is set ahead of each mode change because those surfaces take their size and
 * depth from it. The resolution menu shows the same sorted list, with VMODE_List.chosen as the
 * current item.
 */
#include "game/shell/vmode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/render/scenedetail.h"
#include "game/shell/appmain.h"
#include "game/shell/datadirs.h"
#include "game/shell/registry.h"
#include "game/shell/winhooks.h"
#include "tolm/cmn/abort.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/textpc.h"

std::atomic<int32_t> RenderClass{RENDERCLASS_NONE};
// The scene window is owned here and destroyed by VMODE_FreeSoftwareSurfaces. The display pointer
// only refers to state.page and must not be destroyed.
SoftwareWindows SoftwareModeWindows = {nullptr, nullptr};
VideoModeList VMODE_List;
ResolutionList VMODE_Resolutions;
ScreenSize VMODE_Screen = {640, 480, 16};
// The index of the card in kBoards, or -1 when its name matches none of them.
int32_t VMODE_Board = -1;

int32_t VMODE_GetDriverClass() { return RenderClass; }
void VMODE_SetDriverClass(int32_t driverClass) { RenderClass = driverClass; }

namespace {

// The position of a word is its board class, which kBoardRush and the cases of
// VMODE_ApplyBoardLimits use as a number. Reordering the list would give boards the wrong limits.
constexpr const char* kBoards[] = {"mpact", "riva 128", "i740", "Rendition", "V2200", "rush"};
constexpr int32_t kBoardRush = 5;
constexpr const char* kSoftwareModule = "hwsoft.dll";
constexpr const char* kInitFailed = "Failed to initialize video subsystem";
constexpr const char* kNoModes = "No Valid Video Modes Found! Aborting.";
constexpr uint32_t kSoftwareWindowFlags = 16;
// Mode records kept of a module's list; a longer list is cut (no board offers so many).
constexpr int32_t kMaxModeRecords = 64;

struct LoadState {
    char moduleFile[32] = "";
    int32_t fullScreen = 0;
    VEXHAL_ABOUT about{};
    // Modes are numbered from 1 and record 0 is not used as a mode, so 64 modes need 65 records.
    VEXHAL_MODE modes[kMaxModeRecords + 1]{};
    WINDOW page{};  // copy of the back-page record the dirty restore draws through
};
LoadState state;

bool contains_nocase(const char* text, const char* word) {
    size_t n = std::strlen(word);
    for (const char* p = text; *p != '\0'; ++p)
        if (strncasecmp(p, word, n) == 0) return true;
    return false;
}

// install/VEXHAL first, then the loader's own search beside the executable.
bool load_module(const char* file) {
    const char* installed = APP_RenderModulePath(file);
    // An empty path means there is no installed module to try; a module counts as loaded only when
    // the answer is 1.
    if (installed[0] != '\0' && VEXHAL_setdriver(installed) == 1) return true;
    return VEXHAL_setdriver(file) == 1;
}

void start_display_or_die(int32_t windowed) {
    if (!VEXHAL_startdisplay(windowed)) SYS_ABORT("%s", kInitFailed);
}

// The module's about record with its mode list copied into our own records.
const VEXHAL_ABOUT* copy_about() {
    const VEXHAL_ABOUT* about = VEXHAL_procs.about ? VEXHAL_procs.about() : nullptr;
    state.about = about ? *about : VEXHAL_ABOUT{};
    // A missing about record or mode list counts as no modes, which leads to an empty list rather
    // than a read through null.
    int32_t count = about && about->modelist ? std::clamp(about->modecount, 0, kMaxModeRecords) : 0;
    // Clears the records of a module loaded before, as the new list may be shorter.
    std::memset(state.modes, 0, sizeof state.modes);
    // One record more than the count, because the copy includes the unused record 0.
    if (count > 0) std::memcpy(state.modes, about->modelist, sizeof(VEXHAL_MODE) * (count + 1));
    state.about.modecount = count;
    // Pointing the record at the copy lets the board limits change the modes without writing to
    // the module's own memory, and VMODE_BuildList then sees the changed records.
    state.about.modelist = state.modes;
    return &state.about;
}

// Starts the display, reads and limits the modes, builds the list; 0 when the module does
// not answer its presence check.
bool open_module(int32_t windowed, int32_t boardClass, int32_t* driverClass) {
    // Asked before the display is started, so a module that does not answer leaves nothing to stop
    // before the software module is tried.
    if (VEXHAL_procs.is == nullptr || VEXHAL_procs.is() == 0) return false;
    start_display_or_die(windowed);
    VEXHAL_procs.setvideomode(1, 2, 0);
    const VEXHAL_ABOUT* about = copy_about();
    // Must run before the list is built, which skips the modes marked unavailable here.
    if (boardClass != -1) VMODE_ApplyBoardLimits(state.modes, about->modecount, boardClass);
    if (*driverClass == RENDERCLASS_VOODOO && about->subtype == 1) *driverClass = RENDERCLASS_VOODOO_SUBTYPE1;
    // Set before the list is built, because the size and width rules there depend on the class.
    RenderClass = *driverClass;
    VMODE_BuildList(about);
    // The display is restarted once the modes are known, so it is running when this returns.
    VEXHAL_stopdisplay(0);
    start_display_or_die(windowed);
    return true;
}

void set_screen(const VideoModeEntry& e) {
    VMODE_Screen = {static_cast<int32_t>(e.width), static_cast<int32_t>(e.height),
                    static_cast<int32_t>(e.depth)};
}

bool restart_display() {
    VEXHAL_stopdisplay(0);
    // Any nonzero windowed setting is passed on as 1.
    return VEXHAL_startdisplay(SETTINGS_block.windowed == 0 ? 0 : 1) != 0;
}

// The module's mode with its pages, then the runtime's page records for it.
bool select_mode(const VideoModeEntry& e, int32_t pages) {
    // On failure the hooks and page records stay as they were, which lets the caller try again
    // with fewer pages.
    if (VEXHAL_procs.setvideomode == nullptr ||
        !VEXHAL_procs.setvideomode(static_cast<int32_t>(e.mode), pages, 0))
        return false;
    VEXHAL_installhooks();
    WINDOW_initpages();
    return true;
}

// Three pages only for a board whose entry allows them and when the player allows them.
void select_chosen_mode(const VideoModeEntry& e) {
    // All the conditions must hold, and the three-page mode must also be accepted; otherwise the
    // two-page call below is used.
    if (RenderClass != RENDERCLASS_SOFTWARE && SETTINGS_block.tripleBuffer == 1 && e.tripleBuffer == 1 &&
        select_mode(e, 3))
        return;
    select_mode(e, 2);
}

// The still background and the back page the software mode restores moved areas into.
void create_software_surfaces() {
    WINDOW_unset();
    // The old scene window is destroyed before its pointer is replaced; without this each mode
    // change would lose a window.
    VMODE_FreeSoftwareSurfaces();
    SoftwareModeWindows.scene =
        WINDOW_create(VMODE_Screen.width, VMODE_Screen.height, VMODE_Screen.depth, kSoftwareWindowFlags, 1);
    VEXHAL_procs.window(2);
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow ? VEXHAL_procs.lockwindow() : nullptr;
    // The record is copied while the window is locked. It is a copy by value, so the display
    // pointer stays valid until the next call refreshes it.
    state.page = *WINDOW_hiddenrecord();
    SoftwareModeWindows.display = &state.page;
    // A module without a lock function, or a lock that was refused, gives null, and then there is
    // nothing to unlock.
    if (lock != nullptr) VEXHAL_procs.unlockwindow(lock);
    VEXHAL_procs.window(2);
}

// Four places each: no mode is 10,000 pixels across.
void fill_label(ResolutionEntry& r) {
    const int w = static_cast<int>(std::min<uint32_t>(r.width, 9999));
    const int h = static_cast<int>(std::min<uint32_t>(r.height, 9999));
    // Numbers are padded to four places so the labels line up: 1024 by 768 reads "1024x 768",
    // always nine characters.
    std::snprintf(r.label, sizeof r.label, "%4ix%4i", w, h);
}

}  // namespace

// Ignores case and does not stop at the first hit, so the last matching word wins: "Rendition
// V2200" gives 4, not 3.
int32_t VMODE_BoardClass(const char* cardText) {
    int32_t board = -1;
    if (cardText == nullptr) return board;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBoards)); ++i)
        if (contains_nocase(cardText, kBoards[i])) board = i;
    return board;
}

ModuleChoice VMODE_ChooseModule(const char* driverName, int32_t boardClass) {
    // Without a driver name the software module is chosen, the same answer as for an unknown name.
    if (driverName == nullptr) return {kSoftwareModule, RENDERCLASS_SOFTWARE};
    // The board class matters only for this driver name: a rush board gets the other Glide module
    // but keeps the same render class.
    if (std::strcmp(driverName, "voodoo") == 0)
        return {boardClass == kBoardRush ? "hwglide3.dll" : "hwglide2.dll", RENDERCLASS_VOODOO};
    if (std::strcmp(driverName, "voodoo2") == 0) return {"hwglide3.dll", RENDERCLASS_VOODOO2};
    // Exact names only: "D3D" is any other text and gets the software module.
    for (const char* dx : {"dx6", "d3d", "dx"})
        if (std::strcmp(driverName, dx) == 0) return {"hwdx6.dll", RENDERCLASS_DX6};
    return {kSoftwareModule, RENDERCLASS_SOFTWARE};
}

int32_t VMODE_LoadRenderModule(int32_t fullScreen) {
    TEXT_shutdown();
    GRAPH_closemode();
    APP_SetIdleHook();
    const int32_t board = VMODE_BoardClass(APP_ReadCardName());
    VMODE_Board = board;
    ModuleChoice choice = VMODE_ChooseModule(APP_ReadDriverName(), board);
    // First of two fallbacks: this one covers a module that cannot be loaded, the one further down
    // a module that loads but does not answer.
    if (!load_module(choice.file)) {
        choice = {kSoftwareModule, RENDERCLASS_SOFTWARE};
        load_module(kSoftwareModule);
    }
    int32_t driverClass = choice.driverClass;
    // VMODE_BuildList sets the class again through open_module, but a module that does not answer
    // never gets that far.
    RenderClass = driverClass;
    // Emptied so that the test after both attempts can tell whether either of them built a list.
    VMODE_List.count = 0;
    const int32_t windowed = fullScreen == 0 ? 1 : 0;
    // A module that does not answer has no display and no modes: the software module
    // stands in, and without it no mode could ever be applied.
    if (!open_module(windowed, board, &driverClass) && choice.driverClass != RENDERCLASS_SOFTWARE) {
        choice = {kSoftwareModule, RENDERCLASS_SOFTWARE};
        driverClass = RENDERCLASS_SOFTWARE;
        RenderClass = driverClass;
        if (load_module(kSoftwareModule)) open_module(windowed, board, &driverClass);
    }
    // Reached with an empty list only when no module answered, the software module included.
    if (VMODE_List.count == 0) SYS_ABORT("%s", kNoModes);
    state.fullScreen = fullScreen;
    // Records the module finally in use, which may be the software module and not the one the
    // driver name asked for.
    std::snprintf(state.moduleFile, sizeof state.moduleFile, "%s", choice.file);
    // open_module may have changed the class to the Voodoo subtype, so the final value is stored
    // and returned.
    RenderClass = driverClass;
    return driverClass;
}

const char* VMODE_ModuleFile() { return state.moduleFile; }
int32_t VMODE_FullScreenSetting() { return state.fullScreen; }

void VMODE_InitDefault() {
    GRAPH_setcursorpos(&GRAPH_display, VMODE_Screen.width / 2, VMODE_Screen.height / 2);
    // A list of one entry stands in until VMODE_FillResolutionList replaces it with the module's
    // modes.
    VMODE_Resolutions.count = 1;
    VMODE_Resolutions.current = 0;
    VMODE_Resolutions.index640 = 0;
    ResolutionEntry& r = VMODE_Resolutions.entries[0];
    r = {640, 480, static_cast<uint32_t>(VMODE_Screen.depth), "640x480"};
    SETTINGS_block.videoMenuIndex = 0;
    SETTINGS_block.videoWidth = 640;
    SETTINGS_block.videoHeight = 480;
    APP_SetIdleHook();
}

// Marks modes the board cannot use as unavailable, judging by width alone. Class 0 keeps widths up
// to 640, classes 2 to 4 up to 1024, and class 5 only exactly 640; class 1 and unknown boards keep
// everything. A 1280x1024 mode on class 2 is thus dropped, while 1024x768 stays.
void VMODE_ApplyBoardLimits(VEXHAL_MODE* modes, int32_t count, int32_t boardClass) {
    for (int32_t m = 1; m <= count; ++m) {
        VEXHAL_MODE& mode = modes[m];
        if (mode.available == 0) continue;
        bool tooWide = false;
        switch (boardClass) {
        case 0: tooWide = mode.width > 640; break;
        case 2:
        case 3:
        case 4: tooWide = mode.width > 1024; break;
        case 5: tooWide = mode.width != 640; break;
        default: break;
        }
        if (tooWide) mode.available = 0;
    }
}

int VMODE_IsSizeAllowed(int32_t width, int32_t height) {
    static constexpr int32_t sizes[][2] = {{512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (const auto& s : sizes)
        if (width == s[0] && height == s[1]) return 1;
    // The one small size is for the software class only, so the answer depends on RenderClass
    // being set already.
    return width == 320 && height == 240 && RenderClass == RENDERCLASS_SOFTWARE;
}

void VMODE_BuildList(const VEXHAL_ABOUT* about) {
    VMODE_List.count = 0;
    SoftwareModeWindows = {nullptr, nullptr};
    const int32_t count = about && about->modelist ? about->modecount : 0;
    // 15-bit modes are considered only when no 16-bit mode passed, so the list never mixes the two
    // depths.
    for (int32_t depth : {16, 15}) {
        for (int32_t m = 1; m <= count && VMODE_List.count < VMODE_MAXMODES; ++m) {
            const VEXHAL_MODE& mode = about->modelist[m];
            // At least two pages are needed, as each mode is selected with two or three.
            if (mode.depth != depth || mode.available != 1 || mode.pages < 2 ||
                !VMODE_IsSizeAllowed(mode.width, mode.height))
                continue;
            // Only the plain Voodoo class is held to a width of 800, and only at 16 bits; a
            // 1024-wide mode can still enter in the 15-bit pass.
            if (depth == 16 && RenderClass == RENDERCLASS_VOODOO && mode.width > 800) continue;
            // The module's own number m is stored because sorting moves the entries, and
            // setvideomode needs that number. The last field allows three pages when the mode has
            // at least three depth pages.
            VMODE_List.entries[VMODE_List.count++] = {
                static_cast<uint32_t>(m),           static_cast<uint32_t>(mode.width),
                static_cast<uint32_t>(mode.height), static_cast<uint32_t>(mode.depth),
                static_cast<uint32_t>(mode.format), static_cast<uint32_t>(mode.available),
                static_cast<uint32_t>(mode.pages),  static_cast<uint32_t>(mode.depthpages),
                mode.depthpages >= 3 ? 1u : 0u};
        }
        if (VMODE_List.count > 0) break;
    }
    if (VMODE_List.count == 0) {
        SYS_ABORT("%s", kNoModes);
        return;
    }
    VMODE_SortList();
    // Searched after sorting, since an index taken earlier could point at another mode.
    VMODE_List.chosen = VMODE_Find640x480();
    VMODE_List.chosenEntry = VMODE_List.entries[VMODE_List.chosen];
}

// Selection sort by pixel count, smallest first: 640x480 with 307,200 comes before 800x600 with
// 480,000. The menu relies on this order when it leaves out the largest modes.
void VMODE_SortList() {
    auto pixels = [](const VideoModeEntry& e) { return uint64_t{e.width} * e.height; };
    for (int32_t i = 0; i + 1 < VMODE_List.count; ++i) {
        int32_t least = i;
        for (int32_t j = i + 1; j < VMODE_List.count; ++j)
            if (pixels(VMODE_List.entries[j]) < pixels(VMODE_List.entries[least])) least = j;
        if (least != i) std::swap(VMODE_List.entries[i], VMODE_List.entries[least]);
    }
}

int32_t VMODE_Find640x480() {
    for (int32_t i = 0; i < VMODE_List.count; ++i)
        if (VMODE_List.entries[i].width == 640 && VMODE_List.entries[i].height == 480) return i;
    // Without a 640x480 mode this is the first entry, the smallest once the list is sorted.
    return 0;
}

// Restarts the display and then selects the chosen mode, since the restart comes without one.
// Answers 0 when the display does not start, and VMODE_Screen then already holds the new size.
int VMODE_ApplyChosen() {
    const VideoModeEntry e = VMODE_List.chosenEntry;
    set_screen(e);
    if (!restart_display()) return 0;
    select_chosen_mode(e);
    // Made after the mode is set, because the back-page record copied there belongs to the new
    // mode.
    if (RenderClass == RENDERCLASS_SOFTWARE) create_software_surfaces();
    APP_HideCursor();
    return 1;
}

int VMODE_Reapply() { return VMODE_ApplyChosen() != 0 ? 1 : 0; }

// Sets 640x480 with two pages whatever the player chose, and leaves VMODE_List.chosen alone so the
// chosen mode can be applied again later. The software surfaces are freed, as they were made for
// another mode.
int VMODE_ApplyFrontEndMode() {
    const VideoModeEntry e = VMODE_List.entries[VMODE_Find640x480()];
    set_screen(e);
    if (!restart_display()) return 0;
    select_mode(e, 2);
    if (RenderClass == RENDERCLASS_SOFTWARE) {
        WINDOW_unset();
        VMODE_FreeSoftwareSurfaces();
    }
    APP_HideCursor();
    FONT_setdriver(&FONT_softdriver);
    return 1;
}

int VMODE_SwitchTo(int32_t n) {
    // A number outside the list changes nothing and answers 0.
    if (n < 0 || n >= VMODE_List.count) return 0;
    const VideoModeEntry& e = VMODE_List.entries[n];
    // The mode in use counts as a success without being set again. Only the size is compared,
    // which is enough because all listed modes share one depth.
    if (static_cast<uint32_t>(VMODE_Screen.width) == e.width &&
        static_cast<uint32_t>(VMODE_Screen.height) == e.height)
        return 1;
    VMODE_List.chosen = n;
    set_screen(e);
    // Unlike VMODE_ApplyChosen, the display keeps running and only the mode changes.
    select_chosen_mode(e);
    if (RenderClass == RENDERCLASS_SOFTWARE) create_software_surfaces();
    // A new mode starts from the module's defaults: the scene's states and detail again.
    SCENE_SetRenderStates();
    SCENE_ApplyDetailOptions();
    APP_HideCursor();
    return 1;
}

void VMODE_FillResolutionList() {
    ResolutionList& r = VMODE_Resolutions;
    r.count = VMODE_List.count;
    // Stays 0, the smallest mode, when the saved size is not in the list.
    r.current = 0;
    r.index640 = VMODE_Find640x480();
    for (int32_t i = 0; i < VMODE_List.count; ++i) {
        const VideoModeEntry& e = VMODE_List.entries[i];
        r.entries[i] = {e.width, e.height, e.depth, {}};
        fill_label(r.entries[i]);
        if (static_cast<int32_t>(e.width) == SETTINGS_block.videoWidth &&
            static_cast<int32_t>(e.height) == SETTINGS_block.videoHeight)
            r.current = i;
    }
    SETTINGS_block.videoMenuIndex = r.current;
}

namespace {

// The modes the resolution menu shows: the list is sorted by size, so a list too long for
// the menu loses its largest modes.
int32_t menuModes() { return std::clamp(VMODE_List.count, 0, VMODE_MENUMODES); }

// Sizes the menu to the modes and selects the current one; the remembered index follows.
InGameMenu* sizeOptionsMenu() {
    InGameMenu* menu = MENU_ResolutionList();
    // Item 0 comes before the modes, so five modes make a menu of six items, with the modes at 1
    // to 5.
    menu->count = static_cast<uint8_t>(menuModes() + 1);
    menu->current = static_cast<int8_t>(VMODE_CurrentMenuItem());
    // Replaces the index VMODE_FillResolutionList derived from the saved size with that of the
    // mode chosen in the list.
    SETTINGS_block.videoMenuIndex = VMODE_List.chosen;
    return menu;
}

}  // namespace

// Turns the list index into a menu item, one higher because of item 0: index 3 gives item 4. A
// chosen mode beyond the menu gives its last mode, and the inner maximum keeps the clamp's bounds
// in order for an empty list, which gives 1.
int32_t VMODE_CurrentMenuItem() { return std::clamp(VMODE_List.chosen, 0, std::max(menuModes() - 1, 0)) + 1; }

void VMODE_FillOptionsMenu() {
    VMODE_FillResolutionList();
    VMODE_OpenOptionsMenu();
}

void VMODE_OpenOptionsMenu() {
    InGameMenu* menu = sizeOptionsMenu();
    MENU_DisableItem(menu, -1);
    // The bound is inclusive, as item 0 is enabled together with the modes at 1 to menuModes().
    for (int32_t i = 0; i <= menuModes(); ++i) MENU_EnableItem(menu, i);
    MENU_Push(menu);
    // An action opens it, not a submenu item: its first frame selects the current mode.
    MENU_State.justOpened = 1;
}

// Brings the menu's size and current item up to date without opening it.
void VMODE_SelectCurrent() { sizeOptionsMenu(); }

// Can be called repeatedly: the pointers are null afterwards, so a second call destroys nothing.
void VMODE_FreeSoftwareSurfaces() {
    if (SoftwareModeWindows.scene != nullptr) WINDOW_destroy(SoftwareModeWindows.scene);
    SoftwareModeWindows = {nullptr, nullptr};
}
