#pragma once
// The spinning star under every fielder a controller steers: red while the ball will come
// within his reach, yellow otherwise, with a filled blue centre under the ball holder.
#include <cstdint>

struct ViewRecord;

constexpr int32_t STAR_POINTS = 21;
constexpr int32_t STAR_OUTLINE = 20;  // triangles between the outer and the inner star
constexpr uint32_t STAR_REACHCOLOUR = 0xC0F11F1Fu;
constexpr uint32_t STAR_COLOUR = 0xC0C0C000u;
constexpr uint32_t STAR_HOLDERCOLOUR = 0xC02020F0u;

// The template's points (x, y, z) and the outline's corner indices.
const float* SCENE_StarTemplate();
const int16_t* SCENE_StarOutline();
// Spin counters (ticks) of the eight controllers.
extern int32_t SCENE_StarSpin[8];
void SCENE_DrawControlStars(const ViewRecord* view);
