// The lobby connection: greeting, joins, chat, game start, result upload, file download
// and the receive thread with its keep-alive.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "lobby/lobbyint.h"

namespace {

constexpr char kGreeting[] = "WAKEP2";
constexpr char kLaunch[] = "/cmd=LAUNCHIT";
constexpr int kLaunchLength = sizeof kLaunch - 1;
// The opcodes the receive loop waits for; each needs its case in LOBBY_Dispatch.
constexpr char kOpcodes[] = "LPpB";
constexpr int kChatKept = 255;
constexpr int32_t kChatLimit = 65536;
constexpr int32_t kFileLimit = 65536;
constexpr int64_t kKeepAliveMs = 30000;
constexpr int kRecordSize = 64;
constexpr int kIdleWaitMs = 100;

std::atomic<int> g_socket{-1};
std::atomic<bool> g_connected{false};
std::atomic<bool> g_listening{false};
// Set by the first MMStartGame and cleared by a launch for our room, a new connection or a reset,
// so that one start is sent once.
std::atomic<bool> g_launchSent{false};
std::atomic<uint64_t> g_lastSent{0};

std::atomic<LOBBY_ChatCallback> g_onChat{nullptr};
std::atomic<LOBBY_ErrorCallback> g_onError{nullptr};
std::atomic<LOBBY_TransactionsCallback> g_onTransactions{nullptr};
std::atomic<LOBBY_StartGameCallback> g_onStartGame{nullptr};

// One message at a time on the wire, whichever thread sends it.
std::mutex g_sendLock;
// One reader at a time: the caller's request-and-answer exchanges against the receive
// thread. Recursive, since the receive thread's callbacks may start an exchange.
std::recursive_mutex g_readLock;

std::mutex g_threadLock;  // the receive thread's object and sockets waiting to close
std::thread g_receiver;
std::vector<int> g_closeLater;

void closeHandle(int handle) {
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    // With both locks held no thread is inside a guarded read or send on this handle. The read
    // lock comes first, the same order the exchanges use when they send while holding it.
    std::lock_guard<std::recursive_mutex> reader(g_readLock);
    std::lock_guard<std::mutex> sender(g_sendLock);
    stream.close(stream.context, handle);
}

// Forgets the socket; on the caller's side also waits for the receive thread and closes
// the socket. The receive thread cannot wait for itself, so there the close is left to
// the next caller that ends or opens a connection.
void releaseSocket() {
    g_connected = false;
    const int handle = g_socket.exchange(-1);
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    // The shutdown comes before the join, to wake a receive thread that is blocked on the socket.
    if (handle >= 0) stream.shutdown(stream.context, handle);
    std::thread receiver;
    std::vector<int> pending;
    {
        std::lock_guard<std::mutex> guard(g_threadLock);
        if (g_receiver.joinable() && g_receiver.get_id() == std::this_thread::get_id()) {
            if (handle >= 0) g_closeLater.push_back(handle);
            return;
        }
        receiver = std::move(g_receiver);
        pending.swap(g_closeLater);
    }
    // Joined outside g_threadLock, because a callback on the receive thread may call releaseSocket
    // and need that lock. The handles are closed only after the join, so the thread cannot go on
    // using a closed one.
    if (receiver.joinable()) receiver.join();
    for (int later : pending) closeHandle(later);
    if (handle >= 0) closeHandle(handle);
}

int sendText(char opcode, const char* text, int length) {
    // Opcode, length and text go out as one message, so no other thread's bytes can fall between
    // them. The length tells the end; no closing zero is added.
    return LOBBY_SendMessage(
        LOBBY_Message().byte(static_cast<uint8_t>(opcode)).integer(length).bytes(text, length));
}

bool recvBytes(int handle, void* buffer, int length) {
    return LOBBY_RecvAll(handle, buffer, length) == length;
}

void appendPlayerBlock(LOBBY_Message& message, const _PlayerInfo& player, bool move) {
    message.byte('u').bytes(player.name, LOBBY_NAMESIZE);
    message.integer(player.curRoomSlot)
        .integer(player.flags)
        .integer(player.value)
        .integer(player.lastRoomSlot);
    if (move) message.byte('o');
}

// The server gives these fixed numbers their meaning.
void appendIdentityBlock(LOBBY_Message& message, const char* name) {
    static constexpr int32_t kIdentity[] = {4, 4, 4, 4, 4, 1, 256, 256, 256, 0, 0, 0, 0, 1, 24, 256, 0, 24};
    message.byte('i');
    for (int32_t value : kIdentity) message.integer(value);
    message.bytes(name, LOBBY_NAMESIZE);
}

// Returns 0, with nothing sent, when there is no connection or no local player. Otherwise the
// player and identity blocks travel in one message and the server must answer OK.
int join() {
    if (!g_connected) return 0;
    _PlayerInfo me{};
    if (!LOBBY_CopyLocalPlayer(&me)) return 0;
    LOBBY_Message message;
    message.byte(0x00).integer(40);
    appendPlayerBlock(message, me, false);
    appendIdentityBlock(message, me.name);
    char answer[2] = {};
    {
        // Held from the request to its answer, so that the receive thread cannot read the answer
        // as an opcode.
        std::lock_guard<std::recursive_mutex> reader(g_readLock);
        if (LOBBY_SendMessage(message) != LOBBY_OK) return LOBBY_ERR_IO;
        if (recvBytes(g_socket.load(), answer, 2) && answer[0] == 'O' && answer[1] == 'K') return LOBBY_OK;
    }
    // Must come after the read lock is released: MMDisconnect waits for the receive thread, which
    // may itself be waiting for that lock.
    MMDisconnect();
    return LOBBY_ERR_ANSWER;
}

// The decimal number after the launch text, read as the C library's atoi would, without
// its overflow.
int launchRoom(const char* digits) {
    int sign = 1;
    if (*digits == '-' || *digits == '+') sign = *digits++ == '-' ? -1 : 1;
    int64_t value = 0;
    while (*digits >= '0' && *digits <= '9' && value <= INT32_MAX) value = value * 10 + (*digits++ - '0');
    // The loop stops at the first value past INT32_MAX, which still fits 64 bits. So 4294967297
    // gives -1, which handleLaunch turns down, instead of wrapping to room 1.
    return value > INT32_MAX ? -1 : static_cast<int>(sign * value);
}

void handleLaunch(const char* text) {
    const int room = launchRoom(text + kLaunchLength);
    const int32_t mine = LOBBY_MyCurRoomSlot();
    // A launch counts only for the room the local player is in; those for other rooms are dropped
    // without notice.
    if (room < 0 || room >= LOBBY_RoomCount() || LOBBY_IsNone(mine) || room != MMGetRoomIndex(mine)) return;
    g_launchSent = false;
    if (const LOBBY_StartGameCallback routine = g_onStartGame.load()) routine(room);
}

// Reads a chat whole; the first 255 bytes are kept. False when the stream failed or the
// length is beyond any chat.
bool readChat(int handle) {
    int32_t length = 0;
    if (LOBBY_RecvInt(handle, &length) != 4 || length < 0 || length > kChatLimit) return false;
    char text[kChatKept + 1];
    const int kept = length < kChatKept ? length : kChatKept;
    if (kept > 0 && !recvBytes(handle, text, kept)) return false;
    text[kept] = 0;
    // The rest must still be read, or the next opcode would be looked for inside this chat. A
    // length of 3000 keeps 255 bytes and discards 2745, as 1024, 1024 and 697.
    for (int32_t rest = length - kept; rest > 0;) {
        char discard[1024];
        const int part =
            rest < static_cast<int32_t>(sizeof discard) ? rest : static_cast<int>(sizeof discard);
        if (!recvBytes(handle, discard, part)) return false;
        rest -= part;
    }
    // A launch travels as an ordinary chat with a fixed start; it goes to handleLaunch and never
    // to the chat callback.
    if (kept >= kLaunchLength && std::memcmp(text, kLaunch, kLaunchLength) == 0) {
        handleLaunch(text);
        return true;
    }
    if (kept > 0)
        if (const LOBBY_ChatCallback routine = g_onChat.load()) routine(text, kept);
    return true;
}

_PlayerInfo* readPlayerRecord(int handle) {
    uint8_t wire[kRecordSize];
    if (!recvBytes(handle, wire, kRecordSize)) return nullptr;
    const uint32_t ip = static_cast<uint32_t>(LOBBY_GetInt(wire + 8));
    // Room for the longest dotted form, 15 characters, and its zero.
    char address[16];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF);
    _PlayerInfo* record =
        LOBBY_NewPlayerInfo(nullptr, address, LOBBY_GetInt(wire), LOBBY_GetInt(wire + 52),
                            LOBBY_GetInt(wire + 56), LOBBY_GetInt(wire + 60), LOBBY_GetInt(wire + 48));
    std::memcpy(record->name, wire + 24, LOBBY_NAMESIZE);
    return record;
}

