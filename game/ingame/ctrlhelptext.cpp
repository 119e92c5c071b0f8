/*
 * Holds the help text as constant lists of positioned lines, one for each pairing of device group
 * and play situation, and a table that joins each list to a title and title shape. The drawing
 * code picks a row by device group and a column by page number less one, then walks the list until
 * the line whose x is -1. Every list must therefore finish with END, and rows and columns must
 * stay in step with the group constants and page numbers.
 */
#include "game/ingame/ctrlhelptext.h"

namespace {
// Style and spare bytes are 0, colour has all bits set and x is 20, so a list gives only text and
// height. Text longer than 79 characters would not compile, as the array has 80 bytes including
// the closing zero.
#define LABEL(text, y) \
    HelpLabel { text, 0, {0, 0, 0}, 0xFFFFFFFF, 20, y }
// The stop is the x of -1 alone; the empty text is not tested.
#define END \
    HelpLabel { "", 0, {0, 0, 0}, 0, -1, 0 }

// Page 1 serves a batting side with empty bases, and either side in a contest. Lines start at y 90
// and step by 30.
constexpr HelpLabel kKeyboard1[] = {
    LABEL("1, 2 = Open or Close Stance", 90),
    LABEL("4 + Arrow Keys = Move Batter", 120),
    LABEL("A = Power Swing", 150),
    LABEL("S = Normal Swing", 180),
    LABEL("D = Bunt", 210),
    END,
};
// The two leadoff lines must stay last, since the baserunning menu setting shows just the first
// seven of these nine. A blank row sets them apart, from y 270 to 330.
constexpr HelpLabel kKeyboard2[] = {
    LABEL("1, 2 = Open or Close Stance", 90),
    LABEL("3 = Baserunning Menu", 120),
    LABEL("4 + Arrow Keys = Move Batter", 150),
    LABEL("A = Power Swing", 180),
    LABEL("S = Normal Swing", 210),
    LABEL("D = Bunt", 240),
    LABEL("W + Arrow Keys = Steal", 270),
    LABEL("Arrow key towards next base = Increase leadoff", 330),
    LABEL("Right arrow key = Decrease leadoff for all runners", 360),
    END,
};
// Shown to the batting side in flow states 12 and 19. W with the arrows appears twice because the
// labels give it a second meaning before the windup.
constexpr HelpLabel kKeyboard3[] = {
    LABEL("Arrow Keys = Advance Runner", 90),
    LABEL("A = Slide Head First", 120),
    LABEL("S = Speed Burst", 150),
    LABEL("D = Slide Feet First", 180),
    LABEL("W + Arrow Keys = Return to Base", 210),
    LABEL("W + Arrow Keys = Steal (before windup)", 240),
    LABEL("1 = Advance All Runners", 270),
    LABEL("2 = Return All Runners", 300),
    END,
};
// Shown to the fielding side in states 1 to 5, and on through 8 while the pitch type is 12.
constexpr HelpLabel kKeyboard4[] = {
    LABEL("A, S, D, W = Select Pitch", 90),
    LABEL("Button 3 = Activate Outfield Positioning Menu", 120),
    LABEL("Button 4 = Activate Infield Positioning Menu", 150),
    END,
};
// Replaces page 4 in states 6 to 8 once the pitch type is no longer 12.
constexpr HelpLabel kKeyboard5[] = {
    LABEL("S + Arrow Keys to aim = Pitch in the Strike Zone", 90),
    LABEL("D + Arrow Keys to aim = Pitch out of Strike Zone", 120),
    LABEL("A + Down Arrow Key = Throw a Pitchout", 150),
    LABEL("A + Up, Left, or Right Arrow Key = Pickoff Attempt", 180),
    LABEL("Button 3 = Activate Outfield Positioning Menu", 210),
    LABEL("Button 4 = Activate Infield Positioning Menu", 240),
    END,
};
// The fielding side's page in state 12, when the batting side gets page 3.
constexpr HelpLabel kKeyboard6[] = {
    LABEL("Arrow Keys = Move at normal speed", 90),
    LABEL("A = Jump", 120),
    LABEL("S = Speed Burst (tap repeatedly)", 150),
    LABEL("W = Switch to player nearest ball", 180),
    LABEL("A + Arrow Keys = Dive for the ball", 210),
    LABEL("A + Up Arrow Key = Climb the wall", 240),
    END,
};
// The fielding side's page in state 19, while the batting side still has page 3.
constexpr HelpLabel kKeyboard7[] = {
    LABEL("Arrow Keys = Move at normal speed", 90),
    LABEL("S = Throw to the pitcher/cut-off man", 120),
    LABEL("S + Arrows = Conservative throw to base", 150),
    LABEL("A + Arrows = Aggressive throw to base", 180),
    LABEL("D + Arrows = Run to base with ball", 210),
    END,
};
// A contest shows only the first four lines here, so the bunt line must stay fifth.
constexpr HelpLabel kMouse1[] = {
    LABEL("Right click batter's feet + mouse = Open/Close Stance", 90),
    LABEL("Left click batter's feet + mouse = Move Batter", 120),
    LABEL("Left click = Normal swing", 150),
    LABEL("Right click = Power swing", 180),
    LABEL("Left click on bottom of zone = Bunt", 210),
    END,
};
// The same cut to seven lines applies as on the keyboard page, so the leadoff lines must remain
// eighth and ninth.
constexpr HelpLabel kMouse2[] = {
    LABEL("Right click batter's feet + mouse = Open/Close Stance", 90),
    LABEL("Left click batter's feet + mouse = Move Batter", 120),
    LABEL("Left click = Normal swing", 150),
    LABEL("Right click = Power swing", 180),
    LABEL("Left click on bottom of zone = Bunt", 210),
    LABEL("Left click on runner controls = Open Baserunning Menu", 240),
    LABEL("Left click + Right click on next base = Steal", 270),
    LABEL("Left click on any base = Increase leadoff", 300),
    LABEL("Right click on any base = Decrease all leadoffs", 330),
    END,
};
// One ADV/RET line covers advancing and returning all runners, which the other groups list as two.
constexpr HelpLabel kMouse3[] = {
    LABEL("Left click on next base = Advance Runner", 90),
    LABEL("Left click on the base = Slide Head First", 120),
    LABEL("Right click on the base = Slide Feet First", 150),
    LABEL("Right click on a previous base = Return to Base", 180),
    LABEL("Left click + Right click on the base = Steal (before windup)", 210),
    LABEL("Left click on ADV/RET = Advance/Return All Runners", 240),
    END,
};
constexpr HelpLabel kMouse4[] = {
    LABEL("Left click on pitch = Select Pitch", 90),
    LABEL("Left click on Infield/Outfield = Activate Field Positioning Menus", 120),
    END,
};
// A click's place decides between strike zone and outside, where the other groups use two
// different buttons.
constexpr HelpLabel kMouse5[] = {
    LABEL("Left click in zone = Pitch in the Strike Zone", 90),
    LABEL("Left click out of zone = Pitch out of Strike Zone", 120),
    LABEL("Right click and mouse down = Throw a Pitchout", 150),
    LABEL("Right click and mouse Up, Left, or Right Arrow = Pickoff Attempt", 180),
    LABEL("Left click on Infield/Outfield = Activate Field Positioning Menus", 210),
    END,
};
// Five lines against six in the other groups, as the mouse has no speed burst line.
constexpr HelpLabel kMouse6[] = {
    LABEL("Mouse = Move at normal speed", 90),
    LABEL("Left click = Jump", 120),
    LABEL("Right click = Switch to player nearest ball", 150),
    LABEL("Left click + mouse = Dive for the ball", 180),
    LABEL("Left click + mouse Up = Climb the wall", 210),
    END,
};
constexpr HelpLabel kMouse7[] = {
    LABEL("Mouse = Move at normal speed", 90),
    LABEL("Left click = Throw to the pitcher/cut-off man", 120),
    LABEL("Left click + mouse = Conservative throw to base", 150),
    LABEL("Right click + mouse = Aggressive throw to base", 180),
    LABEL("Mouse = Run to base with ball", 210),
    END,
};
// This group is used only when the joystick's name equals one of the four known names exactly; its
// labels name buttons by letter.
constexpr HelpLabel kNamedPads1[] = {
    LABEL("Y, Z = Open or Close Stance", 90),
    LABEL("R Trig + D-Pad = Move Batter", 120),
    LABEL("A = Power Swing", 150),
    LABEL("B = Normal Swing", 180),
    LABEL("C = Bunt", 210),
    END,
};
constexpr HelpLabel kNamedPads2[] = {
    LABEL("Y, Z = Open or Close Stance", 90),
    LABEL("L Trig = Baserunning Menu", 120),
    LABEL("R Trig + D-Pad = Move Batter", 150),
    LABEL("A = Power Swing", 180),
    LABEL("B = Normal Swing", 210),
    LABEL("C = Bunt", 240),
    LABEL("X + D-Pad = Steal", 270),
    LABEL("D-Pad towards next base = Increase leadoff", 300),
    LABEL("D-Pad towards 1st base = Decrease leadoff for all runners", 330),
    END,
};
constexpr HelpLabel kNamedPads3[] = {
    LABEL("D-Pad = Advance Runner", 90),
    LABEL("A = Slide Head First", 120),
    LABEL("B = Speed Burst", 150),
    LABEL("C = Slide Feet First", 180),
    LABEL("X + D-Pad = Return to Base", 210),
    LABEL("X + D-Pad = Steal (before windup)", 240),
    LABEL("Y = Advance All Runners", 270),
    LABEL("Z = Return All Runners", 300),
    END,
};
// Unlike the keyboard and mouse lists for this page, this one also includes the two zone pitches
// that open page 5.
constexpr HelpLabel kNamedPads4[] = {
    LABEL("A, B, C, X = Select Pitch", 90),
    LABEL("B + D-Pad = Pitch in the Strike Zone", 120),
    LABEL("C + D-Pad = Pitch out of Strike Zone", 150),
    LABEL("L Trig = Activate Outfield Positioning Menu", 180),
    LABEL("R Trig = Activate Infield Positioning Menu", 210),
    END,
};
// Repeats page 4 without the pitch selection line and adds the pitchout and pickoff, both on A.
constexpr HelpLabel kNamedPads5[] = {
    LABEL("B + D-Pad = Pitch in the Strike Zone", 90),
    LABEL("C + D-Pad = Pitch out of Strike Zone", 120),
    LABEL("A + Down D-Pad = Throw a Pitchout", 150),
    LABEL("A + Up, Left, or Right D-Pad = Pickoff Attempt", 180),
    LABEL("L Trig = Activate Outfield Positioning Menu", 210),
    LABEL("R Trig = Activate Infield Positioning Menu", 240),
    END,
};
constexpr HelpLabel kNamedPads6[] = {
    LABEL("D-Pad = Move at normal speed", 90),
    LABEL("A = Jump", 120),
    LABEL("B = Speed Burst (tap repeatedly)", 150),
    LABEL("X = Switch to player nearest ball", 180),
    LABEL("A + D-Pad = Dive for the ball", 210),
    LABEL("A + Up D-Pad = Climb the wall", 240),
    END,
};
constexpr HelpLabel kNamedPads7[] = {
    LABEL("D-Pad = Move at normal speed", 90),
    LABEL("B = Throw to the pitcher/cut-off man", 120),
    LABEL("B + D-Pad = Conservative throw to base", 150),
    LABEL("A + D-Pad = Aggressive throw to base", 180),
    LABEL("C + D-Pad = Run to base with ball", 210),
    END,
};
// The fallback group, for a device that is neither keyboard nor mouse and whose name is missing or
// unknown, so labels use generic button names.
constexpr HelpLabel kJoystick1[] = {
    LABEL("L1, R1 = Open or Close Stance", 90),
    LABEL("R2 + DButton = Move Batter", 120),
    LABEL("Button 1 = Power Swing", 150),
    LABEL("Button 2 = Normal Swing", 180),
    LABEL("Button 3 = Bunt", 210),
    END,
};
// The leadoff pair closes this list too, so the seven-line cut ends it after the steal line at y
// 270.
constexpr HelpLabel kJoystick2[] = {
    LABEL("L1, R1 = Open or Close Stance", 90),
    LABEL("L2 = Baserunning Menu", 120),
    LABEL("R2 + DButton = Move Batter", 150),
    LABEL("Button 1 = Power Swing", 180),
    LABEL("Button 2 = Normal Swing", 210),
    LABEL("Button 3 = Bunt", 240),
    LABEL("Button 4 + DButton = Steal", 270),
    LABEL("DButton towards next base = Increase leadoff", 300),
    LABEL("DButton towards 1st base = Decrease leadoff for all runners", 330),
    END,
};
// Matches the named pad page line for line, with numbered buttons in place of letters.
constexpr HelpLabel kJoystick3[] = {
    LABEL("DButton = Advance Runner", 90),
    LABEL("Button 1 = Slide Head First", 120),
    LABEL("Button 2 = Speed Burst", 150),
    LABEL("Button 3 = Slide Feet First", 180),
    LABEL("Button 4 + DButton = Return to Base", 210),
    LABEL("Button 4 + DButton = Steal (before windup)", 240),
    LABEL("Button 5 = Advance All Runners", 270),
    LABEL("Button 6 = Return All Runners", 300),
    END,
};
constexpr HelpLabel kJoystick4[] = {
    LABEL("Button 1, 2, 3, 4 = Select Pitch", 90),
    LABEL("Button 2 + DButton = Pitch in the Strike Zone", 120),
    LABEL("Button 3 + DButton = Pitch out of Strike Zone", 150),
    LABEL("Button 7 = Activate Outfield Positioning Menu", 180),
    LABEL("Button 8 = Activate Infield Positioning Menu", 210),
    END,
};
constexpr HelpLabel kJoystick5[] = {
    LABEL("Button 2 + DButton = Pitch in the Strike Zone", 90),
    LABEL("Button 3 + DButton = Pitch out of Strike Zone", 120),
    LABEL("Button 1 + Down DButton = Throw a Pitchout", 150),
    LABEL("Button 1 + Up, Left, or Right DButton = Pickoff Attempt", 180),
    LABEL("Button 7 = Activate Outfield Positioning Menu", 210),
    LABEL("Button 8 = Activate Infield Positioning Menu", 240),
    END,
};
constexpr HelpLabel kJoystick6[] = {
    LABEL("Arrows = Move at normal speed", 90),
    LABEL("Button 1 = Jump", 120),
    LABEL("Button 2 = Speed Burst (tap repeatedly)", 150),
    LABEL("Button 4 = Switch to player nearest ball", 180),
    LABEL("Button 1 + DButton = Dive for the ball", 210),
    LABEL("Button 1 + Up DButton = Climb the wall", 240),
    END,
};
constexpr HelpLabel kJoystick7[] = {
    LABEL("Arrows = Move at normal speed", 90),
    LABEL("Button 2 = Throw to the pitcher/cut-off man", 120),
    LABEL("Button 2 + DButton = Conservative throw to base", 150),
    LABEL("Button 1 + DButton = Aggressive throw to base", 180),
    LABEL("Button 3 + DButton = Run to base with ball", 210),
    END,
};

#undef LABEL
#undef END

}  // namespace

