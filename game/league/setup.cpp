/*
 * Turns two team numbers into a ready match state block, reached by byte offsets from one base
 * pointer. SETUP_PrepareMatch clears the block, settles the lighting and the designated-hitter
 * rule, and then SETUP_PrepareMatchTeams copies both rosters, rests the pitchers and builds the
 * line-ups. That order matters: loading fills the pitcher index that resting walks, and the
 * line-up step reads the rested stamina and the rule. Ten actors a side refer to players by a
 * roster slot packed in their flags, from which record handles and slot tables are derived.
 */
#include "game/league/setup.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/shell/joycfg.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kRoster = 25;
constexpr int32_t kPitchers = 18;
constexpr int32_t kActors = 20;
constexpr uint8_t kNoPitcher = 255;

// Weights of the rating fields 22..26 by fielding slot.
constexpr int8_t slot_weights[10][5] = {
    {7, 6, 3, 6, 4}, {2, 2, 2, 0, 1}, {0, 2, 3, 4, 3}, {2, 2, 2, 3, 3}, {3, 1, 5, 3, 5},
    {4, 3, 2, 1, 6}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1}, {0, 0, 0, 0, 0},
};

// The first call after start-up finds a block nobody has cleared yet.
bool first_match = true;

GameSettings& gs() { return SETTINGS_block; }
uint8_t* block() { return LEAGUE_MatchState(); }
uint8_t* at(int32_t offset) { return block() + offset; }

uint8_t* actor(int32_t n) { return at(MATCH_ACTORS + n * MATCH_ACTOR_SIZE); }

uint32_t actor_word(int32_t n, int32_t field) {
    uint32_t v;
    std::memcpy(&v, actor(n) + field, 4);
    return v;
}
void set_actor_word(int32_t n, int32_t field, uint32_t v) { std::memcpy(actor(n) + field, &v, 4); }

// The flags word holds the roster slot in bits 3 to 7 and the side in bit 8: slot 4 on side 1 is
// 32 + 256 = 288.
int32_t actor_roster_slot(int32_t n) {
    return static_cast<int32_t>((actor_word(n, MATCH_ACTOR_FLAGS) >> 3) & 31);
}
int32_t actor_side(int32_t n) { return static_cast<int32_t>((actor_word(n, MATCH_ACTOR_FLAGS) >> 8) & 1); }

void set_actor_roster_slot(int32_t n, int32_t slot) {
    const uint32_t flags = actor_word(n, MATCH_ACTOR_FLAGS);
    set_actor_word(n, MATCH_ACTOR_FLAGS, (flags & ~(31u << 3)) | ((static_cast<uint32_t>(slot) & 31u) << 3));
}

void set_actor_side(int32_t n, int32_t side) {
    const uint32_t flags = actor_word(n, MATCH_ACTOR_FLAGS);
    set_actor_word(n, MATCH_ACTOR_FLAGS, (flags & ~(1u << 8)) | (static_cast<uint32_t>(side & 1) << 8));
}

// The actor's record handle follows its side and roster slot.
void point_record(int32_t n) {
    // Handles start at 1: slot 4 of side 1 gives 25 + 4 + 1 = 30. Renew the handle after changing
    // either.
    set_actor_word(n, MATCH_ACTOR_RECORD,
                   static_cast<uint32_t>(25 * actor_side(n) + actor_roster_slot(n) + 1));
}

PlayerRecord* side_record(int32_t side, int32_t slot) {
    return reinterpret_cast<PlayerRecord*>(at(MATCH_PLAYER_RECORDS + (25 * side + slot) * 24));
}

uint8_t pitcher_row(int32_t side, int32_t slot) { return *at(MATCH_PITCHER_INDEX + 25 * side + slot); }

// Pitchers' records are packed in 18 rows a side, found through the roster slot's index byte.
// Slots without a row hold 255, fail the range test and give null.
PitcherRecord* side_pitcher(int32_t side, int32_t slot) {
    const uint8_t row = pitcher_row(side, slot);
    return row < kPitchers
               ? reinterpret_cast<PitcherRecord*>(at(MATCH_PITCHER_RECORDS + (18 * side + row) * 32))
               : nullptr;
}

