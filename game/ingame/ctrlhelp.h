#pragma once
// The controls-help overlay, and the overlay-shown byte it shares with the two charts.
#include <cstdint>

// Which of the three overlays is up; 0 none.
extern uint8_t CTRLHELP_OverlayShown;
constexpr uint8_t OVERLAY_PITCHCHART = 1, OVERLAY_CONTROLSHELP = 2, OVERLAY_SPRAYCHART = 3;

struct CtrlHelpState {
    uint32_t page;        // 0 closed, 1..7
    uint16_t deviceType;  // of the pad whose help is shown
    uint32_t previous;    // bit n: slot n held the help control on the previous tick
};
extern CtrlHelpState CTRLHELP_State;

void CTRLHELP_Update();
void CTRLHELP_Close();
void CTRLHELP_Draw();
// The page group for a device type and, for joysticks, the joystick's name.
int32_t CTRLHELP_GroupOf(uint16_t deviceType, const char* joystickName);
// The page for a slot's situation, 0 for none.
uint32_t CTRLHELP_PageFor(int32_t slot);

// Both chart toggles, per tick while overlays are allowed.
void CHART_UpdateToggles();
