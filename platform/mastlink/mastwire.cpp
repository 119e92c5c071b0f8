/*
 * Builds, checks and carries length-prefixed messages between the master server and its client
 * library. The frame builders write into a caller's buffer, which send pushes out whole. In the
 * other direction receive reads the two length bytes, has complete check them, reads the body and
 * lets parse turn it into a Message. The functions keep no state of their own, so serialising use
 * of a socket is up to the caller.
 */
#include "platform/mastlink/mastwire.h"

#include <cstring>

namespace mastwire {

// Fields beyond 250 bytes are cut without notice. The length counts the opcode but not itself: a
// 72-byte record gives body 73, prefix 00 49 and a frame of 75 bytes.
size_t frame(uint8_t* out, Op op, const void* fields, size_t size) {
    if (size > kBodyMax - 1) size = kBodyMax - 1;
    const size_t body = 1 + size;
    out[0] = uint8_t(body >> 8);
    out[1] = uint8_t(body);
    out[2] = op;
    if (size) std::memcpy(out + 3, fields, size);
    return 2 + body;
}

// The frame is 7 bytes without a record and 79 with one; that length is how parse tells them
// apart.
size_t result(uint8_t* out, int32_t value, const void* record) {
    uint8_t fields[4 + kRecord];
    const uint32_t v = uint32_t(value);
    fields[0] = uint8_t(v >> 24);
    fields[1] = uint8_t(v >> 16);
    fields[2] = uint8_t(v >> 8);
    fields[3] = uint8_t(v);
    if (record) std::memcpy(fields + 4, record, kRecord);
    return frame(out, kResult, fields, record ? sizeof fields : 4);
}

int32_t complete(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t body = size_t(data[0]) << 8 | data[1];
    // A body holds at least its opcode, so zero is as invalid as a length over the limit.
    if (body == 0 || body > kBodyMax) return -1;
    return size < 2 + body ? 0 : int32_t(2 + body);
}

// Demands exactly one frame, with nothing after it. *out may already be overwritten when the
// result is false.
bool parse(const uint8_t* frame, size_t size, Message* out) {
    if (complete(frame, size) != int32_t(size)) return false;
    const uint8_t* f = frame + 3;
    const size_t n = size - 3;
    *out = Message{};
    out->op = Op(frame[2]);
    switch (out->op) {
    case kLoginHost:
    case kLoginPlayer:
    case kRequest:
    case kReset: return n == 0;
    case kInit:
    case kUpdate:
    case kJoin:
        if (n != kRecord) return false;
        std::memcpy(out->record, f, kRecord);
        out->hasrecord = true;
        return true;
    case kSelect:
    case kFetch:
        if (n != kAddress) return false;
        std::memcpy(out->address, f, kAddress);
        return true;
    case kChat:
    case kChatIn:
        if (n > kChatMax) return false;
        std::memcpy(out->data, f, n);
        out->length = uint16_t(n);
        return true;
    case kResult:
        if (n != 4 && n != 4 + kRecord) return false;
        out->result = int32_t(uint32_t(f[0]) << 24 | uint32_t(f[1]) << 16 | uint32_t(f[2]) << 8 | f[3]);
        out->hasrecord = n > 4;
        if (out->hasrecord) std::memcpy(out->record, f + 4, kRecord);
        return true;
    }
    return false;
}

}  // namespace mastwire

#include <cerrno>
#include <sys/socket.h>

namespace mastwire {

namespace {

bool readall(int socket, uint8_t* to, size_t size) {
    // A stream may deliver a frame in pieces, so reading goes on until size is met; an end of
    // stream midway is a failure.
    while (size) {
        const ssize_t got = ::recv(socket, to, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        size -= size_t(got);
    }
    return true;
}

}  // namespace

bool send(int socket, const uint8_t* frame, size_t size) {
    while (size) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process.
        const ssize_t put = ::send(socket, frame, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        frame += put;
        size -= size_t(put);
    }
    return true;
}

bool receive(int socket, Message* out) {
    uint8_t buffer[kFrameMax];
    if (!readall(socket, buffer, 2)) return false;
    // With only the prefix present, a valid length gives 0 and a bad one -1. This check comes
    // before the body is read because it keeps the body within buffer.
    const int32_t whole = complete(buffer, 2);
    if (whole < 0) return false;
    if (whole == 0 && !readall(socket, buffer + 2, (size_t(buffer[0]) << 8 | buffer[1]))) return false;
    const size_t size = 2 + (size_t(buffer[0]) << 8 | buffer[1]);
    return parse(buffer, size, out);
}

}  // namespace mastwire
