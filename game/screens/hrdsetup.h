#pragma once
// The home-run contest set-up record that the contest screens fill, the match set-up reads
// and a tournament save carries whole, and the routines of the contest set-up screen that
// work on it and on the two sides' batter lists.
#include <cstddef>
#include <cstdint>

#include "tolm/cmn/loadshp.h"

// 43 words; stored in a tournament save, so laid out byte for byte.
struct ContestSetup {
    uint8_t count;     // participants, 0..2
    uint8_t length;    // outs (or pitches) a turn
    uint8_t options;   // bit 1 the target variant, bit 2 only outs end a turn
    uint8_t teams[2];  // participant 0 left (visitors), 1 right (home)
    uint8_t displayTeams[2];
    uint8_t slots[2];
    uint8_t pads[2];  // 255: the CPU
    uint8_t inUse[2];
    uint8_t leftShares[2];  // percent of each participant's batted balls
    uint8_t centreShares[2];
    uint8_t rightShares[2];
    uint8_t kind;  // 3 free, 2 legends, 0 and 1 the tournaments of 12 and 16
    uint8_t round;
    uint8_t entrantTeams[16];
    uint8_t entrantDisplayTeams[16];
    uint8_t entrantSlots[16];
    uint8_t entrantSeeds[16];
    uint8_t unused85[3];
    int32_t scores[16];  // -1: not played
    uint8_t userEntrants[16];
    uint8_t changed;
    uint8_t pairing;  // first entrant of the pairing being played
    uint8_t unused170[2];
};
static_assert(sizeof(ContestSetup) == 172);
static_assert(offsetof(ContestSetup, kind) == 19 && offsetof(ContestSetup, round) == 20);
static_assert(offsetof(ContestSetup, entrantTeams) == 21 && offsetof(ContestSetup, scores) == 88);
static_assert(offsetof(ContestSetup, userEntrants) == 152 && offsetof(ContestSetup, changed) == 168);

extern ContestSetup HRD_setup;
// The contest state the main menu chose: 4, 5 or 6 (the contest, the tournament, the free
// contest).
extern uint8_t HRD_state;

enum : int32_t {
    HRD_MAX_PARTICIPANTS = 2,
    HRD_LIST_SIZE = 75,
    HRD_LEGENDS_TEAM = 36,
    HRD_FIRST_LEGEND = 791,
    HRD_LAST_LEGEND = 807,
};

// The empty set-up: three outs a turn, nobody entered, both sides on the CPU, no pairing
// played.
void HRD_ResetSetup();

// A record read from outside (a save) that every screen can work on: counts, flags, teams,
// slots, controllers, kind, round, seeds, scores, user flags and pairing within their
// ranges. 1 when it is.
int HRD_CheckRecord(const uint8_t* record);

// One side's batter list: team and roster slot, with the home-run counts as keys.
struct HrdPlayerList {
    int32_t count;
    int32_t teams[HRD_LIST_SIZE];
    int32_t slots[HRD_LIST_SIZE];
};

// The team's roster (team 36: only its special players) sorted by base home runs, most
// first. Returns the count.
int32_t HRD_BuildTeamPlayerList(HrdPlayerList* list, int32_t team, int32_t keys[HRD_LIST_SIZE]);
// Left, centre and right shares of a batter's counts: percent, at least 1 each, 33 each when
// he has no batted balls.
void HRD_FieldShares(const int32_t counts[3], int32_t shares[3]);
// The participant's left, centre and right shares from the batter's base statistics.
void HRD_StoreFieldShares(int32_t participant, int32_t team, int32_t slot);
// Enters the batter at `index` of the list as the side's participant (the first free entry
// when the side's is taken). 0 when the record is full or the index is out of the list.
int HRD_AddParticipant(const HrdPlayerList* list, int32_t index, int32_t side);
void HRD_RemoveParticipant(int32_t side);

// The team after (step 1) or before (-1) this one among 0..31 and 36.
int32_t HRD_StepTeam(int32_t team, int32_t step);
// Stadium 37 for the target variant, 33 otherwise.
void HRD_SetContestStadium(int32_t variantBit);

// A photo cache of `size` entries: loads the player's photo into entry `index`, freeing
// cached photos from entry index + size / 2 on (wrapping) while the load fails. 1 loaded.
struct HrdPhoto {
    void* block;
    SHAPE* shape;
};
int HRD_LoadPhotoCached(HrdPhoto* cache, SHAPE** shape, int32_t team, int32_t slot, int32_t index,
                        int32_t size, int32_t large);
void HRD_FreePhoto(HrdPhoto* photo);
