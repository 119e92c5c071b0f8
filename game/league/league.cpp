/*
 * Holds the whole league in one static block and answers queries by team and slot or by player id.
 * A roster slot stores just an id, negative when empty; PLAYER_GetIdAt looks it up, and records,
 * names, statistics and ratings are then found through it. Built-in players take their base data
 * from outside the block, while created players and free agents have records inside it.
 * LEAGUE_Init sets LEAGUE_db and has LEAGUE_Reset build the default state. The contest top ten
 * lists sit in the same block, worst entry first.
 */
#include "game/league/league.h"

#include <cstring>
#include <initializer_list>

#include "game/league/fileio.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "tolm/cmn/print.h"

namespace {

LeagueBlock block;
LEAGUE_Hooks hooks;

bool valid_team(int32_t team) { return team >= 0 && team < LEAGUE_TEAMS; }
bool valid_slot(int32_t slot) { return slot >= 0 && slot < LEAGUE_ROSTER; }

uint32_t season_word(int32_t offset) {
    uint32_t w;
    std::memcpy(&w, block.season + offset, 4);
    return w;
}
void set_season_word(int32_t offset, uint32_t w) { std::memcpy(block.season + offset, &w, 4); }

int32_t position_of(const int16_t* ids, int32_t count, int32_t id) {
    for (int32_t p = 0; p < count; ++p)
        if (ids[p] == id) return p;
    return -1;
}

// The position in createdIds is also the index for createdRecords, createdPitchers and
// createdNames. Batting statistics and ratings go by id instead, so the two must not be mixed.
int32_t created_position(int32_t id) {
    return position_of(block.createdIds, LEAGUE_CREATED, static_cast<int16_t>(id));
}

// With stopAtEmpty a team's search ends at its first empty slot, so ids behind a gap are missed. A
// miss gives team 0, slot 0, the same as a hit there; a caller that must tell them apart has to
// check the id in that slot.
void find(int32_t id, int32_t firstTeam, int32_t lastTeam, bool stopAtEmpty, int32_t* team, int32_t* slot) {
    for (int32_t t = firstTeam; t <= lastTeam; ++t)
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) {
            const int16_t v = block.rosters[t][s];
            if (stopAtEmpty && v < 0) break;
            if (v == id) {
                *team = t;
                *slot = s;
                return;
            }
        }
    *team = 0;
    *slot = 0;
}

void load_topten() {
    int32_t size = 0;
    uint8_t* file = LEAGUE_LoadDataFile("topten.bin", &size, 0);
    // Accepted bytes are copied, so the file can be released before the answer is used. The file
    // is optional; without it, or with a wrong size, the derby entries become nameless, and a
    // nameless entry loses to any result with a home run.
    const bool taken = file && LEAGUE_ApplyTopTenFile(file, static_cast<size_t>(size));
    LEAGUE_FreeDataFile(file);
    if (taken) return;
    for (DerbyEntry& e : block.derby) {
        e.name[0] = '\0';
        std::memcpy(e.tag, "---", 4);
        e.longest = 0;
    }
}

// More home runs rank higher, then the greater `longest`. An entry without a name loses to any
// result with a home run, whatever numbers it holds, and a tie at zero does not rank.
bool ranks_above_derby(const LEAGUE_ContestResult& r, const DerbyEntry& e) {
    if (e.name[0] == '\0' && r.homeRuns > 0) return true;
    if (r.homeRuns > e.homeRuns) return true;
    return r.homeRuns > 0 && r.homeRuns == e.homeRuns && r.longest > e.longest;
}

bool ranks_above_target(const LEAGUE_ContestResult& r, const TargetEntry& e) {
    if (e.name[0] == '\0' && r.points > 0) return true;
    if (r.points > e.points) return true;
    return r.points > 0 && r.points == e.points && r.targets > e.targets;
}

// Makes room for a result in an ascending list (entry 9 the best) and writes its name, tag and
// team; null when it does not reach the list. Equal results stay below the earlier ones.
template <typename Entry>
Entry* enter(Entry (&list)[10], const LEAGUE_ContestResult& r,
             bool (*ranks_above)(const LEAGUE_ContestResult&, const Entry&), const char* name, uint8_t team) {
    if (!ranks_above(r, list[0])) return nullptr;
    int32_t i = 9;
    // Stops at the first higher entry that the result does not beat. If it beats entries 0 to 3
    // but not 4, i is 3, entries 1 to 3 move down to 0 to 2 and the old entry 0 drops out.
    for (int32_t j = 0; j < 9; ++j)
        if (!ranks_above(r, list[j + 1])) {
            i = j;
            break;
        }
    for (int32_t j = 0; j < i; ++j) list[j] = list[j + 1];
    Entry& e = list[i];
    std::memset(&e, 0, sizeof e);
    // Copies the full field width, so `name` must point at a buffer at least that large, not just
    // at a short string.
    std::memcpy(e.name, name, sizeof e.name);
    std::memcpy(e.tag, "---", 4);
    e.team = team;
    return &e;
}

}  // namespace

