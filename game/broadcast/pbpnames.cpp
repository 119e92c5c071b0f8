// The name routines, the score and the count.
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phraseclips.h"
#include "game/broadcast/phrasegroup.h"
#include "game/broadcast/phrases.h"

namespace {

// Ids 0 to 824 have a name clip each, 825 to 849 are spoken by first name, and anything above
// falls back to the fielding position.
constexpr int32_t LAST_BUILT_IN = 824;
constexpr int32_t LAST_CREATED = 849;
constexpr int32_t POSITIONS = 10;
constexpr int32_t SECOND_CLIP_PLAYER = 383;

// The fielding position through a position list; a player without one says nothing.
void sayPosition(int32_t list, int32_t id) {
    const int32_t p = PBP_PlayerPosition(id);
    if (p >= 0 && p < POSITIONS) PBP_Clip(list + p);
}

// The first-name clip from the block of the name's table; -1 when the player has none.
int32_t firstNameClip(int32_t id, int32_t firstA, int32_t firstB) {
    const int32_t index = PBP_CreatedFirstNameIndex(id);
    if (index < 0) return -1;
    // firstB comes in already lowered by PBP_FIRST_NAMES_A, so the first index of table B lands on
    // the first clip of its own block.
    return index < PBP_FIRST_NAMES_A ? firstA + index : firstB + index;
}

}  // namespace

int32_t PBP_QueuePlayerName(int16_t id, int16_t form, int16_t mode) {
    if (form == 0) form = static_cast<int16_t>(1 + PBP_Coin());
    // Mode 0 is drawn anew, and only a drawn 0 gives the position instead of the name. Callers
    // that pass 1 get the name whenever there is a clip for it.
    if (mode == 0) mode = static_cast<int16_t>(PBP_Uniform(5));
    if (form != 1 && form != 2) return 0;
    const int32_t positions = form == 1 ? pbpclip::POSITIONS_FORM_1 : pbpclip::POSITIONS_FORM_2;
    if (id < 0) return 0;
    if (mode == 0 || id > LAST_CREATED) {
        sayPosition(positions, id);
        return 0;
    }
    if (id <= LAST_BUILT_IN) {
        if (id == SECOND_CLIP_PLAYER && PBP_Coin())
            PBP_Clip(form == 1 ? pbpclip::PLAYER_383_FORM_1 : pbpclip::PLAYER_383_FORM_2);
        else
            PBP_Clip((form == 1 ? pbpclip::NAME_FORM_1 : pbpclip::NAME_FORM_2) + id);
        return 0;
    }
    const int32_t clip =
        form == 1 ? firstNameClip(id, pbpclip::FORM1_FIRST_A, pbpclip::FORM1_FIRST_B - PBP_FIRST_NAMES_A)
                  : firstNameClip(id, pbpclip::FORM2_FIRST_A, pbpclip::FORM2_FIRST_B - PBP_FIRST_NAMES_A);
    if (clip < 0)
        sayPosition(positions, id);
    else
        PBP_Clip(clip);
    return 0;
}

int32_t PBP_QueuePlayerTag(int16_t id, int16_t mode) {
    if (mode == 0) mode = static_cast<int16_t>(PBP_Uniform(3));
    if (id < 0) return 0;
    if (mode == 0 || id > LAST_CREATED) {
        sayPosition(pbpclip::POSITIONS_TAG, id);
        return 0;
    }
    if (id <= LAST_BUILT_IN) {
        // Nicknames are numbered from 1 so that 0 can mean none, hence the - 1 below.
        const int32_t nickname = PBP_PickNickname(id);
        if (nickname > 0 && PBP_Uniform(3) == 0)
            PBP_Clip(pbpclip::NICKNAME + nickname - 1);
        else
            PBP_Clip(pbpclip::SURNAME + id);
        return 0;
    }
    const int32_t clip = firstNameClip(id, pbpclip::TAG_FIRST_A, pbpclip::TAG_FIRST_B - PBP_FIRST_NAMES_A);
    if (clip < 0)
        sayPosition(pbpclip::POSITIONS_TAG, id);
    else
        PBP_Clip(clip);
    return 0;
}

int32_t PBP_QueuePlayerTagNamed(int16_t id) { return PBP_QueuePlayerTag(id, 1); }

int32_t PBP_QueuePlayerNameAlt(int16_t id) {
    PBP_Clip(id >= 1 && id <= 799 ? pbpclip::NAME_ALT + id : pbpclip::NAME_ALT_NONE);
    return 0;
}

int32_t PBP_QueueScore(int16_t a, int16_t b) {
    // The result tells only whether the gate let the call through: it is 1 even for a score
    // without a clip, such as 12 to 3 or 4 to 0.
    if (!PBP_Gate(1, 10)) return 0;
    const int32_t hi = a > b ? a : b;
    const int32_t lo = a > b ? b : a;
    PBP_QueueSpacer();
    if (hi == lo) {
        // Ties of 0 to 10 have their own clip, and anything higher shares offset 11.
        PBP_Clip(pbpclip::TIED + (hi > 10 ? 11 : hi < 0 ? 0 : hi));
        PBP_QueueSpacer();
    } else if (hi <= 10 && lo >= 1) {
        // Pairs are stored by losing score, then by winning score up to 10. 2-1 gives i = 9 and 45
        // - 45 - 1 + 2 - 1 = 0, 3-2 gives 9, and 10-9 gives 44, the last of 45.
        const int32_t i = 10 - lo;
        PBP_Clip(pbpclip::SCORE_PAIRS + 45 - i * (i + 1) / 2 - lo + hi - 1);
    }
    return 1;
}

// Only 3-1, 3-0, 0-2 and 3-2 have clips; the full count picks entry 3 or 4 by coin.
int32_t PBP_QueueCount(int16_t balls, int16_t strikes, int16_t) {
    int32_t entry = -1;
    if (balls == 3 && strikes == 1)
        entry = 0;
    else if (balls == 3 && strikes == 0)
        entry = 1;
    else if (balls == 0 && strikes == 2)
        entry = 2;
    else if (balls == 3 && strikes == 2)
        entry = 3 + PBP_Coin();
    if (entry >= 0) PBP_Clip(pbpclip::COUNT_LIST + entry);
    return 0;
}
