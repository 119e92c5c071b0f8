// The library's small exports and the whole-library helpers.
#include <cstring>

#include "lobby/lobbyint.h"

// Holds the flag and room-slot helpers of the exports, the bounded text copy used for the fixed
// fields, and the reset that returns the library to its defaults.
int nlobbylnk = 0;

Clobbylnk::Clobbylnk() : member_(0) {}

Clobbylnk& Clobbylnk::operator=(const Clobbylnk& other) {
    member_ = other.member_;
    return *this;
}

void LOBBY_CopyText(char* to, const char* from, size_t size, bool terminated) {
    std::memset(to, 0, size);
    if (!from) return;
    // With size 24, an unterminated field takes up to 24 bytes and a terminated one 23.
    const size_t room = terminated ? size - 1 : size;
    const void* end = std::memchr(from, 0, room);
    std::memcpy(to, from, end ? static_cast<size_t>(static_cast<const char*>(end) - from) : room);
}

void LOBBY_Reset() {
    // The connection ends first, while the stream its handle belongs to is still installed.
    LOBBY_ResetConnection();
    LOBBY_ResetPlayers();
    LOBBY_ResetRooms();
    LOBBY_ForgetInvisibleId();
    LOBBY_SetStream(nullptr);
    LOBBY_SetClock(nullptr);
    LOBBY_SetRecvTimeout(0);
}

extern "C" {

int fnlobbylnk() { return 42; }

// Nothing in the library sets an in-game state.
int MMIsInGame() { return 0; }

int MMIsInFlight(int flags) { return (flags & LOBBY_FLAG_INFLIGHT) ? 1 : 0; }
int MMIsLeaving(int flags) { return (flags & LOBBY_FLAG_LEAVING) ? 1 : 0; }
int MMIsHost(int flags) { return (flags & LOBBY_FLAG_HOST) ? 1 : 0; }
// 0x0203 is room 2, slot 3.
int MMGetRoomIndex(int roomSlot) { return (roomSlot >> 8) & 0xFF; }
int MMGetSlotIndex(int roomSlot) { return roomSlot & 0xFF; }

}  // extern "C"
