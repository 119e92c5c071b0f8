// Created players' records and slots, their deletion, league-player edits and face files.
#include "game/screens/createrec.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/league/league.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "game/screens/create.h"
#include "game/screens/createfld.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"

// Carries a player between the edit fields in CREATE_Fields and the league block, either as a
// created player or as a league player's edit in the free-agent table. Storing shifts the created
// list so that the saved player lands in slot 0, then writes records, roster entry, rating and
// face file; reading maps the records back to the fields. Both tables stay packed with -1 ids
// behind the last entry, and counting relies on that. Deleting a player on a league club trades
// him for a built-in one of the created team, using lists that CREATE_PrepareDeletion must have
// filled.
CreateRecordState CREATE_records{};

namespace {

constexpr int16_t kEmpty = -1;  // 65535 as stored
constexpr int32_t kSpecialFirst = 30, kSpecialLast = 36, kLeagueClubs = 30;
// Record field numbers in the order of CF_RATING1 to CF_RATING8; writing and reading share this
// table, so a change of order affects both alike.
constexpr int32_t kPlayerFields[8] = {18, 20, 50, 49, 25, 26, 24, 22};  // of the eight ratings
// The fastball has only a rating on the screen. It joins the pitch list as type 8, and as a kind
// is its type minus 1, it owns mask bit 7.
constexpr int32_t kFastballType = 8, kFastballKind = 7;

CreateEditRequest editRequest{};
uint8_t* heldFace = nullptr;

// A built-in player on the created team. The slot is lowered when a gap below it closes; a change
// of that roster made elsewhere needs a new mode 0 pass.
struct Replacement {
    int32_t slot, position;
    bool used;
};
Replacement replacements[LEAGUE_ROSTER];
int32_t replacementCount = 0;
// Per club, the pitchers it can still lose and still gain. Each booked exchange moves one from one
// count to the other.
int32_t pitchersAbove[kLeagueClubs], pitchersToAdd[kLeagueClubs];
// Ids found on the special teams when the list was last built; later changes of those teams are
// not seen until it is built again.
int16_t specialCreated[LEAGUE_CREATED];
int32_t specialCount = 0;

LeagueBlock& db() { return *LEAGUE_GetBlock(); }
int32_t value(int32_t f) { return CREATE_Fields[f].value; }
// Records hold ratings up to 99, so a field at 100 is stored as 99 while 73 stays 73.
int32_t capped(int32_t v) { return v < 99 ? v : 99; }
// The way back: a stored 99 reads as 100, so the two can't be told apart once saved.
int32_t uncapped(int32_t v) { return v < 99 ? v : 100; }

// LEAGUE_FindPlayer answers team 0, slot 0 for a player it does not find.
bool find_player(int32_t id, int32_t* team, int32_t* slot) {
    LEAGUE_FindPlayer(id, team, slot);
    return PLAYER_GetIdAt(*team, *slot) == id;
}

// A slot's id, name and two records belong together only by index, so they must move together. The
// source slot is left as it was.
void move_slot(int32_t to, int32_t from) {
    LeagueBlock& l = db();
    l.createdIds[to] = l.createdIds[from];
    std::memcpy(l.createdNames[to], l.createdNames[from], sizeof l.createdNames[to]);
    l.createdRecords[to] = l.createdRecords[from];
    l.createdPitchers[to] = l.createdPitchers[from];
}

// The search starts at the first created id each time, so ids of deleted players are used again.
// -1 means that the whole range is taken.
int32_t lowest_free_id() {
    for (int32_t id = PLAYER_FIRST_CREATED; id < PLAYER_ID_COUNT; ++id) {
        bool taken = false;
        // Slot 0 is the one being written: after the move it repeats slot 1.
        for (int32_t k = 1; k < LEAGUE_CREATED && !taken; ++k) taken = db().createdIds[k] == id;
        if (!taken) return id;
    }
    return -1;
}

int32_t first_empty(const int16_t* ids, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (ids[k] < 0) return k;
    return -1;
}

// read_fields has to undo each conversion made here, such as the 1 added to the head colour and
// the stance index turned into its code.
void write_player_fields(PlayerRecord* r) {
    PLAYER_SetRecordField(r, 10, value(CF_POSITION));
    PLAYER_SetRecordField(r, 7, value(CF_JERSEY));
    PLAYER_SetRecordField(r, 4, value(CF_HEIGHT));
    PLAYER_SetRecordField(r, 3, value(CF_WEIGHT));
    PLAYER_SetRecordField(r, 14, value(CF_THROWS));
    PLAYER_SetRecordField(r, 8, value(CF_BATS));
    PLAYER_SetRecordField(r, 32, CREATE_StanceCodes[value(CF_STANCE) % 24]);
    PLAYER_SetRecordField(r, 47, value(CF_TWOWAY));
    PLAYER_SetRecordField(r, 11, value(CF_SKIN));
    PLAYER_SetRecordField(r, 5, value(CF_HEADCOLOUR) + 1);
    PLAYER_SetRecordField(r, 6, value(CF_HEADMARK));
    PLAYER_SetRecordField(r, 31, value(CF_HEADPART));
    for (int32_t k = 0; k < 8; ++k) PLAYER_SetRecordField(r, kPlayerFields[k], capped(value(CF_RATING1 + k)));
    // The screen has no control for these four fields, so each save gives them fixed values.
    // draw_birth_date reads field 30 afterwards.
    PLAYER_SetRecordField(r, 30, 5);
    PLAYER_SetRecordField(r, 19, 75);
    PLAYER_SetRecordField(r, 23, 75);
    PLAYER_SetRecordField(r, 45, 0);
}

void draw_birth_date(PlayerRecord* r) {
    PLAYER_SetRecordField(r, 1, static_cast<int32_t>(RAND_next() % 27) + 1);
    PLAYER_SetRecordField(r, 0, static_cast<int32_t>(RAND_next() % 11) + 1);
    const int32_t spread = static_cast<int32_t>(RAND_next() & 3);
    // With field 30 at 5 the result is 73 for a spread of 0 and 70 for a spread of 3, so
    // write_player_fields must have run first.
    PLAYER_SetRecordField(r, 2, 128 - (PLAYER_GetRecordField(r, 30) + spread) - 50);
}

// Top speed of a pitch kind from its rating's tens and the fastball's speed.
int32_t top_speed(int32_t kind, int32_t tens, int32_t fastball) {
    switch (kind) {
    case 0: return 77 + tens;
    case 1: return 75 + tens;
    case 2: return 74;
    case 3: return 85 + tens;
    // A higher rating makes this kind slower: with a fastball of 97 and a rating of 70, 97 * 92 /
    // 100 is 89 in whole numbers, and 89 - 7 gives 82.
    case 4: return fastball * 92 / 100 - tens;
    case 5: return 80 + tens;
    case 6: return 80;
    default: return fastball;
    }
}

int32_t low_speed(int32_t kind, int32_t top) {
    if (kind == 3 || kind == 5 || kind == kFastballKind) return top - 3;
    return top - 2;
}

// Packs the set pitches to the front of the arrays in ascending kind order. read_pitches depends
// on that order, because it finds a pitch's entry by counting the mask bits below its own.
void write_pitches(PitcherRecord* p) {
    struct Candidate {
        int32_t type, rating;
    };
    Candidate list[4] = {{value(CF_PITCH1), value(CF_PITCHRATING1)},
                         {value(CF_PITCH1 + 2), value(CF_PITCHRATING1 + 2)},
                         {value(CF_PITCH1 + 4), value(CF_PITCHRATING1 + 4)},
                         {kFastballType, value(CF_FASTBALL)}};
    // Unset slots have type 0 and sort to the front, where the loop skips them.
    std::stable_sort(std::begin(list), std::end(list),
                     [](const Candidate& a, const Candidate& b) { return a.type < b.type; });
    // A rating of 85 gives 89 + 8 = 97. 100 is capped to 99 first, so the fastest is 98.
    const int32_t fastball = 89 + capped(value(CF_FASTBALL)) / 10;
    // The mask is rebuilt from nothing. Array entries behind the last used one keep old contents,
    // and only the mask tells how many count.
    p->mask = 0;
    int32_t n = 0;
    for (const Candidate& c : list) {
        if (c.type < 1 || n >= 4) continue;
        const int32_t kind = c.type - 1;
        const int32_t rating = capped(c.rating);
        const int32_t top = top_speed(kind, rating / 10, fastball);
        p->valueA[n] = static_cast<uint8_t>(rating);
        p->valueC[n] = static_cast<uint8_t>(top);
        p->valueB[n] = static_cast<uint8_t>(low_speed(kind, top));
        p->mask = static_cast<uint8_t>(p->mask | (1u << kind));
        ++n;
    }
}

// For a league player's edit created is false: his stamina and the fields reset below stay as the
// record has them, and only motion, role and pitches change.
void write_pitcher(PitcherRecord* p, bool created, bool existing, int32_t id) {
    if (created) {
        PLAYER_SetPitcherField(p, 57, 0);
        for (int32_t f = 68; f <= 79; ++f) PLAYER_SetPitcherField(p, f, f == 76 ? 1 : 0);
        PLAYER_SetPitcherField(p, 80, 1);
        if (existing) PLAYER_SetPitcherField(p, 56, 0);
    }
    const int32_t motion = value(CF_MOTION) % 10;
    PLAYER_SetPitcherField(p, 81, CREATE_MotionCodes[motion][0]);
    PLAYER_SetPitcherField(p, 82, CREATE_MotionCodes[motion][1]);
    // Roles are stored from 1 because 0 is what write_non_pitcher leaves, and read_fields takes 0
    // as no role.
    PLAYER_SetPitcherField(p, 67, value(CF_ROLE) + 1);
    if (created) {
        const int32_t role = value(CF_ROLE);
        const int32_t stamina = role == 0 ? 85 : role == 3 ? 45 : 65;
        PLAYER_SetPitcherField(p, 58, stamina);
        // The same stamina on a scale of 255: 85 gives 218, 65 gives 167 and 45 gives 115.
        PLAYER_SetPitcherField(p, 51, stamina * 255 / 99);
        const int32_t row = LEAGUE_PitcherIndex(id);
        // The league block has a stamina of its own per pitcher row. A negative row means that the
        // id has none and must not be used as an index.
        if (row >= 0) db().stamina[row] = p->stamina;
    }
    write_pitches(p);
}

void write_non_pitcher(PitcherRecord* p, bool created, int32_t id) {
    // 154 is the 60 of field 58 on the 255 scale: 60 * 255 / 99 in whole numbers.
    constexpr int32_t kStamina = 154, kNoMotion = 63;
    PLAYER_SetPitcherField(p, 67, 0);
    PLAYER_SetPitcherField(p, 58, 60);
    for (int32_t f = 68; f <= 79; ++f) PLAYER_SetPitcherField(p, f, 0);
    PLAYER_SetPitcherField(p, 51, kStamina);
    // Without this, a player changed from pitcher to another position would keep his pitches.
    p->mask = 0;
    PLAYER_SetPitcherField(p, 80, 0);
    PLAYER_SetPitcherField(p, 81, kNoMotion);
    PLAYER_SetPitcherField(p, 82, kNoMotion);
    const int32_t row = LEAGUE_PitcherIndex(id);
    if (created && row >= 0) db().stamina[row] = kStamina;
}

void store_rating(int32_t team, int32_t slot) {
    PLAYER_SetStoredRating(team, slot, PLAYER_ComputeOverallRating(team, slot));
}

// n is the packed entry and advances for each set bit. With bits 1, 3 and 7 set, entry 0 becomes
// type 2 in the first slot, entry 1 type 4 in the second, and entry 2 the fastball's rating.
void read_pitches(const PitcherRecord& p) {
    int32_t n = 0, filled = 0;
    for (int32_t kind = 0; kind < 8 && n < 4; ++kind) {
        if (!(p.mask & (1u << kind))) continue;
        const int32_t rating = uncapped(p.valueA[n++]);
        if (kind == kFastballKind) {
            CREATE_Fields[CF_FASTBALL].value = static_cast<uint16_t>(rating);
        } else if (filled < 3) {
            CREATE_Fields[CF_PITCH1 + 2 * filled].value = static_cast<uint16_t>(kind + 1);
            CREATE_Fields[CF_PITCHRATING1 + 2 * filled].value = static_cast<uint16_t>(rating);
            ++filled;
        }
    }
}

void read_fields(const PlayerRecord& r, const PitcherRecord& p) {
    auto set = [](int32_t f, int32_t v) { CREATE_Fields[f].value = static_cast<uint16_t>(v); };
    set(CF_POSITION, PLAYER_GetRecordField(&r, 10));
    set(CF_JERSEY, PLAYER_GetRecordField(&r, 7));
    set(CF_HEIGHT, PLAYER_GetRecordField(&r, 4));
    set(CF_WEIGHT, PLAYER_GetRecordField(&r, 3));
    set(CF_THROWS, PLAYER_GetRecordField(&r, 14));
    set(CF_BATS, PLAYER_GetRecordField(&r, 8));
    // A code missing from the table shows as choice 10, and the next save then stores that
    // choice's code.
    const uint8_t* stance = std::find(std::begin(CREATE_StanceCodes), std::end(CREATE_StanceCodes),
                                      PLAYER_GetRecordField(&r, 32));
    set(CF_STANCE, stance == std::end(CREATE_StanceCodes) ? 10 : int32_t(stance - CREATE_StanceCodes));
    set(CF_TWOWAY, PLAYER_GetRecordField(&r, 47));
    set(CF_SKIN, PLAYER_GetRecordField(&r, 11));
    set(CF_HEADCOLOUR, PLAYER_GetRecordField(&r, 5) - 1);
    set(CF_HEADMARK, PLAYER_GetRecordField(&r, 6));
    set(CF_HEADPART, PLAYER_GetRecordField(&r, 31));
    for (int32_t k = 0; k < 8; ++k)
        set(CF_RATING1 + k, uncapped(PLAYER_GetRecordField(&r, kPlayerFields[k])));
    // Both codes must match. The loop runs down, so the lowest matching choice wins, and 5 stands
    // when none does.
    int32_t motion = 5;
    for (int32_t m = 9; m >= 0; --m)
        if (CREATE_MotionCodes[m][0] == PLAYER_GetPitcherField(&p, 81) &&
            CREATE_MotionCodes[m][1] == PLAYER_GetPitcherField(&p, 82))
            motion = m;
    set(CF_MOTION, motion);
    // The fields still hold the player read before, so the pitch slots are cleared before
    // read_pitches fills the ones this record has.
    for (int32_t k = 0; k < 3; ++k) {
        set(CF_PITCHRATING1 + 2 * k, 50);
        set(CF_PITCH1 + 2 * k, 0);
    }
    set(CF_FASTBALL, 50);
    // A 0 here is no role, and the role field then keeps its earlier value.
    if (PLAYER_GetPitcherField(&p, 67) != 0) set(CF_ROLE, PLAYER_GetPitcherField(&p, 67) - 1);
    if (value(CF_POSITION) == POS_P) read_pitches(p);
}

// Closes the gap so that the roster stays packed; a player who is not on it changes nothing.
void remove_from_created_team(int32_t id) {
    int16_t* roster = LEAGUE_GetCreatedTeamRoster();
    const int32_t at = LEAGUE_FindInCreatedTeam(id);
    if (at < 0) return;
    for (int32_t s = at; s + 1 < LEAGUE_ROSTER; ++s) roster[s] = roster[s + 1];
    roster[LEAGUE_ROSTER - 1] = kEmpty;
}

// After the shift the last slot still repeats the one before it, so its id is emptied. Its name
// and records remain but count for nothing without an id.
void remove_created_slot(int32_t k) {
    for (int32_t s = k; s + 1 < LEAGUE_CREATED; ++s) move_slot(s, s + 1);
    db().createdIds[LEAGUE_CREATED - 1] = kEmpty;
}

int32_t record_position(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    return PLAYER_GetRecordField(&r, 10);
}

// A created player's position comes from his created record; the roster lookup serves everybody
// else.
bool is_pitcher_id(int32_t id, int32_t team, int32_t slot) {
    for (int32_t k = 0; k < LEAGUE_CREATED; ++k)
        if (db().createdIds[k] == id) return PLAYER_GetRecordField(&db().createdRecords[k], 10) == POS_P;
    return record_position(team, slot) == POS_P;
}

}  // namespace

