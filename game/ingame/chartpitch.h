#pragma once
// The pitch chart: every decided pitch logged per batting team with where it crossed the
// plate, and the full-screen chart a pad opens while it holds the chart control.
#include <cstdint>

#include "game/ingame/chartoverlay.h"

constexpr int32_t CHART_LOG_RING = 256;  // keeps the latest 255 pitches

struct PendingPitch {
    int32_t x;     // across the plate, field units
    int32_t y;     // height
    uint8_t type;  // 0..7
    uint8_t flag;
    uint8_t pending;
    uint8_t recorded;
    uint8_t spare;
};

// One team's log: locations as byte pairs beside bit-packed rings of the other fields.
struct PitchChartLog {
    uint8_t location[CHART_LOG_RING][2];
    uint8_t slots[CHART_LOG_RING / 4];    // 2 bits an entry
    uint8_t strikes[CHART_LOG_RING / 8];  // 1 bit an entry
    uint8_t inZone[CHART_LOG_RING / 8];
    uint8_t head, tail;  // oldest entry, next free entry
};

extern PendingPitch CHART_PendingPitch;
extern PitchChartLog CHART_PitchLogs[2];
extern ChartOverlay CHART_PitchChart;

void CHART_ClearPendingPitch();
void CHART_SetPendingPitch(int32_t x, int32_t y, uint8_t type, uint8_t flag, int force);
void CHART_RecordPitch(int strike);
void CHART_ClearPitchLog(int32_t team);
// The chart's 0..255 coordinates of a crossing: the zone's edges map to 128 -+ 78.75.
void CHART_PitchCoordinates(int32_t x, int32_t y, uint8_t* cx, uint8_t* cy);

int32_t CHART_PitchCount(int32_t team);
// False and the field of entry n (0 the oldest), or true when n is past the newest.
bool CHART_ReadPitchLocation(int32_t team, int32_t n, uint8_t out[2]);
bool CHART_ReadPitchSlot(int32_t team, int32_t n, uint8_t* out);
bool CHART_ReadPitchStrike(int32_t team, int32_t n, uint8_t* out);
bool CHART_ReadPitchInZone(int32_t team, int32_t n, uint8_t* out);
bool CHART_IsNewestPitch(int32_t team, int32_t n);

// The colour of the pitch in list position slot; a slot past the list takes the first.
uint32_t CHART_PitchColour(int32_t slot);
// Segments of the energy bar, 0..20.
int32_t CHART_EnergySegments(int32_t energy, int32_t staminaRating);
// Whether the newest marker is drawn at this blink count (1..3 of 0..8).
bool CHART_BlinkShows(uint8_t count);

void CHART_UpdatePitchChartToggle();
void CHART_DrawPitchChartFrame();
void CHART_DrawPitchChart();
