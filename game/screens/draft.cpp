/*
 * Runs the player draft from loading its layout to leaving it. DRAFT_Screen opens the visit,
 * repeats act, then frees what was allocated. Each pass of act deals with leaving, gives the
 * current club its turn and steps the overlay state machine, in that order, so an overlay
 * requested during a turn appears in the same pass. A pick only raises pickPending; after_pick
 * then queues the log line and moves the turn on. DRAFT_state holds the clubs and picks,
 * DRAFT_screen the visit's interface state, and pool and subset the players on offer.
 */
#include "game/screens/draft.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/mainmenu.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/rating.h"
#include "game/league/settings.h"
#include "game/screens/pcard.h"
#include "game/screens/screenloop.h"
#include "game/shell/lang.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"

// Zeroed by open() at the start of a visit and not cleared by close(), so the abandoned flag can
// still be read after DRAFT_Screen returns.
DraftScreenState DRAFT_screen;

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundRefused = 1008,
                  kSoundPanel = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kStateNormal = 0, kStateDisabled = 3;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kModeExhibition = 512, kModeSeason = 513;
constexpr int32_t kPositionTexts = 93, kStarterWord = 898, kRelieverWord = 899, kCloserWord = 900;
constexpr int32_t kPlaceNameWidth = 145, kReviewScrollItems = 14, kCpuFinishKind = 24;

// The position in this list is the slot number. bind() copies the names in the same order and
// slot() searches the same list, so both follow when an entry is added or moved.
constexpr const char* kNames[] = {
    "OPTIONGROUP", "RESETTXT",     "CPUFINISHTXT", "DRAFTREVTXT",     "CPUFINISHDRAFT", "RESETDRAFT",
    "DRAFTREV",    "HELPTEXT1",    "HELPTEXT2",    "HELPTEXT2",       "TEAMLOGO",       "LEFTTEAMGROUP",
    "CITYNAME",    "TEAMNAME",     "SHDCITYNAME",  "SHDTEAMNAME",     "POOLGRID",       "TEAMLEFT",
    "TEAMRIGHT",   "DRAFTPOSLOGO", "POSITIONNAME", "SHDPOSITIONNAME", "OVERLAY9",       "POINTSTEXT",
    "ROUNDRIGHT",  "ROUNDLEFT",    "REVIEWSCROLL", "MODETEXT",        "SHDMODETEXT",    "OVRESETDRAFT",
    "OVRESETYES",  "OVRESETNO",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
// The six buttons: the three texts and the three buttons.
constexpr const char* kButtons[] = {"RESETTXT",       "CPUFINISHTXT", "DRAFTREVTXT",
                                    "CPUFINISHDRAFT", "RESETDRAFT",   "DRAFTREV"};

// The heading text and logo frame of each place.
struct Heading {
    int16_t text, frame;
};
// Headings that several places share are named once, so the pitcher, catcher and outfield rows in
// the table below cannot drift apart.
constexpr Heading kSP{743, 8}, kRP{744, 9}, kOF{748, 13}, kC{921, 0};
// Indexed by place, so the order must match the place numbering: place 2 is kC and shows text 921
// with logo frame 0, and place 24 shows text 749 with frame 14.
constexpr Heading kHeadings[DRAFT_PLACES] = {
    kSP,      {745, 10}, kC,  {736, 1}, {737, 2}, {738, 3},  {739, 4},  {740, 5}, {741, 6},
    {742, 7}, kSP,       kRP, kSP,      kC,       {746, 11}, {747, 12}, kOF,      kSP,
    kRP,      kOF,       kSP, kRP,      kOF,      kRP,       {749, 14},
};

// One entry longer than the names, because the last one is a pair of nulls that marks the end.
FeBinding binding[kSlots + 1];
// Both lists are allocated by open() and freed by close(). DRAFT_Pool and DRAFT_Subset lend the
// pointers out, so callers must not free them or keep them beyond the visit.
DraftList* pool = nullptr;
DraftList* subset = nullptr;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// An id outside the front-end table yields an empty string, so the result can go straight into a
// %s.
const char* text(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }
bool budgets_on() { return SETTINGS_Get()->seasonSetup288 != 0; }

DraftState& draft() { return DRAFT_state; }

bool all_finished() { return draft().finishedCount >= draft().clubCount; }

// The finished flag is only ever raised here, never lowered, so a club marked finished elsewhere
// stays counted even with fewer than DRAFT_PLACES picks. The sum relies on the flag being 0 or 1.
void recount_finished() {
    int32_t n = 0;
    for (int32_t i = 0; i < draft().clubCount; ++i) {
        DraftClub& c = draft().clubs[i];
        if (c.picks >= DRAFT_PLACES) c.finished = 1;
        n += c.finished;
    }
    draft().finishedCount = n;
}

void set_buttons(int32_t state) {
    for (const char* name : kButtons) FE_SetButtonState(slot(name), state, 0);
}

// Shows an overlay as the only part that takes input.
void open_overlay(const char* name) {
    FeElement* overlay = named(name);
    FEELEM_Show(overlay);
    FEELEM_SetInputLayer(overlay);
    FEELEM_ClipMouseToElement(overlay);
}

// Undoes the three steps of open_overlay and sets the state to none, which lets turn() run again.
// A caller that wants another overlay next must set it after this call, or it is overwritten.
void close_overlay(const char* name) {
    FEELEM_Hide(named(name));
    FE_ResetInputLayer();
    FE_UnclipMouse();
    SFX_Command(kSoundButton);
    DRAFT_screen.overlay = DRAFT_OV_NONE;
}

bool pressed(const char* name) { return FEELEM_WasPressedByName(FELAYOUT_Root(), name) != 0; }

void show_club_names() {
    const int32_t club = DRAFT_CurrentClub()->club;
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), club);
    // The SHD elements carry the same two names as the plain ones, so both pairs have to change
    // together whenever the turn moves.
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), club);
    FE_SetShapeFrame(slot("TEAMLOGO"), club);
}

