/*
 * Turns scan codes into key codes, hands queued keys to the program and looks after the keyboard
 * device's state. KEY_translate picks a table by the modifiers held and looks the scan code up in
 * it. KEY_get reads through KEY_readhook, at first KEY_getsub, which takes a key from the GRAPH
 * ring and passes it to KEY_substitute; a code bound with interpretsub runs its routine there and
 * reads as no key. The waiting functions repeat that read while running sync tasks. KEY_init opens
 * the device, and without it Shift, Ctrl and Alt are not seen.
 */
#include "tolm/patch2/pc/key.h"

#include "platform/input/inject.h"
#include "platform/window/keyboard.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

#include <cstring>

KEY_ReadHook KEY_readhook = KEY_getsub;
// Flipped between 0 and 1 by KEY_translate, and read when no other modifier is held.
std::atomic<int32_t> KEY_capslock{0};
// One shared record, filled again on every successful KEY_getstate(2), so callers that keep it
// should copy it.
KEY_Description KEY_description = {};

const uint8_t KEY_japanesemap[128] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x00, 0x2B, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x29, 0x1A, 0x1C, 0x1E, 0x1F, 0x20,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x92, 0x28, 0x1B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,
    0x33, 0x34, 0x35, 0x00, 0x39, 0x00, 0xD1, 0xC9, 0xD2, 0xD3, 0xC8, 0xCB, 0xCD, 0xD0, 0xC7, 0xCF,
    0x4A, 0x46, 0xC7, 0xC8, 0xC9, 0x37, 0xCB, 0x4C, 0xCD, 0x4E, 0xCF, 0xD0, 0xD1, 0x00, 0xD2, 0x00,
    0xD3, 0x00, 0x57, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x00, 0x00, 0x00, 0x00,
    0x2A, 0x3A, 0x00, 0x38, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

