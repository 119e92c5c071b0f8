/*
 * Gives each lobby test a freshly reset library, a server of its own and a temporary configuration
 * folder. The library's callbacks are static functions that fill one shared record on the receive
 * thread, and tests block on that record until a condition holds. One mutex guards the record, so
 * tests read it through the copying accessors or inside a wait. SetUp resets the library before it
 * registers the callbacks, and a test then joins, starts listening where it needs incoming
 * messages, and provokes traffic from either side.
 */
#pragma once
// What the lobby client's tests share: a clean library, a stand-in server, the user's
// configuration folder in a temporary place, and a record of every callback.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "lobby/lobbyint.h"
#include "tests/support/lobbyserver.h"
#include "tests/support/tempdir.h"

// The callbacks' record; callbacks run on the receive thread.
struct LobbyEvents {
    // Guards the fields below; it is not recursive.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> chats;
    std::vector<int> errors;
    std::vector<int> starts;
    int transactions = 0;

    // The callbacks get no context pointer, so they find the record through this single instance.
    // It outlives the tests, which is why SetUp clears it.
    static LobbyEvents& get() {
        static LobbyEvents events;
        return events;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(lock);
        chats.clear();
        errors.clear();
        starts.clear();
        transactions = 0;
    }
    template <typename Done>
    bool wait(Done done) {
        // done runs with the lock held, so it must read the fields directly; calling chats() or
        // errors() in it would lock the mutex twice. The result is false if the condition still
        // fails after kWait.
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, LobbyServer::kWait, done);
    }
    static void onChat(char* text, int length) {
        LobbyEvents& e = get();
        std::lock_guard<std::mutex> guard(e.lock);
        // The length decides how much is copied, not a terminator.
        e.chats.emplace_back(text, static_cast<size_t>(length));
        e.changed.notify_all();
    }
    static void onError(int code) {
        LobbyEvents& e = get();
        std::lock_guard<std::mutex> guard(e.lock);
        e.errors.push_back(code);
        e.changed.notify_all();
    }
    static void onStart(int room) {
        LobbyEvents& e = get();
        std::lock_guard<std::mutex> guard(e.lock);
        e.starts.push_back(room);
        e.changed.notify_all();
    }
    static void onTransactions() {
        LobbyEvents& e = get();
        std::lock_guard<std::mutex> guard(e.lock);
        ++e.transactions;
        e.changed.notify_all();
    }
};

// A replaceable clock for the keep-alive.
inline std::atomic<uint64_t> g_lobbyTestNow{0};
// The value is atomic because tests set it while the receive thread may be reading it.
inline uint64_t lobby_test_clock() { return g_lobbyTestNow.load(); }

// Seat (2, 3) is 2 << 8 | 3 = 515. The slot must fit in 8 bits, or it would spill into the room.
inline int32_t lobby_room_slot(int room, int slot) { return room << 8 | slot; }

class LobbyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LOBBY_Reset();
        events.clear();
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        MMRegisterChatCallback(LobbyEvents::onChat);
        MMRegisterErrorCallback(LobbyEvents::onError);
        MMRegisterStartGameCallback(LobbyEvents::onStart);
        MMRegisterNewTransactionsCallback(LobbyEvents::onTransactions);
        ASSERT_TRUE(server.ok());
    }
    void TearDown() override {
        // The fixture's members are still alive here, so the library lets go of its connection
        // before the server and the folder disappear.
        LOBBY_Reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    // Returns the code unchecked, so that tests can also expect a failure.
    int connect() { return MMConnect(server.host(), server.port()); }
    void join(const char* name) {
        std::string address = "10.0.0.2";
        std::string copy = name;
        MMInitMyPlayerInfo(copy.data(), address.data());
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_EQ(connect(), LOBBY_OK);
        ASSERT_EQ(MMJoinServer(), LOBBY_OK);
    }
    int sendChat(const std::string& text) {
        std::string copy = text;
        return MMSendChat(copy.data(), static_cast<int>(copy.size()));
    }
    // Makes the receive thread finish at least one whole pass (dispatch and keep-alive
    // check) after this call: the first chat's pass has ended once the second arrives.
    void pump() {
        size_t before;
        {
            // The count is taken before the chats are sent, so earlier ones can't satisfy the
            // wait.
            std::lock_guard<std::mutex> guard(events.lock);
            before = events.chats.size();
        }
        server.sendChat("pump");
        server.sendChat("pump");
        ASSERT_TRUE(events.wait([&] { return events.chats.size() >= before + 2; }));
    }
    std::vector<std::string> chats() {
        // Returns a copy made under the lock, so a test can compare it while the receive thread
        // goes on adding.
        std::lock_guard<std::mutex> guard(events.lock);
        return events.chats;
    }
    std::vector<int> errors() {
        std::lock_guard<std::mutex> guard(events.lock);
        return events.errors;
    }

    TempDir config;
    LobbyServer server;
    LobbyEvents& events = LobbyEvents::get();
};
