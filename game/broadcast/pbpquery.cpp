/*
 * Answers the booth's questions about the match and the season, and picks which story, recap or
 * stadium line comes next; it returns numbers and queues no speech itself. Live facts are read
 * from MATCH_state through M(), statistics are fetched by side and slot, and the half-inning
 * counts are worked out afresh by walking the play log. Season totals are judged against bars
 * scaled to the games played. What lasts between calls sits in hist: first names already found,
 * and the recaps and stadium lines picked lately. The picks write to it, so calling one changes
 * what the next may return.
 */
#include "game/broadcast/pbpquery.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "game/league/gamelog.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/shell/apprand.h"

namespace {

constexpr int32_t SEASON_GAMES = 162;
constexpr int32_t SLOTS = 25;
constexpr int32_t NAME_BYTES = 32;
constexpr int32_t CONTEST_MODE = 5;
constexpr int32_t PITCHER = 1;
constexpr int32_t SEASON = 0;
constexpr int32_t GAME = 1;
constexpr uint32_t BATTING = 0;
constexpr uint32_t PITCHING = 9;
constexpr uint32_t AGAINST = 15;
// The league leaders' scratch holds the season's games and the games the two sides played.
constexpr int32_t GAMES_PLAYED_BYTE = 1;
constexpr int32_t LATE_ANECDOTES = 875;

enum : int32_t {
    LOG_HOME_RUN = 4,
    LOG_WALK = 5,
    LOG_INTENTIONAL_WALK = 6,
    LOG_FIRST_OUT = 47,
    LOG_LAST_OUT = 49,
};

// Keeps only names that were found. Entries are not replaced: once used reaches PBP_NAME_CACHE,
// further ids are looked up on each call.
struct NameCache {
    int16_t id[PBP_NAME_CACHE];
    int16_t index[PBP_NAME_CACHE];
    int32_t used;
};

struct Histories {
    NameCache names{};
    int16_t recaps[PBP_RECAP_RING] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t recapIndex = 0;
    uint8_t stadiumLines[PBP_STADIUM_RING] = {0, 0, 0, 0};
    int32_t stadiumIndex = 0;
};

Histories hist;

MatchState& M() { return MATCH_state; }

// Returns 0 for n of 0 or less without drawing, which avoids a division by zero and leaves the
// random sequence as it was.
int32_t randomBelow(int32_t n) { return n > 0 ? APP_Rand() % n : 0; }

int32_t sideOf(const PlayerActor& a) { return (a.flags & ACTOR_SIDE) ? 1 : 0; }
int32_t slotOf(const PlayerActor& a) {
    return static_cast<int32_t>((a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}

const PlayerActor* actorAt(int32_t side, int32_t slot) {
    for (const PlayerActor& a : M().actors)
        if (sideOf(a) == side && slotOf(a) == slot) return &a;
    return nullptr;
}

// Side and slot of a player of the roster table; false when he is not in it.
bool findPlayer(int32_t id, int32_t* side, int32_t* slot) {
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t k = 0; k < SLOTS; ++k)
            if (PBP_PlayerIdAt(s, k) == id) {
                *side = s;
                *slot = k;
                return true;
            }
    return false;
}

const PlayerActor* role(uint32_t handle) { return MATCH_Actor(M(), handle); }

int32_t batterStat(int32_t field) {
    const PlayerActor* b = role(M().batter);
    return b ? STATS_GetMatchStat(sideOf(*b), slotOf(*b), GAME, field, BATTING) : 0;
}

int32_t pitcherAgainst(int32_t field) {
    const PlayerActor* p = role(M().pitcher);
    return p ? STATS_GetMatchStat(sideOf(*p), slotOf(*p), GAME, field, AGAINST) : 0;
}

// A season total scaled to the games played so far.
int32_t paced(int32_t perSeason) { return perSeason * PBP_GamesPlayed() / SEASON_GAMES; }

// Earned-run average x 100, rounded; false before the first out (no average exists then).
bool eraTimes100(int32_t earnedRuns, int32_t outs, int32_t* era) {
    // 2700 is 27 outs times 100, and adding half the divisor rounds: 3 runs in 20 outs give (8100
    // + 10) / 20 = 405, or 4.05. The product is taken in 64 bits so that it cannot overflow.
    if (outs <= 0) return false;
    *era = static_cast<int32_t>((static_cast<int64_t>(earnedRuns) * 2700 + outs / 2) / outs);
    return true;
}

int32_t seasonStat(int32_t side, int32_t slot, int32_t field, uint32_t split) {
    return STATS_GetMatchStat(side, slot, SEASON, field, split);
}

int32_t classifyPitcher(int32_t side, int32_t slot) {
    const int32_t g = PBP_GamesPlayed();
    // Field 0 must exceed an eighth of the games: with 162 played, 162 / 8 = 20, so 21 is the
    // least that passes.
    if (seasonStat(side, slot, 0, BATTING) <= g / 8) return 0;
    const int32_t f41 = seasonStat(side, slot, 41, PITCHING);
    int32_t era = 0;
    const bool hasEra =
        eraTimes100(seasonStat(side, slot, 49, PITCHING), seasonStat(side, slot, 48, PITCHING), &era);
    // Class 3 is tested first and wins over class 4. After 81 games paced(12) is 6 and paced(8) is
    // 4, so a figure of 7 gives 3, and one of 3 gives 4 unless the average is under 3.00.
    if (f41 > paced(12) || (hasEra && era < 300)) return 3;
    if (f41 < paced(8) || (hasEra && era > 500)) return 4;
    return 0;
}

int32_t classifyBatter(int32_t side, int32_t slot) {
    if (seasonStat(side, slot, 1, BATTING) <= PBP_GamesPlayed()) return 0;
    const int32_t f10 = seasonStat(side, slot, 10, BATTING);
    if (seasonStat(side, slot, 5, BATTING) > paced(40) || f10 > paced(100)) return 1;
    if (PBP_BatterSeasonAverage(side, slot) < paced(250) || f10 < paced(40)) return 2;
    return 0;
}

// First phrase number and count of a key's record; false when the table has none.
bool findStory(const PbpStoryRecord* table, int32_t key, int32_t* first, int32_t* count) {
    // Records store only counts, so a key's first phrase is the sum of the counts before it: with
    // counts 3, 2 and 4 the third key owns phrases 5 to 8. Moving a record therefore renumbers
    // phrases. Key 0 ends the table.
    int32_t sum = 0;
    for (const PbpStoryRecord* r = table; r->key != 0; ++r) {
        if (r->key == key) {
            *first = sum;
            *count = r->count;
            return true;
        }
        sum += r->count;
    }
    return false;
}

int32_t pickStory(const PbpStoryRecord* table, int32_t key) {
    int32_t first = 0, count = 0;
    if (!findStory(table, key, &first, &count) || count <= 0) return PBP_NONE;
    return first + randomBelow(count);
}

// The casts keep tolower defined for characters above 127. Both strings must end together, so a
// mere prefix does not match.
bool equalNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The first name of a created player's name: the first word, past an initial.
bool firstWord(const char* name, char* out) {
    // strnlen stops at 32, so a name that fills its field without a terminator is handled; out
    // then needs 33 bytes, as the caller's buffer has. Names under 4 characters fail.
    const size_t n = strnlen(name, NAME_BYTES);
    if (n < 4) return false;
    size_t at = 0;
    while (at < n && name[at] == ' ') ++at;
    // A single letter followed by a dot or space is dropped with what separates it, so "J. Sam"
    // yields "Sam".
    if (at + 1 < n && std::isalpha(static_cast<unsigned char>(name[at])) &&
        (name[at + 1] == '.' || name[at + 1] == ' ')) {
        ++at;
        while (at < n && (name[at] == ' ' || name[at] == '.')) ++at;
    }
    size_t k = 0;
    while (at < n && name[at] != ' ') out[k++] = name[at++];
    out[k] = '\0';
    return true;
}

// The play log's events from the start, with the count of half-inning markers passed.
template <typename Visit>
void walkLog(Visit visit) {
    const MatchState& m = M();
    const int32_t n = std::min<int32_t>(m.logLength, MATCH_LOG_SIZE);
    for (int32_t at = 0; at < n;) {
        const int32_t code = m.log[at];
        if (code == GAMELOG_END) return;
        visit(code);
        const int32_t step = GAMELOG_EventLength(code);
        // A length of 0 or less still moves one entry on, otherwise the loop would never end.
        at += step > 0 ? step : 1;
    }
}

// Events of the current half-inning matching the test.
template <typename Test>
int32_t countHalf(Test test) {
    int32_t count = 0;
    // Each marker sets the count back to 0, so what remains at the end belongs to the last
    // half-inning in the log.
    walkLog([&](int32_t code) {
        if (code == GAMELOG_HALF_INNING)
            count = 0;
        else if (test(code))
            ++count;
    });
    return count;
}

bool isOut(int32_t code) { return code >= LOG_FIRST_OUT && code <= LOG_LAST_OUT; }

bool ruleApplies(const int8_t* rule, const int32_t* facts, int32_t difference) {
    // These columns must match exactly and stand in the order of the facts array in
    // PBP_PickInningRecap; the two difference columns after them are inclusive bounds. PBP_ANY
    // skips a column.
    for (int32_t f = 0; f < PBP_RECAP_MIN_DIFFERENCE; ++f)
        if (rule[f] != PBP_ANY && rule[f] != facts[f]) return false;
    if (rule[PBP_RECAP_MIN_DIFFERENCE] != PBP_ANY && difference < rule[PBP_RECAP_MIN_DIFFERENCE])
        return false;
    if (rule[PBP_RECAP_MAX_DIFFERENCE] != PBP_ANY && difference > rule[PBP_RECAP_MAX_DIFFERENCE])
        return false;
    return true;
}

const PitcherRecord* pitcherRecord(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= SLOTS) return nullptr;
    const int32_t row = M().pitcherIndex[side][slot];
    return row < STATS_SIDE_PITCHERS ? &M().pitcherRecords[side][row] : nullptr;
}

bool throws(const PitcherRecord* r, int32_t type) { return r && PLAYER_FindPitchSlot(r, type) >= 0; }

// With fewer than 45 innings a measure cannot rise far above the middle.
int32_t measure(int32_t score, int32_t innings) { return 50 + (innings < 45 && score > 20 ? 20 : score); }

int32_t seasonInnings(int32_t side, int32_t slot) { return seasonStat(side, slot, 48, PITCHING) / 3; }

}  // namespace

