#pragma once
// The pitch power meter that a human pitcher fills while his delivery runs toward the
// release, with its rising tone, and the wind indicator.
#include <cstdint>

enum : int8_t { HUD_METER_IDLE, HUD_METER_START, HUD_METER_FILLING, HUD_METER_SHOWING };
enum : uint8_t { HUD_METER_DONE, HUD_METER_RISING, HUD_METER_OVER };

constexpr int32_t HUD_METER_SEGMENTS = 10;
constexpr int32_t HUD_METER_SHOWN = 90;
constexpr int32_t HUD_METER_NO_RELEASE = 70;
constexpr int8_t HUD_METER_CHANGED = 110;
constexpr int32_t HUD_METER_TONE = 107;
constexpr int32_t HUD_METER_FAIL_TONE = 108;
constexpr uint32_t HUD_METER_UNLIT = 0x7F00236B;
constexpr uint32_t HUD_METER_RED = 0xFFFF0000;

struct HudPitchMeter {
    int8_t phase;
    int8_t percent;
    int8_t power;
    uint8_t visible;
    uint8_t result;
    uint8_t mousePitching;
    int8_t powerMode;
    uint8_t overInPowerMode;
    int16_t countdown;
    int32_t releaseFrame;
    int32_t animation;
    uint32_t pitcher;  // actor handle
    int32_t tone;      // -1 while no tone plays
    int32_t tonePitch;
};
extern HudPitchMeter HUD_Meter;

// The pitching duel starts the meter for a delivery.
void HUD_StartPitchMeter(int32_t powerMode);
void HUD_ResetPitchMeter();
int HUD_PitchingSideHuman();
// The power the pitch takes: the meter's while it is in use, else 100.
int32_t HUD_PitchMeterPower();
int HUD_PitchButtonReleased();
// The rising tone's pitch factor for a percent, 5000..15000.
int32_t HUD_MeterTonePitch(int32_t percent);
// A segment's colour as the meter now stands.
uint32_t HUD_MeterSegmentColour(int32_t segment);

void HUD_DrawWind();
int32_t HUD_WindMph(int32_t speed);
// Steps of the trailing triangles' cycle.
int32_t HUD_WindArrowPeriod(int32_t mph);
