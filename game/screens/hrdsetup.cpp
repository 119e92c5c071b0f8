/*
 * Holds the contest record, HRD_setup, and does the work on it that needs no screen elements. A
 * batter gets in by two steps: HRD_BuildTeamPlayerList makes a sorted list from a team's roster,
 * then HRD_AddParticipant takes an index into that list and stores team, slot and batted-ball
 * shares. Whether an entry is free is told by its inUse flag, and count has to move together with
 * those flags. Bytes from a save go through HRD_CheckRecord, which judges a copy and leaves
 * HRD_setup alone. The photo cache at the end is separate and works on the caller's array.
 */
#include "game/screens/hrdsetup.h"

#include <cstring>

#include "game/frontend/photo.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/stats.h"
#include "game/screens/pcard.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"

ContestSetup HRD_setup{};
uint8_t HRD_state = 0;

namespace {

constexpr int32_t kRoster = 25;
constexpr int32_t kLastTeam = 40;
constexpr int32_t kLastKind = 6;
constexpr int32_t kLastRound = 4;  // the value after the final
constexpr int32_t kEntrants = 16;
constexpr int32_t kLastPad = 7;
constexpr uint8_t kCpu = 255;
constexpr int32_t kHomeRunsField = 5;
constexpr int32_t kLastRegularTeam = 31;
constexpr int32_t kTargetStadium = 37, kPlainStadium = 33;

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

bool all_within(const uint8_t* bytes, int32_t n, int32_t low, int32_t high) {
    for (int32_t i = 0; i < n; ++i)
        if (!in_range(bytes[i], low, high)) return false;
    return true;
}

int32_t base_home_runs(int32_t team, int32_t slot) {
    BattingStats stats;
    TEAM_GetBattingStats(team, slot, &stats, 1);
    return STATS_GetBattingField(&stats, kHomeRunsField, 0);
}

// A negative id marks a roster slot to leave out. On team 36 the id must also lie in 791..807,
// both ends included, so other players on that roster do not reach the list.
bool listed(int32_t team, int32_t id) {
    if (id < 0) return false;
    return team != HRD_LEGENDS_TEAM || in_range(id, HRD_FIRST_LEGEND, HRD_LAST_LEGEND);
}

// The participant entry a side's batter goes into: its own, else the first free one.
int32_t free_entry(int32_t side) {
    if (!HRD_setup.inUse[side]) return side;
    for (int32_t p = 0; p < HRD_MAX_PARTICIPANTS; ++p)
        if (!HRD_setup.inUse[p]) return p;
    return -1;
}

}  // namespace

// The clearing has to come first, and it zeroes the unused bytes as well, so fresh records are
// equal byte for byte. The fields set afterwards are those where zero would already mean
// something: 0 is a valid controller number and a possible score.
void HRD_ResetSetup() {
    std::memset(&HRD_setup, 0, sizeof HRD_setup);
    HRD_state = 0;
    HRD_setup.length = 3;
    HRD_setup.pads[0] = HRD_setup.pads[1] = kCpu;
    for (int32_t& score : HRD_setup.scores) score = -1;
}

// `record` must hold sizeof(ContestSetup) bytes, 172; null gives 0. Copying into a local first
// means the bytes need no alignment. The byte fields are unsigned, so count, kind, round and
// pairing need just an upper bound.
int HRD_CheckRecord(const uint8_t* record) {
    if (record == nullptr) return 0;
    ContestSetup r;
    std::memcpy(&r, record, sizeof r);
    if (r.count > HRD_MAX_PARTICIPANTS || !all_within(r.inUse, 2, 0, 1)) return 0;
    if (!all_within(r.teams, 2, 0, kLastTeam) || !all_within(r.displayTeams, 2, 0, kLastTeam)) return 0;
    if (!all_within(r.slots, 2, 0, kRoster - 1)) return 0;
    // A controller is 0..7 or 255, so 8..254 is refused; one range test could not express that
    // gap.
    for (uint8_t pad : r.pads)
        if (pad != kCpu && pad > kLastPad) return 0;
    if (r.kind > kLastKind || r.round > kLastRound) return 0;
    if (!all_within(r.entrantTeams, kEntrants, 0, kLastTeam)) return 0;
    if (!all_within(r.entrantDisplayTeams, kEntrants, 0, kLastTeam)) return 0;
    if (!all_within(r.entrantSlots, kEntrants, 0, kRoster - 1)) return 0;
    // Seeds are numbered 1..16; 0 is an entrant not yet seeded.
    if (!all_within(r.entrantSeeds, kEntrants, 0, kEntrants)) return 0;
    // The bracket picks winners by comparing scores and indexes its rounds by the round.
    if (!all_within(r.userEntrants, kEntrants, 0, 1)) return 0;
    for (int32_t score : r.scores)
        if (score < -1) return 0;
    return r.pairing < kEntrants ? 1 : 0;
}

// `order` starts as 0, 1, 2 and so on and is sorted along with the keys, so order[i] then tells
// where the i-th batter stood in `found`. With 12, 40 and 25 home runs in slots 0, 1 and 2 it
// becomes 1, 2, 0, and the list's slots follow. Skipped roster slots leave no gaps, and keys[i]
// belongs to list entry i on return.
int32_t HRD_BuildTeamPlayerList(HrdPlayerList* list, int32_t team, int32_t keys[HRD_LIST_SIZE]) {
    HrdPlayerList found{};
    int32_t order[HRD_LIST_SIZE];
    for (int32_t slot = 0; slot < kRoster; ++slot) {
        if (!listed(team, PLAYER_GetIdAt(team, slot))) continue;
        const int32_t n = found.count++;
        found.teams[n] = team;
        found.slots[n] = slot;
        keys[n] = base_home_runs(team, slot);
        order[n] = n;
    }
    SORT_keyvalue(found.count, keys, order);
    list->count = found.count;
    for (int32_t i = 0; i < found.count; ++i) {
        list->teams[i] = found.teams[order[i]];
        list->slots[i] = found.slots[order[i]];
    }
    return list->count;
}

