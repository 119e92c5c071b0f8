#pragma once
// The rosters screen's view of one team (batting order and bench, rotation and bullpen, the
// field positions) and the changes a user makes to it, and what it shares with the other
// team-building screens.
#include <cstdint>

#include "game/screens/statscr.h"

enum : int32_t {
    ROSTERS_VIEW_LINEUP = 0,
    ROSTERS_VIEW_PITCHING = 1,
    ROSTERS_VIEW_DEFENCE = 2,
    ROSTERS_KIND_PLAIN = 0,  // line-up without the designated hitter
    ROSTERS_KIND_DH = 2,
    ROSTERS_SLOTS = 25,
    ROSTERS_ORDER = 10,
    ROSTERS_ROTATION = 5,
    ROSTERS_NONE = -1,
    // Sounds of a change taken and of a change refused.
    ROSTERS_SOUND_TAKEN = 1005,
    ROSTERS_SOUND_REFUSED = 1008,
};

struct RosterView {
    int32_t team, view, kind;
    StatsTable table;                      // names in roster order
    int32_t slotPositions[ROSTERS_SLOTS];  // position code of each roster slot, -1 empty
    int32_t pitchers[ROSTERS_SLOTS], pitcherCount;
    int32_t fielders[ROSTERS_SLOTS], fielderCount;
    // Batter i plays position code[i]; positionIds[p] is the id of the player at position p.
    int32_t code[ROSTERS_ORDER], positionIds[ROSTERS_ORDER];
    int32_t batterSlots[ROSTERS_ORDER], batterIds[ROSTERS_ORDER], batterCount;
    int32_t bench[ROSTERS_SLOTS], benchCount, benchTop;
    int32_t rotationIds[ROSTERS_ROTATION], rotationSlots[ROSTERS_ROTATION], rotationCount;
    int32_t bullpen[ROSTERS_SLOTS], bullpenCount, bullpenTop;
    int32_t lineupFirst, lineupSecond, benchSelected;
    int32_t rotationFirst, rotationSecond, bullpenSelected;
    int32_t defenceSelected;
    int32_t editable, twoTeams, returnScreen, rememberedTeam;
};
extern RosterView ROSTERS_view;

// 1 when the club takes part in the current mode: one of the eight play-off clubs, or in the
// draft mode one of its listed clubs (a non-empty list also takes the created players, 40).
int32_t ROSTERS_IsModeTeam(int32_t team);
// The roster slot that fills a batting position whose player has left the team, -1 when
// every non-pitcher is already used.
int32_t ROSTERS_BestPlayerForPosition(int32_t team, int32_t position);

// Building the view of its team, view and kind.
void ROSTERS_BuildLineupView(int32_t team, int32_t kind);
void ROSTERS_ListBench();
void ROSTERS_BuildRotationView();
void ROSTERS_BuildBullpen();
void ROSTERS_Rebuild();
void ROSTERS_ClearSelections();

// The match sides' line-up kind: with the designated hitter for the first league's parks.
int32_t ROSTERS_MatchLineupKind();
int32_t ROSTERS_MatchSideOf(int32_t team);  // 0 home, 1 visitors, -1 neither
void ROSTERS_CommitLineup(int32_t team, int32_t kind);
void ROSTERS_CommitBothLineups();

// Changes; each answers the sound it plays (taken or refused). A refused change leaves the
// view and the stored line-ups as they were.
int32_t ROSTERS_SwapWithBench(int32_t row, int32_t benchRow);
int32_t ROSTERS_SwapBattingOrder(int32_t rowA, int32_t rowB);
int32_t ROSTERS_SwapRotation(int32_t rowA, int32_t rowB);
int32_t ROSTERS_RotationFromBullpen(int32_t row, int32_t bullpenRow);
int32_t ROSTERS_SwapPositions(int32_t positionA, int32_t positionB);
void ROSTERS_SyncStartingPitcher();
// A click on a cell of the line-up view (grid 0 the batting order, 1 the bench) or of the
// pitching view (0 the rotation, 1 the bullpen); answers the sound, 0 for none.
int32_t ROSTERS_SelectCell(int32_t grid, int32_t row);

// Team cycling in the current mode.
int32_t ROSTERS_NextTeam(int32_t team);
int32_t ROSTERS_PrevTeam(int32_t team);
// The challenge game's home club is shown but can't be changed.
int32_t ROSTERS_IsViewOnly(int32_t team);

int32_t ROSTERS_Screen();
const char* ROSTERS_SlotName(int32_t slot);  // null past the binding table
// The pitching grids' role label of a pitcher: "SP", "CP" or "RP".
const char* ROSTERS_RoleLabel(int32_t team, int32_t slot);