uint8_t* batter_entry(int32_t side, int32_t slot) {
    return at(MATCH_BATTING_STATS + (side * kRoster + slot) * STATS_BATTER_ENTRY);
}
uint8_t* pitcher_entry(int32_t side, int32_t row) {
    return at(MATCH_PITCHING_STATS + (side * kPitchers + row) * STATS_PITCHER_ENTRY);
}

int32_t field(const PlayerRecord* r, int32_t f) { return PLAYER_GetRecordField(r, f); }
int32_t scale255(int32_t x) { return x * 255 / 99; }
// Brings a 0..99 rating to 0..7, the same as scale255 followed by a shift of 5: 50 gives 12750 /
// 3168 = 4, and 99 gives 7.
int32_t scale_small(int32_t x) { return x * 255 / 3168; }
int32_t stamina_max(const PitcherRecord* p) { return scale255(PLAYER_GetPitcherField(p, 58)); }

int32_t roster_slot_of(int32_t team, int32_t id) {
    // Empty roster slots report a negative id too, so without this test a missing id would match
    // the first empty slot.
    if (id < 0) return -1;
    for (int32_t s = 0; s < kRoster; ++s)
        if (PLAYER_GetIdAt(team, s) == id) return s;
    return -1;
}

// Statistics by mode: play-offs keep the base record first and the season one at the play-off
// place (416 bytes on for batters, 552 for pitchers); otherwise one record, the season's in
// season play, the base one elsewhere.
template <typename Stats>
void load_stats(uint8_t* entry, int32_t team, int32_t slot, void (*get)(int32_t, int32_t, Stats*, int)) {
    Stats stats;
    if (gs().gameMode == 2) {
        get(team, slot, &stats, 1);
        std::memcpy(entry, &stats, sizeof stats);
        get(team, slot, &stats, 0);
        std::memcpy(entry + 2 * sizeof stats, &stats, sizeof stats);
        return;
    }
    get(team, slot, &stats, gs().statMode == 1 ? 0 : 1);
    std::memcpy(entry, &stats, sizeof stats);
}

// The identity of a roster slot on the match side: name, photo and player record.
void load_identity(int32_t side, int32_t team, int32_t slot, int32_t matchSlot) {
    SETUP_LoadIdentity(team, slot, at(MATCH_NAMES + (25 * side + matchSlot) * 32),
                       at(MATCH_PHOTOS + (25 * side + matchSlot) * 2), side_record(side, matchSlot));
}

int32_t pitch_rating(const PitcherRecord* p, int32_t kind) {
    const auto hook = LEAGUE_GetHooks().pitchRating255;
    return p && hook ? hook(p, kind) >> 5 : 0;
}

int32_t pitching_score(const PitcherRecord* p) {
    if (!p) return 0;
    int32_t r[8];
    for (int32_t k = 0; k < 8; ++k) r[k] = pitch_rating(p, k);
    const int32_t score = p->stamina / 2;
    // Below 5 in the first rating, all eight count, with weights adding up to 25; otherwise five
    // count, adding up to 28. With stamina 200, all fours give 100 + 4 * 25 = 200 and all fives
    // 100 + 5 * 28 = 240.
    if (r[0] < 5)
        return score + 3 * r[0] + 4 * r[5] + 3 * r[1] + 3 * r[4] + 3 * r[2] + 2 * r[7] + 2 * r[6] + 5 * r[3];
    return score + 6 * r[0] + 6 * r[5] + 5 * r[1] + 6 * r[4] + 5 * r[3];
}

int32_t column_value(int32_t column, const BattingStats* stats, const PlayerRecord* record) {
    int32_t raw = 0;
    const auto hook = LEAGUE_GetHooks().statColumn;
    if (hook) hook(nullptr, column, stats, nullptr, record, &raw, 0);
    return raw;
}

