/*
 * Holds the rules of the player draft: who may fill which place, what a club can still spend, how
 * a computer club picks, and how the finished draft becomes rosters. DRAFT_InitClubs and
 * DRAFT_Reset set up the shared DRAFT_state, the pool of free players and the subset that fits one
 * place. Each turn then works on the current club: a subset is built, a row chosen, and
 * DRAFT_TryPick checks it and moves the player from pool to club. Picks are kept as source club
 * and slot until DRAFT_CommitRosters turns them into player ids, so the rosters must stay
 * unchanged until then.
 */
#include "game/screens/draftrules.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/rating.h"
#include "game/league/settings.h"
#include "game/broadcast/sfx.h"
#include "game/screens/draft.h"
#include "tolm/cmn/maths.h"

// The functions here read the club on turn from DRAFT_state.current and do not move it, so the
// caller sets it before asking about places, money or picks.
DraftState DRAFT_state;

// One row per club and one column per pick; a value is an index into kKinds in
// DRAFT_StrategyPickKind and into kWords in position_word. Row 0 starts 9, 1, 11, so club 0 looks
// for a right fielder, then a starter, then a closer.
const uint8_t DRAFT_Plan[DRAFT_CLUBS][DRAFT_PLACES] = {
    {9, 1, 11, 1, 8, 6, 1, 3, 7, 5, 1, 3, 1, 10, 10, 10, 7, 2, 10, 7, 2, 6, 4, 4, 10},
    {1, 11, 3, 9, 1, 10, 4, 1, 8, 1, 5, 1, 10, 6, 10, 6, 10, 8, 7, 10, 7, 7, 2, 7, 2},
    {8, 6, 1, 3, 10, 11, 1, 1, 1, 3, 5, 2, 4, 10, 9, 2, 10, 1, 7, 7, 4, 10, 6, 7, 3},
    {11, 9, 7, 1, 3, 2, 10, 3, 1, 1, 1, 10, 10, 8, 4, 9, 4, 5, 10, 10, 6, 9, 2, 1, 10},
    {3, 7, 1, 1, 4, 8, 1, 11, 10, 10, 5, 1, 10, 2, 3, 6, 10, 10, 2, 4, 10, 10, 10, 9, 3},
    {7, 3, 1, 9, 2, 11, 1, 8, 5, 10, 10, 1, 6, 4, 1, 10, 1, 10, 10, 4, 2, 10, 3, 10, 4},
    {11, 3, 1, 9, 8, 5, 4, 4, 1, 7, 1, 1, 2, 10, 1, 3, 6, 2, 10, 10, 4, 9, 10, 10, 10},
    {1, 3, 1, 1, 11, 5, 8, 7, 1, 4, 10, 2, 2, 7, 3, 10, 10, 1, 10, 3, 9, 6, 6, 8, 10},
    {1, 11, 4, 1, 3, 5, 10, 6, 9, 8, 10, 7, 1, 2, 3, 2, 1, 1, 6, 10, 10, 10, 10, 2, 10},
    {1, 3, 1, 4, 1, 10, 1, 10, 9, 8, 7, 9, 7, 5, 7, 10, 1, 6, 2, 2, 10, 10, 11, 4, 10},
    {1, 6, 11, 3, 1, 10, 4, 5, 7, 7, 1, 8, 2, 2, 5, 4, 8, 10, 10, 8, 1, 9, 10, 9, 1},
    {3, 1, 11, 1, 8, 9, 1, 1, 10, 7, 1, 6, 8, 10, 9, 4, 5, 2, 2, 10, 10, 9, 4, 9, 5},
    {11, 1, 1, 3, 3, 8, 2, 6, 7, 1, 10, 7, 2, 10, 10, 5, 10, 9, 8, 3, 4, 9, 1, 1, 3},
    {1, 11, 1, 1, 1, 3, 8, 9, 5, 10, 2, 10, 7, 9, 6, 5, 2, 10, 4, 10, 7, 1, 4, 10, 7},
    {5, 11, 1, 6, 1, 2, 1, 8, 1, 10, 7, 3, 9, 10, 6, 10, 1, 10, 4, 2, 7, 7, 8, 4, 3},
    {9, 5, 1, 7, 1, 8, 1, 4, 11, 10, 10, 6, 2, 10, 8, 2, 1, 3, 10, 6, 10, 4, 9, 3, 1},
    {2, 1, 1, 1, 11, 9, 1, 3, 5, 1, 4, 11, 4, 6, 10, 7, 10, 8, 10, 6, 7, 2, 4, 6, 3},
    {1, 11, 7, 9, 3, 8, 5, 1, 1, 10, 1, 4, 6, 10, 10, 10, 5, 2, 3, 9, 2, 1, 8, 6, 9},
    {1, 7, 11, 4, 3, 1, 1, 9, 5, 2, 1, 8, 6, 1, 2, 10, 10, 10, 6, 10, 9, 7, 7, 10, 5},
    {11, 9, 1, 1, 8, 10, 3, 11, 10, 7, 6, 1, 1, 1, 5, 4, 10, 10, 7, 2, 10, 2, 5, 7, 10},
    {11, 1, 1, 5, 1, 1, 9, 3, 7, 10, 8, 6, 4, 3, 9, 9, 6, 2, 10, 2, 5, 10, 8, 7, 1},
    {3, 11, 7, 4, 1, 1, 1, 10, 10, 9, 8, 1, 2, 5, 5, 1, 10, 6, 6, 8, 10, 9, 3, 2, 10},
    {11, 7, 1, 1, 1, 5, 9, 8, 6, 10, 10, 1, 5, 10, 4, 3, 2, 3, 2, 10, 1, 7, 6, 9, 3},
    {11, 1, 4, 1, 7, 1, 2, 1, 3, 1, 8, 10, 7, 9, 5, 8, 11, 6, 10, 8, 10, 4, 2, 3, 10},
    {3, 1, 1, 1, 4, 8, 1, 6, 5, 7, 10, 9, 1, 10, 11, 10, 10, 11, 10, 9, 4, 10, 7, 2, 2},
    {1, 1, 3, 1, 11, 5, 1, 1, 10, 2, 7, 9, 8, 8, 6, 4, 10, 4, 5, 10, 2, 10, 9, 4, 7},
    {1, 1, 5, 9, 2, 11, 1, 6, 3, 1, 7, 4, 2, 8, 4, 1, 3, 8, 8, 11, 3, 10, 10, 10, 10},
    {11, 8, 1, 1, 9, 6, 10, 2, 8, 1, 10, 10, 3, 4, 10, 7, 5, 4, 10, 2, 3, 7, 10, 1, 1},
    {11, 1, 3, 2, 9, 1, 10, 5, 1, 7, 8, 4, 11, 8, 10, 6, 4, 4, 7, 10, 2, 1, 10, 7, 1},
    {1, 11, 1, 5, 3, 2, 7, 1, 1, 9, 10, 10, 7, 10, 10, 9, 8, 4, 2, 6, 6, 7, 4, 10, 1},
};