// The position text of a player: the pitching role words for pitchers, else the code's text.
const char* position_text(int32_t team, int32_t slotIndex) {
    const int32_t code = DRAFT_PlayerPosition(team, slotIndex);
    // Position texts lie in one run in code order, so code 2 reads text 95. Pitchers leave here
    // for a word by role instead: 1 is the starter, 4 the closer, and other roles read as
    // reliever.
    if (code != POS_P) return text(kPositionTexts + code);
    const int32_t role = DRAFT_PitcherRole(team, slotIndex);
    return text(role == 1 ? kStarterWord : (role == 4 ? kCloserWord : kRelieverWord));
}

void fitted_name(char* out, int32_t team, int32_t slotIndex, int32_t width) {
    char full[32] = "";
    TEAM_GetPlayerName(team, slotIndex, full);
    FE_FitPlayerName(out, full, width);
}

// Fills one visible row from place placeTop + row. There is no range check, so placeTop must stay
// low enough for the last row to be a real place; select_place and DRAFT_PlacesScrolled see to
// that.
void fill_team_row(FeElement* grid, int32_t row) {
    const DraftClub* c = DRAFT_CurrentClub();
    const int32_t place = c->placeTop + row;
    char name[40] = "", shown[48] = "", rating[16] = "";
    const char* label = DRAFT_PlaceLabel(place);
    if (c->sourceClub[place] != DRAFT_EMPTY) {
        const int32_t team = c->sourceClub[place], from = c->sourceSlot[place];
        fitted_name(name, team, from, kPlaceNameWidth);
        std::snprintf(rating, sizeof rating, "%i", PLAYER_GetOverallRating(team, from));
        // Once the computer is finishing the draft, or the draft is complete, a filled row shows
        // the player's own position instead of the label of the place he fills.
        if (c->turnMode == 2 || draft().complete != 0) label = position_text(team, from);
    }
    // Places 14, 15 and 24 have their names set in by five spaces. An empty place gets no padding,
    // so its cell stays truly empty.
    const bool indented = place == 14 || place == 15 || place == 24;
    std::snprintf(shown, sizeof shown, indented && name[0] != '\0' ? "     %s" : "%s", name);
    FEELEM_SetCellText(grid, row, 0, label);
    FEELEM_SetCellText(grid, row, 1, shown);
    FEELEM_SetCellText(grid, row, 2, rating);
    FEELEM_SetRowTextColour(grid, row, row == c->placeRow ? kYellow : kWhite, kShadow);
}

void fill_pool_row(FeElement* grid, int32_t row) {
    const DraftClub* c = DRAFT_CurrentClub();
    const int32_t index = c->poolTop + row;
    // Rows past the end of the list are blanked, because the cells would otherwise keep names from
    // a longer list shown earlier.
    if (subset == nullptr || index >= subset->count) {
        for (int32_t column = 0; column < 3; ++column) FEELEM_SetCellText(grid, row, column, "");
        return;
    }
    char name[40] = "", rating[16] = "";
    fitted_name(name, subset->team[index], subset->slot[index], kPlaceNameWidth);
    std::snprintf(rating, sizeof rating, "%i", subset->rating[index]);
    FEELEM_SetCellText(grid, row, 0, position_text(subset->team[index], subset->slot[index]));
    FEELEM_SetCellText(grid, row, 1, name);
    FEELEM_SetCellText(grid, row, 2, rating);
    FEELEM_SetRowTextColour(grid, row, row == c->poolRow ? kYellow : kWhite, kShadow);
}

void show_round() {
    // The last club in turn order decides the round. If it has 3 picks the display says 4, even
    // when earlier clubs have already made their fourth, and it stays at DRAFT_PLACES once that
    // club is full.
    const DraftClub& last = draft().clubs[draft().clubCount > 0 ? draft().clubCount - 1 : 0];
    char line[16];
    std::snprintf(line, sizeof line, "%i", last.picks + 1 > DRAFT_PLACES ? DRAFT_PLACES : last.picks + 1);
    FEELEM_SetText(named("ROUND"), line);
}

void clear_log_grid() {
    FeElement* grid = named("DG1");
    for (int32_t r = 0; r < DRAFT_LOG_ROWS; ++r) FEELEM_SetCellText(grid, r, 0, "");
    DRAFT_screen.logLines = 0;
}

