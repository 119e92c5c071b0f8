/*
 * Draws the baserunning, fielding and pitch menus and, when the mouse is in use, registers their
 * lines as click targets. The two strategy panels appear while a manager's pad holds a strategy
 * button; the pitch menu depends on a human pitching side instead. Each panel measures itself from
 * the shared font metrics, marks its area dirty, draws the box and then its lines, so the fonts
 * must be loaded and sized first. Labels, click values and key strings are parallel tables joined
 * by choice index, so a new or moved choice means changing them together.
 */
#include "game/ingame/hudstrategy.h"

#include <algorithm>
#include <cstdio>

#include "game/ingame/aim.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudmeter.h"
#include "game/ingame/hudpanels.h"
#include "game/ingame/padmap.h"
#include "game/ingame/padnet.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/shell/lang.h"
#include "tolm/pc/screensize.h"

namespace {

constexpr int32_t kMouse = 4;
constexpr uint16_t kOffenseButton = 0x0100;
constexpr uint16_t kGroupButtons[2] = {0x0100, 0x0200};
constexpr int32_t kPitchButtons[2] = {395, 396};
constexpr int32_t kPitchButtonValues[2] = {0x200, 0x100};
constexpr int32_t kOffenseFlags = 0xD;
constexpr int32_t kDefenseFlags = 9;
constexpr int32_t kPitchMenuFlags = 0xB;
constexpr int32_t kAnyDirection = 1024;

constexpr const char* kOffense[HUD_OFFENSE_CHOICES] = {"Aggressive Baserunning", "Normal Baserunning",
                                                       "Cautious Baserunning"};
// Each value is the offense button's bit 0x0100 plus one bit for the choice, in the order of
// kOffense.
constexpr int32_t kOffenseValues[HUD_OFFENSE_CHOICES] = {0x8100, 0x4100, 0x2100};
constexpr const char* kOutfield[HUD_OUTFIELD_CHOICES] = {
    "\x87Outfield Right", "\x89Outfield Out", "\x86Outfield Left", "\x88Outfield In", "  Outfield Normal"};
constexpr const char* kInfield[HUD_INFIELD_CHOICES] = {
    "\x87Infield Right", "\x89Infield Out",     "\x86Infield Left", "\x88Infield In",
    "  Infield Normal",  "  Double Play Depth", "  Guard Lines",    "  Prep for Bunt"};
// Outfield values carry 0x0100 and infield values 0x0200, the group's bit in kGroupButtons; the
// remaining bit names the choice. Both tables use the same bits for the shared choices, such as
// 0x20 for right and 0x4000 for normal.
constexpr int32_t kOutfieldValues[HUD_OUTFIELD_CHOICES] = {0x120, 0x110, 0x180, 0x140, 0x4100};
constexpr int32_t kInfieldValues[HUD_INFIELD_CHOICES] = {0x220,  0x210,  0x280,  0x240,
                                                         0x4200, 0x1200, 0x8200, 0x2200};
// The first four labels of both groups begin with their own key glyph; HUD_DefenseLine takes the
// keys of later choices from defenseKeys.
constexpr int32_t kArrowChoices = 4;

MatchState& M() { return MATCH_state; }
float xs() { return HUD_Metrics.xScale; }

// Controller families that share their keys.
enum Family { KEYBOARD, PAD_A, PAD_B, PAD_C, MOUSE, PAD_D };
// The result also picks the row of kKeys in HUD_PitchKey, so the enum and those rows must keep the
// same order. Device 0 and unlisted types count as the keyboard.
Family family(int32_t device) {
    switch (device) {
    case 1:
    case 5:
    case 7:
    case 8: return PAD_A;
    case 2: return PAD_B;
    case 3: return PAD_C;
    case 4: return MOUSE;
    case 6: return PAD_D;
    default: return KEYBOARD;
    }
}

// One key byte per offense choice, in table order. A key goes with the same choice bit here and in
// defenseKeys: S stands for 0x4000 in both.
const char* offenseKeys(int32_t device) {
    switch (family(device)) {
    case PAD_A: return "\x97\x92\x93";
    case PAD_B: return "\x90\x98\x99";
    case PAD_D: return "\x90\x91\x98";
    // Null tells the line builders to leave out the key, as the line itself is the click target.
    case MOUSE: return nullptr;
    default: return "ASD";
    }
}

// The normal choice's key, then the infield's other three.
const char* defenseKeys(int32_t device) {
    switch (family(device)) {
    case PAD_A: return "\x92\x95\x97\x93";
    case PAD_B: return "\x98\x91\x90\x99";
    case PAD_D: return "\x91\x99\x90\x98";
    case MOUSE: return nullptr;
    default: return "SWAD";
    }
}

// Role 0 is the offense and 1 the defense. A stored slot of HUD_NO_MANAGER or more gives null, so
// callers must test the result.
const PadSlot* managerPad(int32_t role) {
    const uint8_t slot = M().cpuManager[role];
    return slot < HUD_NO_MANAGER ? &M().pads[slot] : nullptr;
}

// An actor's pad number counts from 1, so pad 1 reads pads[0]. Without an actor or a valid pad the
// result is 0, which family treats as the keyboard.
int32_t deviceOf(uint32_t handle) {
    const PlayerActor* a = MATCH_Actor(M(), handle);
    return a != nullptr && a->pad >= 1 && a->pad <= MATCH_PADS ? M().pads[a->pad - 1].deviceType : 0;
}

void drawChoice(const char* text, int32_t value, int32_t cx, int32_t y, bool byMouse, uint32_t highlight,
                int32_t flags) {
    uint32_t colour = HUD_WHITE;
    if (byMouse) {
        const int32_t w = HUD_TextWidth(text);
        // The target has the text's measured width and the same cx - w / 2 start that centred
        // drawing uses, so it covers exactly the line seen.
        const int32_t spot =
            AIM_AddHotspot(value, kAnyDirection, cx - w / 2, y, w, HUD_Metrics.lineHeight, 1, flags);
        if (AIM_HotspotUnderCursor(spot)) colour = highlight;
    }
    HUD_SetTextColour(colour);
    HUD_DrawTextCentred(text, cx, y);
}

// Both targets span the whole screen and so overlap the choice lines; they differ only in the
// argument 1 or 2. The panels add them after their choices.
void addDismissTargets() {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    AIM_AddHotspot(HUD_DISMISS_VALUE, kAnyDirection, 0, 0, s.width, s.height, 1, 1);
    AIM_AddHotspot(HUD_DISMISS_VALUE, kAnyDirection, 0, 0, s.width, s.height, 2, 1);
}

}  // namespace

