#pragma once
// Player figures and level of detail: the frame's figures culled, sorted far to near,
// given a render model from a fixed pool by their projected distance, posed, lit and
// entered in the draw list; the bat's placement, the ball's depth and a player's body
// scales when he enters the match.
#include <cstdint>

#include "game/render/modelmesh.h"

struct PlayerActor;

constexpr int32_t SCENE_MODELCLASSES = 4;
constexpr int32_t SCENE_MODELSLOTS = 74;
constexpr int32_t SCENE_FIGURES = 24;
constexpr int32_t SCENE_FACEREPAINT = 0x200000;

struct ModelClass {
    int32_t slots, vertices, colours;
};
extern const ModelClass SCENE_ModelClasses[SCENE_MODELCLASSES];

// The pool, valid from SCENE_AllocPlayerModels to SCENE_FreePlayerModels; null outside.
RenderModel* SCENE_ModelSlot(int32_t index);
int32_t SCENE_ModelSlotUsed(int32_t index);
void SCENE_AllocPlayerModels();
void SCENE_FreePlayerModels();
void SCENE_ReleaseModels();  // marks every slot free

struct FigureEntry {
    int32_t number;  // 0..19 players, 20..23 umpires
    int32_t nearFlag;
    FigureAnim* figure;
    const int32_t* position;  // the owner's field position
    float metric;
    float depth;
    float box[8][3];
    int32_t visible;
};

// The level a metric gets from the detail distances (0..3).
int32_t SCENE_LevelOf(int32_t metric);
// The figure's projected distance metric for a camera depth.
float SCENE_DistanceMetric(const ViewRecord* view, float depth);

void SCENE_DrawPlayers(ViewRecord* view);
void SCENE_SortFigures(FigureEntry* entries, int32_t count, int32_t pass, const ViewRecord* view);
RenderModel* SCENE_PlayerModel(PlayerActor* player, int32_t metric);
RenderModel* SCENE_UmpireModel(int32_t metric, int32_t homePlate);
// Builds a level's part list for a player; the count of parts written (at most 11).
int32_t SCENE_PlayerPartList(const PlayerActor* player, int32_t level, int32_t* out);
int32_t SCENE_UmpirePartList(int32_t homePlate, int32_t level, int32_t* out);
int32_t SCENE_AddJerseyParts(const PlayerActor* player, int32_t count, int32_t* list, int32_t level);
RenderModel* SCENE_AssembleModel(const int32_t* parts, int32_t count, const PlayerActor* player,
                                 int32_t homePlate, int32_t level);
void SCENE_PlaceBat(const ViewRecord* view, FigureAnim* holder, const RenderModel* model);
int32_t SCENE_BallDepth(const ViewRecord* view);
void MODEL_SetupPlayer(int32_t side, int32_t slot);
void SCENE_MarkAllFacesForRepaint();
