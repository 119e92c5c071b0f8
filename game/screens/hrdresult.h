#pragma once
// After a home-run contest: screen 26 with the two participants' results, a rematch and the
// way on, and screen 27 with the contest's top-ten list, which is written to "topten.bin".
#include <cstdint>

// One participant's contest tallies as the results rank them.
struct HrdTally {
    char name[32];
    int32_t homeRuns, longest, streak, total;
    int32_t points, targets;
};

// True when a ranks above b: home runs, longest, streak, total distance (or points, targets,
// home runs in the target variant), then the name in byte order.
bool HRD_RanksAbove(const HrdTally& a, const HrdTally& b, bool target);
// Total distance a home run: the total itself with fewer than two.
int32_t HRD_AverageDistance(int32_t total, int32_t homeRuns);
// The participant's tallies from the match's contest block, named from the set-up record.
HrdTally HRD_ReadTally(int32_t participant);
// The first inning the nine-column box shows for this many innings played (1-based).
int32_t HRD_FirstBoxInning(int32_t played);
// The contest's tallies into the top-ten lists, and a tournament pairing's scores into the
// bracket (the mode step after a contest match).
void HRD_RecordContest();

int32_t HRD_ResultsScreen();
void HRD_InningBox();
int32_t HRD_TopTenScreen();
// Both lists, 940 bytes, into "topten.bin" in the data folder, creating it or making it
// writable first. 1 when written.
int HRD_SaveTopTen();

// The element names in slot order, ended by a null name; both forms bind the same table and
// each layout holds the names its form shows.
const char* HRD_ResultsSlotName(int32_t slot);
const char* HRD_TopTenSlotName(int32_t slot);
