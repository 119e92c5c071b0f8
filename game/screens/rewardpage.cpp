// Screen 40: the rewards screen's layout, its drawing and its input.
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/screens/rewardscr.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"

namespace {

// An element's slot is its index here, and the binding table is filled in the same order, so
// slot() gives the matching binding by name.
constexpr const char* kNames[] = {"TEAMGROUP", "TEAMRIGHT",     "TEAMLEFT",     "CITYNAME",     "TEAMNAME",
                                  "TEAMLOGO",  "SHDCITYNAME",   "SHDTEAMNAME",  "REWARDSGROUP", "REWARDGRID",
                                  "VERTSB1",   "AVREWARDGROUP", "AVREWARDGRID", "VERTSB2",      "FORWARD",
                                  "HELPTEXT1", "MODETEXT",      "SHDMODETEXT"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kDark = 0x080808;
constexpr int32_t kColumnWidth = 114, kNameWidth = 190, kAlignLeft = 0;
constexpr int32_t kSeasonText = 513, kPlayoffText = 514, kExhibitionText = 512, kChallengeText = 1300;

FeBinding binding[kSlots + 1];
int32_t lastScreen = 0;
// The scroll value last handled for each list; scrolled() compares against it so that a bar at
// rest does nothing.
int32_t shownBars[2] = {0, 0};

// The index means the same in these three helpers: 0 is the active list, 1 the available one.
RewardList& list_of(int32_t which) { return which == 0 ? REWARDSCR_state.active : REWARDSCR_state.available; }
int32_t grid_of(int32_t which) { return which == 0 ? slot("REWARDGRID") : slot("AVREWARDGRID"); }
int32_t bar_of(int32_t which) { return which == 0 ? slot("VERTSB1") : slot("VERTSB2"); }

// Draws the eleven visible rows from list.top on. Rows past the last entry are written as blanks,
// which clears names left from an earlier list or scroll position.
void draw(int32_t which) {
    const RewardList& list = list_of(which);
    const uint32_t plain = which == 0 ? kWhite : kDark, shadow = which == 0 ? kDark : kWhite;
    for (int32_t row = 0; row < REWARDSCR_ROWS; ++row) {
        const int32_t k = list.top + row;
        const bool filled = k < list.count;
        char name[36] = "     ", fitted[36];
        if (filled) {
            REWARD_GetName(list.ids[k], name);
            FE_FitPlayerName(fitted, name, kNameWidth);
            std::memcpy(name, fitted, sizeof name);
        }
        FE_SetCellText(grid_of(which), row, 0, name);
        // An empty list still has selected at 0, so the filled test keeps a blank row from taking
        // the highlight.
        FE_SetCellTextColour(grid_of(which), row, 0, filled && k == list.selected ? kYellow : plain, shadow);
    }
    FE_Invalidate(grid_of(which));
}

// Call this after a rebuild, when each list's top and selection are 0 and so match the bar
// position and shownBars set here. An empty list still gives its bar a length of 1.
void reset_bars() {
    for (int32_t which = 0; which < 2; ++which) {
        const RewardList& list = list_of(which);
        FE_SetScrollBar(bar_of(which), list.length > 0 ? list.length : 1, 0);
        shownBars[which] = 0;
        draw(which);
    }
}

void show_team() {
    const int32_t team = REWARDSCR_state.team;
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), team);
    FE_SetShapeFrame(slot("TEAMLOGO"), team);
}

// The two statistics flows take precedence over statMode; otherwise 1 gives 513, 2 gives 514 and
// any other value 512.
int32_t mode_text() {
    if (SCREEN_runner.flow == FLOW_STATISTICS || SCREEN_runner.flow == FLOW_STATISTICSAFTERMATCH)
        return kChallengeText;
    const int32_t kind = SETTINGS_Get()->statMode;
    return kind == 1 ? kSeasonText : kind == 2 ? kPlayoffText : kExhibitionText;
}

void style(int32_t which) {
    const int32_t g = grid_of(which);
    FE_ApplyGridStyle(g);
    FE_SetColumnWidth(g, 0, kColumnWidth);
    FE_SetColumnAlign(g, 0, kAlignLeft);
    FE_SetGridTextColour(g, which == 0 ? kWhite : kDark, which == 0 ? kDark : kWhite);
}

void open() {
    lastScreen = SCREEN_GetLastScreen();
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zreward.big", "Rewards.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    style(0);
    style(1);
    // The lists have to be built before show_team() and reset_bars(), which read the team and the
    // entries from REWARDSCR_state.
    REWARDSCR_BuildLists(0);
    show_team();
    FE_SetTextId(slot("MODETEXT"), mode_text());
    FE_SetTextId(slot("SHDMODETEXT"), mode_text());
    reset_bars();
}

void scrolled(int32_t which) {
    const int32_t value = FE_GetValue(bar_of(which));
    // Negative and unchanged values leave here, before any sound or redraw, as this runs on
    // ordinary input passes too.
    if (value < 0 || value == shownBars[which]) return;
    shownBars[which] = value;
    REWARDSCR_Scrolled(&list_of(which), value);
    SFX_Command(kSoundScroll);
    draw(which);
}

void clicked(int32_t which) {
    const int32_t g = grid_of(which);
    int32_t row = 0, column = 0;
    if (!FE_TestPressedFlag(g) || FE_CellAtMouse(g, &row, &column) == 0) return;
    // The grid reports a visible row, so the scroll offset is added: with top 4, row 3 is entry 7.
    // Range checks are left to the click functions.
    const int32_t k = list_of(which).top + row;
    const int32_t sound = which == 0 ? REWARDSCR_ClickActive(k) : REWARDSCR_ClickAvailable(k);
    if (sound != 0) SFX_Command(sound);
    // Both grids are redrawn because a click on an available reward can change the active list.
    draw(0);
    draw(1);
}

bool act(uint32_t code) {
    if (code == kCodeForward || code == kCodeBack) {
        SFX_Command(kSoundWeb);
        SCREEN_GoTo(lastScreen);
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // With just two sides, left and right do the same flip. The early return skips scroll and
    // click handling for the pass in which the lists were replaced.
    if (FE_IsPressedNow(slot("TEAMLEFT")) || FE_IsPressedNow(slot("TEAMRIGHT"))) {
        SFX_Command(kSoundChange);
        REWARDSCR_FlipSide();
        show_team();
        reset_bars();
        return false;
    }
    // Scrolling comes before clicks so that a clicked row is turned into an entry with the updated
    // top.
    scrolled(0);
    scrolled(1);
    clicked(1);
    clicked(0);
    return false;
}

}  // namespace

const char* REWARDSCR_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t REWARDSCR_Screen() {
    open();
    SCREENS_RunLoop(act);
    REWARDSCR_FreeLists();
    return 0;
}