int32_t capped_share(int32_t value, int32_t cap) { return (value < cap ? value : cap) * 100 / cap; }

// The designated hitter is rated only on his base record's home runs, runs batted in and average.
int32_t hitter_score(int32_t side, int32_t slot) {
    BattingStats stats;
    TEAM_GetBattingStats(FE_GetSideTeam(side), slot, &stats, 1);
    const PlayerRecord* r = side_record(side, slot);
    return capped_share(column_value(3, &stats, r), 52) + capped_share(column_value(4, &stats, r), 150) +
           capped_share(column_value(0, &stats, r), 357);
}

// Seats ten players on the side's actors, index 1 being the pitcher. Listed players keep their
// places and gaps go to the best-rated free player. Records, rested stamina and the hitter rule
// must be in place, since the ratings read them.
void build_side_lineup(int32_t side) {
    const int32_t team = FE_GetSideTeam(side);
    const int32_t count = *at(MATCH_ROSTER_COUNTS + side);
    int16_t roster[kRoster];
    uint8_t taken[kRoster];
    for (int32_t s = 0; s < kRoster; ++s) {
        roster[s] = static_cast<int16_t>(PLAYER_GetIdAt(team, s));
        taken[s] = s >= count ? 1 : 0;
    }
    MatchLineup& lineup = SETUP_matchLineups[side];
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t s = roster_slot_of(team, lineup.ids[k]);
        // Listed players are reserved before any gap is filled; otherwise a gap at position 2
        // could take the man listed for position 7. The pitcher's entry is passed over because the
        // next starter is asked for below.
        if (k != 1 && s >= 0) taken[s] = 1;
    }
    for (int32_t k = 0; k < 10; ++k) {
        int32_t chosen;
        if (k == 1) {
            chosen = roster_slot_of(team, TEAM_GetNextStarter(team));
            const PitcherRecord* p = chosen >= 0 ? side_pitcher(side, chosen) : nullptr;
            // A starter needs 80 percent of his maximum, rounded: with 255 the limit is 2045 / 10
            // = 204, so 203 sends the choice to the search. He remains a candidate there unless
            // listed at another position.
            if (!p || p->stamina < (stamina_max(p) * 8 + 5) / 10)
                chosen = SETUP_BuildCpuLineupStep(side, roster, taken, 1);
        } else {
            chosen = roster_slot_of(team, lineup.ids[k]);
            if (chosen < 0) {
                chosen = SETUP_BuildCpuLineupStep(side, roster, taken, k);
                // The substitute goes into the shared line-up before the batting order is asked
                // for below.
                lineup.ids[k] = static_cast<uint16_t>(roster[chosen]);
            }
        }
        set_actor_roster_slot(10 * side + k, chosen);
        taken[chosen] = 1;
    }
    int16_t order[10];
    SETUP_GetMatchLineupPositions(side, order);
    for (int32_t j = 0; j < 10; ++j)
        *at(MATCH_BATTING_ORDER + 10 * side + j) = static_cast<uint8_t>(order[j]);
}

void fill_slot_tables() {
    for (int32_t n = 0; n < kActors; ++n) point_record(n);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t j = 0; j < 9; ++j) {
            // The order holds fielding slots, so an entry goes through an actor to a roster slot:
            // a 7 on side 1 reads actor 17. The remainder keeps the index within the side's ten.
            const int32_t fieldingSlot = *at(MATCH_BATTING_ORDER + 10 * side + j) % 10;
            *at(MATCH_ORDER_SLOTS + 10 * side + j) =
                static_cast<uint8_t>(actor_roster_slot(10 * side + fieldingSlot));
        }
        for (int32_t k = 0; k < 10; ++k)
            *at(MATCH_FIELD_SLOTS + 10 * side + k) = static_cast<uint8_t>(actor_roster_slot(10 * side + k));
    }
}

