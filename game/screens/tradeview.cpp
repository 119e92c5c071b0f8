/*
 * Supplies the shared pieces of a screen that loads the trades.fel layout: the club chooser
 * overlay, roster lists and grids, overlays and the network tick. A chooser is bound to its
 * buttons once the layout is loaded, opened on a club, and then polled through chooser_input until
 * it returns a club or closes. Elements are looked up by name in the current layout root at each
 * use, except the chooser's buttons, whose pointers are kept in the Chooser. Modal state is
 * global: opening an overlay moves the input layer and clips the mouse, so each opening needs a
 * matching close.
 */
#include "game/screens/tradeview.h"

#include <cstdio>
#include <initializer_list>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/league/league.h"
#include "game/league/matchsetup.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "game/screens/draftrules.h"
#include "game/shell/lang.h"
#include "tolm/pc/inittmr.h"

namespace tradeview {

// Maps a chooser position to a club number. It must stay a permutation of 0 to 29: a club left out
// could not be picked, and chooser_index would report it as position 0.
const int32_t kChooserClubs[kClubs] = {0,  14, 25, 9,  10, 19, 4,  20, 5,  15, 6, 26, 21, 7, 16,
                                       22, 8,  27, 28, 11, 1,  29, 23, 17, 18, 2, 24, 12, 3, 13};

namespace {

constexpr int32_t kPositionTexts = 93, kChooserTextBase = 8;
constexpr int32_t kPositionWidth = 25, kRatingWidth = 25, kFittedName = 135;
constexpr int32_t kSeasonText = 513, kPlayoffText = 514, kExhibitionText = 512;

// An id outside the table gives an empty string, so callers can pass computed ids without checking
// them.
const char* text(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }

bool flow_is(int32_t flow) { return SCREEN_runner.flow == flow; }

}  // namespace

// An unknown club falls back to position 0, which is also the genuine answer for club 0, so the
// result cannot serve as a validity test.
int32_t chooser_index(int32_t club) {
    for (int32_t i = 0; i < kClubs; ++i)
        if (kChooserClubs[i] == club) return i;
    return 0;
}

// Picks the scroll position that brings the club's button into view. Club 16 is at index 14, so
// the list starts at 6 and the club lands on the ninth button; club 1 is at index 20, so the start
// is held at 14 and it lands on the seventh.
int32_t chooser_start(int32_t club) {
    const int32_t index = chooser_index(club);
    if (index >= 20) return 14;
    return index >= 14 ? index - 8 : 0;
}

namespace {

constexpr int32_t kChooserSettle = 6, kChooseWait = 30;

// Redraws the buttons from c.top. Positions past the last club are hidden, and c.disabled is asked
// again on every redraw, so the faces follow the current rules after each scroll.
void fill_chooser(Chooser& c) {
    for (int32_t i = 0; i < kChooserButtons; ++i) {
        const int32_t entry = c.top + i;
        if (entry >= kClubs) {
            FEELEM_Hide(c.buttons[i]);
            continue;
        }
        const int32_t club = kChooserClubs[entry];
        FEELEM_Show(c.buttons[i]);
        FEELEM_SetText(c.buttons[i], text(club + kChooserTextBase));
        FEELEM_ShowButtonFace(c.buttons[i], c.disabled(club) ? kFaceDisabled : kFaceNormal);
    }
}

// Undoes open_overlay as close_overlay does, but lets the caller choose the sound, so cancelling
// and choosing can be told apart by ear.
void chooser_close(Chooser& c, int32_t sound) {
    FEELEM_Hide(named(c.overlay));
    FE_ResetInputLayer();
    FE_UnclipMouse();
    SFX_Command(sound);
    c.open = 0;
}

}  // namespace

// Button names are the prefix plus a number from 1, while the array counts from 0. A button that
// isn't found stays null, and chooser_input skips it.
void chooser_bind(Chooser& c) {
    FeElement* panel = named(c.overlay);
    for (int32_t i = 0; i < kChooserButtons; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "%s%i", c.prefix, i + 1);
        c.buttons[i] = panel != nullptr ? FELAYOUT_FindByName(panel, name) : nullptr;
    }
    c.open = 0;
}

