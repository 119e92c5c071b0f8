#pragma once
// Connections: a packet protocol, an optional link device under it and the owner's
// callbacks over it. Open connections are polled once a tick on the secondary timer
// thread; the receive, lost and timed-out callbacks run there.
#include <atomic>
#include <cstdint>

#include "tolm/pc/thread.h"

struct CONN;
struct CONN_DEVICE;
struct CONN_LAYERSTACK;
struct GATHER_GAME;

// Reads and decodes the input waiting on a connection's device.
using CONN_PUMP = void (*)(CONN* connection);

struct CONN_PROTOCOL {
    int32_t kind;  // 0 reliable or link-layer packets, 1 TCP stream, 5 unreliable packets
    // With a null connection: the size of the private block for these arguments.
    int32_t (*open)(CONN* connection, const CONN_DEVICE* device, int32_t maxpayload, int32_t last);
    int (*send)(CONN* connection, const void* data, uint32_t lengthword);
    int (*cansend)(CONN* connection);  // a packet of the maximum payload would be taken now
    void (*poll)(CONN* connection);    // null when the protocol needs no polling
    int (*close)(CONN* connection);    // 1 when the connection was closed
};

struct CONN_DEVICE {
    int (*open)(CONN* connection, CONN_PUMP pump);  // non-zero when usable
    void (*close)(CONN* connection);
    int (*poll)(CONN* connection);  // non-zero while connected
    int32_t (*space)(CONN* connection);
    int32_t (*waiting)(CONN* connection);
    int32_t (*read)(CONN* connection, void* buffer, int32_t size);
    int32_t (*write)(CONN* connection, const void* data, int32_t length);  // all or nothing
    uint16_t writesize;   // used inside the datagram device only
    uint8_t mincapacity;  // the protocols raise a smaller maximum payload to this
    uint8_t packets;      // 1: each read gives one whole packet; 0: a byte stream
};

enum : int16_t {
    CONN_LINKDATAGRAM = 0,
    CONN_LINKTCP = 1,
    CONN_LINKSERIAL = 3,
    CONN_LINKMODEM = 4,
    CONN_LINKTAPI = 6,
};

// Bit 31 of a length word asks the packet protocols for an unsequenced packet.
constexpr uint32_t CONN_UNSEQUENCED = 0x80000000u;
constexpr uint32_t CONN_LENGTHMASK = 0x00FFFFFFu;
constexpr uint32_t CONN_FLAGMASK = 0xFF000000u;

// Device areas: each device kind lays out the tail of the record its own way.
struct CONN_SERIALAREA {  // serial port, telephony and AT modems
    int32_t connected;
    int32_t port;
    int32_t modem;
    int32_t speed;
    int32_t parity;
    int32_t stopbits;
    int32_t databits;
    int32_t speaker;
    int32_t tone;
    const char* init[3];
    const char* dialprefix;
    const char* number;  // null to answer
};

struct CONN_TCPAREA {
    uint8_t peer[20];
    int32_t socket;
    GATHER_GAME* game;
};

struct CONN_DATAGRAMAREA {
    uint8_t peer[20];
    int32_t linkstate;  // threads share it through std::atomic_ref
    GATHER_GAME* game;
};

// One per connection, owned and zeroed by the caller. Lives in memory only.
struct CONN {
    CONN* link;  // the list that holds the record
    uint32_t spare;
    const CONN_PROTOCOL* protocol;
    uintptr_t deviceword[2];  // the datagram device keeps the protocol's pump in the first
    void* state;              // the protocol's private block
    int (*abortcheck)(CONN* connection);
    void (*lost)(CONN* connection);
    int (*timedout)(CONN* connection);  // the new countdown; 0 drops the connection
    int (*receive)(CONN* connection, const void* data, int32_t length);  // 0 refuses
    std::atomic<int32_t> countdown;  // ticks to the idle time-out; 0 closed
    int16_t linkkind;
    uint16_t ackdelay;        // polls between unprompted acknowledgements
    uint16_t resendinterval;  // polls before a resend request is repeated
    uint16_t retransmit;      // polls before an unacknowledged packet goes again
    CONN_LAYERSTACK* layers;
    union {
        CONN_SERIALAREA serial;
        CONN_TCPAREA tcp;
        CONN_DATAGRAMAREA datagram;
    } area;
};

