/*
 * Runs a two-sided list screen where the player marks at most one entry on each side and the sign
 * button passes the pair to FREEAGENT_CheckSigning. Nearly everything is kept in FREEAGENT_screen:
 * both lists, the scroll positions, the selected rows and the marked choices. FREEAGENT_Screen
 * calls open() to clear and fill that state, then act() handles each input code, with network
 * service, the club chooser and the rule overlay taking precedence over ordinary input. Handlers
 * change the state first and then call FREEAGENT_RefreshLists, which redraws both grids and the
 * two choice blocks from it.
 */
#include "game/screens/freeagentscr.h"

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
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/screens/pcard.h"
#include "game/screens/playoff.h"
#include "game/screens/screenloop.h"
#include "game/screens/trade.h"
#include "game/shell/instance.h"

FreeAgentScreenState FREEAGENT_screen;

using namespace tradeview;

namespace {

// A name's position here is the slot number that slot() gives to the front-end calls, so this
// order and the binding table go together.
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

// Club 38 is also the number of the legends' team, but kPoolNameClub only picks the name drawn
// above the pool. kCreatedNameClub does the same for the left side when its club is the pool
// number 40.
constexpr int32_t kFallbackClub = 25, kPoolNameClub = 38, kCreatedNameClub = 33, kLegendSlots = 21;
constexpr int32_t kDraftMode = 3, kPlayoffMode = 2;
// A byte offset into the season record, where up to eight club numbers stand one byte each.
constexpr int32_t kDraftClubs = 8360, kDraftClubCount = 8;
constexpr const char* kGrids[2] = {"TEAMGRID", "POOLGRID"};
constexpr const char* kBlocks[2] = {"TEAMBLOCK", "POOLBLOCK"};
constexpr const char* kBars[2] = {"TEAMBAR", "POOLBAR"};
constexpr const char* kChatCovers[] = {"LEFTROSTERGROUP", "RGHTROSTERGROUP", "BUTTONGROUP"};

FeBinding binding[kSlots + 1];
// Kept apart from FREEAGENT_screen because open() zeroes that whole struct, while these words are
// written before this screen opens and must still be there for return_screen().
FreeAgentHandOver handOver{};

FreeAgentScreenState& st() { return FREEAGENT_screen; }
bool pressed(const char* name) { return FEELEM_WasPressedByName(FELAYOUT_Root(), name) != 0; }
bool in_season() { return SETTINGS_Get()->statMode == 1; }

bool has_user_clubs() { return FE_SeasonHumanCount() > 0; }

// Looks through all kClubs bytes with no end mark. They are read as signed, so an unused 255
// becomes -1 and matches no real club.
bool in_user_clubs(int32_t club) {
    const uint8_t* users = LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS;
    for (int32_t k = 0; k < kClubs; ++k)
        if (static_cast<int8_t>(users[k]) == club) return true;
    return false;
}

// Here the bytes are unsigned and 255 ends the list early: with 4, 9, 255 club 9 is found at the
// second byte and nothing after the third is looked at.
bool in_draft_clubs(int32_t club) {
    const uint8_t* clubs = LEAGUE_GetSeasonRecord() + kDraftClubs;
    for (int32_t k = 0; k < kDraftClubCount && clubs[k] != 255; ++k)
        if (clubs[k] == club) return true;
    return false;
}

// Once one user flag is set, only flagged clubs count; with none set, each seeded club does. The
// range test must stay in front of the flag lookup, since numbers such as the pool's 40 are no
// index into the flags.
bool playoff_club(int32_t club) {
    const PlayoffState* p = PLAYOFF_State(PLAYOFF_Record());
    bool anyUser = false;
    for (int8_t flag : p->userFlags) anyUser = anyUser || flag == 1;
    if (anyUser) return club >= 0 && club < kClubs && p->userFlags[club] == 1;
    for (int8_t seed : p->seeds)
        if (seed == club) return true;
    return false;
}

// ---- opening ----------------------------------------------------------------------------------

int32_t return_screen() {
    // Arriving from the create-a-player screen, the way back is that screen's own last screen, so
    // leaving here does not lead into it again. The hand-over counts only if its sender wrote its
    // id and the stored number lies in the screen range; otherwise the plain last screen is used.
    const int32_t last = SCREEN_GetLastScreen();
    if (last == SCREEN_CREATEENTRY && handOver.from == SCREEN_CREATEENTRY &&
        handOver.lastScreen >= SCREEN_FIRST && handOver.lastScreen <= SCREEN_LAST)
        return handOver.lastScreen;
    return last;
}

bool flow_is(int32_t flow) { return SCREEN_runner.flow == flow; }

// The first case that fits decides: network game, exhibition, season, playoffs, then the front
// end's club. The network flag must therefore be set in the state before this is called.
int32_t opening_club() {
    if (st().network != 0) return network_club();
    const int32_t mode = SETTINGS_Get()->gameMode;
    if (mode == 0 || (mode == 4 && flow_is(FLOW_EXHIBITION))) {
        // Side 1 is tested before the human's side is asked for. With side 1 on team 30 the answer
        // is 25 even if the human holds side 0 with club 4.
        const int32_t side1 = FE_GetSideTeam(1);
        if (side1 == 30 || side1 == 31 || side1 == 37) return kFallbackClub;
        return FE_HumanSide() == 1 ? side1 : FE_GetSideTeam(0);
    }
    if (flow_is(FLOW_SEASON) || flow_is(FLOW_SEASONRESUMED)) {
        // Read as signed so that an empty first entry of 255 becomes -1 and falls to the fallback
        // club.
        const int8_t first = static_cast<int8_t>(LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS]);
        return first >= 0 && first < kClubs ? first : kFallbackClub;
    }
    if (flow_is(FLOW_PLAYOFFS) || flow_is(FLOW_PLAYOFFSRESUMED)) {
        // Without a human team in range, the screen opens on the club in the first seed place.
        const int32_t human = FE_PlayoffHumanTeam();
        return human >= 0 && human < kClubs ? human : PLAYOFF_State(PLAYOFF_Record())->seeds[0];
    }
    return TRADE_FrontEndClub();
}

