/*
 * Measures, wraps and draws text in whichever font is current. FE_DrawTextBlock sends wrapped text
 * through FE_WrapText, measures each resulting line again for its alignment and passes it to
 * TEXT_drawat. Widths and heights come from the current font, so the font has to be set before
 * measuring or drawing. FE_SetFont remembers its last font in currentFont to skip repeated
 * changes.
 */
#include "game/frontend/fetext.h"

#include <algorithm>
#include <cstring>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "tolm/pc/textpc.h"

namespace {

// The probe's height is the line height of wrapped text: a tall letter, one that goes
// below the line and two that go above most fonts' capitals.
constexpr const char* kLineProbe = "O_$@";

// Only a memory of the last FE_SetFont. If the text font is changed by other means, FE_ForgetFont
// must clear this or the next FE_SetFont may be skipped.
const void* currentFont = nullptr;

int32_t width_of(const char* text, int32_t n) {
    int32_t x = 0, y = 0, width = 0, height = 0;
    TEXT_extentn(text, n, &x, &y, &width, &height);
    return width;
}

int32_t line_height() {
    int32_t x = 0, y = 0, width = 0, height = 0;
    TEXT_extent(kLineProbe, &x, &y, &width, &height);
    return height;
}

// Centring a line of 20 in a width of 101 at x 10 gives 50, or 52 during a match. A line wider
// than the block starts left of x when centred or right-aligned.
int32_t aligned_x(int32_t x, int32_t width, int32_t alignment, int32_t lineWidth) {
    switch (alignment) {
    case 1:
        // The match's own text placement rounds the other way and sits one pixel further right.
        return FE_MatchRunning() ? x + (width + 1) / 2 - lineWidth / 2 + 1 : x + width / 2 - lineWidth / 2;
    case 2: return x + width - lineWidth;
    default: return x;
    }
}

struct Word {
    const char* at;
    int32_t length;
    int32_t width;
};

// The words point into text and are not copied, so text must outlive them. Only blanks separate
// words, runs of blanks count as one break, and words after the first FE_WRAPWORDS are dropped.
int32_t split_words(const char* text, Word* words) {
    int32_t n = 0;
    for (const char* p = text; *p != '\0' && n < FE_WRAPWORDS;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        words[n].at = p;
        words[n].length = static_cast<int32_t>(length);
        words[n].width = width_of(p, words[n].length);
        ++n;
        p += length;
    }
    return n;
}

}  // namespace

int32_t FE_TextWidth(const char* text) { return width_of(text, 256); }

void FE_SetFont(const void* font) {
    // During a match the request is dropped and currentFont keeps its value.
    if (font == currentFont || FE_MatchRunning()) return;
    currentFont = font;
    TEXT_setfont(font);
}

void FE_ForgetFont() { currentFont = nullptr; }

void FEELEM_UseElementFont(const FeElement* element) {
    // A negative slot means the element has no font of its own and uses the current one.
    if (element == nullptr || element->font < 0) return;
    if (const FeFontSlot* slot = FE_GetFontSlot(element->font)) FE_SetFont(slot->font);
}

void FE_UseElementFont(int32_t slot) { FEELEM_UseElementFont(FE_GetElement(slot)); }

void FE_WrapText(char (*lines)[FE_WRAPLINE], int32_t count, int32_t width, const char* text) {
    Word words[FE_WRAPWORDS];
    const int32_t n = text != nullptr ? split_words(text, words) : 0;
    const int32_t blank = width_of(" ", 1);
    int32_t next = 0;
    for (int32_t line = 0; line < count; ++line) {
        lines[line][0] = '\0';
        if (next >= n) continue;
        const int32_t first = next;
        // The first word is taken without a width test, so each line uses up at least one word.
        // For the rest the test is strict: words of 40 and 40 with a blank of 5 share a line at
        // width 86 but not at 85.
        int32_t running = words[next++].width;
        while (next < n && running + blank + words[next].width < width)
            running += blank + words[next++].width;
        const Word& last = words[next - 1];
        // The line is copied as one stretch of the source, from the start of its first word to the
        // end of its last.
        const size_t span = static_cast<size_t>(last.at + last.length - words[first].at);
        const size_t kept = std::min(span, static_cast<size_t>(FE_WRAPLINE - 1));
        std::memcpy(lines[line], words[first].at, kept);
        lines[line][kept] = '\0';
    }
}

void FE_DrawTextBlock(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t alignment, int32_t wrap, int32_t gap) {
    if (text == nullptr) return;
    // Without wrap, y is used as given, and height and gap play no part.
    if (!wrap) {
        TEXT_drawat(text, aligned_x(x, width, alignment, FE_TextWidth(text)), y);
        return;
    }
    const int32_t lineHeight = line_height();
    char lines[FE_WRAPLINES][FE_WRAPLINE];
    FE_WrapText(lines, FE_WRAPLINES, width, text);
    int32_t count = 0;
    for (const auto& line : lines)
        if (line[0] != '\0') ++count;
    if (count == 0) return;
    // Two lines of 20 with a gap of 4 in a height of 100 start 28 lower. Text taller than the
    // block starts at y instead of above it.
    y += std::max(0, (height - (count - 1) * gap - count * lineHeight) / 2);
    for (int32_t i = 0; i < count; ++i) {
        TEXT_drawat(lines[i], aligned_x(x, width, alignment, FE_TextWidth(lines[i])), y);
        y += lineHeight + gap;
    }
}