namespace {

// These values index kTables, so both must keep the same order. KEY_scancode also searches in this
// order.
enum Table { PLAIN, SHIFT, CAPS, CTRL, ALT, TABLES };

// Key codes by scan code 0..90 (set 1), one table per modifier.
constexpr uint16_t kTables[TABLES][KEY_TABLESIZE] = {
    // plain
    {
        0x0000, 0x001B, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x0030,
        0x002D, 0x003D, 0x0008, 0x0009, 0x0071, 0x0077, 0x0065, 0x0072, 0x0074, 0x0079, 0x0075, 0x0069,
        0x006F, 0x0070, 0x005B, 0x005D, 0x000D, 0x0000, 0x0061, 0x0073, 0x0064, 0x0066, 0x0067, 0x0068,
        0x006A, 0x006B, 0x006C, 0x003B, 0x0027, 0x0060, 0x0000, 0x005C, 0x007A, 0x0078, 0x0063, 0x0076,
        0x0062, 0x006E, 0x006D, 0x002C, 0x002E, 0x002F, 0x0000, 0x002A, 0x0000, 0x0020, 0x0000, 0x3B00,
        0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x0000, 0x0000, 0x4700,
        0x4800, 0x4900, 0x002D, 0x4B00, 0x4C00, 0x4D00, 0x002B, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
        0x0000, 0x0000, 0x0000, 0x8700, 0x8800, 0x0000, 0x0000,
    },
    // shift
    {
        0x0000, 0x001B, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x005E, 0x0026, 0x002A, 0x0028, 0x0029,
        0x005F, 0x002B, 0x0008, 0x8F00, 0x0051, 0x0057, 0x0045, 0x0052, 0x0054, 0x0059, 0x0055, 0x0049,
        0x004F, 0x0050, 0x007B, 0x007D, 0x000D, 0x0000, 0x0041, 0x0053, 0x0044, 0x0046, 0x0047, 0x0048,
        0x004A, 0x004B, 0x004C, 0x003A, 0x0022, 0x007E, 0x0000, 0x007C, 0x005A, 0x0058, 0x0043, 0x0056,
        0x0042, 0x004E, 0x004D, 0x003C, 0x003E, 0x003F, 0x0000, 0x0000, 0x0000, 0x0020, 0x0000, 0x5400,
        0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00, 0x0000, 0x0000, 0x4700,
        0x4800, 0x4900, 0x002D, 0x4B00, 0x4C00, 0x4D00, 0x002B, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
        0x0000, 0x0000, 0x0000, 0x8900, 0x8A00, 0x0000, 0x0000,
    },
    // caps
    {
        0x0000, 0x001B, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x0030,
        0x002D, 0x003D, 0x0008, 0x8F00, 0x0051, 0x0057, 0x0045, 0x0052, 0x0054, 0x0059, 0x0055, 0x0049,
        0x004F, 0x0050, 0x005B, 0x005D, 0x000D, 0x0000, 0x0041, 0x0053, 0x0044, 0x0046, 0x0047, 0x0048,
        0x004A, 0x004B, 0x004C, 0x003B, 0x0027, 0x0060, 0x0000, 0x005C, 0x005A, 0x0058, 0x0043, 0x0056,
        0x0042, 0x004E, 0x004D, 0x002C, 0x002E, 0x002F, 0x0000, 0x0000, 0x0000, 0x0020, 0x0000, 0x5400,
        0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00, 0x0000, 0x0000, 0x4700,
        0x4800, 0x4900, 0x002D, 0x4B00, 0x4C00, 0x4D00, 0x002B, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
        0x0000, 0x0000, 0x0000, 0x8900, 0x8A00, 0x0000, 0x0000,
    },
    // ctrl
    {
        0x0000, 0x001B, 0x0021, 0x0000, 0x0023, 0x0024, 0x0025, 0x001E, 0x0026, 0x002A, 0x0028, 0x0029,
        0x001F, 0x3300, 0x007F, 0x0009, 0x0011, 0x0017, 0x0005, 0x0012, 0x0014, 0x0019, 0x0015, 0x0009,
        0x000F, 0x0010, 0x001B, 0x001D, 0x000D, 0x0000, 0x0001, 0x0013, 0x0004, 0x0006, 0x0007, 0x0008,
        0x000A, 0x000B, 0x000C, 0x003B, 0x002C, 0x0060, 0x0000, 0x001C, 0x001A, 0x0018, 0x0003, 0x0016,
        0x0002, 0x000E, 0x3200, 0x003C, 0x003E, 0x003F, 0x0000, 0x0000, 0x0000, 0x0020, 0x0000, 0x5E00,
        0x5F00, 0x6000, 0x6100, 0x6200, 0x6300, 0x6400, 0x6500, 0x6600, 0x6700, 0x0000, 0x0000, 0x4700,
        0x4800, 0x4900, 0x002D, 0x4B00, 0x4C00, 0x4D00, 0x002B, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
        0x0000, 0x0000, 0x0000, 0x8B00, 0x8C00, 0x0000, 0x0000,
    },
    // alt
    {
        0x0000, 0x001B, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x005E, 0x0026, 0x002A, 0x0028, 0x0029,
        0x005F, 0x002B, 0x0008, 0x8F00, 0x1000, 0x1100, 0x1200, 0x1300, 0x1400, 0x1500, 0x1600, 0x1700,
        0x1800, 0x1900, 0x007B, 0x007D, 0x000D, 0x0000, 0x1E00, 0x1F00, 0x2000, 0x2100, 0x2200, 0x2300,
        0x2400, 0x2500, 0x2600, 0x003A, 0x0022, 0x007E, 0x0000, 0x007C, 0x2C00, 0x2D00, 0x2E00, 0x2F00,
        0x3000, 0x3100, 0x3200, 0x003C, 0x003E, 0x003F, 0x0000, 0x0000, 0x0000, 0x0020, 0x0000, 0x7800,
        0x7900, 0x7A00, 0x7B00, 0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000, 0x8100, 0x0000, 0x0000, 0x4700,
        0x4800, 0x4900, 0x002D, 0x4B00, 0x4C00, 0x4D00, 0x002B, 0x4F00, 0x5000, 0x5100, 0x5200, 0x5300,
        0x0000, 0x0000, 0x0000, 0x8D00, 0x8E00, 0x0000, 0x0000,
    },
};

constexpr int32_t kCapsScan = 58;

// The keyboard device while it is open (KEY_init), else null.
DIDEV_Device g_keyboard = {};
// Points to g_keyboard or is null; this pointer, not the record's contents, says whether the
// keyboard is open.
DIDEV_Device* g_device = nullptr;
KEY_StateBlock g_state = {};

// The two maps below hold a slot number plus one, which leaves 0 to mean that a code has no
// routine.
KEY_SubRoutine g_subs[KEY_MAXSUBS] = {};
uint8_t g_charmap[256] = {};     // codes below 0x100, by code
uint8_t g_specialmap[256] = {};  // special codes, by high byte

bool held(const KEY_StateBlock* state, uint8_t index) { return (state->keys[index] & 0x80) != 0; }

// When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift. Caps lock counts only
// when none is held, so Shift with caps lock on still gives the shift table.
Table choose_table() {
    // KEY_getstate(6) hands back the last state even with the device closed; without this test,
    // modifiers held at shutdown would seem held for ever.
    const auto* state = static_cast<const KEY_StateBlock*>(g_device ? KEY_getstate(6) : nullptr);
    if (state) {
        if (held(state, 0x38) || held(state, 0xB8)) return ALT;
        if (held(state, 0x1D) || held(state, 0x9D)) return CTRL;
        if (held(state, 0x2A) || held(state, 0x36)) return SHIFT;
    }
    return KEY_capslock ? CAPS : PLAIN;
}

// Special codes are told apart by their high byte: 0x3B00 uses entry 0x3B, and 0x3B01 would share
// it. Codes above 0xFFFF have no entry, which callers must check.
uint8_t* map_entry(uint32_t code) {
    if (code < 0x100) return &g_charmap[code];
    if (code < 0x10000) return &g_specialmap[code >> 8];
    return nullptr;
}

// Needs room for 260 bytes; strncpy writes no ending zero for a long name, so the last byte is set
// by hand.
void copy_name(char* out, const char* name) {
    std::strncpy(out, name, 259);
    out[259] = 0;
}

}  // namespace

