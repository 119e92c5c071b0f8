#pragma once
// The network layer's services to a match.
#include <cstdint>

// Start exchange: the generator words and the host's pads; 1 done, 0 failed (status set).
int NETPLAY_StartMatchSync();
void NETPLAY_MatchFrameStart();
void NETPLAY_MatchTick();
void NETPLAY_ServiceLink();
// Sets run byte 4 when the network game has failed.
void NETPLAY_CheckMatchLost();
void NETPLAY_Close();
int NETPLAY_HasFailed();
void NETPLAY_Init();
void CHAT_ClearHistory();
