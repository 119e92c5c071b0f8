// Blocks of any length and whole files over the message ring.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "game/netplay/huffman.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"

namespace {

// Moves blocks and whole files between two machines as runs of chunks over the message ring.
// Sender and receiver both pick the format from the block length alone: up to NETPLAY_RAWBLOCK
// bytes go as they are, longer blocks go Huffman coded behind a four-byte message with the coded
// length. Both ends must therefore ask for the same n, in the same order. A file is a four-byte
// block with its size, followed by blocks of up to NETPLAY_FILEPIECE bytes, which the receiver
// gathers in a temporary file.
constexpr int32_t kSlack = 1024;  // room for a coded block that came out longer

// The work block lives at the top end of the heap, clear of the game's own data.
struct Work {
    explicit Work(int32_t size) : bytes(static_cast<uint8_t*>(MEM_alloc("comms", size, MEM_TOP))) {}
    ~Work() {
        if (bytes) MEM_free(bytes);
    }
    // Copying is barred because both copies would free the same block.
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    uint8_t* bytes;
};

// Low byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01, and
// getword puts it back.
void putword(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

uint32_t getword(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

int32_t timedout() {
    NETPLAY_Fail(2);
    return -1;
}

int32_t malformed() {
    NETPLAY_Fail(3);
    return -1;
}

uint32_t minuteahead() { return TIMER_ticks() + uint32_t(60 * NETPLAY_TickRate()); }

// The coded length that precedes a coded block; -1 when the game failed meanwhile.
int64_t codedlength() {
    const uint32_t deadline = minuteahead();
    uint8_t word[4];
    for (;;) {
        const int32_t got = NETPLAY_ReceiveMessage(word, 4);
        if (got < 0) return -1;
        // The word is widened unsigned, so FFFFFFFF comes out as 4294967295 and fails the caller's
        // size check instead of passing for the -1 of a failure.
        if (got == 4) return getword(word);
        if (got == 0) {
            if (NETPLAY_Passed(deadline)) return timedout();
            TIMER_wait(1);
        }
    }
}

// Takes chunks until `expected` bytes came; those that would not fit are counted, not copied.
int64_t gather(uint8_t* work, int64_t expected) {
    uint32_t deadline = minuteahead();
    int64_t have = 0;
    uint8_t chunk[NETPLAY_MAXPAYLOAD];
    while (have < expected) {
        const int32_t got = NETPLAY_ReceiveMessage(chunk, NETPLAY_MAXPAYLOAD);
        if (got < 0) return -1;
        if (got == 0) {
            if (NETPLAY_Passed(deadline)) return timedout();
            TIMER_wait(1);
            continue;
        }
        // With 10 expected, chunks of 6 and 6 leave 6 bytes copied and 12 counted; the caller sees
        // more than it expected and returns 0.
        if (have + got <= expected) std::memcpy(work + have, chunk, size_t(got));
        have += got;
        // Each chunk starts the minute afresh, so the limit is on silence and not on the whole
        // block.
        deadline = minuteahead();
    }
    return have;
}

void idlepause() {
    if (NETPLAY_GetLinkKind() == NETPLAY_LINKIPX) TIMER_wait(uint32_t(NETPLAY_TickRate() / 10));
}

// A path that cannot be opened gives size 0, just as an empty file does, and NETPLAY_SendFile
// treats both alike: it sends the zero and reports success.
bool filesize(const char* path, uint32_t* size) {
    std::FILE* f = std::fopen(path, "rb");
    *size = 0;
    if (!f) return false;
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
    std::fclose(f);
    *size = n > 0 ? uint32_t(std::min<long>(n, 0x7FFFFFFF)) : 0;
    return true;
}

// A name beside the target for the pieces until the file is whole.
std::FILE* opentemporary(const char* path, std::string* name) {
    *name = std::string(path) + ".partXXXXXX";
    // mkstemp overwrites the six X in the string, so afterwards name holds the file to rename or
    // remove. As it lies beside the target, the rename stays within one directory and replaces the
    // target in one step.
    const int fd = mkstemp(name->data());
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        std::remove(name->c_str());
    }
    return f;
}

}  // namespace

int32_t NETPLAY_SendBlock(const void* data, int32_t n) {
    if (n < 0 || (n > 0 && !data)) return -1;
    Work work(n + kSlack);
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed() || !work.bytes) return -1;
    int32_t count = n;
    if (n > NETPLAY_RAWBLOCK) {
        // The capacity matches the size of the work block, and it is also the largest coded length
        // NETPLAY_ReceiveBlock accepts.
        count = encodehuf(data, n, work.bytes, n + kSlack, nullptr);
        if (count <= 0) return timedout();
        uint8_t word[4];
        putword(word, uint32_t(count));
        if (NETPLAY_SendChunk(word, 4) != 4) return timedout();
    } else if (n) {
        std::memcpy(work.bytes, data, size_t(n));
    }
    for (int32_t at = 0; at < count; at += NETPLAY_MAXPAYLOAD) {
        if (NETPLAY_HasFailed()) return -1;
        const int32_t sent = NETPLAY_SendChunk(work.bytes + at, std::min(NETPLAY_MAXPAYLOAD, count - at));
        if (sent < 0) return -1;
        if (sent == 0) return timedout();
        SYNCTASK_run(0);
    }
    return n;
}

