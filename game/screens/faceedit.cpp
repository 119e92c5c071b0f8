#include "game/screens/faceedit.h"

#include "game/frontend/fescreen.h"

namespace {
constexpr int32_t kFaceSlot = 5;
}

FeElement* FACEEDIT_FaceElement() { return FE_GetElement(kFaceSlot); }

// The hotspots come with the face fitting; until a face is being fitted there are none.
void FACEEDIT_DrawFaceElement() {}
