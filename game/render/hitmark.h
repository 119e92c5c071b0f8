#pragma once
// The home-run contest's mark where the ball last struck a marked stadium surface: a ring or
// an arrow laid on the surface, hidden when a wall or quad stands between it and the camera.
#include <cstdint>

struct ViewRecord;
struct StadiumContact;

// The mark kind of a contact's surface row: 1 ring, 2 arrow, anything else none.
int32_t SCENE_HitMarkKind(const StadiumContact& hit);
void SCENE_DrawContestHitMark(const StadiumContact& hit, const ViewRecord* view);
void SCENE_DrawHitRing(const ViewRecord* view, const StadiumContact& hit, float radius, uint32_t centre,
                       uint32_t rim);
void SCENE_DrawHitArrow(const ViewRecord* view, const StadiumContact& hit, float length, float width,
                        uint32_t colour);
