/*
 * Runs the credits screen, feeding a text file line by line into a ring of rows that scroll up
 * through a window. SCREEN_Credits loads the layout and the file, then loops over input, scrolling
 * and drawing until the player leaves or the text runs out. Rows start blank, and a row gets its
 * next line when it has left the top and is moved to the bottom. Elapsed timer ticks set the
 * speed, through a last-tick value that is shared by all callers of the clock and has to be reset
 * before the loop.
 */
#include "game/frontend/credits.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/shell/datadirs.h"
#include "game/shell/instance.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int32_t kSoundCancel = 1008;
constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeCancel = 4096, kCodeBack = 8192;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kTickWrap = 65536;
constexpr uint32_t kMsPerTick = 10;
constexpr int32_t kMsPerStep = 20;
constexpr int32_t kStepLimit = 65520;
constexpr int32_t kFixedSlots = CREDITS_FIRSTROW;
// Seven fixed slots and sixteen rows of four parts make 71 slots, numbered 0 to 70.
constexpr int32_t kSlots = kFixedSlots + 4 * CREDITS_ROWS;

// Each value is also the part's offset within its row's four slots and its index into the stems of
// row_name, so the three orders must change together.
enum Part : int32_t { NAME, NAMESHADOW, TITLE, TITLESHADOW };

// Row 3 gives "NAME3" and "NAME0SHD3", while row 0 gives "NAME0" and plain "NAME0SHD".
std::string row_name(int32_t row, Part part) {
    static const char* const stems[4] = {"NAME", "NAME0SHD", "TITLE", "TITLE0SHD"};
    const bool shadow = part == NAMESHADOW || part == TITLESHADOW;
    // The shadows of row 0 carry no number of their own.
    if (shadow && row == 0) return stems[part];
    return stems[part] + std::to_string(row);
}

// The table points into the strings beside it, so the object must stay where it was built: a copy
// would keep pointers into the original. All texts are set before the first pointer is taken,
// since a later assignment could move the characters.
struct Names {
    std::string text[kSlots];
    FeBinding table[kSlots + 1];
    Names() {
        const char* const fixed[kFixedSlots] = {"CREDITWINDOW",  "QZNETBUT",  "OVWEBCHECK", "OVWEBCHECKNO",
                                                "OVWEBCHECKYES", "HELPTEXT1", "SETUP"};
        for (int32_t i = 0; i < kFixedSlots; ++i) text[i] = fixed[i];
        for (int32_t row = 0; row < CREDITS_ROWS; ++row)
            for (int32_t part = 0; part < 4; ++part)
                text[kFixedSlots + 4 * row + part] = row_name(row, static_cast<Part>(part));
        for (int32_t i = 0; i < kSlots; ++i) table[i] = {text[i].c_str(), nullptr};
        // A null name closes the list, which is why the table has one entry more than there are
        // slots.
        table[kSlots] = {nullptr, nullptr};
    }
};

Names& names() {
    static Names n;
    return n;
}

// The title of row 2 is slot 7 + 4 * 2 + 2 = 17.
int32_t slot_of(int32_t row, Part part) { return kFixedSlots + 4 * row + part; }

uint32_t (*tickSource)() = nullptr;
uint32_t lastTick = 0;

uint32_t ticks_now() { return (tickSource != nullptr ? tickSource() : TIMER_ticks()) % kTickWrap; }

// The credits file and the read position in it.
struct Script {
    std::string bytes;
    size_t at = 0;
    bool ended = false;
    // Once the end is met, it stays met, and scroll_rows reads that flag to know when to look for
    // empty rows. The line handed out points into bytes and has no terminator, so bytes must not
    // change while it is in use.
    bool next(const char** line, int32_t* length) {
        if (!ended && CREDITS_NextLine(bytes.data(), bytes.size(), &at, line, length)) return true;
        ended = true;
        return false;
    }
};