// The count covers only the rows visible from reviewScroll onward, so step_review sets the scroll
// to 0 before calling this.
void show_review_scroll() {
    FeElement* bar = named("REVIEWSCROLL");
    if (DRAFT_CountRoundPicks() >= 16) {
        FEELEM_Show(bar);
        FE_SetScrollBarByName("REVIEWSCROLL", kReviewScrollItems, 0);
    } else {
        FEELEM_Hide(bar);
    }
}

void leave(int32_t abandoned) {
    DRAFT_screen.ends = 1;
    DRAFT_screen.abandoned = abandoned;
}

// "YESBUTTON1": drop the draft and leave.
void abandon() {
    DRAFT_Reset(pool, subset, 0);
    SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 0;
    // The exhibition flow goes to the team selection whichever way the player left. Otherwise
    // leftBack, set in handle_leaving, chooses between two screens back and one forward.
    if (DRAFT_IsExhibitionFlow()) {
        SCREEN_GoTo(SCREEN_PICKTEAM);
    } else if (DRAFT_screen.leftBack != 0) {
        SCREEN_PrevInFlow();
        SCREEN_PrevInFlow();
    } else {
        SCREEN_NextInFlow();
    }
    leave(1);
}

// Ends the drafting phase: complete is what later blocks picks and place changes in
// DRAFT_HandleInput and what lets the forward key leave with the rosters.
void finish_completion() {
    FEELEM_Hide(named("OVERLAY9"));
    open_overlay("OVERLAY8");
    draft().complete = 1;
    // Every button is enabled first, undoing what DRAFT_Command did for the computer's finish, and
    // then the two finish entries are disabled again because nothing is left to draft. The order
    // matters.
    set_buttons(kStateNormal);
    for (const char* name : kButtons) FE_ShowButtonFace(slot(name), kStateNormal);
    FE_SetButtonState(slot("CPUFINISHDRAFT"), kStateDisabled, 0);
    FE_SetButtonState(slot("CPUFINISHTXT"), kStateDisabled, 0);
    FE_ShowButtonFace(slot("CPUFINISHDRAFT"), kStateDisabled);
    FE_ShowButtonFace(slot("CPUFINISHTXT"), kStateDisabled);
}

// Only requests the closing overlay; overlay_step opens it. Called from turn(), that happens in
// the same pass, while from the log's closing step it waits for the next one.
void to_completion() {
    DRAFT_BuildSubset(kCpuFinishKind, pool, subset);
    DRAFT_RefreshGrids();
    DRAFT_screen.overlay = DRAFT_OV_FINISHED;
}

void step_review(int32_t delta) {
    const int32_t round = DRAFT_screen.reviewRound + delta;
    // Stepping past the first or last round does nothing and makes no sound.
    if (round < 0 || round >= DRAFT_PLACES) return;
    DRAFT_screen.reviewRound = round;
    DRAFT_screen.reviewScroll = 0;
    SFX_Command(kSoundChange);
    show_review_scroll();
}

// One step of the overlay state machine. The named states mostly open their overlay once and move
// on to a waiting state, such as 2, 8 or 12, which polls the buttons on later passes. Keeping the
// two apart stops an overlay from being reopened, and its sound replayed, on every pass.
void overlay_step() {
    DraftScreenState& s = DRAFT_screen;
    switch (s.overlay) {
    case DRAFT_OV_ASK_CPU:
        open_overlay("OVERLAY1");
        SFX_Command(kSoundButton);
        s.overlay = 2;
        break;
    case 2:
        if (pressed("YESBUTT"))
            close_overlay("OVERLAY1");
        else if (pressed("NOBUTT")) {
            // Turn mode 2 on every club makes turn() run the whole draft through the computer. The
            // other answer just closes the question and leaves the modes as they were.
            for (DraftClub& c : draft().clubs) c.turnMode = 2;
            close_overlay("OVERLAY1");
        }
        break;
    case DRAFT_OV_ABANDON:
        open_overlay("OVERLAY5");
        s.overlay = 8;
        break;
    case 8:
        if (pressed("NOBUTTON1"))
            close_overlay("OVERLAY5");
        else if (pressed("YESBUTTON1"))
            abandon();
        break;
    case DRAFT_OV_LOG:
        open_overlay("OVERLAY3");
        clear_log_grid();
        // Falls through so that the line which caused the log to open is written in this same
        // pass, after the grid has been cleared.
        s.overlay = DRAFT_OV_LOG_UP;
        [[fallthrough]];
    case DRAFT_OV_LOG_UP:
        if (s.linePending != 0) {
            DRAFT_AddLogLine(s.pendingLine);
            // Cleared once written, since this state runs on every pass while the log is up and
            // would repeat the line.
            s.linePending = 0;
        }
        show_round();
        break;
    case DRAFT_OV_TAKEN:
        open_overlay("OVERLAY4");
        SFX_Command(kSoundRefused);
        s.overlay = 12;
        break;
    case 12:
        if (pressed("OKAYBUTTON")) close_overlay("OVERLAY4");
        break;
    case DRAFT_OV_LOG_CLOSE:
        // Closing comes first because it resets the overlay state; to_completion then sets the
        // finished state, which would be lost the other way round.
        close_overlay("OVERLAY3");
        if (all_finished()) to_completion();
        break;
    case DRAFT_OV_LOG_PAUSE:
        // The alarm is polled once per pass, so the screen keeps running while the last lines stay
        // readable.
        if (TIMER_alarmdue() != 0) s.overlay = DRAFT_OV_LOG_CLOSE;
        break;
    case DRAFT_OV_NOT_OPEN:
        open_overlay("OVERLAY6");
        s.overlay = 16;
        break;
    case 16:
        if (pressed("OKAYBUTT")) close_overlay("OVERLAY6");
        break;
    case DRAFT_OV_OVER_CAP:
        open_overlay("OVERLAY7");
        s.overlay = 18;
        break;
    case 18:
        if (pressed("OKBUTT")) close_overlay("OVERLAY7");
        break;
    case DRAFT_OV_FINISHED:
        finish_completion();
        s.overlay = 20;
        break;
    case 20:
        if (pressed("DONEBUTT")) close_overlay("OVERLAY8");
        break;
    case DRAFT_OV_REVIEW:
        FEELEM_Hide(named("OVERLAY9"));
        open_overlay("DRAFTREVIEW");
        FEELEM_SetGridTextColour(named("DG2"), kWhite, kShadow);
        show_review_scroll();
        DRAFT_ShowReviewRound();
        s.overlay = 22;
        break;
    case 22:
        if (FE_WasPressed(slot("ROUNDRIGHT")))
            step_review(1);
        else if (FE_WasPressed(slot("ROUNDLEFT")))
            step_review(-1);
        else if (pressed("DONEREVBUTT"))
            close_overlay("DRAFTREVIEW");
        else
            break;
        // Reached only after one of the three buttons was pressed, because the break in the last
        // else leaves the switch. The grid is therefore not rewritten on idle passes.
        DRAFT_ShowReviewRound();
        break;
    default: break;
    }
}

