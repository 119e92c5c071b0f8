#pragma once
// The clubs' facts the team panels show (the season team select and the draft order screens):
// one fixed record of zero-terminated texts a club, and the division names.
#include <cstddef>
#include <cstdint>

struct SEASONSCR_TeamFactsRecord {  // 46 bytes
    char founded[5];
    char bestRecord[10];  // wins-losses
    char bestYear[10];    // "(year)"
    char lastRecord[8];
    char titles[4];
    char pennants[4];
    char extra[5];  // not shown
};
static_assert(sizeof(SEASONSCR_TeamFactsRecord) == 46 &&
              offsetof(SEASONSCR_TeamFactsRecord, lastRecord) == 25);
static_assert(offsetof(SEASONSCR_TeamFactsRecord, titles) == 33 &&
              offsetof(SEASONSCR_TeamFactsRecord, extra) == 41);

// Club 0..29; null for others.
const SEASONSCR_TeamFactsRecord* SEASONSCR_TeamFacts(int32_t team);
// "AL West" .. "NL East"; "" outside 0..29.
const char* SEASONSCR_DivisionName(int32_t team);
