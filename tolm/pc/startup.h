#pragma once
// The main window: its own thread creates it, pumps its messages and destroys it.
// Every message goes through a table of handlers that other modules change at run
// time; the default handlers feed the key ring, the mouse and the display record.
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tolm/pc/ddraw.h"

#include <atomic>
#include <cstdint>

struct LOCK_Record;

// A handler answers non-zero when it has handled the message; the window procedure
// then returns what it stored through result (pre-set to 0).
using GRAPH_MSGHANDLER = int32_t (*)(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message,
                                     uintptr_t wparam, intptr_t lparam, intptr_t* result);

constexpr int GRAPH_MAXHANDLERS = 128;
constexpr int GRAPH_KEYRINGSIZE = 32;
constexpr uint32_t GRAPH_DESTROYREQUEST = WINMSG_USER + 102;  // 1126
constexpr intptr_t GRAPH_QUERYDENY = 0x424D5144;

struct GRAPH_KEYENTRY {
    uint8_t extended;
    uint8_t scan;
    uint16_t code;  // 0: the scan code is translated when read
};
static_assert(sizeof(GRAPH_KEYENTRY) == 4);

struct GRAPH_KEYRING {
    GRAPH_KEYENTRY entries[GRAPH_KEYRINGSIZE];
    int32_t read;
    int32_t write;
    std::atomic<int32_t> length;  // also read by the key handlers without the lock
    LOCK_Record* lock;
};

extern GRAPH_KEYRING GRAPH_keyring;
extern std::atomic<uint8_t> GRAPH_keydown[128];
extern const uint8_t* GRAPH_scanremap;
extern std::atomic<int32_t> GRAPH_rawkeys;
extern void (*GRAPH_quithook)();
extern void (*GRAPH_repainthook)();
extern std::atomic<uint32_t> GRAPH_repaintcount;

WindowHandle GRAPH_init(int32_t width, int32_t height, uint8_t fullscreen);
void GRAPH_destroywindow();
int32_t GRAPH_setmsghandler(uint32_t message, GRAPH_MSGHANDLER handler);
GRAPH_MSGHANDLER GRAPH_getmsghandler(uint32_t message);
intptr_t GRAPH_windowproc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The handler-table lock, created when asked for and missing.
LOCK_Record* GRAPH_messagelock(int32_t create);
void GRAPH_lockmessages();
void GRAPH_unlockmessages();

uint32_t GRAPH_getkey();
uint32_t GRAPH_peekkey();
void GRAPH_putkey(uint16_t code, uint8_t scan, uint8_t extended);
void GRAPH_setkeybuffer(int32_t length);

using GRAPH_KEYHOOK = int32_t (*)(int32_t modifier, int32_t key);
void GRAPH_setkeyhook(int32_t altkeys, GRAPH_KEYHOOK callback);
void GRAPH_releasekeyhook();
intptr_t GRAPH_keyhookproc(int code, uintptr_t vkey, intptr_t lparam);
int32_t GRAPH_specialkey(uint32_t message, uintptr_t vkey);

void GRAPH_setcursorpos(GRAPH_DISPLAY* display, int32_t x, int32_t y);
void GRAPH_placewindow(int32_t x, int32_t y, int32_t width, int32_t height);
void GRAPH_centrewindow(int32_t width, int32_t height);
void GRAPH_fullwindow();
int32_t GRAPH_postmessage(uint32_t message, intptr_t lparam, uintptr_t wparam);
int32_t GRAPH_isactive();
void GRAPH_countrepaint();
WindowHandle GRAPH_createwindow(GRAPH_DISPLAY* display);
void GRAPH_windowthread();
// Sync task that ends the program after the quit message when no quit hook is set.
int32_t GRAPH_quittask(int32_t argument, int32_t late);

// Default handlers.
int32_t GRAPH_onactivateapp(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onactivate(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onmove(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onclose(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_ondestroy(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onpaint(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onerasebkgnd(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onsettingchange(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onsyscommand(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_ondestroyrequest(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onchar(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onkeydown(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onkeyup(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onbuttondown(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onbuttonup(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
int32_t GRAPH_onpowerbroadcast(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*);
