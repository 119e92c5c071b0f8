/*
 * Turns the keyboard, the mouse and the joysticks into one button mask and one direction per slot.
 * The joysticks are set up once, on first use, in a single memory block that later polls refresh.
 * JOYCFG_SetInputMode works out which slot the keyboard and the mouse feed, and game-mode polls
 * then merge their buttons into that slot's mask. Keyboard and joystick directions come from what
 * the last poll stored, so a slot must be polled before its direction is read.
 */
#include "game/shell/joycfg.h"

#include <cstring>

#include "game/ingame/padquery.h"
#include "game/league/matchside.h"
#include "game/match/matchstate.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/joystick.h"

namespace {

constexpr int32_t kFirstJoystickSlot = 2;
// Also the width of the button tables, and small enough for the four count bits in
// JoyDevice::flags.
constexpr int32_t kMaxButtons = 10;
constexpr int32_t kFourthJoystick = 3;
constexpr int32_t kFourthJoystickButtons = 8;
constexpr int32_t kAxisMax = 65535;
constexpr int32_t kHalfDeadZone = 16383;
constexpr uint16_t kDirectionMarker = 3565;  // the table is not built yet
// 37 squared, in the units of build_directions, where one grid cell is 16 wide.
constexpr int32_t kDeadRadiusSquared = 1369;
constexpr uint16_t kEsc = 0x0008;

// Direction bits as decode_state stores them. Their order differs from the game mask's up, right,
// down, left, so map_raw moves them one by one.
constexpr uint16_t RAW_UP = 1, RAW_DOWN = 2, RAW_RIGHT = 4, RAW_LEFT = 8;

struct Devices {
    uint8_t* block = nullptr;  // "JSTICKS": the device records, then the state records
    int32_t system = 0;        // joysticks the system reports
    int32_t usable = 0;
    bool initialised = false;
};
Devices devices;

struct InputState {
    int32_t owner = 0;  // 0 game, 1 chat, 2 an in-game menu, 3 replay save slots
    int32_t mode = 2;
    // -1 means the device feeds no slot. JOYCFG_SetInputMode sets both pads; a menu-mode poll
    // resets the first.
    int32_t firstPad = -1;
    int32_t secondPad = -1;
    // Set when the device plays for itself; pad_answer then routes it to no other slot.
    bool keyboardSide = false;
    bool mouseSide = false;
    bool previousEsc[2] = {false, false};  // keyboard path, mouse path
    // Kept for JOYCFG_ReadDirection: the last slot 0 mask from JOYCFG_PollSlot, and below it the
    // low four bits of slot 1's last merged mask.
    uint16_t slot0 = 0;
    uint16_t mouseLow = 0;
};
InputState input;

// Entry 0 doubles as the "built" flag: finished entries lie in 0..1024, so none can equal the
// marker.
uint16_t joyDirections[256] = {kDirectionMarker};

// Keyboard direction table, by the four direction bits (up, right, down, left).
constexpr int16_t kKeyDirections[16] = {1024, 0,   256,  128,  512, 1024, 384,  1024,
                                        768,  896, 1024, 1024, 640, 1024, 1024, 1024};

// One key and the mask bit it sets. Two keys may share a bit, as 0xCF and 0x0F do in the chat
// table.
struct KeyBit {
    uint8_t code;
    uint16_t mask;
};
constexpr KeyBit kChatKeys[] = {{0x01, 0x0008}, {0xC8, 0x0010}, {0xCD, 0x0020}, {0xD0, 0x0040},
                                {0xCB, 0x0080}, {0xD3, 0x0001}, {0xCF, 0x1000}, {0x0F, 0x1000}};
constexpr KeyBit kMenuKeys[] = {
    {0x1C, 0x4000}, {0x01, 0x0008}, {0xC8, 0x0010}, {0xCD, 0x0020}, {0xD0, 0x0040}, {0xCB, 0x0080},
    {0xD3, 0x0001}, {0xCF, 0x1000}, {0x0F, 0x1000}, {0x1F, 0x4000}, {0x1E, 0x8000}, {0x20, 0x2000},
    {0x11, 0x1000}, {0x02, 0x0400}, {0x03, 0x0800}, {0x04, 0x0100}, {0x05, 0x0200}};
constexpr KeyBit kReplaySaveKeys[] = {{0x1C, 0x4000}, {0x01, 0x0008}, {0xC8, 0x0010},
                                      {0xCD, 0x0020}, {0xD0, 0x0040}, {0xCB, 0x0080},
                                      {0xD3, 0x0001}, {0xCF, 0x1000}, {0x0F, 0x1000}};
constexpr KeyBit kGameKeys[] = {{0x01, 0x0008}, {0xC8, 0x0010}, {0xCD, 0x0020}, {0xD0, 0x0040},
                                {0xCB, 0x0080}, {0xD3, 0x0001}, {0xCF, 0x1000}, {0x1F, 0x4000},
                                {0x1E, 0x8000}, {0x20, 0x2000}, {0x11, 0x1000}, {0x02, 0x0400},
                                {0x03, 0x0800}, {0x04, 0x0100}, {0x05, 0x0200}};
// Menu mode: the first held key in this order wins.
constexpr KeyBit kMenuModeKeys[] = {{0x1C, 0x0008}, {0x01, 0x0001}, {0xC8, 0x0010}, {0xD0, 0x0040},
                                    {0xCB, 0x0080}, {0xCD, 0x0020}, {0x1D, 0x4000}, {0x02, 0x0400},
                                    {0x03, 0x0800}, {0x04, 0x0100}, {0x05, 0x0200}};

// Collects the bits of all held keys. The code's top bit is dropped for the lookup, so 0xC8 is
// asked for as 0x48.
template <size_t N>
uint16_t held_keys(const KeyBit (&table)[N]) {
    uint16_t mask = 0;
    for (const KeyBit& k : table)
        if (KEY_isdown(k.code & 127)) mask |= k.mask;
    return mask;
}

uint16_t owner_keys() {
    switch (input.owner) {
    case 1: return held_keys(kChatKeys);
    case 2: return held_keys(kMenuKeys);
    case 3: return held_keys(kReplaySaveKeys);
    // With an in-game menu open the game owner reads the menu owner's table.
    default: return MENU_IsOpen() ? held_keys(kMenuKeys) : held_keys(kGameKeys);
    }
}

// Answers a single bit, unlike held_keys: with up and right both held, only 0x0010 comes back,
// because 0xC8 stands before 0xCD.
uint16_t menu_mode_keys() {
    for (const KeyBit& k : kMenuModeKeys)
        if (KEY_isdown(k.code & 127)) return k.mask;
    return 0;
}

JoyDevice* device(int32_t index) { return reinterpret_cast<JoyDevice*>(devices.block) + index; }
// The state records start behind all device records, so the offset uses the system's count, not
// the usable one. With two joysticks the first state is at byte 2 * 88 = 176.
JoyState* joystate(int32_t index) {
    return reinterpret_cast<JoyState*>(devices.block + sizeof(JoyDevice) * devices.system) + index;
}
int32_t button_count(const JoyDevice* d) { return static_cast<int32_t>((d->flags >> 2) & 15); }
int32_t device_type(const JoyDevice* d) { return static_cast<int32_t>((d->flags >> 6) & 255); }
bool joystick_ready(int32_t index) {
    return devices.block != nullptr && index >= 0 && index < devices.usable && index < devices.system &&
           (device(index)->flags & 1) != 0;
}

bool network_game() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }

// Fills the 16 x 16 table with cell 8 as zero on both axes. Cell (10, 9) gives dx 32, dy 16 and
// 1280, under 1369, so it is centred; cell (10, 10) gives 2048 and gets an angle. The & 1023 wraps
// a negative angle into 0..1023.
void build_directions() {
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t j = 0; j < 16; ++j) {
            int32_t dx = -128 + 16 * i, dy = -128 + 16 * j;
            int32_t value =
                dx * dx + dy * dy < kDeadRadiusSquared ? 1024 : (-512 - FIXED_atan2(dx, dy)) & 1023;
            joyDirections[i + 16 * j] = static_cast<uint16_t>(value);
        }
}

// Each cell spans 4096 positions, and positions off either end are clamped so the result can index
// the table. 32767 falls in cell 7, which the direction table holds as centred when both axes are
// there.
int32_t cell(int32_t position) { return position < 0 ? 0 : position > kAxisMax ? 15 : position >> 12; }

// Packs buttons and directions into one raw word, buttons from bit 4 up so the low four bits stay
// free for directions. It also stores the grid cells, which JOYCFG_ReadDirection uses in place of
// the raw bits.
void decode_state(JoyDevice* d, JoyState* s, uint32_t buttons) {
    uint16_t raw = static_cast<uint16_t>((buttons & s->buttonMask) << 4);
    // An axis counts only when its range is wider than its dead zone. For 0..65535, c is 32767 and
    // q is 16383: left up to 16383, right from 49151, nothing between.
    if (s->xMax - s->xMin > 2 * s->deadX) {
        int32_t c = (s->xMin + s->xMax) / 2, q = c / 2;
        if (s->x <= q)
            raw |= RAW_LEFT;
        else if (s->x > q + c)
            raw |= RAW_RIGHT;
    }
    if (s->yMax - s->yMin > 2 * s->deadY) {
        int32_t c = (s->yMin + s->yMax) / 2, q = c / 2;
        if (s->y <= q)
            raw |= RAW_UP;
        else if (s->y > q + c)
            raw |= RAW_DOWN;
    }
    s->cellX = cell(s->x);
    s->cellY = cell(s->y);
    d->raw = raw;
}

