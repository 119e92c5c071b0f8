/*
 * Keeps baseball counters for batters and pitchers as bit fields packed into 32-bit words, and
 * turns them into totals, splits and display text. A booked event resolves to a table entry, then
 * to the records that the game mode selects, and the situation cache decides which split blocks
 * inside each record receive the amount. Reads pick a batter or pitcher record from the field and
 * split numbers, then unpack a stored field or sum several for a derived one. Live and simulated
 * play have separate sources, caches and tables but share the same helpers and one player hook.
 * Situations stay cached until they are evaluated again or invalidated, so callers must refresh
 * them when the play state changes, before booking.
 */
#include "game/league/stats.h"

#include <cstdio>
#include <cstring>

#include "game/league/settings.h"
#include "tolm/cmn/maths.h"

namespace {

// Locates one field inside its block: word index, lowest bit, and bit count. No field crosses a
// word boundary, so one shift and one mask are enough to read it.
struct Bits {
    uint8_t word, shift, width;
};

// Stored fields 0..55 (width 0: derived or not stored). Batting fields 0..14 index a split
// block, 19..39 the head, 41..55 a pitching split block.
constexpr Bits field_bits[56] = {
    {0, 0, 8},   {0, 8, 10}, {1, 0, 9},   {1, 9, 7},  {0, 18, 5},  {3, 15, 10}, {1, 23, 9},
    {2, 0, 5},   {2, 5, 6},  {2, 11, 8},  {2, 19, 8}, {3, 0, 8},   {1, 16, 7},  {3, 8, 7},
    {0, 23, 9},  {0, 0, 0},  {0, 0, 0},   {0, 0, 0},  {0, 0, 0},                              // 15..18
    {0, 0, 11},  {0, 11, 8}, {0, 19, 11}, {1, 0, 9},  {1, 9, 8},   {3, 18, 6},  {4, 14, 10},  // 19..25
    {3, 8, 10},  {1, 17, 8}, {2, 0, 8},   {2, 8, 8},  {2, 16, 8},  {2, 24, 8},  {3, 0, 8},    // 26..32
    {3, 24, 7},  {4, 0, 7},  {4, 7, 7},   {5, 0, 10}, {5, 10, 10}, {5, 20, 10}, {6, 0, 10},   // 33..39
    {0, 0, 0},                                                                                // 40
    {0, 0, 6},   {0, 6, 6},  {0, 12, 7},  {0, 19, 7}, {1, 0, 7},   {0, 26, 6},  {1, 7, 5},    // 41..47
    {1, 12, 11}, {1, 23, 9}, {2, 0, 7},   {2, 7, 9},  {2, 16, 9},  {2, 25, 7},  {3, 0, 13},   // 48..54
    {3, 13, 13},                                                                              // 55
};

constexpr int32_t kHead = 0;  // words
// A batting record is a 7-word head followed by nine 5-word blocks for splits 0 to 8, so split 2
// starts at word 17. The stride must stay in step with the word numbers in the field table.
constexpr int32_t kBattingBlock(int32_t s) { return 7 + 5 * s; }
// A pitching record starts with six 4-word blocks for splits 9 to 14; split 10 therefore starts at
// word 4 and the last block ends at word 23.
constexpr int32_t kPitchingBlock(int32_t s) { return 4 * (s - 9); }
// Batting fields charged against the pitcher follow at word 24, in 5-word blocks with the same
// field layout as a batter's own splits. Split 17 starts at word 34.
constexpr int32_t kAgainstBlock(int32_t s) { return 24 + 5 * (s - 15); }

// The width test avoids shifting a 32-bit value by 32, which is undefined in C++.
uint32_t field_mask(int32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }

// Unpacks a field without a range check, so the caller must pass 0 to 55. A width of 0 produces an
// empty mask and hence the value 0.
uint32_t raw(const uint32_t* block, int32_t field) {
    const Bits& b = field_bits[field];
    return (block[b.word] >> b.shift) & field_mask(b.width);
}

// The three ranges include derived fields as well as stored ones: 15 to 18 here, 40 for the head,
// and 56 and 57 for pitching, which lie past the end of the table.
bool is_batting(int32_t field) { return field >= 0 && field <= 18; }
bool is_head(int32_t field) { return field >= 19 && field <= 40; }
bool is_pitching(int32_t field) { return field >= 41 && field <= 57; }

// Turns a requested split into a batting block number 0 to 8 and separates out the "except" bit.
// Pitcher-side numbers 9, 16 and 17 map to their batting counterparts 0, 1 and 2. Other numbers
// from 9 up fall back to the total block and drop the except bit, because total minus total would
// give 0.
int32_t batting_split(uint32_t split, bool* except) {
    uint32_t s = split & ~STATS_SPLIT_EXCEPT;
    *except = (split & STATS_SPLIT_EXCEPT) != 0;
    if (s == 9) return 0;
    if (s == 16) return 1;
    if (s == 17) return 2;
    if (s >= 9) {
        *except = false;
        return 0;
    }
    return static_cast<int32_t>(s);
}

// ---- situations ----
struct Cache {
    // While false, the next query evaluates the situations first. Clearing it is all that
    // invalidation does.
    bool filled;
    bool holds[STATS_SITUATIONS];
};
Cache live_cache, sim_cache;
STATS_SituationSource live_source, sim_source;

// Recomputes the whole set of situations from the source and the current settings. Without a facts
// callback the facts stay zero, which means batting side 0, stadium 0 and empty bases.
void evaluate(Cache& cache, const STATS_SituationSource& source) {
    STATS_Facts f{};
    if (source.facts) source.facts(&f);
    const GameSettings& gs = SETTINGS_block;
    // The bounds test comes first so that an out-of-range stadium number yields false instead of
    // indexing past the 36 flags.
    const bool stadium = f.stadium >= 0 && f.stadium < 36 && STATS_StadiumFlags[f.stadium];
    const bool night = gs.lightingCode == 2 || gs.lightingCode == 3;
    const bool notAllStar = gs.allStarGame == 0;
    const bool batterHome = f.battingSide == 0;
    const bool pitcherHome = !batterHome;
    bool* h = cache.holds;
    // Splits 0, 9 and 15 are the totals of the batting, pitching and against groups, so they must
    // hold for every event. The except reads subtract from them.
    h[0] = h[9] = h[15] = true;
    h[1] = f.pitcherHandBit != 0;
    h[2] = h[17] = f.runnerOnSecondOrThird != 0;
    h[3] = batterHome;
    h[4] = h[19] = f.basesLoaded != 0;
    h[5] = h[12] = h[20] = stadium;
    h[6] = h[13] = h[21] = night;
    h[7] = h[22] = f.twoStrikes != 0;
    h[8] = h[14] = h[23] = notAllStar;
    // The pitcher belongs to the side that is not batting, hence 1 minus the batting side: with
    // side 0 at bat, the starter question goes to side 1.
    h[10] = source.pitcherIsStarter ? source.pitcherIsStarter(1 - f.battingSide) != 0 : false;
    h[11] = h[18] = pitcherHome;
    h[16] = f.batterBatsLeft != 0;
    cache.filled = true;
}

bool holds(Cache& cache, const STATS_SituationSource& source, int32_t n) {
    if (n < 0 || n >= STATS_SITUATIONS) return false;
    if (!cache.filled) evaluate(cache, source);
    return cache.holds[n];
}

// Answers the starter situation for a given batting side instead of the one in the facts. The
// cache is filled first, since a later lazy fill would overwrite this entry. The override lasts
// until the next evaluation.
void eval_side(Cache& cache, const STATS_SituationSource& source, int32_t side) {
    if (!cache.filled) evaluate(cache, source);
    cache.holds[10] = source.pitcherIsStarter ? source.pitcherIsStarter(1 - side) != 0 : false;
}

// Adds in 64 bits so that a negative amount stops at 0 instead of wrapping to a huge unsigned
// value. The setter then caps at the field width: an 8-bit field at 255 stays at 255 after adding
// 1. Derived fields have no storage, so adding to them changes nothing.
void add_saturating(uint32_t* block, int32_t field, int32_t amount) {
    int64_t v = static_cast<int64_t>(STATS_GetBlockField(block, field)) + amount;
    if (v < 0) v = 0;
    STATS_SetBlockField(block, field, v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v));
}

