// The lobby's rooms and their numbered slots, and who sits where.
#include <cstring>

#include "lobby/lobbyint.h"

namespace {

// Keeps an array of rooms, each with its own array of slots, and settles who gets a slot that two
// players want: the lower order wins, and the loser falls back to its last room-slot or to none.
// The slots point at records owned by the player list and do not free them; only the copy handed
// out by MMGetRoom owns its records. Rooms must be created before their slots, and slots before
// their commands, because calls with an index out of range are ignored.
std::recursive_mutex g_roomsLock;
_Room* g_rooms = nullptr;
int g_roomCount = 0;
// Owns its slots and player records, which last until the next MMGetRoom or LOBBY_ResetRooms.
_Room g_roomCopy{};

// The masks keep both parts within 0 to 255, so even -1 gives room 255, slot 255 and slotAt needs
// no check for negatives.
int roomOf(int32_t roomSlot) { return (roomSlot >> 8) & 0xFF; }
int slotOf(int32_t roomSlot) { return roomSlot & 0xFF; }

// The caller holds the rooms' lock, and the pointer is good only until the slots are rebuilt.
// 0x0203 needs at least three rooms and four slots in room 2.
_RoomSlot* slotAt(int32_t roomSlot) {
    const int room = roomOf(roomSlot);
    const int slot = slotOf(roomSlot);
    if (room >= g_roomCount || slot >= g_rooms[room].slotCount) return nullptr;
    return &g_rooms[room].slots[slot];
}

// The slot's value and command are left as they were.
void emptySlot(_RoomSlot& slot) {
    slot.occupied = 0;
    slot.player = nullptr;
}

// The slot is emptied only while it still seats this player: seating elsewhere may have
// moved somebody else into it.
void leaveSlot(int32_t roomSlot, const _PlayerInfo* player) {
    _RoomSlot* slot = slotAt(roomSlot);
    if (slot && slot->player == player) emptySlot(*slot);
}

// Meant for the copy alone: on the real rooms it would free records the player list still uses.
// The slot count is not reset, so the null pointer is what makes a second call harmless.
void releaseSlotsOf(_Room& room) {
    if (room.slots)
        for (int i = 0; i < room.slotCount; ++i) LOBBY_ReleasePlayerInfo(room.slots[i].player);
    delete[] room.slots;
    room.slots = nullptr;
}

}  // namespace

std::recursive_mutex& LOBBY_RoomsLock() { return g_roomsLock; }

bool LOBBY_IsNone(int32_t roomSlot) { return roomSlot == -1 || roomOf(roomSlot) == 255; }

void LOBBY_SetHostFromRoomSlot(_PlayerInfo& player, int32_t roomSlot) {
    if (slotOf(roomSlot) == 0 && roomOf(roomSlot) != 255)
        player.flags |= LOBBY_FLAG_HOST;
    else
        player.flags &= ~LOBBY_FLAG_HOST;
}

// True means the slot is held under this player's name, though perhaps by another record with that
// name. False means that there is no such slot or that the occupant stays.
bool LOBBY_SeatPlayer(int32_t roomSlot, _PlayerInfo* player) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    _RoomSlot* slot = slotAt(roomSlot);
    if (!slot) return false;
    _PlayerInfo* occupant = slot->player;
    if (!slot->occupied || !occupant) {
        slot->occupied = 1;
        slot->player = player;
        return true;
    }
    if (occupant == player || LOBBY_SameName(occupant->name, player->name)) return true;
    // Equal orders leave the occupant in place. If order 3 wants a slot held by order 7, order 3
    // gets it, and order 7, with last 0x0100 and current 0x0200, is tried at 0x0100.
    if (player->order < occupant->order) {
        slot->player = player;
        // Each fallback leaves the player with its last room-slot as its current one, so
        // a second eviction ends at none: the chain of reseats is finite.
        if (occupant->lastRoomSlot == occupant->curRoomSlot) {
            occupant->curRoomSlot = LOBBY_NOROOMSLOT;
        } else {
            occupant->curRoomSlot = occupant->lastRoomSlot;
            LOBBY_SeatPlayer(occupant->curRoomSlot, occupant);
        }
        return true;
    }
    // Only the loser's current room-slot changes here; no attempt is made to seat it there.
    player->curRoomSlot =
        player->lastRoomSlot == player->curRoomSlot ? LOBBY_NOROOMSLOT : player->lastRoomSlot;
    return false;
}