void HUD_OffenseLine(int32_t choice, int32_t device, char out[HUD_STRATEGY_LINE]) {
    const char* keys = offenseKeys(device);
    const char* text = kOffense[std::clamp(choice, 0, HUD_OFFENSE_CHOICES - 1)];
    // Choice 0 on the keyboard gives "A Aggressive Baserunning"; for the mouse it is the label
    // alone.
    if (keys == nullptr)
        std::snprintf(out, HUD_STRATEGY_LINE, "%s", text);
    else
        std::snprintf(out, HUD_STRATEGY_LINE, "%c %s", keys[std::clamp(choice, 0, 2)], text);
}

void HUD_DefenseLine(int32_t group, int32_t choice, int32_t device, char out[HUD_STRATEGY_LINE]) {
    const bool infield = group == HUD_GROUP_INFIELD;
    const int32_t count = infield ? HUD_INFIELD_CHOICES : HUD_OUTFIELD_CHOICES;
    // The clamp uses the group's own count, so choice 7 is the last infield line but becomes 4,
    // the normal one, for the outfield.
    choice = std::clamp(choice, 0, count - 1);
    const char* text = infield ? kInfield[choice] : kOutfield[choice];
    const char* keys = defenseKeys(device);
    if (choice < kArrowChoices) {
        // The arrow is the key; the mouse has none.
        std::snprintf(out, HUD_STRATEGY_LINE, "%s", keys == nullptr ? text + 1 : text);
        return;
    }
    // These labels bring their own two leading spaces. Infield choice 5 on the keyboard takes
    // keys[1] and gives "W  Double Play Depth".
    if (keys == nullptr)
        std::snprintf(out, HUD_STRATEGY_LINE, "%s", text);
    else
        std::snprintf(out, HUD_STRATEGY_LINE, "%c%s", keys[choice - kArrowChoices], text);
}

int32_t HUD_OffenseClickValue(int32_t choice) {
    return kOffenseValues[std::clamp(choice, 0, HUD_OFFENSE_CHOICES - 1)];
}

int32_t HUD_DefenseClickValue(int32_t group, int32_t choice) {
    return group == HUD_GROUP_INFIELD ? kInfieldValues[std::clamp(choice, 0, HUD_INFIELD_CHOICES - 1)]
                                      : kOutfieldValues[std::clamp(choice, 0, HUD_OUTFIELD_CHOICES - 1)];
}