// ---- choosing and signing ---------------------------------------------------------------------

void drop_choice(int32_t side) {
    // A pool choice is a team and a slot together, because the same slot number can occur in the
    // created, legend and free-agent groups. Both are cleared at once; elsewhere a negative team
    // alone means no pool choice.
    if (side == 0)
        st().chosenSlot = -1;
    else
        st().chosenPoolTeam = st().chosenPoolSlot = -1;
}

// Nothing happens until a pool player is chosen. An empty list sends -1 as its first slot whatever
// choice is stored, and the second and third slots stay -1 because this screen deals in single
// players.
void sign() {
    if (st().chosenPoolTeam < 0) return;
    const TradeSide club{st().club, {st().lists[0].count > 0 ? st().chosenSlot : -1, -1, -1}};
    const TradeSide pool{st().chosenPoolTeam, {st().lists[1].count > 0 ? st().chosenPoolSlot : -1, -1, -1}};
    // The result is read in a fixed order: a negative code only plays the refusal sound, a title
    // text opens the message overlay, and only then is done looked at.
    const TradeCheck check = FREEAGENT_CheckSigning(club, pool);
    if (check.code < 0) {
        SFX_Command(kSoundRefused);
    } else if (check.titleText != 0) {
        show_text_id("TX1", check.titleText);
        show_text_id("TX2", check.bodyText);
        // This state makes act() listen for the overlay's OK alone until the message is closed.
        st().state = FREEAGENT_STATE_RULE;
        open_overlay("OV1");
        FEELEM_SetButtonState(named("OKBUTT"), kFaceHighlighted, 0);
        SFX_Command(kSoundButton);
    } else if (check.done != 0) {
        // The stored slots describe the rosters as they were before the signing, so both choices
        // go before the lists are built again.
        drop_choice(0);
        drop_choice(1);
        SFX_Command(kSoundButton);
        FE_SetFocus(slot("TEAMGRID"));
        PCARD_FreeAllPhotos();
    }
    // Rebuilding leaves top and selected where they were; a list that has become shorter is
    // handled in FREEAGENT_RefreshLists, which blanks rows past the count.
    FREEAGENT_BuildList(&st().lists[0], st().club);
    FREEAGENT_BuildList(&st().lists[1], FREEAGENT_POOL);
    FREEAGENT_RefreshLists();
    SAVE_MarkUnsaved();
}

