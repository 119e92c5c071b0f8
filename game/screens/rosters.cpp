/*
 * Keeps a working copy of one team's batting order, bench, rotation and bullpen in the shared
 * ROSTERS_view and carries the user's changes back to the stored team. ROSTERS_Rebuild fills the
 * view in a fixed order, because the bench depends on the slot positions and the batting order,
 * and the bullpen on the pitchers and the rotation. ROSTERS_SelectCell turns clicks into swaps; an
 * accepted swap edits the view first and then stores it, for both line-up kinds when the rotation
 * changed. If the team is a side of the match, the match is updated too.
 */
#include "game/screens/rosters.h"

#include <cstring>
#include <utility>

#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/battingorder.h"
#include "game/match/manager.h"
#include "game/match/matchstate.h"
#include "game/screens/playoff.h"

RosterView ROSTERS_view;

namespace {

constexpr int32_t kExhibitionMode = 0, kPlayoffMode = 2, kDraftMode = 3, kPickMode = 4;
constexpr int32_t kCreatedTeam = 40, kFirstCreatedId = 825, kCreatedHomeRuns = 75;
constexpr int32_t kLeagueTeams = 30, kAllStarTeams = 32, kFirstOwnRosterTeam = 30, kLastOwnRosterTeam = 36;
constexpr int32_t kChallengeGame = 4;
constexpr int32_t kHomeRunsField = 5;
// The draft mode keeps its clubs in the season area: up to eight, ended by 255.
constexpr int32_t kDraftClubs = 8360, kDraftClubCount = 8;
constexpr int32_t kBatters = 9, kNoId = 0x3FF;

RosterView& v() { return ROSTERS_view; }

// Reads the positions of the view's own team, so list_slots must have run for that team first. A
// slot outside 0 to 24 counts as no pitcher.
bool is_pitcher_slot(int32_t slot) {
    return slot >= 0 && slot < ROSTERS_SLOTS && v().slotPositions[slot] == POS_P;
}

// The check for a negative id must stay ahead of the search: empty slots also read as negative
// ids, so "no player" could otherwise match an empty slot.
int32_t slot_of(int32_t team, int32_t id) {
    if (id < 0) return -1;
    for (int32_t s = 0; s < ROSTERS_SLOTS; ++s)
        if (PLAYER_GetIdAt(team, s) == id) return s;
    return -1;
}

// The batter's roster slot on this team, -1 when he is on no roster of it. The league's
// search answers team 0, slot 0 for an id it does not find: only a slot that really holds
// the id counts.
int32_t batter_slot(int32_t team, int32_t id) {
    if (team >= kFirstOwnRosterTeam && team <= kLastOwnRosterTeam) return slot_of(team, id);
    int32_t foundTeam = -1, foundSlot = -1;
    LEAGUE_FindPlayer(id, &foundTeam, &foundSlot);
    if (foundTeam != team || PLAYER_GetIdAt(foundTeam, foundSlot) != id) return -1;
    return foundSlot;
}

int32_t position_of(int32_t team, int32_t slot) {
    if (PLAYER_GetIdAt(team, slot) < 0) return -1;
    PlayerRecord record;
    TEAM_GetPlayerRecord(team, slot, &record);
    return PLAYER_GetRecordField(&record, 10);
}

// Used just to rank replacements. A player with id 825 or higher counts as 75 home runs without
// his statistics being read, so he outranks a batter with 74 and ties with one who has 75.
int32_t base_home_runs(int32_t team, int32_t slot) {
    if (PLAYER_GetIdAt(team, slot) >= kFirstCreatedId) return kCreatedHomeRuns;
    BattingStats stats;
    TEAM_GetBattingStats(team, slot, &stats, 1);
    return STATS_GetBattingField(&stats, kHomeRunsField, 0);
}

bool in_order(int32_t slot) {
    for (int32_t i = 0; i < ROSTERS_ORDER; ++i)
        if (v().batterSlots[i] == slot && v().batterIds[i] >= 0) return true;
    return false;
}

bool in_rotation(int32_t slot) {
    for (int32_t k = 0; k < v().rotationCount; ++k)
        if (v().rotationSlots[k] == slot) return true;
    return false;
}

// Everything that asks for a slot's position later reads slotPositions, so this runs before the
// bench is listed. An empty slot gets -1 and goes into neither the pitchers nor the fielders.
void list_slots() {
    RosterView& r = v();
    r.pitcherCount = r.fielderCount = 0;
    for (int32_t s = 0; s < ROSTERS_SLOTS; ++s) {
        r.slotPositions[s] = position_of(r.team, s);
        if (r.slotPositions[s] < 0) continue;
        if (r.slotPositions[s] == POS_P)
            r.pitchers[r.pitcherCount++] = s;
        else
            r.fielders[r.fielderCount++] = s;
    }
}

void store_rotation() {
    int16_t ids[ROSTERS_ROTATION];
    for (int32_t k = 0; k < v().rotationCount; ++k) ids[k] = static_cast<int16_t>(v().rotationIds[k]);
    TEAM_SetRotation(v().team, ids, v().rotationCount);
}

// A change to the starting rotation reaches the pitcher's batting entry of both kinds.
void rotation_changed(bool firstChanged) {
    // A new first starter has to be in the view before the current line-up is committed. The
    // rotation is stored next, and only then are both kinds written, since that step rebuilds the
    // view from the stored team.
    if (firstChanged) ROSTERS_SyncStartingPitcher();
    store_rotation();
    ROSTERS_CommitBothLineups();
}

bool mode_cycles_playoff_teams() { return SETTINGS_Get()->gameMode == kPlayoffMode; }

// With two teams the step direction has no effect: the answer is the other side. Otherwise the
// walk wraps round at both ends, so with 30 teams a step of -1 from team 0 gives (0 - 1 + 30) % 30
// = 29.
int32_t step_team(int32_t team, int32_t step) {
    const RosterView& r = v();
    if (r.twoTeams) {
        const int32_t home = FE_GetSideTeam(0), visitors = FE_GetSideTeam(1);
        return team == home ? visitors : home;
    }
    const int32_t mode = SETTINGS_Get()->gameMode;
    const int32_t count = mode == kExhibitionMode || mode == kPickMode ? kAllStarTeams : kLeagueTeams;
    int32_t next = team < 0 || team >= count ? 0 : team;
    // In the play-off mode clubs outside the bracket are passed over. The starting club itself is
    // tried last, and if no club qualifies after a full round the team given comes back unchanged.
    for (int32_t n = 0; n < count; ++n) {
        next = (next + step + count) % count;
        if (!mode_cycles_playoff_teams() || ROSTERS_IsModeTeam(next)) return next;
    }
    return team;
}

}  // namespace

