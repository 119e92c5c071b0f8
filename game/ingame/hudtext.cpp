// The HUD's fonts, metrics and texts.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/ingame/huddraw.h"
#include "game/render/scenedetail.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/pc/mouse.h"

// Until HUD_LoadFonts and then HUD_SetScreenSize have run, the font is null: text measures 0 wide
// and nothing is drawn.
HudMetrics HUD_Metrics = {1.0f, 1.0f, 0, nullptr, 0, 0, 0};

namespace {

// These numbers also form the font file names, so class 2 loads font640.ffn.
constexpr int32_t kClassWidths[HUD_FONT_CLASSES] = {320, 512, 640, 800, 1152};
// The widest screen each class serves; 800 keeps the 640 font.
constexpr int32_t kClassLimits[HUD_FONT_CLASSES - 1] = {400, 512, 800, 1152};
constexpr int32_t kGlyphColourState = 8;
constexpr int32_t kGlyphBackState = 9;
constexpr int32_t kDrawColourState = 12;
constexpr int32_t kRaiseState = 21;
constexpr int32_t kDepthState = 22;

// Each class owns its loaded image and the fonts made from it. In hardware mode the colour slots
// are only aliases of base; in software mode they are fonts of their own.
HudFontClass classes[HUD_FONT_CLASSES];

bool software() { return RenderClass == RENDERCLASS_SOFTWARE; }

int32_t text_level() { return SCENE_Detail.hudText; }

// The fonts of a class that carry their own glyph texture.
template <typename F>
void for_each_font(HudFontClass& c, F f) {
    // Calls f with -1 for the base font and the slot index for a colour font. Aliases of base are
    // passed over, so HUD_FreeFonts doesn't destroy one font twice.
    if (c.base == nullptr) return;
    f(c.base, -1);
    if (!software()) return;
    for (int32_t s = 0; s < HUD_COLOUR_FONTS; ++s)
        if (c.colours[s] != nullptr && c.colours[s] != c.base) f(c.colours[s], s);
}

// Slots count from 1 here, while the colours array counts from 0. An empty slot falls back to the
// base font.
FONT* slot_font(int32_t slot) {
    FONT* f = classes[HUD_Metrics.sizeClass].colours[slot - 1];
    return f != nullptr ? f : classes[HUD_Metrics.sizeClass].base;
}

FONT* base_font() { return classes[HUD_Metrics.sizeClass].base; }

// The software mode's exact-colour fonts: pink, blue, green and orange.
FONT* exact_font(uint32_t colour) {
    // The whole value is compared, alpha included, and a colour outside these four slots gets the
    // base font.
    for (int32_t slot : {4, 3, 5, 6})
        if (colour == HUD_SLOT_COLOURS[slot - 1]) return slot_font(slot);
    return base_font();
}

int32_t right_edge(const char* text) {
    if (text == nullptr || text[0] == 0 || HUD_Metrics.font == nullptr) return 0;
    float x = 0, y = 0, w = 0, h = 0;
    FONT_extent(HUD_Metrics.font, text, &x, &y, &w, &h);
    // The offset x is added to the width, so the result is measured from the drawing position to
    // the text's right edge.
    return static_cast<int32_t>(x + w);
}

// The test is strict: a text exactly maxWidth wide does not fit.
bool fits(const char* text, int32_t maxWidth, HudWidthRoutine width) { return width(text) < maxWidth; }

void copy(char* out, const char* text) {
    std::strncpy(out, text, HUD_NAME_MAX - 1);
    // strncpy leaves out the terminator when the text fills the space. It also pads short texts
    // with zeros, so out must really hold HUD_NAME_MAX bytes.
    out[HUD_NAME_MAX - 1] = 0;
}

void trim_trailing_spaces(char* text) {
    for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
}

bool jr_at(const char* p) {
    // The second character is read only after a j, so a string ending at p is not read past its
    // terminator.
    return std::tolower(static_cast<unsigned char>(p[0])) == 'j' &&
           std::tolower(static_cast<unsigned char>(p[1])) == 'r';
}

// Where the surname starts: after the last space that does not open a Jr suffix; null
// when there is none.
const char* surname_of(const char* name) {
    // Trailing spaces are passed over first, or the last of them would count as the gap before the
    // surname.
    int32_t end = static_cast<int32_t>(std::strlen(name)) - 1;
    while (end >= 0 && name[end] == ' ') --end;
    for (int32_t i = end; i >= 0; --i) {
        // In "First Last Jr" the space before Jr is skipped and the search goes on to the one
        // before Last, giving "Last Jr".
        if (name[i] != ' ' || jr_at(name + i + 1)) continue;
        const char* s = name + i + 1;
        while (*s == ' ') ++s;
        return s;
    }
    return nullptr;
}

// Removes a trailing suffix (" jr" or " jr.", any case); true when one was there.
bool drop_suffix(char* text, const char* suffix) {
    const size_t n = std::strlen(text), k = std::strlen(suffix);
    if (n < k) return false;
    // Only the text is lowered, so the suffix must be passed in lower case.
    for (size_t i = 0; i < k; ++i)
        if (std::tolower(static_cast<unsigned char>(text[n - k + i])) != suffix[i]) return false;
    text[n - k] = 0;
    return true;
}

// Keeps the first word, then cuts letters from the end until the text fits. The result is empty
// when not even one letter fits.
void shorten(char* out, int32_t maxWidth, HudWidthRoutine width) {
    if (char* space = std::strchr(out, ' ')) *space = 0;
    trim_trailing_spaces(out);
    if (fits(out, maxWidth, width)) return;
    if (drop_suffix(out, " jr") && fits(out, maxWidth, width)) return;
    if (drop_suffix(out, " jr.") && fits(out, maxWidth, width)) return;
    for (size_t n = std::strlen(out); n > 0 && !fits(out, maxWidth, width); --n) out[n - 1] = 0;
}

void draw_plain(const char* text, int32_t x, int32_t y, int32_t alignment) {
    const int32_t w = alignment == 0 ? 0 : HUD_TextWidth(text);
    // Alignment 1 centres on x and 2 ends at x. A text 41 wide centred on 100 starts at 80.
    HUD_DrawText(text, alignment == 1 ? x - w / 2 : alignment == 2 ? x - w : x, y);
}

// The shadow copy lies 2 pixels right and, for the left and right forms, 2 lower.
void draw_shadowed(const char* text, int32_t x, int32_t y, int32_t alignment) {
    if (text_level() == 0) return;
    // The shadow goes first so that the text covers it. Detail level 0 draws nothing, 1 the text
    // alone and higher levels both.
    if (text_level() > 1) draw_plain(text, x + 2, alignment == 1 ? y : y + 2, alignment);
    draw_plain(text, x, y, alignment);
}

}  // namespace

