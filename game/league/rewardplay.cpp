/*
 * Decides during a match which rewards, legends and bonus stadium a side played by a person has
 * just won. The REWARD_Note functions record home runs in the achievement words;
 * REWARD_CheckEndOfGame then wraps each such side in a Side view and runs the kChecks table over
 * it, unlocking whatever holds and is not yet held. Last, announce_changes compares the match's
 * unlock sets with the copies already announced. A play must therefore be recorded before the
 * checks run, and REWARD_ResetMatchTracking clears the words so that feats of an earlier match do
 * not count again.
 */
#include <cstring>

#include "game/broadcast/speech.h"
#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/reward.h"
#include "game/league/season.h"
#include "game/league/stats.h"
#include "game/netplay/online.h"

namespace {

constexpr int32_t kSlots = 25;
constexpr int32_t kGameRecord = 1;
constexpr uint32_t kBatting = 0;
// Three sets of four bytes take 12 bytes, so the copy of set k lies at 4 * k + 12 from the first
// set.
constexpr int32_t kAnnouncedBack = 12;  // the announced copies follow the three sets
constexpr int32_t kRewardPriority = 35;

// Field numbers as STATS_GetMatchStat expects them, used with the batting split. They follow the
// statistics code's numbering and cannot be renumbered here.
enum Field : int32_t {
    SINGLES = 2,
    DOUBLES = 3,
    TRIPLES = 4,
    HOME_RUNS = 5,
    RBI = 10,
    RUNS = 11,
    STOLEN = 12,
    STRIKEOUTS = 14,
    HITS = 17,
    ASSISTS = 22
};
// Byte offsets inside one side's block of team totals, each read as a single byte.
enum Total : int32_t {
    T_RUNS = 0,
    T_HITS = 1,
    T_HOME_RUNS = 3,
    T_TRIPLE_OUTS = 4,
    T_DOUBLE_OUTS = 5,
    T_TRIPLES = 7,
    T_STOLEN = 9,
    T_STRIKEOUTS = 10
};

// With shift 4 and width 2, the word 0x0060 gives 6 & 3 = 2.
int32_t bits(uint32_t w, int32_t shift, int32_t width) {
    return static_cast<int32_t>((w >> shift) & ((1u << width) - 1));
}

// One side's view of the match for the checks.
struct Side {
    int32_t side;
    bool final;  // the play-off final
    int32_t stat(int32_t slot, int32_t field) const {
        return STATS_GetMatchStat(side, slot, kGameRecord, field, kBatting);
    }
    // Without a second argument it reads this side's own total. Reward 13 passes 1 - side to read
    // the opponent's.
    int32_t total(int32_t n, int32_t of = -1) const {
        return static_cast<int32_t>(
            LEAGUE_MatchRead(MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE * (of < 0 ? side : of) + n, 1));
    }
    uint16_t player_word(int32_t slot) const { return REWARD_GetPlayerWord(side, slot); }
    uint16_t team_word() const { return REWARD_GetTeamWord(side); }
    // Copies the record's bytes into a local, so the position of the record in the match block
    // needs no particular alignment. Without a match state every field reads 0.
    int32_t record(int32_t slot, int32_t field) const {
        const uint8_t* m = LEAGUE_MatchState();
        if (!m) return 0;
        PlayerRecord r;
        std::memcpy(&r, m + MATCH_PLAYER_RECORDS + sizeof(PlayerRecord) * (kSlots * side + slot), sizeof r);
        return PLAYER_GetRecordField(&r, field);
    }
    // The last n batted balls were home runs hit by this side.
    bool last_home_runs(int32_t n) const {
        // The newest balls are in the low bits of both registers. For n = 2 the mask is 3: both
        // home run bits must be set, and the two side bits must be 3 for side 1 or 0 for side 0.
        // The registers hold eight balls, so n cannot usefully exceed 8.
        const uint32_t mask = (1u << n) - 1;
        const uint32_t homers = REWARD_GetHistory(0);
        const uint32_t sides = REWARD_GetHistory(1);
        return (homers & mask) == mask && (sides & mask) == (side == 1 ? mask : 0);
    }
    // Stops at the first slot that satisfies f. All 25 slots are candidates, with no test for an
    // empty one.
    template <typename F>
    bool any_player(F f) const {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (f(slot)) return true;
        return false;
    }
    template <typename F>
    int32_t sum_players(F f) const {
        int32_t sum = 0;
        for (int32_t slot = 0; slot < kSlots; ++slot) sum += f(slot);
        return sum;
    }
};

// Applies only while the side is in the field, and looks only at the players standing at positions
// 6 to 8 now. Two assists by someone who has since left those positions do not count here.
bool outfielder_with_assists(const Side& s) {
    if (static_cast<int32_t>(LEAGUE_MatchRead(MATCH_BATTING_SIDE, 1)) == s.side) return false;
    for (int32_t position = 6; position <= 8; ++position) {
        const int32_t slot =
            static_cast<int32_t>(LEAGUE_MatchRead(MATCH_FIELD_SLOTS + 10 * s.side + position, 1));
        // A slot number of 25 or more is no roster slot, so it is skipped before it can reach the
        // statistics.
        if (slot < kSlots && s.stat(slot, ASSISTS) >= 2) return true;
    }
    return false;
}

enum class Kind { REWARD, LEGEND, STADIUM };
struct Check {
    Kind kind;
    int32_t id;
    // A plain function pointer, so the table's lambdas can capture nothing and must get all they
    // need from the Side. Lambdas nested inside them may capture.
    bool (*holds)(const Side& s);
};

// In the order they run; each is skipped once its item is unlocked.
const Check kChecks[] = {
    {Kind::REWARD, 0,
     [](const Side& s) {
         // Rewards 0 and 1 test opposite ends of record field 3, each with a home run in this
         // game. A value of 159 fits this one, 251 fits the next, and 200 fits neither.
         return s.any_player([&](int32_t p) { return s.record(p, 3) < 160 && s.stat(p, HOME_RUNS) > 0; });
     }},
    {Kind::REWARD, 1,
     [](const Side& s) {
         return s.any_player([&](int32_t p) { return s.record(p, 3) >= 251 && s.stat(p, HOME_RUNS) > 0; });
     }},
    {Kind::REWARD, 2,
     [](const Side& s) {
         // The low four bits of the player word hold two separate two-bit counters. Either one
         // must reach 2 by itself; one in each is not enough.
         return outfielder_with_assists(s) || s.any_player([&](int32_t p) {
             return bits(s.player_word(p), 0, 2) >= 2 || bits(s.player_word(p), 2, 2) >= 2;
         });
     }},
    {Kind::REWARD, 3,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, STOLEN) >= 3; }); }},
    {Kind::REWARD, 4, [](const Side& s) { return bits(s.team_word(), 0, 2) >= 1; }},
    {Kind::REWARD, 5, [](const Side& s) { return bits(s.team_word(), 0, 2) >= 2; }},
    {Kind::REWARD, 6, [](const Side& s) { return bits(s.team_word(), 0, 2) >= 3; }},
    {Kind::REWARD, 7, [](const Side& s) { return s.total(T_RUNS) >= 4; }},
    {Kind::REWARD, 8, [](const Side& s) { return s.total(T_RUNS) >= 8; }},
    {Kind::REWARD, 9, [](const Side& s) { return s.total(T_RUNS) >= 12; }},
    {Kind::REWARD, 10, [](const Side& s) { return s.total(T_STRIKEOUTS) >= 3; }},
    {Kind::REWARD, 11, [](const Side& s) { return s.total(T_STRIKEOUTS) >= 6; }},
    {Kind::REWARD, 12, [](const Side& s) { return s.total(T_STRIKEOUTS) >= 9; }},
    {Kind::REWARD, 13, [](const Side& s) { return s.total(T_STRIKEOUTS, 1 - s.side) >= 6; }},
    {Kind::REWARD, 14, [](const Side& s) { return s.total(T_HITS) >= 8; }},
    {Kind::REWARD, 15, [](const Side& s) { return s.total(T_HITS) >= 12; }},
    {Kind::REWARD, 16, [](const Side& s) { return s.total(T_HITS) >= 16; }},
    {Kind::REWARD, 17, [](const Side& s) { return s.total(T_HOME_RUNS) >= 8; }},
    {Kind::REWARD, 18, [](const Side& s) { return s.total(T_DOUBLE_OUTS) >= 3; }},
    {Kind::REWARD, 19, [](const Side& s) { return s.total(T_STOLEN) >= 6; }},
    {Kind::REWARD, 21, [](const Side& s) { return s.total(T_TRIPLES) >= 3; }},
    {Kind::REWARD, 22,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, HOME_RUNS) >= 2; }); }},
    {Kind::REWARD, 23,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, STRIKEOUTS) >= 3; }); }},
    {Kind::REWARD, 24,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, RUNS) >= 5; }); }},
    {Kind::LEGEND, 11,
     [](const Side& s) {
         // Bits 4 and 5 are the long-home-run counter that REWARD_NoteHomeRun advances. Here one
         // player needs two; legend 0 below asks for three from the whole side.
         return s.any_player([&](int32_t p) { return bits(s.player_word(p), 4, 2) >= 2; });
     }},
    {Kind::LEGEND, 12,
     [](const Side& s) {
         return s.any_player([&](int32_t p) { return s.record(p, 10) == 1 && s.stat(p, HOME_RUNS) > 0; });
     }},
    {Kind::LEGEND, 9,
     [](const Side& s) {
         // Four in the three-bit counters at bit 6, added over the side, are enough in any game.
         // The play-off final also accepts one player with a home run, a steal and a nonzero
         // counter.
         if (s.sum_players([&](int32_t p) { return bits(s.player_word(p), 6, 3); }) >= 4) return true;
         return s.final && s.any_player([&](int32_t p) {
             return s.stat(p, HOME_RUNS) > 0 && s.stat(p, STOLEN) > 0 && bits(s.player_word(p), 6, 3) > 0;
         });
     }},
    {Kind::LEGEND, 13,
     [](const Side& s) {
         // Requiring exactly two batters in the half ties the two newest home runs to the first
         // two batters of the first inning.
         return LEAGUE_MatchRead(MATCH_INNING, 1) == 1 && LEAGUE_MatchRead(MATCH_HALF_BATTERS, 1) == 2 &&
                s.last_home_runs(2);
     }},
    {Kind::LEGEND, 0,
     [](const Side& s) {
         // The counter holds at 3, so a single player can reach the sum alone, as can three
         // players with one each.
         return s.sum_players([&](int32_t p) { return bits(s.player_word(p), 4, 2); }) >= 3;
     }},
    {Kind::LEGEND, 14,
     [](const Side& s) {
         // Bits 11 and 12 of the season flags form a number from 0 to 3, and 2 or 3 counts as
         // long. Only then do three home runs by one player in the final suffice; otherwise the
         // side needs ten.
         const bool longSeries = ((SEASON_RecordWord(SEASON_FLAGS) >> 11) & 3) >= 2;
         if (s.final && longSeries && s.any_player([&](int32_t p) { return s.stat(p, HOME_RUNS) >= 3; }))
             return true;
         return s.total(T_HOME_RUNS) >= 10;
     }},
    {Kind::LEGEND, 5,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, HOME_RUNS) >= 4; }); }},
    {Kind::LEGEND, 10, [](const Side& s) { return (s.team_word() >> 2 & 1) != 0; }},
    {Kind::LEGEND, 1,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, RBI) >= 8; }); }},
    {Kind::LEGEND, 2, [](const Side& s) { return s.last_home_runs(3); }},
    {Kind::LEGEND, 8,
     [](const Side& s) { return s.any_player([&](int32_t p) { return s.stat(p, HITS) >= 6; }); }},
    {Kind::LEGEND, 6, [](const Side& s) { return s.total(T_TRIPLE_OUTS) >= 1; }},
    {Kind::LEGEND, 7, [](const Side& s) { return s.total(T_DOUBLE_OUTS) >= 6; }},
    {Kind::LEGEND, 15,
     [](const Side& s) {
         if (s.any_player([&](int32_t p) { return s.record(p, 4) < 68 && s.stat(p, HOME_RUNS) > 0; }))
             return true;
         return s.final && (s.team_word() >> 12 & 1) != 0;
     }},
    {Kind::LEGEND, 4,
     [](const Side& s) {
         // Both bits set by REWARD_NoteHomeRunSide must be present, one for each side of the
         // plate. A word with only 0x0200 fails.
         return s.any_player([&](int32_t p) { return (s.player_word(p) & 0x600) == 0x600; });
     }},
    {Kind::LEGEND, 16,
     [](const Side& s) {
         // Hitting for the cycle: all four kinds of hit by the same player, in any order.
         return s.any_player([&](int32_t p) {
             return s.stat(p, SINGLES) > 0 && s.stat(p, DOUBLES) > 0 && s.stat(p, TRIPLES) > 0 &&
                    s.stat(p, HOME_RUNS) > 0;
         });
     }},
    {Kind::LEGEND, 18,
     [](const Side& s) {
         // The two-bit counter at bit 3 of the team word needs only 1 in the final. Legend 17 asks
         // for 2 in any game.
         return s.any_player([&](int32_t p) { return s.stat(p, STOLEN) >= 4; }) ||
                (s.final && bits(s.team_word(), 3, 2) >= 1);
     }},
    {Kind::LEGEND, 17, [](const Side& s) { return bits(s.team_word(), 3, 2) >= 2; }},
    {Kind::LEGEND, 20, [](const Side& s) { return bits(s.team_word(), 6, 3) >= 5; }},
    {Kind::STADIUM, 0, [](const Side& s) { return (s.team_word() >> 13 & 1) != 0; }},
};
// Adding or removing a check means changing this number as well.
static_assert(sizeof kChecks / sizeof kChecks[0] == 44);