int32_t ROSTERS_IsModeTeam(int32_t team) {
    const int32_t mode = SETTINGS_Get()->gameMode;
    if (mode == kPlayoffMode) {
        const PlayoffState* playoff = PLAYOFF_State(PLAYOFF_Record());
        for (int8_t seed : playoff->seeds)
            if (seed == team) return 1;
        return 0;
    }
    if (mode != kDraftMode) return 0;
    const uint8_t* clubs = LEAGUE_GetSeasonRecord() + kDraftClubs;
    // A list that starts with 255 is empty, and this test has to come before the one for team 40,
    // which belongs to the mode only when some club is listed.
    if (clubs[0] == 255) return 0;
    if (team == kCreatedTeam) return 1;
    for (int32_t k = 0; k < kDraftClubCount && clubs[k] != 255; ++k)
        if (clubs[k] == team) return 1;
    return 0;
}

// Looks only at non-pitchers who are not in the view's batting order, so the rows already found
// must be filled in before the call. The last slot with the wanted position wins, whatever its
// home runs. Without one, the most home runs decide, and the strict comparison leaves a tie with
// the lower slot.
int32_t ROSTERS_BestPlayerForPosition(int32_t team, int32_t position) {
    int32_t last = -1, best = -1, bestRuns = -1;
    for (int32_t s = 0; s < ROSTERS_SLOTS; ++s) {
        const int32_t p = position_of(team, s);
        if (p < 0 || p == POS_P || in_order(s)) continue;
        if (p == position) last = s;
        const int32_t runs = base_home_runs(team, s);
        if (runs > bestRuns) {
            best = s;
            bestRuns = runs;
        }
    }
    return last >= 0 ? last : best;
}

