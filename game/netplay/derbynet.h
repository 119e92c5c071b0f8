#pragma once
// The start of a head-to-head home-run derby between two machines: the contest record both
// fill from the agreed set-up, the stadium of the contest kind, and the start itself.
#include <cstdint>

struct ContestSetup;

constexpr int32_t DERBYNET_KINDPLAIN = 4, DERBYNET_KINDTARGET = 6;
constexpr int32_t DERBYNET_PLAINSTADIUM = 33, DERBYNET_TARGETSTADIUM = 34;

// The contest record from the set-up: two participants, the kind (6 when the set-up's
// contest mode is 6, else 4) with the target bit for 6, the innings option + 1 as the turn's
// length; participant 1 is the host's batter, participant 0 the joiner's, each present with
// its controller when its side has a pad.
void DERBYNET_FillContest(ContestSetup* record);
// The set-up's stadium and the match stadium of a kind: 34 for 6, 33 otherwise.
void DERBYNET_SetStadiumForKind(int32_t kind);
// As the pre-game screen's start, with the contest prepared from the record and the derby's
// side exchange (no files). 0 when the game failed by the end of the set-up exchange.
int DERBYNET_StartMatch();

// ---- Screen 14 ----
// The element names in slot order (199; the two sides' groups repeat their members' names),
// null past the last.
const char* DERBYNET_SlotName(int32_t slot);
int32_t DERBYNET_Screen();
// While locked (a return visit after a derby) the batter choice does not change.
void DERBYNET_SetBatterLocked(int locked);
int DERBYNET_IsBatterLocked();
// Text 1080 or 1312 in "ZHTTEXT", the record's kind and, unless coming back from the stadium
// screen, the stadium of the set-up's contest mode.
void DERBYNET_ApplyContestKind();
