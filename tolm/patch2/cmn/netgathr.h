#pragma once
// Gathering services (ways to meet other players on a network), their registry, the
// gathered game that is the program's presence on one, and the datagram link device
// that carries connections between the members of a gathered game.
#include <atomic>
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

struct GATHER_GAME;

// A transport's endpoint, opaque to everyone but its service.
using NET_ENDPOINT = void;
using NET_RECEIVE = void (*)(void* owner, const uint8_t* address);  // a datagram or packet came
using NET_IDLE = void (*)(void* owner);                             // output may go

constexpr int32_t NET_ADDRESSSIZE = 20;

struct NETSERVICE_OPS {
    int32_t (*start)();  // the largest datagram payload, 0 when it cannot work
    int (*stop)();
    NET_ENDPOINT* (*openendpoint)(uint16_t port, void* owner, NET_RECEIVE receive);
    void (*closeendpoint)(NET_ENDPOINT* endpoint);
    int32_t (*endpointport)(NET_ENDPOINT* endpoint);
    int (*startadvertising)(NET_ENDPOINT* endpoint, const char* name, const uint8_t* address);
    int (*stopadvertising)(NET_ENDPOINT* endpoint);
    int (*startsearch)(NET_ENDPOINT* endpoint, const char* filter);
    int (*stopsearch)(NET_ENDPOINT* endpoint);
    int (*parseaddress)(NET_ENDPOINT* endpoint, const char* text, uint16_t port, uint8_t* address);
    int (*addresstext)(NET_ENDPOINT* endpoint, const uint8_t* address, char* text, int32_t* port);
    int (*compareaddress)(NET_ENDPOINT* endpoint, const uint8_t* a, const uint8_t* b);
    int (*localaddress)(NET_ENDPOINT* endpoint, uint8_t* address);
    int (*sendqueueempty)(NET_ENDPOINT* endpoint);
    int32_t (*receivedcount)(NET_ENDPOINT* endpoint);
    // address null broadcasts.
    int (*send)(NET_ENDPOINT* endpoint, const uint8_t* address, uint8_t type, const void* data,
                int32_t length);
    // Takes the first queued datagram that is not of type *type, or is of that type from
    // *address; fills both with what it took and copies at most size bytes. Answers the
    // datagram's whole length, -1 when none was queued.
    int32_t (*receive)(NET_ENDPOINT* endpoint, uint8_t* address, uint8_t* type, void* buffer, int32_t size);
    void (*discard)(NET_ENDPOINT* endpoint, const uint8_t* address, uint8_t type);
    int (*setidle)(NET_ENDPOINT* endpoint, NET_IDLE hook);
};

struct NETSERVICE {
    const char* name;
    uint8_t id[16];
    NETSERVICE_OPS ops;
};

// A service is named by the address of its id.
using NET_SERVICEHANDLE = const uint8_t*;

using GATHER_SERVICECALLBACK = int (*)(NET_SERVICEHANDLE service, const char* name, int32_t a, int32_t b);
using GATHER_JOINCALLBACK = int (*)(GATHER_GAME* game, const uint8_t* address);
using GATHER_MESSAGECALLBACK = void (*)(GATHER_GAME* game, const void* data, int32_t length);
// A game found by an enumeration: its 52-byte description, its player count and its
// server's address; 0 ends the enumeration.
using GATHER_FOUNDCALLBACK = int (*)(GATHER_GAME* game, const void* description, int32_t players,
                                     const uint8_t* address);
// One player of a listing: the 92-byte member record (address, name, game type), its
// index (0 the host) and a flag set for the host; 0 ends the listing.
using GATHER_PLAYERCALLBACK = int (*)(GATHER_GAME* game, const uint8_t* record, int32_t index, int32_t host);