// The log pause: the computer's picks stay readable for a moment before the log closes.
void start_log_pause() {
    TIMER_setalarm(DRAFT_LOG_PAUSE_TICKS);
    DRAFT_screen.overlay = DRAFT_OV_LOG_PAUSE;
}

// After a pick: log a computer's pick and hand the turn to the next club.
void after_pick() {
    DraftScreenState& s = DRAFT_screen;
    if (s.pickPending == 0) return;
    s.pickPending = 0;
    if (s.pickByComputer != 0) {
        // A log that is already up stays as it is; going back to the opening state would clear the
        // lines shown so far.
        if (s.overlay != DRAFT_OV_LOG_UP) s.overlay = DRAFT_OV_LOG;
        s.linePending = 1;
        ++s.cpuPicksShown;
    }
    // Turn order is array order and wraps round: with 4 clubs, index 3 is followed by 0.
    draft().current = (draft().current + 1) % draft().clubCount;
    show_club_names();
}

// Gives the current club one step. In mode 1 that is at most one pick per pass, by the computer or
// the user; in mode 2 the loop drafts for club after club within a single pass. Any overlay other
// than the log suspends turns, so a question has to be answered before play goes on.
void turn() {
    DraftScreenState& s = DRAFT_screen;
    if (s.overlay != DRAFT_OV_NONE && s.overlay != DRAFT_OV_LOG_UP) return;
    DraftClub* c = DRAFT_CurrentClub();
    if (!all_finished()) {
        // A full club is passed over without a pick, so the remaining clubs can still complete
        // their rosters.
        if (c->finished != 0 && c->turnMode == 1) {
            draft().current = (draft().current + 1) % draft().clubCount;
            show_club_names();
            return;
        }
        if (c->turnMode == 1) {
            if (c->computer != 0)
                DRAFT_CpuTurn();
            else
                DRAFT_UserTurn();
            after_pick();
            return;
        }
        // The computer finishes the draft at once.
        for (int32_t guard = 0; guard <= DRAFT_CLUBS * DRAFT_PLACES && !all_finished(); ++guard) {
            if (DRAFT_CurrentClub()->turnMode != 2) break;
            DRAFT_CpuFinishTurn();
            if (DRAFT_screen.pickPending == 0) DRAFT_CurrentClub()->finished = 1;
            after_pick();
            recount_finished();
        }
        return;
    }
    if (c->turnMode == 2) {
        // After a computer finish the turn may rest on any club, so it moves to the first one the
        // user controls and the grids then show that roster.
        for (int32_t i = 0; i < draft().clubCount; ++i)
            if (draft().clubs[i].computer == 0) {
                draft().current = i;
                show_club_names();
                break;
            }
    }
    if (draft().complete == 0) {
        // While the log is still up, completion is left to the log's own closing step, which calls
        // to_completion itself.
        if (s.overlay == DRAFT_OV_NONE) to_completion();
        return;
    }
    // A completed draft still takes input here, for looking through the players, reviewing rounds
    // or resetting.
    DRAFT_UserTurn();
}

void bind() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
}

