/*
 * Edits and queries a baseball game's league database and hands parts of it to a match. Batting
 * orders are packed words and the rotation is up to five ids plus a state word, both held in the
 * block from LEAGUE_GetBlock. Default line-up files and the setters fill them; the load calls copy
 * line-ups into SETUP_matchLineups and upgrades into the bound match state. Those are copies, so
 * later database edits reach the match side only through another load. Bind the match state first:
 * without it reads return 0 and writes are dropped.
 */
#include "game/league/roster.h"

#include <cstring>
#include <utility>

#include "game/league/fileio.h"

MatchLineup SETUP_matchLineups[2];

namespace {

// Null until LEAGUE_BindMatchState runs. The buffer stays the caller's and must hold at least
// MATCH_STATE_SIZE bytes, the bound that the accessors check against.
uint8_t* match_state;
LEAGUE_UpgradeFactsHook upgrade_facts;

LeagueBlock& db() { return *LEAGUE_GetBlock(); }
// Guards the line-up and rotation rows; the roster swap and upgrade calls use any_team with its
// own limit.
bool list_team(int32_t team) { return team >= 0 && team < LEAGUE_LIST_TEAMS; }
bool any_team(int32_t team) { return team >= 0 && team < LEAGUE_TEAMS; }
bool valid_slot(int32_t slot) { return slot >= 0 && slot < LEAGUE_ROSTER; }
bool valid_side(int32_t side) { return side == 0 || side == 1; }

uint16_t* lineup_words(int32_t team, int withDH) { return withDH ? db().lineupDH[team] : db().lineup[team]; }

// Packs one batting-order entry: the id in bits 0..9 and the position in bits 10..13. Id 500 at
// position 3 gives 3 * 1024 + 500 = 3572.
uint16_t lineup_word(int32_t id, int32_t position) {
    return static_cast<uint16_t>(((static_cast<uint32_t>(position) & 15u) << 10) |
                                 (static_cast<uint32_t>(id) & 0x3FFu));
}

// The low four bits can hold up to 15, but a rotation row is used for five ids, so the clamp keeps
// loops over it in range.
int32_t rotation_count(int32_t team) {
    const int32_t n = db().rotationState[team] & 15;
    return n > 5 ? 5 : n;
}

// Replaces the count in bits 0..3 and keeps the next-starter index in bits 4..7. State 0x25 (next
// 2, count 5) with a new count of 4 becomes 0x24.
void set_rotation_count(int32_t team, int32_t count) {
    uint16_t& st = db().rotationState[team];
    st = static_cast<uint16_t>((st & 0xF0u) | (static_cast<uint32_t>(count) & 15u));
}

// Copying the bytes lets a file entry be read at any alignment; the value is taken in the host's
// byte order.
uint16_t read16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

int32_t position_code(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    return PLAYER_GetRecordField(&r, 10);
}

// Looks only at the first rotation_count entries, so ids left behind by a longer rotation don't
// count.
bool in_rotation(int32_t team, int32_t id) {
    const int32_t count = rotation_count(team);
    for (int32_t k = 0; k < count; ++k)
        if (db().rotation[team][k] == id) return true;
    return false;
}

// Gives the first matching slot or -1. An id of -1 would match an empty slot, so callers must rule
// out negative ids themselves.
int32_t slot_of(int32_t team, int32_t id) {
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        if (db().rosters[team][s] == id) return s;
    return -1;
}

int32_t overall_rating(int32_t team, int32_t slot) { return LEAGUE_GetHooks().overallRating(team, slot); }

uint32_t match_read(int32_t offset, int32_t bytes) { return LEAGUE_MatchRead(offset, bytes); }
void match_write(int32_t offset, uint32_t v, int32_t bytes) { LEAGUE_MatchWrite(offset, v, bytes); }

}  // namespace

void LEAGUE_BindMatchState(uint8_t* state) { match_state = state; }
uint8_t* LEAGUE_MatchState() { return match_state; }