// Overwrites the view's team and kind as well as its order. The stored ids are indexed by position
// and the stored positions by batting row, so a batter is found in two steps: if row 2 holds
// position 4, his id is positionIds[4].
void ROSTERS_BuildLineupView(int32_t team, int32_t kind) {
    RosterView& r = v();
    r.team = team;
    r.kind = kind;
    int16_t ids[ROSTERS_ORDER], positions[ROSTERS_ORDER];
    TEAM_GetLineupIds(team, ids, kind == ROSTERS_KIND_DH);
    TEAM_GetLineupPositions(team, positions, kind == ROSTERS_KIND_DH);
    // An empty stored word reads back as the whole id field set.
    for (int32_t p = 0; p < ROSTERS_ORDER; ++p) r.positionIds[p] = ids[p] >= kNoId ? -1 : ids[p];
    // Found batters first, so that a replacement is never a player who bats elsewhere.
    bool missing[ROSTERS_ORDER] = {};
    for (int32_t i = 0; i < ROSTERS_ORDER; ++i) {
        r.code[i] = positions[i] % ROSTERS_ORDER;
        r.batterSlots[i] = -1;
        r.batterIds[i] = -1;
    }
    for (int32_t i = 0; i < ROSTERS_ORDER; ++i) {
        const int32_t id = r.positionIds[r.code[i]];
        if (id < 0) continue;
        const int32_t slot = batter_slot(team, id);
        if (slot < 0) {
            missing[i] = true;
            continue;
        }
        r.batterSlots[i] = slot;
        r.batterIds[i] = id;
    }
    // Only a row whose stored player is no longer on the team is refilled; a position stored empty
    // stays empty. Each replacement enters the order at once, so the next search can't choose him
    // again. The pitcher's row is left for the starter below.
    for (int32_t i = 0; i < kBatters; ++i) {
        if (!missing[i] || r.code[i] == POS_P) continue;
        const int32_t slot = ROSTERS_BestPlayerForPosition(team, r.code[i]);
        r.batterSlots[i] = slot;
        r.batterIds[i] = slot >= 0 ? PLAYER_GetIdAt(team, slot) : -1;
        r.positionIds[r.code[i]] = r.batterIds[i];
    }
    // Without the designated hitter only nine rows bat, so the tenth is emptied along with the
    // player at its position. This comes before the starter is placed, because the pitcher may
    // fall back to that tenth row.
    if (kind == ROSTERS_KIND_PLAIN) {
        r.batterIds[9] = r.batterSlots[9] = -1;
        r.positionIds[r.code[9]] = -1;
    }
    const int32_t searched = kind == ROSTERS_KIND_PLAIN ? kBatters : ROSTERS_ORDER;
    int32_t pitcher = 9;
    for (int32_t i = 0; i < searched; ++i)
        if (r.code[i] == POS_P) {
            pitcher = i;
            break;
        }
    // The pitcher's entry is taken from the next starter rather than from the stored line-up. If
    // none of the searched rows has the pitcher's position, row 9 is given it.
    const int32_t starter = TEAM_GetNextStarter(team);
    r.code[pitcher] = POS_P;
    r.batterIds[pitcher] = starter;
    r.batterSlots[pitcher] = slot_of(team, starter);
    r.positionIds[POS_P] = starter;
    r.batterCount = kBatters;
}

// Needs the slot positions and the finished batting order. Pitchers who don't bat are listed here
// too, and ROSTERS_SwapWithBench turns them away.
void ROSTERS_ListBench() {
    RosterView& r = v();
    r.benchCount = 0;
    for (int32_t s = 0; s < ROSTERS_SLOTS; ++s)
        if (r.slotPositions[s] >= 0 && !in_order(s)) r.bench[r.benchCount++] = s;
}