int32_t HUD_DefenseGroup() {
    const PadSlot* pad = managerPad(1);
    if (pad == nullptr) return HUD_GROUP_NONE;
    // The loop index is returned as the group, so kGroupButtons must follow the enum order. With
    // both buttons held the outfield wins.
    for (int32_t g = 0; g < 2; ++g)
        if (pad->held & kGroupButtons[g]) return g;
    return HUD_GROUP_NONE;
}

const char* HUD_PitchKey(int32_t position, int32_t device) {
    static constexpr const char* kKeys[6][4] = {
        {"S", "D", "A", "W"},
        {"\x92", "\x93", "\x97", "\x95"},
        {"\x98", "\x99", "\x90", "\x91"},
        {"\x89\x90", "\x86 \x90", "\x88\x90", "\x87\x90"},
        {"S", "D", "A", "W"},
        {"\x91", "\x98", "\x90", "\x99"},
    };
    // Positions count from 1 and are clamped, so 0 reads the first key. Position 2 on device 2
    // uses row PAD_B, column 1.
    return kKeys[family(device)][std::clamp(position, 1, 4) - 1];
}

// Four is the size of the pitch array in HUD_DrawPitchMenu, so its loop stays inside the array.
// With 0 the loop never runs and its division by the column count is never reached.
int32_t HUD_PitchMenuColumns(int32_t usable) { return std::clamp(usable, 0, 4); }

void HUD_DrawOffenseStrategy() {
    const PadSlot* pad = managerPad(0);
    if (pad == nullptr || !(pad->held & kOffenseButton)) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t n = HUD_OFFENSE_CHOICES, l = HUD_Metrics.lineHeight, p = HUD_Padding();
    const int32_t batterDevice = deviceOf(M().batter);
    const int32_t w =
        HUD_TextWidth("   Aggressive Baserunning   ") + (batterDevice != kMouse ? HUD_TextWidth("W") : 0);
    // With a line height of 16 and padding 5, three lines make 58 pixels; on a 480-line screen the
    // box starts at 240 - 29 = 211.
    const int32_t h = n * l + 2 * p, top = s.height / 2 - h / 2;
    // The dirty area reaches 2 pixels past the box at the sides and 1 above and below.
    HUD_MarkDirtyRect(static_cast<int32_t>(5.0f * xs() - 2.0f), top - 1, w + 4, h + 2);
    HUD_DrawBox(HUD_ScaleX(5.0f), top, w, h, 1);
    const int32_t cx = static_cast<int32_t>(5.0f * xs() + static_cast<float>(w / 2));
    const bool byMouse = AIM_BattingMenusByMouse();
    char line[HUD_STRATEGY_LINE];
    for (int32_t i = 0; i < n; ++i) {
        HUD_OffenseLine(i, pad->deviceType, line);
        drawChoice(line, kOffenseValues[i], cx, top + p + i * l, byMouse, HUD_GOLD, kOffenseFlags);
    }
    if (byMouse) addDismissTargets();
}

void HUD_DrawDefenseStrategy() {
    const PadSlot* pad = managerPad(1);
    const int32_t group = HUD_DefenseGroup();
    if (pad == nullptr || group == HUD_GROUP_NONE) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t n = group == HUD_GROUP_INFIELD ? HUD_INFIELD_CHOICES : HUD_OUTFIELD_CHOICES;
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding();
    const int32_t w = HUD_TextWidth("      Double Play Depth") + 10, h = n * l + 2 * p;
    // Taking off a third of the height, not half, makes longer lists grow further down than up.
    // With line height 16, padding 5 and 480 lines, the outfield box starts at 207 and the infield
    // box at 191.
    const int32_t y = s.height / 2 - h / 3 - l / 2 + 5;
    // The box is anchored to the right edge with a gap of 5 scaled units: at 640 wide and w = 180,
    // x is 455.
    const int32_t x = static_cast<int32_t>(static_cast<float>(s.width) - 5.0f * xs() - static_cast<float>(w));
    HUD_MarkDirtyRect(
        static_cast<int32_t>(static_cast<float>(s.width) - 5.0f * xs() - static_cast<float>(w) - 2.0f), y - 1,
        w + 4, h + 2);
    HUD_DrawBox(x, y, w, h, 1);
    const bool byMouse = AIM_FieldingMenusByMouse();
    char line[HUD_STRATEGY_LINE];
    for (int32_t i = 0; i < n; ++i) {
        HUD_DefenseLine(group, i, pad->deviceType, line);
        drawChoice(line, HUD_DefenseClickValue(group, i), x + w / 2, y + p + i * l, byMouse, HUD_PALE_YELLOW,
                   kDefenseFlags);
    }
    if (byMouse) addDismissTargets();
}