// Adds a batting field to each of blocks 0 to 8 whose situation holds now, so one event may land
// in several splits as well as the total. Head fields have a single copy and skip the situations.
void add_batting(Cache& cache, const STATS_SituationSource& source, BattingStats* r, int32_t field,
                 int32_t amount) {
    if (!r) return;
    if (is_batting(field)) {
        for (int32_t s = 0; s <= 8; ++s)
            if (holds(cache, source, s)) add_saturating(r->w + kBattingBlock(s), field, amount);
    } else if (is_head(field)) {
        add_saturating(r->w + kHead, field, amount);
    }
}

// Pitching fields go to splits 9 to 14, while batting fields are recorded as allowed by this
// pitcher in splits 15 to 23. Head fields match neither branch and are dropped, as a pitching
// record has no head.
void add_pitching(Cache& cache, const STATS_SituationSource& source, PitchingStats* r, int32_t field,
                  int32_t amount) {
    if (!r) return;
    if (is_pitching(field)) {
        for (int32_t s = 9; s <= 14; ++s)
            if (holds(cache, source, s)) add_saturating(r->w + kPitchingBlock(s), field, amount);
    } else if (is_batting(field)) {
        for (int32_t s = 15; s <= 23; ++s)
            if (holds(cache, source, s)) add_saturating(r->w + kAgainstBlock(s), field, amount);
    }
}