// Reads one to four bytes, zero-extended on a little-endian host. An unbound state or a range that
// leaves the buffer gives 0, which a caller can't tell from a stored 0.
uint32_t LEAGUE_MatchRead(int32_t offset, int32_t bytes) {
    uint32_t v = 0;
    if (match_state && offset >= 0 && bytes > 0 && bytes <= 4 && offset + bytes <= MATCH_STATE_SIZE)
        std::memcpy(&v, match_state + offset, static_cast<size_t>(bytes));
    return v;
}

// Stores the low bytes of v on a little-endian host. It drops the write silently under the same
// conditions that make LEAGUE_MatchRead return 0.
void LEAGUE_MatchWrite(int32_t offset, uint32_t v, int32_t bytes) {
    if (match_state && offset >= 0 && bytes > 0 && bytes <= 4 && offset + bytes <= MATCH_STATE_SIZE)
        std::memcpy(match_state + offset, &v, static_cast<size_t>(bytes));
}

// ---- batting orders ----

void TEAM_GetLineupIds(int32_t team, int16_t out[10], int withDH) {
    for (int32_t k = 0; k < 10; ++k)
        out[k] = list_team(team) ? static_cast<int16_t>(lineup_words(team, withDH)[k] & 0x3FF) : -1;
}

void TEAM_GetLineupPositions(int32_t team, int16_t out[10], int withDH) {
    for (int32_t k = 0; k < 10; ++k)
        out[k] = list_team(team) ? static_cast<int16_t>((lineup_words(team, withDH)[k] >> 10) & 15) : 0;
}

void TEAM_SetLineup(int32_t team, const int16_t ids[10], const int16_t positions[10], int withDH) {
    if (!list_team(team)) return;
    for (int32_t k = 0; k < 10; ++k) lineup_words(team, withDH)[k] = lineup_word(ids[k], positions[k]);
}

// Changes who bats without changing the positions: mask 0x3C00 keeps the position bits of each
// word and only the low ten bits are replaced.
void TEAM_SetLineupIds(const int16_t ids[10], int32_t team, int withDH) {
    if (!list_team(team)) return;
    uint16_t* w = lineup_words(team, withDH);
    for (int32_t k = 0; k < 10; ++k)
        w[k] = static_cast<uint16_t>((w[k] & 0x3C00u) | (static_cast<uint16_t>(ids[k]) & 0x3FFu));
}

void TEAM_LoadLineupToMatch(int32_t side, int32_t team, int withDH) {
    if (!valid_side(side) || !list_team(team)) return;
    MatchLineup& m = SETUP_matchLineups[side];
    // Clearing first leaves zeros in the rotation entries past the count, rather than ids from the
    // previously loaded team.
    std::memset(&m, 0, sizeof m);
    const uint16_t* w = lineup_words(team, withDH);
    for (int32_t k = 0; k < 10; ++k) {
        m.ids[k] = w[k] & 0x3FF;
        m.positions[k] = (w[k] >> 10) & 15;
    }
    m.rotationCount = static_cast<uint16_t>(rotation_count(team));
    m.nextStarter = static_cast<uint16_t>(TEAM_GetNextStarterIndex(team));
    for (int32_t k = 0; k < m.rotationCount; ++k)
        m.rotation[k] = static_cast<uint16_t>(db().rotation[team][k]);
}

void SETUP_GetMatchLineup(int32_t side, int16_t out[10]) {
    for (int32_t k = 0; k < 10; ++k)
        out[k] = valid_side(side) ? static_cast<int16_t>(SETUP_matchLineups[side].ids[k]) : -1;
}

// Only nine positions come from the record; the tenth is reported as 1 whatever the side or the
// stored word.
void SETUP_GetMatchLineupPositions(int32_t side, int16_t out[10]) {
    for (int32_t k = 0; k < 9; ++k)
        out[k] = valid_side(side) ? static_cast<int16_t>(SETUP_matchLineups[side].positions[k] & 0xFF) : 0;
    out[9] = 1;
}

// ---- rotations ----