CreateEditRequest* CREATE_EditRequest() { return &editRequest; }

// A hole in the list would hide the players behind it from this count, which is why storing and
// deleting shift whole slots.
int32_t CREATE_CountPlayers() {
    int32_t n = 0;
    while (n < LEAGUE_CREATED && db().createdIds[n] >= 0) ++n;
    return n;
}

int32_t CREATE_FreeSlots() { return LEAGUE_CREATED - CREATE_CountPlayers(); }

int32_t CREATE_FindName(const char* name) {
    for (int32_t k = 0; k < CREATE_CountPlayers(); ++k)
        if (std::strncmp(PLAYER_GetCreatedName(k), name, 32) == 0) return k;
    return -1;
}

int CREATE_StorePlayer(int32_t slot, int32_t id) {
    int32_t k = slot;
    if (id < 0) {
        k = first_empty(db().createdIds, LEAGUE_CREATED);
        if (k < 0) return 0;
    }
    if (k < 0 || k >= LEAGUE_CREATED) return 0;
    // Runs from the back so that no slot is overwritten before it is copied. Storing slot 3 copies
    // 2 to 3, 1 to 2 and 0 to 1: the old slot 3 is gone, slot 0 can be written, and the slots
    // after 3 don't move.
    for (int32_t s = k; s > 0; --s) move_slot(s, s - 1);
    CREATE_WriteRecords(id, -1);
    return 1;
}