const HudFontClass& HUD_FontClass(int32_t sizeClass) {
    return classes[sizeClass >= 0 && sizeClass < HUD_FONT_CLASSES ? sizeClass : 0];
}

int32_t HUD_FontClassWidth(int32_t sizeClass) {
    return kClassWidths[sizeClass >= 0 && sizeClass < HUD_FONT_CLASSES ? sizeClass : 0];
}

int32_t HUD_SizeClassForWidth(int32_t width) {
    // Limits are inclusive: 800 stays in class 2, 801 moves to class 3, and widths above 1152 end
    // in class 4.
    int32_t c = 0;
    while (c < HUD_FONT_CLASSES - 1 && width > kClassLimits[c]) ++c;
    return c;
}

// HUD_SetScreenSize must follow, since this resets the scales to 1 and leaves no font selected.
void HUD_LoadFonts() {
    // A second load (the scene's, after a caller's own) takes the place of the first.
    HUD_FreeFonts();
    HUD_Metrics.xScale = HUD_Metrics.yScale = 1.0f;
    // The batter cards and hints leave the translucent flag on for the frames after them; a
    // new scene's panels start opaque, whatever the last match drew last.
    HUD_Metrics.translucent = 0;
    FONT_setdriver(&FONT_hwdriver);
    for (int32_t c = 0; c < HUD_FONT_CLASSES; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "font%d.ffn", HUD_FontClassWidth(c));
        HudFontClass& fc = classes[c];
        fc.image = FILE_loadfile(name, MEM_defaultflags);
        // Bounded by the block it was loaded into, not only by its own size field.
        const size_t bytes = fc.image != nullptr ? static_cast<size_t>(MEM_size(fc.image)) : 0;
        fc.base = FONT_createsized(fc.image, bytes);
        // Software mode selects a colour by switching fonts, so every slot needs its own font over
        // the same image. Hardware mode sets the colour at draw time and can share base.
        for (FONT*& slot : fc.colours) slot = software() ? FONT_createsized(fc.image, bytes) : fc.base;
    }
}

