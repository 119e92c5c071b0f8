#pragma once
// Screen 38, the credits: the lines of zcredits.dat scrolling up through a window.
#include <cstddef>
#include <cstdint>

constexpr int32_t CREDITS_ROWS = 16;

// Binding slots: the window, the web button and its question, the help text, the way back,
// then per row its name, name shadow, title and title shadow.
enum : int32_t {
    CREDITS_WINDOW = 0,
    CREDITS_NETBUTTON,
    CREDITS_WEBCHECK,
    CREDITS_WEBCHECKNO,
    CREDITS_WEBCHECKYES,
    CREDITS_HELP,
    CREDITS_SETUP,
    CREDITS_FIRSTROW,
};
// The element names by slot (null past the table).
const char* CREDITS_SlotName(int32_t slot);

int32_t SCREEN_Credits();
// Milliseconds since the last call; reset remembers now and answers 0.
uint32_t MENU_CreditsClock(int32_t reset);

// The line of zcredits.dat at *at (without its line end), *at moved past it; false at the
// end of the bytes or at a line starting "END".
bool CREDITS_NextLine(const char* bytes, size_t size, size_t* at, const char** line, int32_t* length);
// What a credits line puts into a row: its text (from the third character; empty for a
// shorter line) and whether it goes to the name (0), the title (1), the yellow title (2) or
// nowhere (-1: an empty or comment line). `out` takes at most `size` bytes.
int32_t CREDITS_ParseLine(const char* line, int32_t length, char* out, int32_t size);

// Tests only: the timer ticks the clock reads (null: the runtime's timer).
void MENU_SetCreditsTickSourceForTest(uint32_t (*ticks)());