LeagueBlock* LEAGUE_db;
uint16_t LEAGUE_allStarSlotPositions[2][25];

LeagueBlock* LEAGUE_GetBlock() { return &block; }

// Null clears the hooks. A missing overallRating is replaced by PLAYER_GetOverallRating, so it can
// be called without a test; the other hooks used here are tested before the call.
void LEAGUE_SetHooks(const LEAGUE_Hooks* h) {
    hooks = h ? *h : LEAGUE_Hooks{};
    if (!hooks.overallRating) hooks.overallRating = PLAYER_GetOverallRating;
}

const LEAGUE_Hooks& LEAGUE_GetHooks() {
    if (!hooks.overallRating) hooks.overallRating = PLAYER_GetOverallRating;
    return hooks;
}

void LEAGUE_LoadDefaultAllStars() {
    std::memcpy(LEAGUE_allStarSlotPositions, LEAGUE_AllStarPositions, sizeof LEAGUE_allStarSlotPositions);
}

void LEAGUE_AfterAttributesLoaded() { LEAGUE_LoadDefaultAllStars(); }

void LEAGUE_Init() {
    // Settings come first, since LEAGUE_Reset sets fields in SETTINGS_block and copies the result
    // into the league block.
    SETTINGS_Reset();
    LEAGUE_db = &block;
    LEAGUE_Reset();
}

// The order matters: rosters are filled before LEAGUE_ResetStats walks them for pitchers, and the
// settings are copied after leagueBuilt and rostersChanged have been set. The hooks run last, when
// the rosters, statistics and lineups are in place.
void LEAGUE_Reset() {
    PRINT_printf(PRINT_GENERAL, "Using static NVRAM space of %d bytes\n",
                 static_cast<int>(sizeof(LeagueBlock)));
    SETTINGS_block.leagueBuilt = 1;
    // 255 means no override: TEAM_GetPlayerRecord applies a jersey value only when it is below
    // 128.
    std::memset(block.jersey, 255, sizeof block.jersey);
    for (int16_t& id : block.createdIds) id = -1;
    for (int16_t& id : block.freeAgentIds) id = -1;
    LEAGUE_RestoreDefaultRosters();
    // LEAGUE_RestoreDefaultRosters leaves this team alone, so it is emptied here.
    for (int16_t& id : block.rosters[LEAGUE_CREATED_TEAM]) id = -1;
    load_topten();
    std::memset(block.season + SEASON_PLAYOFF_TEAMS, 255, 8);
    std::memset(block.tradeMarks, 0, sizeof block.tradeMarks);
    uint32_t flags = season_word(SEASON_FLAGS);
    // Each line clears one bit field and writes its start value, keeping the other bits: bits 20
    // to 22 get 4, bits 23 to 26 get 4, bits 27 to 29 get 2.
    flags = (flags & ~(0x7u << 20)) | (4u << 20);
    flags = (flags & ~(0xFu << 23)) | (4u << 23);
    flags = (flags & ~(0x7u << 27)) | (2u << 27);
    set_season_word(SEASON_FLAGS, flags);
    LEAGUE_ResetStats();
    LEAGUE_StoreSettings();
    LEAGUE_LoadDefaultLineups(0, 38);
    if (hooks.resolveContestEntrants) hooks.resolveContestEntrants();
    if (hooks.resolveAwards) hooks.resolveAwards();
}

// Clears the statistics, then refills stamina from the records of the pitchers on the rosters,
// which must be in place by then. Stamina of players on no roster keeps its value.
void LEAGUE_ResetStats() {
    std::memset(block.batting, 0, sizeof block.batting);
    std::memset(block.pitching, 0, sizeof block.pitching);
    std::memset(block.reservedPlayerWords, 0, sizeof block.reservedPlayerWords);
    std::memset(block.reservedPlayerBytes, 0, sizeof block.reservedPlayerBytes);
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t)
        for (int32_t s = 0; s < LEAGUE_ROSTER && block.rosters[t][s] >= 0; ++s) {
            PlayerRecord r;
            TEAM_GetPlayerRecord(t, s, &r);
            if (PLAYER_GetRecordField(&r, 10) != POS_P) continue;
            const int32_t row = LEAGUE_PitcherIndex(block.rosters[t][s]);
            if (row < 0) continue;
            PitcherRecord p;
            TEAM_GetPitcherRecord(t, s, &p);
            block.stamina[row] = p.stamina;
        }
}