// ---- Layers ---------------------------------------------------------------------------------

struct CONN_SENDENTRY {
    uint32_t flags;  // the top byte of the length word, in place
    uint32_t length;
    const void* data;
};

// How far a passage through the stack has come.
struct CONN_PASSAGE {
    CONN_LAYERSTACK* stack;
    int32_t index;
};

using CONN_LAYERROUTINE = int (*)(CONN* connection, void* context, int32_t count, CONN_SENDENTRY* vector,
                                  CONN_PASSAGE* passage);

struct LAYER {
    LAYER* link;
    CONN_LAYERROUTINE send;
    CONN_LAYERROUTINE receive;
    void* context;
};

// Index 0 is the layer nearest the protocol (the head, the one added last).
struct CONN_LAYERSTACK {
    LIST_Head list;
    int32_t last;  // index of the layer farthest from the protocol
};

int CONN_addlayer(CONN* connection, CONN_LAYERROUTINE send, CONN_LAYERROUTINE receive, void* context);
int CONN_layersenddown(CONN* connection, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage);
int CONN_layerreceiveup(CONN* connection, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage);

// The most the bottom of the stack joins into one packet, and the deepest stack.
constexpr int32_t CONN_JOINMAX = 4096;
constexpr int32_t CONN_MAXLAYERS = 8;

// ---- The layer ------------------------------------------------------------------------------

extern std::atomic<int32_t> CONNpackettimeout;  // ticks; 400 at start, never 0 at an open

void CONN_init();
void CONN_exit();
void CONN_closeall();
int32_t CONN_open(CONN* connection, const CONN_PROTOCOL* protocol, const CONN_DEVICE* device,
                  int32_t maxpayload, int32_t last);
int CONN_transmit(CONN* connection, const void* data, uint32_t lengthword);
int CONN_cansend(CONN* connection);
// Not from the connection's own callbacks: the polling task's removal takes the
// application lock, which an open on the main thread may hold while it waits for the
// secondary timer.
int CONN_close(CONN* connection);

// The time fields a device open fills where the caller left them 0, and its link kind.
void CONN_settimes(CONN* connection, int16_t linkkind);

// How many open connections the polling task serves.
int32_t CONN_polledcount();
// Which list holds the record: 0 none, 1 the open list, 2 the closed list.
int CONN_whichlist(CONN* connection);

// ---- For the protocols ----------------------------------------------------------------------

struct CONN_OPENSTEPS {
    CONN_PUMP pump;                     // handed to the device
    int (*arrived)(CONN* connection);   // the first valid packet from the peer has come
    void (*release)(CONN* connection);  // frees a private block the protocol allocated
    int sleepms;                        // off the main thread: 0 sleeps a tick, else this
};

// The open handshake every packet protocol shares, once its private block is ready:
// opens the device (when there is one), waits for the peer while the abort check
// allows, and returns 1, or 0 with the connection off both lists.
int CONN_handshake(CONN* connection, const CONN_DEVICE* device, const CONN_OPENSTEPS* steps);

// A payload the protocol accepted from the peer, up through the layers to the owner.
int CONN_deliver(CONN* connection, const void* data, int32_t length);

// A connection that dropped: countdown 0, the owner told, moved to the closed list.
void CONN_drop(CONN* connection);

// Takes the connection off both lists.
void CONN_unlist(CONN* connection);

// Puts an opened connection on the open list, for protocols that open without the handshake.
void CONN_enlist(CONN* connection);
// Walks the open list under its lock.
int32_t CONN_walkopen(LIST_Routine routine, void* argument);
// One waiting step of an open: the main thread runs the sync tasks for a tick, another
// thread sleeps (sleepms, or a tick when 0); false when the open is abandoned.
bool CONN_waitstep(CONN* connection, int sleepms);
