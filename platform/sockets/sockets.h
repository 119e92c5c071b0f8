#pragma once
// Stream and datagram sockets on POSIX, in the shape the network code was written for:
// sockets are ints (-1 none), failures leave a numbered error code that the callers
// test, and the start and stop of the socket layer are counted.
#include <cstdint>

namespace sockets {

// The error codes the callers test.
enum : int32_t {
    kWouldBlock = 10035,  // also: a connect in progress
    kFault = 10014,
    kInvalid = 10022,
    kMessageSize = 10040,  // a datagram longer than the buffer; it is gone
    kNoProtocol = 10047,
    kAddressInUse = 10048,
    kAddressUnavailable = 10049,
    kNetworkDown = 10050,
    kNetworkUnreachable = 10051,
    kNoBuffers = 10055,
    kAlreadyConnected = 10056,
    kTimedOut = 10060,
    kRefused = 10061,
    kHostDown = 10064,
    kHostUnreachable = 10065,
    kOther = 10000,
};

// A socket address as the callers keep it: 16 bytes, family 2 for IPv4, the port and
// the address in network order.
struct Address {
    uint16_t family;
    uint8_t port[2];
    uint8_t ip[4];
    uint8_t zero[8];
};
static_assert(sizeof(Address) == 16);

int32_t lasterror();
int32_t fromerrno(int value);

// Counted; the last stop ends the layer. Start answers the largest datagram (0: none).
int32_t start();
int stop();
int32_t started();

int tcp();
int udp();
int closesocket(int s);
int shutdownboth(int s);
// Binds the layer's bind address (any address unless a test narrowed it) and the port.
int bindport(int s, uint16_t port);
// Binds one given IPv4 address and the port.
int bindto(int s, const uint8_t ip[4], uint16_t port);
int listenon(int s, int backlog);
int acceptfrom(int s, Address* peer);
int connectto(int s, const Address& peer);
int nonblocking(int s);
int keepalivenodelay(int s);
int localaddress(int s, Address* out);
int socketerror(int s);  // the pending error as a code, 0 none
// Byte counts, or -1 with the code in lasterror().
int32_t sendbytes(int s, const void* data, int32_t length);
int32_t receive(int s, void* buffer, int32_t size, bool peek);
int32_t sendto(int s, const Address& to, const void* data, int32_t length);
// A datagram longer than size is consumed and fails with kMessageSize.
int32_t receivefrom(int s, Address* from, void* buffer, int32_t size);

// What a wait watches and what it found.
enum : int16_t { kRead = 1, kWrite = 2, kError = 4 };
struct Watch {
    int socket;
    int16_t want;
    int16_t found;
};
// Waits up to the given milliseconds; the number of sockets with something found.
int32_t wait(Watch* watches, int32_t count, int32_t milliseconds);

// Dotted IPv4 text to 4 bytes, no lookup; false when it is not four numbers.
bool dotted(const char* text, uint8_t out[4]);
// The first IPv4 address of a host name; false when none.
bool lookup(const char* name, uint8_t out[4]);

// The address endpoints bind (0.0.0.0 unless set); tests set 127.0.0.1.
void setbindaddress(const uint8_t ip[4]);

}  // namespace sockets