// The stored rotation is validated before it is read. Rows past its count are set to -1 so that
// nothing remains from a team shown earlier.
void ROSTERS_BuildRotationView() {
    RosterView& r = v();
    TEAM_ValidateRotation(r.team);
    int16_t ids[ROSTERS_ROTATION];
    int32_t count = 0;
    TEAM_GetRotation(r.team, ids, &count);
    r.rotationCount = count;
    for (int32_t k = 0; k < ROSTERS_ROTATION; ++k) {
        r.rotationIds[k] = k < count ? ids[k] : -1;
        r.rotationSlots[k] = k < count ? slot_of(r.team, ids[k]) : -1;
    }
}

void ROSTERS_BuildBullpen() {
    RosterView& r = v();
    r.bullpenCount = 0;
    for (int32_t k = 0; k < r.pitcherCount; ++k)
        if (!in_rotation(r.pitchers[k])) r.bullpen[r.bullpenCount++] = r.pitchers[k];
}

// The four row swaps call this before they check their rows, so a refused swap also drops the
// selection and returns both lists to their first row.
void ROSTERS_ClearSelections() {
    RosterView& r = v();
    r.lineupFirst = r.lineupSecond = r.benchSelected = ROSTERS_NONE;
    r.rotationFirst = r.rotationSecond = r.bullpenSelected = ROSTERS_NONE;
    r.defenceSelected = ROSTERS_NONE;
    r.benchTop = r.bullpenTop = 0;
}

void ROSTERS_Rebuild() {
    RosterView& r = v();
    STATSCR_BuildPlayerTable(&r.table, r.team, 1, 0);
    list_slots();
    ROSTERS_BuildLineupView(r.team, r.kind);
    ROSTERS_ListBench();
    ROSTERS_BuildRotationView();
    ROSTERS_BuildBullpen();
    ROSTERS_ClearSelections();
}

// The home team alone decides, for both sides: home team 13 gives the designated hitter, home team
// 14 does not, and team 30 does again.
int32_t ROSTERS_MatchLineupKind() {
    const int32_t home = FE_GetSideTeam(0);
    return (home >= 0 && home <= 13) || home == 30 ? ROSTERS_KIND_DH : ROSTERS_KIND_PLAIN;
}

int32_t ROSTERS_MatchSideOf(int32_t team) {
    for (int32_t side = 0; side < 2; ++side)
        if (FE_GetSideTeam(side) == team) return side;
    return -1;
}

// The players come from the view and only the destination from the arguments, so the view must
// hold this team and kind when it is called. Rows without a roster slot are not passed to the
// match, but an empty position is stored as -1.
void ROSTERS_CommitLineup(int32_t team, int32_t kind) {
    const RosterView& r = v();
    const int32_t side = ROSTERS_MatchSideOf(team);
    if (side >= 0)
        for (int32_t i = 0; i < ROSTERS_ORDER; ++i)
            if (r.batterSlots[i] >= 0) MANAGER_SetSlotPlayer(side, r.code[i], r.batterSlots[i]);
    int16_t ids[ROSTERS_ORDER], positions[ROSTERS_ORDER];
    for (int32_t k = 0; k < ROSTERS_ORDER; ++k) {
        ids[k] = static_cast<int16_t>(r.positionIds[k]);
        positions[k] = static_cast<int16_t>(r.code[k]);
    }
    TEAM_SetLineup(team, ids, positions, kind == ROSTERS_KIND_DH);
}

// Stores the current kind before the view is rebuilt, since rebuilding would lose the edit. The
// other kind is then built from its stored line-up, which brings in the starter, and stored as
// well. The last build returns the view to the kind the user was on, and the bench is listed again
// to match.
void ROSTERS_CommitBothLineups() {
    RosterView& r = v();
    const int32_t kind = r.kind, other = kind == ROSTERS_KIND_DH ? ROSTERS_KIND_PLAIN : ROSTERS_KIND_DH;
    ROSTERS_CommitLineup(r.team, kind);
    ROSTERS_BuildLineupView(r.team, other);
    ROSTERS_CommitLineup(r.team, other);
    ROSTERS_BuildLineupView(r.team, kind);
    ROSTERS_ListBench();
}

