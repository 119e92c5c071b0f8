#include "game/frontend/fetext.h"

#include "tolm/pc/textpc.h"

int32_t FE_TextWidth(const char* text) {
    int32_t x = 0, y = 0, width = 0, height = 0;
    TEXT_extent(text, &x, &y, &width, &height);
    return width;
}