// May be called again while open: the device is then left as it is and only the exit routine is
// registered once more.
int32_t KEY_init() {
    GRAPH_messagelock(1);
    if (g_device) {
        SYS_atexit(KEY_shutdown);
        return 1;
    }
    g_keyboard = {};
    g_keyboard.type = 0x403;  // keyboard, enhanced PC layout
    g_device = &g_keyboard;
    DIDEV_setcooperation(g_device, 0);
    // Must follow DIDEV_setcooperation, which clears this flag.
    g_keyboard.acquired = 1;
    KEY_setstate(0, GRAPH_KEYRINGSIZE);
    SYS_atexit(KEY_shutdown);
    return 1;
}

// Does nothing when the keyboard is not open, so a repeated call at exit does no harm.
void KEY_shutdown() {
    if (!g_device) return;
    g_device->acquired = 0;
    g_device = nullptr;
}

// Setting 0 gives the size of the key ring, and setting 10 takes a function address as the new
// read hook. A zero hook makes KEY_get report no key.
int32_t KEY_setstate(int32_t setting, uintptr_t value) {
    switch (setting) {
    case 0: GRAPH_setkeybuffer(static_cast<int32_t>(value)); return 1;
    case 10: KEY_readhook = reinterpret_cast<KEY_ReadHook>(value); return 1;
    default: SYS_ABORT("[KEY] - Invalid setstate\n"); return 0;
    }
}