int32_t PBP_GamesPlayed() {
    const int32_t g = SETTINGS_block.leaderScratch[GAMES_PLAYED_BYTE];
    // Outside a season and before its first game the scratch holds nothing yet.
    return g == 0 ? SEASON_GAMES : g;
}

int32_t PBP_PlayerIdAt(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= SLOTS) return -1;
    // Read as a signed 16-bit number, so a stored 0xFFFF comes back as -1, the same as a side or
    // slot out of range.
    return static_cast<int16_t>(M().photoIds[side][slot]);
}

int32_t PBP_PlayerNameId(int32_t id) { return id; }
int32_t PBP_AltNameId(int32_t id) { return id >= 1 && id <= 799 ? id : 0; }

int32_t PBP_PlayerPosition(int32_t id) {
    int32_t side = 0, slot = 0;
    // A roster player without an actor, and a player on neither roster, both fall through to the
    // batter's position, or to 0 without a batter. Contest mode reads the player record instead
    // and needs no actor.
    if (findPlayer(id, &side, &slot)) {
        if (SETTINGS_block.gameMode == CONTEST_MODE)
            return PLAYER_GetRecordField(&M().playerRecords[side][slot], 10);
        if (const PlayerActor* a = actorAt(side, slot)) return a->position;
    }
    const PlayerActor* b = role(M().batter);
    return b ? b->position : 0;
}