void chooser_open(Chooser& c, int32_t club) {
    c.open = 1;
    c.top = chooser_start(club);
    c.frames = 0;
    open_overlay(c.overlay);
    FE_SetScrollBarByName(c.bar, kChooserPositions, c.top);
    fill_chooser(c);
}

// Scroll events that arrive while the chooser is closed are dropped. The bar's state is capped at
// the last position before it becomes the new top.
void chooser_scrolled(Chooser& c, FeElement* bar) {
    if (c.open == 0) return;
    c.top = bar->state < kChooserPositions ? bar->state : kChooserPositions - 1;
    SFX_Command(kSoundScroll);
    fill_chooser(c);
}

// Call once per frame while the chooser is open. A result of -1 means no club was chosen, whether
// the chooser is still open or was just cancelled; c.open tells the two apart.
int32_t chooser_input(Chooser& c) {
    ++c.frames;
    if (FEELEM_WasPressedByName(FELAYOUT_Root(), c.close) != 0) {
        chooser_close(c, kSoundRefused);
        return -1;
    }
    // Club presses are ignored for the first six calls after opening and count from the seventh.
    // The close button is tested above this, so cancelling works at once.
    if (c.frames <= kChooserSettle) return -1;
    for (int32_t i = 0; i < kChooserButtons; ++i) {
        const int32_t entry = c.top + i;
        if (c.buttons[i] == nullptr || entry >= kClubs || FEELEM_WasPressed(c.buttons[i]) == 0) continue;
        // A disabled club swallows the press and leaves the chooser open.
        if (FEELEM_GetButtonFace(c.buttons[i]) == kFaceDisabled) return -1;
        chooser_close(c, kSoundButton);
        // A moment for the choice to be seen; only while a timer runs.
        if (TIMERHZ.load() != 0) TIMER_wait(kChooseWait);
        return kChooserClubs[entry];
    }
    return -1;
}

// Lists roster slots from 0 up, so here the list index equals the slot. The count stops at 75 to
// stay within the list's arrays.
void build_club_list(ClubList* list, int32_t club) {
    list->count = 0;
    const int32_t filled = TEAM_GetRosterCount(club);
    for (int32_t slot = 0; slot < filled && list->count < 75; ++slot) {
        list->team[list->count] = club;
        list->slot[list->count] = slot;
        ++list->count;
    }
}

// The binding array needs room for count + 1 entries, because a null entry is written after the
// last name to end it.
void load_layout(FeBinding* binding, const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i) binding[i] = {names[i], nullptr};
    binding[count] = {nullptr, nullptr};
    SCREEN_Load(binding, "ztrade.big", "trades.fel");
    SCREEN_Start();
}

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }

namespace {
int32_t row_under_mouse(FeElement* grid) {
    int32_t row = -1, column = -1;
    if (grid == nullptr || FEELEM_CellAtMouse(grid, &row, &column) == 0) return -1;
    // Grid rows include the header, while callers count players from 0. With one header row, cell
    // row 3 becomes 2, and a hit on the header becomes -1.
    row -= grid->headerRows;
    return row >= 0 ? row : -1;
}
}  // namespace

int32_t clicked_row(const char* name) {
    FeElement* grid = named(name);
    if (grid == nullptr || !FEELEM_IsVisible(grid) || !FEELEM_WasPressed(grid)) return -1;
    return row_under_mouse(grid);
}

// Unlike clicked_row, this tests whether the grid is being held rather than whether it was
// pressed.
int32_t held_row(const char* name) {
    FeElement* grid = named(name);
    if (grid == nullptr || !FEELEM_IsVisible(grid) || FEELEM_HeldOn(grid) == 0) return -1;
    return row_under_mouse(grid);
}

// A negative team or slot, such as the -1 of an empty offer, blanks the row instead of reaching
// the roster lookups.
void fill_row(FeElement* grid, int32_t row, int32_t team, int32_t slot, uint32_t colour) {
    if (team < 0 || slot < 0) {
        fill_empty_row(grid, row);
        return;
    }
    char full[32] = "", name[40] = "", rating[16] = "";
    TEAM_GetPlayerName(team, slot, full);
    FE_FitPlayerName(name, full, kFittedName);
    std::snprintf(rating, sizeof rating, "%i", PLAYER_GetOverallRating(team, slot));
    FEELEM_SetCellText(grid, row, 0, text(kPositionTexts + DRAFT_PlayerPosition(team, slot)));
    FEELEM_SetCellText(grid, row, 1, name);
    FEELEM_SetCellText(grid, row, 2, rating);
    FEELEM_SetRowTextColour(grid, row, colour, kShadow);
}