// ---- match tables ----
STATS_Tables live_tables, sim_tables;
STATS_PlayerEntryHook player_entry_hook;

// Entries are laid out side by side in one array, all slots of side 0 before those of side 1.
// Returns null for an unbound table or an out-of-range side or slot.
uint8_t* batter_entry(const STATS_Tables& t, int32_t side, int32_t slot) {
    if (!t.batters || side < 0 || side > 1 || slot < 0 || slot >= STATS_SIDE_BATTERS) return nullptr;
    return t.batters + (side * STATS_SIDE_BATTERS + slot) * STATS_BATTER_ENTRY;
}

uint8_t* pitcher_entry(const STATS_Tables& t, int32_t side, int32_t slot) {
    if (!t.pitchers || !t.rows || side < 0 || side > 1 || slot < 0 || slot >= STATS_SIDE_BATTERS)
        return nullptr;
    // Pitcher entries are not indexed by slot: the rows table maps each slot to a pitching row,
    // and a value at or above the row limit means the slot has none.
    const int32_t row = t.rows[side * STATS_SIDE_BATTERS + slot];
    if (row >= STATS_SIDE_PITCHERS) return nullptr;
    return t.pitchers + (side * STATS_SIDE_PITCHERS + row) * STATS_PITCHER_ENTRY;
}

// The flag word sits right after the entry's three batting records. Copying it with memcpy avoids
// alignment and aliasing trouble on a byte buffer. This offset applies to batter entries; pitcher
// entries hold records of another type.
uint32_t entry_flags(const uint8_t* entry) {
    uint32_t f;
    std::memcpy(&f, entry + 3 * sizeof(BattingStats), 4);
    return f;
}

void set_entry_flags(uint8_t* entry, uint32_t f) { std::memcpy(entry + 3 * sizeof(BattingStats), &f, 4); }

// Pitching selection: fields 41..57 with splits 9..14 or fields 0..18 with 15..23.
int selection(int32_t field, uint32_t split) {
    const uint32_t s = split & ~STATS_SPLIT_EXCEPT;
    if ((is_batting(field) && s >= 15 && s <= 23) || (is_pitching(field) && s >= 9 && s <= 14)) return 2;
    if ((is_batting(field) && s < 9) || is_head(field)) return 1;
    return 0;
}

int32_t match_stat(const STATS_Tables& t, int32_t side, int32_t slot, int32_t kind, int32_t field,
                   uint32_t split) {
    if (kind < 0 || kind > 2) return 0;
    switch (selection(field, split)) {
    case 2: {
        uint8_t* e = pitcher_entry(t, side, slot);
        return e ? STATS_GetPitchingField(STATS_PitcherRecord(e, kind), field, split) : 0;
    }
    case 1: {
        uint8_t* e = batter_entry(t, side, slot);
        return e ? STATS_GetBattingField(STATS_BatterRecord(e, kind), field, split) : 0;
    }
    default: return 0;
    }
}

