// Arbitrary server bytes through the lobby client: the greeting, join, upload and
// download answers, then the receive thread's dispatch, all read from memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "lobby/lobbyint.h"
#include "tests/support/lobbyserver.h"

namespace {

// Plays a lobby server whose every answer comes from the input bytes. The callbacks in kMemory
// stand in for a socket, and g_input holds the one read position they share, so each exchange goes
// on where the last one stopped. A run resets the client, installs stream and clock, sets up
// player and rooms, connects, makes the chosen exchanges and then enters the receive loop.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
};
Input g_input;

int memory_open(void*, const char*, int) { return 3; }
int memory_send(void*, int, const void*, int length) { return length; }
// Answers at once: 1 while bytes are left, -1 when they are used up, so no wait can block.
int memory_wait(void*, int, int) { return g_input.at < g_input.size ? 1 : -1; }
int memory_recv(void*, int, void* buffer, int length) {
    const size_t left = g_input.size - g_input.at;
    // Gives a short read near the end: a request for 10 bytes with 3 left returns 3, and the next
    // returns 0.
    const size_t n = static_cast<size_t>(length) < left ? static_cast<size_t>(length) : left;
    if (n == 0) return 0;
    std::memcpy(buffer, g_input.data + g_input.at, n);
    g_input.at += n;
    return static_cast<int>(n);
}
void memory_shutdown(void*, int) {}
void memory_close(void*, int) {}

const LOBBY_Stream kMemory = {memory_open,     memory_send,  memory_wait, memory_recv,
                              memory_shutdown, memory_close, nullptr};

// Time stands still, so a run does not depend on how fast the machine is.
uint64_t still_clock() { return 0; }
void apply_transactions() { MMGetPlayerTransactionList(); }
void ignore_chat(char*, int) {}

// The first byte chooses which of the caller's exchanges run before the receive loop.
enum : uint8_t { kJoin = 1, kUpload = 2, kDownload = 4 };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    LOBBY_Reset();
    LOBBY_SetStream(&kMemory);
    LOBBY_SetClock(still_clock);
    // Reading starts at 1 because byte 0 holds the stage bits and is not part of the server's
    // answers.
    g_input = {data, size, 1};
    const uint8_t stages = data[0];

    char name[] = "Fuzzer", address[] = "10.0.0.9", room[] = "Room", file[] = "lobby.cfg", result[] = "7-4";
    MMInitMyPlayerInfo(name, address);
    MMInitializeRooms(4);
    for (int r = 0; r < 4; ++r) MMInitializeSlots(r, 4, room, room);
    MMRegisterNewTransactionsCallback(apply_transactions);
    MMRegisterChatCallback(ignore_chat);

    char host[] = "memory";
    if (MMConnect(host, 1) == LOBBY_OK) {
        // The order is fixed whatever the bits: 5 joins and downloads but skips the upload. Seeds
        // must hold their answers in this order.
        if (stages & kJoin) MMJoinServer();
        if (stages & kUpload) sendMSresults(nullptr, result, 3);
        if (stages & kDownload) std::free(MMDownLoadConfigFile(file));
        // An exchange above may have lost the connection, so it is tested again before the loop.
        if (LOBBY_IsConnected()) LOBBY_ReceiveLoop();
    }
    // These queries also run after a failed connect, when the lists hold just what the set-up
    // left.
    MMGetPlayerTransactionList();
    MMGetAllPlayers();
    for (int r = 0; r < 4; ++r) MMGetRoom(r);
    LOBBY_Reset();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    auto add = [](std::vector<uint8_t>& to, const char* text) {
        to.insert(to.end(), text, text + std::strlen(text));
    };
    std::vector<uint8_t> seed{kJoin | kUpload | kDownload};
    add(seed, "OKOKO");
    // The count is the length of the text that follows the next 'O': 5 for "hello".
    lobby_put_be32(seed, 5);
    add(seed, "Ohello");
    add(seed, "K");
    add(seed, "B");
    lobby_put_be32(seed, 2);
    add(seed, "hi");
    LobbyWirePlayer me;
    me.name = "Fuzzer";
    // Both players have 1 in the high byte of cur and differ in the low byte: 256 here, 257 for
    // the other.
    me.cur = 1 << 8 | 0;
    LobbyWirePlayer other;
    other.order = 3;
    other.name = "Other";
    other.cur = 1 << 8 | 1;
    other.last = 2 << 8 | 2;
    for (const LobbyWirePlayer& p : {me, other}) {
        seed.push_back('P');
        const std::vector<uint8_t> record = lobby_wire_record(p);
        seed.insert(seed.end(), record.begin(), record.end());
    }
    add(seed, "p");
    seed.push_back('L');
    const std::vector<uint8_t> leaving = lobby_wire_record(other);
    seed.insert(seed.end(), leaving.begin(), leaving.end());
    add(seed, "ZB");
    // Again a length: "/cmd=LAUNCHIT1" has 14 characters.
    lobby_put_be32(seed, 14);
    add(seed, "/cmd=LAUNCHIT1");
    out.push_back(seed);

    // Download alone, answered with a length of zero.
    std::vector<uint8_t> missing{kDownload};
    add(missing, "OK");
    lobby_put_be32(missing, 0);
    add(missing, "Z");
    out.push_back(missing);
}
