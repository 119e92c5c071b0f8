#pragma once
// Animated stadium quads: scrolling and swinging surfaces, quads that flip or swing when
// the ball hits them, quads that flash after a home run and the scoreboard digits.
#include <cstdint>

struct StadiumPolygon;

struct PolyEffect {
    StadiumPolygon* poly;
    float rate, span, offset, limit;
    uint16_t active;
    float base[4];
};

struct PolyEffectList {
    int32_t count;
    PolyEffect* entries;
};

// Three lists stepped together: the first (flip), then u, then v.
struct PolyEffectSet {
    PolyEffectList lists[3];
};

struct Blinker {
    StadiumPolygon* poly;
    int32_t countdown;
};

struct DigitSlot {
    StadiumPolygon* poly;
    uint8_t digit;
    float scale;
};

constexpr int POLYFX_SLOTS = 11;

struct PolyEffects {
    PolyEffectSet scrolls;  // swing (empty), u scroll, v scroll
    PolyEffectSet hits;     // flip, u swing, v swing
    int32_t blinkerCount;
    Blinker* blinkers;
    int32_t blinkTime;
    uint8_t shown[6];
    DigitSlot slots[POLYFX_SLOTS];
    int32_t restartTimer;
};

// The frame's duration in sixtieths of a second and the game ticks of the last frame.
extern float POLYFX_FrameFactor;
extern int32_t POLYFX_FrameTicks;
// Runs, hits and errors per side the scoreboard shows (the match fills them).
extern int32_t POLYFX_Counters[6];

PolyEffects* STADIUM_BuildPolyEffects();
void STADIUM_FreePolyEffects(PolyEffects* effects);
void STADIUM_GetPolyCoords(float out[4], const StadiumPolygon* poly, int which);
void POLYFX_Animate(PolyEffects* effects);
void POLYFX_StepScrolls(PolyEffectSet* set, int restart);
void POLYFX_StepBlinkers(PolyEffects* effects);
void POLYFX_UpdateScoreboard(PolyEffects* effects);
void POLYFX_ShowDigit(DigitSlot* slot);
void POLYFX_AddToCoords(float coords[4], float value);