namespace {

constexpr int32_t kSeasonHumanFlags = 8428;  // in draft mode: 30 bytes, 1 = the user's club
constexpr int32_t kNameWidth = 160;
constexpr int32_t kSoundButton = 1007;

// These are indices into kPlaces, and DRAFT_IsPlaceOpen repeats them as plain numbers, so a
// reordered table means changing all three. Places that repeat an earlier kind, such as 10 or 12,
// have no name here.
enum : int32_t {
    kPlaceSP = 0,
    kPlaceCP = 1,
    kPlaceC = 2,
    kPlace1B = 3,
    kPlace2B = 4,
    kPlaceSS = 5,
    kPlace3B = 6,
    kPlaceLF = 7,
    kPlaceCF = 8,
    kPlaceRF = 9,
    kPlaceRP = 11,
    kPlaceBackupC = 13,
    kPlaceCorner = 14,
    kPlaceMiddle = 15,
    kPlaceOF = 16,
    kPlaceSwing = 24,
};

// What may fill a place: a set of position codes for fielders and of roles for pitchers.
struct PlaceRule {
    const char* label;
    // Position code 0 is the catcher, 2 to 5 are 1B, 2B, SS and 3B, and 6 to 8 are LF, CF and RF,
    // as the table below assigns them.
    uint16_t codes;  // bit per position code 0..9 (pitchers excluded)
    uint8_t roles;   // bit per pitcher role 0..7
};

constexpr uint16_t code(int32_t c) { return static_cast<uint16_t>(1u << c); }
constexpr uint8_t role(int32_t r) { return static_cast<uint8_t>(1u << r); }
constexpr PlaceRule kSP{"SP", 0, role(1)};
constexpr PlaceRule kRP{"RP", 0, static_cast<uint8_t>(role(2) | role(3))};
// Code 9 counts for the spare outfield places only; LF, CF, RF and the last place do not accept
// it.
constexpr PlaceRule kOF{"OF", static_cast<uint16_t>(code(6) | code(7) | code(8) | code(9)), 0};

// The order is that of the places on a club's board, so an index here is also an index into
// sourceClub and sourceSlot. The last place takes outfielders and, with the mask 0xEF, a pitcher
// of any role but 4.
constexpr PlaceRule kPlaces[DRAFT_PLACES] = {
    kSP,
    {"CP", 0, role(4)},
    {"C", code(0), 0},
    {"1B", code(2), 0},
    {"2B", code(3), 0},
    {"SS", code(4), 0},
    {"3B", code(5), 0},
    {"LF", code(6), 0},
    {"CF", code(7), 0},
    {"RF", code(8), 0},
    kSP,
    kRP,
    kSP,
    {"C", code(0), 0},
    {"1B/3B", static_cast<uint16_t>(code(2) | code(5)), 0},
    {"2B/SS", static_cast<uint16_t>(code(3) | code(4)), 0},
    kOF,
    kSP,
    kRP,
    kOF,
    kSP,
    kRP,
    kOF,
    kRP,
    {"P/OF", static_cast<uint16_t>(code(6) | code(7) | code(8)), static_cast<uint8_t>(0xFF & ~role(4))},
};

int32_t position_of(int32_t club, int32_t slot) { return DRAFT_PlayerPosition(club, slot); }
int32_t role_of(int32_t club, int32_t slot) { return DRAFT_PitcherRole(club, slot); }

// Closes the gap by shifting later rows up, so a sorted list stays sorted. The index must be below
// count, since count drops by one in any case.
void remove_entry(DraftList* list, int32_t index) {
    for (int32_t j = index; j + 1 < list->count; ++j) {
        list->team[j] = list->team[j + 1];
        list->slot[j] = list->slot[j + 1];
        list->rating[j] = list->rating[j + 1];
    }
    --list->count;
}

uint8_t* season() { return LEAGUE_GetSeasonRecord(); }

// The user's clubs: the draft's human flags in the exhibition flow, else the season's list.
bool is_user_club(int32_t club) {
    if (DRAFT_IsExhibitionFlow())
        return club >= 0 && club < DRAFT_CLUBS && season()[kSeasonHumanFlags + club] != 0;
    // The season's bytes are read as signed, which makes 0xFF the -1 of an unused entry instead of
    // club 255.
    for (int32_t k = 0; k < DRAFT_CLUBS; ++k)
        if (static_cast<int8_t>(season()[SEASON_USER_TEAMS + k]) == club) return true;
    return false;
}

// The first affordable row, else the lowest rated entry (the first of equals).
int32_t fallback_row(const DraftList* subset) {
    int32_t lowest = 0;
    // Rows sorted by falling rating make the first affordable row the best affordable one: with 80
    // to spend, ratings 90, 85, 78, 70 give row 2. An empty subset gives 0, so the caller checks
    // the count first.
    for (int32_t r = 0; r < subset->count; ++r) {
        if (DRAFT_CanAfford(subset, r)) return r;
        if (subset->rating[r] < subset->rating[lowest]) lowest = r;
    }
    return lowest;
}

// With this setting at 0 DRAFT_TryPick skips the cap check, yet take still subtracts ratings, so
// capLeft can then fall below zero.
bool budgets_on() { return SETTINGS_Get()->seasonSetup288 != 0; }

void clear_log() {
    DraftState& d = DRAFT_state;
    d.logRound = d.logTurn = 0;
    for (auto& round : d.log)
        for (auto& turn : round)
            for (uint16_t& word : turn) word = DRAFT_EMPTY;
}

}  // namespace