// State 2 describes the device, or gives null when it is closed. State 6 gives the key states,
// polled afresh if the device is open; the block is shared and the next poll overwrites it.
void* KEY_getstate(int32_t state) {
    switch (state) {
    case 2:
        if (!g_device || DIDEV_describe(g_device, &KEY_description) != 0) return nullptr;
        return &KEY_description;
    case 6:
        if (g_device) DIDEV_pollstate(g_device, g_state.keys, sizeof(g_state.keys));
        return &g_state;
    default: SYS_ABORT("[KEY] - Invalid getstate (%d)\n", state); return nullptr;
    }
}

uint32_t KEY_get() {
    // Read once, so that the test and the call use the same hook.
    KEY_ReadHook hook = KEY_readhook;
    return hook ? hook() : 0;
}

uint32_t KEY_getsub() { return KEY_substitute(GRAPH_getkey() & 0xFFFF); }

// Bypasses both the hook and the bound routines, unlike KEY_get.
uint32_t KEY_getraw() { return GRAPH_getkey() & 0xFFFF; }

uint32_t KEY_peek() { return GRAPH_peekkey() & 0xFFFF; }

int32_t KEY_flush() {
    // Reads the ring directly, so bound routines do not run for the keys thrown away.
    while (GRAPH_getkey() != 0) {
    }
    return 0;
}

// Zero ticks waits without limit. The key is read before the time is checked, so even an expired
// wait looks once. A key that runs a bound routine reads as 0 and the wait goes on.
uint32_t KEY_waitkey(int32_t ticks) {
    uint32_t end = TIMER_ticks() + static_cast<uint32_t>(ticks);
    for (;;) {
        SYNCTASK_run(0);
        uint32_t key = KEY_get();
        if (key) return key;
        // The signed difference survives the tick counter wrapping. Starting at 0xFFFFFFF0 with 32
        // ticks, end is 0x10; at 0xFFFFFFF8 the difference is -24 and the wait continues, at 0x10
        // it is 0 and the wait ends.
        if (ticks != 0 && static_cast<int32_t>(TIMER_ticks() - end) >= 0) return 0;
        THREAD_sleep(0);
    }
}

// Like KEY_waitkey, but the limit is the timer's alarm, which the caller arranges beforehand.
uint32_t KEY_waitalarm() {
    for (;;) {
        SYNCTASK_run(0);
        uint32_t key = KEY_get();
        if (key) return key;
        if (TIMER_alarmdue()) return 0;
        THREAD_sleep(0);
    }
}

uint32_t KEY_translate(int32_t scan, int32_t) {
    // Caps lock yields no code itself; it only changes which table later keys use.
    if (scan == kCapsScan) {
        KEY_capslock ^= 1;
        return 0;
    }
    // The ring carries 7-bit scan codes; those past the tables have no code.
    if (scan < 0 || scan >= KEY_TABLESIZE) return 0;
    // Scan 30 gives 0x61 plain, 0x41 with Shift or caps lock, 0x01 with Ctrl and 0x1E00 with Alt.
    return kTables[choose_table()][scan];
}

uint8_t KEY_isdown(int32_t scan) {
    if (scan < 0 || scan >= 128) return 0;
    return GRAPH_keydown[scan];
}

int32_t KEY_scancode(uint32_t code) {
    // Zero fills the unused places of the tables, so searching for it would find a meaningless
    // match.
    if (code == 0) return 0;
    // The first match wins, plain table first: 0x2D stands at scans 12 and 74, and 12 is returned.
    // The modifier is not reported, and 0 means not found.
    for (const auto& table : kTables) {
        for (int32_t scan = 0; scan < KEY_TABLESIZE; ++scan) {
            if (table[scan] == code) return scan;
        }
    }
    return 0;
}

// Returns the code unchanged when nothing is bound to it. Otherwise the routine runs on the
// caller's thread, and the 0 returned hides the key.
uint32_t KEY_substitute(uint32_t code) {
    uint8_t* entry = map_entry(code);
    if (!entry || *entry == 0) return code;
    KEY_SubRoutine routine = g_subs[*entry - 1];
    if (!routine) return code;
    routine();
    return 0;
}