void HUD_DrawPitchMenu() {
    const MatchState& m = M();
    const PlayerActor* pitcher = MATCH_Actor(MATCH_state, m.pitcher);
    if (!HUD_PitchingSideHuman() || pitcher == nullptr) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding();
    // The width comes from the pitcher line's sample text, so the two panels line up.
    const int32_t w = HUD_TextWidth(HUD_PitcherLineSample()), left = s.width / 2 - w / 2;
    const bool lineShown = HUD_PitcherLineFlag() != 0;
    // With the pitcher's line shown the menu starts one bar height lower; otherwise it takes the
    // line's own place at 8 units.
    const int32_t top =
        lineShown ? static_cast<int32_t>(8.0f * HUD_Metrics.yScale + static_cast<float>(HUD_BarHeight()))
                  : HUD_ScaleY(8.0f);
    // Set on the rubber and still waiting for the pitch to be chosen.
    const bool special = (pitcher->action & PITCH_ACTION_SET) != 0 && m.pitchType == PITCH_NONE;
    const bool keys = (pitcher->pad != 0 || special) && PAD_PitcherNotRemote();
    // The three rows hold the pitch names, their keys and the two strategy buttons; without keys
    // only the names remain.
    const int32_t h = (keys ? 3 : 1) * l + 2 * p;
    HUD_MarkDirtyRect(left, top, w, h);
    // The translucent flag is shared by the whole HUD, so the old value is put back straight after
    // the fill.
    const int32_t before = HUD_SetTranslucent(1);
    HUD_FillRect(left, top, w, h, HUD_ApplyTranslucency(HUD_BLACK));
    HUD_SetTranslucent(before);
    HUD_DrawFrame(left, top, w, h, lineShown ? 0 : 1);

    int32_t pitches[4];
    const int32_t n = HUD_PitchMenuColumns(PITCH_ListUsablePitches(pitches));
    const bool byMouse = AIM_PitchMenuByMouse();
    const int32_t device = deviceOf(m.pitcher);
    const int32_t y = top + p;
    for (int32_t i = 0; i < n; ++i) {
        // Each name is centred in an equal column: w = 300 with four pitches gives columns of 75
        // and centres at left + 37, 112, 187 and 262.
        const int32_t column = w / n, cx = left + i * column + column / 2;
        const char* name = PITCH_Labels[pitches[i] & 7];
        uint32_t colour = HUD_WHITE;
        if (byMouse) {
            const int32_t tw = HUD_TextWidth(name);
            const int32_t spot = AIM_AddHotspot(PAD_PitchButtonMask(i), kAnyDirection, cx - tw / 2, y, tw, l,
                                                1, kDefenseFlags);
            if (AIM_HotspotUnderCursor(spot)) colour = HUD_PALE_YELLOW;
        }
        // The exact form keeps pale yellow in hardware mode, where HUD_SetTextColour would turn it
        // into HUD_GOLD.
        HUD_SetTextColourExact(colour);
        HUD_DrawTextCentredShadowed(name, cx, y);
        if (keys && !AIM_OnFieldingSide()) {
            HUD_SetTextColourExact(HUD_WHITE);
            // HUD_PitchKey counts positions from 1, while PAD_PitchButtonMask above takes the
            // index from 0.
            HUD_DrawTextCentredShadowed(HUD_PitchKey(i + 1, device), cx, y + l);
        }
    }
    if (!keys) return;
    const bool clickable = AIM_FieldingMenusByMouse();
    if (!clickable && !AIM_FieldingOutsideContest()) return;
    for (int32_t k = 0; k < 2; ++k) {
        // A text number beyond the table gives an empty label instead of a read past its end.
        const char* text = kPitchButtons[k] < LANG_GAME_TEXTS ? LANG_GameTexts[kPitchButtons[k]] : "";
        // The centres lie at one and three quarters of the width. The left button sends 0x200, the
        // infield's bit in kGroupButtons, and the right one 0x100, the outfield's.
        drawChoice(text, kPitchButtonValues[k], left + (2 * k + 1) * w / 4, y + 2 * l, clickable,
                   HUD_PALE_YELLOW, kPitchMenuFlags);
    }
}
