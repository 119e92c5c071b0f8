#pragma once
// The network chat screen (screen 13): the players who joined an advertised game chat while
// the host picks one of them; the picked one goes on with the host, the others go back.
#include <cstddef>
#include <cstdint>

constexpr int32_t NETCHAT_CHOICESIZE = 22;

// The opponent-chosen message, as it goes on the wire.
struct NETCHAT_CHOICE {
    uint8_t kind;  // 'A'
    uint8_t slot;  // stamped by the receiver
    uint8_t address[20];
};
static_assert(sizeof(NETCHAT_CHOICE) == NETCHAT_CHOICESIZE && offsetof(NETCHAT_CHOICE, address) == 2);

struct NetChatState {
    int32_t shown;     // connected peers last shown
    int32_t chosen;    // slot of the chosen REMOTEUSER element, -1 none
    int32_t accepted;  // this joiner was chosen
    int32_t notchosen;
};

int32_t NETCHAT_Screen();
const char* NETCHAT_SlotName(int32_t slot);
NetChatState* NETCHAT_State();
int NETCHAT_ChooseOpponent(NetChatState* state);
void NETCHAT_ReceiveChoice(NetChatState* state);
void NETCHAT_UpdateForward(NetChatState* state);
void NETCHAT_DrawUsers(NetChatState* state);
int32_t NETCHAT_OverlayFrame(void* state, uint32_t input);
