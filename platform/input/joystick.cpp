/*
 * Keeps a table of open SDL joysticks, rebuilt by each scan and read by device number, behind one
 * mutex. A scan closes the old handles, starts SDL's joystick subsystem if needed and opens what
 * SDL lists; capabilities and state are looked up in that table, so they fail until a scan has
 * run. Virtual joysticks take another path: their setters find them by SDL instance id, which
 * works without a scan, but one gets a device number only at the next scan.
 */
#include "platform/input/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
// A null entry is a device that would not open; it keeps its place so that later numbers still
// match SDL's order.
std::vector<SDL_Joystick*> g_open;  // by device number of the last scan
bool g_started = false;

// Callers hold g_mutex, which guards g_started. The flag stays false after a failure, so the next
// call tries again.
bool start() {
    if (g_started) return true;
    // The hints go in before SDL_InitSubSystem so that they are in force while SDL starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The program reads its joysticks whether or not its window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // Joysticks are polled by the thread that reads them, not by the window's pump.
    SDL_JoystickEventState(SDL_IGNORE);
    g_started = true;
    return true;
}

SDL_Joystick* device(int index) {
    if (index < 0 || index >= static_cast<int>(g_open.size())) return nullptr;
    return g_open[index];
}

SDL_Joystick* virtual_joystick(int id) {
    if (!g_started) return nullptr;
    return SDL_JoystickFromInstanceID(id);
}

}  // namespace

bool joystick_start() {
    std::lock_guard lock(g_mutex);
    return start();
}

int joystick_scan() {
    std::lock_guard lock(g_mutex);
    for (SDL_Joystick* j : g_open) {
        if (j) SDL_JoystickClose(j);
    }
    g_open.clear();
    if (!start()) return 0;
    SDL_JoystickUpdate();
    int count = std::max(SDL_NumJoysticks(), 0);
    for (int i = 0; i < count; ++i) g_open.push_back(SDL_JoystickOpen(i));
    return count;
}

int joystick_count() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_open.size());
}

bool joystick_caps(int index, JoystickCaps* caps) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = device(index);
    // A device unplugged since the scan still has its entry and fails here, leaving caps
    // untouched.
    if (!j || !SDL_JoystickGetAttached(j)) return false;
    const char* name = SDL_JoystickName(j);
    // Zero filling and copying at most 255 characters keep the name terminated even when it is
    // cut.
    std::memset(caps->name, 0, sizeof(caps->name));
    if (name) std::strncpy(caps->name, name, sizeof(caps->name) - 1);
    caps->buttons = std::max(SDL_JoystickNumButtons(j), 0);
    caps->axes = std::max(SDL_JoystickNumAxes(j), 0);
    caps->hats = std::max(SDL_JoystickNumHats(j), 0);
    return true;
}

// Each eighth of a turn adds 4500, so right with down gives 13500. The default takes the centred
// hat and impossible pairs such as up with down.
uint32_t joystick_hat_angle(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOYSTICK_POV_CENTRED;
    }
}

bool joystick_read(int index, JoystickState* state) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = device(index);
    if (!j) return false;
    // The values below are those of SDL's latest update, so one is made for each read.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return false;
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < JOYSTICK_AXES; ++a) {
        int32_t value = a < axes ? SDL_JoystickGetAxis(j, a) : 0;
        // Shifts the signed range to start at zero: -32768 becomes 0, 0 becomes 32768 and 32767
        // becomes 65535. An axis the device lacks reads as centred.
        state->axes[a] = static_cast<uint32_t>(value + 32768);
    }
    state->buttons = 0;
    // The mask has 32 bits, so later buttons are dropped and the shift stays in range.
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b) {
        if (SDL_JoystickGetButton(j, b)) state->buttons |= 1u << b;
    }
    state->pov =
        SDL_JoystickNumHats(j) > 0 ? joystick_hat_angle(SDL_JoystickGetHat(j, 0)) : JOYSTICK_POV_CENTRED;
    return true;
}

int joystick_attach_virtual(const char* name, int axes, int buttons, int hats) {
    std::lock_guard lock(g_mutex);
    if (!start()) return -1;
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<uint16_t>(axes);
    desc.nbuttons = static_cast<uint16_t>(buttons);
    desc.nhats = static_cast<uint16_t>(hats);
    desc.name = name;
    int device_index = SDL_JoystickAttachVirtualEx(&desc);
    if (device_index < 0) return -1;
    // Kept open so that its values can be set before any scan.
    SDL_Joystick* j = SDL_JoystickOpen(device_index);
    // The instance id stays with the device, while a device index can shift as others come and go.
    return j ? SDL_JoystickInstanceID(j) : -1;
}

// SDL holds the new value until its next update, which joystick_read makes before reading.
bool joystick_set_axis(int id, int axis, int16_t value) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = virtual_joystick(id);
    return j && SDL_JoystickSetVirtualAxis(j, axis, value) == 0;
}

bool joystick_set_button(int id, int button, bool down) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = virtual_joystick(id);
    return j && SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool joystick_set_hat(int id, int hat, uint8_t sdl_hat) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = virtual_joystick(id);
    return j && SDL_JoystickSetVirtualHat(j, hat, sdl_hat) == 0;
}

bool joystick_detach_virtual(int id) {
    std::lock_guard lock(g_mutex);
    SDL_Joystick* j = virtual_joystick(id);
    if (!j) return false;
    SDL_JoystickClose(j);
    // SDL detaches by device index, so the id is searched for in the current list.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickDetachVirtual(i) == 0;
    }
    return false;
}