void callTransactions() {
    // Loaded once into a local, so a callback cleared by another thread between the test and the
    // call does no harm.
    if (const LOBBY_TransactionsCallback routine = g_onTransactions.load()) routine();
}

void fail(int code) {
    if (!g_connected) return;  // ended on purpose: nothing to report
    // Dropped before the report, so the error callback already finds the connection down, and a
    // second failure stops at the test above.
    LOBBY_DropConnection();
    LOBBY_ReportError(code);
}

void keepAlive() {
    // Signed, because another thread may send just after the clock is read: the difference is then
    // slightly negative and counts as not idle, where an unsigned one would be huge.
    const int64_t idle = static_cast<int64_t>(LOBBY_Now() - g_lastSent.load());
    if (!g_connected || idle <= kKeepAliveMs) return;
    if (LOBBY_SendMessage(LOBBY_Message().byte('!')) != LOBBY_OK) fail(LOBBY_ERR_IO);
}

// Asks for the size with 'z', fetches the contents with 'x', confirms with 'O' and expects a final
// 'K'. A null result with error 0 means the size was out of range or memory ran out.
char* download(const char* name, int* error) {
    const int handle = g_socket.load();
    const int length = static_cast<int>(std::strlen(name));
    std::lock_guard<std::recursive_mutex> reader(g_readLock);
    *error = LOBBY_ERR_IO;
    if (sendText('z', name, length) != LOBBY_OK) return nullptr;
    int32_t size = 0;
    char answer = 0;
    if (LOBBY_RecvInt(handle, &size) != 4 || !recvBytes(handle, &answer, 1)) return nullptr;
    if (answer == 'Z') {
        *error = LOBBY_ERR_NOFILE;
        return nullptr;
    }
    *error = LOBBY_ERR_ACK;
    if (answer != 'O') return nullptr;
    *error = 0;
    // The contents have not been requested yet, so giving up here leaves no unread file bytes and
    // the connection can stay.
    if (size < 0 || size > kFileLimit) return nullptr;
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!buffer) return nullptr;
    *error = LOBBY_ERR_IO;
    if (sendText('x', name, length) == LOBBY_OK && (size == 0 || recvBytes(handle, buffer, size)) &&
        LOBBY_SendMessage(LOBBY_Message().byte('O')) == LOBBY_OK && recvBytes(handle, &answer, 1)) {
        // One byte beyond the size was allocated for this zero; the size itself is not returned to
        // the caller.
        buffer[size] = 0;
        *error = 0;
        if (answer == 'K') return buffer;
        *error = LOBBY_ERR_ACK;
    }
    std::free(buffer);
    return nullptr;
}

}  // namespace