int32_t relief_role(int32_t team, int32_t slot) {
    PitcherRecord p;
    TEAM_GetPitcherRecord(team, slot, &p);
    return static_cast<int32_t>((p.word24 >> 10) & 7);
}

bool in_match_lineup(int32_t side, int32_t id) {
    const MatchLineup& m = SETUP_matchLineups[side];
    for (uint16_t v : m.ids)
        if (v == id) return true;
    for (int32_t k = 0; k < m.rotationCount && k < 5; ++k)
        if (m.rotation[k] == id) return true;
    return false;
}

int32_t position_of(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    return field(&r, 10);
}

int32_t random_below(int32_t n) { return static_cast<int32_t>(RAND_next() % static_cast<uint32_t>(n)); }

}  // namespace

int32_t SETUP_LightingCode(int32_t timeOfDay, int32_t weather, int32_t stadium) {
    static constexpr uint8_t codes[3][2] = {{2, 3}, {4, 5}, {0, 1}};
    // Stadium 30 is settled before the range test, so it has a code even with time or weather
    // still open. Elsewhere time 2 with weather 1 gives 5, and an open value gives -1.
    if (stadium == 30) return 6;
    if (timeOfDay < 1 || timeOfDay > 3 || weather < 0 || weather > 1) return -1;
    return codes[timeOfDay - 1][weather];
}

void SETUP_PickTimeOfDay() {
    GameSettings& s = gs();
    // Draws are stored over the open choices, so a second call does not draw again. A net game
    // draws nothing, and an open choice there leaves the lighting code as it was, except in
    // stadium 30.
    if (!s.netGame) {
        if (s.weatherChoice == 2) s.weatherChoice = static_cast<uint8_t>(RAND_next() & 1);
        if (s.timeOfDayChoice == 0) s.timeOfDayChoice = static_cast<uint8_t>(RAND_next() % 3 + 1);
    }
    const int32_t code = SETUP_LightingCode(s.timeOfDayChoice, s.weatherChoice, FE_GetMatchStadium());
    if (code >= 0) s.lightingCode = static_cast<uint8_t>(code);
}

void SETUP_ApplyModeDifficulty(int32_t value, int32_t team, int32_t level) {
    GameSettings& s = gs();
    int32_t rule = team >= 32 ? 1 : level;
    if (s.gameMode == 1)
        rule = SEASON_SignedField(SEASON_OPTIONS, 17, 2);
    else if (s.gameMode == 2)
        rule = SEASON_SignedField(SEASON_FLAGS, 27, 3);
    else if (s.gameMode == 3)
        rule = SEASON_SignedField(SEASON_MODE3_OPTIONS, 27, 2);
    // Mode 8 turns all three entries on whatever the rule. Entry 2 is the one the line-up rating
    // reads: at 0 the pitcher's own batting counts.
    if (s.gameMode == 8 || rule == 1) {
        s.dhRule[0] = s.dhRule[1] = s.dhRule[2] = 1;
    } else if (rule == 0) {
        s.dhRule[0] = s.dhRule[1] = s.dhRule[2] = 0;
    } else {
        s.dhRule[0] = 1;
        s.dhRule[1] = 0;
        // A value of 0 or more decides by itself; below that, teams up to 13 and team 30 get the
        // hitter. Team 20 with value -1 gives noHitter 1, and entry 2 becomes 0.
        const int32_t noHitter = value >= 0 ? value : (team <= 13 || team == 30) ? 0 : 1;
        s.dhRule[2] = noHitter == 0 ? 1 : 0;
    }
}

// One pad ends on side 0 and the others on 2, which is neither team. Pad 0 is the fallback: if
// pads 3 and 5 are available, 3 takes the side and pad 0 steps back.
void SETUP_AssignDefaultPads() {
    for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
    FE_SetPadSide(0, 0);
    for (int32_t pad = 1; pad < 8; ++pad)
        if (JOYCFG_IsSlotAvailable(pad)) {
            FE_SetPadSide(pad, 0);
            FE_SetPadSide(0, 2);
            return;
        }
}