// ---- the chooser ------------------------------------------------------------------------------

// In a season only the user's clubs can be chosen.
bool chooser_disabled(int32_t club) { return in_season() && !in_user_clubs(club); }
// Held at file level because the scroll bar's handler receives only the bar, while open(),
// screen_input() and act() need the same chooser.
Chooser chooser{"TEAMOVERLEFT", "SCROLLBARAWAY", "XBUTTONOV1", "ATEAMNAME", chooser_disabled, {}, 0, 0, 0};

void scrolled_chooser(FeElement* bar) { chooser_scrolled(chooser, bar); }

// ---- the grids --------------------------------------------------------------------------------

void grid_click(int32_t side) {
    // The clicked row counts from the top of the visible grid, so the scroll position is added:
    // row 3 with top 5 is list entry 8. Clicks on blank rows past the end of the list are dropped.
    const int32_t shown = clicked_row(kGrids[side]);
    if (shown < 0) return;
    const int32_t row = shown + st().top[side];
    if (row >= st().lists[side].count) return;
    // The first click on a row selects it; a click on the row already selected marks or unmarks it
    // as the choice.
    if (row == st().selected[side]) {
        if (st().state == FREEAGENT_STATE_NORMAL) FREEAGENT_ToggleChoice(side);
        return;
    }
    st().selected[side] = row;
    SFX_Command(kSoundChange);
    FE_SetScrollBarByName(kBars[side], st().lists[side].count, row);
    FREEAGENT_RefreshLists();
}

void block_click(int32_t side) {
    // Only row 0 of a block ever holds a player, and clicking him there withdraws the choice.
    if (clicked_row(kBlocks[side]) != 0) return;
    drop_choice(side);
    FREEAGENT_RefreshLists();
}

void hold_for_card(int32_t side) {
    // A negative shown row means nothing is held. The index worked out from it is used only after
    // that has been ruled out, and a side whose card is already up opens no second one.
    const int32_t shown = held_row(kGrids[side]);
    const ClubList& list = st().lists[side];
    const int32_t index = shown + st().top[side];
    if (shown < 0 || index >= list.count || PCARD_IsShown(side) != 0) return;
    PCARD_Open(side, list.team[index], list.slot[index]);
}

void scrolled(int32_t side, FeElement* bar) {
    // The bar's value is the selected entry, not the first visible one. The window moves just far
    // enough to keep it in view: if kRows were 10, moving from top 0 to entry 12 would give top 3,
    // showing entries 3 to 12.
    const int32_t v = bar->state;
    st().selected[side] = v;
    if (v < st().top[side])
        st().top[side] = v;
    else if (v >= st().top[side] + kRows)
        st().top[side] = v - (kRows - 1);
    SFX_Command(kSoundScroll);
    FREEAGENT_RefreshLists();
}

// In the season and playoffs flows this keeps stepping until a club of the mode turns up; in other
// flows the first step is taken. The guard ends the walk after kClubs + 1 steps if no club
// qualifies, and the last one reached is used.
void step_club(int32_t backwards) {
    int32_t club = st().club;
    const bool modeClubsOnly = flow_is(FLOW_SEASON) || flow_is(FLOW_PLAYOFFS);
    for (int32_t guard = 0; guard <= kClubs; ++guard) {
        club = FE_StepTeam(club, backwards, kClubs - 1);
        if (!modeClubsOnly || FREEAGENT_IsModeClub(club) != 0) break;
    }
    FREEAGENT_ChooseClub(0, club);
}

