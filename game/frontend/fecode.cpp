// The two typed codes: one unlocks every legend, bonus stadium and extra team, the other
// locks them again. Both are compared letter by letter with one shared counter.
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/fewidget.h"
#include "game/league/reward.h"
#include "game/league/settings.h"

const char FE_UNLOCKCODE[] = "unlockeverylegendandstadia";
const char FE_LOCKCODE[] = "lockthemallaway";
static_assert(sizeof FE_UNLOCKCODE - 1 == 26 && sizeof FE_LOCKCODE - 1 == 15);

namespace {

constexpr int32_t kSoundSpecial = 1014;
constexpr uint32_t kEveryRewardButOne = 0xFFEFFFFF;
constexpr int32_t kLegends = 25, kBonusStadiums = 8, kFirstExtraTeam = 32, kLastExtraTeam = 37;

struct CodeState {
    uint8_t count;
    uint8_t locking;
};
CodeState code = {0, 0};

void set_unlocks(bool on) {
    SFX_Command(kSoundSpecial);
    SETTINGS_Get()->rewardsEarned = on ? kEveryRewardButOne : 0;
    for (int32_t n = 0; n < kLegends; ++n) on ? REWARD_UnlockLegend(n) : REWARD_LockLegend(n);
    for (int32_t n = 0; n < kBonusStadiums; ++n)
        on ? REWARD_UnlockBonusStadium(n) : REWARD_LockBonusStadium(n);
    for (int32_t t = kFirstExtraTeam; t <= kLastExtraTeam; ++t)
        on ? REWARD_UnlockTeam(t) : REWARD_LockTeam(t);
}

bool letter_at(const char* text, size_t length, uint32_t key) {
    return code.count < length && static_cast<uint8_t>(text[code.count]) == key;
}

// Steps 1 and 2 of a key; false when the key belongs to neither code at the counter.
bool count_key(uint32_t key) {
    if (code.locking == 0 && letter_at(FE_UNLOCKCODE, sizeof FE_UNLOCKCODE - 1, key)) {
        if (++code.count == sizeof FE_UNLOCKCODE - 1) {
            set_unlocks(true);
            code.count = 0;
        }
        return true;
    }
    if (letter_at(FE_LOCKCODE, sizeof FE_LOCKCODE - 1, key)) {
        code.locking = 1;
        if (++code.count == sizeof FE_LOCKCODE - 1) {
            set_unlocks(false);
            code = {0, 0};
        }
        return true;
    }
    return false;
}

}  // namespace

void FE_CheckCheatCode(uint32_t key) {
    if (key == 0 || key > 255) return;
    if (count_key(key)) return;
    // A wrong letter restarts both codes, and may itself begin one of them.
    code = {0, 0};
    count_key(key);
}