void HUD_SetScreenSize(int32_t width, int32_t height) {
    MOUSE_setlimits(0, 0, width, height);
    HudMetrics& h = HUD_Metrics;
    h.xScale = static_cast<float>(width) / 640.0f;
    h.yScale = static_cast<float>(height) / 480.0f;
    h.sizeClass = HUD_SizeClassForWidth(width);
    HudFontClass& fc = classes[h.sizeClass];
    h.font = fc.base;
    // The raise grows with the screen, -3 at 480 lines and -6 at 960, except for the smallest
    // class in software mode, which uses 1.
    const float raise = h.sizeClass == 0 && software() ? 1.0f : h.yScale * -3.0f;
    for_each_font(fc, [raise](FONT* f, int32_t slot) {
        // The base font, marked by slot -1, gets a colour with all bits set; a colour font gets
        // the colour of its slot. The states are set before FONT_tupdate runs.
        FONT_setstate(f, kGlyphColourState, slot < 0 ? -1 : static_cast<int32_t>(HUD_SLOT_COLOURS[slot]));
        FONT_setstate(f, kGlyphBackState, 0);
        FONT_setstatef(f, kRaiseState, raise);
        FONT_tupdate(f);
    });
    if (!software())
        for (FONT*& slot : fc.colours) slot = fc.base;
    // The height stays 0 when the class has no font, so no old value carries over from another
    // size.
    h.lineHeight = 0;
    if (fc.base != nullptr) {
        float x = 0, y = 0, w = 0, ht = 0;
        FONT_extent(fc.base, "TEST STRING", &x, &y, &w, &ht);
        h.lineHeight = static_cast<int32_t>(y + ht + (h.sizeClass == 0 ? 2.0f : 0.0f));
    }
    // Half the space left in a row of 26 scaled units: a line height of 16 at scale 1 gives 5. It
    // turns negative when the line is taller than the row.
    h.centringOffset = (static_cast<int32_t>(26.0f * h.yScale) - h.lineHeight) / 2;
}

void HUD_FreeFonts() {
    for (HudFontClass& fc : classes) {
        if (fc.base == nullptr && fc.image == nullptr) continue;
        // The fonts go before the image block they were created from, and FONT_tfree needs the
        // font that FONT_destroy then removes.
        for_each_font(fc, [](FONT* f, int32_t) {
            FONT_tfree(f);
            FONT_destroy(f);
        });
        for (FONT*& slot : fc.colours) slot = nullptr;
        fc.base = nullptr;
        if (fc.image != nullptr) MEM_free(fc.image);
        fc.image = nullptr;
    }
    // The selected font belonged to one of the classes; clearing it makes the text routines do
    // nothing instead of using a destroyed font.
    HUD_Metrics.font = nullptr;
}

int32_t HUD_SetTranslucent(int32_t value) {
    const int32_t previous = HUD_Metrics.translucent;
    // Passing -1 only reads the flag. Callers that change it keep the returned value to restore
    // it.
    if (value != -1) HUD_Metrics.translucent = value;
    return previous;
}

uint32_t HUD_ApplyTranslucency(uint32_t colour) {
    // The alpha is replaced, not scaled: 0xFF102030 becomes 0x80102030, about half opaque.
    return HUD_Metrics.translucent ? (colour & 0xFFFFFF) | 0x80000000u : colour;
}

void HUD_SetTextColour(uint32_t colour) {
    const uint32_t rgb = colour & 0xFFFFFF;
    const bool gold = rgb == (HUD_PALE_YELLOW & 0xFFFFFF) || rgb == (HUD_GOLD & 0xFFFFFF);
    if (software()) {
        // Black and the two yellows are matched without their alpha; other colours go to
        // exact_font with it.
        HUD_Metrics.font = rgb == 0 ? slot_font(2) : gold ? slot_font(1) : exact_font(colour);
        return;
    }
    // Black becomes a dark grey and the other listed colours get fixed substitutes; a colour not
    // listed passes unchanged. Callers that need the precise value use HUD_SetTextColourExact.
    if (rgb == 0)
        colour = 0xFF505050;
    else if (gold)
        colour = HUD_GOLD;
    else if (rgb == 0x0000AA || rgb == (HUD_LIGHT_BLUE & 0xFFFFFF))
        colour = 0xFF0F0FFF;
    else if (rgb == (HUD_GREEN & 0xFFFFFF))
        colour = 0xFF0FFF0F;
    else if (rgb == 0x32A032)
        colour = 0xFF3CBF3C;
    HUD_SetTextColourExact(colour);
}

void HUD_SetTextColourExact(uint32_t colour) {
    if (software()) {
        HUD_Metrics.font = exact_font(colour);
        return;
    }
    if (HUD_Metrics.font != nullptr)
        FONT_setstate(HUD_Metrics.font, kDrawColourState, static_cast<int32_t>(colour));
}