void screen_input() {
    for (int32_t side = 0; side < 2; ++side)
        if (PCARD_IsShown(side) != 0) PCARD_HandleInput(side);
    if (pressed("SIGNBUTTON")) {
        // The lists may just have been rebuilt, so no other click is read in this pass.
        sign();
        return;
    }
    if (pressed("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        // A side showing a player card ignores its grid and block, while the other side stays
        // usable.
        if (PCARD_IsShown(side) != 0) continue;
        grid_click(side);
        block_click(side);
        hold_for_card(side);
    }
    // In a network game the club is fixed, so neither the arrows nor the chooser are read; open()
    // draws the arrows disabled to match.
    if (st().network != 0) return;
    if (pressed("LTTEAMRIGHT"))
        step_club(0);
    else if (pressed("LTTEAMLEFT"))
        step_club(1);
    else if (pressed("TEAM1GROUP"))
        chooser_open(chooser, st().club);
}

// Returns true where the screen is being left or the network service has taken over, and false to
// carry on. The order of the tests matters: an open chooser or rule message returns early, so the
// buttons beneath it cannot act.
bool act(uint32_t code) {
    if (st().network != 0 && service_network(code, kChatCovers, static_cast<int32_t>(std::size(kChatCovers))))
        return true;
    if (chooser.open != 0) {
        // A negative result means no club has been picked yet.
        if (const int32_t club = chooser_input(chooser); club >= 0) FREEAGENT_ChooseClub(0, club);
        return false;
    }
    if (st().state == FREEAGENT_STATE_RULE) {
        if (pressed("OK") || pressed("OKBUTT")) {
            close_overlay("OV1");
            st().state = FREEAGENT_STATE_NORMAL;
        }
        return false;
    }
    // Forward and back leave in the same way. The match teams are prepared again from the two
    // sides before the screen ends.
    if (code == kCodeForward || code == kCodeBack) {
        SFX_Command(kSoundButton);
        SCREEN_GoTo(st().returnScreen);
        SETUP_PrepareMatchTeams(FE_GetSideTeam(0), FE_GetSideTeam(1));
        return true;
    }
    if (SCREEN_HandleNavButtons(kNavigation) != 0) return true;
    screen_input();
    return false;
}

void open() {
    load_layout(binding, kNames, kSlots);
    // Zero is a valid slot number, so after this clearing slot 0 would count as chosen.
    // FREEAGENT_SetupGrids drops both choices and has to run before the first
    // FREEAGENT_RefreshLists.
    std::memset(&FREEAGENT_screen, 0, sizeof FREEAGENT_screen);
    st().returnScreen = return_screen();
    st().network = SETTINGS_Get()->netGame != 0;
    st().userCount = FE_SeasonHumanCount();
    st().club = opening_club();
    chooser_bind(chooser);
    // Both lists come before the grid set-up, which takes the length of each scroll bar from their
    // counts.
    FREEAGENT_BuildList(&st().lists[0], st().club);
    FREEAGENT_BuildList(&st().lists[1], FREEAGENT_POOL);
    FREEAGENT_SetupGrids();
    FREEAGENT_RefreshLists();
    FREEAGENT_ShowClubNames();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    open_chat({slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
               slot("INITIALTEXT"), slot("CHATSCROLLBAR"), slot("OVCOMERR"), slot("OVCOMERROK"),
               slot("OVCOMERRTITLE"), slot("CHATBUTTON"), slot("CHATBTNGRP")});
    if (st().network != 0)
        for (const char* arrow : {"LTTEAMLEFT", "LTTEAMRIGHT"})
            FEELEM_ShowButtonFace(named(arrow), kFaceDisabled);
}

}  // namespace

FreeAgentHandOver* FREEAGENT_HandOver() { return &handOver; }
const char* FREEAGENT_SlotName(int32_t n) { return n >= 0 && n < kSlots ? kNames[n] : nullptr; }

// The draft is tested before the season statistics mode, and that before the playoffs. A season
// without user clubs accepts every club, and a mode outside these three accepts none.
int32_t FREEAGENT_IsModeClub(int32_t club) {
    const GameSettings* s = SETTINGS_Get();
    if (s->gameMode == kDraftMode) return in_draft_clubs(club) || club == FREEAGENT_POOL;
    if (s->statMode == 1) return !has_user_clubs() || in_user_clubs(club);
    if (s->gameMode == kPlayoffMode) return playoff_club(club);
    return 0;
}

