#pragma once
// The network set-up screen (screen 11): how to connect, host or join, what to play, the
// player's name and the connection's details; Forward connects and the flow goes on.
#include <cstdint>

#include "game/netplay/netsave.h"

struct FeElement;

int32_t NETSETUP_Screen();
// The screen's record while it runs (tests look at it).
NetSetupSettings* NETSETUP_Settings();
// The binding table's names by slot; null past the end.
const char* NETSETUP_SlotName(int32_t slot);

int NETSETUP_Connect(NetSetupSettings* settings);
void NETSETUP_ShowLocalAddress(NetSetupSettings* settings);
void NETSETUP_SetGameType(int32_t type);
void NETSETUP_SelectKind(NetSetupSettings* settings, int32_t kind);
void NETSETUP_SetCreate(NetSetupSettings* settings, int32_t flag);
void NETSETUP_ApplyKind(NetSetupSettings* settings);
int NETSETUP_OpenService(NetSetupSettings* settings);
void NETSETUP_ReadFields(NetSetupSettings* settings);
void NETSETUP_WriteFields(NetSetupSettings* settings);
int NETSETUP_IsComplete(const NetSetupSettings* settings);
void NETSETUP_SetFieldRules(NetSetupSettings* settings);
void NETSETUP_EditAddressBook(NetSetupSettings* settings, int32_t add);
void NETSETUP_DrawAddressBook(NetSetupSettings* settings);
void NETSETUP_DrawGameList(NetSetupSettings* settings);
void NETSETUP_StartRefresh(NetSetupSettings* settings);
void NETSETUP_ShowModemName(NetSetupSettings* settings);
void NETSETUP_ShowDialMode(NetSetupSettings* settings);
void NETSETUP_ShowChannel(NetSetupSettings* settings);
void NETSETUP_FormatGameName(const NetSetupSettings* settings, char* out);
void NETSETUP_FillServiceSettings(const NetSetupSettings* settings, int32_t block[58]);
void NETSETUP_ShowVersionWarning();
void NETSETUP_Reapply(NetSetupSettings* settings);
void NETSETUP_PickGame(FeElement* element);
void NETSETUP_OnPoll(FeElement* element);
void NETSETUP_ScrollGameList(FeElement* element);
void NETSETUP_PickAddress(FeElement* element);
void NETSETUP_ScrollAddressBook(FeElement* element);

// Stores an entry of the kind's book: `add` inserts it at the top (at most 20, the
// selection goes there), otherwise it replaces the selected one. An address must pass the
// address rule and is kept as "%d.%d.%d.%d". 1 stored.
int NETSETUP_StoreBookEntry(NetSetupSettings* settings, int32_t add, const char* name, const char* number);

// Tests answer the connection step in place of the network layer (null: the layer's).
using NETSETUP_ConnectRoutine = int (*)(const NetSetupSettings* settings);
void NETSETUP_SetConnectRoutineForTest(NETSETUP_ConnectRoutine routine);