void CREATE_WriteRecords(int32_t id, int32_t freeAgentIndex) {
    LeagueBlock& l = db();
    const bool league = CREATE_records.leagueEdit;
    // A league edit without a valid entry writes nothing at all.
    if (league && (freeAgentIndex < 0 || freeAgentIndex >= LEAGUE_FREE_AGENTS)) return;
    PlayerRecord* r = league ? &l.freeAgentRecords[freeAgentIndex] : &l.createdRecords[0];
    PitcherRecord* p = league ? &l.freeAgentPitchers[freeAgentIndex] : &l.createdPitchers[0];
    const bool fresh = !league && id < 0;
    int32_t rosterEntry = -1;
    if (!league) {
        std::snprintf(l.createdNames[0], sizeof l.createdNames[0], "%s", CREATE_Fields[0].name);
        if (fresh) {
            id = lowest_free_id();
            // With this roster full the player is still created, but he stands on no team and gets
            // no stored rating.
            rosterEntry = first_empty(LEAGUE_GetCreatedTeamRoster(), LEAGUE_ROSTER);
            if (rosterEntry >= 0) LEAGUE_GetCreatedTeamRoster()[rosterEntry] = static_cast<int16_t>(id);
        }
        l.createdIds[0] = static_cast<int16_t>(id);
    }
    write_player_fields(r);
    if (fresh) draw_birth_date(r);
    if (!league) {
        PLAYER_SetRecordField(r, 27, 0);
        PLAYER_SetRecordField(r, 28, 0);
    }
    if (value(CF_POSITION) == POS_P)
        write_pitcher(p, !league, !fresh && !league, id);
    else
        write_non_pitcher(p, !league, id);
    // This flag decides in CREATE_ReadRecords whether a face file is looked for.
    PLAYER_SetRecordField(r, 12, heldFace != nullptr ? 1 : 0);
    // The rating comes after the records and the roster entry are in place. It is stored where the
    // player stands: the new entry, or wherever an existing player is found.
    if (!league) {
        int32_t team, slot;
        if (fresh && rosterEntry >= 0)
            store_rating(LEAGUE_CREATED_TEAM, rosterEntry);
        else if (!fresh && find_player(id, &team, &slot))
            store_rating(team, slot);
    }
    if (heldFace != nullptr) CREATE_WriteFace(id);
}