int32_t PBP_FindFirstName(const char* name) {
    if (!name || strnlen(name, 3) < 3) return -1;
    for (int32_t i = 0; i < PBP_FIRST_NAMES_A; ++i)
        if (equalNoCase(name, PBP_FirstNamesA[i])) return i;
    for (int32_t i = 0; i < PBP_FIRST_NAMES_B; ++i)
        if (equalNoCase(name, PBP_FirstNamesB[i])) return PBP_FIRST_NAMES_A + i;
    return -1;
}

int32_t PBP_CreatedFirstNameIndex(int32_t id) {
    if (id < PLAYER_FIRST_CREATED || id >= PLAYER_ID_COUNT) return -1;
    NameCache& c = hist.names;
    for (int32_t i = 0; i < c.used; ++i)
        if (c.id[i] == id) return c.index[i];
    int32_t side = 0, slot = 0;
    if (!findPlayer(id, &side, &slot)) return -1;
    char first[NAME_BYTES + 1];
    if (!firstWord(M().names[side][slot], first)) return -1;
    const int32_t index = PBP_FindFirstName(first);
    if (index >= 0 && c.used < PBP_NAME_CACHE) {
        c.id[c.used] = static_cast<int16_t>(id);
        c.index[c.used++] = static_cast<int16_t>(index);
    }
    return index;
}

