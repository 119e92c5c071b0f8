#pragma once
// The keyboard as the window layer sees it: which keys are held (indexed by scan code
// with bit 7 for extended keys, one byte per key with bit 7 set while held) and the
// toggle state of the three lock keys. Linux gives a program no say over the real
// lock lights, so the toggles are a virtual state kept here and flipped by the lock
// key presses that reach the window layer.
#include <cstdint>

enum class KeyboardLock : uint8_t { caps = 0, num = 1, scroll = 2 };

void keyboard_note(uint8_t index, bool down);
bool keyboard_is_held(uint8_t index);
void keyboard_snapshot(uint8_t out[256]);
void keyboard_release_all();

bool keyboard_lock_on(KeyboardLock lock);
void keyboard_toggle_lock(KeyboardLock lock);
void keyboard_reset_locks();

bool keyboard_shift_held();
bool keyboard_ctrl_held();
bool keyboard_alt_held();

// The keyboard's type and subtype numbers (4 and 0, an enhanced PC keyboard, unless
// set otherwise); a tool or test sets them to stand for another keyboard.
void keyboard_type(int32_t* type, int32_t* subtype);
void keyboard_set_type(int32_t type, int32_t subtype);