int32_t DRAFT_PlayerPosition(int32_t club, int32_t slot) {
    PlayerRecord record;
    TEAM_GetPlayerRecord(club, slot, &record);
    return PLAYER_GetRecordField(&record, 10);
}

int32_t DRAFT_PitcherRole(int32_t club, int32_t slot) {
    PitcherRecord record;
    TEAM_GetPitcherRecord(club, slot, &record);
    return PLAYER_GetPitcherField(&record, 67);
}

const char* DRAFT_PlaceLabel(int32_t place) {
    return place >= 0 && place < DRAFT_PLACES ? kPlaces[place].label : "";
}

// A pitcher is judged by his role alone and anyone else by his position code alone. The range
// tests come before the shifts, so an unexpected field value means no fit rather than an invalid
// shift.
int32_t DRAFT_Fits(int32_t kind, int32_t club, int32_t slot) {
    if (kind < 0 || kind >= DRAFT_PLACES) return 0;
    const PlaceRule& rule = kPlaces[kind];
    const int32_t position = position_of(club, slot);
    if (position == POS_P) {
        const int32_t r = role_of(club, slot);
        return r >= 0 && r < 8 && (rule.roles & role(r)) != 0 ? 1 : 0;
    }
    return position >= 0 && position < 16 && (rule.codes & (1u << position)) != 0 ? 1 : 0;
}

// True only when the running flow is exactly main menu, pick team, end mark. A longer flow that
// starts with the same two screens does not count.
bool DRAFT_IsExhibitionFlow() {
    const int32_t* list = SCREEN_runner.flow >= 0 ? SCREEN_FlowList(SCREEN_runner.flow) : nullptr;
    return list != nullptr && list[0] == SCREEN_MAINMENU && list[1] == SCREEN_PICKTEAM && list[2] == -1;
}