int32_t PBP_PickNickname(int32_t id) {
    const int32_t n = pickStory(PBP_Nicknames, id);
    return n == PBP_NONE ? 0 : n + 1;
}

int32_t PBP_SideOfTeam(int32_t team) { return M().teams[0] == team ? 0 : 1; }
int32_t PBP_TeamHits(int32_t team) { return M().totals[PBP_SideOfTeam(team)].hits; }

int32_t PBP_TeamGameHomeRuns(int32_t team) {
    const int32_t side = PBP_SideOfTeam(team);
    int32_t sum = 0;
    for (int32_t slot = 0; slot < SLOTS; ++slot) sum += STATS_GetMatchStat(side, slot, GAME, 5, BATTING);
    return sum;
}

int32_t PBP_TeamClipOrder(int32_t team) {
    return team >= 0 && team < PBP_TEAM_ORDERS ? PBP_TeamClipOrders[team] : 0;
}
int32_t PBP_TeamIntroOrder(int32_t team) {
    return team >= 0 && team < PBP_TEAM_ORDERS ? PBP_TeamIntroOrders[team] : 0;
}

int32_t PBP_ActorPlayerId(uint32_t handle) {
    const PlayerActor* a = role(handle);
    return a ? PBP_PlayerIdAt(sideOf(*a), slotOf(*a)) : -1;
}

int32_t PBP_BatterId() { return PBP_ActorPlayerId(M().batter); }

int32_t PBP_BatterGameAtBats() { return batterStat(1); }
int32_t PBP_BatterGameHits() { return batterStat(17); }
int32_t PBP_BatterGameHomeRuns() { return batterStat(5); }
int32_t PBP_BatterGameField10() { return batterStat(10); }
int32_t PBP_BatterGameField11() { return batterStat(11); }
int32_t PBP_BatterGameField12() { return batterStat(12); }
int32_t PBP_PitcherGameField6() { return pitcherAgainst(6); }
int32_t PBP_PitcherGameField14() { return pitcherAgainst(14); }
int32_t PBP_PitcherGameField17() { return pitcherAgainst(17); }

int32_t PBP_PitchResultClass() {
    const MatchState& m = M();
    int32_t c = PBP_NONE;
    if (m.strikeCalled)
        c = m.swingActive ? 2 : 1;
    else if (m.ballCalled)
        c = 0;
    // Location bit 0x20 moves classes 0, 1 and 2 to 4, 5 and 6. A pitch without a call must stay
    // PBP_NONE, hence the first test.
    if (c != PBP_NONE && (m.pitchLocation & 0x20)) c += 4;
    return c;
}

