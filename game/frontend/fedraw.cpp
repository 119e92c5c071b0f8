/*
 * Draws the visible layout elements and turns changed ones into areas to redraw. An element is
 * marked dirty, FE_InvalidateDirtyAreas adds its area and clears the mark, and FE_DrawPass then
 * draws it if it meets the clip rectangle. Drawing goes to the element's own callback when it has
 * one, otherwise to a routine chosen by its type. Positions and clipping refer to the current
 * window, so one must be set before drawing.
 */
#include "game/frontend/fedraw.h"

#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fetext.h"
#include "game/screens/faceedit.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/scale.h"
#include "tolm/pc/textpc.h"

namespace {

constexpr int32_t kOpaque = 256;

uint32_t pixel(uint32_t argb) { return GRAPH_pixelfromargb(argb); }

int32_t alignment(const FeElement* e) { return static_cast<int32_t>(e->flags >> FEFLAG_ALIGNSHIFT & 3); }
int32_t wraps(const FeElement* e) { return (e->flags & FEFLAG_WRAP) != 0 ? 1 : 0; }

// The signed 4-bit gap between wrapped lines.
int32_t line_gap(const FeElement* e) {
    // Values 8 to 15 stand for negative gaps: 15 becomes -1 and 8 becomes -8, while 7 stays 7.
    const int32_t g = static_cast<int32_t>(e->flags >> FEFLAG_LINEGAPSHIFT & 15);
    return g >= 8 ? g - 16 : g;
}

uint32_t text_colour(const FeElement* e) {
    if (e->type != FETYPE_TB) return e->colour;
    // States outside 1 to 3 fall back to entry 0, which also keeps the index within those four
    // entries.
    return e->state >= 1 && e->state <= 3 ? e->stateColour[e->state] : e->stateColour[0];
}

void draw_text(const FeElement* e) {
    FEELEM_UseElementFont(e);
    FE_SetTextColours(text_colour(e), 0);
    if (e->text == nullptr) return;
    FE_DrawTextBlock(e->text, e->x + e->textX, e->y + e->textY, e->width, e->height, alignment(e), wraps(e),
                     line_gap(e));
}

void draw_element(FeElement* e) {
    if (e->onDraw != nullptr) {
        e->onDraw(e);
        return;
    }
    switch (e->type) {
    case FETYPE_SH:
    case FETYPE_SL: FEELEM_DrawShape(e); break;
    case FETYPE_RT: FEELEM_DrawBox(e); break;
    case FETYPE_TB:
    case FETYPE_TX: draw_text(e); break;
    case FETYPE_DG: FEELEM_DrawGrid(e); break;
    default: break;
    }
}

// Lists more types than draw_element has routines for, so changes to those still cause a redraw of
// what lies in their area. A picture element without a shape slot adds nothing.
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

void outline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (width <= 0 || height <= 0) return;
    // The box takes its last pixel, not its size: x 5 with width 10 runs from 5 to 14.
    GRAPH_drawbox(x, y, x + width - 1, y + height - 1, colour);
}

bool face_editor_element(const FeElement* e) {
    return SCREEN_runner.currentScreen == SCREEN_FACEEDIT && e == FACEEDIT_FaceElement();
}

}  // namespace

void FE_FillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb, int32_t alpha) {
    if (alpha >= kOpaque) {
        GRAPH_fillrect(x, y, width, height, pixel(argb));
    } else if (alpha > 0) {
        GRAPH_fillrectargb(x, y, width, height, fadeargb(argb, alpha));
    }
}

void FE_SetTextColours(uint32_t argb, uint32_t background) {
    TEXT_setcolours16(pixel(argb), pixel(background));
}

int32_t FEELEM_IsOnScreen(const FeElement* e) {
    const WINDOW* w = WINDOW_current();
    if (e == nullptr || w == nullptr) return 0;
    // Edges that only touch do not count: an element starting at clipx1 or ending at clipx0 is off
    // the screen.
    return e->x < w->clipx1 && e->x + e->width > w->clipx0 && e->y < w->clipy1 &&
           e->y + e->height > w->clipy0;
}

void FEELEM_DrawShape(FeElement* e) {
    if (e == nullptr) return;
    const SHAPE* s = e->shape;
    // Tested ahead of the slot check below, so the editor's face is drawn even when the element
    // has no shape slot or picture.
    if (face_editor_element(e)) {
        // The editor's own picture, then its hotspots over it.
        if (s != nullptr) SHAPE_draw(s, e->x, e->y);
        FACEEDIT_DrawFaceElement();
        return;
    }
    if (e->shapeSlot < 0 || s == nullptr) return;
    // Centres the picture in the element: x 100, width 50 and a picture 20 wide give 115. A
    // picture 80 wide starts at 85 and sticks out on both sides.
    const int32_t x = e->x + (e->width >> 1) - (s->width >> 1);
    const int32_t y = e->y + (e->height >> 1) - (s->height >> 1);
    // Fading comes before the other modes, so a faded picture is centred at its own size even if
    // it is flagged as stretched.
    if (e->alpha < kOpaque) {
        SHAPE_drawalpha(s, x, y, e->alpha);
    } else if ((e->flags & FEFLAG_STRETCHED) != 0) {
        SHAPE_drawstretch(s, e->x, e->y, e->width, e->height);
    } else if ((e->flags & FEFLAG_ALPHAPICTURE) != 0) {
        SHAPE_drawblend(s, x, y);
    } else {
        SHAPE_draw(s, x, y);
    }
}

void FEELEM_DrawBox(const FeElement* e) {
    if (e == nullptr) return;
    if ((e->flags & FEFLAG_FILLED) != 0) FE_FillArea(e->x, e->y, e->width, e->height, e->colour, e->alpha);
    if ((e->flags & FEFLAG_BORDERED) == 0) return;
    const uint32_t colour = pixel(e->borderColour);
    outline(e->x, e->y, e->width, e->height, colour);
    // Thickens the border inwards by nesting outlines: rows shorten the box from top and bottom,
    // columns narrow it from the sides. Counts of 0 or 1 still leave the single outline above, and
    // outline drops boxes that have shrunk to nothing.
    for (int32_t i = 1; i < e->borderRows; ++i) outline(e->x, e->y + i, e->width, e->height - 2 * i, colour);
    for (int32_t i = 1; i < e->borderColumns; ++i)
        outline(e->x + i, e->y, e->width - 2 * i, e->height, colour);
}

void FE_DrawPass() {
    const int32_t n = FELAYOUT_VisibleCount();
    for (int32_t i = 0; i < n; ++i) {
        FeElement* e = FELAYOUT_VisibleElement(i);
        // The masked test passes only for elements that are visible and not dirty; a dirty one
        // waits until its area has been added and its mark cleared.
        if (e == nullptr || (e->flags & (FEFLAG_DIRTY | FEFLAG_VISIBLE)) != FEFLAG_VISIBLE ||
            !FEELEM_IsOnScreen(e))
            continue;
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
        // Cleared for types without an area as well, or FE_DrawPass would go on skipping them.
        e->flags &= ~FEFLAG_DIRTY;
    }
}