void TEAM_GetRotation(int32_t team, int16_t ids[5], int32_t* count) {
    *count = list_team(team) ? rotation_count(team) : 0;
    // Writes just the first count entries; the rest of the caller's array is left untouched.
    for (int32_t k = 0; k < *count; ++k) ids[k] = db().rotation[team][k];
}

// Clamps the count to 0..5 and keeps the next-starter index. Entries past the new count stay in
// the table but are ignored by the membership test.
void TEAM_SetRotation(int32_t team, const int16_t* ids, int32_t count) {
    if (!list_team(team)) return;
    if (count < 0) count = 0;
    if (count > 5) count = 5;
    for (int32_t k = 0; k < count; ++k) db().rotation[team][k] = ids[k];
    set_rotation_count(team, count);
}

void TEAM_SetRotationIds(const int16_t ids[5], int32_t team) { TEAM_SetRotation(team, ids, 5); }

int32_t TEAM_GetNextStarterIndex(int32_t team) {
    return list_team(team) ? (db().rotationState[team] >> 4) & 15 : 0;
}

// The id test matters because TEAM_ValidateRotation can store -1 in the rotation, and an empty
// roster slot must not match that.
int TEAM_IsInRotation(int32_t team, int32_t id) {
    return list_team(team) && id >= 0 && in_rotation(team, id);
}
int TEAM_IsSlotInRotation(int32_t team, int32_t slot) {
    return valid_slot(slot) && TEAM_IsInRotation(team, PLAYER_GetIdAt(team, slot));
}

// Takes the first pitcher in roster-slot order, not the best one.
int32_t TEAM_FindPitcherOutsideRotation(int32_t team) {
    if (!list_team(team)) return -1;
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) {
        const int32_t id = db().rosters[team][s];
        if (id < 0 || position_code(team, s) != POS_P) continue;
        if (!in_rotation(team, id)) return id;
    }
    return -1;
}

// Replaces starters who have left the team. Each replacement is stored before the next search, so
// the same pitcher isn't picked twice; when no spare pitcher is left the entry becomes -1.
void TEAM_ValidateRotation(int32_t team) {
    if (!list_team(team)) return;
    const int32_t count = rotation_count(team);
    for (int32_t k = 0; k < count; ++k)
        if (!TEAM_HasPlayerId(db().rotation[team][k], team))
            db().rotation[team][k] = static_cast<int16_t>(TEAM_FindPitcherOutsideRotation(team));
}

// This query can change the database, because it repairs the rotation before reading it. A result
// of -1 means a bad team, an index of 5 or more, or a place that could not be filled.
int32_t TEAM_GetNextStarter(int32_t team) {
    if (!list_team(team)) return -1;
    TEAM_ValidateRotation(team);
    const int32_t next = TEAM_GetNextStarterIndex(team);
    return next < 5 ? db().rotation[team][next] : -1;
}

// Moves the current starter to the end and leaves the index alone, so the following pitcher slides
// into its place. With ids 11, 12, 13, 14, 15 and index 0 the row becomes 12, 13, 14, 15, 11.
// Entries before the index don't move.
void TEAM_AdvanceRotation(int32_t team) {
    if (!list_team(team)) return;
    const int32_t count = rotation_count(team);
    const int32_t next = TEAM_GetNextStarterIndex(team);
    if (count < 1 || next >= count) return;
    int16_t* r = db().rotation[team];
    const int16_t starter = r[next];
    for (int32_t k = next; k < count - 1; ++k) r[k] = r[k + 1];
    r[count - 1] = starter;
}

// ---- default line-up files ----

