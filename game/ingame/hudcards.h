#pragma once
// The player bar every card is built from, the position texts and the two words the match
// flow keeps for the cards: the card phase and the pitcher-line flag.
#include <cstdint>

struct PlayerActor;

constexpr int32_t HUD_POSITION_TEXT = 4;

// The common player bar; the height it used.
int32_t HUD_DrawPlayerLine(const char* text, const PlayerActor* actor, int32_t x, int32_t y, int32_t width,
                           int32_t withBody, int32_t pictureSide);
char* HUD_PositionText(char* buffer, int32_t side, int32_t row);
int32_t HUD_Jersey(const PlayerActor* actor);

// -1 at a new batter, one more at each pitch's set-up (the contest's pitches too).
void HUD_ResetCardPhase();
void HUD_AdvanceCardPhase();
int8_t HUD_GetCardPhase();
// Set at a half-inning's start, a new batter and after substitutions; cleared at the pitch.
void HUD_SetPitcherLineFlag(int32_t on);
int HUD_PitcherLineFlag();

// The 33-character sample that sizes the pitcher's line, the meter and the pitch menu.
const char* HUD_PitcherLineSample();

void HUD_DrawBattingHints();
void HUD_DrawPitchingHints();
// The hint lines by controller device type, with the HUD font's button glyphs.
const char* HUD_BattingHintText(int32_t deviceType);
void HUD_PitchingHintLines(int32_t deviceType, char first[64], char second[64]);
