#pragma once
// The chat's one state block, shared by the history, window and in-match modules.
#include <cstdint>

#include "game/netplay/chat.h"

struct CHAT_LINE {
    char text[CHAT_TEXTSIZE];
    char name[CHAT_NAMESIZE];
    int32_t remote;
};

struct CHAT_STATE {
    CHAT_LINE history[CHAT_LINES];  // 0 oldest, 29 newest
    // The window binding, -1 unused.
    int32_t window, firstLine, firstName, inputBox, title, scrollBar;
    int32_t visible, maxInput, lostOverlay, lostArg1, lostArg2, chatButton, secondButton;
    int32_t scroll;  // first visible history line
    int32_t inputActive, inputSuspended;
    // The in-match overlay.
    char typing[CHAT_TEXTSIZE];
    uint32_t flags;
    uint32_t hideTime;  // ticks, 0 none
    int32_t tauntKey;   // scan code of the taunt key last used, 0 none
    uint32_t blinkTime;
    char taunts[CHAT_TAUNTS][CHAT_TEXTSIZE];
};

extern CHAT_STATE CHAT_state;

// The tick count the overlay's times are kept in.
uint32_t CHAT_Now();