void CREATE_ReadRecords(int32_t slot) {
    PlayerRecord r{};
    PitcherRecord p{};
    if (CREATE_records.leagueEdit) {
        TEAM_GetPlayerRecord(CREATE_records.team, CREATE_records.slot, &r);
        TEAM_GetPitcherRecord(CREATE_records.team, CREATE_records.slot, &p);
        TEAM_GetPlayerName(CREATE_records.team, CREATE_records.slot, CREATE_Fields[0].name);
    } else {
        // A bad slot leaves the fields and the held face as they were.
        if (slot < 0 || slot >= LEAGUE_CREATED) return;
        r = db().createdRecords[slot];
        p = db().createdPitchers[slot];
        std::snprintf(CREATE_Fields[0].name, sizeof CREATE_Fields[0].name, "%s", PLAYER_GetCreatedName(slot));
    }
    read_fields(r, p);
    const int32_t id = CREATE_records.leagueEdit ? CREATE_records.id : db().createdIds[slot];
    // Without the flag the held face is left alone, so a caller that switches players has to free
    // it first, as the screen's main loop does.
    if (PLAYER_GetRecordField(&r, 12) != 0) CREATE_ReadFace(id);
}

// ---- deletion ----

int32_t CREATE_TakeReplacement(int32_t mode, int32_t v, int32_t* position) {
    if (mode == 0) {
        replacementCount = 0;
        const int16_t* roster = LEAGUE_GetCreatedTeamRoster();
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            if (roster[s] >= 0 && roster[s] < PLAYER_BUILTIN_COUNT)
                replacements[replacementCount++] = {s, record_position(LEAGUE_CREATED_TEAM, s), false};
        return 0;
    }
    if (mode == 2) {
        for (int32_t k = 0; k < replacementCount; ++k)
            if (replacements[k].slot > v) --replacements[k].slot;
        return 0;
    }
    // One pass tracks three choices: the first unused player of the wanted position, the last
    // unused non-pitcher when no pitcher is wanted, and the first unused player of all. When a
    // pitcher is wanted and none is left, the third is taken, and CREATE_CheckPitcherLimits
    // decides whether the club can bear it.
    int32_t pick = -1, fallback = -1, first = -1;
    for (int32_t k = 0; k < replacementCount; ++k) {
        const Replacement& e = replacements[k];
        if (e.used) continue;
        if (first < 0) first = k;
        if (e.position == v && pick < 0) pick = k;
        if (e.position != POS_P && v != POS_P) fallback = k;
    }
    if (pick < 0) pick = fallback >= 0 ? fallback : first;
    if (pick < 0) return -1;
    Replacement& taken = replacements[pick];
    taken.used = true;
    if (position) *position = taken.position;
    const int32_t slot = taken.slot;
    // Matches the shift that remove_from_created_team makes once the deleted player leaves this
    // slot.
    for (int32_t k = 0; k < replacementCount; ++k)
        if (replacements[k].slot > slot) --replacements[k].slot;
    return slot;
}

