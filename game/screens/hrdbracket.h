#pragma once
// The home-run tournament's bracket, kept in the contest set-up record: the entrants of each
// round, their seeds, the pairings' scores and the winners that go on.
#include <cstdint>

enum : int32_t {
    HRD_ENTRANTS = 16,
    HRD_FINAL_ROUND = 3,
    HRD_AFTER_FINAL = 4,
};

// Entrants in the current round (12 or 16 in the first, then 8, 4, 2) and their pairings.
int32_t HRD_RoundEntrants();
int32_t HRD_RoundPairs();
// 0 for the first round's byes of the twelve-entrant tournament.
int HRD_PairPlayable(int32_t pair);
int HRD_PairPlayed(int32_t pair);
// The entrant of the pair that goes on: the first only when his score is greater.
int32_t HRD_PairWinner(int32_t pair);
// The first round from the defaults when the bracket is new, else the next round from the
// winners of this one; the round's scores cleared and its pairs ordered.
void HRD_SetupRound();
void HRD_SeedRound(int32_t previousRound);
int HRD_RoundComplete();
// Each default entrant's team as the league holds him now (the league reset calls this).
void HRD_ResolveDefaultEntrants();
// An entrant into participant 0 or 1 of the set-up record, with his field shares.
void HRD_EntrantToParticipant(int32_t participant, int32_t entrant);
// Plays the pairing out from the ratings until a winner is found and stores both scores.
void HRD_SimulatePair(int32_t pair);
void HRD_SimulateAllPairs();