// The incoming player takes over both the batting row and the fielding position of the man he
// replaces, who takes his place in the bench list. A pitcher can neither leave nor enter the order
// this way.
int32_t ROSTERS_SwapWithBench(int32_t row, int32_t benchRow) {
    RosterView& r = v();
    ROSTERS_ClearSelections();
    if (row < 0 || row >= r.batterCount || benchRow < 0 || benchRow >= r.benchCount)
        return ROSTERS_SOUND_REFUSED;
    const int32_t incoming = r.bench[benchRow];
    if (r.code[row] == POS_P || is_pitcher_slot(incoming)) return ROSTERS_SOUND_REFUSED;
    const int32_t id = PLAYER_GetIdAt(r.team, incoming);
    r.bench[benchRow] = r.batterSlots[row];
    r.batterSlots[row] = incoming;
    r.batterIds[row] = id;
    r.positionIds[r.code[row]] = id;
    ROSTERS_CommitLineup(r.team, r.kind);
    return ROSTERS_SOUND_TAKEN;
}

// Exchanges two of the first nine rows. Each player takes his position with him, so positionIds
// needs no change.
int32_t ROSTERS_SwapBattingOrder(int32_t rowA, int32_t rowB) {
    RosterView& r = v();
    ROSTERS_ClearSelections();
    if (rowA < 0 || rowB < 0 || rowA >= ROSTERS_ORDER - 1 || rowB >= ROSTERS_ORDER - 1 || rowA == rowB)
        return ROSTERS_SOUND_REFUSED;
    // The match is told the two positions, not the rows, so they are read before the swap. It is
    // told only when the edited kind is the one the match uses.
    const int32_t codeA = r.code[rowA], codeB = r.code[rowB];
    std::swap(r.code[rowA], r.code[rowB]);
    std::swap(r.batterIds[rowA], r.batterIds[rowB]);
    std::swap(r.batterSlots[rowA], r.batterSlots[rowB]);
    const int32_t side = ROSTERS_MatchSideOf(r.team);
    if (side >= 0 && r.kind == ROSTERS_MatchLineupKind()) MATCH_SwapBattingOrder(side, codeA, codeB);
    ROSTERS_CommitLineup(r.team, r.kind);
    return ROSTERS_SOUND_TAKEN;
}

// Puts the first pitcher of the rotation into the batting entry that has the pitcher's position,
// searching from the last row up. With an empty rotation the line-up stays as it is.
void ROSTERS_SyncStartingPitcher() {
    RosterView& r = v();
    if (r.rotationCount < 1) return;
    for (int32_t i = ROSTERS_ORDER - 1; i >= 0; --i)
        if (r.code[i] == POS_P) {
            r.batterSlots[i] = r.rotationSlots[0];
            r.batterIds[i] = r.rotationIds[0];
            r.positionIds[POS_P] = r.rotationIds[0];
            return;
        }
}

int32_t ROSTERS_SwapRotation(int32_t rowA, int32_t rowB) {
    RosterView& r = v();
    ROSTERS_ClearSelections();
    if (rowA < 0 || rowB < 0 || rowA >= r.rotationCount || rowB >= r.rotationCount || rowA == rowB)
        return ROSTERS_SOUND_REFUSED;
    std::swap(r.rotationIds[rowA], r.rotationIds[rowB]);
    std::swap(r.rotationSlots[rowA], r.rotationSlots[rowB]);
    // Row 0 is the starter who appears in the line-up, so swapping rows 0 and 3 changes the
    // pitcher's batting entry while swapping rows 1 and 3 does not.
    rotation_changed(rowA == 0 || rowB == 0);
    return ROSTERS_SOUND_TAKEN;
}

int32_t ROSTERS_RotationFromBullpen(int32_t row, int32_t bullpenRow) {
    RosterView& r = v();
    ROSTERS_ClearSelections();
    if (row < 0 || row >= r.rotationCount || bullpenRow < 0 || bullpenRow >= r.bullpenCount)
        return ROSTERS_SOUND_REFUSED;
    const int32_t incoming = r.bullpen[bullpenRow];
    r.bullpen[bullpenRow] = r.rotationSlots[row];
    r.rotationSlots[row] = incoming;
    r.rotationIds[row] = PLAYER_GetIdAt(r.team, incoming);
    rotation_changed(row == 0);
    return ROSTERS_SOUND_TAKEN;
}