// Team 40 has no built-in list: its created players stay.
void LEAGUE_RestoreDefaultRosters() {
    for (int32_t t = 0; t < LEAGUE_LIST_TEAMS; ++t) {
        const int32_t count = TEAM_GetDefaultRosterCount(t);
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            block.rosters[t][s] = static_cast<int16_t>(s < count ? TEAM_GetDefaultPlayerId(t, s) : -1);
    }
    SETTINGS_block.rostersChanged = 0;
}

void LEAGUE_StoreSettings() { std::memcpy(&block.settings, &SETTINGS_block, sizeof(GameSettings)); }

int LEAGUE_ApplyTopTenFile(const uint8_t* data, size_t size) {
    // Only the exact size is accepted, because the bytes are copied straight over the two lists,
    // derby first.
    if (!data || size != LEAGUE_TOPTEN_FILE_SIZE) return 0;
    std::memcpy(block.derby, data, sizeof block.derby);
    std::memcpy(block.target, data + sizeof block.derby, sizeof block.target);
    return 1;
}

// ---- lookups ----

int16_t PLAYER_GetIdAt(int32_t team, int32_t slot) {
    // An invalid team or slot gives -1, like an empty slot after a reset, so the functions built
    // on this need one test for a missing player.
    return valid_team(team) && valid_slot(slot) ? block.rosters[team][slot] : static_cast<int16_t>(-1);
}

void TEAM_CopyRoster(int32_t team, int16_t out[25]) {
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) out[s] = PLAYER_GetIdAt(team, s);
}

// Counts filled slots across gaps, unlike TEAM_HasPlayerId, which stops at the first empty one.
int32_t TEAM_GetRosterCount(int32_t team) {
    int32_t n = 0;
    for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
        if (PLAYER_GetIdAt(team, s) >= 0) ++n;
    return n;
}

int16_t* LEAGUE_GetCreatedTeamRoster() { return block.rosters[LEAGUE_CREATED_TEAM]; }

int TEAM_HasPlayerId(int32_t id, int32_t team) {
    if (!valid_team(team)) return 0;
    for (int32_t s = 0; s < LEAGUE_ROSTER && block.rosters[team][s] >= 0; ++s)
        if (block.rosters[team][s] == id) return 1;
    return 0;
}

void LEAGUE_FindPlayerSlot(int32_t id, int32_t* team, int32_t* slot) { find(id, 0, 40, false, team, slot); }
void LEAGUE_FindPlayer(int32_t id, int32_t* team, int32_t* slot) { find(id, 0, 40, true, team, slot); }
void LEAGUE_FindPlayerInSpecialTeams(int32_t id, int32_t* team, int32_t* slot) {
    find(id, 30, 36, true, team, slot);
}

int32_t LEAGUE_FindInCreatedTeam(int32_t id) {
    return position_of(block.rosters[LEAGUE_CREATED_TEAM], LEAGUE_ROSTER, id);
}

// An unknown key gives 0, which is also the id of a player, so the searches by key that build on
// this then look for player 0.
void PLAYER_FindIdByKey(int32_t key, int32_t* id) {
    for (int32_t i = 0; i < PLAYER_BUILTIN_COUNT; ++i)
        if (PLAYER_GetKey(i) == key) {
            *id = i;
            return;
        }
    *id = 0;
}

void LEAGUE_FindPlayerByKey(int32_t key, int32_t* team, int32_t* slot) {
    int32_t id;
    PLAYER_FindIdByKey(key, &id);
    LEAGUE_FindPlayer(id, team, slot);
}

int32_t TEAM_FindTeam36SlotByKey(int32_t key) {
    int32_t id;
    PLAYER_FindIdByKey(key, &id);
    for (int32_t s = 0; s < LEAGUE_ROSTER && block.rosters[36][s] >= 0; ++s)
        if (block.rosters[36][s] == id) return s;
    return -1;
}

int32_t LEAGUE_CreatedIndexOfId(int32_t id) {
    if (id < PLAYER_FIRST_CREATED || id >= PLAYER_ID_COUNT) return -1;
    return created_position(id) >= 0 ? id - PLAYER_FIRST_CREATED : -1;
}

