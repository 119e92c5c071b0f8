#pragma once
// The controller chooser of the match screens: each side's arrows step through the pad slots
// on offer and the computer ("CPU"); a pad given to one side is not offered to the other, and
// on the fielding view without a pointer the mouse is not offered at all.
#include <cstdint>

struct PadChooserSide {
    int32_t text, left, right;  // binding slots
    int32_t choice;             // list index; `count` is the computer
    int32_t given;
};

struct PadChooser {
    int32_t list[4];
    int32_t count;
    PadChooserSide sides[2];  // home, visitors
    bool mouseless;
};

// Reads the list (pad slots 0..3 that are available, or also driven by the remote machine
// when offerRemote), the sides' current pads (a home pad goes to the visitors when
// homeToVisitors), takes every pad 0..4 off its side and gives the chosen ones back.
void PADCHOOSE_Read(PadChooser* chooser, const int32_t home[3], const int32_t visitors[3],
                    bool homeToVisitors, bool offerRemote);
// One arrow: direction 1 or -1 for side 0 (home) or 1.
void PADCHOOSE_Step(PadChooser* chooser, int32_t side, int32_t direction);
// The device name of a pad slot's controller, "CPU" for none (-1).
const char* PADCHOOSE_ControllerName(int32_t pad);