void LEAGUE_ApplyLineupFile(const uint8_t* data, size_t size, int32_t first, int32_t last, int withDH) {
    if (!data) return;
    if (first < 0) first = 0;
    if (last >= LEAGUE_LIST_TEAMS) last = LEAGUE_LIST_TEAMS - 1;
    for (int32_t t = first; t <= last; ++t) {
        // Entries are placed by absolute team number, even when first is not 0: team 30 starts at
        // byte 30 * 54 = 1620. A file that ends early stops the loop, and the remaining teams keep
        // their line-ups.
        const size_t at = static_cast<size_t>(t) * sizeof(MatchLineup);
        if (at + sizeof(MatchLineup) > size) break;
        const uint8_t* e = data + at;
        uint16_t* w = lineup_words(t, withDH);
        for (int32_t k = 0; k < 10; ++k) w[k] = lineup_word(read16(e + 2 * k), read16(e + 20 + 2 * k));
        // The rotation is taken from the file without DH only; the DH pass changes nothing but the
        // batting order.
        if (withDH) continue;
        // These offsets follow MatchLineup: ids at 0, positions at 20, rotation at 40, count at 50
        // and next starter at 52.
        const int32_t count = read16(e + 50) & 15;
        const int32_t next = read16(e + 52) & 15;
        db().rotationState[t] = static_cast<uint16_t>((next << 4) | count);
        // The stored count may be as high as 15, so the copy has its own limit of five;
        // rotation_count applies the same limit on later reads.
        for (int32_t k = 0; k < count && k < 5; ++k)
            db().rotation[t][k] = static_cast<int16_t>(read16(e + 40 + 2 * k));
    }
}

void LEAGUE_LoadDefaultLineups(int32_t first, int32_t last) {
    static const char* const names[2] = {"zlc_vrhp.dat", "zlcrhpdh.dat"};
    for (int withDH = 0; withDH < 2; ++withDH) {
        int32_t size = 0;
        uint8_t* file = LEAGUE_LoadDataFile(names[withDH], &size, 1);
        // A null file is ignored by the parser, so that variant's line-ups stay as they were.
        LEAGUE_ApplyLineupFile(file, static_cast<size_t>(size), first, last, withDH);
        LEAGUE_FreeDataFile(file);
    }
}

void LEAGUE_LoadAllDefaultLineups() { LEAGUE_LoadDefaultLineups(0, 38); }

void LEAGUE_LoadAllStarLineups() {
    LEAGUE_LoadDefaultAllStars();
    // Only teams 30 and 31 are refilled. Slots beyond the default roster count get -1, the empty
    // marker, so no earlier player remains there.
    for (int32_t t = 30; t <= 31; ++t)
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            db().rosters[t][s] =
                static_cast<int16_t>(s < TEAM_GetDefaultRosterCount(t) ? TEAM_GetDefaultPlayerId(t, s) : -1);
    LEAGUE_LoadDefaultLineups(30, 31);
    SETTINGS_block.allStarMatch = 0;
}

// ---- roster changes and limits ----

void TEAM_SwapRosterSlots(int32_t teamA, int32_t slotA, int32_t teamB, int32_t slotB) {
    if (!any_team(teamA) || !any_team(teamB) || !valid_slot(slotA) || !valid_slot(slotB)) return;
    // The ids must be swapped first, because TEAM_AssignJerseyNumber looks up whoever is in the
    // slot now and compares him with his new teammates.
    std::swap(db().rosters[teamA][slotA], db().rosters[teamB][slotB]);
    TEAM_AssignJerseyNumber(teamA, slotA);
    TEAM_AssignJerseyNumber(teamB, slotB);
    // Upgrades are stored by team and slot, not by player id, so they have to move along with the
    // players.
    std::swap(db().upgrades[teamA][slotA], db().upgrades[teamB][slotB]);
    SETTINGS_block.rostersChanged = 1;
    if (LEAGUE_GetHooks().newsChanged) LEAGUE_GetHooks().newsChanged();
}

