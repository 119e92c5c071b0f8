#pragma once
// The program between its start-up checks and its end: the runtime and device start, the
// endless main loop between the front end and a match, the match wrapper, the direct-play
// match and the small settings resets around them.
#include <cstdint>

// 0 first entry into the front end, 1 back from a finished match, 2 back from a quit one.
extern int32_t MainLoopState;
// 1 when the machine has at least 20,971,520 bytes of memory (the stadium loader reads it).
extern int32_t APP_LargeMemory;
// Set at start-up; read and cleared by the main menu's exhibition launcher.
extern int32_t APP_FirstExhibition;

// The runtime generator's seed where start-up takes the tick count: BALLYARD_SEED when set
// (a test's seam, decimal or 0x hex), else the ticks.
uint32_t APP_StartSeed();
// Screen, timer, processor, text, mouse, keyboard, view and the window hooks.
void APP_InitSystem();
// Fills the back page with colour 0 (nothing without a display).
void APP_ClearBackPage();
void APP_SetWorkDir();
void APP_SetIdleHook();
// The front end's data, the players, the league, the screens and the input, then the runtime
// generator seeded: the last steps of start-up before the main loop.
void APP_PrepareFrontEnd();
void APP_ResetModeState();
// The six seed words of the settings from the runtime's generator, each XOR its constant.
void APP_ReseedRandom();
extern const uint32_t APP_SeedConstants[6];
// The computer-only match of a direct-play launch: random teams and conditions.
void APP_DefaultMatch();
// Unloads the front end and readies the match's sound, texts and charts: what comes before
// the match loop.
void APP_EnterMatch();
// Unloads the front end, plays one match and reloads it; 1 when the match was quit.
int APP_PlayMatch();
// What comes after the match loop: the record, the front end's mode, sound and data back;
// 1 when the match was quit.
int APP_LeaveMatch();
int APP_FrontEndPass(int32_t state);
// One pass of the main loop; the program runs it forever. Its two halves: the front end from
// MainLoopState (1 when it left for a match), then that match played and MainLoopState set
// from how it ended.
void APP_MainLoopPass();
int APP_MainLoopFrontEnd();
void APP_MainLoopMatch();
[[noreturn]] void APP_MainLoop();

// The league reads its files whole from the Data folder through the runtime.
void APP_InstallLeagueFiles();
// The league's books of a finished match for the front end's mode step.
void APP_InstallModeBooks();