int CREATE_CheckPitcherLimits(int32_t deletedId, int32_t replacementId, int32_t replacementPosition) {
    if (deletedId == 0 && replacementId == 0 && replacementPosition == 0) {
        for (int32_t t = 0; t < kLeagueClubs; ++t) {
            pitchersAbove[t] = TEAM_PitchersAboveMinimum(t);
            pitchersToAdd[t] = TEAM_PitchersBelowMaximum(t);
        }
        return 1;
    }
    int32_t team, slot;
    // A player on no team, or on a team past the 30 clubs, has no limit to keep.
    if (!find_player(deletedId, &team, &slot) || team >= kLeagueClubs) return 1;
    const bool deletedPitcher = is_pitcher_id(deletedId, team, slot);
    const bool replacementPitcher = replacementPosition == POS_P;
    // Like for like leaves the club's number of pitchers unchanged.
    if (deletedPitcher == replacementPitcher) return 1;
    // A pitcher coming in uses up room to add and makes room to lose; a pitcher going out does the
    // reverse. A club with 1 left in the needed count allows one such exchange and refuses the
    // next.
    int32_t& need = replacementPitcher ? pitchersToAdd[team] : pitchersAbove[team];
    int32_t& gain = replacementPitcher ? pitchersAbove[team] : pitchersToAdd[team];
    if (need < 1) return 0;
    --need;
    ++gain;
    return 1;
}