// Books one event into the records of an entry: kind 1 in any mode, kind 0 only when the game mode
// is 1, and kind 2 only when it is 2. A null entry is ignored.
void book(Cache& cache, const STATS_SituationSource& source, uint8_t* entry, int32_t field, bool pitching,
          int32_t amount = 1) {
    if (!entry) return;
    const uint8_t mode = SETTINGS_block.gameMode;
    for (int32_t kind = 0; kind < 3; ++kind) {
        if ((kind == 0 && mode != 1) || (kind == 2 && mode != 2)) continue;
        if (pitching)
            add_pitching(cache, source, STATS_PitcherRecord(entry, kind), field, amount);
        else
            add_batting(cache, source, STATS_BatterRecord(entry, kind), field, amount);
    }
}

// The hook takes precedence over the passed entry when both a player and a hook are present. Its
// result stands even if null, in which case booking does nothing.
uint8_t* resolve(const void* player, uint8_t* entry, int pitching, int sim) {
    if (player && player_entry_hook) return player_entry_hook(player, pitching, sim);
    return entry;
}

}  // namespace

// Indexed by stadium number; a nonzero flag makes situations 5, 12 and 20 hold.
const uint8_t STATS_StadiumFlags[36] = {1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1,
                                        1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};

int32_t STATS_FieldWidth(int32_t field) { return field >= 0 && field < 56 ? field_bits[field].width : 0; }

void STATS_SetBlockField(uint32_t* block, int32_t field, uint32_t value) {
    const int32_t width = STATS_FieldWidth(field);
    if (width == 0) return;
    const Bits& b = field_bits[field];
    const uint32_t mask = field_mask(width);
    // Values too large for the field are capped rather than cut to their low bits, so 300 in an
    // 8-bit field is stored as 255, not 44.
    if (value > mask) value = mask;
    // Clears just this field's bits before inserting the value, leaving the neighbours in the word
    // intact.
    block[b.word] = (block[b.word] & ~(mask << b.shift)) | (value << b.shift);
}

// Derived fields are summed from stored ones on each read, so they cannot drift from their parts.
// The block must be of the kind the field belongs to, as field numbers of different groups share
// the same words.
int32_t STATS_GetBlockField(const uint32_t* block, int32_t field) {
    switch (field) {
    case 15: return static_cast<int32_t>(raw(block, 13) + raw(block, 12));
    case 16: return static_cast<int32_t>(raw(block, 9) + raw(block, 8) + raw(block, 1) + raw(block, 6));
    case 17: {
        const uint32_t hr = raw(block, 5);
        return static_cast<int32_t>((hr < 493 ? hr : 0) + raw(block, 3) + raw(block, 4) + raw(block, 2));
    }
    case 18:
        // Weights fields 2 to 5 by one to four, as total bases do. Counts of 5, 2, 1 and 1 give 5
        // + 4 + 3 + 4 = 16.
        return static_cast<int32_t>(raw(block, 2) + 2 * raw(block, 3) + 3 * raw(block, 4) +
                                    4 * raw(block, 5));
    case 40: return static_cast<int32_t>(raw(block, 26) + raw(block, 25));
    case 56: return static_cast<int32_t>(raw(block, 44) + raw(block, 43));
    case 57: return static_cast<int32_t>(raw(block, 55) + raw(block, 54));
    default: return STATS_FieldWidth(field) ? static_cast<int32_t>(raw(block, field)) : 0;
    }
}

// Head fields ignore the split. With the except bit, the result is the total block minus the split
// block: a total of 30 with 12 in the split gives 18.
int32_t STATS_GetBattingField(const BattingStats* record, int32_t field, uint32_t split) {
    if (is_head(field)) return STATS_GetBlockField(record->w + kHead, field);
    if (!is_batting(field)) return 0;
    bool except;
    const int32_t s = batting_split(split, &except);
    const int32_t value = STATS_GetBlockField(record->w + kBattingBlock(s), field);
    return except ? STATS_GetBlockField(record->w + kBattingBlock(0), field) - value : value;
}