// Tests a trade of up to three slots a side without changing any roster; -1 marks an unused place.
// Returns 0 when allowed, 1 when a side offers nothing, 2 when the numbers differ, 3 when a team
// would have fewer than 6 pitchers and 4 when one would have more than 15.
int32_t TEAM_CheckTradeRosterLimits(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB,
                                    int32_t b1, int32_t b2, int32_t b3) {
    const int32_t offered[2][3] = {{a1, a2, a3}, {b1, b2, b3}};
    const int32_t teams[2] = {teamA, teamB};
    int32_t n[2] = {0, 0};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k < 3; ++k)
            if (offered[side][k] != -1) ++n[side];
    if (n[0] == 0 || n[1] == 0) return 1;
    if (n[0] != n[1]) return 2;
    int32_t counts[2][16] = {};
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t t = teams[side];
        // Such teams aren't counted; they get 10 of each position. Three moves a side can only
        // bring that to between 7 and 13 pitchers, so their side never breaks a limit.
        if (t >= 38) {
            for (int32_t& c : counts[side]) c = 10;
            continue;
        }
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            if (PLAYER_GetIdAt(t, s) >= 0) ++counts[side][position_code(t, s)];
    }
    // Both directions are applied before any limit is checked, so swapping a pitcher for a pitcher
    // leaves each count as it was. A team with 6 pitchers that gives one for a fielder drops to 5
    // and yields 3.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t slot = offered[side][k];
            if (!valid_slot(slot) || PLAYER_GetIdAt(teams[side], slot) < 0) continue;
            const int32_t code = position_code(teams[side], slot);
            --counts[side][code];
            ++counts[1 - side][code];
        }
    for (int32_t side = 0; side < 2; ++side)
        if (counts[side][POS_P] < 6) return 3;
    for (int32_t side = 0; side < 2; ++side)
        if (counts[side][POS_P] > 15) return 4;
    return 0;
}

int32_t TEAM_CountPitchers(int32_t team) {
    int32_t n = 0;
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        if (PLAYER_GetIdAt(team, s) >= 0 && position_code(team, s) == POS_P) ++n;
    return n;
}

// Uses the same minimum of 6 as TEAM_CheckTradeRosterLimits, so change both together. 8 pitchers
// give 2; 6 or fewer give 0.
int32_t TEAM_PitchersAboveMinimum(int32_t team) {
    const int32_t n = TEAM_CountPitchers(team) - 6;
    return n > 0 ? n : 0;
}

// Shares the maximum of 15 with the trade check: 12 pitchers give 3, and 15 or more give 0.
int32_t TEAM_PitchersBelowMaximum(int32_t team) {
    const int32_t n = 15 - TEAM_CountPitchers(team);
    return n > 0 ? n : 0;
}

// Pitchers are reported as 20 here, so don't compare this result with POS_P; code in this file
// uses position_code for that.
int32_t PLAYER_GetPositionCode(int32_t team, int32_t slot) {
    const int32_t code = position_code(team, slot);
    return code == POS_P ? 20 : code;
}

// ---- jersey numbers ----

int32_t PLAYER_GetJerseyNumber(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    return PLAYER_GetRecordField(&r, 7);
}

// Reads the number from the player's own created or base record and bypasses the jersey table, so
// an earlier reassignment doesn't affect it. An empty slot reads from a zeroed record.
int32_t PLAYER_GetDefaultJerseyNumber(int32_t team, int32_t slot) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    PlayerRecord r{};
    if (id >= PLAYER_FIRST_CREATED && id < PLAYER_ID_COUNT) {
        const int32_t n = LEAGUE_CreatedIdOfIndex(id - PLAYER_FIRST_CREATED);
        if (n >= 0) r = db().createdRecords[n];
    } else if (id >= 0) {
        PLAYER_GetBaseRecord(id, &r);
    }
    return PLAYER_GetRecordField(&r, 7);
}

// The slot itself is skipped, so a player's present number never blocks him from keeping it.
int JERSEY_IsFree(int32_t team, int32_t slot, int32_t number) {
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        if (s != slot && PLAYER_GetIdAt(team, s) >= 0 && PLAYER_GetJerseyNumber(team, s) == number) return 0;
    return 1;
}