// The home team decides for both sides: home 20 against visitors 5 loads both line-ups with 0, the
// reverse loads both with 2.
void SETUP_LoadLineupsForMatch(int32_t home, int32_t visitors) {
    int withDH;
    if ((home >= 14 && home <= 29) || home == 31)
        withDH = 0;
    else if (home >= 0 && home <= 38)
        withDH = 2;
    else
        return;  // the line-ups keep what they held
    TEAM_LoadLineupToMatch(0, home, withDH);
    TEAM_LoadLineupToMatch(1, visitors, withDH);
}

// Actor 13 becomes position 3 of side 1. This comes before the rosters are loaded, because
// point_record reads the side bit set here.
void SETUP_NumberMatchPlayers() {
    if (!block()) return;
    for (int32_t n = 0; n < kActors; ++n) {
        *(actor(n) + MATCH_ACTOR_POSITION) = static_cast<uint8_t>(n % 10);
        set_actor_side(n, n / 10);
    }
}

void SETUP_LoadMatchRoster(int32_t side, int32_t team) {
    if (!block() || side < 0 || side > 1) return;
    const SETUP_RosterTables tables = {
        at(MATCH_ROSTER_COUNTS + side),
        at(MATCH_PITCHER_INDEX + 25 * side),
        at(MATCH_NAMES + 25 * side * 32),
        at(MATCH_PHOTOS + 25 * side * 2),
        side_record(side, 0),
        reinterpret_cast<PitcherRecord*>(at(MATCH_PITCHER_RECORDS + 18 * side * 32)),
        batter_entry(side, 0),
        pitcher_entry(side, 0)};
    SETUP_LoadRosterInto(tables, team);
}

void SETUP_LoadIdentity(int32_t team, int32_t slot, uint8_t* name, uint8_t* photo, PlayerRecord* record) {
    char text[32] = {};
    TEAM_GetPlayerName(team, slot, text);
    std::memcpy(name, text, 32);
    const uint16_t id = static_cast<uint16_t>(PLAYER_GetPhotoId(team, slot));
    std::memcpy(photo, &id, 2);
    TEAM_GetPlayerRecord(team, slot, record);
}

// Copies a team into one side's tables, slot for slot: an empty roster slot leaves a gap instead
// of moving the others up. The gap's statistics are not touched, so callers clear those tables
// first.
void SETUP_LoadRosterInto(const SETUP_RosterTables& t, int32_t team) {
    *t.count = static_cast<uint8_t>(TEAM_GetRosterCount(team));
    // The fill is needed because a cleared byte of 0 would name row 0 for players who do not
    // pitch.
    std::memset(t.rows, kNoPitcher, kRoster);
    int32_t row = 0;
    for (int32_t slot = 0; slot < kRoster; ++slot) {
        if (PLAYER_GetIdAt(team, slot) < 0) continue;
        SETUP_LoadIdentity(team, slot, t.names + 32 * slot, t.photos + 2 * slot, t.records + slot);
        uint8_t* entry = t.batting + slot * STATS_BATTER_ENTRY;
        load_stats(entry, team, slot, TEAM_GetBattingStats);
        // Rows are handed out in roster order: pitchers in slots 2 and 5 get rows 0 and 1. A
        // nineteenth pitcher gets no row, and so no pitcher record or pitching statistics.
        if (position_of(team, slot) == POS_P && row < kPitchers) {
            t.rows[slot] = static_cast<uint8_t>(row);
            load_stats(t.pitching + row * STATS_PITCHER_ENTRY, team, slot, TEAM_GetPitchingStats);
            PitcherRecord* p = t.pitchers + row;
            TEAM_GetPitcherRecord(team, slot, p);
            SEASON_LoadStamina(team, slot, p);
            ++row;
        }
        const uint32_t cleared = 0;  // the appeared flag
        std::memcpy(entry + 3 * sizeof(BattingStats), &cleared, 4);
    }
}