int32_t NETPLAY_ReceiveBlock(void* buffer, int32_t n) {
    if (n < 0 || (n > 0 && !buffer)) return -1;
    Work work(n + kSlack);
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed() || !work.bytes) return -1;
    const bool coded = n > NETPLAY_RAWBLOCK;
    int64_t expected = n;
    if (coded) {
        expected = codedlength();
        if (expected < 0) return -1;
        // Checked before anything is gathered: gather writes up to expected bytes into a work
        // block of n + kSlack.
        if (expected > int64_t(n) + kSlack) return malformed();
    }
    const int64_t have = gather(work.bytes, expected);
    if (have < 0) return -1;
    if (have > expected) return 0;
    if (!coded) {
        if (n) std::memcpy(buffer, work.bytes, size_t(n));
        return n;
    }
    if (decodehuf(work.bytes, int32_t(expected), buffer, n) != n) return malformed();
    return n;
}

int NETPLAY_SendFile(const char* path) {
    uint32_t size = 0;
    filesize(path, &size);
    uint8_t word[4];
    putword(word, size);
    if (NETPLAY_SendBlock(word, 4) != 4) return 0;
    if (size == 0) return 1;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    uint8_t piece[NETPLAY_FILEPIECE];
    for (uint32_t left = size; left > 0;) {
        const int32_t part = int32_t(std::min<uint32_t>(left, NETPLAY_FILEPIECE));
        // A file that shrank meanwhile goes out padded, so that the peer's count holds.
        const size_t got = std::fread(piece, 1, size_t(part), f);
        std::memset(piece + got, 0, size_t(part) - got);
        NETPLAY_SendBlock(piece, part);
        idlepause();
        left -= uint32_t(part);
    }
    std::fclose(f);
    return NETPLAY_HasFailed() ? 0 : 1;
}

int NETPLAY_ReceiveFile(const char* path) {
    uint8_t word[4];
    if (NETPLAY_ReceiveBlock(word, 4) != 4) return 0;
    const uint32_t size = getword(word);
    // Size 0 ends the transfer with an existing target left as it was.
    if (size == 0) return 1;
    if (size > NETPLAY_MAXFILE) {
        NETPLAY_Fail(3);
        return 0;
    }
    std::string temporary;
    std::FILE* f = opentemporary(path, &temporary);
    bool whole = f != nullptr;
    uint8_t piece[NETPLAY_FILEPIECE];
    for (uint32_t left = size; whole && left > 0;) {
        const int32_t part = int32_t(std::min<uint32_t>(left, NETPLAY_FILEPIECE));
        whole = NETPLAY_ReceiveBlock(piece, part) == part && !NETPLAY_HasFailed() &&
                std::fwrite(piece, 1, size_t(part), f) == size_t(part);
        idlepause();
        left -= uint32_t(part);
    }
    // Closing flushes the last buffered bytes, so it can still fail and must come before the
    // rename.
    if (f && std::fclose(f) != 0) whole = false;
    if (whole && std::rename(temporary.c_str(), path) == 0) return 1;
    if (f) std::remove(temporary.c_str());
    return 0;
}