// Starts from the default number and counts up until no teammate wears it, going from 98 back to
// 0. If the default is 98 and is taken, 0 is tried next.
void TEAM_AssignJerseyNumber(int32_t team, int32_t slot) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    if (id < 0 || id >= PLAYER_ID_COUNT) return;
    const int32_t base = PLAYER_GetDefaultJerseyNumber(team, slot);
    int32_t n = base;
    // A roster of 25 leaves free numbers among 0..98, so the search ends.
    for (int32_t tries = 0; tries < 128 && !JERSEY_IsFree(team, slot, n); ++tries) n = n >= 98 ? 0 : n + 1;
    // 255 is stored when the player keeps his default, so a real number appears in the table only
    // when it differs.
    db().jersey[id] = static_cast<uint8_t>(n == base ? 255 : n);
}

void TEAM_AssignAllJerseyNumbers(int32_t team) {
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) TEAM_AssignJerseyNumber(team, s);
}

// ---- all-star teams ----

void TEAM_SetRosterForAllStars(const int16_t ids[25], int32_t team) {
    if (team != 30 && team != 31) return;
    // The whole roster is written before the later passes, since positions are read through the
    // roster and jersey numbers are compared with all teammates.
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) db().rosters[team][s] = ids[s];
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        LEAGUE_allStarSlotPositions[team - 30][s] = static_cast<uint16_t>(position_code(team, s));
    TEAM_AssignAllJerseyNumbers(team);
    SETTINGS_block.rostersChanged = 1;
}

// Fills places 0..8 with the first listed player of each position code and the tenth with the
// best-rated other player who isn't a pitcher. The listed ids must already be on the team's
// roster, or they are skipped.
void TEAM_BuildAllStarLineup(const int16_t ids[25], int32_t team) {
    if (!list_team(team)) return;
    int16_t order[10];
    // Starting from the present order means a place with no candidate keeps its old id.
    TEAM_GetLineupIds(team, order, 0);
    bool used[25] = {};
    int32_t codes[25];
    for (int32_t i = 0; i < 25; ++i) {
        const int32_t s = slot_of(team, ids[i]);
        codes[i] = ids[i] >= 0 && s >= 0 ? position_code(team, s) : -1;
    }
    for (int32_t k = 0; k < 9; ++k)
        for (int32_t i = 0; i < 25; ++i)
            if (codes[i] == k) {
                order[k] = ids[i];
                used[i] = true;
                break;
            }
    int32_t best = -1, bestRating = 0;
    for (int32_t i = 0; i < 25; ++i) {
        if (used[i] || codes[i] < 0 || codes[i] == POS_P) continue;
        const int32_t rating = overall_rating(team, slot_of(team, ids[i]));
        // The strict comparison lets the earlier listed player win a tie.
        if (best < 0 || rating > bestRating) {
            best = i;
            bestRating = rating;
        }
    }
    if (best >= 0) order[9] = ids[best];
    // Both variants get the same ids, while each keeps its own position bits.
    TEAM_SetLineupIds(order, team, 0);
    TEAM_SetLineupIds(order, team, 1);
}

// Takes the first five listed pitchers whose pitcher field 67 is 1, in list order. With fewer, the
// rotation is simply shorter, down to a count of 0.
void TEAM_BuildAllStarRotation(const int16_t ids[25], int32_t team) {
    if (!list_team(team)) return;
    int16_t starters[5];
    int32_t count = 0;
    for (int32_t i = 0; i < 25 && count < 5; ++i) {
        const int32_t s = ids[i] >= 0 ? slot_of(team, ids[i]) : -1;
        if (s < 0 || position_code(team, s) != POS_P) continue;
        PitcherRecord p;
        TEAM_GetPitcherRecord(team, s, &p);
        if (PLAYER_GetPitcherField(&p, 67) == 1) starters[count++] = ids[i];
    }
    TEAM_SetRotation(team, starters, count);
}

// ---- store upgrades ----

void LEAGUE_SetUpgradeFactsHook(LEAGUE_UpgradeFactsHook hook) { upgrade_facts = hook; }
void LEAGUE_ClearUpgrades() { std::memset(db().upgrades, 0, sizeof db().upgrades); }

int32_t TEAM_GetPlayerUpgrades(int32_t team, int32_t slot) {
    return any_team(team) && valid_slot(slot) ? db().upgrades[team][slot] : 0;
}