int32_t PBP_PitchSituationFlag() {
    const MatchState& m = M();
    if (m.pitchApproach == 7) return 1;
    // From here on only pitch kind 8 can set the flag: at once when runner slots 1 and 3 are both
    // 0, otherwise only with three balls or more.
    if (m.pitchKind != 8) return 0;
    if (m.runnerSlot[1] == 0 && m.runnerSlot[3] == 0) return 1;
    return m.balls > 2 ? 1 : 0;
}

int32_t PBP_PitcherRecentRating() {
    const int32_t back = M().inning - 1;
    return GAMELOG_RatePitcherRecent(back < 5 ? back : 5, M().pitchType);
}

int32_t PBP_PlaySwingValue() { return M().swingValue; }
int32_t PBP_NoteUnavailable() { return PBP_NONE; }
int32_t PBP_NoteFalse() { return 0; }
int32_t PBP_NoteOne() { return 1; }

int32_t PBP_BatterSeasonAverage(int32_t side, int32_t slot) {
    const int32_t atBats = seasonStat(side, slot, 1, BATTING);
    if (atBats <= 0) return 0;
    int32_t hits = 0;
    for (int32_t f = 2; f <= 5; ++f) hits += seasonStat(side, slot, f, BATTING);
    return hits * 1000 / atBats;
}

int32_t PBP_ClassifyPlayerNote(int32_t side, int32_t slot) {
    const PlayerActor* a = actorAt(side, slot);
    if (!a) return 0;
    const bool pitcher = a->position == PITCHER;
    // Side 0 answers only for its pitcher and side 1 only for players in other positions; the rest
    // get 0. PBP_PickNotablePlayer filters by the same rule.
    if (pitcher != (side == 0)) return 0;
    return pitcher ? classifyPitcher(side, slot) : classifyBatter(side, slot);
}

int32_t PBP_ClassifyTeamNote(int32_t side) {
    // Each of the three measures below adds at most one class, so three places are enough. One of
    // those found is then drawn at random; with none the answer is 0, no note.
    int32_t classes[3];
    int32_t n = 0;
    const auto total = [side](int32_t field, uint32_t split) {
        return STATS_SumMatchTeamStat(side, SEASON, field, split);
    };
    const int32_t f10 = total(10, BATTING);
    if (f10 > paced(700))
        classes[n++] = 1;
    else if (f10 < paced(500))
        classes[n++] = 2;
    int32_t era = 0;
    if (eraTimes100(total(49, PITCHING), total(48, PITCHING), &era)) {
        if (era < 350)
            classes[n++] = 3;
        else if (era > 550)
            classes[n++] = 4;
    }
    const int32_t f21 = total(21, BATTING);
    if (f21 > paced(4300))
        classes[n++] = 5;
    else if (f21 < paced(3000))
        classes[n++] = 6;
    return n ? classes[randomBelow(n)] : 0;
}

int32_t PBP_PickNotablePlayer(int32_t side) {
    int32_t slots[MATCH_ACTOR_COUNT];
    int32_t n = 0;
    for (const PlayerActor& a : M().actors) {
        if (sideOf(a) != side || (a.position == PITCHER) != (side == 0)) continue;
        const int32_t slot = slotOf(a);
        // The slot is tested first because it indexes playerRecords. A player whose top two bits
        // of w[2] are both 0 is passed over.
        if (slot >= SLOTS || (M().playerRecords[side][slot].w[2] >> 30) == 0) continue;
        if (PBP_ClassifyPlayerNote(side, slot) != 0) slots[n++] = slot;
    }
    return n ? slots[randomBelow(n)] : PBP_NONE;
}