void SETUP_LoadMatchRosters() {
    if (!block()) return;
    // An entry has room for three records and load_stats writes one or two, so clearing keeps the
    // last teams' figures out of the rest.
    std::memset(at(MATCH_BATTING_STATS), 0, 2 * kRoster * STATS_BATTER_ENTRY);
    std::memset(at(MATCH_PITCHING_STATS), 0, 2 * kPitchers * STATS_PITCHER_ENTRY);
    for (int32_t side = 0; side < 2; ++side) SETUP_LoadMatchRoster(side, FE_GetSideTeam(side));
    for (int32_t n = 0; n < kActors; ++n) point_record(n);
}

// Must follow the roster loading: in a cleared block every index byte is 0, and each slot would
// rest the pitcher in row 0.
void SETUP_RestPitchers(int32_t side) {
    if (!block() || side < 0 || side > 1) return;
    const int32_t days = *at(MATCH_REST_DAYS + side);
    for (int32_t day = 0; day < days; ++day)
        for (int32_t slot = 0; slot < kRoster; ++slot)
            if (PitcherRecord* p = side_pitcher(side, slot)) SETUP_RestPitcherDay(p);
}

void SETUP_RestPitcherDay(PitcherRecord* p) {
    p->word24 &= ~1u;
    const int32_t m = stamina_max(p), s = p->stamina;
    // The last point takes a day of its own: with a maximum of 200, stamina 100 goes to 164, then
    // 199, then 200. A value above the maximum comes down to it.
    p->stamina = static_cast<uint8_t>(s + 64 < m ? s + 64 : s < m - 1 ? m - 1 : m);
}

// The score compares players tried for the same slot only. Bad arguments, a pitcher outside slot 1
// or anyone else in it give -1, which loses to every real score.
int32_t SETUP_RatePlayerForSlot(int32_t side, int32_t slot, int32_t k) {
    if (!block() || side < 0 || side > 1 || slot < 0 || slot >= kRoster || k < 0 || k > 9) return -1;
    const PlayerRecord* r = side_record(side, slot);
    const int32_t position = field(r, 10);
    const bool pitcher = position == POS_P;
    if (pitcher != (k == 1)) return -1;
    int32_t batting = 0;
    // A pitcher's bat counts only when entry 2 of the rule is 0, and then for a third. With the
    // four ratings at 99 the sum is (7 + 7) * 5 + (7 + 14) * 2 = 112, or 37 for a pitcher.
    if (!pitcher || gs().dhRule[2] == 0) {
        batting = ((scale255(field(r, 20)) >> 5) + scale_small(field(r, 18))) * 5 +
                  ((scale255(field(r, 25)) >> 5) + 2 * scale_small(field(r, 19))) * 2;
        if (pitcher) batting /= 3;
    }
    // The hitter's own score replaces the sum so far, so fielding and the bonuses play no part.
    if (k == 9) return hitter_score(side, slot);
    int32_t score = batting;
    for (int32_t j = 0; j < 5; ++j) score += scale_small(field(r, 22 + j)) * slot_weights[k][j];
    // A large bonus beside the rest: in slot 6, five fielding ratings of 7 add only 7 * 9 = 63.
    if (position == k) score += 70;
    // The first of several neighbours with the same position gets 20: with positions 6, 6, 7 in
    // slots 0 to 2, slots 0 and 2 get it.
    if (slot == 0 || position != field(side_record(side, slot - 1), 10)) score += 20;
    if (k == 1) score += pitching_score(side_pitcher(side, slot));
    return score;
}

int32_t SETUP_BuildCpuLineupStep(int32_t side, const int16_t roster[25], const uint8_t taken[25], int32_t k) {
    int32_t best = 0, bestScore = -1;
    for (int32_t s = 0; s < kRoster; ++s) {
        if (taken[s] || roster[s] < 0) continue;
        const int32_t score = SETUP_RatePlayerForSlot(side, s, k);
        // Strictly greater keeps the lower slot on a tie. Starting from -1 rules out the unsuited,
        // and when nobody is suited the answer is slot 0.
        if (score > bestScore) {
            best = s;
            bestScore = score;
        }
    }
    return best;
}