// Button classes: 0..3 buttons, 4..7, 8 or 9, 10.
int32_t button_class(int32_t n) { return n <= 3 ? 0 : n <= 7 ? 1 : n <= 9 ? 2 : 3; }

// One row per button class, one column per button. Columns not filled in are 0, so those buttons
// add nothing to the mask.
constexpr uint16_t kGameButtons[4][kMaxButtons] = {
    {0x8000, 0x1000},
    {0x8000, 0x1000, 0x4000, 0x2000},
    {0x8000, 0x4000, 0x2000, 0x1000, 0x0400, 0x0800, 0x0100, 0x0200},
    {0x8000, 0x4000, 0x2000, 0x1000, 0x0400, 0x0800, 0x0100, 0x0200, 0x0001, 0x0008},
};
constexpr uint16_t kMenuButtons[4][kMaxButtons] = {
    {0x8000, 0x4000},
    {0x0001, 0, 0, 0x0008},
    {0x4000, 0x0008, 0x2000, 0x0001},
    {0x0001, 0, 0x0008, 0},
};

// Translates a raw word to the game's mask or the menu's. Menu masks keep the directions in the
// low four bits as they are; game masks move them to bits 4..7, where JOYCFG_KeyDirection looks.
// Raw 0x0011 on a four-button pad in game mode is up with the first button: 0x0010 | 0x8000 =
// 0x8010.
uint16_t map_raw(uint16_t raw, int32_t n, bool game) {
    const int32_t k = button_class(n);
    uint16_t mask = 0;
    if (game) {
        if (raw & RAW_UP) mask |= 0x0010;
        if (raw & RAW_RIGHT) mask |= 0x0020;
        if (raw & RAW_DOWN) mask |= 0x0040;
        if (raw & RAW_LEFT) mask |= 0x0080;
    } else {
        mask |= raw & 15;
    }
    uint16_t buttons = raw >> 4;
    // A pad of up to three buttons has a third meaning for its two buttons together.
    if (k == 0 && (buttons & 3) == 3) return static_cast<uint16_t>(mask | (game ? 0x2000 : 0x1000));
    const uint16_t* table = game ? kGameButtons[k] : kMenuButtons[k];
    for (int32_t b = 0; b < kMaxButtons; ++b)
        if (buttons & (1u << b)) mask |= table[b];
    return mask;
}

