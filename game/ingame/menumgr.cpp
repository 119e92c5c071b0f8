#include "game/ingame/menumgr.h"

namespace {
constexpr const char* kPositions[MENU_POSITIONS] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH"};
}  // namespace

const char* MENU_MgrPositionText(int32_t position) {
    return position >= 0 && position < MENU_POSITIONS ? kPositions[position] : "-";
}