// Takes the fixed number n and returns the position in createdIds at which that player is stored,
// or -1 when he is not there.
int32_t LEAGUE_CreatedIdOfIndex(int32_t n) {
    if (n < 0 || n >= LEAGUE_CREATED) return -1;
    return created_position(PLAYER_FIRST_CREATED + n);
}

int32_t LEAGUE_FreeAgentIndex(int32_t id) {
    // Unused entries hold -1, so a negative id could match one of them.
    if (id < 0) return -1;
    return position_of(block.freeAgentIds, LEAGUE_FREE_AGENTS, id);
}

// Looks at the last entry alone, which is enough as long as the list is filled from the front.
int LEAGUE_IsFreeAgentListFull() { return block.freeAgentIds[LEAGUE_FREE_AGENTS - 1] >= 0; }

// Row in the pitching and stamina tables. Built-in ids 0 to 368 keep their number and created ids
// follow, so the third created id gets 369 + 2 = 371. Other ids have no row.
int32_t LEAGUE_PitcherIndex(int32_t id) {
    if (id >= 0 && id < 369) return id;
    if (id >= PLAYER_FIRST_CREATED && id < PLAYER_ID_COUNT) return 369 + id - PLAYER_FIRST_CREATED;
    return -1;
}

// ---- records by (team, slot) ----

void TEAM_GetPlayerRecord(int32_t team, int32_t slot, PlayerRecord* out) {
    std::memset(out, 0, sizeof *out);
    const int32_t id = PLAYER_GetIdAt(team, slot);
    if (id < 0) return;
    // A free agent's stored record wins over both other sources and is returned as it stands,
    // without the team and jersey changes below.
    const int32_t agent = LEAGUE_FreeAgentIndex(id);
    if (agent >= 0) {
        *out = block.freeAgentRecords[agent];
        return;
    }
    if (id >= PLAYER_ID_COUNT) return;
    if (id >= PLAYER_FIRST_CREATED) {
        const int32_t p = created_position(id);
        if (p >= 0) *out = block.createdRecords[p];
        int32_t t, s;
        LEAGUE_FindPlayer(id, &t, &s);
        PLAYER_SetRecordField(out, 29, t);
    } else {
        PLAYER_GetBaseRecord(id, out);
        int32_t t = team, s;
        // For teams 30 to 36 the search starts at team 0, so field 29 gets the first team found
        // holding the player rather than the one asked for.
        if (team >= 30 && team <= 36) LEAGUE_FindPlayer(id, &t, &s);
        PLAYER_SetRecordField(out, 29, t);
    }
    if (block.jersey[id] < 128) PLAYER_SetRecordField(out, 7, block.jersey[id]);
}

void TEAM_GetPitcherRecord(int32_t team, int32_t slot, PitcherRecord* out) {
    std::memset(out, 0, sizeof *out);
    const int32_t id = PLAYER_GetIdAt(team, slot);
    if (id < 0) return;
    const int32_t agent = LEAGUE_FreeAgentIndex(id);
    if (agent >= 0) {
        *out = block.freeAgentPitchers[agent];
    } else if (id >= PLAYER_FIRST_CREATED && id < PLAYER_ID_COUNT) {
        const int32_t p = created_position(id);
        if (p >= 0) *out = block.createdPitchers[p];
    } else if (id < PLAYER_FIRST_CREATED) {
        PLAYER_GetBasePitcherRecord(id, out);
    }
}

// Returns the length without the terminator. For a created player `out` needs up to 32 bytes, as
// the name is cut at 31 characters.
int32_t PLAYER_GetNameById(int32_t id, char* out) {
    out[0] = '\0';
    if (id >= PLAYER_FIRST_CREATED && id < PLAYER_ID_COUNT) {
        const int32_t p = created_position(id);
        if (p >= 0) {
            const size_t n = strnlen(block.createdNames[p], 31);
            std::memcpy(out, block.createdNames[p], n);
            out[n] = '\0';
        }
        return static_cast<int32_t>(std::strlen(out));
    }
    if (id < 0) return 0;
    return PLAYER_GetName(id, out);
}

int32_t TEAM_GetPlayerName(int32_t team, int32_t slot, char* out) {
    return PLAYER_GetNameById(PLAYER_GetIdAt(team, slot), out) + 1;
}