// The keyboard's (second = 0) or the mouse's (second = 1) share of a slot's mask.
uint16_t contribution(int32_t slot, int32_t n, int32_t second) {
    // A device adds to its own slot and to the one slot it feeds; other slots get nothing from it.
    const int32_t own = second;  // the keyboard's slot 0, the mouse's slot 1
    const int32_t fed = second ? input.secondPad : input.firstPad;
    if (slot != own && slot != fed) return 0;
    uint16_t m = second ? AIM_GetButtonsWithDirection() : owner_keys();
    // When another slot above 0 is fed, Esc is left to that slot. In mode 1 Esc is all the fed
    // slot receives.
    if (slot == own) {
        if (fed > 0) m &= static_cast<uint16_t>(~kEsc);
    } else if (input.mode == 1) {
        m &= kEsc;
    }
    // Esc is passed on when it goes down, not while it is held. The flag is taken before the bit
    // is cleared, so in a run of polls of one slot a held Esc stays suppressed until a poll finds
    // it released.
    const bool carried = (m & kEsc) != 0;
    if (input.previousEsc[second]) m &= static_cast<uint16_t>(~kEsc);
    input.previousEsc[second] = carried;
    // n is 0 when the keyboard or mouse slot itself is polled, so this reshapes only what joins a
    // joystick's mask. With up to three buttons 0x2000 becomes 0x1000 and 0x4000 becomes 0x8000,
    // the two bits such a pad's single buttons give.
    if (n != 0) {
        if (input.mode == 1 && input.keyboardSide) m &= static_cast<uint16_t>(~15u);
        if (n <= 3) {
            if (m & 0x2000) m = static_cast<uint16_t>((m & ~0x2000) | 0x1000);
            if (m & 0x4000) m = static_cast<uint16_t>((m & ~0x4000) | 0x8000);
        }
    }
    return m;
}