// A split outside the field's own group returns the group total, even with the except bit set, so
// callers that need a strict match must check the split first, as the match lookups do.
int32_t STATS_GetPitchingField(const PitchingStats* record, int32_t field, uint32_t split) {
    const uint32_t s = split & ~STATS_SPLIT_EXCEPT;
    const bool except = (split & STATS_SPLIT_EXCEPT) != 0;
    if (is_pitching(field)) {
        const int32_t total = STATS_GetBlockField(record->w + kPitchingBlock(9), field);
        if (s < 9 || s > 14) return total;
        const int32_t value = STATS_GetBlockField(record->w + kPitchingBlock(static_cast<int32_t>(s)), field);
        return except ? total - value : value;
    }
    if (is_batting(field)) {
        const int32_t total = STATS_GetBlockField(record->w + kAgainstBlock(15), field);
        if (s < 15 || s > 23) return total;
        const int32_t value = STATS_GetBlockField(record->w + kAgainstBlock(static_cast<int32_t>(s)), field);
        return except ? total - value : value;
    }
    return 0;
}

// Writes one block and nothing else: the except bit is ignored and the total in split 0 is not
// adjusted, so a caller setting a split must also set the total. Splits from 9 up are refused, for
// head fields too.
void STATS_SetBattingRecordField(BattingStats* record, int32_t field, uint32_t value, uint32_t split) {
    const uint32_t s = split & ~STATS_SPLIT_EXCEPT;
    if (s >= 9) return;
    if (is_batting(field))
        STATS_SetBlockField(record->w + kBattingBlock(static_cast<int32_t>(s)), field, value);
    else if (is_head(field))
        STATS_SetBlockField(record->w + kHead, field, value);
}

void STATS_SetPitchingRecordField(PitchingStats* record, int32_t field, uint32_t value, uint32_t split) {
    const uint32_t s = split & ~STATS_SPLIT_EXCEPT;
    if (is_pitching(field) && s >= 9 && s <= 14)
        STATS_SetBlockField(record->w + kPitchingBlock(static_cast<int32_t>(s)), field, value);
    else if (is_batting(field) && s >= 15 && s <= 23)
        STATS_SetBlockField(record->w + kAgainstBlock(static_cast<int32_t>(s)), field, value);
}

// Copies both callback sets, with null meaning an empty set, and drops both caches because their
// answers came from the old sources.
void STATS_SetSituationSource(const STATS_SituationSource* live, const STATS_SituationSource* sim) {
    live_source = live ? *live : STATS_SituationSource{};
    sim_source = sim ? *sim : STATS_SituationSource{};
    STATS_InvalidateSituations();
}

void STATS_SetSimSituationSource(const STATS_SituationSource* sim) {
    sim_source = sim ? *sim : STATS_SituationSource{};
    sim_cache.filled = false;
}

// Evaluates at once, even when the cache is already filled, unlike the queries, which evaluate
// only when it is empty.
void STATS_EvalSituations() { evaluate(live_cache, live_source); }
void STATS_EvalSimSituations() { evaluate(sim_cache, sim_source); }
int STATS_SituationHolds(int32_t n) { return holds(live_cache, live_source, n); }
int STATS_SimSituationHolds(int32_t n) { return holds(sim_cache, sim_source, n); }
void STATS_EvalSideSituation(int32_t side) { eval_side(live_cache, live_source, side); }
void STATS_EvalSimSideSituation(int32_t side) { eval_side(sim_cache, sim_source, side); }
void STATS_InvalidateSituations() { live_cache.filled = sim_cache.filled = false; }

void STATS_AddBattingInSituations(BattingStats* r, int32_t field, int32_t amount) {
    add_batting(live_cache, live_source, r, field, amount);
}
void STATS_AddPitchingInSituations(PitchingStats* r, int32_t field, int32_t amount) {
    add_pitching(live_cache, live_source, r, field, amount);
}
void STATS_AddSimBattingInSituations(BattingStats* r, int32_t field, int32_t amount) {
    add_batting(sim_cache, sim_source, r, field, amount);
}
void STATS_AddSimPitchingInSituations(PitchingStats* r, int32_t field, int32_t amount) {
    add_pitching(sim_cache, sim_source, r, field, amount);
}

