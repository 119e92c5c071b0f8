#pragma once
// Telephony line calls. There is no telephony service on this platform: unless a provider
// is installed (tests install one), every call answers kUnavailable, as when the service's
// library is missing. Arguments are our own plain forms of what the calls carry.
#include <cstdint>

namespace tapi {

constexpr int32_t kUnavailable = int32_t(0x80000049);
constexpr uint32_t kVersion14 = 0x00010004;

// Media mode and privileges.
constexpr uint32_t kDataModem = 0x10;
constexpr uint32_t kOwner = 0x4;
constexpr uint32_t kNoPrivilege = 0x1;

// Messages to the callback.
enum Message : uint32_t { kCallInfo = 1, kCallState = 2, kLineDevState = 8, kReply = 12 };
// Call states (param1 of kCallState) and disconnect modes (param2 with kDisconnected).
enum CallState : uint32_t {
    kIdle = 0x1,
    kOffering = 0x2,
    kBusy = 0x40,
    kConnected = 0x100,
    kDisconnected = 0x4000,
};
enum DisconnectMode : uint32_t {
    kNormal = 0x1,
    kRejected = 0x2,
    kPickup = 0x4,
    kLineBusy = 0x10,
    kNoAnswer = 0x20
};

// (device or call, message, instance, param1, param2, param3); may come from any thread.
using Callback = void (*)(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                          uintptr_t param2, uintptr_t param3);

struct DevCaps {
    uint32_t mediamodes;
    char name[64];
};

struct LineStatus {
    uint32_t flags;
};

struct CallParams {
    uint32_t bearermode;  // 1 voice
    uint32_t mediamode;
    uint32_t flags;         // 1 secure
    uint32_t dialtonewait;  // milliseconds
};

constexpr int kDevConfigMax = 8000;
constexpr int kNumberMax = 128;

// The sixteen calls. Results are 0 or positive on success, negative errors otherwise
// (make call answers a positive request id).
struct Provider {
    int32_t (*answer)(uint32_t call);
    int32_t (*close)(uint32_t line);
    int32_t (*deallocatecall)(uint32_t call);
    int32_t (*drop)(uint32_t call);
    int32_t (*getdevcaps)(uint32_t app, uint32_t device, uint32_t version, DevCaps* caps);
    int32_t (*getdevconfig)(uint32_t device, uint8_t* config, uint32_t* size);  // size in: room
    // The line's or the call's (call 0: the line's) handle of a device class; -1 none.
    int32_t (*getid)(uint32_t line, uint32_t call, const char* deviceclass, int* handle);
    int32_t (*getlinedevstatus)(uint32_t line, LineStatus* status);
    int32_t (*initialize)(uint32_t* app, Callback callback, uint32_t* devices);
    int32_t (*makecall)(uint32_t line, uint32_t* call, const char* dialable, uint32_t country,
                        const CallParams* params);
    int32_t (*negotiateapiversion)(uint32_t app, uint32_t device, uint32_t low, uint32_t high,
                                   uint32_t* version);
    int32_t (*open)(uint32_t app, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
                    uint32_t privileges, uint32_t mediamodes);
    int32_t (*setdevconfig)(uint32_t device, const uint8_t* config, uint32_t size);
    int32_t (*setstatusmessages)(uint32_t line, uint32_t linestates, uint32_t addressstates);
    int32_t (*shutdown)(uint32_t app);
    int32_t (*translateaddress)(uint32_t app, uint32_t device, const char* number, char* dialable,
                                uint32_t* size);
};

// Null takes the provider away again.
void install(const Provider* provider);

int32_t answer(uint32_t call);
int32_t close(uint32_t line);
int32_t deallocatecall(uint32_t call);
int32_t drop(uint32_t call);
int32_t getdevcaps(uint32_t app, uint32_t device, uint32_t version, DevCaps* caps);
int32_t getdevconfig(uint32_t device, uint8_t* config, uint32_t* size);
int32_t getid(uint32_t line, uint32_t call, const char* deviceclass, int* handle);
int32_t getlinedevstatus(uint32_t line, LineStatus* status);
int32_t initialize(uint32_t* app, Callback callback, uint32_t* devices);
int32_t makecall(uint32_t line, uint32_t* call, const char* dialable, uint32_t country,
                 const CallParams* params);
int32_t negotiateapiversion(uint32_t app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version);
int32_t open(uint32_t app, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
             uint32_t privileges, uint32_t mediamodes);
int32_t setdevconfig(uint32_t device, const uint8_t* config, uint32_t size);
int32_t setstatusmessages(uint32_t line, uint32_t linestates, uint32_t addressstates);
int32_t shutdown(uint32_t app);
int32_t translateaddress(uint32_t app, uint32_t device, const char* number, char* dialable, uint32_t* size);

}  // namespace tapi
