// The HUD's rectangles, frames, boxes, title bars, pictures and dirty marks.
#include <cstdlib>

#include "game/ingame/huddraw.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/uniform.h"
#include "game/shell/vmode.h"
#include "tolm/pc/textpc.h"

namespace {

constexpr int32_t kHomeLogo = 36;
constexpr int32_t kAwayLogo = 140;
// The gradient ramps its blue over the columns past the first fifth.
constexpr int32_t kGradientSpan = 5600;

int32_t sx(float units) { return HUD_ScaleX(units); }
int32_t sy(float units) { return HUD_ScaleY(units); }

void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    HUD_FillRect(x, y, w, h, HUD_ApplyTranslucency(colour));
}

// Gives the part only when both its texture and its shape are there. The size functions turn null
// into 0 and HUD_DrawShape into drawing nothing, so a part not loaded does no harm to the layout
// code.
const PartTexture* textured(int32_t n) {
    const PartTexture* e = UNIFORM_PartTexture(n);
    return e != nullptr && e->texture != nullptr && e->shape != nullptr ? e : nullptr;
}

// The corners are texture coordinates, so the picture may be just a piece of its texture: a span
// of 0 to 0.5 on a shape 64 wide gives 32 pixels. Fractions are cut off.
int32_t natural_width(const PartTexture* e) {
    return static_cast<int32_t>((e->corners[2] - e->corners[0]) * static_cast<float>(e->shape->width));
}
int32_t natural_height(const PartTexture* e) {
    return static_cast<int32_t>((e->corners[7] - e->corners[1]) * static_cast<float>(e->shape->height));
}

// When several flags are set for one text, green wins over gold and gold over blue.
uint32_t bar_colour(uint32_t flags, uint32_t green, uint32_t gold, uint32_t blue) {
    if (flags & green) return HUD_GREEN;
    if (flags & gold) return HUD_GOLD;
    if (flags & blue) return HUD_LIGHT_BLUE;
    return HUD_WHITE;
}

// A null text is skipped, which lets a title bar leave out any of its three parts.
void bar_text(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t alignment) {
    if (text == nullptr) return;
    HUD_SetTextColour(HUD_ApplyTranslucency(colour));
    HUD_DrawTextAligned(text, x, y, alignment);
}

// Equals the thickness of the top edge in HUD_DrawFrame, its black line plus its grey one, so text
// starts just under the frame. The two must change together.
int32_t text_top_inset() { return sx(2.0f) + sy(3.0f); }

}  // namespace

void HUD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    DRAW2D_FillRect(x, y, w, h, colour);
}

void HUD_FillRectMarked(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (RenderClass == RENDERCLASS_NONE)
        GRAPH_fillrectargb(x, y, w, h, colour);
    else
        DRAW2D_FillRect(x, y, w, h, colour);
    HUD_MarkDirtyRect(x, y, w, h);
}

// Two nested outlines, black outside and grey inside, drawn within the rectangle. Every piece goes
// through the current translucency, so a caller wanting a solid frame must switch that off first.
void HUD_DrawFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t withTop) {
    const int32_t t = sx(2.0f), g = sy(3.0f);
    if (withTop) {
        fill(x, y, w, t, HUD_BLACK);
        fill(x + t, y + t, w - 2 * t, g, HUD_FRAME_GREY);
    }
    fill(x, y + h - t, w, t, HUD_BLACK);
    fill(x + t, y + h - t - g, w - 2 * t, g, HUD_FRAME_GREY);
    // Without a top edge the sides start at y itself and meet whatever is drawn above. With h 100
    // and t 2 they are 98 high, against 96 when the top line is there.
    const int32_t top = withTop ? y + t : y, side = y + h - t - top;
    fill(x, top, t, side, HUD_BLACK);
    fill(x + w - t, top, t, side, HUD_BLACK);
    fill(x + t, top, t, side, HUD_FRAME_GREY);
    fill(x + w - 2 * t, top, t, side, HUD_FRAME_GREY);
}

// Translucency is off when this returns, whatever it was before, so a caller that needs it
// afterwards has to set it again.
void HUD_DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t translucent) {
    HUD_SetTranslucent(translucent);
    fill(x, y, w, h, HUD_BLACK);
    HUD_SetTranslucent(0);
    HUD_DrawFrame(x, y, w, h, 1);
    HUD_MarkDirtyRect(x - 1, y - 1, w + 2, h + 2);
}