int LOBBY_SendMessage(const LOBBY_Message& message) {
    std::lock_guard<std::mutex> sender(g_sendLock);
    // Read under the send lock: releaseSocket clears g_socket before closeHandle takes that lock,
    // so a sender either finishes before the close or finds -1 here.
    const int handle = g_socket.load();
    g_lastSent = LOBBY_Now();
    if (handle < 0) return LOBBY_ERR_IO;
    const int length = static_cast<int>(message.size());
    return LOBBY_SendAll(handle, message.data(), length) == length ? LOBBY_OK : LOBBY_ERR_IO;
}

int LOBBY_SendPlayerBlock(const _PlayerInfo& player, bool move) {
    LOBBY_Message message;
    appendPlayerBlock(message, player, move);
    return LOBBY_SendMessage(message);
}

void LOBBY_ReportError(int code) {
    if (const LOBBY_ErrorCallback routine = g_onError.load()) routine(code);
}

// Only shuts the socket down, so it can run on the receive thread. The handle stays in g_socket
// for the next releaseSocket to close.
void LOBBY_DropConnection() {
    g_connected = false;
    const int handle = g_socket.load();
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    if (handle >= 0) stream.shutdown(stream.context, handle);
}

bool LOBBY_IsConnected() { return g_connected; }

// False means the connection has already been dropped and the failure reported, so the caller
// should just stop. Unknown opcodes are ignored and give true.
bool LOBBY_Dispatch(int handle, int opcode) {
    switch (opcode) {
    case 'B':
        if (!readChat(handle)) {
            fail(LOBBY_ERR_IO);
            return false;
        }
        return true;
    case 'P':
    case 'L': {
        _PlayerInfo* record = readPlayerRecord(handle);
        if (!record) {
            fail(LOBBY_ERR_ACK);
            return false;
        }
        if (opcode == 'L') record->flags |= LOBBY_FLAG_LEAVING;
        // A server that floods records would otherwise grow the queue without end.
        if (!LOBBY_QueueTransaction(record)) {
            fail(LOBBY_ERR_ACK);
            return false;
        }
        // A leaving player is announced at once, while 'P' records wait in the queue until a 'p'
        // arrives.
        if (opcode == 'L') callTransactions();
        return true;
    }
    case 'p': callTransactions(); return true;
    default: return true;
    }
}