// The division rounds down and the floor of 1 is applied afterwards, so the shares need not add up
// to 100. Counts 10, 20, 15 give 22, 44, 33, which is 99; counts 1, 0, 199 give 1, 1, 99, which is
// 101.
void HRD_FieldShares(const int32_t counts[3], int32_t shares[3]) {
    const int32_t total = counts[0] + counts[1] + counts[2];
    for (int32_t i = 0; i < 3; ++i) {
        if (total <= 0) {
            shares[i] = 33;
            continue;
        }
        const int32_t share = counts[i] * 100 / total;
        shares[i] = share < 1 ? 1 : share;
    }
}

void HRD_StoreFieldShares(int32_t participant, int32_t team, int32_t slot) {
    if (participant < 0 || participant >= HRD_MAX_PARTICIPANTS) return;
    BattingStats stats;
    TEAM_GetBattingStats(team, slot, &stats, 1);
    int32_t counts[3], shares[3];
    PCARD_HitZoneCounts(&stats, 0, 0, &counts[0], &counts[1], &counts[2], nullptr, 1);
    HRD_FieldShares(counts, shares);
    HRD_setup.leftShares[participant] = static_cast<uint8_t>(shares[0]);
    HRD_setup.centreShares[participant] = static_cast<uint8_t>(shares[1]);
    HRD_setup.rightShares[participant] = static_cast<uint8_t>(shares[2]);
}

// The entry used may differ from `side`: a second batter for side 0 lands in entry 1 if that is
// free. The controller goes back to the CPU here, so a controller has to be chosen after the
// batter is entered.
int HRD_AddParticipant(const HrdPlayerList* list, int32_t index, int32_t side) {
    // The record holds two participants; a third would write into the fields behind them.
    if (side < 0 || side >= HRD_MAX_PARTICIPANTS || HRD_setup.count >= HRD_MAX_PARTICIPANTS) return 0;
    if (list == nullptr || index < 0 || index >= list->count) return 0;
    const int32_t p = free_entry(side);
    // Reached when both inUse flags are set although count still shows room.
    if (p < 0) return 0;
    const int32_t team = list->teams[index], slot = list->slots[index];
    HRD_setup.teams[p] = static_cast<uint8_t>(team);
    HRD_setup.displayTeams[p] = static_cast<uint8_t>(team);
    HRD_setup.slots[p] = static_cast<uint8_t>(slot);
    HRD_setup.pads[p] = kCpu;
    HRD_setup.inUse[p] = 1;
    HRD_StoreFieldShares(p, team, slot);
    ++HRD_setup.count;
    return 1;
}

// Clears the flag and lowers the count; team, slot and shares stay in the record until the next
// batter overwrites them. Removing an entry that is not in use changes nothing, so count is not
// lowered twice.
void HRD_RemoveParticipant(int32_t side) {
    if (side < 0 || side >= HRD_MAX_PARTICIPANTS || !HRD_setup.inUse[side]) return;
    HRD_setup.inUse[side] = 0;
    if (HRD_setup.count > 0) --HRD_setup.count;
}

// Teams form a ring in which 36 sits between 31 and 0: forward gives 31, 36, 0 and backward 0, 36,
// 31. A step of 0 moves back, like -1.
int32_t HRD_StepTeam(int32_t team, int32_t step) {
    if (step > 0) {
        if (team == HRD_LEGENDS_TEAM) return 0;
        return team >= kLastRegularTeam ? HRD_LEGENDS_TEAM : team + 1;
    }
    if (team == HRD_LEGENDS_TEAM) return kLastRegularTeam;
    return team <= 0 ? HRD_LEGENDS_TEAM : team - 1;
}

void HRD_SetContestStadium(int32_t variantBit) {
    FE_SetMatchStadium(variantBit ? kTargetStadium : kPlainStadium);
}

void HRD_FreePhoto(HrdPhoto* photo) {
    if (photo->block != nullptr) MEM_free(photo->block);
    *photo = {nullptr, nullptr};
}

// Bad arguments return 0 with *shape untouched, while a load that fails for good sets it to null.
// The old photo in the entry is freed before the first try, so it is gone even if the load fails.
// The loop ends because each failed pass empties one more entry until none is left.
int HRD_LoadPhotoCached(HrdPhoto* cache, SHAPE** shape, int32_t team, int32_t slot, int32_t index,
                        int32_t size, int32_t large) {
    if (cache == nullptr || size <= 0 || index < 0 || index >= size) return 0;
    HRD_FreePhoto(&cache[index]);
    for (;;) {
        int hasPhoto = 0;
        HrdPhoto& entry = cache[index];
        if (FE_LoadPlayerPhotoAt(&entry.block, &entry.shape, &hasPhoto, team, slot, large) == 0) {
            if (shape != nullptr) *shape = entry.shape;
            return 1;
        }
        entry = {nullptr, nullptr};
        // Make room: the first cached photo from half the cache ahead on goes.
        int32_t victim = -1;
        // With size 8 and index 2 the search runs 6, 7, 0, 1, 2, 3, 4, 5. Entry 2 was just
        // cleared, so it is passed over.
        for (int32_t k = 0; k < size && victim < 0; ++k) {
            const int32_t at = (index + size / 2 + k) % size;
            if (cache[at].block != nullptr) victim = at;
        }
        if (victim < 0) {
            if (shape != nullptr) *shape = nullptr;
            return 0;
        }
        HRD_FreePhoto(&cache[victim]);
    }
}