int CREATE_IsOnSpecialTeam(int32_t id) {
    if (id == 0) {
        specialCount = 0;
        for (int32_t k = 0; k < CREATE_CountPlayers(); ++k) {
            const int16_t created = db().createdIds[k];
            int32_t team, slot;
            LEAGUE_FindPlayerInSpecialTeams(created, &team, &slot);
            if (team >= kSpecialFirst && team <= kSpecialLast && PLAYER_GetIdAt(team, slot) == created)
                specialCreated[specialCount++] = created;
        }
        return 0;
    }
    return std::find(specialCreated, specialCreated + specialCount, id) != specialCreated + specialCount;
}

void CREATE_PrepareDeletion() {
    CREATE_TakeReplacement(0, 0, nullptr);
    CREATE_CheckPitcherLimits(0, 0, 0);
    CREATE_IsOnSpecialTeam(0);
}

int CREATE_DeletePlayer(int32_t k) {
    if (k < 0 || k >= CREATE_CountPlayers()) return 0;
    const int32_t id = db().createdIds[k];
    if (CREATE_IsOnSpecialTeam(id)) {
        SFX_Command(CREATE_SOUND_REFUSED);
        return 0;
    }
    int32_t team, slot;
    if (find_player(id, &team, &slot) && team != LEAGUE_CREATED_TEAM) {
        int32_t position = 0;
        const int32_t position0 = PLAYER_GetRecordField(&db().createdRecords[k], 10);
        const int32_t replacement = CREATE_TakeReplacement(1, position0, &position);
        const int32_t replacementId =
            replacement >= 0 ? PLAYER_GetIdAt(LEAGUE_CREATED_TEAM, replacement) : -1;
        if (replacement < 0 || !CREATE_CheckPitcherLimits(id, replacementId, position)) {
            SFX_Command(CREATE_SOUND_REFUSED);
            return 0;
        }
        // The swap puts the deleted player on the created team and the replacement in the club's
        // slot, so the removal below closes a gap on the created team and never leaves one in the
        // club.
        TEAM_SwapRosterSlots(team, slot, LEAGUE_CREATED_TEAM, replacement);
    } else if (find_player(id, &team, &slot)) {
        // He is already on the created team, so no exchange is needed; only the remembered slots
        // above his move down.
        CREATE_TakeReplacement(2, slot, nullptr);
    }
    SFX_Command(CREATE_SOUND_ACT);
    LEAGUE_DeleteCreatedPlayer(id);
    remove_from_created_team(id);
    // Later players move down one slot here, so an index that a caller kept from before is stale.
    remove_created_slot(k);
    return 1;
}

