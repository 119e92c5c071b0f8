#pragma once
// The contest screens' team overlay: 16 rows of the chooser's 32 teams with a scroll bar of
// 17 positions. The set-up screen runs one a side, the tournament one for its entrant editor.
#include <cstdint>

// The overlay's 16 row names, in slot order.
#define HRD_TEAM_OVERLAY_ROWS                                                                         \
    "ATEAMNAME1", "ATEAMNAME2", "ATEAMNAME3", "ATEAMNAME4", "ATEAMNAME5", "ATEAMNAME6", "ATEAMNAME7", \
        "ATEAMNAME8", "ATEAMNAME9", "ATEAMNAME10", "ATEAMNAME11", "ATEAMNAME12", "ATEAMNAME13",       \
        "ATEAMNAME14", "ATEAMNAME15", "ATEAMNAME16"

// The overlay's bound slots: the overlay, its first row (the 16 rows follow it), the close
// button and the scroll bar.
struct HrdTeamOverlay {
    int32_t overlay, firstRow, close, bar;
};

// Gives the overlay's scroll bar its change handler (once the screen is loaded).
void HRD_BindTeamOverlay(const HrdTeamOverlay& slots);
// Runs the overlay from where `team` stands in the chooser's order: a row clicked from the
// eighth frame on gives its team (sound 1007, then 30 frames); the close button gives `team`
// (sound 1008).
int32_t HRD_RunTeamOverlay(const HrdTeamOverlay& slots, int32_t team);
// The first row shown for a team: 0 for places below 14, place - 8 for 14..19, else 16.
int32_t HRD_TeamOverlayTop(int32_t team);