uint16_t poll_joystick(int32_t slot, bool game) {
    const int32_t index = slot - kFirstJoystickSlot;
    if (!joystick_ready(index)) return 0;
    JoyDevice* d = device(index);
    JoyState* s = joystate(index);
    uint32_t buttons = 0, x = 0, y = 0;
    if (JOY_read(index, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        s->x = static_cast<int32_t>(x);
        s->y = static_cast<int32_t>(y);
        decode_state(d, s, buttons);
    } else {
        // After a failed read no old button or direction may linger in the mask; in game mode the
        // keyboard's and the mouse's shares are still added.
        d->raw = 0;
    }
    const int32_t n = button_count(d);
    uint16_t mask = map_raw(d->raw, n, game);
    if (game) mask |= contribution(slot, n, 0) | contribution(slot, n, 1);
    return mask;
}

// Fills both records of one joystick. A device that gives no name or lacks either of the two low
// caps bits is left zeroed, so its present bit stays clear and joystick_ready refuses it.
void init_device(int32_t d) {
    char name[256] = {};
    int32_t buttons = 0, caps = 0;
    if (!JOY_getname(d, name, &buttons, &caps) || (caps & 3) != 3) return;
    if (d == kFourthJoystick) buttons = kFourthJoystickButtons;
    if (buttons > kMaxButtons) buttons = kMaxButtons;
    if (buttons < 0) buttons = 0;
    JoyDevice* dev = device(d);
    std::memset(dev->name, 0, sizeof dev->name);
    // At most 81 bytes are copied into the cleared field, so the name keeps its ending zero.
    std::memcpy(dev->name, name, strnlen(name, sizeof dev->name - 1));
    dev->flags = 1u | static_cast<uint32_t>(buttons) << 2;
    // The button count must be in flags already, because JOYCFG_DeviceTypeOfName falls back on it
    // for an unlisted name.
    dev->flags |= static_cast<uint32_t>(JOYCFG_DeviceTypeOfName(dev) & 255) << 6;
    JoyState* s = joystate(d);
    // One bit per button: four buttons give 0x000F, ten give 0x03FF.
    s->buttonMask = static_cast<uint16_t>((1u << buttons) - 1);
    s->xMin = s->yMin = 0;
    s->xMax = s->yMax = kAxisMax;
    uint32_t x = 0, y = 0;
    JOY_read(d, nullptr, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr);
    s->x = static_cast<int32_t>(x);
    s->y = static_cast<int32_t>(y);
    s->centreX = s->centreY = 32767;
    s->deadX = s->deadY = kHalfDeadZone;
    s->cellX = cell(s->x);
    s->cellY = cell(s->y);
    ++devices.usable;
}

// Whether the keyboard (first) or the mouse has a side of its own, so feeds no other slot.
bool own_side(bool first) {
    const int32_t own = first ? 0 : 1;
    const int32_t deviceType = first ? JOYCFG_TYPE_KEYBOARD : JOYCFG_TYPE_MOUSE;
    // A menu opened by another pad takes the device's own side away, outside a network game.
    const bool menuByOther = MENU_IsOpen() && MENU_GetOwnerPad() != own;
    if (!network_game()) {
        if (first && input.owner == 2 && input.mode == 2) return !menuByOther;
        return menuByOther ? false : PAD_HasSide(own) != 0;
    }
    if (PAD_IsNetHost()) return PAD_HasSide(own) != 0;
    // On a network machine that is not the host, slot 3 is the one that tells which device plays.
    return PAD_GetDeviceType(3) == deviceType && PAD_HasSide(3);
}

// Which slot the keyboard (first) or the mouse should feed, or -1. The tests run in order of
// priority: own side, menu, replay, owner-only menu, then the sides. The last ones ignore the slot
// asked about: outside a network game, if only slot 3 has a side, asking for slot 2 answers 3.
int32_t pad_answer(int32_t slot, bool first) {
    if (first ? input.keyboardSide : input.mouseSide) return -1;
    const bool network = network_game();
    const int32_t owner = MENU_GetOwnerPad();
    if (!network && MENU_IsOpen() && input.mode == 2 && !PAD_HasSide(owner)) return slot == owner ? slot : -1;
    if (LEAGUE_MatchRead(static_cast<int32_t>(offsetof(MatchState, replayShown)), 1) != 0)
        return owner == slot ? slot : -1;
    if (MENU_IsOwnerOnly()) return slot == owner && slot != 0 && slot != 1 ? slot : -1;
    if (!network) {
        for (int32_t s = 2; s < JOYCFG_SLOTS; ++s)
            if (PAD_HasSide(s)) return s;
        return -1;
    }
    if (!PAD_IsNetHost())
        return PAD_GetDeviceType(3) == (first ? JOYCFG_TYPE_KEYBOARD : JOYCFG_TYPE_MOUSE)
                   ? -1
                   : PAD_GetLocalPad(0);
    for (int32_t s = 0; s < 3; ++s)
        if (PAD_HasSide(s)) return s;
    // With no side taken in the first three slots, the host settles for the first slot in use.
    for (int32_t s = 0; s < PAD_SLOTS; ++s)
        if (PAD_IsSlotInUse(s)) return s;
    return -1;
}

// Outside a network game the keyboard and the mouse drive their own slots; in one the pad
// set-up says which slot each drives.
bool driven_by(int32_t slot, bool keyboard) {
    if (!network_game()) return slot == (keyboard ? 0 : 1);
    return PAD_GetDeviceType(slot) == (keyboard ? JOYCFG_TYPE_KEYBOARD : JOYCFG_TYPE_MOUSE);
}

// Tries the joystick slots before the keyboard's and the mouse's, skipping slots that are not
// local and slots the device itself drives. The first answer other than -1 wins.
int32_t find_pad(bool first) {
    static constexpr int32_t order[] = {2, 3, 4, 0, 1};
    for (int32_t slot : order) {
        if (!PAD_IsLocal(slot) || driven_by(slot, first)) continue;
        int32_t answer = pad_answer(slot, first);
        if (answer != -1) return answer;
    }
    return -1;
}

}  // namespace