struct GATHER_OPS {
    int32_t kind;
    // With a listing routine the open routine checks the service id itself.
    int (*listservices)(GATHER_SERVICECALLBACK callback, int32_t a, int32_t b, int32_t players);
    int32_t (*opengame)(GATHER_GAME* game, const uint8_t* appid, NET_SERVICEHANDLE service, uint16_t port,
                        const char* player, const char* gametype);
    int (*closegame)(GATHER_GAME* game);
    int (*enumerate)(GATHER_GAME* game, GATHER_FOUNDCALLBACK found, int32_t ticks, const char* key);
    int (*join)(GATHER_GAME* game, const uint8_t* server, const char* key);
    int (*getdescription)(GATHER_GAME* game, const uint8_t* server, void* description);
    int (*advertise)(GATHER_GAME* game, const void* description, const char* key, GATHER_JOINCALLBACK join);
    int (*setdescription)(GATHER_GAME* game, const void* description);
    int (*hide)(GATHER_GAME* game, int freehosted);
    int (*show)(GATHER_GAME* game);
    int (*leave)(GATHER_GAME* game);
    int (*listplayers)(GATHER_GAME* game, const uint8_t* server, GATHER_PLAYERCALLBACK callback);
    int (*killplayer)(GATHER_GAME* game, const uint8_t* player);
    int32_t (*openconnection)(CONN* connection, int32_t maxpayload, int32_t flags);
    int (*settings)(GATHER_GAME* game, const void* block);
    int (*messagehandler)(GATHER_GAME* game, const uint8_t* address, uint8_t type, const void* data,
                          int32_t length);
    int (*messagecallbackchanged)(GATHER_GAME* game);
    int (*sendmessage)(GATHER_GAME* game, const void* data, int32_t length);
};

// Owned by the caller; lives in memory only.
struct GATHER_GAME {
    GATHER_GAME* link;
    uint32_t kept;  // survives a re-open
    const GATHER_OPS* ops;
    const NETSERVICE* service;
    NET_ENDPOINT* endpoint;
    GATHER_JOINCALLBACK joincallback;
    std::atomic<GATHER_MESSAGECALLBACK> messagecallback;  // read on the transport's threads
    void* hosted;
    void* request;
    uint8_t server[NET_ADDRESSSIZE];
    uint8_t ownaddress[NET_ADDRESSSIZE];
    char player[52];
    char gametype[20];
    uint8_t appid[16];
    std::atomic<int32_t> open;
    int32_t listingcountdown;
    int32_t servercountdown;
    std::atomic<int32_t> links;
};

// Datagram types of the link device.
enum : uint8_t { GATHER_LINKDATA = '=', GATHER_LINKREQUEST = 'q', GATHER_LINKREFUSED = '!' };

extern const CONN_DEVICE GATHER_linkdevice;
extern std::atomic<int32_t> GATHERretryinterval;  // ticks between repeated requests

// Registers a service with its game operations once; answers its handle (null when the
// registry is full).
NET_SERVICEHANDLE GATHER_register(const NETSERVICE* service, const GATHER_OPS* ops);
int32_t GATHER_servicecount();
int GATHER_enumservices(GATHER_SERVICECALLBACK callback, int32_t a, int32_t b, int32_t players);

int32_t GATHER_open(GATHER_GAME* game, GATHER_JOINCALLBACK join, const uint8_t* appid,
                    NET_SERVICEHANDLE service, uint16_t port, const char* player, const char* gametype);
int GATHER_close(GATHER_GAME* game);
int GATHER_enumerate(GATHER_GAME* game, GATHER_FOUNDCALLBACK found, int32_t ticks, const char* key);
int GATHER_join(GATHER_GAME* game, const uint8_t* server, const char* key);
int GATHER_getdescription(GATHER_GAME* game, const uint8_t* server, void* description);
int GATHER_advertise(GATHER_GAME* game, const void* description, const char* key, GATHER_JOINCALLBACK join);
int GATHER_setname(GATHER_GAME* game, const void* description);
int GATHER_hide(GATHER_GAME* game, int freehosted);
int GATHER_show(GATHER_GAME* game);
int GATHER_stopadvertising(GATHER_GAME* game);
int GATHER_listplayers(GATHER_GAME* game, const uint8_t* server, GATHER_PLAYERCALLBACK callback);
int GATHER_kickplayer(GATHER_GAME* game, const uint8_t* player);
int GATHER_setsettings(GATHER_GAME* game, const void* block);
int GATHER_setmessagecallback(GATHER_GAME* game, GATHER_MESSAGECALLBACK callback);
int GATHER_sendmessage(GATHER_GAME* game, const void* data, int32_t length);
int GATHER_setidle(GATHER_GAME* game, NET_IDLE hook);
int GATHER_compareaddress(GATHER_GAME* game, const uint8_t* a, const uint8_t* b);
int GATHER_parseaddress(GATHER_GAME* game, const char* text, uint16_t port, uint8_t* address);
int GATHER_addresstext(GATHER_GAME* game, const uint8_t* address, char* text, int32_t* port);
int32_t GATHER_port(GATHER_GAME* game);
// 1 when the record is on the open-games list.
int GATHER_isopen(GATHER_GAME* game);
int32_t CONN_opengathered(CONN* connection, int32_t maxpayload, int32_t flags, GATHER_GAME* game);

// The receive callback a gathered game gives its datagram endpoint.
void GATHER_received(void* owner, const uint8_t* address);