// The pointer belongs to the player list, so it is used under the players' lock, as the
// transaction code does.
_PlayerInfo* LOBBY_SlotPlayer(int32_t roomSlot) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    const _RoomSlot* slot = slotAt(roomSlot);
    return slot && slot->occupied ? slot->player : nullptr;
}

bool LOBBY_ReseatSlot(int32_t oldRoomSlot, int32_t newRoomSlot, _PlayerInfo* player) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    if (LOBBY_IsNone(newRoomSlot)) {
        leaveSlot(oldRoomSlot, player);
        return true;
    }
    // A refused seat returns before the old slot is touched, so the player is not removed from it.
    if (!LOBBY_SeatPlayer(newRoomSlot, player)) return false;
    // Staying put must not empty the slot just kept.
    if (oldRoomSlot != newRoomSlot) leaveSlot(oldRoomSlot, player);
    return true;
}

void LOBBY_ClearSlots() {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    for (int r = 0; r < g_roomCount; ++r)
        for (int s = 0; s < g_rooms[r].slotCount; ++s) emptySlot(g_rooms[r].slots[s]);
}

// All slots are searched because a record's current room-slot can change while an older slot still
// points at it.
void LOBBY_UnseatEverywhere(const _PlayerInfo* player) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    for (int r = 0; r < g_roomCount; ++r)
        for (int s = 0; s < g_rooms[r].slotCount; ++s)
            if (g_rooms[r].slots[s].player == player) emptySlot(g_rooms[r].slots[s]);
}

int LOBBY_RoomCount() {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    return g_roomCount;
}

void LOBBY_ResetRooms() {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    MMInitializeRooms(0);
    releaseSlotsOf(g_roomCopy);
    g_roomCopy = {};
}

extern "C" {

void MMInitializeRooms(int count) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    // Only the slot arrays are freed; the players in them belong to the list.
    for (int r = 0; r < g_roomCount; ++r) delete[] g_rooms[r].slots;
    delete[] g_rooms;
    g_roomCount = count > 0 ? count : 0;
    // The new rooms are zeroed, so each has no slots until MMInitializeSlots gives it some.
    g_rooms = g_roomCount ? new _Room[g_roomCount]() : nullptr;
}

void MMInitializeSlots(int room, int slots, char* name, char* description) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    if (room < 0 || room >= g_roomCount) return;
    if (slots < 0) slots = 0;
    _Room& target = g_rooms[room];
    LOBBY_CopyText(target.name, name, LOBBY_NAMESIZE, false);
    LOBBY_CopyText(target.description, description, LOBBY_DESCSIZE, true);
    target.index = room;
    // An unchanged count keeps the seats and commands and only renews the texts; going from 4
    // slots to 6 discards them all.
    if (slots == target.slotCount) return;
    delete[] target.slots;
    // Zeroed: an unset slot reads as empty, never as a stray player.
    target.slots = slots ? new _RoomSlot[slots]() : nullptr;
    target.slotCount = slots;
}

void MMInitializeSlotCommand(int room, int slot, char* command, int value) {
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    if (room < 0 || room >= g_roomCount || slot < 0 || slot >= g_rooms[room].slotCount) return;
    _RoomSlot& target = g_rooms[room].slots[slot];
    // Setting up a slot also unseats whoever was in it.
    emptySlot(target);
    target.value = value;
    LOBBY_CopyText(target.command, command, LOBBY_TEXTSIZE, true);
}

_Room* MMGetRoom(int room) {
    // The players' lock comes first, as when transactions are applied; the opposite order could
    // deadlock. It also keeps the records from being freed while they are copied.
    std::lock_guard<std::recursive_mutex> players(LOBBY_PlayersLock());
    std::lock_guard<std::recursive_mutex> guard(g_roomsLock);
    releaseSlotsOf(g_roomCopy);
    if (room < 0 || room >= g_roomCount) return nullptr;
    const _Room& source = g_rooms[room];
    g_roomCopy = source;
    // The assignment above also copied the pointer to the real slots, so it is replaced at once.
    g_roomCopy.slots = source.slotCount ? new _RoomSlot[source.slotCount]() : nullptr;
    // The copy holds its own player records: the list's may be released before the
    // caller is done with the room.
    for (int s = 0; s < source.slotCount; ++s) {
        g_roomCopy.slots[s] = source.slots[s];
        if (source.slots[s].player)
            g_roomCopy.slots[s].player = LOBBY_CopyPlayerInfo(*source.slots[s].player);
    }
    return &g_roomCopy;
}

}  // extern "C"