// The table structs are copied but the arrays they point to are not, so those must outlive the
// binding. Passing null unbinds, after which entry lookups return null.
void STATS_BindTables(const STATS_Tables* live, const STATS_Tables* sim) {
    STATS_BindLiveTables(live);
    sim_tables = sim ? *sim : STATS_Tables{};
}

void STATS_BindLiveTables(const STATS_Tables* live) { live_tables = live ? *live : STATS_Tables{}; }
void STATS_BindSimTables(const STATS_Tables* sim) { sim_tables = sim ? *sim : STATS_Tables{}; }

// Steps to one of the consecutive records in an entry. Null passes through, but kind is not
// checked here and must be 0 to 2.
BattingStats* STATS_BatterRecord(uint8_t* entry, int32_t kind) {
    return entry ? reinterpret_cast<BattingStats*>(entry + kind * sizeof(BattingStats)) : nullptr;
}
PitchingStats* STATS_PitcherRecord(uint8_t* entry, int32_t kind) {
    return entry ? reinterpret_cast<PitchingStats*>(entry + kind * sizeof(PitchingStats)) : nullptr;
}
uint8_t* STATS_BatterEntry(int32_t side, int32_t slot) { return batter_entry(live_tables, side, slot); }
uint8_t* STATS_PitcherEntry(int32_t side, int32_t slot) { return pitcher_entry(live_tables, side, slot); }
void STATS_SetPlayerEntryHook(STATS_PlayerEntryHook hook) { player_entry_hook = hook; }

void STATS_AddMatchBatting(const void* player, uint8_t* entry, int32_t field) {
    book(live_cache, live_source, resolve(player, entry, 0, 0), field, false);
}
void STATS_AddMatchPitching(const void* player, uint8_t* entry, int32_t field) {
    book(live_cache, live_source, resolve(player, entry, 1, 0), field, true);
}
void STATS_AddSimMatchBatting(const void* player, uint8_t* entry, int32_t field) {
    book(sim_cache, sim_source, resolve(player, entry, 0, 1), field, false);
}
void STATS_AddSimMatchPitching(const void* player, uint8_t* entry, int32_t field) {
    book(sim_cache, sim_source, resolve(player, entry, 1, 1), field, true);
}

// Undoes a booking by adding -1 to the splits that hold now, so the sim situations and game mode
// must match those at the time of booking. The result stops at 0, and a count that had been capped
// does not return to its former value.
void STATS_TakeBackSimMatchBatting(uint8_t* entry, int32_t field) {
    book(sim_cache, sim_source, entry, field, false, -1);
}
void STATS_TakeBackSimMatchPitching(uint8_t* entry, int32_t field) {
    book(sim_cache, sim_source, entry, field, true, -1);
}

namespace {
// Counts field 0 once per entry, using bit 0 of the flags as the guard. Returns 1 if the entry was
// already marked, and 0 on the first call or for a null entry.
int mark_appeared(Cache& cache, const STATS_SituationSource& source, uint8_t* e) {
    if (!e) return 0;
    const uint32_t f = entry_flags(e);
    if (f & 1) return 1;
    book(cache, source, e, 0, false);
    set_entry_flags(e, f | 1);
    return 0;
}
}  // namespace

int STATS_MarkSimAppeared(uint8_t* entry) { return mark_appeared(sim_cache, sim_source, entry); }

int STATS_MarkAppeared(const void* player, uint8_t* entry) {
    return mark_appeared(live_cache, live_source, resolve(player, entry, 0, 0));
}

