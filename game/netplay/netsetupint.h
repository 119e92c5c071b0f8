#pragma once
// What the network set-up screen's modules share.
#include <cstdint>

#include "game/netplay/netsetupscr.h"

constexpr int32_t NETSETUP_FACENORMAL = 0, NETSETUP_FACESELECTED = 2, NETSETUP_FACEDISABLED = 3;
constexpr int32_t NETSETUP_SOUNDBUTTON = 1007;

// The slot of the first binding of that name, -1 when none.
int32_t NETSETUP_Slot(const char* name);
// Button i (0..7) of the chosen role's COM port group.
int32_t NETSETUP_ComSlot(const NetSetupSettings* settings, int32_t i);
// A message overlay with its title and subtitle texts, until its OK is pressed.
void NETSETUP_RunMessage(const char* overlay, int32_t title, int32_t subtitle);
void NETSETUP_TakeGameList(NetSetupSettings* settings);
// The book the kind uses (phone numbers for the modem, addresses otherwise).
void NETSETUP_PickBookEntry(NetSetupSettings* settings, int32_t n);
void NETSETUP_DeleteBookEntry(NetSetupSettings* settings);
