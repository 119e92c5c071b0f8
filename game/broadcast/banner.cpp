#include "game/broadcast/banner.h"

namespace {
int32_t lastShown = -1;
}  // namespace

void BANNER_Show(int32_t id) {
    if (id >= 0 && id <= 14) lastShown = id;
}

int32_t BANNER_LastShown() { return lastShown; }
void BANNER_Reset() { lastShown = -1; }
