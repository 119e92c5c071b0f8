#pragma once
// Text in the front end's fonts: the current font, measuring, blocks of text with their
// alignment and word wrapping.
#include <cstdint>

struct FeElement;

constexpr int32_t FE_WRAPLINES = 4;
constexpr int32_t FE_WRAPLINE = 256;  // characters of a wrapped line, with the terminator
constexpr int32_t FE_WRAPWORDS = 128;

int32_t FE_TextWidth(const char* text);
// Makes the font image the text font unless it already is or a match is running.
void FE_SetFont(const void* font);
// Forgets which font is current, so that the next FE_SetFont sets it whatever it is.
void FE_ForgetFont();
// The element's font slot, when it has one.
void FE_UseElementFont(int32_t slot);
void FEELEM_UseElementFont(const FeElement* element);

// Alignment 0 left, 1 centred, 2 right. With wrap the text is split into at most four lines
// and centred vertically in the height, `gap` pixels between lines.
void FE_DrawTextBlock(const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t alignment, int32_t wrap, int32_t gap);
// Splits the text at blanks into lines narrower than width (a longer word gets a line of its
// own); lines left over are emptied.
void FE_WrapText(char (*lines)[FE_WRAPLINE], int32_t count, int32_t width, const char* text);
