#pragma once
// Banners: big letters that fly over the frame at the big moments, one at a time.
#include <cstdint>

// Asks for banner id (0..14). Until the renderers that fly them join this module no banner
// runs, so every request is taken and only remembered.
void BANNER_Show(int32_t id);
int32_t BANNER_LastShown();  // -1 none
void BANNER_Reset();