void LOBBY_ReceiveLoop() {
    const int handle = g_socket.load();
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    g_listening = true;
    // A callback may have opened another connection; this thread serves only its own.
    while (g_connected && g_socket.load() == handle) {
        // Waits without the read lock, so other threads can run their exchanges meanwhile. The
        // time limit lets the loop notice a disconnect and check the keep-alive while the line is
        // quiet.
        const int ready = stream.wait(stream.context, handle, kIdleWaitMs);
        int opcode = ready;
        if (ready > 0) {
            std::lock_guard<std::recursive_mutex> reader(g_readLock);
            opcode = LOBBY_WaitOpcode(handle, kOpcodes);
            // Callbacks run from here with the read lock held. On false the loop ends without
            // calling fail again.
            if (opcode > 0 && !LOBBY_Dispatch(handle, opcode)) break;
        }
        if (opcode < 0) {
            fail(LOBBY_ERR_IO);
            break;
        }
        keepAlive();
    }
    g_listening = false;
}

void LOBBY_ResetConnection() {
    // The connection ends before the callbacks are cleared, so when another thread resets, the
    // receive thread has finished by then.
    releaseSocket();
    g_launchSent = false;
    g_onChat = nullptr;
    g_onError = nullptr;
    g_onTransactions = nullptr;
    g_onStartGame = nullptr;
}

// Ends the connection and its thread and releases the tables with the library. Made
// after every other static of the library, so it goes before them.
struct Unload {
    Unload() noexcept {}
    // Destroying a std::thread that is still joinable terminates the program, so the receive
    // thread must be joined before g_receiver is destroyed.
    ~Unload() { LOBBY_Reset(); }
};
Unload g_unload;