// ---- league players ----

int CREATE_StoreLeaguePlayer() {
    LeagueBlock& l = db();
    const int32_t id = CREATE_records.id;
    int32_t index = LEAGUE_FreeAgentIndex(id);
    if (index < 0) {
        index = first_empty(l.freeAgentIds, LEAGUE_FREE_AGENTS);
        if (index < 0 || id < 0) return 0;
        // A first edit starts from a copy of the player's current records, so fields the screen
        // doesn't write keep his own values.
        TEAM_GetPlayerRecord(CREATE_records.team, CREATE_records.slot, &l.freeAgentRecords[index]);
        TEAM_GetPitcherRecord(CREATE_records.team, CREATE_records.slot, &l.freeAgentPitchers[index]);
        l.freeAgentIds[index] = static_cast<int16_t>(id);
    }
    CREATE_WriteRecords(id, index);
    return 1;
}

void CREATE_RestoreLeaguePlayer() {
    LeagueBlock& l = db();
    const int32_t index = LEAGUE_FreeAgentIndex(CREATE_records.id);
    if (index < 0) return;
    // Dropping the entry is the whole restore; moving the rest down keeps the table packed for the
    // next search.
    for (int32_t k = index; k + 1 < LEAGUE_FREE_AGENTS; ++k) {
        l.freeAgentIds[k] = l.freeAgentIds[k + 1];
        l.freeAgentRecords[k] = l.freeAgentRecords[k + 1];
        l.freeAgentPitchers[k] = l.freeAgentPitchers[k + 1];
    }
    l.freeAgentIds[LEAGUE_FREE_AGENTS - 1] = kEmpty;
}

