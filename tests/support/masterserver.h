#pragma once
// A master server for tests, on its own thread at 127.0.0.1: it keeps the hosts'
// 72-byte records, lists them to players, tells a host of each player that selects
// its game (with that player's record) and relays chat. In every record it lists or
// forwards, the address becomes the loopback address the sender's connection came
// from, its port kept.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mastlink/mastwire.h"

namespace masterserver {

using Record = std::vector<uint8_t>;  // 72 bytes

class Server {
  public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ok() const { return listener >= 0; }
    uint16_t port() const { return listening; }
    // "127.0.0.1:port", as BALLYARD_MASTER takes it, and the "IP..." designation.
    std::string address() const;
    std::string designation() const { return "IP" + address(); }

    int32_t listed();
    // Sends the newest listed host a join notification with this record (for scripted
    // players who never connect); false when no host is listed.
    bool notifyjoin(const Record& record);

  private:
    struct Client {
        int socket;
        uint8_t ip[4];
        Record record;
        bool host = false;
        bool player = false;
        size_t cursor = 0;
    };
    void run();
    bool serve(Client& client);
    Record stamped(const Client& from) const;
    Client* hostat(const uint8_t* address);

    int listener = -1;
    uint16_t listening = 0;
    int wake[2] = {-1, -1};
    std::mutex lock;  // clients, between the server thread and the scripting calls
    std::vector<Client> clients;
    std::thread thread;
};

// A member scripted on a raw socket, connecting from a chosen loopback address; its
// receives give up after 20 seconds.
class Member {
  public:
    Member(uint16_t port, const char* from);
    ~Member();
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    void put(mastwire::Op op, const Record& fields = {});
    mastwire::Message get();
    // Sends a request and answers the server's result (0 when none came).
    int32_t call(mastwire::Op op, const Record& fields = {});

  private:
    int fd = -1;
};

}  // namespace masterserver