void SETUP_BuildCpuLineup(int32_t which) {
    if (!block()) return;
    for (int32_t side = 0; side < 2; ++side)
        if (which == side || which < 0 || which > 1) build_side_lineup(side);
    // The tables are renewed for both sides even if just one was rebuilt.
    fill_slot_tables();
}

void SETUP_PrepareMatchTeams(int32_t home, int32_t visitors) {
    if (!block()) return;
    const uint16_t day = static_cast<uint16_t>(SEASON_GetCurrentDay());
    std::memcpy(at(MATCH_GAME_DAY), &day, 2);
    *at(MATCH_REST_DAYS) = static_cast<uint8_t>(SEASON_DaysSinceTeamPlayed(home));
    *at(MATCH_REST_DAYS + 1) = static_cast<uint8_t>(SEASON_DaysSinceTeamPlayed(visitors));
    // The teams are set first because loading and line-up building ask for them by side.
    FE_SetSideTeam(0, home);
    FE_SetSideTeam(1, visitors);
    if (gs().gameMode != 1 && gs().gameMode != 4) SETUP_LoadLineupsForMatch(home, visitors);
    SETUP_NumberMatchPlayers();
    SETUP_LoadMatchRosters();
    // Rest goes between loading and line-ups: the loader would overwrite it, and the starter's 80
    // percent test has to see it.
    SETUP_RestPitchers(0);
    SETUP_RestPitchers(1);
    if (LEAGUE_GetHooks().updatePitchersOfRecord) LEAGUE_GetHooks().updatePitchersOfRecord(63);
    TEAM_ValidateRotation(home);
    TEAM_ValidateRotation(visitors);
    SETUP_BuildCpuLineup(2);
}

void SETUP_PrepareMatch(int32_t home, int32_t visitors, int32_t dhValue, int32_t level) {
    if (!block()) return;
    // Each game starts from a cleared block (else it inherits the last game's batting orders,
    // players' animations and counters); the stadium chosen for it before this call stays, the
    // first game after start-up's too. That first game also clears the pads and takes the
    // default ones; later games keep the pads of the last.
    const uint32_t stadium = LEAGUE_MatchRead(MATCH_STADIUM, 4);
    if (first_match) {
        first_match = false;
        std::memset(block(), 0, MATCH_STATE_SIZE);
        SETUP_AssignDefaultPads();
    } else {
        SETUP_ResetMatchState();
    }
    // Clearing wiped the stadium too, and it must be back before the time-of-day step asks for it.
    LEAGUE_MatchWrite(MATCH_STADIUM, stadium, 4);
    SETUP_PickTimeOfDay();
    SETUP_ApplyModeDifficulty(dhValue, home, level);
    SETUP_PrepareMatchTeams(home, visitors);
    const uint8_t mode = gs().gameMode;
    if (mode == 1 || mode == 4 || mode == 8) FE_SetMatchStadium(TEAM_GetHomeStadium(home));
    *at(MATCH_TIE_INNING) = 255;
    *at(MATCH_RUN_BYTE) = 0;
    *at(MATCH_WEEKDAY) = static_cast<uint8_t>(mode == 1 ? SEASON_GetWeekday() : 7);
}

