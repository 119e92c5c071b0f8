#pragma once
// The render-module choice and the video modes: which module the shell loads, the modes the
// menus offer, and the switches between the front end's 640 x 480 and the chosen match mode.
// What the rest of the program reads: the driver class of the chosen module (the match
// renderer calls it its render class), the screen size and, in the software mode, the two
// windows the dirty rectangles work between.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tolm/cmn/createw.h"
#include "tolm/pc/vexhal.h"

// 0 no 3D module, 1 Voodoo, 2 Voodoo with subtype 1, 3 Voodoo2, 4 the software render
// module, 5 DirectX 6.
constexpr int32_t RENDERCLASS_NONE = 0;
constexpr int32_t RENDERCLASS_VOODOO = 1;
constexpr int32_t RENDERCLASS_VOODOO_SUBTYPE1 = 2;
constexpr int32_t RENDERCLASS_VOODOO2 = 3;
constexpr int32_t RENDERCLASS_SOFTWARE = 4;
constexpr int32_t RENDERCLASS_DX6 = 5;
// Atomic: the lost-display exit reads it on whichever thread finds the display gone.
extern std::atomic<int32_t> RenderClass;

int32_t VMODE_GetDriverClass();
void VMODE_SetDriverClass(int32_t driverClass);

struct SoftwareWindows {
    WINDOW* scene;    // memory window of the screen's size: the still background
    WINDOW* display;  // the display page the frame is drawn into (page 2)
};
extern SoftwareWindows SoftwareModeWindows;

// One mode the menus offer; stored whole in the main menu's vmode.bin.
struct VideoModeEntry {
    uint32_t mode;  // the render module's mode index
    uint32_t width;
    uint32_t height;
    uint32_t depth;   // 16 or 15
    uint32_t format;  // the module record's fourth word
    uint32_t available;
    uint32_t pages;         // without a depth buffer
    uint32_t depthPages;    // with a depth buffer
    uint32_t tripleBuffer;  // 1 when depthPages is at least 3
};
static_assert(sizeof(VideoModeEntry) == 36);
static_assert(offsetof(VideoModeEntry, depth) == 12 && offsetof(VideoModeEntry, tripleBuffer) == 32);

constexpr int32_t VMODE_MAXMODES = 32;
struct VideoModeList {
    VideoModeEntry entries[VMODE_MAXMODES];
    int32_t count;
    int32_t chosen;
    VideoModeEntry chosenEntry;  // what VMODE_ApplyChosen applies
};
extern VideoModeList VMODE_List;

// The in-game graphics menu's list.
struct ResolutionEntry {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    char label[12];  // "%4ix%4i"
};
static_assert(sizeof(ResolutionEntry) == 24);
struct ResolutionList {
    int32_t count;
    int32_t current;
    int32_t index640;
    ResolutionEntry entries[VMODE_MAXMODES];
};
extern ResolutionList VMODE_Resolutions;

struct ScreenSize {
    int32_t width;
    int32_t height;
    int32_t depth;
};
extern ScreenSize VMODE_Screen;

// Board class: index of the last board table text found in the "3D Card" text, or -1.
int32_t VMODE_BoardClass(const char* cardText);
// The board class found when the render module was loaded (-1 none of the listed boards).
extern int32_t VMODE_Board;
// The module file and driver class a driver name and board class choose (the driver name
// compared exactly); the file is the name as shipped (".dll").
struct ModuleChoice {
    const char* file;
    int32_t driverClass;
};
ModuleChoice VMODE_ChooseModule(const char* driverName, int32_t boardClass);

int32_t VMODE_LoadRenderModule(int32_t fullScreen);
const char* VMODE_ModuleFile();
int32_t VMODE_FullScreenSetting();
void VMODE_InitDefault();
int VMODE_ApplyChosen();
int VMODE_Reapply();
int VMODE_ApplyFrontEndMode();
int VMODE_SwitchTo(int32_t n);
void VMODE_SortList();
int32_t VMODE_Find640x480();
// Marks the board's too-wide modes unavailable in a copy of the module's mode records
// (records 1..count; the module's own list is left alone).
void VMODE_ApplyBoardLimits(VEXHAL_MODE* modes, int32_t count, int32_t boardClass);
void VMODE_BuildList(const VEXHAL_ABOUT* about);
int VMODE_IsSizeAllowed(int32_t width, int32_t height);
// Rebuilds the resolution list from the video-mode list, current at the remembered size.
void VMODE_FillResolutionList();
// The in-game resolution menu: its title line, then one entry per mode it has room for.
constexpr int32_t VMODE_MENUMODES = 15;
// Rebuilds the resolution list and opens the resolution menu on top (VMODE_OpenOptionsMenu).
void VMODE_FillOptionsMenu();
// Sizes the resolution menu to the modes, enables them, selects the current mode and
// opens the menu on top.
void VMODE_OpenOptionsMenu();
// Sizes the resolution menu and selects the current mode without opening it.
void VMODE_SelectCurrent();
// The resolution menu's item of the current mode (its first entry is item 1).
int32_t VMODE_CurrentMenuItem();
// Frees the software surfaces (also at shut-down).
void VMODE_FreeSoftwareSurfaces();
