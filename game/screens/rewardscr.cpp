/*
 * Keeps two lists of reward ids, those earned and those switched on for one side's team, and
 * changes them on clicks. REWARDSCR_BuildLists has to run first: it sets the side and team and
 * allocates both lists, which the page reads through REWARDSCR_state. A click on an unselected row
 * selects it, and a click on the selected one switches that reward on or off, in the list and in
 * the team's reward state together.
 */
#include "game/screens/rewardscr.h"

#include "game/league/reward.h"
#include "game/league/roster.h"
#include "tolm/cmn/mem.h"

RewardScreenState REWARDSCR_state;

namespace {

constexpr int32_t kSoundChange = 1006;
constexpr int32_t kStadiumRewards = 3;

RewardScreenState& st() { return REWARDSCR_state; }

bool stadium_reward(int32_t id) {
    return id >= REWARDSCR_FIRST_STADIUM_REWARD && id < REWARDSCR_FIRST_STADIUM_REWARD + kStadiumRewards;
}

void alloc_list(RewardList& list, const char* name, int32_t length) {
    list.length = length;
    list.count = 0;
    list.selected = list.top = 0;
    // A block of at least one entry, so that an empty list is still a list.
    const int32_t entries = length > 0 ? length : 1;
    list.ids = static_cast<int32_t*>(MEM_alloc(name, entries * 4, 0));
    for (int32_t k = 0; k < entries; ++k) list.ids[k] = -1;
}

// Resetting the list to null and zero means a repeated call, or the first build's call on the
// zeroed global, frees nothing.
void free_list(RewardList& list) {
    if (list.ids) MEM_free(list.ids);
    list = RewardList{};
}

int32_t find(const RewardList& list, int32_t id) {
    for (int32_t k = 0; k < list.count; ++k)
        if (list.ids[k] == id) return k;
    return -1;
}

// Switches the active entry off for the team and closes the gap.
void deactivate(int32_t entry) {
    RewardList& a = st().active;
    const int32_t id = a.ids[entry];
    REWARD_ToggleForTeam(id, st().team);
    if (stadium_reward(id)) FE_SetMatchStadium(TEAM_GetHomeStadium(FE_GetSideTeam(0)));
    // With length 4, removing entry 0 from 4, 9, 12, -1 leaves 9, 12, -1, -1, and the count drops
    // from 3 to 2.
    for (int32_t k = entry; k + 1 < a.length; ++k) a.ids[k] = a.ids[k + 1];
    a.ids[a.length - 1] = -1;
    --a.count;
}

void activate(int32_t id) {
    RewardList& a = st().active;
    if (find(a, id) >= 0 || a.count >= a.length) return;
    a.ids[a.count++] = id;
    REWARD_ActivateForTeam(id, st().team);
    // The rewards this one excludes go off; the first exclusion entry names the reward itself.
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t e = 0; e < a.count; ++e) {
            if (a.ids[e] == id || REWARD_ExclusionDiffers(id, k, a.ids[e])) continue;
            deactivate(e);
            // Deactivating shifts the later entries down, so the scan stops here; each k removes
            // at most one entry.
            break;
        }
    }
    // This follows the exclusions because dropping another stadium reward puts the home stadium
    // back, which would undo the choice made here. Id 28 gives n = 1 and stadium 31.
    if (stadium_reward(id)) {
        const int32_t n = id - REWARDSCR_FIRST_STADIUM_REWARD;
        REWARD_UnlockBonusStadium(n);
        FE_SetMatchStadium(REWARDSCR_FIRST_BONUS_STADIUM + n);
    }
}

}  // namespace

void REWARDSCR_FreeLists() {
    free_list(st().available);
    free_list(st().active);
}

void REWARDSCR_BuildLists(int32_t side) {
    REWARDSCR_FreeLists();
    st().side = side;
    st().team = FE_GetSideTeam(side);
    // The earned rewards are counted first because that number sizes both blocks.
    int32_t earned = 0;
    for (int32_t id = 0; id < REWARD_COUNT; ++id)
        if (REWARD_IsEarned(id)) ++earned;
    alloc_list(st().available, "availablerewards", earned);
    alloc_list(st().active, "activerewards", earned);
    for (int32_t id = 0; id < REWARD_COUNT; ++id) {
        RewardList& av = st().available;
        if (REWARD_IsEarned(id)) av.ids[av.count++] = id;
        // The active list is as long as the available one: it never holds more.
        RewardList& ac = st().active;
        if (REWARD_IsActiveForTeam(id, st().team) && ac.count < ac.length) ac.ids[ac.count++] = id;
    }
}

void REWARDSCR_FlipSide() { REWARDSCR_BuildLists(1 - st().side); }

int32_t REWARDSCR_ClickAvailable(int32_t row) {
    RewardList& av = st().available;
    if (row < 0 || row >= av.count) return 0;
    // Row 0 is already selected after a build, so a single click there goes straight on to
    // activate its reward.
    if (row != av.selected) {
        av.selected = row;
        return kSoundChange;
    }
    activate(av.ids[row]);
    return kSoundChange;
}

int32_t REWARDSCR_ClickActive(int32_t row) {
    RewardList& a = st().active;
    if (row < 0 || row >= a.length) return 0;
    if (row != a.selected) {
        a.selected = row;
        return 0;
    }
    // An empty row below length can be selected, but a second click on it does nothing.
    if (row >= a.count) return 0;
    deactivate(row);
    if (a.selected > 0) --a.selected;
    if (a.top > 0) --a.top;
    return kSoundChange;
}

void REWARDSCR_Scrolled(RewardList* list, int32_t value) {
    list->selected = value;
    if (value < list->top) list->top = value;
    // The window holds eleven rows: with top 0, value 12 moves top to 2 and shows the selection on
    // the last row.
    if (value > list->top + REWARDSCR_ROWS - 1) list->top = value - (REWARDSCR_ROWS - 1);
}
