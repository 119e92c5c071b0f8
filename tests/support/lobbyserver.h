#pragma once
// A stand-in lobby server for the lobby client's tests: one thread listening on a
// loopback address at an ephemeral port, one client at a time. It reads the client's
// messages, answers them as the test scripted, records each one, and sends whatever
// the test pushes (chat, player records, batch ends, raw bytes). Every wait is bounded.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One message the client sent. `kind` is its opcode ('W' for the greeting, 0 for a
// join, 'u' for a move, 'B', 'v', 'z', 'x', 'O', '!', 'l', 'R'; '?' for a byte the
// server does not know); `bytes` is the whole message as it came, opcode included;
// `text` is the length-prefixed text of 'B', 'v', 'z' and 'x'.
struct LobbyClientMessage {
    char kind = 0;
    std::vector<uint8_t> bytes;
    std::string text;
};

// The 64-byte player record the server sends after "P" or "L".
struct LobbyWirePlayer {
    int32_t order = 0;
    uint32_t ip = 0;
    std::string name;  // up to 24 bytes, sent zero-padded (24 bytes: no terminator)
    int32_t cur = 0xFFFF;
    int32_t flags = 0;
    int32_t value = 0;
    int32_t last = 0xFFFF;
};

std::vector<uint8_t> lobby_wire_record(const LobbyWirePlayer& player);
void lobby_put_be32(std::vector<uint8_t>& out, int32_t value);
int32_t lobby_get_be32(const uint8_t* at);

class LobbyServer {
  public:
    // `host` is "127.0.0.1" or "::1"; ok() is false when it cannot listen there.
    explicit LobbyServer(const char* host = "127.0.0.1");
    ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    bool ok() const { return listener_ >= 0; }
    int port() const { return port_; }
    char* host() { return host_.data(); }

    // Scripted answers (set before the client asks). The defaults accept everything.
    void setGreetingAnswer(const std::string& bytes);
    void setJoinAnswer(const std::string& bytes);
    void setResultsAnswer(const std::string& bytes);  // empty: no answer at all
    void setFileDoneAnswer(const std::string& bytes);
    void setFile(const std::string& name, const std::vector<uint8_t>& contents);
    // Closes the client's connection right after answering a message of this kind.
    void hangUpAfter(char kind);

    // Sent to the connected client.
    void send(const std::vector<uint8_t>& bytes);
    void sendChat(const std::string& text);
    void sendChatLength(int32_t length, const std::string& text);  // a length that may lie
    void sendPlayer(char opcode, const LobbyWirePlayer& player);
    void sendEndOfBatch();
    void closeClient();

    // Waits (bounded) until the client is connected, until `count` messages have come
    // since the start, or until one matches.
    bool waitConnected();
    bool waitMessages(size_t count);
    bool waitFor(const std::function<bool(const LobbyClientMessage&)>& match);
    bool waitChat(const std::string& text);
    // Waits until the client's connection has ended.
    bool waitClosed();
    std::vector<LobbyClientMessage> messages();
    size_t count(char kind);
    int connections();

    static constexpr std::chrono::seconds kWait{10};

  private:
    void run();
    bool serve(int client);
    bool readExact(int client, void* buffer, size_t length);
    bool readText(int client, LobbyClientMessage& message);
    void record(LobbyClientMessage message);
    bool waitUntil(const std::function<bool()>& done);

    std::string host_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<LobbyClientMessage> messages_;
    std::string greetingAnswer_ = "OK", joinAnswer_ = "OK", resultsAnswer_ = "O", fileDoneAnswer_ = "K";
    std::map<std::string, std::vector<uint8_t>> files_;
    char hangUpAfter_ = -1;
    int client_ = -1;
    int connections_ = 0;
    bool stopping_ = false;
    std::mutex sendLock_;
};