int32_t PBP_RatePitcherControl(int32_t side, int32_t slot) {
    const int32_t innings = seasonInnings(side, slot);
    const int32_t s = seasonStat(side, slot, 6, AGAINST) + seasonStat(side, slot, 8, AGAINST);
    int32_t score = 5;
    if (s != 0) {
        const int32_t r = innings * 10 / s;
        score = 50;
        // The thresholds are 65, 55, 45, 35, 25, 15, 10 and 5, and each one that r does not exceed
        // costs 5 points. 60 innings against a sum of 20 give r = 30, which costs four steps:
        // score is 30 and measure() returns 80.
        for (int32_t t = 65; t > 0 && r <= t; t -= t <= 20 ? 5 : 10) score -= 5;
    }
    return measure(score, innings);
}

int32_t PBP_RatePitcherField14(int32_t side, int32_t slot) {
    const int32_t innings = seasonInnings(side, slot);
    if (innings == 0) return 55;
    const int32_t r = seasonStat(side, slot, 14, AGAINST) * 140 / innings;
    int32_t score = 50;
    // The thresholds are 125, 120, 115, 110, 95, 80, 65, 55 and 40. A field 14 of 100 in 140
    // innings gives r = 100, which is under four of them, so score is 30 and the result 80.
    for (int32_t t = 125; t > 25 && r <= t;) {
        score -= 5;
        t -= t > 130 ? 15 : t > 110 ? 5 : t > 70 ? 15 : t > 55 ? 10 : t > 30 ? 15 : 25;
    }
    return measure(score, innings);
}

int32_t PBP_RatePitcherFastball(int32_t side, int32_t slot) {
    // A pitcher without pitch type 0 gets 0, so this measure cannot win in
    // PBP_PickPitcherStrength, where the first two are at least 55.
    return throws(pitcherRecord(side, slot), 0) ? PITCH_GetRatingForSlot(side, slot, 0) : 0;
}

int32_t PBP_RatePitcherOtherPitches(int32_t side, int32_t slot) {
    const PitcherRecord* r = pitcherRecord(side, slot);
    int32_t sum = 0, n = 0;
    for (int32_t type = 2; type <= 7; ++type)
        if (throws(r, type)) {
            sum += PITCH_GetRatingForSlot(side, slot, type);
            ++n;
        }
    return n >= 3 ? sum / n : 0;
}

int32_t PBP_PickPitcherStrength() {
    const PlayerActor* p = role(M().pitcher);
    if (!p) return 0;
    const int32_t side = sideOf(*p), slot = slotOf(*p);
    const int32_t values[4] = {PBP_RatePitcherControl(side, slot), PBP_RatePitcherField14(side, slot),
                               PBP_RatePitcherFastball(side, slot), PBP_RatePitcherOtherPitches(side, slot)};
    int32_t best = values[0];
    for (int32_t v : values) best = v > best ? v : best;
    int32_t ties[4];
    int32_t n = 0;
    // Gathers each measure equal to the best, so at least one is found, and draws among them. The
    // answer is its index: 0 control, 1 field 14, 2 fastball, 3 other pitches. 0 is also the
    // answer without a pitcher.
    for (int32_t i = 0; i < 4; ++i)
        if (values[i] == best) ties[n++] = i;
    return ties[randomBelow(n)];
}

int32_t PBP_CountHalfHits() {
    return countHalf([](int32_t code) { return code >= 1 && code <= LOG_HOME_RUN; });
}
int32_t PBP_CountHalfHomeRuns() {
    return countHalf([](int32_t code) { return code == LOG_HOME_RUN; });
}
int32_t PBP_CountHalfWalks() {
    return countHalf([](int32_t code) { return code == LOG_WALK || code == LOG_INTENTIONAL_WALK; });
}

int32_t PBP_CountThreeOutHalves(int32_t mode) {
    if (mode == 1) return countHalf(isOut) == 3 ? 1 : 0;
    int32_t halves = 0, outs = 0;
    walkLog([&](int32_t code) {
        if (code == GAMELOG_HALF_INNING) {
            halves += outs == 3;
            outs = 0;
        } else if (isOut(code)) {
            ++outs;
        }
    });
    // The last half has no marker after it, so it is added here: halves with 3, 3 and 1 outs give
    // 2.
    return halves + (outs == 3);
}