void HUD_DrawBoxUnlessHidden(int32_t x, int32_t y, int32_t w, int32_t h) { HUD_DrawBox(x, y, w, h, 1); }

void HUD_DrawTextBox(int32_t x, int32_t y, const char* text, int32_t anchor, int32_t alignment,
                     int32_t minimumWidth, int32_t highlight) {
    const float xs = HUD_Metrics.xScale;
    const int32_t m = sx(8.0f), tw = HUD_TextWidth(text);
    // With m 8 and xs 1, a text 100 wide gives a box of 100 + 16 + 14 = 130, and the text starts
    // 15 in from the left.
    int32_t w = static_cast<int32_t>(static_cast<float>(tw + 2 * m) + 14.0f * xs);
    if (minimumWidth > w) w = minimumWidth;
    // Without a minimum the box fits its text exactly, so there is no room to align in.
    if (minimumWidth == 0) alignment = 0;
    const int32_t h = HUD_BarHeight();
    // Anchor 1 makes x the box's right edge and 2 its centre; other values make it the left edge.
    const int32_t left = anchor == 1 ? x - w : anchor == 2 ? x - w / 2 : x;
    int32_t tx = left + m + static_cast<int32_t>(7.0f * xs);
    if (alignment == 1)
        tx = left + w - m - tw - static_cast<int32_t>(7.0f * xs);
    else if (alignment == 2)
        tx = left + w / 2 - tw / 2;
    // The text colour has to be worked out here, while translucency is on, because HUD_DrawBox
    // switches it off before the text is drawn.
    HUD_SetTranslucent(1);
    HUD_SetTextColour(HUD_ApplyTranslucency(highlight ? HUD_GOLD : HUD_WHITE));
    HUD_DrawBox(left, y, w, h, 1);
    HUD_DrawTextIfEnabled(text, tx, y + text_top_inset());
    HUD_SetTranslucent(0);
}

// A black first fifth, then a ramp to blue. Neighbouring columns of equal blue are gathered into
// one run and drawn with a single fill. The zero-width test also guards the division below.
void HUD_DrawGradient(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w == 0 || h == 0) return;
    HUD_MarkDirtyRect(x, y, w, h);
    fill(x, y, w / 5, h, HUD_BLACK);
    // The step is in eighths of a blue level and shrinks as the bar widens, so the ramp ends at
    // about the same blue: 200 wide gives step 7 over 161 columns, 1127 / 8 = 140, and 100 wide
    // gives 14 over 81 columns, 141.
    const int32_t step = kGradientSpan / (4 * w);
    int32_t accumulator = 0, runStart = x + w / 5 - 1, runBlue = -1;
    auto flush = [&](int32_t end) {
        // A runBlue of -1 means no run has begun, so the first column's flush draws nothing.
        if (runBlue < 0 || end <= runStart) return;
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(runBlue > 255 ? 255 : runBlue);
        if (end - runStart == 1)
            DRAW2D_Line(runStart, y, runStart, y + h - 1, HUD_ApplyTranslucency(colour));
        else
            fill(runStart, y, end - runStart, h, colour);
    };
    for (int32_t c = x + w / 5 - 1; c <= x + w - 1; ++c) {
        accumulator += step;
        const int32_t blue = accumulator / 8;
        if (blue == runBlue) continue;
        flush(c);
        runStart = c;
        runBlue = blue;
    }
    // The loop draws a run when the next one starts, so the last run has to be drawn here.
    flush(x + w);
}

int32_t HUD_DrawBarBackground(int32_t x, int32_t y, int32_t w, uint32_t flags) {
    if (flags & HUD_BAR_NO_BACKGROUND) return 0;
    const int32_t h = HUD_BarHeight();
    // The returned setting is put back at the end, so the bar does not disturb its caller. The
    // gradient and its frame follow the caller's setting, while the translucent bar always gets a
    // solid frame.
    const int32_t saved = HUD_SetTranslucent(-1);
    HUD_MarkDirtyRect(x, y, w, h);
    if (flags & HUD_BAR_TRANSLUCENT) {
        HUD_SetTranslucent(1);
        fill(x, y, w, h, HUD_BLACK);
        HUD_SetTranslucent(0);
    } else {
        HUD_DrawGradient(x, y, w, h);
    }
    HUD_DrawFrame(x, y, w, h, 1);
    HUD_SetTranslucent(saved);
    return 0;
}