// The order matters: both states are zeroed before the clubs are set up, the lists must exist
// before DRAFT_Reset receives them, and DRAFT_SetupElements reads the subset's count.
void open() {
    bind();
    SCREEN_Load(binding, "zdraft.big", "draft.fel");
    SCREEN_Start();
    std::memset(&DRAFT_screen, 0, sizeof DRAFT_screen);
    // Zero is a valid place, so -1 is what forces the first DRAFT_UserTurn to build its player
    // list.
    DRAFT_screen.shownPlace = -1;
    std::memset(&DRAFT_state, 0, sizeof DRAFT_state);
    if (pool == nullptr) pool = static_cast<DraftList*>(MEM_alloc("pool", sizeof(DraftList), MEM_TOP));
    if (subset == nullptr)
        subset = static_cast<DraftList*>(MEM_alloc("poolsubset", sizeof(DraftList), MEM_TOP));
    DRAFT_InitClubs();
    FE_ClearFreeAgents();
    DRAFT_Reset(pool, subset, 1);
    // The question whether the computer should draft comes up only outside the exhibition flow and
    // when at least one club has a user.
    DRAFT_screen.overlay =
        !DRAFT_IsExhibitionFlow() && draft().anyUser != 0 ? DRAFT_OV_ASK_CPU : DRAFT_OV_NONE;
    draft().current = 0;
    show_club_names();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), slot("HELPTEXT2"), -1);
    const int32_t mode = DRAFT_IsExhibitionFlow() ? kModeExhibition : kModeSeason;
    FE_SetTextId(slot("MODETEXT"), mode);
    FE_SetTextId(slot("SHDMODETEXT"), mode);
    DRAFT_SetupElements();
    DRAFT_RefreshGrids();
}

void close() {
    MEM_free(pool);
    MEM_free(subset);
    // Nulled so that the next visit allocates new lists; open() allocates only where the pointer
    // is null.
    pool = subset = nullptr;
    PCARD_FreeAllPhotos();
}

// Forward and back in state 0: a finished draft leaves, any other asks first.
bool handle_leaving(uint32_t code) {
    DraftScreenState& s = DRAFT_screen;
    // The keys are ignored while an overlay, the computer's log included, or the player card is
    // up. False tells act to carry on with the normal turn.
    if (s.overlay != DRAFT_OV_NONE || PCARD_IsShown(PCARD_LEFT) != 0) return false;
    if (code == kCodeForward) {
        // Having all clubs finished is not enough: complete is set only when the closing overlay
        // opens, so the player sees that before leaving.
        if (all_finished() && draft().complete != 0) {
            SFX_Command(kSoundButton);
            if (DRAFT_IsExhibitionFlow())
                SCREEN_GoTo(SCREEN_PICKTEAM);
            else
                SCREEN_NextInFlow();
            // Needs both lists, so it has to run before close() frees them.
            DRAFT_CommitRosters(pool, subset);
            leave(0);
            return true;
        }
        s.leftBack = 0;
        s.overlay = DRAFT_OV_ABANDON;
        return true;
    }
    if (code == kCodeBack) {
        s.leftBack = 1;
        s.overlay = DRAFT_OV_ABANDON;
        return true;
    }
    return false;
}

// The finished count is refreshed before the turn, which depends on it, and again after it, since
// that turn may have made the last pick. Returns true once leave() has been called.
bool act(uint32_t code) {
    if (!handle_leaving(code)) {
        recount_finished();
        turn();
        if (PCARD_IsShown(PCARD_LEFT) != 0) PCARD_HandleInput(PCARD_LEFT);
    }
    recount_finished();
    if (all_finished() && DRAFT_screen.overlay == DRAFT_OV_LOG_UP) {
        // The last computer pick still has its line queued, and the pause state writes no lines.
        // Stepping the overlays first puts the line in the log before the pause begins.
        if (DRAFT_screen.linePending != 0) overlay_step();
        DRAFT_RefreshGrids();
        start_log_pause();
    }
    overlay_step();
    return DRAFT_screen.ends != 0;
}

// A click on row r (below 9) of a grid, -1 without one.
int32_t clicked_row(const char* name) {
    FeElement* grid = named(name);
    if (grid == nullptr || !FEELEM_WasPressed(grid)) return -1;
    int32_t row = -1, column = -1;
    if (FEELEM_CellAtMouse(grid, &row, &column) == 0) return -1;
    // The mouse cell counts header rows too: with one header row, cell row 3 is data row 2, and a
    // click on the header turns negative and is rejected.
    row -= grid->headerRows;
    return row >= 0 && row < DRAFT_SHOWN_PLACES ? row : -1;
}

// Selects a place and scrolls no further than needed to show it. If nine rows are shown from place
// 0, selecting place 9 moves the top to 1 and highlights row 8. A place out of range changes
// nothing.
void select_place(int32_t place) {
    DraftClub* c = DRAFT_CurrentClub();
    if (place < 0 || place >= DRAFT_PLACES) return;
    if (place < c->placeTop) c->placeTop = place;
    if (place >= c->placeTop + DRAFT_SHOWN_PLACES) c->placeTop = place - DRAFT_SHOWN_PLACES + 1;
    c->placeRow = place - c->placeTop;
    DRAFT_ShowPlacesBar(c->placeTop);
}

void hold_for_card() {
    FeElement* grid = named("POOLGRID");
    if (grid == nullptr || FEELEM_HeldOn(grid) == 0) return;
    int32_t row = -1, column = -1;
    if (FEELEM_CellAtMouse(grid, &row, &column) == 0) return;
    const int32_t index = DRAFT_CurrentClub()->poolTop + row - grid->headerRows;
    // A card already open stays with its player, so holding the button does not reopen it on every
    // pass.
    if (index >= 0 && index < subset->count && PCARD_IsShown(PCARD_LEFT) == 0)
        PCARD_Open(PCARD_LEFT, subset->team[index], subset->slot[index]);
}

}  // namespace

