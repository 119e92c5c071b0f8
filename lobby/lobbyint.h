#pragma once
// Routines shared between the lobby client's modules, and the seams its tests use.
// None of these are exported from the shared library.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "lobby/lobbylnk.h"

// ---- the stream (lobbywire.cpp) ----

// Every byte the client moves goes through one of these, so the protocol can be fed
// from memory. A handle is the stream's own (a socket descriptor by default), >= 0.
struct LOBBY_Stream {
    // A handle, or LOBBY_ERR_SOCKET / LOBBY_ERR_CONNECT.
    int (*open)(void* context, const char* host, int port);
    // Bytes written (>0), or <= 0 on failure.
    int (*send)(void* context, int handle, const void* data, int length);
    // Waits up to timeout_ms for something to read: 1 ready (data or end of stream),
    // 0 nothing yet, -1 the stream failed.
    int (*wait)(void* context, int handle, int timeout_ms);
    // Bytes read (>0), 0 at the end of the stream, -1 on failure. Called after wait
    // said ready; may still block briefly.
    int (*recv)(void* context, int handle, void* buffer, int length);
    // Wakes a thread waiting on the handle and refuses further traffic.
    void (*shutdown)(void* context, int handle);
    void (*close)(void* context, int handle);
    void* context;
};

// The socket stream; a null argument puts it back.
void LOBBY_SetStream(const LOBBY_Stream* stream);
const LOBBY_Stream& LOBBY_CurrentStream();

// Milliseconds on a monotonic clock; a null routine puts the system's back.
typedef uint64_t (*LOBBY_ClockRoutine)();
void LOBBY_SetClock(LOBBY_ClockRoutine routine);
uint64_t LOBBY_Now();

// How long a blocking receive waits before it fails (10 s unless set).
void LOBBY_SetRecvTimeout(int milliseconds);

int LOBBY_SendAll(int handle, const void* bytes, int length);
int LOBBY_RecvAll(int handle, void* buffer, int length);
int LOBBY_SendInt(int handle, int32_t value);
int LOBBY_RecvInt(int handle, int32_t* value);
// The opcode taken from the stream when it is one of `set`, 0 when nothing came within
// 100 ms or the byte taken was none of the set (it is dropped), -1 when the stream failed.
int LOBBY_WaitOpcode(int handle, const char* set);

void LOBBY_PutInt(uint8_t* at, int32_t value);
int32_t LOBBY_GetInt(const uint8_t* at);

// A whole message built in memory, so it goes out under the send lock in one piece.
class LOBBY_Message {
  public:
    LOBBY_Message& byte(uint8_t value);
    LOBBY_Message& integer(int32_t value);
    LOBBY_Message& bytes(const void* data, size_t length);
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
};

// ---- the connection (lobbyconn.cpp) ----

// Sends one message on the connection's socket under the send lock and resets the idle
// time; 1 or LOBBY_ERR_IO.
int LOBBY_SendMessage(const LOBBY_Message& message);
// Sends the player block of `player`; with `move` the move byte follows.
int LOBBY_SendPlayerBlock(const _PlayerInfo& player, bool move);
// One pass of the receive thread's dispatch for an opcode already taken; false when the
// connection is to end.
bool LOBBY_Dispatch(int handle, int opcode);
// The receive thread's loop, run on the calling thread until the connection ends.
void LOBBY_ReceiveLoop();
void LOBBY_ReportError(int code);
// Marks the connection down and wakes its reader; the socket is closed by the caller's
// side (MMDisconnect, MMConnect or LOBBY_Reset).
void LOBBY_DropConnection();
bool LOBBY_IsConnected();
void LOBBY_ResetConnection();

// ---- players and transactions (lobbyplayers.cpp) ----

std::recursive_mutex& LOBBY_PlayersLock();
_PlayerInfo* LOBBY_NewPlayerInfo(const char* name, const char* address, int32_t order, int32_t flags,
                                 int32_t value, int32_t lastRoomSlot, int32_t curRoomSlot);
_PlayerInfo* LOBBY_CopyPlayerInfo(const _PlayerInfo& record);
void LOBBY_ReleasePlayerInfo(_PlayerInfo* record);
// Queues a received record; false (record released) when the queue is full.
bool LOBBY_QueueTransaction(_PlayerInfo* record);
constexpr size_t LOBBY_MAXQUEUED = 4096;
void LOBBY_ApplyTransactions();
void LOBBY_PruneLeavers();
// A copy of the local player's record; false when there is none.
bool LOBBY_CopyLocalPlayer(_PlayerInfo* out);
// The local player's current room-slot, or LOBBY_NOROOMSLOT without a local record.
int32_t LOBBY_MyCurRoomSlot();
void LOBBY_ResetPlayers();
bool LOBBY_SameName(const char* a, const char* b);

// ---- rooms and slots (lobbyrooms.cpp) ----

std::recursive_mutex& LOBBY_RoomsLock();
bool LOBBY_IsNone(int32_t roomSlot);
bool LOBBY_SeatPlayer(int32_t roomSlot, _PlayerInfo* player);
_PlayerInfo* LOBBY_SlotPlayer(int32_t roomSlot);
bool LOBBY_ReseatSlot(int32_t oldRoomSlot, int32_t newRoomSlot, _PlayerInfo* player);
void LOBBY_ClearSlots();
// Empties every slot that seats `player`, before its record is released.
void LOBBY_UnseatEverywhere(const _PlayerInfo* player);
void LOBBY_SetHostFromRoomSlot(_PlayerInfo& player, int32_t roomSlot);
int LOBBY_RoomCount();
void LOBBY_ResetRooms();

// ---- the invisible player's id (lobbyid.cpp) ----

// The id made once and kept in the user's configuration folder.
uint32_t LOBBY_InvisibleId();
// The next call reads the folder again (the id stays kept there).
void LOBBY_ForgetInvisibleId();

// ---- the whole library (lobbylnk.cpp) ----

// Copies a text of up to `size` bytes into a zeroed field; a `terminated` field keeps
// its last byte 0, a name field may be filled whole.
void LOBBY_CopyText(char* to, const char* from, size_t size, bool terminated);

// Ends the connection and its thread and forgets every table, callback and seam.
void LOBBY_Reset();