// A file that can't be opened gives an empty string, which the script treats as a file already at
// its end.
std::string read_file(const char* path) {
    std::string out;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

struct Scroll {
    // Row numbers from top to bottom as they now stand on the screen; recycling rotates this list
    // and leaves the slots' numbers alone.
    int32_t order[CREDITS_ROWS];
    int32_t carry = 0;  // milliseconds short of a step
    int32_t steps = 0;  // since the average restarted
    int32_t passes = 0;
    uint32_t titleColour = 0;
};

// A missing element or a null text counts as empty, so neither can keep the screen open.
bool row_empty(int32_t row) {
    for (int32_t part = 0; part < 4; ++part) {
        const FeElement* e = FE_GetElement(slot_of(row, static_cast<Part>(part)));
        if (e != nullptr && e->text != nullptr && e->text[0] != '\0') return false;
    }
    return true;
}

// All four parts are blanked first, because a row that held a name may now take a title. A comment
// or empty line still uses up its row and shows as a gap.
void fill_row(int32_t row, Script& script, const Scroll& scroll) {
    for (int32_t part = 0; part < 4; ++part) FE_SetText(slot_of(row, static_cast<Part>(part)), "");
    const char* line = nullptr;
    int32_t length = 0;
    if (!script.next(&line, &length)) return;
    char text[FE_TEXTSLOT];
    const int32_t kind = CREDITS_ParseLine(line, length, text, sizeof text);
    if (kind < 0) return;
    if (kind == 0) {
        FE_SetText(slot_of(row, NAME), text);
        FE_SetText(slot_of(row, NAMESHADOW), text);
        return;
    }
    const uint32_t colour = kind == 2 ? kYellow : scroll.titleColour;
    FE_SetText(slot_of(row, TITLE), text);
    FE_SetText(slot_of(row, TITLESHADOW), text);
    // The colour is set for plain titles too, since the row may still be yellow from an earlier
    // line.
    FE_SetTextColour(slot_of(row, TITLE), colour);
}

// Moves every row up by the average steps a pass; recycles the top row once it has left the
// window. Answers true when every row is empty after the end of the file.
bool scroll_rows(Scroll& scroll, Script& script) {
    scroll.carry += static_cast<int32_t>(MENU_CreditsClock(0));
    // With 10 ms carried over and 50 ms elapsed, 60 ms give three steps and a carry of 0; 50 ms
    // alone give two steps and carry 10.
    scroll.steps += scroll.carry / kMsPerStep;
    scroll.carry %= kMsPerStep;
    ++scroll.passes;
    // Restarting the average clears both counters, so this pass has no average and moves nothing.
    if (scroll.steps > kStepLimit) scroll.steps = scroll.passes = 0;
    // Integer division drops the fraction: 7 steps over 3 passes move the rows by 2.
    const int32_t step = scroll.passes > 0 ? scroll.steps / scroll.passes : 0;
    for (int32_t slot = kFixedSlots; slot < kSlots; ++slot) FE_MoveBy(slot, 0, -step);

    const FeElement* window = FE_GetElement(CREDITS_WINDOW);
    const int32_t top = scroll.order[0];
    const FeElement* first = FE_GetElement(slot_of(top, NAME));
    if (window == nullptr || first == nullptr) return true;  // nothing to scroll: back to the menu
    // The row must be more than its own height above the window: with the window at 100 and a
    // height of 20, it is recycled from 79 upwards, not at 80.
    if (first->y >= window->y - first->height) return false;
    const FeElement* below = FE_GetElement(slot_of(scroll.order[1], NAME));
    // Name and title go one window height below the row that is about to become the top one, so
    // this must be read before the order is rotated.
    const int32_t rowY = (below != nullptr ? below->y : window->y) + window->height;
    const int32_t shadowY = window->y + window->height;
    for (int32_t part = 0; part < 4; ++part) {
        const int32_t slot = slot_of(top, static_cast<Part>(part));
        const FeElement* e = FE_GetElement(slot);
        if (e == nullptr) continue;
        const bool shadow = part == NAMESHADOW || part == TITLESHADOW;
        FE_MoveTo(slot, e->x, shadow ? shadowY : rowY);
    }
    for (int32_t i = 0; i + 1 < CREDITS_ROWS; ++i) scroll.order[i] = scroll.order[i + 1];
    scroll.order[CREDITS_ROWS - 1] = top;
    fill_row(top, script, scroll);
    // The fill above may be what reaches the end, so the flag is tested after it. Rows still
    // showing text then keep the screen running until they have been recycled blank.
    if (!script.ended) return false;
    for (int32_t row = 0; row < CREDITS_ROWS; ++row)
        if (!row_empty(row)) return false;
    return true;
}

// 1 when a code or the way back leaves the screen.
bool handle_input() {
    const uint32_t code = FE_ReadInput();
    FE_Navigate(code);
    if (FE_IsPressedNow(CREDITS_NETBUTTON)) {
        SFX_Command(kSoundWeb);
        if (SCREEN_RunOverlay(CREDITS_WEBCHECK, CREDITS_WEBCHECKNO, CREDITS_WEBCHECKYES, -1) == 2)
            APP_OpenWebPage(1);
    }
    // The code read at the start still counts here, even if the web question was shown in between.
    if (code == kCodeCancel || code == kCodeBack) {
        SFX_Command(kSoundCancel);
        SCREEN_GoTo(SCREEN_MAINMENU);
        return true;
    }
    static const ScreenNavButton nav[] = {{"SETUP", SCREEN_MAINMENU}, {nullptr, 0}};
    return SCREEN_HandleNavButtons(nav) != 0;
}

}  // namespace

