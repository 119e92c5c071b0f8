// Arbitrary chunk sequences through the session's block and file receives. The chunks
// reach the message ring through the frame callback, as from the peer; a watcher thread
// ends the link once the receiver has taken everything, as a lost peer would, so that
// no receive waits out its minute. Byte 0 picks a block or a file, bytes 1..2 the block
// size; the rest are (length, bytes) chunks.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "fuzz/driver/seeds.h"
#include "game/netplay/huffman.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace {

std::string folder;

int32_t entries() {
    int32_t n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

bool ringempty() { return NETPLAY_Area().messages.read.load() == NETPLAY_Area().messages.write.load(); }

}  // namespace

void fuzz_setup() {
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    NETPLAY_Init();
    char name[] = "/tmp/netblockXXXXXX";
    if (!mkdtemp(name)) std::abort();
    folder = name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 16384) return 0;
    NETPLAY_Reset();
    CONN* from = &NETPLAY_GetSlot(0)->conn;
    int32_t queued = 0;
    for (size_t at = 3; at < size && queued < 60; ++queued) {
        const size_t length = std::min<size_t>(data[at] % 127, size - at - 1);
        std::vector<uint8_t> frame = {'.', uint8_t(length + 2)};
        frame.insert(frame.end(), data + at + 1, data + at + 1 + length);
        if (NETPLAY_OnFrameReceived(from, frame.data(), int32_t(frame.size())) <= 0) std::abort();
        at += 1 + length;
    }
    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        while (!finished.load() && !ringempty()) std::this_thread::yield();
        NETPLAY_SetTimedOut();
    });
    if (data[0] & 1) {
        const std::string path = folder + "/file";
        const int r = NETPLAY_ReceiveFile(path.c_str());
        if (r == 1 && access(path.c_str(), F_OK) == 0)
            unlink(path.c_str());
        else if (access(path.c_str(), F_OK) == 0)
            std::abort();                  // a failed file stays behind
        if (entries() != 0) std::abort();  // so does a part of one
    } else {
        const int32_t n = int32_t((data[1] | data[2] << 8) & 0x3FF);
        std::vector<uint8_t> out(size_t(n) + 1, 0);
        const int32_t r = NETPLAY_ReceiveBlock(out.data(), n);
        if (r != -1 && r != 0 && r != n) std::abort();
    }
    finished = true;
    watcher.join();
    return 0;
}

namespace {

std::vector<uint8_t> chunked(uint8_t mode, int32_t n, const std::vector<std::vector<uint8_t>>& pieces) {
    std::vector<uint8_t> in = {mode, uint8_t(n), uint8_t(n >> 8)};
    for (const auto& p : pieces)
        for (size_t at = 0; at < p.size() || at == 0; at += 126) {
            const size_t len = std::min<size_t>(126, p.size() - at);
            in.push_back(uint8_t(len));
            in.insert(in.end(), p.begin() + long(at), p.begin() + long(at + len));
            if (p.empty()) break;
        }
    return in;
}

std::vector<uint8_t> le(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> code(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size() + 1024);
    out.resize(size_t(
        std::max(0, encodehuf(data.data(), int32_t(data.size()), out.data(), int32_t(out.size()), nullptr))));
    return out;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    test_heap_up();
    std::vector<uint8_t> raw(122), longer(300), piece(124);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = uint8_t(i * 7 % 19);
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = uint8_t(i % 5);
    out.push_back(chunked(0, 122, {raw}));
    const auto c = code(longer);
    out.push_back(chunked(0, 300, {le(uint32_t(c.size())), c}));
    const auto p = code(piece);
    out.push_back(chunked(1, 0, {le(130), le(uint32_t(p.size())), p, std::vector<uint8_t>(6, 1)}));
}