void CREATE_ListCreatedPlayers() {
    int16_t* roster = LEAGUE_GetCreatedTeamRoster();
    std::fill(roster, roster + LEAGUE_ROSTER, kEmpty);
    for (int32_t k = 0; k < CREATE_CountPlayers(); ++k) {
        const int32_t entry = first_empty(roster, LEAGUE_ROSTER);
        if (entry >= 0) roster[entry] = db().createdIds[k];
    }
}

// ---- faces ----

const uint8_t* CREATE_HeldFace() { return heldFace; }

// Takes ownership: the block is freed when another one replaces it. Holding the same block again
// must not free it, hence the comparison. CREATE_Player.face points to the same memory and has to
// change with it.
void CREATE_HoldFace(uint8_t* block) {
    if (heldFace != nullptr && heldFace != block) MEM_free(heldFace);
    heldFace = block;
    CREATE_Player.face = reinterpret_cast<SHAPE*>(block);
}

void CREATE_FreeFaces() { CREATE_HoldFace(nullptr); }

// Id 7 gives face007.shp; an id above 999 takes more digits.
const char* CREATE_FacePath(int32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "face%03d.shp", static_cast<int>(id));
    return APP_DataPath(name);
}

int CREATE_WriteFace(int32_t id) {
    if (heldFace == nullptr) return 0;
    const char* path = CREATE_FacePath(id);
    std::FILE* f = path != nullptr && *path != '\0' ? std::fopen(path, "wb") : nullptr;
    if (f == nullptr) return 0;
    const bool ok = std::fwrite(heldFace, 1, CREATE_FACEBYTES, f) == size_t{CREATE_FACEBYTES};
    // fclose stands first so that the file is closed even after a short write. A failed close
    // counts as failure, since buffered bytes can be lost there.
    return std::fclose(f) == 0 && ok ? 1 : 0;
}

// The size is tested before the header is copied, which keeps the copy inside the data. The local
// SHAPE frees the caller from aligning the bytes.
bool CREATE_IsFaceBlock(const uint8_t* data, size_t size) {
    if (data == nullptr || size != size_t{CREATE_FACEBYTES}) return false;
    SHAPE header;
    std::memcpy(&header, data, sizeof header);
    return header.type == SHAPE_typefordepth(15) && header.width == CREATE_FACEWIDTH &&
           header.height == CREATE_FACEHEIGHT;
}

int CREATE_ReadFace(int32_t id) {
    CREATE_FreeFaces();
    const char* path = CREATE_FacePath(id);
    std::FILE* f = path != nullptr && *path != '\0' ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) return 0;
    auto* block = static_cast<uint8_t*>(MEM_alloc("face", CREATE_FACEBYTES, 0));
    size_t got = 0;
    if (block != nullptr) {
        got = std::fread(block, 1, CREATE_FACEBYTES, f);
        // A longer file is no face of ours either.
        if (got == size_t{CREATE_FACEBYTES} && std::fgetc(f) != EOF) got = 0;
    }
    std::fclose(f);
    // A failed allocation arrives here as a null block with 0 bytes and is refused as well.
    if (!CREATE_IsFaceBlock(block, got)) {
        if (block != nullptr) MEM_free(block);
        return 0;
    }
    CREATE_HoldFace(block);
    return 1;
}
