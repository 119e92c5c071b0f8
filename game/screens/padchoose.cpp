/*
 * Lets the home and visiting sides each pick a controller or the CPU. PADCHOOSE_Read lists the
 * usable pads, takes over the sides they already had and shows the result; PADCHOOSE_Step then
 * moves one side's choice along that list. A choice is an index into the list, not a pad number,
 * and the index equal to the count stands for the CPU. Each change is also written to the front
 * end's pad sides, so the two must stay in step.
 */
#include "game/screens/padchoose.h"

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/ingame/padnet.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/shell/joycfg.h"

namespace {

constexpr int32_t kSoundChange = 1006;
constexpr int32_t kPadSlots = 4, kAllPadSlots = 5;  // slots 0..3 are offered; 4 is never listed
constexpr int32_t kHome = 0, kVisitor = 1, kNoSide = 2;
constexpr int32_t kMouse = 4, kMouselessView = 3;
constexpr int32_t kHelpArrows = 261, kHelpArrowsNoMouse = 282;

// Indexed by device type, so entry 4 has to stay the mouse to agree with kMouse.
constexpr const char* kControllerNames[9] = {"Keyboard",    "Gamepad", "Gamepad",    "Joystick", "Mouse",
                                             "XTerminator", "Gamepad", "Sidewinder", "WingMan"};

// Gives -1 for the CPU index, which callers test before they use the pad.
int32_t pad_of(const PadChooser* c, int32_t index) {
    return index >= 0 && index < c->count ? c->list[index] : -1;
}
bool is_mouse(const PadChooser* c, int32_t index) {
    return pad_of(c, index) >= 0 && JOYCFG_DeviceTypeOfSlot(pad_of(c, index)) == kMouse;
}

void show_controller(const PadChooser* c, const PadChooserSide& side) {
    FE_SetText(side.text, PADCHOOSE_ControllerName(pad_of(c, side.choice)));
}

// Asked only about list entries, never about the CPU index, so both sides can be CPU at once.
bool skipped(const PadChooser* c, int32_t index, int32_t self) {
    if (c->mouseless && is_mouse(c, index)) return true;
    return index == c->sides[1 - self].choice;
}

}  // namespace

// The three numbers per side are its text, left arrow and right arrow slots, in that order.
void PADCHOOSE_Read(PadChooser* c, const int32_t home[3], const int32_t visitors[3], bool homeToVisitors,
                    bool offerRemote) {
    c->count = 0;
    // The list is packed: with pads 0 and 2 usable it holds {0, 2}, the count is 2 and index 2
    // means CPU.
    for (int32_t pad = 0; pad < kPadSlots; ++pad)
        if (JOYCFG_IsSlotAvailable(pad) || (offerRemote && PAD_IsRemoteSlot(pad))) c->list[c->count++] = pad;
    c->sides[kHome] = {home[0], home[1], home[2], 0, 0};
    c->sides[kVisitor] = {visitors[0], visitors[1], visitors[2], 0, 0};
    for (PadChooserSide& side : c->sides) side.choice = c->count;
    // The old sides have to be read before the loop below clears them. If several pads claim one
    // side, the last in the list wins.
    for (int32_t i = 0; i < c->count; ++i) {
        const int32_t padSide = FE_GetPadSide(c->list[i]);
        if (padSide == kHome) c->sides[homeToVisitors ? kVisitor : kHome].choice = i;
        if (padSide == kVisitor) c->sides[kVisitor].choice = i;
    }
    for (int32_t pad = 0; pad < kAllPadSlots; ++pad) FE_SetPadSide(pad, kNoSide);
    for (int32_t s = kHome; s <= kVisitor; ++s) {
        PadChooserSide& side = c->sides[s];
        side.given = side.choice;
        if (pad_of(c, side.choice) >= 0) FE_SetPadSide(pad_of(c, side.choice), s);
        show_controller(c, side);
    }
    // The mouse cannot field from the view that has no pointer; at most one side holds it.
    c->mouseless = SETTINGS_Get()->cameraView[0] == kMouselessView;
    if (c->mouseless)
        for (PadChooserSide& side : c->sides)
            if (is_mouse(c, side.choice)) {
                // The side falls back to the CPU. The mouse stays in the list, and skipped()
                // passes over it when stepping.
                FE_SetPadSide(pad_of(c, side.choice), kNoSide);
                side.choice = side.given = c->count;
                show_controller(c, side);
                break;
            }
    for (const PadChooserSide& side : c->sides) {
        FE_SetHelpId(side.left, c->mouseless ? kHelpArrowsNoMouse : kHelpArrows);
        FE_SetHelpId(side.right, c->mouseless ? kHelpArrowsNoMouse : kHelpArrows);
    }
}

// Direction is 1 or -1. With two pads, up from the CPU (2) goes to 0, and down from 0 gives -1,
// which becomes the CPU again. If the other side holds pad index 1, up from 0 passes it and ends
// at the CPU.
void PADCHOOSE_Step(PadChooser* c, int32_t s, int32_t direction) {
    SFX_Command(kSoundChange);
    PadChooserSide& side = c->sides[s];
    const int32_t cpu = c->count;
    int32_t index = side.choice == cpu && direction > 0 ? 0 : side.choice + direction;
    while (index >= 0 && index < cpu && skipped(c, index, s)) index += direction;
    if (index < 0 || index > cpu) index = cpu;
    show_controller(c, PadChooserSide{side.text, side.left, side.right, index, index});
    // given is the entry whose pad was last assigned to this side, so that pad is released before
    // the new one is claimed.
    if (pad_of(c, side.given) >= 0) FE_SetPadSide(pad_of(c, side.given), kNoSide);
    if (pad_of(c, index) >= 0) FE_SetPadSide(pad_of(c, index), s);
    side.choice = side.given = index;
}

// A negative pad, or a device type outside the name table, reads as "CPU".
const char* PADCHOOSE_ControllerName(int32_t pad) {
    const int32_t type = pad >= 0 ? JOYCFG_DeviceTypeOfSlot(pad) : -1;
    return type >= 0 && type < 9 ? kControllerNames[type] : "CPU";
}