// Null past either end of the list, so a caller can count upward until it gets null.
const char* DRAFT_SlotName(int32_t n) { return n >= 0 && n < kSlots ? kNames[n] : nullptr; }
DraftList* DRAFT_Pool() { return pool; }
DraftList* DRAFT_Subset() { return subset; }

void DRAFT_ShowPlaceName(int32_t kind) {
    if (kind < 0 || kind >= DRAFT_PLACES) return;
    FE_SetTextId(slot("POSITIONNAME"), kHeadings[kind].text);
    FE_SetTextId(slot("SHDPOSITIONNAME"), kHeadings[kind].text);
    FE_SetShapeFrame(slot("DRAFTPOSLOGO"), kHeadings[kind].frame);
}

// The bar's range is capped at 255, so a list of 300 players gives 255.
void DRAFT_ShowSubsetBar(int32_t count) { FE_SetScrollBarByName("VERTSB2", count > 255 ? 255 : count, 0); }
void DRAFT_ShowPlacesBar(int32_t top) { FE_SetScrollBarByName("VERTSB1", DRAFT_PLACES, top); }

void DRAFT_ShowSpendable(int32_t amount) {
    char line[16];
    std::snprintf(line, sizeof line, "%d", amount);
    FE_SetText(slot("POINTSTEXT"), line);
}

// Empties the review grid, returns to round one and enables all six buttons, including those that
// DRAFT_Command and finish_completion disable.
void DRAFT_ResetView() {
    FeElement* grid = named("DG2");
    for (int32_t r = 0; r < DRAFT_REVIEW_ROWS; ++r) FEELEM_SetCellText(grid, r, 0, "");
    DRAFT_screen.reviewRound = DRAFT_screen.reviewScroll = 0;
    DRAFT_screen.logLines = 0;
    set_buttons(kStateNormal);
    for (const char* name : kButtons) FE_ShowButtonFace(slot(name), kStateNormal);
}

void DRAFT_CpuTurn() {
    char name[32] = "";
    int32_t picked = 0, word = 0;
    DRAFT_CpuPick(pool, subset, &picked, name, &word);
    // Without a pick nothing is pending, so after_pick leaves the turn with this club.
    if (picked == 0) return;
    DraftScreenState& s = DRAFT_screen;
    s.pickPending = 1;
    s.pickByComputer = 1;
    // The line is put together now because after_pick moves the turn on before overlay_step writes
    // it; by then the current club would be the wrong one.
    std::snprintf(s.pendingLine, sizeof s.pendingLine, "%s drafts %s %s",
                  text(LANG_TeamTextId948(DRAFT_CurrentClub()->club)), text(word), name);
}

void DRAFT_CpuFinishTurn() {
    show_club_names();
    int32_t picked = 0;
    DRAFT_CpuPick(pool, subset, &picked, nullptr, nullptr);
    DRAFT_screen.pickPending = picked;
    // Marked as not the computer's, although it is, so that after_pick neither opens the log nor
    // queues a line for each pick of the bulk finish.
    DRAFT_screen.pickByComputer = 0;
    DRAFT_RefreshGrids();
}

void DRAFT_UserTurn() {
    DraftScreenState& s = DRAFT_screen;
    const int32_t place = DRAFT_CurrentPlace();
    // The list is rebuilt when the selected place has changed, or when computer picks were logged
    // since the last user turn, as those may have taken players it still shows. Otherwise the
    // scroll position and highlight are kept.
    if ((place != s.shownPlace || s.cpuPicksShown != 0) && !all_finished()) {
        DRAFT_BuildSubset(place, pool, subset);
        DRAFT_CurrentClub()->poolTop = DRAFT_CurrentClub()->poolRow = 0;
        s.shownPlace = place;
        DRAFT_RefreshGrids();
    }
    DRAFT_HandleInput(0);
    s.cpuPicksShown = 0;
    // The log is still up from the computer's picks when the turn reaches the user, so its timed
    // closing starts here. Turns stay suspended until it is gone.
    if (s.overlay == DRAFT_OV_LOG_UP) start_log_pause();
    if (s.abandonPending != 0) {
        s.abandonPending = 0;
        s.overlay = DRAFT_OV_ABANDON;
    }
}

