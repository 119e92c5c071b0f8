// The ball's record in the model draw list and its mesh.
#include "game/render/balldraw.h"

#include <cstring>

#include "game/match/matchstate.h"
#include "game/render/clip.h"
#include "game/render/modelmesh.h"
#include "game/render/uniform.h"
#include "game/render/vecmat.h"
#include "game/shell/apprand.h"

int32_t SCENE_BallKey = 0;
float SCENE_BallTransform[12] = {};
int32_t SCENE_BallHidden = 0;

namespace {

float spin[3] = {};
int32_t wobble[3] = {};
int32_t trailCount = 0;
int32_t trailIndex = 5;

}  // namespace

int SCENE_BallShown() { return SCENE_BallHidden == 0; }

void SCENE_InsertBall() { MODEL_InsertDraw({DRAW_BALL, SCENE_BallKey, nullptr, nullptr}); }

void SCENE_InsertLooseBat() {
    PlayerActor* owner = MATCH_Actor(MATCH_state, static_cast<uint32_t>(MATCH_state.bat.owner) + 1);
    MODEL_InsertDraw({DRAW_LOOSEBAT, MODEL_Bat.key, owner != nullptr ? &owner->figure : nullptr, nullptr});
}

void SCENE_ResetBallTrail() {
    trailCount = 0;
    trailIndex = 5;
}

int32_t SCENE_BallTrailCount() { return trailCount; }

namespace {
int32_t trailHidden = 0;
}  // namespace

void SCENE_HideBallTrail() { trailHidden = 1; }
void SCENE_ShowBallTrail() { trailHidden = 0; }
int SCENE_BallTrailHidden() { return trailHidden; }

void SCENE_OrientBall() {
    for (int k = 0; k < 3; ++k) spin[k] += static_cast<float>(MATCH_state.ball.spin[k]) * 5e-05f;
    if (!SCENE_BallShown()) return;
    if (spin[0] == 0.0f && spin[1] == 0.0f && spin[2] == 0.0f) {
        for (int32_t& w : wobble) w += APP_Rand() % 3 - 1;
        MODEL_BuildRotation(SCENE_BallTransform, wobble[0], wobble[1], wobble[2], 0);
    } else {
        MODEL_BuildRotation(SCENE_BallTransform, static_cast<int32_t>(spin[0]), static_cast<int32_t>(spin[1]),
                            static_cast<int32_t>(spin[2]), 0);
    }
    for (int k = 0; k < 3; ++k) SCENE_BallTransform[9 + k] = static_cast<float>(MATCH_state.ball.pos[k] * 4);
    MODEL_ScaleMatrixColumns(SCENE_BallTransform, 0.25f, 0.25f, 0.25f);
}

void SCENE_DrawBall(const float* transform, const ViewRecord* view, uint32_t colour) {
    const PartTexture* entry = UNIFORM_PartTexture(UNIFORM_PT_BALL);
    CLIP_DrawMesh(ANIM_GetModel(MODEL_BALL), transform, view, entry != nullptr ? entry->texture : nullptr, colour,
                  UNIFORM_PT_BALL, 1);
}