void fill_empty_row(FeElement* grid, int32_t row) {
    for (int32_t column = 0; column < 3; ++column) FEELEM_SetCellText(grid, row, column, "");
}

void setup_grids() {
    struct Grid {
        const char* name;
        int32_t nameWidth;
        uint32_t colour;
    };
    static constexpr Grid kGrids[] = {{"TEAMGRID", kRosterName, kWhite},
                                      {"POOLGRID", kRosterName, kWhite},
                                      {"TEAMBLOCK", kOfferName, kYellow},
                                      {"POOLBLOCK", kOfferName, kYellow}};
    for (const Grid& g : kGrids) {
        FeElement* grid = named(g.name);
        FEELEM_Show(grid);
        FEELEM_SetColumnWidth(grid, 0, kPositionWidth);
        FEELEM_SetColumnWidth(grid, 1, g.nameWidth);
        FEELEM_SetColumnWidth(grid, 2, kRatingWidth);
        FEELEM_SetGridTextColour(grid, g.colour, kShadow);
    }
}

void set_bank_elements(bool shown) {
    for (const char* name :
         {"BANK0PTSTXT", "BANK1PTSTXT", "BANK0BAR", "BANK1BAR", "BANK0LABEL", "BANK1LABEL"}) {
        if (shown)
            FEELEM_Show(named(name));
        else
            FEELEM_Hide(named(name));
    }
}

// A resumed season counts as the season here, whereas in_first_playoff_flow accepts FLOW_PLAYOFFS
// alone and leaves out FLOW_SEASONEND.
bool in_season_flow() { return flow_is(FLOW_SEASON) || flow_is(FLOW_SEASONRESUMED); }
bool in_first_playoff_flow() { return flow_is(FLOW_PLAYOFFS); }

int32_t mode_text() {
    if (flow_is(FLOW_SEASON)) return kSeasonText;
    if (flow_is(FLOW_PLAYOFFS) || flow_is(FLOW_SEASONEND)) return kPlayoffText;
    return kExhibitionText;
}

void open_overlay(const char* name) {
    FeElement* overlay = named(name);
    FEELEM_Show(overlay);
    FEELEM_SetInputLayer(overlay);
    FEELEM_ClipMouseToElement(overlay);
}

void close_overlay(const char* name) {
    FEELEM_Hide(named(name));
    FE_ResetInputLayer();
    FE_UnclipMouse();
    SFX_Command(kSoundButton);
}

void show_text_id(const char* element, int32_t id) { FEELEM_SetText(named(element), text(id)); }

void open_chat(const ChatSlots& s) {
    CHAT_OpenWindow(s.window, s.firstLine, s.firstName, s.input, s.title, s.scrollBar, kChatLines, kChatInput,
                    s.lostOverlay, s.lostButton, s.lostTitle, s.chatButton, s.buttonGroup);
}

// Returns true only when the link was lost and the screen has already been switched, so the caller
// should stop its own work then. Outside a network game it does nothing and returns false.
bool service_network(uint32_t code, const char* const* hidden, int32_t count) {
    if (SETTINGS_Get()->netGame == 0) return false;
    SETUP_SendSetup();
    SETUP_PollExchange();
    if (CHAT_CheckLinkLost() != 0) {
        ONLINE_ExitIfLobbyMatch();
        SCREEN_GoTo(SCREEN_NETSETUP);
        return true;
    }
    if (code == kCodeChat) CHAT_ToggleInput();
    const bool chatting = CHAT_IsInputActive() != 0;
    // The listed elements give way to the chat input and are shown again on every call without it,
    // so hiding one of them elsewhere lasts only until the next call.
    for (int32_t k = 0; k < count; ++k) {
        if (chatting)
            FEELEM_Hide(named(hidden[k]));
        else
            FEELEM_Show(named(hidden[k]));
    }
    return false;
}

// The host plays side 0 and the other machine side 1, so each end gets its own club from the same
// setup.
int32_t network_club() { return FE_GetSideTeam(PAD_IsNetHost() != 0 ? 0 : 1); }

}  // namespace tradeview