// Exchanges the fielding positions of two batters and leaves their batting rows alone. If row 2
// plays 4 and row 5 plays 6, row 2 ends with 6 and row 5 with 4, and positionIds follows. The
// pitcher and position 9 can't be chosen, and the same position twice is refused.
int32_t ROSTERS_SwapPositions(int32_t positionA, int32_t positionB) {
    RosterView& r = v();
    auto choosable = [](int32_t p) { return p >= 0 && p <= 8 && p != POS_P; };
    if (!choosable(positionA) || !choosable(positionB)) {
        r.defenceSelected = ROSTERS_NONE;
        return ROSTERS_SOUND_REFUSED;
    }
    int32_t rowA = -1, rowB = -1;
    for (int32_t i = 0; i < ROSTERS_ORDER; ++i) {
        if (r.code[i] == positionA && rowA < 0) rowA = i;
        if (r.code[i] == positionB && rowB < 0) rowB = i;
    }
    r.defenceSelected = ROSTERS_NONE;
    if (rowA < 0 || rowB < 0 || rowA == rowB) return ROSTERS_SOUND_REFUSED;
    std::swap(r.code[rowA], r.code[rowB]);
    std::swap(r.positionIds[positionA], r.positionIds[positionB]);
    const int32_t side = ROSTERS_MatchSideOf(r.team);
    if (side >= 0)
        for (int32_t i = 0; i < kBatters; ++i)
            MATCH_state.battingOrder[side][i] = static_cast<uint8_t>(r.code[i]);
    ROSTERS_CommitLineup(r.team, r.kind);
    return ROSTERS_SOUND_TAKEN;
}

// A swap takes a confirming click. Clicking rows 2 and 5 only marks them, and a further click on
// either one swaps them. A marked row and a marked bench or bullpen row work alike, in either
// order. Clicking a lone marked row again unmarks it.
int32_t ROSTERS_SelectCell(int32_t grid, int32_t row) {
    RosterView& r = v();
    const bool pitching = r.view == ROSTERS_VIEW_PITCHING;
    int32_t& first = pitching ? r.rotationFirst : r.lineupFirst;
    int32_t& second = pitching ? r.rotationSecond : r.lineupSecond;
    int32_t& other = pitching ? r.bullpenSelected : r.benchSelected;
    const int32_t rows = pitching ? r.rotationCount : r.batterCount;
    const int32_t otherRows = pitching ? r.bullpenCount : r.benchCount;
    // The rows are passed by value on purpose. The swaps clear the selection fields that first,
    // second and other refer to, so references would read -1 by the time the rows are used.
    auto swapRows = [&](int32_t a, int32_t b) {
        return pitching ? ROSTERS_SwapRotation(a, b) : ROSTERS_SwapBattingOrder(a, b);
    };
    auto withOther = [&](int32_t a, int32_t b) {
        return pitching ? ROSTERS_RotationFromBullpen(a, b) : ROSTERS_SwapWithBench(a, b);
    };
    if (grid == 0) {
        if (row < 0 || row >= rows) return 0;
        if (first == ROSTERS_NONE) {
            first = row;
            return 0;
        }
        if (row == first) {
            if (second != ROSTERS_NONE) return swapRows(first, second);
            if (other != ROSTERS_NONE) return withOther(first, other);
            first = ROSTERS_NONE;
            return 0;
        }
        if (row == second) return swapRows(first, second);
        // At most one partner is marked at a time: a second row drops the bench or bullpen choice,
        // and choosing there drops the second row.
        second = row;
        other = ROSTERS_NONE;
        return 0;
    }
    if (row < 0 || row >= otherRows) return 0;
    if (row == other) {
        if (first != ROSTERS_NONE) return withOther(first, other);
        other = ROSTERS_NONE;
        return 0;
    }
    other = row;
    second = ROSTERS_NONE;
    return 0;
}

int32_t ROSTERS_NextTeam(int32_t team) { return step_team(team, 1); }
int32_t ROSTERS_PrevTeam(int32_t team) { return step_team(team, -1); }

int32_t ROSTERS_IsViewOnly(int32_t team) {
    return SETTINGS_Get()->statMode == kChallengeGame && team == FE_GetSideTeam(0) ? 1 : 0;
}
