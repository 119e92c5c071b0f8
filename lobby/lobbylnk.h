#pragma once
// lobbylnk: the client of the matchmaking lobby. The program itself uses four of these
// exports to upload a match result; a lobby front end uses all of them.
#include <cstdint>

#if defined(LOBBYLNK_BUILD_SHARED)
#define LOBBYLNK_API __attribute__((visibility("default")))
#else
#define LOBBYLNK_API
#endif

// Result codes of the exports.
enum {
    LOBBY_OK = 1,
    LOBBY_ERR_CONNECT = -2001,
    LOBBY_ERR_SOCKET = -2002,
    LOBBY_ERR_ANSWER = -2003,
    LOBBY_ERR_IO = -2004,
    LOBBY_ERR_ACK = -2005,
    LOBBY_ERR_NOFILE = -2006,
};

// Player flags.
enum {
    LOBBY_FLAG_HOST = 1,
    LOBBY_FLAG_INFLIGHT = 2,
    LOBBY_FLAG_LEAVING = 4,
};

// A room-slot is room << 8 | slot; this value (room 255) seats nobody.
constexpr int32_t LOBBY_NOROOMSLOT = 0xFFFF;
constexpr int LOBBY_NAMESIZE = 24;  // names are fixed fields, not necessarily terminated
constexpr int LOBBY_TEXTSIZE = 256;
constexpr int LOBBY_DESCSIZE = 80;

struct _PlayerInfo {
    char name[LOBBY_NAMESIZE];
    char address[LOBBY_TEXTSIZE];
    int32_t order;
    int32_t flags;
    int32_t value;
    int32_t lastRoomSlot;
    int32_t curRoomSlot;
};

struct _PlayerInfoListNode {
    _PlayerInfo* player;
    _PlayerInfoListNode* next;
};

struct _RoomSlot {
    int32_t occupied;
    int32_t value;
    _PlayerInfo* player;
    char command[LOBBY_TEXTSIZE];
};

struct _Room {
    int32_t index;
    int32_t slotCount;
    char name[LOBBY_NAMESIZE];
    char description[LOBBY_DESCSIZE];
    _RoomSlot* slots;
};

typedef void (*LOBBY_ChatCallback)(char* text, int length);
typedef void (*LOBBY_ErrorCallback)(int code);
typedef void (*LOBBY_TransactionsCallback)();
typedef void (*LOBBY_StartGameCallback)(int room);

extern "C" {

LOBBYLNK_API int MMConnect(char* host, int port);
LOBBYLNK_API int MMDisconnect();
LOBBYLNK_API int MMJoinServer();
LOBBYLNK_API int MMInvisJoinServer();
LOBBYLNK_API int MMSendChat(char* text, int length);
LOBBYLNK_API void MMStartGame();
LOBBYLNK_API void MMStartListening();
// A new buffer of the file and a terminating 0, freed with free(); null on failure.
LOBBYLNK_API char* MMDownLoadConfigFile(char* name);
LOBBYLNK_API int sendMSresults(void* ignored, char* data, int length);
LOBBYLNK_API int MMIsInGame();

LOBBYLNK_API void MMRegisterChatCallback(LOBBY_ChatCallback routine);
LOBBYLNK_API void MMRegisterErrorCallback(LOBBY_ErrorCallback routine);
LOBBYLNK_API void MMRegisterNewTransactionsCallback(LOBBY_TransactionsCallback routine);
LOBBYLNK_API void MMRegisterStartGameCallback(LOBBY_StartGameCallback routine);

LOBBYLNK_API int MMInitMyPlayerInfo(char* name, char* address);
LOBBYLNK_API void MMSetInFlight(int on);
LOBBYLNK_API int MMIsMyPlayerHost();
LOBBYLNK_API int MMGetMyCurRoomSlot();
LOBBYLNK_API int MMGetMyLastRoomSlot();
LOBBYLNK_API int MMChangeMyRoom(int room, int slot);
// The lists and the room handed out are the library's copies, valid until the next
// call of the same getter.
LOBBYLNK_API _PlayerInfoListNode* MMGetAllPlayers();
LOBBYLNK_API _PlayerInfoListNode* MMGetPlayerTransactionList();
LOBBYLNK_API void MMRefreshFullPlayerInfoList();
LOBBYLNK_API int MMIsInFlight(int flags);
LOBBYLNK_API int MMIsLeaving(int flags);
LOBBYLNK_API int MMIsHost(int flags);
LOBBYLNK_API int MMGetRoomIndex(int roomSlot);
LOBBYLNK_API int MMGetSlotIndex(int roomSlot);

LOBBYLNK_API void MMInitializeRooms(int count);
LOBBYLNK_API void MMInitializeSlots(int room, int slots, char* name, char* description);
LOBBYLNK_API void MMInitializeSlotCommand(int room, int slot, char* command, int value);
LOBBYLNK_API _Room* MMGetRoom(int room);

LOBBYLNK_API int fnlobbylnk();
LOBBYLNK_API extern int nlobbylnk;

}  // extern "C"

class LOBBYLNK_API Clobbylnk {
  public:
    Clobbylnk();
    Clobbylnk& operator=(const Clobbylnk& other);

  private:
    int32_t member_;
};
