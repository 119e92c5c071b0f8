// Screen 34: the awards screen's layout, its pages and its input.
#include <cstring>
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
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/screens/awards.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/screenloop.h"
#include "game/screens/statfmt.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

// The position in this table is the slot number: slot() searches it and open() fills binding in
// the same order.
constexpr const char* kNames[] = {"HELPTEXT1", "TEAMLOGO",    "CITYNAME",
                                  "TEAMNAME",  "SHDCITYNAME", "SHDTEAMNAME"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

// Indexed by title, so the order must follow the title numbers 0 to 5.
constexpr const char* kTitles[6] = {"Stellmark Winner",
                                    "Stellmark MVP",
                                    "American League MVP",
                                    "National League MVP",
                                    "American League Best Pitcher",
                                    "National League Best Pitcher"};
constexpr int32_t kSoundScroll = 1005, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr uint32_t kWhite = 0xFFFFFF, kLightYellow = 0xFFFF80, kShadow = 0x080808;
constexpr int32_t kColumns = 3, kColumnWidth = 75, kNameWidth = 160, kPitcherCode = 1, kPitchingSplit = 9;
// Season figures by statistic column and label text.
constexpr int32_t kBatterColumns[AWARDS_FIGURES] = {0, 3, 4, 9, 10, 8};
// Parallel to kBatterColumns: entry k names the statistic in column entry k. The last label
// differs from the series table, which shows at-bats there.
constexpr int32_t kBatterLabels[AWARDS_FIGURES] = {43, 46, 47, 52, 53, 51};
constexpr int32_t kPitcherColumns[AWARDS_FIGURES] = {30, 31, 33, 35, 73, 36};
constexpr int32_t kPitcherLabels[AWARDS_FIGURES] = {69, 70, 72, 74, 77, 75};

// One entry longer than the names, for the null entry that ends the list.
FeBinding binding[kSlots + 1];
// The page's whole state. season is fixed on entry, so the forward and back rules do not shift
// when the flow changes.
struct AwardsScreen {
    int32_t season, title, team, rosterSlot;
    HrdPhoto photo;
} screen;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }

// The series table for pitchers uses id 0 for its last label, which falls outside the range and so
// becomes ER.
const char* label(int32_t id) { return id > 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : "ER"; }

void show_figures(const AwardsFigures& f) {
    FeElement* grid = named("DG1");
    for (int32_t k = 0; k < AWARDS_FIGURES; ++k) {
        // Labels go to rows 0 and 2 with values right below them: figure 4 has its label in row 2,
        // column 1 and its value in row 3, column 1.
        const int32_t row = k / kColumns * 2, column = k % kColumns;
        FEELEM_SetCellText(grid, row, column, label(f.labels[k]));
        FEELEM_SetCellText(grid, row + 1, column, f.values[k]);
    }
    FEELEM_Invalidate(grid);
}

void show_team(int32_t team) {
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), team);
    // The same text again for the shadow copies, which must match the front ones.
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), team);
    FE_SetShapeFrame(slot("TEAMLOGO"), team);
}

void show_player(int32_t team, int32_t rosterSlot) {
    // Stored before the check, so AWARDS_ShownPlayer reports what was last requested even when
    // nothing is drawn.
    screen.team = team;
    screen.rosterSlot = rosterSlot;
    if (team < 0 || rosterSlot < 0) return;
    show_team(team);
    char name[32] = "", fitted[32] = "";
    TEAM_GetPlayerName(team, rosterSlot, name);
    FE_FitPlayerName(fitted, name, kNameWidth);
    FEELEM_SetText(named("PLAYERNAME"), fitted);
    SHAPE* shape = nullptr;
    HRD_LoadPhotoCached(&screen.photo, &shape, team, rosterSlot, 0, 1, 1);
    if (FeElement* photo = named("PLAYERPHOTO")) {
        // The element keeps a pointer to the shape, so the photo must stay loaded while the page
        // can be drawn.
        photo->shape = shape;
        FEELEM_Invalidate(photo);
    }
}

void season_figures(int32_t team, int32_t rosterSlot, AwardsFigures* f) {
    BattingStats batting;
    PitchingStats pitching;
    PlayerRecord record;
    TEAM_GetBattingTotals(team, rosterSlot, &batting, 0);
    TEAM_GetPitchingTotals(team, rosterSlot, &pitching, 0);
    TEAM_GetPlayerRecord(team, rosterSlot, &record);
    // The title decides here, not the player's position: titles 4 and 5 are the pitching awards.
    // The series page looks at the player record instead.
    const bool pitcher = screen.title >= 4;
    for (int32_t k = 0; k < AWARDS_FIGURES; ++k) {
        f->labels[k] = pitcher ? kPitcherLabels[k] : kBatterLabels[k];
        STATFMT_Column(f->values[k], pitcher ? kPitcherColumns[k] : kBatterColumns[k], &batting, &pitching,
                       &record, nullptr, pitcher ? kPitchingSplit : 0);
    }
}

