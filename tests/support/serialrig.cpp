/*
 * Plays the far ends of the program's serial ports over pseudo-terminals. line makes one and names
 * it to the program in an environment variable, which must be set before the program opens the
 * port; cable and modem then turn it into a served end. The thread in serve polls those masters
 * and hands input to serveend, which passes bytes across or gathers a command line for command.
 * Test, server and clock threads share the list of ends under one recursive lock.
 */
#include "tests/support/serialrig.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/virtualtimer.h"
#include "tolm/patch2/pc/serial.h"

namespace serialrig {

enum class Kind { line, cable, modem };

struct Rig::End {
    int port = -1;
    int master = -1;
    int slave = -1;  // held open so the master never sees the line hang up
    Kind kind = Kind::line;
    End* peer = nullptr;
    int noise = 0;
    uint32_t seed = 1;
    Modem script;
    std::string pending;  // a command line being typed
    std::vector<std::string> commands;
    bool indata = false;
    bool armed = false;     // auto-answer set
    bool dialling = false;  // waiting for the far modem to answer
};

namespace {

// Bytes written to one side of a pseudo-terminal reach the other side's input a little
// later, from a kernel worker; a poll of the input waits that work out, a count does not.
bool unread(int fd) {
    pollfd p = {fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void writeall(int fd, const uint8_t* data, size_t n) {
    // The far port may not read for a while; give up after many refusals rather than hang.
    for (int refusals = 0; n > 0 && refusals < 100000;) {
        const ssize_t w = ::write(fd, data, n);
        if (w > 0) {
            data += w;
            n -= size_t(w);
        } else {
            ++refusals;
            std::this_thread::yield();
        }
    }
}

// Texts must match whole, so CONNECT 9600 gives 13 and not the 1 of CONNECT. A text outside the
// table gives 4, the same as ERROR.
int numericcode(const std::string& text) {
    static const struct {
        const char* text;
        int code;
    } codes[] = {
        {"OK", 0},          {"CONNECT", 1}, {"RING", 2},      {"NO CARRIER", 3},    {"ERROR", 4},
        {"NO DIALTONE", 6}, {"BUSY", 7},    {"NO ANSWER", 8}, {"CONNECT 9600", 13}, {"CONNECT 2400", 10}};
    for (const auto& c : codes)
        if (text == c.text) return c.code;
    return 4;
}

}  // namespace

Rig::Rig() {
    waker = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    server = std::thread([this] { serve(); });
}

Rig::~Rig() {
    // The order matters: the clock goes first because it reads the ends through quiet, then the
    // server, which holds bare End pointers outside the lock. Only after both joins may the ends
    // be closed and deleted.
    stopclock();
    stopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(waker, &one, sizeof one);
    server.join();
    for (End* e : ends) {
        ::close(e->master);
        ::close(e->slave);
        char variable[32];
        std::snprintf(variable, sizeof variable, "BALLYARD_COM%d", e->port + 1);
        ::unsetenv(variable);
        delete e;
    }
    ::close(waker);
}

void Rig::line(int port) {
    auto* e = new End;
    e->port = port;
    e->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (e->master < 0 || ::grantpt(e->master) != 0 || ::unlockpt(e->master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const char* name = ::ptsname(e->master);
    e->slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw mode keeps the terminal layer from echoing input or translating carriage returns, so
    // bytes cross unchanged.
    termios t;
    ::tcgetattr(e->slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(e->slave, TCSANOW, &t);
    char variable[32];
    std::snprintf(variable, sizeof variable, "BALLYARD_COM%d", port + 1);
    ::setenv(variable, name, 1);
    std::lock_guard<std::recursive_mutex> hold(lock);
    ends.push_back(e);
}

// Gives null for a port that was never set up. Callers here use the result directly, so line,
// cable or modem must have made the port first.
Rig::End* Rig::endof(int port) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (End* e : ends)
        if (e->port == port) return e;
    return nullptr;
}

void Rig::cable(int a, int b, int perthousand, uint32_t seed) {
    line(a);
    line(b);
    // Until here both ends are plain lines, which serve passes over, so no byte is taken before
    // peer, noise and seed are set.
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* ea = endof(a);
    End* eb = endof(b);
    ea->kind = eb->kind = Kind::cable;
    ea->peer = eb;
    eb->peer = ea;
    ea->noise = eb->noise = perthousand;
    ea->seed = seed;
    eb->seed = seed * 7919u + 1u;
}

void Rig::modem(int port, const Modem& script) {
    line(port);
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(port);
    e->kind = Kind::modem;
    e->script = script;
}

void Rig::exchange(int a, int b) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* ea = endof(a);
    End* eb = endof(b);
    ea->peer = eb;
    eb->peer = ea;
}

void Rig::send(int port, const std::string& bytes) {
    End* e = endof(port);
    writeall(e->master, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Meant for plain lines, since serve reads the masters of the others. The master does not block,
// so the loop ends once nothing more has arrived.
std::string Rig::take(int port) {
    End* e = endof(port);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(e->master, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    return out;
}

std::vector<std::string> Rig::commands(int port) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return endof(port)->commands;
}

bool Rig::indata(int port) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return endof(port)->indata;
}

// busy is looked at twice. serve raises it before taking bytes off a master, so they show up
// either as unread or as busy; the second look catches a round that began during the loop.
bool Rig::quiet() {
    if (busy.load()) return false;
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (End* e : ends) {
        // What a plain line's port wrote stays until the test takes it, so it must not hold up the
        // clock.
        if (e->kind != Kind::line && unread(e->master)) return false;
        if (!SERIAL_isopen(e->port)) continue;
        if (SERIAL_queued(e->port) > 0) return false;
        // Unfetched input counts as in flight only while the ring has room. Once it is full the
        // bytes wait for the program to read, and that may itself need a tick.
        if (unread(e->slave) && SERIAL_waiting(e->port) < SERIAL_RINGSIZE) return false;
    }
    return busy.load() == 0;
}

void Rig::runclock() {
    if (clock.joinable()) return;
    ticking = true;
    clock = std::thread([this] {
        while (ticking.load()) {
            // After 200000 looks the tick is given anyway, so a line that never falls quiet slows
            // the clock without stopping it.
            for (int looks = 0; looks < 200000 && ticking.load() && !quiet(); ++looks)
                std::this_thread::yield();
            if (!virtualtimer::nexttick()) std::this_thread::yield();
        }
    });
}

void Rig::stopclock() {
    ticking = false;
    if (clock.joinable()) clock.join();
}

// ---- The serving thread ----------------------------------------------------------------------

void Rig::serve() {
    while (!stopping.load()) {
        std::vector<pollfd> fds = {{waker, POLLIN, 0}};
        std::vector<End*> served;
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            for (End* e : ends)
                if (e->kind != Kind::line) {
                    fds.push_back({e->master, POLLIN, 0});
                    served.push_back(e);
                }
        }
        // Lines added later are picked up on the next pass; the waker is rung only to stop.
        if (::poll(fds.data(), nfds_t(fds.size()), 5) <= 0) continue;
        // The waker holds slot 0, so served[i] belongs to fds[i + 1].
        for (size_t i = 0; i < served.size(); ++i) {
            if (!(fds[i + 1].revents & POLLIN)) continue;
            ++busy;
            {
                std::lock_guard<std::recursive_mutex> hold(lock);
                serveend(*served[i]);
            }
            --busy;
        }
    }
}

// Between modems, bytes are dropped while the far one is not in data mode.
void Rig::writefar(End& e, const uint8_t* data, size_t n) {
    if (e.peer && (e.kind == Kind::cable || e.peer->indata)) writeall(e.peer->master, data, n);
}

void Rig::serveend(End& e) {
    uint8_t buffer[512];
    const ssize_t n = ::read(e.master, buffer, sizeof buffer);
    if (n <= 0) return;
    if (e.kind == Kind::cable) {
        for (ssize_t i = 0; i < n; ++i) {
            // One generator step per byte settles both the flip and the bit. From seed 1 the first
            // step gives 1103527590 and a draw of 16838 % 1000 = 838, so the byte passes at noise
            // 50; at 900 its bit 6 would be flipped.
            e.seed = e.seed * 1103515245u + 12345u;
            if (int((e.seed >> 16) % 1000) < e.noise) {
                buffer[i] ^= uint8_t(1u << ((e.seed >> 8) & 7));
                ++flips;
            }
        }
        writefar(e, buffer, size_t(n));
        return;
    }
    if (e.indata) {
        // The escape counts only as a whole read of its own; inside longer data the signs are
        // passed on. The far modem stays in data mode.
        if (n == 3 && buffer[0] == '+' && buffer[1] == '+' && buffer[2] == '+') {
            e.indata = false;  // the escape, alone after its guard time
            answer(e, "OK");
        } else {
            writefar(e, buffer, size_t(n));
        }
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        const char ch = char(buffer[i]);
        // Echo is tested for each byte ahead of the command, so ATE0 is itself still echoed,
        // carriage return included.
        if (e.script.echo) writeall(e.master, buffer + i, 1);
        if (ch == '\r') {
            const std::string typed = e.pending;
            e.pending.clear();
            command(e, typed);
        } else if (ch != '\n' && e.pending.size() < 256) {
            e.pending += char(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
}

void Rig::answer(End& e, const std::string& text) {
    const std::string out =
        e.script.numeric ? std::to_string(numericcode(text)) + "\r" : "\r\n" + text + "\r\n";
    writeall(e.master, reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

// Clearing dialling keeps the caller from being connected again by a later answer. The callee's
// armed flag is left set, so it can take another call.
void Rig::connect(End& caller, End& callee) {
    answer(callee, "RING");
    answer(callee, callee.script.connecttext);
    callee.indata = true;
    answer(caller, caller.script.connecttext);
    caller.indata = true;
    caller.dialling = false;
}

void Rig::command(End& e, const std::string& typed) {
    const size_t at = typed.find("AT");
    if (at == std::string::npos) return;
    const std::string c = typed.substr(at + 2);
    e.commands.push_back(typed.substr(at));
    End* far = e.peer;
    if (!c.empty() && c[0] == 'D') {
        // A scripted result wins over the exchange. Otherwise a free, armed far modem answers at
        // once, and one that is not leaves the caller dialling, with no reply, until it sends A or
        // S0=1. The number dialled plays no part.
        if (!e.script.dialresult.empty())
            answer(e, e.script.dialresult);
        else if (far && far->armed && !far->indata)
            connect(e, *far);
        else if (far)
            e.dialling = true;
        else
            answer(e, "NO CARRIER");
        return;
    }
    if (c.rfind("H", 0) == 0) {
        if (far && far->indata) {
            far->indata = false;
            answer(*far, "NO CARRIER");
        }
        e.indata = e.dialling = e.armed = false;
        answer(e, "OK");
        return;
    }
    // Echo and result style change before the reply goes out, so ATV0 is answered with 0 and a
    // carriage return, not with OK.
    if (c.find("E0") != std::string::npos) e.script.echo = false;
    if (c.find("E1") != std::string::npos) e.script.echo = true;
    if (c.find("V0") != std::string::npos) e.script.numeric = true;
    if (c.find("V1") != std::string::npos) e.script.numeric = false;
    if (c.rfind("Z", 0) == 0) e.armed = false;
    const bool arms = c.find("S0=1") != std::string::npos;
    if (c == "A" || arms) {
        if (arms) e.armed = true;
        if (arms) answer(e, "OK");
        // The far modem placed the call, so it is the caller here. An arming command has had its
        // OK already, so it gets no NO CARRIER when nobody is dialling.
        if (far && far->dialling) {
            connect(*far, e);
        } else if (!arms) {
            answer(e, "NO CARRIER");
        }
        return;
    }
    answer(e, "OK");
}

}  // namespace serialrig