// Clears the mark but leaves the booked counts alone, so marking the entry again books field 0 a
// second time.
void STATS_ClearAppeared(int32_t side, int32_t slot) {
    if (uint8_t* e = batter_entry(live_tables, side, slot)) set_entry_flags(e, entry_flags(e) & ~1u);
}
int STATS_HasAppeared(int32_t side, int32_t slot) {
    const uint8_t* e = batter_entry(live_tables, side, slot);
    return e ? static_cast<int>(entry_flags(e) & 1) : 0;
}
int STATS_HasSimAppeared(int32_t side, int32_t slot) {
    const uint8_t* e = batter_entry(sim_tables, side, slot);
    return e ? static_cast<int>(entry_flags(e) & 1) : 0;
}

int32_t STATS_GetMatchStat(int32_t side, int32_t slot, int32_t kind, int32_t field, uint32_t split) {
    return match_stat(live_tables, side, slot, kind, field, split);
}
int32_t STATS_GetSimMatchStat(int32_t side, int32_t slot, int32_t kind, int32_t field, uint32_t split) {
    return match_stat(sim_tables, side, slot, kind, field, split);
}

// Finds the record through the player hook alone, as there is no fallback entry. Without a hook or
// a player the result is 0.
int32_t STATS_GetMatchPlayerStat(const void* player, int32_t kind, int32_t field, uint32_t split) {
    if (kind < 0 || kind > 2) return 0;
    switch (selection(field, split)) {
    case 2: {
        uint8_t* e = resolve(player, nullptr, 1, 0);
        return e ? STATS_GetPitchingField(STATS_PitcherRecord(e, kind), field, split) : 0;
    }
    case 1: {
        uint8_t* e = resolve(player, nullptr, 0, 0);
        return e ? STATS_GetBattingField(STATS_BatterRecord(e, kind), field, split) : 0;
    }
    default: return 0;
    }
}

int32_t STATS_SumMatchTeamStat(int32_t side, int32_t kind, int32_t field, uint32_t split) {
    const STATS_Tables& t = live_tables;
    if (side < 0 || side > 1 || kind < 0 || kind > 2) return 0;
    int32_t sum = 0;
    const int sel = selection(field, split);
    if (sel == 2 && t.pitchers) {
        // Walks the pitching rows directly instead of going through the slot map, so each row is
        // added once whatever the slots point to.
        for (int32_t row = 0; row < STATS_SIDE_PITCHERS; ++row) {
            uint8_t* e = t.pitchers + (side * STATS_SIDE_PITCHERS + row) * STATS_PITCHER_ENTRY;
            sum += STATS_GetPitchingField(STATS_PitcherRecord(e, kind), field, split);
        }
    } else if (sel == 1 && t.batters && t.counts) {
        // The side's count limits the sum to slots in use, capped at the table size so that the
        // lookup below cannot return null.
        int32_t count = t.counts[side];
        if (count > STATS_SIDE_BATTERS) count = STATS_SIDE_BATTERS;
        for (int32_t slot = 0; slot < count; ++slot)
            sum += STATS_GetBattingField(STATS_BatterRecord(batter_entry(t, side, slot), kind), field, split);
    }
    return sum;
}

// Returns the rate in thousandths, truncated: 1 of 3 gives 333 and ".333", while 3 of 3 gives 1000
// and "1.00". A zero total returns 0 and prints a dash. The output may be null; otherwise it needs
// room for 16 characters.
int32_t STATS_FormatAverage(int32_t count, int32_t total, char* out) {
    const int32_t rate = total ? static_cast<int32_t>(static_cast<int64_t>(count) * 1000 / total) : 0;
    if (!out) return rate;
    if (total == 0)
        std::snprintf(out, 16, "-");
    else if (rate < 1000)
        std::snprintf(out, 16, ".%03d", rate);
    else
        std::snprintf(out, 16, "%d.%02d", rate / 1000, (rate % 1000) / 10);
    return rate;
}