bool unlocked(Kind kind, int32_t id) {
    switch (kind) {
    case Kind::REWARD: return REWARD_IsEarned(id);
    case Kind::LEGEND: return REWARD_IsLegendUnlocked(id);
    case Kind::STADIUM: return REWARD_IsBonusStadiumUnlocked(id);
    }
    // A kind outside the enum counts as already unlocked, so its check is not run.
    return true;
}

void unlock(Kind kind, int32_t id) {
    switch (kind) {
    case Kind::REWARD: REWARD_Earn(id); break;
    case Kind::LEGEND: REWARD_UnlockLegend(id); break;
    case Kind::STADIUM: REWARD_UnlockBonusStadium(id); break;
    }
}

// However many items a play unlocked, there is one announcement. The priority is set before the
// speech hook runs, and the copies are brought up to date last, even when no hook is installed, so
// the next play finds no difference.
void announce_changes() {
    bool changed = false;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t set = MATCH_REWARD_TRACKING + 4 * k;
        if (LEAGUE_MatchRead(set, 4) != LEAGUE_MatchRead(set + kAnnouncedBack, 4)) changed = true;
    }
    if (!changed) return;
    SPEECH_SetPriority(kRewardPriority);
    const LEAGUE_Hooks& hooks = LEAGUE_GetHooks();
    if (hooks.sayRewardUnlocked) hooks.sayRewardUnlocked();
    if (hooks.setRewardNotice) hooks.setRewardNotice();
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t set = MATCH_REWARD_TRACKING + 4 * k;
        LEAGUE_MatchWrite(set + kAnnouncedBack, LEAGUE_MatchRead(set, 4), 4);
    }
}

}  // namespace