const char* CREDITS_SlotName(int32_t slot) {
    return slot >= 0 && slot < kSlots ? names().table[slot].name : nullptr;
}

// For "ab\r\ncd" the first call gives "ab" with length 2 and moves *at to 4; the second gives "cd"
// and moves it to 6, where the third returns false. On false, none of the outputs is changed.
bool CREDITS_NextLine(const char* bytes, size_t size, size_t* at, const char** line, int32_t* length) {
    if (bytes == nullptr || *at >= size) return false;
    const char* start = bytes + *at;
    const size_t rest = size - *at;
    const void* newline = std::memchr(start, '\n', rest);
    size_t end = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - start) : rest;
    // Worked out before the carriage return is trimmed, or the next read would begin one byte
    // early.
    const size_t next = *at + end + (newline != nullptr ? 1 : 0);
    if (end > 0 && start[end - 1] == '\r') --end;
    if (end >= 3 && std::memcmp(start, "END", 3) == 0) return false;
    *line = start;
    *length = static_cast<int32_t>(end);
    *at = next;
    return true;
}

// "2 Staff" copies "Staff" and returns 2; the second character is skipped whatever it is. Longer
// text is cut to size - 1 bytes, and any lead other than '#', '0' or '2' makes a plain title.
int32_t CREDITS_ParseLine(const char* line, int32_t length, char* out, int32_t size) {
    if (size <= 0) return -1;
    out[0] = '\0';
    if (line == nullptr || length <= 0 || line[0] == '#') return -1;
    // A line shorter than its two lead characters has no text (never read past its end).
    if (length > 2) {
        const int32_t n = length - 2 < size - 1 ? length - 2 : size - 1;
        std::memcpy(out, line + 2, static_cast<size_t>(n));
        out[n] = '\0';
    }
    if (line[0] == '0') return 0;
    return line[0] == '2' ? 2 : 1;
}

uint32_t MENU_CreditsClock(int32_t reset) {
    const uint32_t now = ticks_now();
    if (reset) {
        lastTick = now;
        return 0;
    }
    // Adding the wrap before subtracting keeps the difference right across a rollover: from 65530
    // to 4 is 10 ticks, or 100 ms. A gap of 65536 ticks or more loses its whole turns.
    const uint32_t elapsed = (now + kTickWrap - lastTick) % kTickWrap;
    lastTick = now;
    return elapsed * kMsPerTick;
}

// The last tick is kept when the source changes, so a reset is needed before the next difference
// means anything.
void MENU_SetCreditsTickSourceForTest(uint32_t (*ticks)()) { tickSource = ticks; }

int32_t SCREEN_Credits() {
    SCREEN_Load(names().table, "zcredits.big", "credits");
    SCREEN_Start();
    SCREEN_SetHelpElements(CREDITS_HELP, -1, -1);
    Script script;
    script.bytes = read_file(APP_DataPath("zcredits.dat"));

    Scroll scroll;
    for (int32_t row = 0; row < CREDITS_ROWS; ++row) {
        scroll.order[row] = row;
        for (int32_t part = 0; part < 4; ++part) FE_SetText(slot_of(row, static_cast<Part>(part)), "");
    }
    // Taken before any row is filled, while the layout's own title colour is still there to be
    // read.
    if (const FeElement* title = FE_GetElement(slot_of(0, TITLE))) scroll.titleColour = title->colour;
    // Started after the file is read, so that loading time does not become a jump in the first
    // pass.
    MENU_CreditsClock(1);

    for (;;) {
        if (handle_input()) break;
        if (scroll_rows(scroll, script)) {
            SCREEN_GoTo(SCREEN_MAINMENU);
            break;
        }
        FE_Invalidate(CREDITS_WINDOW);
        SCREEN_Frame();
    }
    FE_UnclipMouse();
    SCREEN_Finish();
    SCREEN_Unload();
    return 0;
}
