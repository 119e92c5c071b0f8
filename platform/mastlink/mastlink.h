#pragma once
// The master-server client library's calls, as the program binds them by name from the
// shared object. A result of 1 is success unless a call says otherwise.
#include <cstdint>

// The join notification: a connection record (none from this library: null) and the
// joining player's 72-byte entry.
typedef int32_t (*MSjoinproc)(void* connection, const void* entry);
// Chat from another member.
typedef void (*MSchatproc)(const void* data, int32_t length);

enum : int32_t {
    MS_RECORDSIZE = 72,  // game and player records
    MS_ADDRESSAT = 52,   // the record's 20-byte network address follows the description
    MS_ADDRESSSIZE = 20,
    MS_DESCRIPTION = 52,
    MS_ASKAGAIN = 1006,  // requestMSgame: no entry yet
    MS_CHATMAX = 250,
};

// The game identifier that selectMSgame and fetchMSgame take is the listed entry's
// 20-byte network address.
extern "C" {
int32_t connectMS(const char* server);
int32_t closeMS();
int32_t initializeMS(const void* record, const void* filter, int32_t recordsize, int32_t reserved);
int32_t loginMShost(MSjoinproc join);
int32_t loginMSPlayer();
int32_t initializeMSchat(MSchatproc chat, int32_t maxlength);
int32_t requestMSgame(void* request, void* entry);
int32_t resetMSfilter();
int32_t selectMSgame(const void* game);
int32_t fetchMSgame(const void* game, void* buffer);
int32_t updateMSgame(const void* record);
int32_t sendMSchat(const void* data, int32_t length);
}
