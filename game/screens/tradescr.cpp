/*
 * Runs the trade screen, where two clubs' rosters stand side by side and up to three players a
 * side are offered. open() clears the state, picks the clubs and builds their lists; act() then
 * handles the input of each pass. Offers are kept as roster slots in TRADE_screen, so a club
 * change or a finished trade must clear them and rebuild the list before redrawing. Refusals,
 * prices and questions set a state value and open the matching overlay, which holds back the grids
 * until it is answered. Going forward after the awards screen sets up a new season instead of
 * going back.
 */
#include "game/screens/tradescr.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/screens/pcard.h"
#include "game/screens/playoff.h"
#include "game/screens/rosters.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonhub.h"
#include "game/screens/teamselect.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

TradeScreenState TRADE_screen;

using namespace tradeview;

namespace {

// The index of a name is its slot number, used by the binding, slot() and TRADE_SlotName alike, so
// an entry moved or inserted shifts the slots after it.
constexpr const char* kNames[] = {
    "SIGNBUTTON",
    "TRADEBUTTON",
    "SIGNBUTTON",
    "SIGNBUTTON",
    "HELPTEXT1",
    "TEAMGRID",
    "POOLGRID",
    "TEAMBLOCK",
    "POOLBLOCK",
    "LTCITYNAME",
    "LTTEAMNAME",
    "LTSHDCITYNAME",
    "LTSHDTEAMNAME",
    "RTCITYNAME",
    "RTTEAMNAME",
    "RTSHDCITYNAME",
    "RTSHDTEAMNAME",
    "OV1",
    "TX1",
    "TX2",
    "OV3",
    "OV2",
    "OV4",
    "OV5",
    "OK",
    "YES",
    "NO",
    "YESBUTT",
    "NOBUTT",
    "OKBUTT",
    "OKBUTTON",
    "TEAMTOPAY",
    "COST",
    "COST",
    "COST",
    "COST",
    "COST",
    "COST",
    "COST",
    "TEAM1GROUP",
    "LEFTROSTERGROUP",
    "TEAM2GROUP",
    "RGHTROSTERGROUP",
    "POOLBAR",
    "TEAMBAR",
    "BANK0PTSTXT",
    "BANK1PTSTXT",
    "BANK0BAR",
    "BANK1BAR",
    "BANK0LABEL",
    "BANK1LABEL",
    "LTTEAMRIGHT",
    "RTTEAMRIGHT",
    "LTTEAMLEFT",
    "RTTEAMLEFT",
    "LEFTROSTERGROUP",
    "RGHTROSTERGROUP",
    "BUTTONGROUP",
    "MODETEXT",
    "SHDMODETEXT",
    "TEAMOVERLEFT",
    "ATEAMNAME1",
    "ATEAMNAME2",
    "ATEAMNAME3",
    "ATEAMNAME4",
    "ATEAMNAME5",
    "ATEAMNAME6",
    "ATEAMNAME7",
    "ATEAMNAME8",
    "ATEAMNAME9",
    "ATEAMNAME10",
    "ATEAMNAME11",
    "ATEAMNAME12",
    "ATEAMNAME13",
    "ATEAMNAME14",
    "ATEAMNAME15",
    "ATEAMNAME16",
    "SCROLLBARAWAY",
    "XBUTTONOV1",
    "TEAMOVERRIGHT",
    "HTEAMNAME1",
    "HTEAMNAME2",
    "HTEAMNAME3",
    "HTEAMNAME4",
    "HTEAMNAME5",
    "HTEAMNAME6",
    "HTEAMNAME7",
    "HTEAMNAME8",
    "HTEAMNAME9",
    "HTEAMNAME10",
    "HTEAMNAME11",
    "HTEAMNAME12",
    "HTEAMNAME13",
    "HTEAMNAME14",
    "HTEAMNAME15",
    "HTEAMNAME16",
    "SCROLLBARHOME",
    "XBUTTONOV2",
    "OVCOMERR",
    "OVCOMERROK",
    "OVCOMERRTITLE",
    "CHATGRP",
    "CHATTEXT",
    "CHATRECORD1",
    "CHATRECORD2",
    "CHATRECORD3",
    "CHATRECORD4",
    "CHATSCROLLBAR",
    "CHATBTNGRP",
    "CHATBUTTON",
    "INITIALTEXT",
    "INITIALRECORD1",
    "INITIALRECORD2",
    "INITIALRECORD3",
    "INITIALRECORD4",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr ScreenNavButton kNavigation[] = {{"DONE", SCREEN_MAINMENU}, {nullptr, 0}};

constexpr int32_t kNoClub = -1, kAwardsClub = 11, kFallbackClub = 25;
constexpr const char* kGrids[2] = {"TEAMGRID", "POOLGRID"};
constexpr const char* kBlocks[2] = {"TEAMBLOCK", "POOLBLOCK"};
constexpr const char* kBars[2] = {"TEAMBAR", "POOLBAR"};
constexpr const char* kArrows[2][2] = {{"LTTEAMLEFT", "LTTEAMRIGHT"}, {"RTTEAMLEFT", "RTTEAMRIGHT"}};
constexpr const char* kChatCovers[] = {"LEFTROSTERGROUP", "RGHTROSTERGROUP", "BUTTONGROUP"};

FeBinding binding[kSlots + 1];

TradeScreenState& st() { return TRADE_screen; }
TradeScreenSide& side_of(int32_t side) { return TRADE_screen.sides[side]; }
bool budgets_on() { return SETTINGS_Get()->seasonSetup288 != 0; }
bool pressed(const char* name) { return FEELEM_WasPressedByName(FELAYOUT_Root(), name) != 0; }
bool enabled(const char* name) { return FEELEM_GetButtonFace(named(name)) != kFaceDisabled; }
const char* text(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }

int32_t offered_count(const TradeScreenSide& s) {
    int32_t n = 0;
    for (int32_t slotIndex : s.offered) n += slotIndex >= 0;
    return n;
}

void clear_offers(TradeScreenSide& s) {
    for (int32_t& slotIndex : s.offered) slotIndex = -1;
}

// Closes the gap so that filled places stay in front: {4, 9, 2} without place 0 becomes {9, 2,
// -1}. The trade rules read a side with -1 in its first place as offering nobody.
void remove_offer(TradeScreenSide& s, int32_t place) {
    for (int32_t k = place; k < 2; ++k) s.offered[k] = s.offered[k + 1];
    s.offered[2] = -1;
}

bool is_offered(const TradeScreenSide& s, int32_t slotIndex) {
    for (int32_t o : s.offered)
        if (o >= 0 && o == slotIndex) return true;
    return false;
}

int32_t next_club(int32_t club) { return club >= kClubs - 1 ? 0 : club + 1; }

// ---- opening ----------------------------------------------------------------------------------

int32_t first_user_club() {
    const uint8_t* r = LEAGUE_GetSeasonRecord();
    // The signed cast turns the filler 0xFF into -1, so a season without user clubs answers
    // kNoClub.
    const int8_t first = static_cast<int8_t>(r[SEASON_USER_TEAMS]);
    return first >= 0 && first < kClubs ? first : kNoClub;
}

int32_t human_side_club() {
    const int32_t side0 = FE_GetSideTeam(0), side1 = FE_GetSideTeam(1);
    // A side number of kClubs or more has no place among the screen's clubs, so a fixed one stands
    // in, a different one for each side.
    if (FE_HumanSide() == 1) return side1 < kClubs ? side1 : kAwardsClub;
    return side0 < kClubs ? side0 : kFallbackClub;
}

int32_t playoff_human_club() {
    const int32_t human = FE_PlayoffHumanTeam();
    if (human >= 0 && human < kClubs) return human;
    // Without a human club in the playoffs the first seed is shown.
    return PLAYOFF_State(PLAYOFF_Record())->seeds[0];
}

int32_t opening_right_club() {
    if (st().lastScreen == SCREEN_AWARDS) return kAwardsClub;
    if (in_season_flow()) {
        const int32_t user = first_user_club();
        return user >= 0 ? user : kAwardsClub;
    }
    if (in_first_playoff_flow()) return playoff_human_club();
    return human_side_club();
}

int32_t opening_left_club() {
    const int32_t mode = SETTINGS_Get()->gameMode;
    int32_t club = kFallbackClub;
    if (mode == 0 || mode == 4) {
        // In modes 0 and 4 the left takes the side that human_side_club does not pick for the
        // right. When the human is not on side 1 and side 0 is out of range, that function answers
        // 25, so 11 on the left keeps the two apart.
        const int32_t side0 = FE_GetSideTeam(0), side1 = FE_GetSideTeam(1);
        if (FE_HumanSide() == 1)
            club = side0 < kClubs ? side0 : kFallbackClub;
        else if (side0 < kClubs)
            club = side1 < kClubs ? side1 : kFallbackClub;
        else
            club = kAwardsClub;
    } else {
        club = TRADE_FrontEndClub() < kClubs ? TRADE_FrontEndClub() : kFallbackClub;
    }
    // Counts 1 to kClubs and wraps with the remainder, so club 0 is tried last; if no club belongs
    // to the mode the earlier choice stands.
    if (in_first_playoff_flow())
        for (int32_t c = 1; c <= kClubs; ++c)
            if (ROSTERS_IsModeTeam(c % kClubs) != 0) {
                club = c % kClubs;
                break;
            }
    return club;
}

int32_t first_flagged_club() {
    for (int32_t club = 0; club < kClubs; ++club)
        if (st().userFlags[club] == 1) return club;
    return kFallbackClub;
}

// An offered player is taken only while he is still on the club the offer names.
void take_offered(int32_t side, int32_t club, int32_t id) {
    if (id < 0) return;
    int32_t team = -1, at = -1;
    LEAGUE_FindPlayer(id, &team, &at);
    // The id is compared again at the slot, as the lookup answers team 0, slot 0 for an id on no
    // roster.
    if (team != club || at < 0 || PLAYER_GetIdAt(club, at) != id) return;
    TradeScreenSide& s = side_of(side);
    for (int32_t& o : s.offered)
        if (o < 0) {
            o = at;
            return;
        }
}

void disable_arrows(int32_t side) {
    for (const char* arrow : kArrows[side]) FEELEM_ShowButtonFace(named(arrow), kFaceDisabled);
}

void open_review() {
    TradeReview* r = TRADE_Review();
    st().review = 1;
    side_of(0).club = r->teamA;
    side_of(1).club = r->teamB;
    take_offered(0, r->teamA, r->a1);
    if (r->a2 > 0) take_offered(0, r->teamA, r->a2);
    take_offered(1, r->teamB, r->b1);
    if (r->b2 > 0) take_offered(1, r->teamB, r->b2);
    // Reset so that a later visit from the hub is not taken for the same review.
    r->marker = 0;
    // The reviewed offer names both clubs, so neither side may be stepped.
    disable_arrows(0);
    disable_arrows(1);
}

void open_new_season_notice() {
    st().state = TRADE_STATE_NEWSEASON;
    // From here on forward() starts the new season, even after the notice is closed.
    st().newSeason = 1;
    SFX_Command(kSoundButton);
    open_overlay("OV5");
    FEELEM_SetButtonState(named("OKBUTTON"), kFaceHighlighted, 0);
}

// Settles the right club first and moves the left one on if they clash, because the two sides must
// differ: the last club on both sides leaves 0 on the left. A review returns early with the clubs
// named in its offer, whose players are already placed.
void choose_clubs() {
    const TradeReview* r = TRADE_Review();
    if (st().lastScreen == SCREEN_SEASONHUB && r->marker == seasonhub::kReviewMarker) {
        open_review();
        return;
    }
    side_of(1).club = opening_right_club();
    if (st().lastScreen == SCREEN_AWARDS) {
        open_new_season_notice();
        side_of(0).club = first_flagged_club();
    } else {
        side_of(0).club = opening_left_club();
    }
    if (side_of(0).club == side_of(1).club) side_of(0).club = next_club(side_of(0).club);
    if (st().network != 0) {
        // In a network game the left side is fixed to network_club(), so this time a clash moves
        // the right one.
        side_of(0).club = network_club();
        if (side_of(1).club == side_of(0).club) side_of(1).club = next_club(side_of(1).club);
        disable_arrows(0);
    }
}

// ---- trading ----------------------------------------------------------------------------------

TradeSide trade_side(int32_t side) {
    const TradeScreenSide& s = side_of(side);
    TradeSide t{s.club, {s.offered[0], s.offered[1], s.offered[2]}};
    // An empty list clears the first slot, which makes TRADE_CheckTrade answer code -1.
    if (s.list.count == 0) t.slots[0] = -1;
    return t;
}

// After the swap the offered slot numbers belong to other players, so they are dropped and both
// lists are rebuilt. Nothing is redrawn here; the callers follow up with TRADE_RefreshLists.
void after_trade() {
    clear_offers(side_of(0));
    clear_offers(side_of(1));
    PCARD_FreeAllPhotos();
    FE_SetFocus(slot("TEAMGRID"));
    TRADE_BuildClubList(&side_of(0).list, side_of(0).club);
    TRADE_BuildClubList(&side_of(1).list, side_of(1).club);
}

void show_cost_question(const TradeCheck& check) {
    char cost[16];
    std::snprintf(cost, sizeof cost, "%d", check.cost);
    FE_SetText(slot("COST"), cost);
    const int32_t payer = check.payer;
    FE_SetText(slot("TEAMTOPAY"), text(payer >= 0 && payer < kClubs ? LANG_TeamNameTextId(payer) : 270));
    st().state = TRADE_STATE_COST;
    open_overlay("OV2");
}

void show_rule(const TradeCheck& check) {
    show_text_id("TX1", check.titleText);
    show_text_id("TX2", check.bodyText);
    st().state = TRADE_STATE_RULE;
    open_overlay("OV1");
    SFX_Command(kSoundButton);
}

// The tests run from refusal to question: nobody offered gives a sound, a roster rule its overlay,
// and an even trade is already done when the check returns. What is left with code 0 is uneven,
// asked with a price when a payer is set and without one when budgets are off.
void check_trade() {
    const TradeCheck check = TRADE_CheckTrade(trade_side(0), trade_side(1));
    if (check.code < 0) {
        SFX_Command(kSoundRefused);
    } else if (check.titleText != 0) {
        show_rule(check);
    } else if (check.done != 0) {
        SFX_Command(kSoundButton);
        after_trade();
    } else if (check.code == 0) {
        // Kept because the answer comes in a later pass, and accept_question must charge the price
        // that was shown.
        st().question = check;
        if (check.payer >= 0) {
            show_cost_question(check);
        } else {
            st().state = TRADE_STATE_UNEVEN;
            open_overlay("OV3");
        }
    }
}

void trade_button() {
    if (offered_count(side_of(0)) == 0 || offered_count(side_of(1)) == 0) return;
    // A reviewed offer is executed as it stands, without the limits, fairness and price steps of
    // check_trade.
    if (st().review != 0) {
        const TradeScreenSide &a = side_of(0), &b = side_of(1);
        TRADE_Execute(a.club, a.offered[0], a.offered[1], a.offered[2], b.club, b.offered[0], b.offered[1],
                      b.offered[2]);
        SFX_Command(kSoundButton);
        after_trade();
    } else {
        check_trade();
    }
    SAVE_MarkUnsaved();
    TRADE_RefreshLists();
}

void sign_button() {
    // Asks for a player on the right side alone; with nobody offered on the left, check_trade
    // plays the refused sound.
    if (offered_count(side_of(1)) == 0) return;
    check_trade();
    SAVE_MarkUnsaved();
    TRADE_RefreshLists();
}

void close_question(const char* overlay) {
    close_overlay(overlay);
    st().state = TRADE_STATE_NORMAL;
}

// Yes to the uneven trade or to its price.
void accept_question(const char* overlay) {
    const TradeCheck check = st().question;
    // A 0 means the payer's budget is below the cost, and nothing has been swapped. The offers
    // stay in place, so the user can change them once the notice is closed.
    if (TRADE_AcceptUneven(check, trade_side(0), trade_side(1)) == 0) {
        FEELEM_Hide(named(overlay));
        st().state = TRADE_STATE_SHORT;
        open_overlay("OV4");
        SFX_Command(kSoundButton);
        return;
    }
    close_question(overlay);
    after_trade();
    SAVE_MarkUnsaved();
    TRADE_RefreshLists();
}

// Each state reads just the buttons of its own overlay. Closing it returns the state to normal,
// which lets act() go on to the screen input in the same pass.
void overlay_input() {
    switch (st().state) {
    case TRADE_STATE_RULE:
        if (pressed("OK")) close_question("OV1");
        break;
    case TRADE_STATE_UNEVEN:
        if (pressed("YESBUTT"))
            accept_question("OV3");
        else if (pressed("NOBUTT"))
            close_question("OV3");
        break;
    case TRADE_STATE_COST:
        if (pressed("YES"))
            accept_question("OV2");
        else if (pressed("NO"))
            close_question("OV2");
        break;
    case TRADE_STATE_SHORT:
        if (pressed("OKBUTT")) close_question("OV4");
        break;
    case TRADE_STATE_NEWSEASON:
        if (pressed("OKBUTTON")) close_question("OV5");
        break;
    default: break;
    }
}

// ---- the choosers -----------------------------------------------------------------------------

// Neither side may show the club the other side shows.
bool is_right_club(int32_t club) { return club == side_of(1).club; }
bool is_left_club(int32_t club) { return club == side_of(0).club; }
Chooser choosers[2] = {
    {"TEAMOVERLEFT", "SCROLLBARAWAY", "XBUTTONOV1", "ATEAMNAME", is_right_club, {}, 0, 0, 0},
    {"TEAMOVERRIGHT", "SCROLLBARHOME", "XBUTTONOV2", "HTEAMNAME", is_left_club, {}, 0, 0, 0}};

// Change handlers receive just the bar, so each side has its own function to supply the chooser.
void left_chooser_scrolled(FeElement* bar) { chooser_scrolled(choosers[0], bar); }
void right_chooser_scrolled(FeElement* bar) { chooser_scrolled(choosers[1], bar); }

// The side whose chooser is open, -1 none.
int32_t open_chooser_side() {
    for (int32_t side = 0; side < 2; ++side)
        if (choosers[side].open != 0) return side;
    return -1;
}

// ---- the grids --------------------------------------------------------------------------------

void select_row(int32_t side, int32_t row) {
    TradeScreenSide& s = side_of(side);
    s.selected = row;
    SFX_Command(kSoundChange);
    FE_SetScrollBarByName(kBars[side], s.list.count, row);
    TRADE_RefreshLists();
}

void grid_click(int32_t side) {
    const int32_t shown = clicked_row(kGrids[side]);
    if (shown < 0) return;
    TradeScreenSide& s = side_of(side);
    // Rows on screen count from the scroll position: shown row 3 with top 10 is list row 13.
    // Clicks on the blank rows beyond the list are ignored.
    const int32_t row = shown + s.top;
    if (row >= s.list.count) return;
    // The first click on a player selects him and another on the selected row toggles his offer. A
    // review allows selecting but keeps its offers fixed.
    if (row == s.selected && st().state == TRADE_STATE_NORMAL) {
        if (st().review == 0) TRADE_ToggleOffer(side);
        return;
    }
    select_row(side, row);
}

void block_click(int32_t side) {
    const int32_t row = clicked_row(kBlocks[side]);
    if (row < 0 || row >= kOfferRows || st().review != 0) return;
    TradeScreenSide& s = side_of(side);
    // Offers are packed to the front, so the row clicked is the place in offered.
    if (s.offered[row] < 0) return;
    remove_offer(s, row);
    SFX_Command(kSoundButton);
    TRADE_RefreshLists();
}

void hold_for_card(int32_t side) {
    const int32_t shown = held_row(kGrids[side]);
    const TradeScreenSide& s = side_of(side);
    if (shown < 0 || shown + s.top >= s.list.count || PCARD_IsShown(side) != 0) return;
    PCARD_Open(side, s.list.team[shown + s.top], s.list.slot[shown + s.top]);
}

// The bar holds the selected row, and the window follows by the least needed: a row above the top
// becomes the top, a row below the window becomes its last, so v = top + kRows moves the list by
// one.
void scrolled(int32_t side, FeElement* bar) {
    TradeScreenSide& s = side_of(side);
    const int32_t v = bar->state;
    s.selected = v;
    if (v < s.top)
        s.top = v;
    else if (v >= s.top + kRows)
        s.top = v - (kRows - 1);
    SFX_Command(kSoundScroll);
    TRADE_RefreshLists();
}

void arrow_input() {
    for (int32_t side = 0; side < 2; ++side) {
        // A disabled arrow is ignored even if pressed, which keeps the left club of a network game
        // from being stepped.
        if (pressed(kArrows[side][0]) && enabled(kArrows[side][0]))
            TRADE_PrevClub(side);
        else if (pressed(kArrows[side][1]) && enabled(kArrows[side][1]))
            TRADE_NextClub(side);
    }
}

void group_input() {
    static constexpr const char* kGroups[2] = {"TEAM1GROUP", "TEAM2GROUP"};
    static constexpr const char* kNameTexts[2][2] = {{"LTCITYNAME", "LTTEAMNAME"},
                                                     {"RTCITYNAME", "RTTEAMNAME"}};
    for (int32_t side = 0; side < 2; ++side) {
        // A review has its clubs fixed, and in a network game so is the left one, so their
        // choosers stay shut.
        if (st().review == 0 && pressed(kGroups[side]) && !(st().network != 0 && side == 0)) {
            chooser_open(choosers[side], side_of(side).club);
            return;
        }
        if (FE_MouseOver(slot(kGroups[side])) != 0)
            for (const char* name : kNameTexts[side]) FEELEM_SetButtonState(named(name), kFaceHighlighted, 0);
    }
}

void screen_input() {
    for (int32_t side = 0; side < 2; ++side) {
        if (PCARD_IsShown(side) != 0) PCARD_HandleInput(side);
    }
    if (pressed("TRADEBUTTON"))
        trade_button();
    else if (pressed("SIGNBUTTON"))
        sign_button();
    else if (pressed("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // Tested after the buttons because a trade may just have opened an overlay, and because act()
    // also comes here while the new season notice is up.
    if (st().state != TRADE_STATE_NORMAL) return;
    for (int32_t side = 0; side < 2; ++side) {
        // While a side's card is up, its grid and offers take no clicks.
        if (PCARD_IsShown(side) != 0) continue;
        grid_click(side);
        block_click(side);
        hold_for_card(side);
    }
    if (st().review == 0) arrow_input();
    group_input();
}

// ---- leaving ----------------------------------------------------------------------------------

bool forward() {
    // A refused-trade message must be closed first, even when leaving into a new season; the other
    // overlays hold back just the ordinary way out.
    if (st().state == TRADE_STATE_RULE) return false;
    if (st().newSeason != 0) {
        TRADE_SetUpNewSeason(st().userFlags);
        return true;
    }
    if (st().state != TRADE_STATE_NORMAL) return false;
    SCREEN_GoTo(st().lastScreen);
    SETUP_PrepareMatchTeams(FE_GetSideTeam(0), FE_GetSideTeam(1));
    return true;
}

bool act(uint32_t code) {
    if (st().network != 0 && service_network(code, kChatCovers, static_cast<int32_t>(std::size(kChatCovers))))
        return true;
    // An open chooser takes the whole pass, so forward, navigation and the buttons beneath it do
    // not react.
    if (const int32_t side = open_chooser_side(); side >= 0) {
        if (const int32_t club = chooser_input(choosers[side]); club >= 0) TRADE_ChooseClub(side, club);
        return false;
    }
    if (code == kCodeForward && forward()) return true;
    if (st().state == TRADE_STATE_NORMAL && SCREEN_HandleNavButtons(kNavigation) != 0) return true;
    overlay_input();
    if (st().state == TRADE_STATE_NORMAL || st().state == TRADE_STATE_NEWSEASON) screen_input();
    return false;
}

void open() {
    load_layout(binding, kNames, kSlots);
    // The wipe sets the offers to 0, which is a real roster slot, so clear_offers must follow it,
    // and must come before choose_clubs, which may place the offers of a review.
    std::memset(&TRADE_screen, 0, sizeof TRADE_screen);
    st().lastScreen = SCREEN_GetLastScreen();
    st().network = SETTINGS_Get()->netGame != 0;
    std::memcpy(st().userFlags, PLAYOFF_State(PLAYOFF_Record())->userFlags, sizeof st().userFlags);
    clear_offers(side_of(0));
    clear_offers(side_of(1));
    FEELEM_Hide(named("FREEAGENTSLOGO"));
    chooser_bind(choosers[0]);
    chooser_bind(choosers[1]);
    choose_clubs();
    // The lists are built directly, as TRADE_SetClub would also clear the offers of a review.
    for (int32_t side = 0; side < 2; ++side) TRADE_BuildClubList(&side_of(side).list, side_of(side).club);
    TRADE_SetupGrids();
    TRADE_RefreshLists();
    TRADE_ShowClubNames();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    open_chat({slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
               slot("INITIALTEXT"), slot("CHATSCROLLBAR"), slot("OVCOMERR"), slot("OVCOMERROK"),
               slot("OVCOMERRTITLE"), slot("CHATBUTTON"), slot("CHATBTNGRP")});
}

}  // namespace

const char* TRADE_SlotName(int32_t n) { return n >= 0 && n < kSlots ? kNames[n] : nullptr; }

void TRADE_BuildClubList(ClubList* list, int32_t club) { build_club_list(list, club); }

// Switches the data of a side without redrawing; step_club and TRADE_ChooseClub show the names and
// lists afterwards. The old offers would point at different players on the new club, so they go.
void TRADE_SetClub(int32_t side, int32_t club) {
    TradeScreenSide& s = side_of(side);
    s.club = club;
    TRADE_BuildClubList(&s.list, club);
    clear_offers(s);
    s.top = s.selected = 0;
    FE_SetScrollBarByName(kBars[side], s.list.count, 0);
}

namespace {
void step_club(int32_t side, int32_t backwards) {
    const int32_t other = side_of(1 - side).club;
    int32_t club = side_of(side).club;
    // The guard ends the search when no club qualifies. A club shown on the other side is stepped
    // over, and in the playoffs so are clubs outside the mode.
    for (int32_t guard = 0; guard <= kClubs; ++guard) {
        club = FE_StepTeam(club, backwards, kClubs - 1);
        if (club == other) club = FE_StepTeam(club, backwards, kClubs - 1);
        if (!in_first_playoff_flow() || ROSTERS_IsModeTeam(club) != 0) break;
    }
    TRADE_SetClub(side, club);
    TRADE_ShowClubNames();
    PCARD_FreePhotos(side);
    SFX_Command(kSoundChange);
    TRADE_RefreshLists();
}
}  // namespace

void TRADE_NextClub(int32_t side) { step_club(side, 0); }
void TRADE_PrevClub(int32_t side) { step_club(side, 1); }

void TRADE_ChooseClub(int32_t side, int32_t club) {
    TRADE_SetClub(side, club);
    TRADE_ShowClubNames();
    PCARD_FreePhotos(side);
    SFX_Command(kSoundChange);
    TRADE_RefreshLists();
}

void TRADE_ShowClubNames() {
    const int32_t left = side_of(0).club, right = side_of(1).club;
    FE_SetTeamCityAndName(slot("LTCITYNAME"), slot("LTTEAMNAME"), left);
    FE_SetTeamCityAndName(slot("LTSHDCITYNAME"), slot("LTSHDTEAMNAME"), left);
    FE_SetTeamCityAndName(slot("RTCITYNAME"), slot("RTTEAMNAME"), right);
    FE_SetTeamCityAndName(slot("RTSHDCITYNAME"), slot("RTSHDTEAMNAME"), right);
    FE_SetShapeFrameByName("LTTEAMLOGO", left);
    FE_SetShapeFrameByName("RTTEAMLOGO", right);
}

void TRADE_FillRosterRow(int32_t club, int32_t slotIndex, int32_t side, int32_t row) {
    const TradeScreenSide& s = side_of(side);
    // Offered players are yellow; while the side offers nobody, the selected row is yellow instead
    // and serves as the cursor.
    const bool marked = is_offered(s, slotIndex) || (offered_count(s) == 0 && row + s.top == s.selected);
    fill_row(named(kGrids[side]), row, club, slotIndex, marked ? kYellow : kWhite);
}

void TRADE_ShowOffers() {
    for (int32_t side = 0; side < 2; ++side) {
        const TradeScreenSide& s = side_of(side);
        FeElement* block = named(kBlocks[side]);
        for (int32_t row = 0; row < kOfferRows; ++row) fill_row(block, row, s.club, s.offered[row], kYellow);
        FEELEM_Invalidate(block);
    }
}

void TRADE_RefreshLists() {
    for (int32_t side = 0; side < 2; ++side) {
        const TradeScreenSide& s = side_of(side);
        FeElement* grid = named(kGrids[side]);
        for (int32_t row = 0; row < kRows; ++row) {
            // Rows past the end are blanked, or players of a longer list shown before would
            // remain.
            const int32_t index = s.top + row;
            if (index < s.list.count)
                TRADE_FillRosterRow(s.list.team[index], s.list.slot[index], side, row);
            else
                fill_empty_row(grid, row);
        }
        FEELEM_Invalidate(grid);
    }
    TRADE_ShowOffers();
    if (!budgets_on()) return;
    for (int32_t side = 0; side < 2; ++side) {
        char line[16];
        std::snprintf(line, sizeof line, "%i", TEAM_GetBudget(side_of(side).club));
        FEELEM_SetText(named(side == 0 ? "BANK0PTSTXT" : "BANK1PTSTXT"), line);
    }
}

void TRADE_ToggleOffer(int32_t side) {
    TradeScreenSide& s = side_of(side);
    SFX_Command(kSoundChange);
    // Catches an empty list, where selected and count are both 0.
    if (s.selected < 0 || s.selected >= s.list.count) return;
    const int32_t slotIndex = s.list.slot[s.selected];
    for (int32_t k = 0; k < 3; ++k)
        if (s.offered[k] == slotIndex) {
            remove_offer(s, k);
            TRADE_RefreshLists();
            return;
        }
    // With three offered no place is free and the click adds nobody.
    for (int32_t& o : s.offered)
        if (o < 0) {
            o = slotIndex;
            break;
        }
    TRADE_RefreshLists();
}

void TRADE_SetupGrids() {
    // The bars take the list lengths, so the lists must be built first.
    FE_SetScrollBarByName("TEAMBAR", side_of(0).list.count, 0);
    FE_SetScrollBarByName("POOLBAR", side_of(1).list.count, 0);
    FE_SetChangeHandler(slot("TEAMBAR"), TRADE_LeftScrolled);
    FE_SetChangeHandler(slot("POOLBAR"), TRADE_RightScrolled);
    FE_SetChangeHandler(slot("SCROLLBARAWAY"), left_chooser_scrolled);
    FE_SetChangeHandler(slot("SCROLLBARHOME"), right_chooser_scrolled);
    setup_grids();
    set_bank_elements(budgets_on());
    FE_SetTextId(slot("MODETEXT"), mode_text());
    FE_SetTextId(slot("SHDMODETEXT"), mode_text());
    PCARD_BindElements();
}

void TRADE_LeftScrolled(FeElement* bar) { scrolled(0, bar); }
void TRADE_RightScrolled(FeElement* bar) { scrolled(1, bar); }

void TRADE_SetUpNewSeason(const int8_t userFlags[30]) {
    uint8_t* r = LEAGUE_GetSeasonRecord();
    // Must come first, because the user clubs are written into the same record afterwards.
    std::memset(r, 0, SEASON_CURRENT_GAME + 4);
    int32_t n = 0;
    for (int32_t club = 0; club < kClubs; ++club)
        if (userFlags[club] == 1) r[SEASON_USER_TEAMS + n++] = static_cast<uint8_t>(club);
    // The places after the last user club get 0xFF; two clubs leave kClubs - 2 of them.
    // first_user_club reads that byte as -1.
    std::memset(r + SEASON_USER_TEAMS + n, 0xFF, static_cast<size_t>(kClubs - n));
    // The length index comes back from writing the season words, and the schedule files for it
    // must be loaded before SEASON_BuildSchedule runs.
    const int32_t length = SEASONSCR_WriteSeasonWords();
    SEASON_LoadScheduleFiles(length);
    SEASON_BuildSchedule();
    SETTINGS_Get()->statMode = 1;
    SETTINGS_Get()->gameMode = 1;
    SCREEN_StartFlowAt(FLOW_SEASON, 3);
    SCREEN_NextInFlow();
}

int32_t TRADE_Screen() {
    open();
    SCREENS_RunLoop(act);
    // Runs once the loop ends, whichever way the user left.
    PCARD_FreeAllPhotos();
    return 0;
}