void HUD_DrawTitleBar(const char* left, const char* centre, const char* right, int32_t x, int32_t y,
                      int32_t width, int32_t padding, uint32_t flags) {
    if (width == 0) width = HUD_TextWidth(left) + HUD_TextWidth(centre) + HUD_TextWidth(right);
    // The padding's size widens the background, and a negative sign also moves the text right by
    // three quarters of it. With x 10, width 200 and padding -40 the bar is 240 wide and the texts
    // are laid out from 40; the centre text is then at 140, or at 145 with the wide-text flag,
    // which adds 10 to the area.
    const int32_t pad = std::abs(padding);
    HUD_DrawBarBackground(x, y, width + pad, flags);
    const int32_t origin = padding < 0 ? x + 3 * pad / 4 : x;
    const int32_t area = flags & HUD_BAR_WIDE_TEXT ? width + pad / 4 : width;
    const int32_t ty = y + text_top_inset();
    bar_text(left, bar_colour(flags, HUD_BAR_LEFT_GREEN, HUD_BAR_LEFT_GOLD, HUD_BAR_LEFT_BLUE),
             origin + sx(8.0f), ty, 0);
    bar_text(centre, bar_colour(flags, HUD_BAR_CENTRE_GREEN, HUD_BAR_CENTRE_GOLD, HUD_BAR_CENTRE_BLUE),
             origin + area / 2, ty, 1);
    bar_text(right, bar_colour(flags, HUD_BAR_RIGHT_GREEN, HUD_BAR_RIGHT_GOLD, HUD_BAR_RIGHT_BLUE),
             origin + area - sx(8.0f), ty, 2);
}

int32_t HUD_ShapeNaturalWidth(int32_t n) {
    const PartTexture* e = textured(n);
    return e != nullptr ? natural_width(e) : 0;
}

int32_t HUD_ShapeNaturalHeight(int32_t n) {
    const PartTexture* e = textured(n);
    return e != nullptr ? natural_height(e) : 0;
}

int32_t HUD_ShapeWidth(int32_t n) {
    const PartTexture* e = textured(n);
    return e != nullptr ? sx(static_cast<float>(natural_width(e))) : 0;
}

int32_t HUD_ShapeHeight(int32_t n) {
    const PartTexture* e = textured(n);
    return e != nullptr ? sy(static_cast<float>(natural_height(e))) : 0;
}

void HUD_DrawShape(int32_t n, int32_t x, int32_t y) {
    const PartTexture* e = textured(n);
    if (e == nullptr) return;
    const int32_t w0 = natural_width(e), h0 = natural_height(e);
    const int32_t w = sx(static_cast<float>(w0)), h = sy(static_cast<float>(h0));
    // When scaling leaves the size unchanged the picture is drawn as it is, without the sized
    // call.
    if (w == w0 && h == h0)
        DRAW2D_SpriteFlush(n, x, y);
    else
        DRAW2D_SpriteSized(n, x, y, w, h);
}

// HUD_DrawShape does not mark what it draws, so the mark is made here with the same scaled size.
// Other callers of HUD_DrawShape must do their own marking.
void HUD_DrawPanelShape(int32_t away, int32_t x, int32_t y) {
    const int32_t n = away ? kAwayLogo : kHomeLogo;
    HUD_DrawShape(n, x, y);
    HUD_MarkDirtyRect(x, y, HUD_ShapeWidth(n), HUD_ShapeHeight(n));
}

// These go through the same size functions as the mark in HUD_DrawPanelShape, so a layout built on
// them matches the area drawn, and they give 0 while the logo has no texture.
int32_t HUD_PanelShapeWidth(int32_t away) { return HUD_ShapeWidth(away ? kAwayLogo : kHomeLogo); }
int32_t HUD_PanelShapeHeight(int32_t away) { return HUD_ShapeHeight(away ? kAwayLogo : kHomeLogo); }

void HUD_MarkDirtyRect(int32_t x, int32_t y, int32_t w, int32_t h) { DIRTY_AddRect(x, y, w, h); }
void HUD_BeginDirtyRect() { DIRTY_NewRect(); }
void HUD_MarkDirtyPoint(int32_t x, int32_t y) { DIRTY_GrowRect(x, y); }