// The pool is built in three groups: created players, legends, then free agents. Each entry keeps
// its team number beside its slot, as the slot alone does not tell the groups apart.
void FREEAGENT_BuildList(ClubList* list, int32_t club) {
    if (club != FREEAGENT_POOL) {
        build_club_list(list, club);
        return;
    }
    list->count = 0;
    auto add = [list](int32_t team, int32_t slotIndex) {
        list->team[list->count] = team;
        list->slot[list->count] = slotIndex;
        ++list->count;
    };
    const LeagueBlock* db = LEAGUE_GetBlock();
    for (int32_t i = 0; i < LEAGUE_CREATED; ++i)
        if (db->createdIds[i] >= 0) add(FREEAGENT_POOL, i);
    // The index is both the place on the legends' team and the number asked for in the unlock
    // test, so skipped places must still be counted. The hidden legend stays out even when
    // unlocked.
    for (int32_t i = 0; i < kLegendSlots; ++i) {
        const int16_t id = PLAYER_GetIdAt(FREEAGENT_LEGENDS, i);
        if (id >= 0 && PLAYER_GetKey(id) != FREEAGENT_HIDDEN_LEGEND && REWARD_IsLegendUnlocked(i) != 0)
            add(FREEAGENT_LEGENDS, i);
    }
    // Free agents fill what is left up to 75 entries: after 30 created players and legends, at
    // most 45 are listed.
    for (int32_t i = 0; i < LEAGUE_ROSTER && list->count < 75; ++i)
        if (PLAYER_GetIdAt(FREEAGENT_FREE, i) >= 0) add(FREEAGENT_FREE, i);
}

// Side 1 is ignored because the pool never changes its club. The club's choice is dropped since
// its slot belongs to the previous roster, while a chosen pool player is kept.
void FREEAGENT_SetClub(int32_t side, int32_t club) {
    if (side != 0) return;
    st().club = club;
    FREEAGENT_BuildList(&st().lists[0], club);
    drop_choice(0);
    st().top[0] = st().selected[0] = 0;
    FE_SetScrollBarByName("TEAMBAR", st().lists[0].count, 0);
}

// FREEAGENT_SetClub draws neither the names nor the rows, so both are redrawn here after it.
void FREEAGENT_ChooseClub(int32_t side, int32_t club) {
    FREEAGENT_SetClub(side, club);
    FREEAGENT_ShowClubNames();
    PCARD_FreePhotos(side);
    SFX_Command(kSoundChange);
    FREEAGENT_RefreshLists();
}

// The side is ignored, as only the left side has a club to step through.
void FREEAGENT_NextClub(int32_t) { step_club(0); }
void FREEAGENT_PrevClub(int32_t) { step_club(1); }

void FREEAGENT_ShowClubNames() {
    const int32_t shown = st().club == FREEAGENT_POOL ? kCreatedNameClub : st().club;
    FE_SetTeamCityAndName(slot("LTCITYNAME"), slot("LTTEAMNAME"), shown);
    FE_SetTeamCityAndName(slot("LTSHDCITYNAME"), slot("LTSHDTEAMNAME"), shown);
    // The logo takes the real club number, even when the name above is borrowed from another club.
    FE_SetShapeFrameByName("LTTEAMLOGO", st().club);
    FE_SetTeamCityAndName(slot("RTCITYNAME"), slot("RTTEAMNAME"), kPoolNameClub);
    FE_SetTeamCityAndName(slot("RTSHDCITYNAME"), slot("RTSHDTEAMNAME"), kPoolNameClub);
}

void FREEAGENT_ShowChosen() {
    FeElement* left = named("TEAMBLOCK");
    FeElement* right = named("POOLBLOCK");
    // All rows are blanked first so that a withdrawn choice disappears; at most row 0 is filled
    // again.
    for (int32_t row = 0; row < kOfferRows; ++row) {
        fill_empty_row(left, row);
        fill_empty_row(right, row);
    }
    if (st().chosenSlot >= 0) fill_row(left, 0, st().club, st().chosenSlot, kYellow);
    if (st().chosenPoolTeam >= 0) fill_row(right, 0, st().chosenPoolTeam, st().chosenPoolSlot, kYellow);
    FEELEM_Invalidate(left);
    FEELEM_Invalidate(right);
}