// The cast makes the top bit of the season flags the sign, so "less than 0" means that bit is set.
bool REWARD_IsPlayoffFinal() {
    return SETTINGS_block.gameMode == 2 && static_cast<int32_t>(SEASON_RecordWord(SEASON_FLAGS)) < 0;
}

bool REWARD_SidePlayedByPerson(int32_t side) { return LEAGUE_MatchRead(MATCH_NO_HUMAN + side, 1) == 0; }

bool REWARD_UnlocksAllowed() {
    return !ONLINE_IsLobbyMatch() && LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) == 0 &&
           (REWARD_SidePlayedByPerson(0) || REWARD_SidePlayedByPerson(1));
}

// Clears player bits 0 to 10, which hold the counters and home run sides, and keeps bits 11 to 15.
// In the team words bits 0 to 13 go, and 14 and 15 stay.
void REWARD_ResetMatchTracking() {
    REWARD_SetHistory(0, 0);
    REWARD_SetHistory(1, 0);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            REWARD_SetPlayerWord(side, slot,
                                 static_cast<uint16_t>(REWARD_GetPlayerWord(side, slot) & 0xF800));
        REWARD_SetTeamWord(side, static_cast<uint16_t>(REWARD_GetTeamWord(side) & 0xC000));
    }
    // Only the announced copies are zeroed. A set that still holds a bit would differ from its
    // copy and be announced at the next check.
    for (int32_t k = 0; k < 3; ++k) LEAGUE_MatchWrite(MATCH_REWARD_TRACKING + kAnnouncedBack + 4 * k, 0, 4);
}

