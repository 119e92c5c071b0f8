#pragma once
// The stand-in master server's messages: a 16-bit big-endian length of what follows,
// an opcode byte, then the opcode's fields. Read within the frame's bounds.
#include <cstddef>
#include <cstdint>

namespace mastwire {

enum Op : uint8_t {
    // client to server
    kInit = 1,  // record
    kLoginHost = 2,
    kLoginPlayer = 3,
    kRequest = 4,
    kReset = 5,
    kSelect = 6,  // address
    kFetch = 7,   // address
    kUpdate = 8,  // record
    kChat = 9,    // data
    // server to client
    kResult = 0x81,  // 32-bit result, then an optional record
    kJoin = 0x82,    // the joining player's record
    kChatIn = 0x83,  // data
};

constexpr size_t kRecord = 72;
constexpr size_t kAddress = 20;
constexpr size_t kAddressAt = 52;
constexpr size_t kChatMax = 250;
// The largest body: a chat line, longer than a result with a record.
constexpr size_t kBodyMax = 1 + (kChatMax > 4 + kRecord ? kChatMax : 4 + kRecord);
constexpr size_t kFrameMax = 2 + kBodyMax;

struct Message {
    Op op;
    int32_t result;  // kResult
    bool hasrecord;  // kInit, kUpdate, kJoin, kResult with an entry
    uint8_t record[kRecord];
    uint8_t address[kAddress];  // kSelect, kFetch
    uint16_t length;            // kChat, kChatIn
    uint8_t data[kChatMax];
};

// Writes one frame into out (at least kFrameMax bytes); its length.
size_t frame(uint8_t* out, Op op, const void* fields = nullptr, size_t size = 0);
size_t result(uint8_t* out, int32_t value, const void* record = nullptr);

// Given the bytes received so far: the length of the first whole frame, 0 while it is
// incomplete, -1 when its length cannot be a frame (the stream is then unusable).
int32_t complete(const uint8_t* data, size_t size);
// Reads one whole frame; false when its opcode or fields do not fit.
bool parse(const uint8_t* frame, size_t size, Message* out);

}  // namespace mastwire

namespace mastwire {

// Blocking reads and writes of whole frames on a stream socket; false when the link
// ended or carried something that is not a frame.
bool send(int socket, const uint8_t* frame, size_t size);
bool receive(int socket, Message* out);

}  // namespace mastwire