// Returns the one static list, so what a caller writes lasts until it is overwritten. It starts
// with all 30 entries at -1, meaning no club.
int32_t* FE_GetDraftOrderList() {
    static int32_t order[DRAFT_CLUBS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    return order;
}

DraftClub* DRAFT_CurrentClub() { return &DRAFT_state.clubs[DRAFT_state.current]; }

// The place is stored as a scroll offset plus a row in the window; whoever changes one must keep
// the sum right, as DRAFT_MovePlace does.
int32_t DRAFT_CurrentPlace() {
    const DraftClub* c = DRAFT_CurrentClub();
    return c->placeTop + c->placeRow;
}

// After the zero fill every place must be set to DRAFT_EMPTY, because 0 is a real club and would
// read as a pick. The club number is left at 0 for the caller to set.
void DRAFT_ClearClubRecord(DraftClub* record) {
    std::memset(record, 0, sizeof *record);
    record->turnMode = 1;
    record->computer = 1;
    record->capLeft = DRAFT_CAP;
    for (int32_t& place : record->sourceClub) place = DRAFT_EMPTY;
}

void DRAFT_InitClubs() {
    DraftState& d = DRAFT_state;
    for (DraftClub& c : d.clubs) DRAFT_ClearClubRecord(&c);
    clear_log();
    d.clubCount = DRAFT_CLUBS;
    // Without a stored order the clubs draft by number. With one, records past clubCount keep
    // these numbers, so loops over drafting clubs must stop at clubCount.
    for (int32_t i = 0; i < DRAFT_CLUBS; ++i) d.clubs[i].club = i;
    if (SETTINGS_Get()->draftState[DRAFT_ORDER_SET] != 0) {
        const int32_t* order = FE_GetDraftOrderList();
        const bool exhibition = DRAFT_IsExhibitionFlow();
        // Clubs outside the league or named twice would write outside the rosters or draft a
        // club twice: they are passed over.
        bool taken[DRAFT_CLUBS] = {};
        int32_t n = 0;
        for (int32_t k = 0; k < DRAFT_CLUBS; ++k) {
            const int32_t club = order[k];
            // In the exhibition flow the first -1 ends the list, while in a season it is only
            // skipped. An exhibition list 4, 4, 31, 7, -1 gives clubs 4 and 7 and a clubCount of
            // 2.
            if (exhibition && club == -1) break;
            if (club < 0 || club >= DRAFT_CLUBS || taken[club]) continue;
            taken[club] = true;
            d.clubs[n++].club = club;
        }
        d.clubCount = n;
    }
    d.anyUser = 0;
    for (int32_t i = 0; i < d.clubCount; ++i)
        if (is_user_club(d.clubs[i].club)) {
            d.clubs[i].computer = 0;
            d.anyUser = 1;
        }
}

// Starts the draft again for the clubs DRAFT_InitClubs has set up, keeping their order and count.
// A setModes of 0 leaves each club's turnMode as it was.
void DRAFT_Reset(DraftList* pool, DraftList* subset, int32_t setModes) {
    DraftState& d = DRAFT_state;
    for (DraftClub& c : d.clubs) {
        if (setModes != 0) c.turnMode = 1;
        c.placeRow = c.placeTop = c.picks = c.poolRow = c.poolTop = c.finished = 0;
        c.capLeft = DRAFT_CAP;
        for (int32_t p = 0; p < DRAFT_PLACES; ++p) {
            c.sourceClub[p] = DRAFT_EMPTY;
            c.sourceSlot[p] = 0;
        }
    }
    d.complete = 0;
    // The pool loses a player with each pick, so it is rebuilt in full before the first subset,
    // that of place 0, is drawn from it.
    LEAGUE_BuildPlayerList(pool);
    DRAFT_BuildSubset(0, pool, subset);
    clear_log();
    DRAFT_ResetView();
    const bool exhibition = DRAFT_IsExhibitionFlow();
    // An exhibition with one to four clubs gets the smaller cap. The loop below then replaces the
    // DRAFT_CAP given to each club above.
    d.cap = exhibition && d.clubCount < 5 ? DRAFT_SMALL_CAP : DRAFT_CAP;
    for (int32_t i = 0; i < DRAFT_CLUBS; ++i) {
        DraftClub& c = d.clubs[i];
        c.capLeft = d.cap;
        if (exhibition) c.computer = is_user_club(c.club) && i < d.clubCount ? 0 : 1;
    }
    // Outside the exhibition flow the flag is only cleared for the user's clubs and never set, so
    // a club already marked as the user's stays so.
    if (!exhibition) {
        for (int32_t k = 0; k < d.clubCount; ++k) {
            const int32_t user = static_cast<int8_t>(season()[SEASON_USER_TEAMS + k]);
            if (user == -1) continue;
            for (int32_t i = 0; i < d.clubCount; ++i)
                if (d.clubs[i].club == user) d.clubs[i].computer = 0;
        }
    }
}

// A Shell sort into falling rating that moves team, slot and rating together; for 10 entries the
// gaps are 5, 2 and 1. Equal ratings may change places, so no caller can rely on their order.
void DRAFT_SortList(int32_t count, DraftList* list) {
    for (int32_t gap = count / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < count; ++i) {
            const int32_t team = list->team[i], slot = list->slot[i], value = list->rating[i];
            int32_t j = i;
            // The strict comparison stops at an equal rating, so equal entries are not moved past
            // each other within one gap.
            for (; j >= gap && list->rating[j - gap] < value; j -= gap) {
                list->team[j] = list->team[j - gap];
                list->slot[j] = list->slot[j - gap];
                list->rating[j] = list->rating[j - gap];
            }
            list->team[j] = team;
            list->slot[j] = slot;
            list->rating[j] = value;
        }
}

// Filters the pool by DRAFT_Fits and sorts the result, best first. The pool itself is not changed,
// so a pick must be removed from both lists.
void DRAFT_BuildSubset(int32_t kind, const DraftList* pool, DraftList* subset) {
    subset->count = 0;
    for (int32_t i = 0; i < pool->count; ++i) {
        if (!DRAFT_Fits(kind, pool->team[i], pool->slot[i])) continue;
        subset->team[subset->count] = pool->team[i];
        subset->slot[subset->count] = pool->slot[i];
        subset->rating[subset->count] = pool->rating[i];
        ++subset->count;
    }
    // When nobody left fits, the whole pool is offered in its own order so that the place can
    // still be filled. The count is 0 only when the pool is empty too.
    if (subset->count == 0)
        std::memcpy(subset, pool, sizeof *subset);
    else
        DRAFT_SortList(subset->count, subset);
    DRAFT_state.subsetKind = kind;
    DRAFT_ShowPlaceName(kind);
    DRAFT_ShowSubsetBar(subset->count);
}

int32_t DRAFT_StrategyPickKind(int32_t club, int32_t pick) {
    // The plan counts 3B as 5 and SS as 6, the reverse of the place order, so the table is needed
    // to translate. A value of 10 gives kPlaceRP, the first relief place, for every reliever.
    static constexpr int32_t kKinds[12] = {kPlaceRP, kPlaceSP, kPlaceC,  kPlace1B, kPlace2B, kPlace3B,
                                           kPlaceSS, kPlaceLF, kPlaceCF, kPlaceRF, kPlaceRP, kPlaceCP};
    if (club < 0 || club >= DRAFT_CLUBS || pick < 0 || pick >= DRAFT_PLACES) return kPlaceRP;
    const int32_t value = DRAFT_Plan[club][pick];
    return value < 12 ? kKinds[value] : kPlaceRP;
}

namespace {

// The text of the position word of a plan value in the pick log.
int32_t position_word(int32_t club, int32_t pick) {
    // Must keep the same index order as kKinds. Starters, relievers and closers share word 94, and
    // 3B and SS take 98 and 97 because the plan lists them the other way round.
    static constexpr int32_t kWords[12] = {94, 94, 93, 95, 96, 98, 97, 99, 100, 101, 94, 94};
    const int32_t value =
        club >= 0 && club < DRAFT_CLUBS && pick >= 0 && pick < DRAFT_PLACES ? DRAFT_Plan[club][pick] : 0;
    return value < 12 ? kWords[value] : 94;
}

// The end is exclusive and tested with !=, so stepping from the start must land on it exactly; a
// backward search therefore ends at -1. Starting at the end returns -1 at once.
int32_t first_empty(const DraftClub& c, int32_t from, int32_t to, int32_t step) {
    for (int32_t p = from; p != to; p += step)
        if (c.sourceClub[p] == DRAFT_EMPTY) return p;
    return -1;
}

// Places the pick of subset row r into place p of the current club.
void take(DraftList* pool, DraftList* subset, int32_t row, int32_t place) {
    DraftState& d = DRAFT_state;
    DraftClub& c = d.clubs[d.current];
    // Team, slot and rating are read before remove_entry shifts the next row into this index.
    const int32_t team = subset->team[row], slot = subset->slot[row];
    c.sourceClub[place] = team;
    c.sourceSlot[place] = slot;
    c.capLeft -= subset->rating[row];
    remove_entry(subset, row);
    LEAGUE_RemoveFromPlayerList(pool, team, slot);
    DRAFT_LogPick(c.club, team, slot);
    ++c.picks;
}

}  // namespace

// Breaks ties for the top rating: a tied player from the club's own roster, looked for from row 1
// on, wins; otherwise a random tied row is taken. Ratings 90, 90, 90, 85, 80 stop the loop at 3,
// so the draw is among rows 0 to 2.
int32_t DRAFT_CpuChooseRow(const DraftList* subset) {
    if (subset->count < 3) return 0;
    const int32_t value = subset->rating[0];
    const int32_t club = DRAFT_CurrentClub()->club;
    int32_t i = 1;
    for (; i <= subset->count - 2 && subset->rating[i] == value; ++i)
        if (subset->team[i] == club) return i;
    const int32_t tied = i;
    return tied < 2 ? 0 : static_cast<int32_t>(RAND_next() % static_cast<uint32_t>(tied));
}

// Makes one whole computer turn. The plan decides only which players are considered; the choice
// goes into the club's current place whatever its label, so club 0's first pick, a right fielder,
// can land in place 0. That is why the commit goes by each player's real position. The three
// output pointers may be null.
void DRAFT_CpuPick(DraftList* pool, DraftList* subset, int32_t* picked, char* name, int32_t* positionWord) {
    DraftClub* c = DRAFT_CurrentClub();
    // A club that is already full is marked finished and the outputs stay untouched, so the caller
    // should preset picked to tell the two cases apart.
    if (c->picks >= DRAFT_PLACES) {
        c->finished = 1;
        return;
    }
    DRAFT_BuildSubset(DRAFT_StrategyPickKind(c->club, c->picks), pool, subset);
    DRAFT_state.positionWord = position_word(c->club, c->picks);
    if (positionWord != nullptr) *positionWord = DRAFT_state.positionWord;
    const int32_t row = c->turnMode == 1 ? DRAFT_CpuChooseRow(subset) : 0;
    // DRAFT_TryPick takes its row from poolTop plus poolRow, so the choice is passed through the
    // club record.
    c->poolTop = 0;
    c->poolRow = row;
    if (DRAFT_TryPick(pool, subset) == 0) {
        // The place holds whom the cap let the club take, which need not be the row chosen.
        const int32_t place = DRAFT_CurrentPlace();
        if (name != nullptr) {
            char full[32] = "";
            TEAM_GetPlayerName(c->sourceClub[place], c->sourceSlot[place], full);
            FE_FitPlayerName(name, full, kNameWidth);
        }
        // Moves on only after the name was read; DRAFT_CurrentPlace would give the next empty
        // place from here on.
        DRAFT_MovePlace(place, 1);
        if (picked != nullptr) *picked = 1;
    }
    if (c->picks >= DRAFT_PLACES) c->finished = 1;
}

// Holds back DRAFT_FLOOR for every place still open after this pick. With 20 of 25 picks made,
// four floors are reserved; on the last pick nothing is.
int32_t DRAFT_Spendable(const DraftClub* club) {
    return club->capLeft - DRAFT_FLOOR * (DRAFT_PLACES - 1 - club->picks);
}

// Returns 0 when the pick was made, 1 when the place is not open yet, 2 when the user cannot
// afford the player, and 3 when the place is taken or invalid or the row lies outside the subset.
// Nothing is changed unless it returns 0.
int32_t DRAFT_TryPick(DraftList* pool, DraftList* subset) {
    DraftClub* c = DRAFT_CurrentClub();
    const int32_t place = DRAFT_CurrentPlace();
    if (c->picks > DRAFT_PLACES - 1 || place < 0 || place >= DRAFT_PLACES ||
        c->sourceClub[place] != DRAFT_EMPTY)
        return 3;
    if (!DRAFT_IsPlaceOpen(place)) return 1;
    int32_t row = c->poolTop + c->poolRow;
    if (row < 0 || row >= subset->count) return 3;
    if (budgets_on() && !DRAFT_CanAfford(subset, row)) {
        // Only a user picking by hand is refused and shown the limit. A computer club, or a user's
        // club in another turn mode, falls back to an affordable or else the lowest rated row, so
        // its turn cannot stall on money.
        if (c->computer == 0 && c->turnMode == 1) {
            DRAFT_ShowSpendable(DRAFT_Spendable(c));
            return 2;
        }
        row = fallback_row(subset);
    }
    take(pool, subset, row, place);
    return 0;
}

// Makes a user who picks by hand fill the main places before the spares; other clubs may fill any
// place.
int32_t DRAFT_IsPlaceOpen(int32_t place) {
    const DraftClub* c = DRAFT_CurrentClub();
    if (c->computer != 0 || c->turnMode != 1) return 1;
    auto filled = [c](std::initializer_list<int32_t> places) {
        for (int32_t p : places)
            if (c->sourceClub[p] == DRAFT_EMPTY) return false;
        return true;
    };
    switch (place) {
    case 13:
    case 14:
    case 15:
    case 18:
    case 21:
    // The backups and the later relievers wait for the closer, the first starter and all eight
    // fielders, places 0 to 9.
    case 23: return filled({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) ? 1 : 0;
    case 16:
    case 19:
    case 22: return filled({7, 8, 9}) ? 1 : 0;
    // The last place waits for every pitcher's place and the three main outfield places, but not
    // for the spare outfielders or the infield.
    case 24: return filled({0, 1, 7, 8, 9, 10, 11, 12, 17, 18, 20, 21, 23}) ? 1 : 0;
    default: return place >= 0 && place < DRAFT_PLACES ? 1 : 0;
    }
}

// Applies the same reserve as DRAFT_Spendable, so the limit shown to the user agrees with the one
// enforced here.
int32_t DRAFT_CanAfford(const DraftList* subset, int32_t row) {
    if (row < 0 || row >= subset->count) return 0;
    const DraftClub* c = DRAFT_CurrentClub();
    const int32_t left = c->capLeft - subset->rating[row];
    return left >= 0 && left >= DRAFT_FLOOR * (DRAFT_PLACES - c->picks - 1) ? 1 : 0;
}

void DRAFT_LogPick(int32_t draftingClub, int32_t sourceClub, int32_t sourceSlot) {
    DraftState& d = DRAFT_state;
    if (d.logRound >= DRAFT_PLACES) return;
    uint16_t* entry = d.log[d.logRound][d.logTurn];
    entry[0] = static_cast<uint16_t>(draftingClub);
    entry[1] = static_cast<uint16_t>(sourceClub);
    entry[2] = static_cast<uint16_t>(sourceSlot);
    // The log runs by round and turn, and a round has one turn per drafting club: with 30 clubs
    // the 31st pick opens round 1 at turn 0. Once all rounds are full, further picks are not
    // logged.
    if (++d.logTurn >= d.clubCount) {
        d.logTurn = 0;
        ++d.logRound;
    }
}

// Goes to the next empty place in the given direction and wraps round at the end: forward from 24
// with only place 3 empty gives 3. On a full board it stays where it is, held within range.
void DRAFT_MovePlace(int32_t place, int32_t forward) {
    DraftClub* c = DRAFT_CurrentClub();
    int32_t p =
        forward != 0 ? first_empty(*c, place + 1, DRAFT_PLACES, 1) : first_empty(*c, place - 1, -1, -1);
    if (p < 0)
        p = forward != 0 ? first_empty(*c, 0, DRAFT_PLACES, 1) : first_empty(*c, DRAFT_PLACES - 1, -1, -1);
    if (p < 0) p = place < 0 ? 0 : (place >= DRAFT_PLACES ? DRAFT_PLACES - 1 : place);
    if (p < c->placeTop) c->placeTop = p;
    if (p >= c->placeTop + DRAFT_SHOWN_PLACES) c->placeTop = p - DRAFT_SHOWN_PLACES + 1;
    if (c->placeTop > DRAFT_TOP_PLACE) c->placeTop = DRAFT_TOP_PLACE;
    // The row is worked out after the scroll offset has its final value, so that offset plus row
    // is exactly p even when the offset was limited.
    c->placeRow = p - c->placeTop;
    SFX_Command(kSoundButton);
    DRAFT_ShowPlacesBar(c->placeTop);
}

// ---- the commit ------------------------------------------------------------------------------

namespace {

int16_t pick_id(const DraftClub& c, int32_t place) {
    return c.sourceClub[place] == DRAFT_EMPTY ? static_cast<int16_t>(-1)
                                              : PLAYER_GetIdAt(c.sourceClub[place], c.sourceSlot[place]);
}

// The place must be filled, since an empty one has no roster slot to look up; the callers here
// test that first.
bool is_pitcher(const DraftClub& c, int32_t place) {
    return position_of(c.sourceClub[place], c.sourceSlot[place]) == POS_P;
}

// The best-rated pick not yet used that passes the test, the first in place order on ties;
// -1 when none does.
template <typename Test>
int32_t best_pick(const DraftClub& c, const bool used[DRAFT_PLACES], Test test) {
    // Starting below zero lets a player rated 0 still be chosen.
    int32_t best = -1, bestRating = -1;
    for (int32_t p = 0; p < DRAFT_PLACES; ++p) {
        if (used[p] || c.sourceClub[p] == DRAFT_EMPTY || !test(p)) continue;
        const int32_t rating = PLAYER_GetOverallRating(c.sourceClub[p], c.sourceSlot[p]);
        if (rating > bestRating) {
            best = p;
            bestRating = rating;
        }
    }
    return best;
}

// The refill kind of a drafted player: the place kind whose subset replaces him.
int32_t refill_kind(int32_t club, int32_t slot) {
    static constexpr int32_t kByCode[9] = {kPlaceC,  -1,       kPlace1B, kPlace2B, kPlaceSS,
                                           kPlace3B, kPlaceLF, kPlaceCF, kPlaceRF};
    const int32_t position = position_of(club, slot);
    if (position == POS_P) {
        const int32_t r = role_of(club, slot);
        return r == 1 ? kPlaceSP : (r == 4 ? kPlaceCP : kPlaceRP);
    }
    return position >= 0 && position < 9 ? kByCode[position] : kPlaceRP;
}

// Rebuilt by each commit and sized for every club with a full board. DRAFT_IsDrafted answers from
// the latest commit, not from picks still being made.
int16_t draftedIds[DRAFT_CLUBS * DRAFT_PLACES];
int32_t draftedCount = 0;

}  // namespace

int32_t DRAFT_IsDrafted(int32_t id) {
    for (int32_t i = 0; i < draftedCount; ++i)
        if (draftedIds[i] == id) return 1;
    return 0;
}

// The index is the club's turn in the draft, not its number. The first five pitchers of role 1 in
// place order form the rotation, so their ratings do not matter here.
void DRAFT_SetRotation(int32_t index) {
    const DraftClub& c = DRAFT_state.clubs[index];
    bool used[DRAFT_PLACES] = {};
    int16_t ids[5];
    int32_t n = 0;
    for (int32_t p = 0; p < DRAFT_PLACES && n < 5; ++p)
        if (c.sourceClub[p] != DRAFT_EMPTY && is_pitcher(c, p) &&
            role_of(c.sourceClub[p], c.sourceSlot[p]) == 1) {
            ids[n++] = pick_id(c, p);
            used[p] = true;
        }
    // Too few starters: the best other pitchers, then whoever is left.
    for (; n < 5; ++n) {
        int32_t p = best_pick(c, used, [&c](int32_t q) { return is_pitcher(c, q); });
        if (p < 0) p = best_pick(c, used, [](int32_t) { return true; });
        if (p < 0) break;
        ids[n] = pick_id(c, p);
        used[p] = true;
    }
    // With fewer than five picks in all the club keeps its former rotation.
    if (n == 5) TEAM_SetRotationIds(ids, c.club);
}

// Gives each position code 0 to 8 the first drafted player of that code, then fills the gaps by
// rating, with index 9 as the designated hitter. Natural positions go first so that no gap takes a
// player another position needs.
void DRAFT_SetLineups(int32_t index) {
    const DraftClub& c = DRAFT_state.clubs[index];
    bool used[DRAFT_PLACES] = {};
    int32_t chosen[10];
    for (int32_t code = 0; code < 9; ++code) {
        chosen[code] = -1;
        for (int32_t p = 0; p < DRAFT_PLACES; ++p)
            if (!used[p] && c.sourceClub[p] != DRAFT_EMPTY &&
                position_of(c.sourceClub[p], c.sourceSlot[p]) == code) {
                chosen[code] = p;
                used[p] = true;
                break;
            }
    }
    auto fielder = [&c](int32_t p) { return !is_pitcher(c, p); };
    // Positions nobody was drafted for take the best fielders left, in position order; the
    // designated hitter is the best fielder left after them.
    for (int32_t code = 0; code < 10; ++code) {
        if (code < 9 && chosen[code] >= 0) continue;
        int32_t p = best_pick(c, used, fielder);
        if (p < 0) p = best_pick(c, used, [](int32_t) { return true; });
        chosen[code] = p;
        if (p >= 0) used[p] = true;
    }
    int16_t ids[10];
    for (int32_t k = 0; k < 10; ++k) {
        // A lineup is written only when all ten are found. Both of the club's lineups receive the
        // same ten.
        if (chosen[k] < 0) return;
        ids[k] = pick_id(c, chosen[k]);
    }
    TEAM_SetLineupIds(ids, c.club, 0);
    TEAM_SetLineupIds(ids, c.club, 1);
}

// Turns the picks into rosters, and the order of its steps matters. A pick names a roster slot, so
// everything read through it, from rotations and lineups to ids and refill kinds, is gathered
// before the first roster is written.
void DRAFT_CommitRosters(DraftList* pool, DraftList* subset) {
    DraftState& d = DRAFT_state;
    draftedCount = 0;
    bool drafting[DRAFT_CLUBS] = {};
    for (int32_t i = 0; i < d.clubCount; ++i) {
        DRAFT_SetRotation(i);
        DRAFT_SetLineups(i);
        const DraftClub& c = d.clubs[i];
        if (c.club >= 0 && c.club < DRAFT_CLUBS) drafting[c.club] = true;
        for (int32_t p = 0; p < DRAFT_PLACES; ++p)
            if (c.sourceClub[p] != DRAFT_EMPTY) draftedIds[draftedCount++] = pick_id(c, p);
    }
    int16_t picks[DRAFT_CLUBS][DRAFT_PLACES];
    for (int32_t i = 0; i < d.clubCount; ++i)
        for (int32_t p = 0; p < DRAFT_PLACES; ++p) picks[i][p] = pick_id(d.clubs[i], p);

    // Clubs that did not draft lose their drafted players to the best left of the same kind.
    int32_t kinds[DRAFT_CLUBS][DRAFT_PLACES];
    for (int32_t club = 0; club < DRAFT_CLUBS; ++club) {
        if (drafting[club]) continue;
        for (int32_t slot = 0; slot < DRAFT_PLACES; ++slot) {
            // Takes the players of clubs that sit out off the pool, so that a refill cannot pull a
            // man from a roster that is meant to stay.
            LEAGUE_RemoveFromPlayerList(pool, club, slot);
            const int16_t id = PLAYER_GetIdAt(club, slot);
            // The kind is noted now because the slot will hold another player once it is refilled;
            // -1 marks a slot that keeps its player.
            kinds[club][slot] = id >= 0 && DRAFT_IsDrafted(id) ? refill_kind(club, slot) : -1;
        }
    }
    LeagueBlock* db = LEAGUE_GetBlock();
    for (int32_t club = 0; club < DRAFT_CLUBS; ++club) {
        if (drafting[club]) continue;
        for (int32_t slot = 0; slot < DRAFT_PLACES; ++slot) {
            if (kinds[club][slot] < 0) continue;
            // The subset is rebuilt for each slot because the previous refill has shrunk the pool.
            // Row 0 is the best of the kind, and an empty pool leaves the slot as it was.
            DRAFT_BuildSubset(kinds[club][slot], pool, subset);
            if (subset->count == 0) continue;
            const int32_t team = subset->team[0], from = subset->slot[0];
            db->rosters[club][slot] = PLAYER_GetIdAt(team, from);
            LEAGUE_RemoveFromPlayerList(pool, team, from);
            remove_entry(subset, 0);
        }
    }
    // The drafting clubs are written last, since refills above still look up players in their old
    // slots. A place left empty is stored as -1.
    for (int32_t i = 0; i < d.clubCount; ++i)
        for (int32_t p = 0; p < DRAFT_PLACES; ++p) db->rosters[d.clubs[i].club][p] = picks[i][p];

    for (int32_t club = 0; club < DRAFT_CLUBS; ++club) TEAM_AssignAllJerseyNumbers(club);
    GameSettings* s = SETTINGS_Get();
    s->rostersChanged = 1;
    s->draftState[DRAFT_DRAFTED] = 1;

    for (int32_t club = 0; club < DRAFT_CLUBS; ++club) TEAM_SetBudget(club, DRAFT_BUDGET);
    for (int32_t i = 0; i < d.clubCount; ++i) {
        const DraftClub& c = d.clubs[i];
        // Reads the new rosters, so it must follow the writes above. A drafting club whose total
        // rating is below the cap gets its unspent money on top of the standard budget.
        if (TEAM_GetTotalRating(c.club) < d.cap) TEAM_SetBudget(c.club, c.capLeft + DRAFT_BUDGET);
    }
    TEAM_SetBudget(DRAFT_CREATED_TEAM, DRAFT_BUDGET);
}
