#pragma once
// Serial lines for tests: pseudo-terminals that stand for the program's ports
// (BALLYARD_COM<n+1> names each), served by one thread that can join two lines as a
// cable (optionally flipping bits of what crosses it) or play a Hayes modem on a line.
// Two modems may be joined through a pretend exchange: a dial on one rings the other.
//
// The rig also drives the virtual timer: a tick passes only when nothing is in flight
// between the ports and the far ends (or after a bounded number of looks), so waits in
// ticks see every answer that was sent before them, however the threads are scheduled.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace serialrig {

struct Modem {
    bool echo = true;
    bool numeric = false;    // result codes as numbers
    std::string dialresult;  // empty: connect when the far modem answers
    std::string connecttext = "CONNECT 9600";
};

class Rig {
  public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A pseudo-terminal for port n; the test reads and writes its far end itself.
    void line(int port);
    // Ports a and b joined as a cable; noise flips one bit in `perthousand` of the bytes.
    void cable(int a, int b, int perthousand = 0, uint32_t seed = 1);
    // A scripted modem behind port n.
    void modem(int port, const Modem& script = {});
    // The two modems call each other through the exchange.
    void exchange(int a, int b);

    // The far end of a plain line.
    void send(int port, const std::string& bytes);
    std::string take(int port);  // what the port wrote so far
    // The command lines a modem got, in order.
    std::vector<std::string> commands(int port);
    bool indata(int port);  // the modem bridges data
    int32_t flipped() const { return flips.load(); }

    // Nothing sent is still on its way.
    bool quiet();
    // Ticks the virtual clock on a thread of its own while quiet; stop ends it.
    void runclock();
    void stopclock();

  private:
    struct End;
    End* endof(int port);
    void serve();
    void serveend(End& e);
    void command(End& e, const std::string& line);
    void answer(End& e, const std::string& text);
    void connect(End& caller, End& callee);
    void writefar(End& e, const uint8_t* data, size_t n);

    std::recursive_mutex lock;
    std::vector<End*> ends;
    std::atomic<bool> stopping{false};
    std::atomic<int> busy{0};
    std::atomic<int32_t> flips{0};
    int waker = -1;
    std::thread server;
    std::atomic<bool> ticking{false};
    std::thread clock;
};

}  // namespace serialrig
