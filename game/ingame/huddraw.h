#pragma once
// The 2D primitives every panel over the match picture draws with: the HUD fonts in five
// size classes, aligned and shadowed texts, name fitting, boxes with their two-line frame,
// title bars, pictures from the texture-part table and the software mode's dirty marks.
// Layouts are designed for 640 x 480 and scaled by the metrics' x and y scales.
#include <cstdint>

struct FONT;

constexpr int32_t HUD_FONT_CLASSES = 5;
constexpr int32_t HUD_COLOUR_FONTS = 6;  // slots 1..6

// Colours the HUD names (ARGB).
constexpr uint32_t HUD_BLACK = 0xFF000000;
constexpr uint32_t HUD_WHITE = 0xFFFFFFFF;
constexpr uint32_t HUD_GOLD = 0xFFF9D81C;
constexpr uint32_t HUD_PALE_YELLOW = 0xFFFFFF50;
constexpr uint32_t HUD_GREEN = 0xFF00AA00;
constexpr uint32_t HUD_LIGHT_BLUE = 0xFF00B2EB;
constexpr uint32_t HUD_FRAME_GREY = 0xFFAAAAAA;

// The software mode's fixed text colours, slot 1..6.
constexpr uint32_t HUD_SLOT_COLOURS[HUD_COLOUR_FONTS] = {0xFFFFFF00, 0xFF505050, 0xFF6464FF,
                                                         0xFFFF95FF, 0xFF8CFF8C, 0xFFFFB66C};

struct HudMetrics {
    float xScale;
    float yScale;
    int32_t sizeClass;
    FONT* font;  // the font texts are drawn and measured with
    int32_t lineHeight;
    int32_t centringOffset;  // centres a text line in a 26-unit band
    int32_t translucent;
};
extern HudMetrics HUD_Metrics;

// The fonts of one size class: the base font and the six colour slots (the base font
// itself outside the software mode).
struct HudFontClass {
    void* image;
    FONT* base;
    FONT* colours[HUD_COLOUR_FONTS];
};
const HudFontClass& HUD_FontClass(int32_t sizeClass);
// The screen width a class's font is drawn for, which names its file "font%d.ffn".
int32_t HUD_FontClassWidth(int32_t sizeClass);

void HUD_LoadFonts();
void HUD_SetScreenSize(int32_t width, int32_t height);
void HUD_FreeFonts();
// The size class of a screen width.
int32_t HUD_SizeClassForWidth(int32_t width);

// -1 only asks; answers the value before.
int32_t HUD_SetTranslucent(int32_t value);
uint32_t HUD_ApplyTranslucency(uint32_t colour);
void HUD_SetTextColour(uint32_t colour);
void HUD_SetTextColourExact(uint32_t colour);

int32_t HUD_TextWidth(const char* text);
void HUD_DrawText(const char* text, int32_t x, int32_t y);
void HUD_DrawTextIfEnabled(const char* text, int32_t x, int32_t y);
void HUD_DrawTextCentred(const char* text, int32_t x, int32_t y);
void HUD_DrawTextRight(const char* text, int32_t x, int32_t y);
void HUD_DrawTextShadowed(const char* text, int32_t x, int32_t y);
void HUD_DrawTextCentredShadowed(const char* text, int32_t x, int32_t y);
void HUD_DrawTextRightShadowed(const char* text, int32_t x, int32_t y);
// 0 left, 1 centred, 2 right; any other value draws nothing.
void HUD_DrawTextAligned(const char* text, int32_t x, int32_t y, int32_t alignment);
char* HUD_FormatOrdinal(char* buffer, int32_t n);

// Room FitName's output needs; longer names are cut to it.
constexpr int32_t HUD_NAME_MAX = 64;
using HudWidthRoutine = int32_t (*)(const char* text);
char* HUD_FitName(char* out, const char* name, int32_t maxWidth, HudWidthRoutine width, int32_t surnameOnly);

// Layout units scaled to pixels, truncated as the layouts do.
int32_t HUD_ScaleX(float units);
int32_t HUD_ScaleY(float units);
// Scaled paddings the layouts share: P = floor(3 y) + floor(2 x), and the one-line bar height.
int32_t HUD_Padding();
int32_t HUD_BarHeight();

void HUD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void HUD_FillRectMarked(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void HUD_DrawFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t withTop);
void HUD_DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t translucent);
void HUD_DrawBoxUnlessHidden(int32_t x, int32_t y, int32_t w, int32_t h);
// anchor / alignment: 0 left, 1 right, 2 centred.
void HUD_DrawTextBox(int32_t x, int32_t y, const char* text, int32_t anchor, int32_t alignment,
                     int32_t minimumWidth, int32_t highlight);
int32_t HUD_DrawBarBackground(int32_t x, int32_t y, int32_t w, uint32_t flags);
void HUD_DrawGradient(int32_t x, int32_t y, int32_t w, int32_t h);
void HUD_DrawTitleBar(const char* left, const char* centre, const char* right, int32_t x, int32_t y,
                      int32_t width, int32_t padding, uint32_t flags);

// Title-bar flags.
enum : uint32_t {
    HUD_BAR_LEFT_GREEN = 0x4,
    HUD_BAR_CENTRE_GREEN = 0x8,
    HUD_BAR_RIGHT_GREEN = 0x10,
    HUD_BAR_TRANSLUCENT = 0x20,
    HUD_BAR_NO_BACKGROUND = 0x40,
    HUD_BAR_LEFT_GOLD = 0x80,
    HUD_BAR_CENTRE_GOLD = 0x100,
    HUD_BAR_RIGHT_GOLD = 0x200,
    HUD_BAR_LEFT_BLUE = 0x400,
    HUD_BAR_CENTRE_BLUE = 0x800,
    HUD_BAR_RIGHT_BLUE = 0x1000,
    HUD_BAR_WIDE_TEXT = 0x2000,
};

// A texture-part entry at its scaled size; the size is 0 x 0 while it has no texture.
void HUD_DrawShape(int32_t n, int32_t x, int32_t y);
int32_t HUD_ShapeWidth(int32_t n);
int32_t HUD_ShapeHeight(int32_t n);
// The entry's unscaled size; 0 x 0 without a picture.
int32_t HUD_ShapeNaturalWidth(int32_t n);
int32_t HUD_ShapeNaturalHeight(int32_t n);
void HUD_DrawPanelShape(int32_t away, int32_t x, int32_t y);
int32_t HUD_PanelShapeWidth(int32_t away);
int32_t HUD_PanelShapeHeight(int32_t away);

void HUD_MarkDirtyRect(int32_t x, int32_t y, int32_t w, int32_t h);
void HUD_BeginDirtyRect();
void HUD_MarkDirtyPoint(int32_t x, int32_t y);