extern "C" {

int MMConnect(char* host, int port) {
    releaseSocket();
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    const int handle = stream.open(stream.context, host, port);
    if (handle < 0) return handle == LOBBY_ERR_SOCKET ? LOBBY_ERR_SOCKET : LOBBY_ERR_CONNECT;
    // Set before the greeting, since LOBBY_SendMessage takes its handle from here. g_connected
    // follows only after the server's OK, so chats and joins are refused until then.
    g_socket = handle;
    g_launchSent = false;
    int result = LOBBY_ERR_IO;
    {
        std::lock_guard<std::recursive_mutex> reader(g_readLock);
        char answer[2];
        if (LOBBY_SendMessage(LOBBY_Message().bytes(kGreeting, 6)) == LOBBY_OK &&
            recvBytes(handle, answer, 2))
            result = answer[0] == 'O' && answer[1] == 'K' ? LOBBY_OK : LOBBY_ERR_ANSWER;
    }
    if (result != LOBBY_OK) {
        releaseSocket();
        return result;
    }
    g_connected = true;
    return LOBBY_OK;
}

int MMDisconnect() {
    // The farewell needs the socket, so it goes first; the socket is released whether or not it
    // was sent.
    const int sent = LOBBY_SendMessage(LOBBY_Message().byte('l'));
    releaseSocket();
    return sent == LOBBY_OK ? LOBBY_OK : LOBBY_ERR_IO;
}

int MMJoinServer() { return join(); }

int MMInvisJoinServer() {
    char name[LOBBY_NAMESIZE];
    // The id becomes an eight-digit name, 1A2B giving 00001A2B, and is set as the local player
    // that join() then copies.
    std::snprintf(name, sizeof name, "%08X", LOBBY_InvisibleId());
    char address[] = "0.0.0.0";
    MMInitMyPlayerInfo(name, address);
    return join();
}

int MMSendChat(char* text, int length) {
    g_lastSent = LOBBY_Now();
    if (!g_connected) return LOBBY_ERR_IO;
    if (length < 0 || (length > 0 && !text)) return LOBBY_ERR_ANSWER;
    return sendText('B', text, length);
}

void MMStartGame() {
    if (g_launchSent.exchange(true)) return;
    char text[32];
    // For room 3 this sends /cmd=LAUNCHIT3 as a chat, the form readChat recognises.
    const int length =
        std::snprintf(text, sizeof text, "%s%d", kLaunch, MMGetRoomIndex(LOBBY_MyCurRoomSlot()));
    MMSendChat(text, length);
}

void MMStartListening() {
    std::lock_guard<std::mutex> guard(g_threadLock);
    // Two readers on one stream would tear its messages apart.
    if (g_listening) return;
    // g_listening is already false, so the old loop is over and the join is short; assigning to a
    // joinable std::thread would terminate the program.
    if (g_receiver.joinable()) g_receiver.join();
    // Set here and not only in the new thread, so a second call made before that thread runs
    // starts no other reader.
    g_listening = true;
    g_receiver = std::thread(LOBBY_ReceiveLoop);
}

// Works only while no receive thread is listening. The caller owns the returned buffer, which
// comes from malloc and ends in a zero.
char* MMDownLoadConfigFile(char* name) {
    if (!g_connected || g_listening || !name) return nullptr;
    int error = 0;
    char* file = download(name, &error);
    if (error) {
        LOBBY_ReportError(error);
        // A missing file is a complete answer and leaves the stream in step; after other errors
        // its position is unknown, so the connection ends.
        if (error != LOBBY_ERR_NOFILE) MMDisconnect();
    }
    return file;
}

int sendMSresults(void*, char* data, int length) {
    const int handle = g_socket.load();
    if (handle < 0) return LOBBY_ERR_CONNECT;
    if (length < 0 || (length > 0 && !data)) return LOBBY_ERR_IO;
    // Covers both the upload and its one-byte answer, which the receive thread could otherwise
    // take.
    std::lock_guard<std::recursive_mutex> reader(g_readLock);
    if (sendText('v', data, length) != LOBBY_OK) return LOBBY_ERR_IO;
    char answer = 0;
    if (!recvBytes(handle, &answer, 1)) return LOBBY_ERR_IO;
    return answer == 'O' ? LOBBY_OK : LOBBY_ERR_ACK;
}

void MMRegisterChatCallback(LOBBY_ChatCallback routine) { g_onChat = routine; }
void MMRegisterErrorCallback(LOBBY_ErrorCallback routine) { g_onError = routine; }
void MMRegisterNewTransactionsCallback(LOBBY_TransactionsCallback routine) { g_onTransactions = routine; }
void MMRegisterStartGameCallback(LOBBY_StartGameCallback routine) { g_onStartGame = routine; }

}  // extern "C"