void TEAM_SetPlayerUpgrades(int32_t team, int32_t slot, int32_t value) {
    if (any_team(team) && valid_slot(slot)) db().upgrades[team][slot] = static_cast<uint8_t>(value);
}

// Copies 25 upgrade bytes for the side, side 1 starting 25 bytes after side 0, and sets the flag
// that PLAYER_MatchUpgradesEnabled reads. The flag is 1 only for a user team, so other teams'
// levels are copied but give no bonus.
void TEAM_LoadUpgradesToMatch(int32_t side, int32_t team) {
    if (!valid_side(side) || !any_team(team) || !match_state) return;
    std::memcpy(match_state + MATCH_UPGRADES + 25 * side, db().upgrades[team], 25);
    match_state[MATCH_UPGRADE_FLAGS + side] = SEASON_IsUserTeam(db().season, team) ? 1 : 0;
}

int32_t PLAYER_GetMatchUpgrades(int32_t side, int32_t slot) {
    if (!valid_side(side) || !valid_slot(slot)) return 0;
    return static_cast<int32_t>(match_read(MATCH_UPGRADES + 25 * side + slot, 1));
}

int PLAYER_MatchUpgradesEnabled(int32_t side) {
    return valid_side(side) ? match_read(MATCH_UPGRADE_FLAGS + side, 1) != 0 : 0;
}

// Each upgrade byte holds two levels: the low four bits serve uses 0 to 3 and the high four bits
// serve use 4. A byte of 0x52 means 2 and 5. The result is 0 unless statMode is 1 and the facts
// hook is set.
int32_t PLAYER_GetUpgradeBonus(int32_t use) {
    if (SETTINGS_block.statMode != 1 || use < 0 || use > 4 || !upgrade_facts) return 0;
    LEAGUE_UpgradeFacts f{};
    upgrade_facts(&f);
    // The pitcher belongs to the side that isn't batting.
    const int32_t side = 1 - f.battingSide;
    const int32_t pitcher = PLAYER_GetMatchUpgrades(side, f.pitcherSlot) & 15;
    switch (use) {
    // Integer division makes this 0 for levels up to 12 and 1 from 13 up: 13 * 8 / 100 = 1.
    case 0: return PLAYER_MatchUpgradesEnabled(side) ? pitcher * 8 / 100 : 0;
    case 1: return PLAYER_MatchUpgradesEnabled(side) ? pitcher : 0;
    case 2: return PLAYER_MatchUpgradesEnabled(side) ? pitcher * 3 : 0;
    case 3:
        if (!PLAYER_MatchUpgradesEnabled(f.battingSide) || f.batterFigureFlag == 1 || f.matchByte == 3)
            return 0;
        return PLAYER_GetMatchUpgrades(f.battingSide, f.batterSlot) & 15;
    default:  // the fielding-play bonus applies on the same test as the others
        if (!PLAYER_MatchUpgradesEnabled(f.fieldingSide) || f.matchByte != 0) return 0;
        return (PLAYER_GetMatchUpgrades(f.fieldingSide, f.fieldingSlot) >> 4) & 15;
    }
}

// Empty slots are skipped. The overallRating hook must be installed before this is called.
int32_t TEAM_GetTotalRating(int32_t team) {
    int32_t sum = 0;
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        if (PLAYER_GetIdAt(team, s) >= 0) sum += overall_rating(team, s);
    return sum;
}

// Makes 30 * 25 = 750 entries, within the 850 the list can hold. Ratings are captured now and
// don't follow later changes.
void LEAGUE_BuildPlayerList(LEAGUE_PlayerList* list) {
    list->count = 0;
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t n = 0; n < 25; ++n) {
            int32_t team, slot;
            // The default roster only supplies the ids; the entry records the team and slot where
            // the lookup places the player.
            LEAGUE_FindPlayer(TEAM_GetDefaultPlayerId(t, n), &team, &slot);
            list->team[list->count] = team;
            list->slot[list->count] = slot;
            list->rating[list->count] = overall_rating(team, slot);
            ++list->count;
        }
}

