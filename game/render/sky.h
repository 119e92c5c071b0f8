#pragma once
// The screen-space sky laid down before the stadium: a gradient from the zenith colour to the
// horizon colour that follows the camera's pitch, flat bands above and below it and the
// stadium's backdrop behind the field; black for covered stadiums on the one board that
// needs it cleared.
#include <cstdint>

struct ViewRecord;

struct SkyState {
    float horizon[3];  // red, green, blue 0..255
    float zenith[3];
    int32_t covered;
    int32_t firstFrameDone;  // 0 right after set-up: that frame has no sky
};
extern SkyState SCENE_Sky;

constexpr int32_t SKY_LIGHTINGCODES = 6;
// Per lighting code: horizon blue, green, red, 255, zenith blue, green, red, 255.
extern const uint8_t SCENE_SkyColours[SKY_LIGHTINGCODES][8];

// lighting 0..5; cover 0..3 (the stadium's cover code).
void SCENE_SetupSky(int32_t lighting, int32_t cover);
void SCENE_DrawSky(const ViewRecord* view);
// The screen row of a 16-bit pitch angle for the live camera.
int32_t SCENE_SkyRow(int32_t angle);
