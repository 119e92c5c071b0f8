#include "game/frontend/fedraw.h"

#include "game/frontend/felayout.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/textpc.h"

namespace {

bool meets_clip(const FeElement* e) {
    const WINDOW* w = WINDOW_current();
    if (w == nullptr) return false;
    return e->x < w->clipx1 && e->x + e->width > w->clipx0 && e->y < w->clipy1 && e->y + e->height > w->clipy0;
}

uint32_t pixel(uint32_t argb) { return PIXEL_8888to565(argb, false); }

void draw_shape(const FeElement* e) {
    if (e->shape == nullptr) return;
    if ((e->flags & FEFLAG_ALPHAPICTURE) != 0) {
        SHAPE_drawblend(e->shape, e->x, e->y);
    } else {
        SHAPE_draw(e->shape, e->x, e->y);
    }
}

void draw_box(const FeElement* e) {
    if ((e->flags & FEFLAG_FILLED) != 0) GRAPH_fillrect(e->x, e->y, e->width, e->height, pixel(e->colour));
    if ((e->flags & FEFLAG_BORDERED) != 0)
        GRAPH_drawbox(e->x, e->y, e->x + e->width - 1, e->y + e->height - 1, pixel(e->borderColour));
}

uint32_t text_colour(const FeElement* e) {
    if (e->type == FETYPE_TB && e->state >= 1 && e->state <= 3) return e->stateColour[e->state];
    return e->type == FETYPE_TB ? e->stateColour[0] : e->colour;
}

// Text in the font the runtime has current; fonts and wrapping are the widgets' own.
void draw_text(const FeElement* e) {
    if (e->text == nullptr || e->text[0] == '\0') return;
    TEXT_setcolours16(pixel(text_colour(e)), 0);
    TEXT_drawat(e->text, e->x + e->textX, e->y + e->textY);
}

void draw_element(FeElement* e) {
    if (e->onDraw != nullptr) {
        e->onDraw(e);
        return;
    }
    switch (e->type) {
    case FETYPE_SH:
    case FETYPE_SL: draw_shape(e); break;
    case FETYPE_RT: draw_box(e); break;
    case FETYPE_TB:
    case FETYPE_TX: draw_text(e); break;
    default: break;
    }
}

bool adds_area(const FeElement* e) {
    switch (e->type) {
    case FETYPE_SH:
    case FETYPE_SL: return e->shapeSlot >= 0;
    case FETYPE_OV:
    case FETYPE_GR:
    case FETYPE_HS:
    case FETYPE_VS:
    case FETYPE_BU:
    case FETYPE_TB:
    case FETYPE_RT:
    case FETYPE_TX:
    case FETYPE_DG: return true;
    default: return false;
    }
}

}  // namespace

void FE_DrawPass() {
    const int32_t n = FELAYOUT_VisibleCount();
    for (int32_t i = 0; i < n; ++i) {
        FeElement* e = FELAYOUT_VisibleElement(i);
        if (e == nullptr || (e->flags & (FEFLAG_DIRTY | FEFLAG_VISIBLE)) != FEFLAG_VISIBLE || !meets_clip(e)) continue;
        draw_element(e);
    }
}

void FE_InvalidateAll() {
    const int32_t n = FELAYOUT_VisibleCount();
    for (int32_t i = 0; i < n; ++i)
        if (FeElement* e = FELAYOUT_VisibleElement(i)) e->flags |= FEFLAG_DIRTY;
}

void FE_InvalidateDirtyAreas() {
    const int32_t n = FELAYOUT_VisibleCount();
    for (int32_t i = 0; i < n; ++i) {
        FeElement* e = FELAYOUT_VisibleElement(i);
        if (e == nullptr || (e->flags & FEFLAG_DIRTY) == 0) continue;
        if (adds_area(e)) FEELEM_InvalidateArea(e);
        e->flags &= ~FEFLAG_DIRTY;
    }
}