// Swaps some line-up entries for players who are in neither the line-up nor its rotation. The
// actors stay as they are until the line-up is next built.
void SETUP_VaryCpuLineup(int32_t side, int32_t team) {
    if (side < 0 || side > 1 || gs().gameMode == 4) return;
    MatchLineup& lineup = SETUP_matchLineups[side];
    bool used[kRoster] = {};
    for (int32_t s = 0; s < kRoster; ++s) {
        const int32_t id = PLAYER_GetIdAt(team, s);
        used[s] = id >= 0 && in_match_lineup(side, id);
    }
    for (int32_t p = 0; p <= 8; ++p) {
        // The pitcher's entry changes about once in two calls, each other entry once in seven at
        // most. Entry 9, the designated hitter, is not varied.
        if (random_below(p == 1 ? 2 : 7) != 0) continue;
        int32_t candidates[kRoster], n = 0;
        for (int32_t s = 0; s < kRoster; ++s) {
            const int32_t id = PLAYER_GetIdAt(team, s);
            if (id < 0 || used[s] || position_of(team, s) != p || id == lineup.ids[p]) continue;
            if (p == 1 &&
                (TEAM_IsInRotation(team, id) || relief_role(team, s) < 1 || relief_role(team, s) > 3))
                continue;
            candidates[n++] = s;
        }
        // With nobody of the exact position, 2 to 5 draw on each other's players and 6 to 8 on
        // positions 6 to 9. The list is still empty here, so the refill cannot pass its 25 places.
        if (n == 0 && p >= 2) {
            const int32_t low = p <= 5 ? 2 : 6, high = p <= 5 ? 5 : 9;
            for (int32_t s = 0; s < kRoster; ++s) {
                const int32_t code = position_of(team, s);
                if (PLAYER_GetIdAt(team, s) >= 0 && !used[s] && code >= low && code <= high)
                    candidates[n++] = s;
            }
        }
        if (n == 0) continue;
        const int32_t s = candidates[random_below(n)];
        lineup.ids[p] = static_cast<uint16_t>(PLAYER_GetIdAt(team, s));
        // The man replaced stays marked as well, so he cannot return at a later position.
        used[s] = true;
    }
}

void SETUP_PrepareContestMatch(const uint8_t* record) {
    if (!block() || !record) return;
    const bool net = gs().netGame != 0;
    const int32_t home = net ? 0 : random_below(30);
    const int32_t visitors = net ? 1 : random_below(30);
    FE_SetSideTeam(0, home);
    FE_SetSideTeam(1, visitors);
    SETUP_LoadLineupsForMatch(home, visitors);
    SETUP_NumberMatchPlayers();
    SETUP_LoadMatchRosters();
    SETUP_BuildCpuLineup(2);
    std::memcpy(at(MATCH_CONTEST_AREA), record, MATCH_CONTEST_RECORD_SIZE);
    const int32_t count = record[0] < 2 ? record[0] : 2;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t team = record[3 + i], slot = record[7 + i] % kRoster;
        // Entries and sides are crossed: entry 0 gives its team and uniform to side 1, entry 1 to
        // side 0. Both players still go into the first two roster slots of side 0, over those just
        // loaded.
        const int32_t side = i == 1 ? 0 : 1;
        *at(MATCH_SIDE_TEAMS + side) = static_cast<uint8_t>(team);
        *at(MATCH_UNIFORM_TEAMS + side) = record[5 + i];
        load_identity(0, team, slot, i);
        BattingStats stats;
        TEAM_GetBattingStats(team, slot, &stats, 1);
        std::memcpy(batter_entry(0, i), &stats, sizeof stats);
    }
    // Drops the seats the line-up step chose, so that actors 0 and 1 point at the contest's two
    // places. Actor 13 gets slot 3 of side 1 and handle 29.
    for (int32_t n = 0; n < kActors; ++n) {
        set_actor_roster_slot(n, n % 10);
        set_actor_side(n, n / 10);
        point_record(n);
    }
}

void SETUP_ResetMatchState() {
    if (!block()) return;
    // Pad sides and pad slots are set aside on the stack, as the clearing covers the whole block.
    uint8_t sides[8], pads[8 * MATCH_PAD_SLOT_SIZE];
    std::memcpy(sides, at(MATCH_PAD_SIDES), sizeof sides);
    std::memcpy(pads, at(MATCH_PAD_SLOTS), sizeof pads);
    std::memset(block(), 0, MATCH_STATE_SIZE);
    std::memcpy(at(MATCH_PAD_SIDES), sides, sizeof sides);
    std::memcpy(at(MATCH_PAD_SLOTS), pads, sizeof pads);
}