void REWARD_CheckEndOfGame() {
    if (!REWARD_UnlocksAllowed()) return;
    const bool final = REWARD_IsPlayoffFinal();
    for (int32_t side = 0; side < 2; ++side) {
        if (!REWARD_SidePlayedByPerson(side)) continue;
        const Side s{side, final};
        // Testing the lock first means an item held from earlier never enters the match's set and
        // is not announced again. It also stops side 1 from unlocking what side 0 has just won.
        for (const Check& c : kChecks)
            if (!unlocked(c.kind, c.id) && c.holds(s)) unlock(c.kind, c.id);
    }
    announce_changes();
}

void REWARD_NoteHomeRunSide(int32_t side, int32_t slot, int batsLeft) {
    REWARD_SetPlayerWord(
        side, slot, static_cast<uint16_t>(REWARD_GetPlayerWord(side, slot) | (batsLeft ? 0x0400 : 0x0200)));
}

// A ball of 499 feet marks only the side of the plate, 520 also advances the counter, and 565 sets
// the team bit that legend 10 tests as well. The word is read again after the side is stored, so
// that bit is kept.
void REWARD_NoteHomeRun(int32_t side, int32_t slot, int32_t feet, int batsLeft) {
    REWARD_NoteHomeRunSide(side, slot, batsLeft);
    if (feet > 499)
        REWARD_SetPlayerWord(side, slot, REWARD_AdvanceCounter(REWARD_GetPlayerWord(side, slot), 4, 2));
    if (feet > 564) REWARD_AddTeamBits(side, 0x0004);
}
