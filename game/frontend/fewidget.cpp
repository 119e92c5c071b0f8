#include "game/frontend/fewidget.h"

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"

namespace {

constexpr int32_t kLongestText = 78;
int32_t textMaxLength = 39;

}  // namespace

void FEELEM_SetShapeFrame(FeElement* element, int32_t n) {
    if (element == nullptr || n < 0 || n >= element->count) return;
    element->state = static_cast<int16_t>(n);
    element->shape = FE_ShapeSlotPicture(element->shapeSlot, n);
    element->flags |= FEFLAG_DIRTY;
}

void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n) { FEELEM_SetShapeFrame(element, n); }
void FE_SetShapeFrame(int32_t slot, int32_t n) { FEELEM_SetShapeFrame(FE_GetElement(slot), n); }
void FE_SetShapeFrameByName(const char* name, int32_t n) { FEELEM_SetShapeFrameByName(FELAYOUT_Root(), name, n); }

void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n) {
    FEELEM_SetShapeFrame(FELAYOUT_FindByName(start, name), n);
}

void FE_SetTextMaxLength(int32_t n) { textMaxLength = n > kLongestText ? kLongestText : n; }
int32_t FE_GetTextMaxLength() { return textMaxLength; }