// Rows follow the group constants. A named pad on page 4 reads row 2, column 3, giving kNamedPads4
// with shape 466 and BEFORE SELECTION. The shape also sets where the title starts: 466 and 470
// give an offset of 177, 467 gives 172 and 469 gives 164. Titles must fit in 19 characters plus
// the closing zero.
const HelpPage CTRLHELP_Pages[CTRLHELP_GROUPS][CTRLHELP_PAGES] = {
    {
        {kKeyboard1, 469, "NO BASERUNNERS"},
        {kKeyboard2, 469, "WITH BASERUNNERS"},
        {kKeyboard3, 470, "AFTER BALL IS HIT"},
        {kKeyboard4, 466, "BEFORE SELECTION"},
        {kKeyboard5, 466, "AFTER SELECTION"},
        {kKeyboard6, 467, "BEFORE CATCH"},
        {kKeyboard7, 467, "AFTER CATCH"},
    },
    {
        {kMouse1, 469, "NO BASERUNNERS"},
        {kMouse2, 469, "WITH BASERUNNERS"},
        {kMouse3, 470, "AFTER BALL IS HIT"},
        {kMouse4, 466, "BEFORE SELECTION"},
        {kMouse5, 466, "AFTER SELECTION"},
        {kMouse6, 467, "BEFORE CATCH"},
        {kMouse7, 467, "AFTER CATCH"},
    },
    {
        {kNamedPads1, 469, "NO BASERUNNERS"},
        {kNamedPads2, 469, "WITH BASERUNNERS"},
        {kNamedPads3, 470, "AFTER BALL IS HIT"},
        {kNamedPads4, 466, "BEFORE SELECTION"},
        {kNamedPads5, 466, "AFTER SELECTION"},
        {kNamedPads6, 467, "BEFORE CATCH"},
        {kNamedPads7, 467, "AFTER CATCH"},
    },
    {
        {kJoystick1, 469, "NO BASERUNNERS"},
        {kJoystick2, 469, "WITH BASERUNNERS"},
        {kJoystick3, 470, "AFTER BALL IS HIT"},
        {kJoystick4, 466, "BEFORE SELECTION"},
        {kJoystick5, 466, "AFTER SELECTION"},
        {kJoystick6, 467, "BEFORE CATCH"},
        {kJoystick7, 467, "AFTER CATCH"},
    },
};