// Binds a code to a routine, replacing any earlier binding. A routine already in a slot is reused,
// so the limit counts different routines and not bound codes.
void interpretsub(uint32_t code, KEY_SubRoutine routine) {
    uint8_t* entry = map_entry(code);
    if (!entry) return;
    int found = 0, empty = 0;
    for (int slot = 0; slot < KEY_MAXSUBS; ++slot) {
        if (g_subs[slot] == routine) {
            found = slot + 1;
            break;
        }
        // The first gap is only remembered here, since the routine may still turn up in a later
        // slot.
        if (!g_subs[slot] && !empty) empty = slot + 1;
    }
    if (!found && empty) {
        g_subs[empty - 1] = routine;
        found = empty;
    }
    if (!found) {
        SYS_ABORT("interpretsub -- MAXIMUM 64 KEYSUBS");
        return;
    }
    *entry = static_cast<uint8_t>(found);
}

// Only the code's entry is cleared; the routine keeps its slot, as other codes may still refer to
// it.
void KEY_unsubstitute(uint32_t code) {
    uint8_t* entry = map_entry(code);
    if (entry) *entry = 0;
}

void KEY_setlock(int32_t lock, int32_t on) {
    if (lock < 0 || lock > 2) return;
    auto which = static_cast<KeyboardLock>(lock);
    // A press toggles the lock, so it is made only when the present state differs from the one
    // wanted.
    if (keyboard_lock_on(which) != (on != 0)) input_press_lock_key(which);
}

void KEY_numlockon() { KEY_setlock(1, 1); }

void KEY_numlockoff() { KEY_setlock(1, 0); }

int32_t KEY_checkjapanese() {
    int32_t type = 0, subtype = 0;
    keyboard_type(&type, &subtype);
    // Type 7 is the Japanese keyboard in the Windows numbering; only four of its subtypes get the
    // remap table, and other keyboards leave the present mapping alone.
    if (type != 7 || subtype < 0x0D01 || subtype > 0x0D04) return 0;
    GRAPH_scanremap = KEY_japanesemap;
    return 1;
}

// ---- Device helpers ------------------------------------------------------------------

int32_t DIDEV_pollstate(DIDEV_Device* device, void* buffer, int32_t bytes) {
    if (!device || !buffer || bytes <= 0) return -1;
    // Changing the axis or cooperation mode drops this flag; the next poll takes the device up
    // again without the caller's help.
    if (!device->acquired) device->acquired = 1;
    uint8_t keys[256];
    keyboard_snapshot(keys);
    // At most 256 bytes are copied; in a larger buffer the remainder keeps its old contents.
    std::memcpy(buffer, keys, bytes < 256 ? bytes : 256);
    return 0;
}

int32_t DIDEV_describe(DIDEV_Device* device, KEY_Description* description) {
    if (!device || !description) return -1;
    *description = {};
    description->type = static_cast<uint32_t>(device->type);
    copy_name(description->instancename, "Keyboard");
    copy_name(description->productname, "Keyboard");
    description->flags = 1;
    // A keyboard's keys are its buttons; the mask has room for 32 of them.
    description->buttons = 0xFFFFFFFF;
    return 0;
}

void DIDEV_setbuffersize(DIDEV_Device* device, int32_t entries) {
    if (device) device->buffersize = entries;
}

void DIDEV_setaxismode(DIDEV_Device* device, int32_t mode) {
    if (!device) return;
    device->acquired = 0;
    // Mode 2 is kept and any other value becomes 3, so 0 is left to mean never set, which is what
    // DIDEV_getaxismode then returns.
    device->axismode = mode == 2 ? 2 : 3;
}

int32_t DIDEV_getaxismode(DIDEV_Device* device) { return device && device->axismode ? device->axismode : 0; }

void DIDEV_setcooperation(DIDEV_Device* device, int32_t mode) {
    if (!device) return;
    device->acquired = 0;
    // Any mode but 5 is stored as 0.
    device->cooperation = mode == 5 ? 5 : 0;
}

int32_t DIDEV_getgranularity(DIDEV_Device*, int32_t) { return 1; }
