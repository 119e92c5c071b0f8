// Arbitrary server byte streams into the master-server client's frame reading.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz/driver/seeds.h"
#include "platform/mastlink/mastwire.h"

// Puts the input into one end of a local socket pair and reads frames from the other until
// mastwire::receive gives up. Shutting down the writing side gives the reader an end of stream
// instead of an endless wait. Nobody reads during the write, so the 4096-byte limit also keeps it
// from filling the socket and blocking.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    if (size) (void)!::write(pair[0], data, size);
    ::shutdown(pair[0], SHUT_WR);
    mastwire::Message m;
    while (mastwire::receive(pair[1], &m)) {
        if (m.length > mastwire::kChatMax) __builtin_trap();
        const bool carries = m.op == mastwire::kJoin || m.op == mastwire::kInit || m.op == mastwire::kUpdate;
        // A result may come with or without a record, so it is exempt; for other codes the flag
        // must match.
        if (m.op != mastwire::kResult && m.hasrecord != carries) __builtin_trap();
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    uint8_t frame[mastwire::kFrameMax];
    uint8_t record[mastwire::kRecord] = {'G', 'a', 'm', 'e'};
    std::vector<uint8_t> stream;
    // The builders all reuse frame, so each one is copied out before the next overwrites it.
    auto add = [&](size_t n) { stream.insert(stream.end(), frame, frame + n); };
    add(mastwire::result(frame, 1, record));
    add(mastwire::result(frame, 1006));
    add(mastwire::frame(frame, mastwire::kJoin, record, sizeof record));
    add(mastwire::frame(frame, mastwire::kChatIn, "hello", 5));
    out.push_back(stream);
    out.emplace_back(frame,
                     frame + mastwire::frame(frame, mastwire::kChatIn, std::string(250, 'c').data(), 250));
}