// Here n is a position in createdIds, not an id. The last byte is set to zero in place, and the
// pointer leads into the block, so the text changes with it.
const char* PLAYER_GetCreatedName(int32_t n) {
    if (n < 0 || n >= LEAGUE_CREATED) return "";
    block.createdNames[n][31] = '\0';
    return block.createdNames[n];
}

int32_t PLAYER_GetPhotoId(int32_t team, int32_t slot) {
    static constexpr int16_t swaps[5][2] = {{671, 488}, {419, 610}, {790, 55}, {282, 13}, {547, 412}};
    const int32_t key = PLAYER_GetKey(PLAYER_GetIdAt(team, slot));
    for (const auto& s : swaps)
        if (s[0] == key) return s[1];
    return key;
}

int32_t PLAYER_GetPhotoVariant(int32_t team, int32_t slot) {
    return PLAYER_GetAttributeFlag16(PLAYER_GetIdAt(team, slot));
}

// Writes just the stamina field, and nothing for a player without a pitching row, so the caller
// fills the record first.
void PLAYER_GetStamina(int32_t team, int32_t slot, PitcherRecord* record) {
    const int32_t row = LEAGUE_PitcherIndex(PLAYER_GetIdAt(team, slot));
    if (row >= 0) record->stamina = block.stamina[row];
}

void PLAYER_SetStamina(int32_t team, int32_t slot, const PitcherRecord* record) {
    const int32_t row = LEAGUE_PitcherIndex(PLAYER_GetIdAt(team, slot));
    if (row >= 0) block.stamina[row] = record->stamina;
}

namespace {

// A zero `base` reads the statistics kept in the block, any other value the built-in ones. Created
// players have no built-in ones and get zeros.
void batting(int32_t team, int32_t slot, BattingStats* out, int base, int allSplits) {
    std::memset(out, 0, sizeof *out);
    const int32_t id = PLAYER_GetIdAt(team, slot);
    if (id < 0 || id >= PLAYER_ID_COUNT) return;
    if (!base)
        *out = block.batting[id];
    else if (id < PLAYER_FIRST_CREATED)
        PLAYER_GetBaseBattingStats(id, out, allSplits);
}

void pitching(int32_t team, int32_t slot, PitchingStats* out, int base, int allSplits) {
    std::memset(out, 0, sizeof *out);
    const int32_t id = PLAYER_GetIdAt(team, slot);
    const int32_t row = LEAGUE_PitcherIndex(id);
    if (row < 0) return;
    if (!base)
        *out = block.pitching[row];
    else if (id < PLAYER_FIRST_CREATED)
        PLAYER_GetBasePitchingStats(id, out, allSplits);
}

}  // namespace

void TEAM_GetBattingStats(int32_t team, int32_t slot, BattingStats* out, int base) {
    batting(team, slot, out, base, 1);
}
void TEAM_GetBattingTotals(int32_t team, int32_t slot, BattingStats* out, int base) {
    batting(team, slot, out, base, 0);
}
void TEAM_GetPitchingStats(int32_t team, int32_t slot, PitchingStats* out, int base) {
    pitching(team, slot, out, base, 1);
}
void TEAM_GetPitchingTotals(int32_t team, int32_t slot, PitchingStats* out, int base) {
    pitching(team, slot, out, base, 0);
}

void TEAM_SetBattingStats(int32_t team, int32_t slot, const BattingStats* in) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    if (id >= 0 && id < PLAYER_ID_COUNT) block.batting[id] = *in;
}

void TEAM_SetPitchingStats(int32_t team, int32_t slot, const PitchingStats* in) {
    const int32_t row = LEAGUE_PitcherIndex(PLAYER_GetIdAt(team, slot));
    if (row >= 0) block.pitching[row] = *in;
}

int32_t PLAYER_GetStoredRating(int32_t team, int32_t slot) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    return id >= 0 && id < PLAYER_ID_COUNT ? block.rating[id] : 0;
}

void PLAYER_SetStoredRating(int32_t team, int32_t slot, int32_t value) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    // Kept as a signed byte, so only -128 to 127 comes back unchanged.
    if (id >= 0 && id < PLAYER_ID_COUNT) block.rating[id] = static_cast<int8_t>(value);
}

int32_t TEAM_GetBudget(int32_t team) { return valid_team(team) ? block.budget[team] : 0; }
void TEAM_SetBudget(int32_t team, int32_t value) {
    if (valid_team(team)) block.budget[team] = value;
}