void FREEAGENT_RefreshLists() {
    for (int32_t side = 0; side < 2; ++side) {
        const ClubList& list = st().lists[side];
        FeElement* grid = named(kGrids[side]);
        for (int32_t row = 0; row < kRows; ++row) {
            const int32_t index = st().top[side] + row;
            if (index >= list.count) {
                fill_empty_row(grid, row);
                continue;
            }
            // A slot is enough on the club's side, but the pool needs the team as well: slot 3 of
            // the legends and slot 3 of the free agents are different players.
            const bool chosen = side == 0 ? list.slot[index] == st().chosenSlot
                                          : list.team[index] == st().chosenPoolTeam &&
                                                list.slot[index] == st().chosenPoolSlot;
            const bool marked = chosen || index == st().selected[side];
            fill_row(grid, row, list.team[index], list.slot[index], marked ? kYellow : kWhite);
        }
        FEELEM_Invalidate(grid);
    }
    FREEAGENT_ShowChosen();
}

void FREEAGENT_SetupGrids() {
    FE_SetScrollBarByName("TEAMBAR", st().lists[0].count, 0);
    FE_SetScrollBarByName("POOLBAR", st().lists[1].count, 0);
    FE_SetChangeHandler(slot("TEAMBAR"), FREEAGENT_LeftScrolled);
    FE_SetChangeHandler(slot("POOLBAR"), FREEAGENT_PoolScrolled);
    FE_SetChangeHandler(slot("SCROLLBARAWAY"), scrolled_chooser);
    FeElement* root = FELAYOUT_Root();
    // The layout also carries the trade's elements, so these are hidden and the signing's are
    // shown in their place.
    for (const char* name : {"RTTEAMLOGO", "RTTEAMLEFT", "RTTEAMRIGHT", "TRADES", "TRADEBUTTON"})
        FEELEM_HideByName(root, name);
    for (const char* name : {"FREEAGENTS", "SIGNBUTTON"}) FEELEM_ShowByName(root, name);
    setup_grids();
    drop_choice(0);
    drop_choice(1);
    // A signing has no price, so the bank elements are switched off.
    set_bank_elements(false);
    FE_SetTextId(slot("MODETEXT"), mode_text());
    FE_SetTextId(slot("SHDMODETEXT"), mode_text());
    PCARD_BindElements();
}

void FREEAGENT_ToggleChoice(int32_t side) {
    SFX_Command(kSoundChange);
    const ClubList& list = st().lists[side];
    const int32_t index = st().selected[side];
    // An empty list still has row 0 selected, and this test stops that row from being read.
    if (index < 0 || index >= list.count) return;
    if (side == 0) {
        // Choosing the same player again withdraws him: with slot 7 chosen, a row holding slot 7
        // gives -1 and a row holding slot 9 gives 9.
        st().chosenSlot = st().chosenSlot == list.slot[index] ? -1 : list.slot[index];
    } else if (st().chosenPoolTeam == list.team[index] && st().chosenPoolSlot == list.slot[index]) {
        drop_choice(1);
    } else {
        st().chosenPoolTeam = list.team[index];
        st().chosenPoolSlot = list.slot[index];
    }
    FREEAGENT_RefreshLists();
}

// A change handler receives only its bar, so each grid has its own function to supply the side.
void FREEAGENT_LeftScrolled(FeElement* bar) { scrolled(0, bar); }
void FREEAGENT_PoolScrolled(FeElement* bar) { scrolled(1, bar); }

int32_t FREEAGENT_Screen() {
    open();
    SCREENS_RunLoop(act);
    // Player cards may have loaded photos during the loop, and they are released whichever way the
    // screen was left.
    PCARD_FreeAllPhotos();
    return 0;
}