void fill_page() {
    const int32_t t = screen.title;
    for (const char* n : {"TITLETEXT", "TROPHYTEXT", "SHDTITLETEXT"}) FEELEM_SetText(named(n), kTitles[t]);
    FEELEM_SetShapeFrame(named("TROPHYPHOTO"), AWARDS_TrophyFrame(t));
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    if (t == AWARDS_CHAMPION) {
        FEELEM_Show(named("LOGOGROUP"));
        FEELEM_Hide(named("PLAYERGROUP"));
        // The champion's page has no player, which the slot of -1 records.
        screen.team = s->champion;
        screen.rosterSlot = -1;
        show_team(s->champion);
        // Merely showing this page closes the play-offs; the player needs to press nothing.
        AWARDS_MarkPlayoffsOver();
        return;
    }
    FEELEM_Hide(named("LOGOGROUP"));
    FEELEM_Show(named("PLAYERGROUP"));
    AwardsFigures f{};
    if (t == AWARDS_SERIES_STAR) {
        int32_t seed = -1, rosterSlot = -1;
        PLAYOFF_FinalSeriesStar(&seed, &rosterSlot);
        if (seed < 0 || rosterSlot < 0) return;
        // The star comes back as a seed, not a team number. Names, photo and record need the team
        // from seeds, while the series lines are indexed by the seed itself.
        const int32_t team = s->seeds[seed];
        PlayerRecord record;
        TEAM_GetPlayerRecord(team, rosterSlot, &record);
        show_player(team, rosterSlot);
        // Field 10 of the player record decides between the pitching and batting figures.
        AWARDS_SeriesFigures(s->lines[seed][rosterSlot], PLAYER_GetRecordField(&record, 10) == kPitcherCode,
                             &f);
    } else {
        int32_t team = -1, rosterSlot = -1;
        AWARDS_SeasonWinner(t, &team, &rosterSlot);
        // A negative team or slot means no winner was found, and the figures are not drawn.
        if (team < 0 || rosterSlot < 0) return;
        show_player(team, rosterSlot);
        season_figures(team, rosterSlot, &f);
    }
    show_figures(f);
}

void style_grid() {
    FeElement* grid = named("DG1");
    if (grid == nullptr) return;
    FEELEM_ApplyGridStyle(grid);
    for (int32_t c = 0; c < kColumns; ++c) FEELEM_SetColumnWidth(grid, c, kColumnWidth);
    FEELEM_AutoSizeColumns(grid);
    // Matches the layout of show_figures: even rows hold labels in white, odd rows values in light
    // yellow.
    for (int32_t row = 0; row < 4; ++row)
        FEELEM_SetRowTextColour(grid, row, row % 2 == 0 ? kWhite : kLightYellow, kShadow);
}

// The order matters. The mode is read first, since the entry work depends on it; the binding table
// is filled before loading; and the layout is loaded before the grid is styled and the first page
// filled, because both look elements up by name.
void open() {
    screen = AwardsScreen{AWARDS_IsSeasonMode(), 0, -1, -1, {nullptr, nullptr}};
    AWARDS_Enter(screen.season);
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zaward.big", "awards.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    style_grid();
    screen.title = screen.season ? AWARDS_FIRST_SEASON_TITLE : AWARDS_CHAMPION;
    fill_page();
}

void step(int32_t direction) {
    // The new title wraps within the range of the mode, and the whole page is then refilled from
    // it.
    screen.title = AWARDS_StepTitle(screen.title, direction, screen.season);
    fill_page();
    SFX_Command(kSoundScroll);
}

// Returns true once the next screen has been arranged, by going forward or back, and false while
// the page stays open.
bool act(uint32_t code) {
    if (code == kCodeForward) {
        SFX_Command(kSoundButton);
        AWARDS_Forward(screen.season);
        return true;
    }
    // Back works in season mode only; after the play-offs the code falls through to the button
    // checks.
    if (code == kCodeBack && screen.season) {
        SFX_Command(kSoundButton);
        SCREEN_GoTo(SCREEN_SEASONHUB);
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // One step at most is taken for each call, with the right button checked first.
    if (FEELEM_WasPressedByName(FELAYOUT_Root(), "RIGHTBUTTON"))
        step(1);
    else if (FEELEM_WasPressedByName(FELAYOUT_Root(), "LEFTBUTTON"))
        step(-1);
    return false;
}

}  // namespace

const char* AWARDS_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }
int32_t AWARDS_ShownTitle() { return screen.title; }
void AWARDS_ShownPlayer(int32_t* team, int32_t* rosterSlot) {
    *team = screen.team;
    *rosterSlot = screen.rosterSlot;
}

int32_t AWARDS_Screen() {
    open();
    SCREENS_RunLoop(act);
    // Freed after the loop has ended, because until then the photo element still points at the
    // shape.
    HRD_FreePhoto(&screen.photo);
    return 0;
}
