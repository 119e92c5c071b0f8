/*
 * Fills BALL_Ground, the constants that the bounce, roll and drag steps read, for the stadium of
 * the current match. BALL_GroundRow builds a row from the tables, BALL_InitWind adjusts it for the
 * lighting and BALL_SetGround stores it. BALL_InitWind reads the stadium and the lighting code, so
 * both must be set before it runs.
 */
#include "game/match/ballground.h"

#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/matchstate.h"

// Until a match starts every ball plays on the first stadium's ground.
int32_t BALL_Ground[6] = {32768, 58982, 64880, 0, 194, 203};

namespace {

constexpr int32_t kStadiums = 38;

// Words 0..2 (bounce and roll) of the ordinary grounds, the firm ones, and the two odd parks.
constexpr int32_t kSoft[3] = {32768, 58982, 64880};
constexpr int32_t kFirm[3] = {39321, 62259, 65208};
constexpr int32_t kLively[3] = {49152, 64225, 65470};
constexpr int32_t kDead[3] = {24903, 48431, 64225};

// Drag per tick and under dark lighting, by stadium.
constexpr int32_t kDrag[kStadiums][2] = {
    {194, 203}, {189, 203}, {203, 203}, {203, 203}, {203, 203}, {189, 198}, {189, 198}, {203, 203},
    {180, 180}, {203, 203}, {189, 198}, {203, 203}, {203, 203}, {203, 203}, {180, 194}, {163, 176},
    {198, 203}, {189, 198}, {203, 203}, {189, 198}, {203, 203}, {203, 203}, {189, 198}, {203, 203},
    {203, 203}, {189, 198}, {198, 203}, {203, 203}, {203, 203}, {203, 203}, {2, 2},     {203, 203},
    {189, 198}, {163, 176}, {189, 198}, {189, 198}, {189, 198}, {163, 176}};

const int32_t* bounceWords(int32_t stadium) {
    switch (stadium) {
    case 8:
    case 12:
    case 13:
    case 20:
    case 21:
    case 23:
    case 27:
    case 29: return kFirm;
    case 30: return kLively;
    case 31: return kDead;
    default: return kSoft;
    }
}

// 0.4 for stadium 30 and 0.2 for 34. The 0 of the others makes BALL_Integrate skip the impact
// sound.
int32_t impactWord(int32_t stadium) { return stadium == 30 ? 26214 : stadium == 34 ? 13107 : 0; }

}  // namespace

void BALL_GroundRow(int32_t stadium, int32_t row[6]) {
    const int32_t s = stadium >= 0 && stadium < kStadiums ? stadium : 0;
    const int32_t* k = bounceWords(s);
    for (int i = 0; i < 3; ++i) row[i] = k[i];
    row[BALL_GROUND_IMPACT] = impactWord(s);
    row[BALL_GROUND_DRAG] = kDrag[s][0];
    row[BALL_GROUND_DARK_DRAG] = kDrag[s][1];
}

void BALL_SetGround(const int32_t row[6]) {
    for (int i = 0; i < 6; ++i) BALL_Ground[i] = row[i];
}

// Sets drag and bounce, not wind. Under lighting codes 0, 1 and 6 the dark value replaces the drag
// word, so stadium 0 plays with 203 instead of 194.
void BALL_InitWind() {
    int32_t row[6];
    BALL_GroundRow(MATCH_state.stadium, row);
    const uint8_t lighting = SETTINGS_block.lightingCode;
    if (lighting == 0 || lighting == 1 || lighting == 6) row[BALL_GROUND_DRAG] = row[BALL_GROUND_DARK_DRAG];
    BALL_SetGround(row);
}