// Handles at most one action per pass, the first match in the chain. The parameter is unused;
// input is read from the elements themselves.
void DRAFT_HandleInput(uint32_t) {
    DraftScreenState& s = DRAFT_screen;
    DraftClub* c = DRAFT_CurrentClub();
    // Once the draft is complete, places can no longer be changed nor players picked, but the pool
    // can still be browsed.
    const bool open = draft().complete == 0;
    if (FE_WasPressed(slot("CPUFINISHDRAFT")) && FE_GetButtonFace(slot("CPUFINISHDRAFT")) != kStateDisabled) {
        SFX_Command(kSoundPanel);
        DRAFT_Command(1, pool);
    } else if (FE_WasPressed(slot("RESETDRAFT")) && FE_GetButtonFace(slot("RESETDRAFT")) != kStateDisabled) {
        SFX_Command(kSoundPanel);
        if (SCREEN_RunOverlay(slot("OVRESETDRAFT"), slot("OVRESETNO"), slot("OVRESETYES"), -1) == 2)
            DRAFT_Command(2, pool);
    } else if (open && FE_WasPressed(slot("TEAMLEFT"))) {
        DRAFT_PrevPlace();
    } else if (open && FE_WasPressed(slot("TEAMRIGHT"))) {
        DRAFT_NextPlace();
    } else if (FE_WasPressed(slot("DRAFTREV")) && FE_GetButtonFace(slot("DRAFTREV")) != kStateDisabled) {
        s.overlay = DRAFT_OV_REVIEW;
    } else if (const int32_t row = open ? clicked_row("TEAMGRID") : -1; row >= 0) {
        // Only the selection moves here. The next DRAFT_UserTurn notices that the place differs
        // from shownPlace and builds the matching player list.
        select_place(c->placeTop + row);
        SFX_Command(kSoundChange);
        DRAFT_RefreshGrids();
    } else if (const int32_t poolRow = clicked_row("POOLGRID"); poolRow >= 0) {
        if (c->poolTop + poolRow < subset->count) {
            // A click on the highlighted row picks the player, a click on another row only
            // highlights it. A new list starts with row 0 highlighted, so one click there picks at
            // once.
            if (poolRow == c->poolRow && open) {
                DRAFT_PickSelected(pool, subset);
            } else {
                c->poolRow = poolRow;
                SFX_Command(kSoundChange);
                FE_SetScrollBarByName("VERTSB2", -1, c->poolTop);
            }
            DRAFT_RefreshGrids();
        }
    } else {
        hold_for_card();
    }
}

void DRAFT_PickSelected(DraftList* poolList, DraftList* subsetList) {
    DraftScreenState& s = DRAFT_screen;
    DraftClub* c = DRAFT_CurrentClub();
    // Result 0 is a successful pick, and only that raises pickPending. Each refusal selects the
    // overlay that explains it, and the turn stays with the same club.
    switch (DRAFT_TryPick(poolList, subsetList)) {
    case 0:
        DRAFT_MovePlace(DRAFT_CurrentPlace(), 1);
        s.pickPending = 1;
        s.pickByComputer = 0;
        break;
    case 1: s.overlay = DRAFT_OV_NOT_OPEN; break;
    case 2: s.overlay = DRAFT_OV_OVER_CAP; break;
    default: s.overlay = DRAFT_OV_TAKEN; break;
    }
    if (c->picks >= DRAFT_PLACES) c->finished = 1;
}

void DRAFT_Command(int32_t command, DraftList* poolList) {
    if (command == 1) {
        if (draft().complete != 0) return;
        // Only switches the mode and puts up the waiting overlay; the drafting itself runs in
        // turn() on a later pass. The overlay and the disabled buttons last until
        // finish_completion.
        for (DraftClub& c : draft().clubs) c.turnMode = 2;
        DRAFT_MovePlace(DRAFT_CurrentPlace(), 0);
        open_overlay("OVERLAY9");
        set_buttons(kStateDisabled);
        for (const char* name : kButtons) FE_ShowButtonFace(slot(name), kStateDisabled);
        return;
    }
    if (command == 2) {
        DRAFT_Reset(poolList, subset, 1);
        draft().finishedCount = 0;
        draft().current = 0;
        show_club_names();
        for (DraftClub& c : draft().clubs) c.computer = 0;
        // Forces the next user turn to rebuild the player list, even if the selected place is the
        // same as before the reset.
        DRAFT_screen.shownPlace = -1;
        DRAFT_RefreshGrids();
    }
}

void DRAFT_UpdateOverlays() { overlay_step(); }

void DRAFT_RefreshGrids() {
    FeElement* places = named("TEAMGRID");
    for (int32_t r = 0; r < DRAFT_SHOWN_PLACES; ++r) fill_team_row(places, r);
    if (budgets_on()) {
        char line[16];
        std::snprintf(line, sizeof line, "%d", DRAFT_CurrentClub()->capLeft);
        FEELEM_SetText(named("SALARYCAPNUM"), line);
    }
    FeElement* players = named("POOLGRID");
    for (int32_t r = 0; r < DRAFT_SHOWN_PLACES; ++r) fill_pool_row(players, r);
    FEELEM_Invalidate(places);
    FEELEM_Invalidate(players);
}

// Appends a line and rewrites the whole grid. When the log is full the oldest line drops out: row
// 1 moves to row 0, and the new text takes the freed last row. Rows beyond logLines are blanked.
void DRAFT_AddLogLine(const char* line) {
    DraftScreenState& s = DRAFT_screen;
    if (s.logLines == DRAFT_LOG_ROWS) {
        std::memmove(s.logText[0], s.logText[1], sizeof s.logText - sizeof s.logText[0]);
        --s.logLines;
    }
    std::snprintf(s.logText[s.logLines++], sizeof s.logText[0], "%s", line);
    FeElement* grid = named("DG1");
    for (int32_t r = 0; r < DRAFT_LOG_ROWS; ++r)
        FEELEM_SetCellText(grid, r, 0, r < s.logLines ? s.logText[r] : "");
    FEELEM_Invalidate(grid);
}