// Returns the quotient as 16.16 fixed point, so 2.5 comes back as 163840. A zero divisor returns 0
// and prints a dash.
int32_t STATS_FormatRatio(int32_t a, int32_t b, char* out) {
    const int32_t q =
        b ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * 65536 / b)) : 0;
    if (!out) return q;
    if (b == 0) {
        std::snprintf(out, 16, "-");
        return q;
    }
    // Rounds the fixed-point value to hundredths; 32768 is one half. Larger values then show fewer
    // digits, with the rest cut off: 270 prints "2.70", 1025 prints "10.2" and 12340 prints "123".
    const int64_t h = (static_cast<int64_t>(q) * 100 + 32768) >> 16;
    if (h >= 10000)
        std::snprintf(out, 16, "%d", static_cast<int32_t>(h / 100));
    else if (h >= 1000)
        std::snprintf(out, 16, "%d.%01d", static_cast<int32_t>(h / 100),
                      static_cast<int32_t>((h % 100) / 10));
    else
        std::snprintf(out, 16, "%d.%02d", static_cast<int32_t>(h / 100), static_cast<int32_t>(h % 100));
    return q;
}

void STATS_FormatHitsForAtBats(const void* player, char* out) {
    if (!out) return;
    uint8_t* e = resolve(player, nullptr, 0, 0);
    // Kind 1 is the record that is booked in every game mode. An unresolved player gives a null
    // record and prints "0-0".
    const BattingStats* game = STATS_BatterRecord(e, 1);
    const int32_t hits = game ? STATS_GetBattingField(game, 17, 0) : 0;
    const int32_t atBats = game ? STATS_GetBattingField(game, 1, 0) : 0;
    std::snprintf(out, 16, "%d-%d", hits, atBats);
}

int32_t STATS_FormatBattingAverage(int32_t side, int32_t slot, char* out, int32_t kind, uint32_t split) {
    return STATS_FormatAverage(STATS_GetMatchStat(side, slot, kind, 17, split),
                               STATS_GetMatchStat(side, slot, kind, 1, split), out);
}

// The factor 27 is nine innings of three outs, with field 48 as the divisor. Values of 2 and 20
// give 54 / 20, printed as "2.70".
int32_t STATS_FormatEra(int32_t side, int32_t slot, char* out, int32_t kind, uint32_t split) {
    return STATS_FormatRatio(STATS_GetMatchStat(side, slot, kind, 49, split) * 27,
                             STATS_GetMatchStat(side, slot, kind, 48, split), out);
}

// Picks one of nine head counters, 27 to 35. The quarter turn of 16384 is cut into thirds at 5461
// and 10922. A home run takes precedence over the batted type: angle 3000 with type 4 gives 30 + 2
// = 32, or 35 for a home run.
int32_t STATS_HitDirectionField(int32_t angle, int homeRun, int32_t battedType) {
    // Each kind runs left, centre, right; small angles lie along the first-base line.
    const int32_t direction = angle < 5461 ? 2 : angle < 10922 ? 1 : 0;
    const int32_t first = homeRun ? 33 : (battedType == 1 || battedType == 4) ? 30 : 27;
    return first + direction;
}

void STATS_RecordHitDirectionAt(const void* batter, uint8_t* entry, int32_t angle, int homeRun,
                                int32_t battedType) {
    STATS_AddMatchBatting(batter, entry, STATS_HitDirectionField(angle, homeRun, battedType));
}

namespace {
STATS_BattedBallHook batted_ball_source = nullptr;
}

void STATS_SetBattedBallSource(STATS_BattedBallHook hook) { batted_ball_source = hook; }

// Limits the angle to the quarter turn between 0 and 16384, so a landing point outside it counts
// toward the nearest edge.
int32_t STATS_LandingAngle(const int32_t landing[3]) {
    const int32_t angle = FIXED_atan2_16(-landing[0], landing[2]);
    return angle < 0 ? 0 : angle > 16384 ? 16384 : angle;
}

void STATS_RecordHitDirection() {
    STATS_BattedBall ball{};
    if (!batted_ball_source || !batted_ball_source(&ball) || !ball.counted) return;
    // The counted flag makes repeated calls for the same ball harmless. A ball that is not fair
    // returns here without setting it.
    if (*ball.counted || !ball.fair) return;
    // No entry is passed, so the player hook must supply one for the counter to change; the ball
    // is marked as counted either way.
    STATS_RecordHitDirectionAt(ball.batter, nullptr, STATS_LandingAngle(ball.landing), ball.homeRun,
                               ball.battedType);
    *ball.counted = 1;
    if (ball.chartLocation) ball.chartLocation();
}