int TEAM_IsTradeOfferMarked(int32_t team) { return team >= 0 && team < 30 ? block.tradeMarks[team] : 0; }
void TEAM_MarkTradeOffer(int32_t team) {
    if (team >= 0 && team < 30) block.tradeMarks[team] = 1;
}
void LEAGUE_ClearTradeOfferMarks() { std::memset(block.tradeMarks, 0, sizeof block.tradeMarks); }

uint8_t* LEAGUE_GetSeasonRecord() { return block.season; }

// Clears what is stored under the id, so that a later player with the same id does not inherit it.
// A created id has a pitching row, so `row` needs no test. The entries in createdIds and the
// rosters are not touched here.
void LEAGUE_DeleteCreatedPlayer(int32_t id) {
    if (id < PLAYER_FIRST_CREATED || id >= PLAYER_ID_COUNT) return;
    const int32_t row = LEAGUE_PitcherIndex(id);
    block.reservedPlayerWords[id] = 0;
    block.reservedPlayerBytes[id] = 0;
    std::memset(&block.batting[id], 0, sizeof(BattingStats));
    std::memset(&block.pitching[row], 0, sizeof(PitchingStats));
    block.stamina[row] = 0;
    block.rating[id] = 0;
    // Words 1 to 3 and 5 to 7 are compared as player ids and replaced; words 0 and 4 are left
    // alone.
    for (TradeLogEntry& e : block.tradeLog)
        for (int32_t w : {1, 2, 3, 5, 6, 7})
            if (e.words[w] == id) e.words[w] = LEAGUE_REMOVED_ID;
}

// ---- contest top ten ----

void LEAGUE_UpdateTopTen(const LEAGUE_ContestResult results[2], const uint8_t* setup) {
    const bool targetContest = (setup[2] & 2) != 0;
    int32_t participants = setup[0];
    if (participants > 2) participants = 2;
    for (int32_t k = 0; k < participants; ++k) {
        if (static_cast<int8_t>(setup[9 + k]) < 0) continue;
        const LEAGUE_ContestResult& r = results[k];
        char name[32];
        // In a net game the hook's name is used if it gives one; otherwise the name comes from the
        // roster.
        const char* net = SETTINGS_block.netGame && hooks.netPlayerName ? hooks.netPlayerName(k) : nullptr;
        if (net) {
            std::strncpy(name, net, sizeof name - 1);
            name[sizeof name - 1] = '\0';
        } else {
            TEAM_GetPlayerName(setup[3 + k], setup[7 + k], name);
        }
        if (targetContest) {
            TargetEntry* e = enter(block.target, r, ranks_above_target, name, setup[5 + k]);
            if (!e) continue;
            e->points = r.points;
            e->targets = static_cast<uint16_t>(r.targets);
            e->homeRuns = r.homeRuns;
        } else {
            DerbyEntry* e = enter(block.derby, r, ranks_above_derby, name, setup[5 + k]);
            if (!e) continue;
            e->longest = r.longest;
            e->homeRuns = r.homeRuns;
            e->streak = r.streak;
            e->distance = static_cast<uint16_t>(r.distance);
        }
    }
}

// Writes one entry in a fixed 46-byte form. Place 0 is the best, which the list keeps at index 9;
// a place out of range gives all zeros. Name, tag and team sit at the same offsets for both lists,
// while the numbers from byte 38 on depend on the list.
void LEAGUE_GetTopTenEntry(int32_t place, uint8_t out[46], int targetList) {
    std::memset(out, 0, 46);
    if (place < 0 || place > 9) return;
    auto put16 = [&](int32_t at, uint32_t v) {
        const uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(out + at, &h, 2);
    };
    if (targetList) {
        const TargetEntry& e = block.target[9 - place];
        std::memcpy(out, e.name, 32);
        out[31] = '\0';
        std::memcpy(out + 32, e.tag, 4);
        out[36] = static_cast<uint8_t>(e.team);
        put16(38, e.homeRuns);
        std::memcpy(out + 40, &e.points, 4);
        put16(44, e.targets);
    } else {
        const DerbyEntry& e = block.derby[9 - place];
        std::memcpy(out, e.name, 32);
        out[31] = '\0';
        std::memcpy(out + 32, e.tag, 4);
        out[36] = static_cast<uint8_t>(e.team);
        put16(38, e.longest);
        put16(40, e.homeRuns);
        put16(42, e.streak);
        put16(44, e.distance);
    }
}

int LEAGUE_HasTopTen(int targetList) {
    // The best entry sits at index 9, so no name there means an empty list.
    return targetList ? block.target[9].name[0] != '\0' : block.derby[9].name[0] != '\0';
}
