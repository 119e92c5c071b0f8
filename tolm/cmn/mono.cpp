/*
 * Emulates a character-and-attribute text screen in ordinary memory. Text goes from the public
 * print calls, formatted first if needed, to one interpreter that writes two bytes per cell at a
 * shared cursor and acts on control codes. The printing, clearing and scrolling calls do nothing
 * while MONO_level is below 2, and they hold one lock while they touch the page.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "tolm/cmn/print.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/thread.h"

int32_t MONO_level = 2;

namespace {

// The adapter's text memory does not exist here; its pages are ordinary memory.
uint8_t g_pages[MONO_PAGES][MONO_BYTES];
uint8_t* g_buffer = g_pages[0];
// A byte offset into the page, not a cell index, so it stays even; this start is column 0 of row
// 12.
int32_t g_cursor = 12 * MONO_COLUMNS * 2;
uint8_t g_attribute = 7;
int32_t g_tabwidth = 8;
int32_t g_scrolltop = 0;
LOCK_Record* g_lock = nullptr;
std::once_flag g_lockonce;

constexpr int kRowBytes = MONO_COLUMNS * 2;

// Creates the lock on first use; if LOCK_create returns null, output goes on without locking.
struct MonoGuard {
    MonoGuard() {
        std::call_once(g_lockonce, [] { g_lock = LOCK_create(); });
        if (g_lock) LOCK_enter(g_lock);
    }
    ~MonoGuard() {
        if (g_lock) LOCK_leave(g_lock);
    }
};

// The caller holds the lock. Scrolling is deferred: filling the last cell only leaves the cursor
// at MONO_BYTES, and the next printable character or newline moves the rows. Rows above
// g_scrolltop stay put.
void scroll_locked() {
    if (g_cursor < MONO_BYTES) return;
    int first = g_scrolltop + 1;
    if (first < MONO_ROWS)
        std::memmove(g_buffer + (first - 1) * kRowBytes, g_buffer + first * kRowBytes,
                     static_cast<size_t>(MONO_ROWS - first) * kRowBytes);
    MEM_fillpattern(g_buffer + (MONO_ROWS - 1) * kRowBytes, 0, kRowBytes);
    g_cursor = (MONO_ROWS - 1) * kRowBytes;
}

void puts_locked(const char* text) {
    bool escape = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        unsigned char c = *p;
        if (escape) {
            // The byte after 0x0E is taken raw as the attribute, even if it is a control code; a
            // zero cannot be passed, as it ends the string.
            g_attribute = c;
            escape = false;
            continue;
        }
        if (c >= 0x20) {
            scroll_locked();
            g_buffer[g_cursor] = c;
            g_buffer[g_cursor + 1] = g_attribute;
            g_cursor += 2;
            continue;
        }
        int row = g_cursor / kRowBytes;
        int column = (g_cursor % kRowBytes) / 2;
        switch (c) {
        case 0x0E: escape = true; break;
        case 0x08:
            if (g_cursor > 0) g_cursor -= 2;
            break;
        case 0x09:
            // Moves to the next tab stop without writing cells: with width 8, column 10 gives (10
            // / 8 + 1) * 8 = 16.
            if (g_tabwidth > 1) g_cursor = row * kRowBytes + ((column / g_tabwidth + 1) * g_tabwidth) * 2;
            break;
        case 0x0A:
            g_cursor = (row + 1) * kRowBytes;
            scroll_locked();
            break;
        case 0x0B: g_cursor = g_scrolltop * kRowBytes; break;
        case 0x0C:
            std::memset(g_buffer, 0, MONO_BYTES);
            g_cursor = g_scrolltop * kRowBytes;
            break;
        default: break;
        }
    }
}

}  // namespace

void MONO_puts(const char* text) {
    if (MONO_level < 2 || !text) return;
    MonoGuard guard;
    puts_locked(text);
}

namespace {

void vmono(bool move, int column, int row, const char* format, va_list args) {
    char text[256];
    // Output beyond 255 characters is cut off.
    std::vsnprintf(text, sizeof text, format, args);
    MonoGuard guard;
    // Moving under the same lock as the write keeps other printing from coming between; an
    // out-of-range position prints at the current cursor.
    if (move && column >= 0 && column < MONO_COLUMNS && row >= 0 && row < MONO_ROWS)
        g_cursor = row * kRowBytes + column * 2;
    puts_locked(text);
}

}  // namespace

int MONO_printf(const char* format, ...) {
    if (MONO_level < 2) return 0;
    va_list args;
    va_start(args, format);
    vmono(false, 0, 0, format, args);
    va_end(args);
    return 0;
}

int MONO_printat(int column, int row, const char* format, ...) {
    if (MONO_level < 2) return 0;
    va_list args;
    va_start(args, format);
    vmono(true, column, row, format, args);
    va_end(args);
    return 0;
}

void MONO_clear() {
    if (MONO_level < 2) return;
    MonoGuard guard;
    // The cursor stays where it was, unlike code 0x0C, which also sends it to the scroll top.
    std::memset(g_buffer, 0, MONO_BYTES);
}

void MONO_scroll() {
    if (MONO_level < 2) return;
    MonoGuard guard;
    scroll_locked();
}

void MONO_setscrolltop(int row) {
    if (MONO_level < 2) return;
    if (row < 0 || row >= MONO_ROWS) return;
    MonoGuard guard;
    g_scrolltop = row;
}

void MONO_setattr(int attribute) { g_attribute = static_cast<uint8_t>(attribute); }

void MONO_settabwidth(int width) {
    if (width >= 1) g_tabwidth = width;
}

void MONO_setpage(int page) {
    if (page >= 0 && page < MONO_PAGES) g_buffer = g_pages[page];
}

uint8_t* MONO_buffer() { return g_buffer; }
int32_t MONO_cursor() { return g_cursor; }