int32_t DRAFT_CountRoundPicks() {
    const DraftScreenState& s = DRAFT_screen;
    int32_t n = 0;
    for (int32_t r = 0; r < DRAFT_REVIEW_ROWS; ++r) {
        const int32_t turn = s.reviewScroll + r;
        // The scroll offset can carry a row past the last club, so the turn is checked before the
        // log is indexed. DRAFT_EMPTY marks a turn in which no pick was recorded.
        if (turn < DRAFT_CLUBS && draft().log[s.reviewRound][turn][0] != DRAFT_EMPTY) ++n;
    }
    return n;
}

void DRAFT_ShowReviewRound() {
    const DraftScreenState& s = DRAFT_screen;
    char line[96];
    std::snprintf(line, sizeof line, "%d", s.reviewRound + 1);
    FEELEM_SetText(named("REVIEWROUND"), line);
    FeElement* grid = named("DG2");
    for (int32_t r = 0; r < DRAFT_REVIEW_ROWS; ++r) {
        const int32_t turn = s.reviewScroll + r;
        const uint16_t* entry = turn < DRAFT_CLUBS ? draft().log[s.reviewRound][turn] : nullptr;
        // Starts empty for each row, so a turn without a pick clears whatever an earlier round
        // left in the cell.
        line[0] = '\0';
        if (entry != nullptr && entry[0] != DRAFT_EMPTY) {
            char name[32] = "";
            // A log entry holds the drafting club first, then the club and slot the player comes
            // from. His name and position are looked up through the latter two.
            TEAM_GetPlayerName(entry[1], entry[2], name);
            std::snprintf(line, sizeof line, "%s drafted %s %s", text(LANG_TeamTextId948(entry[0])),
                          position_text(entry[1], entry[2]), name);
        }
        FEELEM_SetCellText(grid, r, 0, line);
    }
    FEELEM_Invalidate(grid);
}

void DRAFT_PrevPlace() {
    // At the first place select_place ignores -1, so the selection stops there and does not wrap,
    // though the sound still plays. DRAFT_NextPlace behaves the same at the last place.
    select_place(DRAFT_CurrentPlace() - 1);
    SFX_Command(kSoundScroll);
    DRAFT_RefreshGrids();
}

void DRAFT_NextPlace() {
    select_place(DRAFT_CurrentPlace() + 1);
    SFX_Command(kSoundScroll);
    DRAFT_RefreshGrids();
}

void DRAFT_SetupElements() {
    // The salary elements appear only outside the exhibition flow and with budgets switched on.
    const bool shown = !DRAFT_IsExhibitionFlow() && budgets_on();
    for (const char* name : {"SALARY", "DRAFTSQBAR", "DRAFTROUNDBAR", "SALARYCAP"}) {
        if (shown)
            FEELEM_Show(named(name));
        else
            FEELEM_Hide(named(name));
    }
    FE_SetScrollBarByName("VERTSB1", DRAFT_PLACES, 0);
    DRAFT_ShowSubsetBar(subset->count);
    FE_SetScrollBarByName("REVIEWSCROLL", kReviewScrollItems, 0);
    if (FeElement* e = named("VERTSB1")) e->onChange = DRAFT_PlacesScrolled;
    if (FeElement* e = named("VERTSB2")) e->onChange = DRAFT_PoolScrolled;
    if (FeElement* e = named("REVIEWSCROLL")) e->onChange = DRAFT_ReviewScrolled;
    for (const char* name : {"TEAMGRID", "POOLGRID"}) {
        FeElement* grid = named(name);
        FEELEM_SetColumnWidth(grid, 0, 20);
        FEELEM_SetColumnWidth(grid, 1, 120);
        FEELEM_SetColumnWidth(grid, 2, 30);
        FEELEM_SetGridTextColour(grid, kWhite, kShadow);
        FEELEM_Show(grid);
    }
}

// Keeps the same place selected while it remains visible, else moves the highlight to the nearest
// edge. If nine rows are shown and place 12 is selected, top 5 gives row 7, top 2 gives row 8 and
// top 14 gives row 0. In the last two cases the selected place itself changes.
void DRAFT_PlacesScrolled(FeElement* bar) {
    DraftClub* c = DRAFT_CurrentClub();
    const int32_t top = bar->state > DRAFT_TOP_PLACE ? static_cast<int32_t>(DRAFT_TOP_PLACE) : bar->state;
    const int32_t place = DRAFT_CurrentPlace();
    c->placeTop = top;
    c->placeRow =
        place < top ? 0 : (place >= top + DRAFT_SHOWN_PLACES ? DRAFT_SHOWN_PLACES - 1 : place - top);
    DRAFT_RefreshGrids();
}

void DRAFT_PoolScrolled(FeElement* bar) {
    DraftClub* c = DRAFT_CurrentClub();
    // Only the top moves. The highlight keeps its screen row and so comes to rest on a different
    // player.
    c->poolTop = bar->state;
    DRAFT_RefreshGrids();
}

void DRAFT_ReviewScrolled(FeElement* bar) {
    DRAFT_screen.reviewScroll = bar->state;
    DRAFT_ShowReviewRound();
}

// Returns 0 however the visit ends; whether the draft was dropped is recorded in
// DRAFT_screen.abandoned.
int32_t DRAFT_Screen() {
    open();
    SCREENS_RunLoop(act);
    close();
    return 0;
}
