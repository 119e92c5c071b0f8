/*
 * Keeps held keys and lock toggles in separate atomic bytes, so one thread can record presses
 * while others ask about them without a mutex. The modifier tests fold a scan code and its
 * extended flag into a table index and combine the left and right keys.
 */
#include "platform/window/keyboard.h"

#include "platform/window/keymap.h"

#include <array>
#include <atomic>

namespace {

// Written by the thread that pumps the window, read by any thread.
std::array<std::atomic<uint8_t>, 256> g_held{};
std::array<std::atomic<uint8_t>, 3> g_locks{};

bool held(uint8_t scan, bool extended) { return keyboard_is_held(keymap_state_index(scan, extended)); }

}  // namespace

void keyboard_note(uint8_t index, bool down) {
    g_held[index].store(down ? 0x80 : 0, std::memory_order_relaxed);
}

bool keyboard_is_held(uint8_t index) { return (g_held[index].load(std::memory_order_relaxed) & 0x80) != 0; }

void keyboard_snapshot(uint8_t out[256]) {
    // Each byte is loaded on its own, so a key that changes during the copy may show its old or
    // its new state; the result is not one instant.
    for (int i = 0; i < 256; ++i) out[i] = g_held[i].load(std::memory_order_relaxed);
}

void keyboard_release_all() {
    for (auto& k : g_held) k.store(0, std::memory_order_relaxed);
}

bool keyboard_lock_on(KeyboardLock lock) { return g_locks[static_cast<int>(lock)].load() != 0; }

// XOR with 1 swaps 0 and 1 in one atomic step, so two toggles cancel out.
void keyboard_toggle_lock(KeyboardLock lock) { g_locks[static_cast<int>(lock)].fetch_xor(1); }

void keyboard_reset_locks() {
    for (auto& l : g_locks) l.store(0);
}

bool keyboard_shift_held() { return held(SCAN_LSHIFT, false) || held(SCAN_RSHIFT, false); }

bool keyboard_ctrl_held() { return held(SCAN_CONTROL, false) || held(SCAN_CONTROL, true); }

bool keyboard_alt_held() { return held(SCAN_ALT, false) || held(SCAN_ALT, true); }

namespace {
std::atomic<int32_t> g_type{4}, g_subtype{0};
}

void keyboard_type(int32_t* type, int32_t* subtype) {
    *type = g_type;
    *subtype = g_subtype;
}

void keyboard_set_type(int32_t type, int32_t subtype) {
    g_type = type;
    g_subtype = subtype;
}
