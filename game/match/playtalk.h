#pragma once
// The game flow's own lines at the end of a pitch and of a play: the score line and the
// outs line, each said at the priority the flow gives it.
#include <cstdint>

// The score of both sides at the given priority.
void PLAY_SayScoreLine(int32_t priority);
// After a called pitch whose outcome the commentary was told: a non-zero outcome from the
// second inning on adds the score line.
void PLAY_SayPitchScore(int32_t outcome);
// At the end of a batted-ball play that left fewer than three outs: the outs line with the
// occupied bases, then, from the second inning on while the score-line flag is set, the score.
void PLAY_SayPlayEndLines();
// The end of a half-inning (state 24). Game not over: after the visitors' half the end-of-top
// line; after the home half, in a close late game the late-innings or inning-break line, else
// the inning recap. Game over: the final score line with the final-score class and, outside
// the play-offs, the end-of-half line.
void PLAY_SayEndOfHalf();
// A base stolen outside a pickoff (base 2..4 reached). A steal of home that puts the home team
// one run ahead from the last scheduled inning on is the one-run-game line; the booth has no
// plain stolen-base line yet, so any other steal says nothing.
void PLAY_SayStolenBase(int32_t base);