int32_t PBP_PickInningRecap() {
    const MatchState& m = M();
    const int32_t bat = m.battingSide & 1;
    const int32_t inning = m.inning >= 1 && m.inning <= 25 ? m.inning - 1 : 0;
    const int32_t facts[PBP_RECAP_MIN_DIFFERENCE] = {
        m.runsByInning[bat][inning], PBP_CountHalfHits(),        PBP_CountHalfHomeRuns(),
        PBP_CountHalfWalks(),        PBP_CountThreeOutHalves(1), PBP_CountThreeOutHalves(0),
    };
    const int32_t difference = m.totals[bat].runs - m.totals[1 - bat].runs;
    int32_t first = 0;
    for (const int8_t* rule : PBP_RecapRules) {
        const int32_t n = rule[PBP_RECAP_PHRASES];
        if (n > 0 && ruleApplies(rule, facts, difference)) {
            // Starts at a random phrase and goes once round the rule: with n of 4 and start 3 the
            // order is 3, 0, 1, 2. If all of them were said lately, the search goes on with the
            // next rule.
            const int32_t start = randomBelow(n);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t phrase = first + (start + k) % n;
                if (PBP_IsRecentRecap(phrase)) continue;
                PBP_RememberRecap(phrase);
                return phrase;
            }
        }
        // Added for rules that did not apply too, since phrase numbers count through the whole
        // table.
        first += n;
    }
    return PBP_NONE;
}

int PBP_IsRecentRecap(int32_t n) {
    for (int16_t r : hist.recaps)
        if (r == n) return 1;
    return 0;
}

void PBP_RememberRecap(int32_t n) {
    hist.recaps[hist.recapIndex] = static_cast<int16_t>(n);
    hist.recapIndex = (hist.recapIndex + 1) % PBP_RECAP_RING;
}

void PBP_ClearRecapHistory() {
    for (int16_t& r : hist.recaps) r = -1;
    hist.recapIndex = 0;
}

int32_t PBP_PickIntroStory(int32_t id) { return pickStory(PBP_IntroStories, id); }

int32_t PBP_PickPlayerAnecdote(int32_t id) {
    // Each table numbers its phrases from 0, so the same result can mean two anecdotes; the caller
    // must tell by the id, with 875 as the border.
    return pickStory(id < LATE_ANECDOTES ? PBP_Anecdotes : PBP_LateAnecdotes, id);
}

int32_t PBP_PickNoRepeat(int32_t n) {
    if (n <= 0) return 0;
    const auto remembered = [](int32_t r) {
        for (uint8_t s : hist.stadiumLines)
            if (s == r) return true;
        return false;
    };
    int32_t r = randomBelow(n);
    // With more than four lines one is always free; the bound keeps a smaller count finite.
    for (int32_t tries = 0; tries < n && remembered(r); ++tries) r = (r + 1) % n;
    // If all n lines are remembered, n steps lead back to the first draw, which is then repeated.
    // The ring holds bytes, so line numbers must stay below 256.
    hist.stadiumLines[hist.stadiumIndex] = static_cast<uint8_t>(r);
    hist.stadiumIndex = (hist.stadiumIndex + 1) % PBP_STADIUM_RING;
    return r;
}

int32_t PBP_PickStadiumLine(int32_t stadium) {
    if (stadium < 0 || stadium >= PBP_STADIUMS || PBP_StadiumLineCounts[stadium] == PBP_NO_STADIUM_LINES)
        return PBP_NONE;
    return PBP_PickNoRepeat(PBP_StadiumLineCounts[stadium]);
}

void PBP_ResetForTest() {
    const NameCache empty{};
    hist.names = empty;
    for (uint8_t& s : hist.stadiumLines) s = 0;
    hist.stadiumIndex = 0;
    PBP_ClearRecapHistory();
}
