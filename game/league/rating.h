#pragma once
// Player ratings 0..100: an attribute rating blended with a statistics rating (the base
// statistics before a season, the season's own from its fifteenth day on).
#include <cstdint>

int32_t PLAYER_GetOverallRating(int32_t team, int32_t slot);
// Without the stored rating.
int32_t PLAYER_ComputeOverallRating(int32_t team, int32_t slot);
// Teams 0..29 and 38..40: each filled slot's stored rating, computed afresh when `fresh`.
void LEAGUE_RecomputeRatings(int32_t fresh);

int32_t PLAYER_RateBattingStats(int32_t team, int32_t slot);
int32_t PLAYER_RatePitchingStats(int32_t team, int32_t slot);
int32_t PLAYER_RateBatterAttributes(int32_t team, int32_t slot);
int32_t PLAYER_RatePitcherAttributes(int32_t team, int32_t slot);

// The sub-ratings, each from 50 down in steps of 5. g is the games a rating expects (26 for
// base statistics), n the innings per game; `scaled` asks for the small-sample rules (base
// statistics or the season flow).
struct RATING_Batting {
    int32_t atBats, hits, homeRuns, speed /* triples + stolen bases */, runsBattedIn, strikeouts;
};
struct RATING_Pitching {
    int32_t outs, walks, hits, hitBatsmen, strikeouts, wins, saves;
};
int32_t RATING_HomeRuns(int32_t homeRuns, int32_t g, int32_t n);
int32_t RATING_Average(int32_t atBats, int32_t hits, int32_t g, int32_t n, int scaled);
int32_t RATING_Speed(int32_t speed, int32_t g, int32_t n);
int32_t RATING_RunsBattedIn(int32_t runs, int32_t g, int32_t n);
int32_t RATING_Eye(int32_t atBats, int32_t strikeouts, int32_t g, int32_t n);
int32_t RATING_BattingFrom(const RATING_Batting& b, int32_t g, int32_t n, int scaled);
int32_t RATING_Baserunners(int32_t innings, int32_t walksAndHits);
int32_t RATING_Control(int32_t innings, int32_t walksAndHitBatsmen);
int32_t RATING_Strikeouts(int32_t innings, int32_t strikeouts);
int32_t RATING_Wins(int32_t wins, int32_t g);
int32_t RATING_Saves(int32_t saves, int32_t g);
int32_t RATING_Outs(int32_t outs, int32_t g);
int32_t RATING_PitchingFrom(const RATING_Pitching& p, int32_t g, int32_t n, int scaled);