// Closes the gap by shifting later entries down, which keeps their order and the three arrays
// aligned. No match leaves the list unchanged.
void LEAGUE_RemoveFromPlayerList(LEAGUE_PlayerList* list, int32_t team, int32_t slot) {
    for (int32_t i = 0; i < list->count; ++i)
        if (list->team[i] == team && list->slot[i] == slot) {
            for (int32_t j = i; j + 1 < list->count; ++j) {
                list->team[j] = list->team[j + 1];
                list->slot[j] = list->slot[j + 1];
                list->rating[j] = list->rating[j + 1];
            }
            --list->count;
            return;
        }
}

// ---- match-side accessors ----

int32_t FE_GetSideTeam(int32_t side) {
    return valid_side(side) ? static_cast<int32_t>(match_read(MATCH_SIDE_TEAMS + side, 1)) : 0;
}

// The team is written to both the match state and the settings; with no match state bound, only
// the settings copy changes.
void FE_SetSideTeam(int32_t side, int32_t team) {
    if (!valid_side(side)) return;
    match_write(MATCH_SIDE_TEAMS + side, static_cast<uint32_t>(team), 1);
    SETTINGS_block.sideTeam[side] = static_cast<uint8_t>(team);
}

// A pad outside 0..7 gives 2, which is neither of the two side numbers.
int32_t FE_GetPadSide(int32_t pad) {
    return pad >= 0 && pad < 8 ? static_cast<int32_t>(match_read(MATCH_PAD_SIDES + pad, 1)) : 2;
}
void FE_SetPadSide(int32_t pad, int32_t side) {
    if (pad >= 0 && pad < 8) match_write(MATCH_PAD_SIDES + pad, static_cast<uint32_t>(side), 1);
}

int32_t FE_GetMatchStadium() { return static_cast<int32_t>(match_read(MATCH_STADIUM, 4)); }
void FE_SetMatchStadium(int32_t stadium) { match_write(MATCH_STADIUM, static_cast<uint32_t>(stadium), 4); }

// Teams 0..29 use the stadium with their own number and 30 and 31 share 25. Team 33 takes the
// second table entry, 26.
int32_t TEAM_GetHomeStadium(int32_t team) {
    static constexpr int32_t special[6] = {13, 26, 10, 19, 11, 33};  // teams 32..37
    if (team >= 0 && team < 30) return team;
    if (team == 30 || team == 31) return 25;
    if (team >= 32 && team <= 37) return special[team - 32];
    return team;
}

// The second step keeps negative days in 0..6, because C++ remainders take the sign of the
// dividend: -1 gives (-1 + 7) % 7 = 6.
int32_t FE_DayOfWeek(int32_t day) { return ((day % 7) + 7) % 7; }

int32_t FE_SeasonFirstHumanByte() {
    if (SETTINGS_block.statMode != 1) return -1;
    // The signed cast turns a stored 255 into -1, the same value returned outside this mode.
    return static_cast<int8_t>(db().season[SEASON_USER_TEAMS]);
}

int32_t FE_PlayoffHumanTeam() {
    if (SETTINGS_block.gameMode != 2) return -1;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t team = db().season[SEASON_PLAYOFF_TEAMS + k];
        // The bound comes first because the team number indexes the user flags. The first flagged
        // team in playoff order wins.
        if (team < 30 && db().season[SEASON_PLAYOFF_USERS + team]) return team;
    }
    return -1;
}

// The two modes store users differently: the season table counts entries below 255, while the
// playoff table has one flag per team that must equal 1.
int32_t FE_SeasonHumanCount() {
    int32_t n = 0;
    if (SETTINGS_block.statMode == 1) {
        for (int32_t k = 0; k < 30; ++k)
            if (db().season[SEASON_USER_TEAMS + k] < 255) ++n;
    } else if (SETTINGS_block.gameMode == 2 || SETTINGS_block.gameMode == 8) {
        for (int32_t k = 0; k < 30; ++k)
            if (db().season[SEASON_PLAYOFF_USERS + k] == 1) ++n;
    }
    return n;
}