void JOYCFG_InitDevices() {
    if (devices.initialised) return;
    devices.system = JOY_init();
    devices.usable = 0;
    if (devices.system > 0) {
        const int32_t bytes = devices.system * static_cast<int32_t>(sizeof(JoyDevice) + sizeof(JoyState));
        devices.block = static_cast<uint8_t*>(MEM_alloc("JSTICKS", bytes, MEM_defaultflags));
        if (devices.block != nullptr) {
            // init_device leaves a refused device untouched, so the cleared block is what marks it
            // absent.
            std::memset(devices.block, 0, static_cast<size_t>(bytes));
            for (int32_t d = 0; d < devices.system; ++d) init_device(d);
        }
    }
    // Set even when there is no joystick or no memory, so the polls that call this do not search
    // again each time.
    devices.initialised = true;
}

// The listed prefixes come first and their type wins over the count. An unlisted pad with 8
// buttons answers 1, one with 10 answers 6.
int32_t JOYCFG_DeviceTypeOfName(const JoyDevice* d) {
    static constexpr struct {
        const char* prefix;
        int32_t type;
    } named[] = {{"Microsoft SideWinder game pad", 7},
                 {"Microsoft SideWinder Freestyle Pro", 7},
                 {"Gravis Xterminator", 5},
                 {"Logitech WingMan Gamepad", 8}};
    for (const auto& n : named)
        if (std::strncmp(d->name, n.prefix, std::strlen(n.prefix)) == 0) return n.type;
    const int32_t buttons = button_count(d);
    return buttons <= 3 ? 3 : buttons <= 7 ? 2 : buttons <= 9 ? 1 : 6;
}

int32_t JOYCFG_DeviceCount() { return devices.usable; }

// Checks only the range: a device refused at set-up still has a record here, with its present bit
// clear.
const JoyDevice* JOYCFG_Device(int32_t index) {
    return devices.block != nullptr && index >= 0 && index < devices.system ? device(index) : nullptr;
}

int32_t JOYCFG_DeviceTypeOfSlot(int32_t slot) {
    JOYCFG_InitDevices();
    if (slot == 0) return JOYCFG_TYPE_KEYBOARD;
    if (slot == 1) return JOYCFG_TYPE_MOUSE;
    const JoyDevice* d = JOYCFG_Device(slot - kFirstJoystickSlot);
    // A slot without a joystick also answers 0, the same number as JOYCFG_TYPE_KEYBOARD, so the
    // type alone does not prove that a device is there.
    return d != nullptr ? device_type(d) : 0;
}

int JOYCFG_IsSlotAvailable(int32_t slot) {
    if (slot == 0 || slot == 1) return 1;
    if (slot < 0 || slot >= JOYCFG_SLOTS || (network_game() && slot >= 3)) return 0;
    const int32_t index = slot - kFirstJoystickSlot;
    return devices.block != nullptr && index < devices.system && index < devices.usable &&
           PAD_IsLocalSlot(index);
}

// Polls through JOYCFG_PollDevice and also remembers slot 0's mask. JOYCFG_PollDevice alone leaves
// the keyboard direction as it was.
uint16_t JOYCFG_PollSlot(int32_t slot, int32_t mode) {
    uint16_t mask = JOYCFG_PollDevice(slot, mode);
    if (slot == 0) input.slot0 = mask;
    return mask;
}