int32_t HUD_TextWidth(const char* text) { return right_edge(text); }

void HUD_DrawText(const char* text, int32_t x, int32_t y) {
    // Only a missing font or text stops the drawing here; the text detail level is checked by the
    // other drawing routines.
    if (HUD_Metrics.font == nullptr || text == nullptr) return;
    FONT_setstatef(HUD_Metrics.font, kDepthState, 0.5f);
    FONT_drawstring(HUD_Metrics.font, static_cast<float>(x), static_cast<float>(y), text);
}

void HUD_DrawTextIfEnabled(const char* text, int32_t x, int32_t y) {
    if (text_level() != 0) draw_plain(text, x, y, 0);
}

void HUD_DrawTextCentred(const char* text, int32_t x, int32_t y) {
    if (text_level() != 0) draw_plain(text, x, y, 1);
}

void HUD_DrawTextRight(const char* text, int32_t x, int32_t y) {
    if (text_level() != 0) draw_plain(text, x, y, 2);
}

void HUD_DrawTextShadowed(const char* text, int32_t x, int32_t y) { draw_shadowed(text, x, y, 0); }
void HUD_DrawTextCentredShadowed(const char* text, int32_t x, int32_t y) { draw_shadowed(text, x, y, 1); }
void HUD_DrawTextRightShadowed(const char* text, int32_t x, int32_t y) { draw_shadowed(text, x, y, 2); }

// An alignment other than 0, 1 or 2 draws nothing.
void HUD_DrawTextAligned(const char* text, int32_t x, int32_t y, int32_t alignment) {
    if (alignment == 0)
        HUD_DrawTextIfEnabled(text, x, y);
    else if (alignment == 1)
        HUD_DrawTextCentred(text, x, y);
    else if (alignment == 2)
        HUD_DrawTextRight(text, x, y);
}

char* HUD_FormatOrdinal(char* buffer, int32_t n) {
    const int32_t a = std::abs(n % 100);
    const int32_t last = a % 10, tens = a / 10;
    // The tens digit is tested first, so 11 to 13 take "th": 112 gives "112th" but 21 gives
    // "21ST". The longest result needs 14 bytes with its terminator.
    const char* suffix = tens == 1 ? "th" : last == 1 ? "ST" : last == 2 ? "ND" : last == 3 ? "RD" : "th";
    std::sprintf(buffer, "%d%s", n, suffix);
    return buffer;
}

// Tries ever shorter forms until one fits: "First Last", "F. Last", "Last", then a cut surname. A
// nonzero surnameOnly starts at the surname even when the full name would fit. The out buffer
// needs HUD_NAME_MAX bytes.
char* HUD_FitName(char* out, const char* name, int32_t maxWidth, HudWidthRoutine width, int32_t surnameOnly) {
    if (name == nullptr) name = "";
    if (width == nullptr) width = HUD_TextWidth;
    if (!surnameOnly && fits(name, maxWidth, width)) {
        copy(out, name);
        return out;
    }
    const char* surname = surname_of(name);
    // Without a surname to split off there is no initial form, so a name that is too wide is cut
    // at once.
    if (surname == nullptr) {
        copy(out, name);
        shorten(out, maxWidth, width);
        return out;
    }
    char initial[HUD_NAME_MAX];
    if (surnameOnly)
        copy(initial, surname);
    else
        std::snprintf(initial, sizeof initial, "%c. %s", name[0], surname);
    copy(out, initial);
    if (fits(out, maxWidth, width)) return out;
    copy(out, surname);
    if (fits(out, maxWidth, width)) return out;
    shorten(out, maxWidth, width);
    return out;
}

// The fraction is dropped: 5 units at scale 1.25 give 6.
int32_t HUD_ScaleX(float units) { return static_cast<int32_t>(units * HUD_Metrics.xScale); }
int32_t HUD_ScaleY(float units) { return static_cast<int32_t>(units * HUD_Metrics.yScale); }

// Both parts are truncated before adding, so 800 x 600 gives 3 + 2 = 5, the same as 640 x 480.
int32_t HUD_Padding() { return HUD_ScaleY(3.0f) + HUD_ScaleX(2.0f); }

// With a line height of 16 and padding 5 the bar is 27 high. HUD_DrawPitchMenu uses this to place
// itself below the pitcher's line.
int32_t HUD_BarHeight() { return HUD_Metrics.lineHeight + 1 + 2 * HUD_Padding(); }
