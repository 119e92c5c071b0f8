#pragma once
// The main menu's sound and video option overlays.
#include <cstdint>

struct FeElement;

// 1 on OK (the volumes and playback option stay), 0 on cancel (they are put back).
int32_t MENU_VolumeOverlay();
void MENU_InitVolumeOverlay();
// A slider moved: its volume takes the new position at once and is heard.
void MENU_VolumeSliderChanged(FeElement* slider);

// 1 on OK (the chosen mode and the detail words are stored), 0 on cancel.
int32_t MENU_VideoOptionsOverlay();