uint16_t JOYCFG_PollDevice(int32_t slot, int32_t mode) {
    JOYCFG_InitDevices();
    if (slot < 0 || slot >= JOYCFG_SLOTS || (network_game() && slot >= 3)) return 0;
    const bool game = mode != 0;
    if (!game) {
        // A menu-mode poll of a valid slot ends the keyboard's routing; game mode gets it back
        // only through JOYCFG_SetInputMode.
        input.firstPad = -1;
        if (slot == 0) return menu_mode_keys();
        if (slot == 1) return 0;
        return poll_joystick(slot, false);
    }
    if (slot == 0) {
        // In mode 2 a keyboard that feeds another slot above 0 is reported there, so its own slot
        // stays silent.
        if (input.mode == 2 && input.firstPad > 0) return 0;
        return contribution(0, 0, 1) | contribution(0, 0, 0);
    }
    if (slot == 1) {
        if (input.mode == 2 && input.secondPad != -1) return 0;
        uint16_t m = contribution(1, 0, 0) | contribution(1, 0, 1);
        // JOYCFG_ReadDirection reads these bits as up, right, down, left when the aim is centred:
        // 3 gives 128.
        input.mouseLow = m & 15;
        return AIM_GetButtons() | m;
    }
    return poll_joystick(slot, true);
}

int32_t JOYCFG_KeyDirection(uint16_t mask) { return kKeyDirections[(mask >> 4) & 15]; }

int32_t JOYCFG_JoyDirection(int32_t cellX, int32_t cellY) {
    if (joyDirections[0] == kDirectionMarker) build_directions();
    if (cellX < 0 || cellX > 15 || cellY < 0 || cellY > 15) return JOYCFG_CENTRED;
    return joyDirections[cellX + 16 * cellY];
}

// Does not read the joystick or the keys again; it uses the stored cells or the stored mask. Slots
// out of range and joysticks that are not ready answer centred.
int32_t JOYCFG_ReadDirection(int32_t slot) {
    if (slot == 0) return JOYCFG_KeyDirection(input.slot0);
    if (slot == 1) {
        int32_t direction = AIM_GetDirection();
        if (direction == JOYCFG_CENTRED && input.mouseLow != 0) return kKeyDirections[input.mouseLow & 15];
        return direction;
    }
    const int32_t index = slot - kFirstJoystickSlot;
    if (slot >= JOYCFG_SLOTS || !joystick_ready(index)) return JOYCFG_CENTRED;
    const JoyState* s = joystate(index);
    return JOYCFG_JoyDirection(s->cellX, s->cellY);
}

// The owner picks the key table from the next game-mode poll on. The routing also depends on it,
// but only when JOYCFG_SetInputMode runs, so set the owner first.
void JOYCFG_SetOwnerChat() { input.owner = 1; }
void JOYCFG_ClearOwner() { input.owner = 0; }
void JOYCFG_SetOwnerMenu() { input.owner = 2; }
void JOYCFG_SetOwnerReplaySave() { input.owner = 3; }

// The order matters: own_side reads the new mode, and find_pad reads the two side flags. The
// result is a snapshot, so call this again after sides or menus change.
int32_t JOYCFG_SetInputMode(int32_t mode) {
    input.mode = mode;
    input.firstPad = input.secondPad = -1;
    input.keyboardSide = own_side(true);
    input.mouseSide = own_side(false);
    input.firstPad = find_pad(true);
    input.secondPad = find_pad(false);
    return input.firstPad;
}

int32_t JOYCFG_FirstPad() { return input.firstPad; }
int32_t JOYCFG_SecondPad() { return input.secondPad; }

// Clears the initialised flag too, so the next poll searches for joysticks afresh. The direction
// table stays, as it depends on no device.
void JOYCFG_Shutdown() {
    if (devices.block != nullptr) MEM_free(devices.block);
    devices = Devices{};
    input = InputState{};
}
