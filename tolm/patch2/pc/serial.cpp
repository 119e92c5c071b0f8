/*
 * Moves bytes between serial lines and per-port rings on one I/O thread, while callers copy to and
 * from the rings under a single recursive lock. Attaching a line starts the thread when none runs;
 * each pass carries out close commands, services the remaining ports, then waits outside the lock
 * for line activity or a wake. A port is freed on that thread, so closing means posting a command
 * and waiting for the slot to empty, and the thread ends once no port is left. The cable device at
 * the end puts a connection on such a port, after checking that no modem answers there.
 */
#include "tolm/patch2/pc/serial.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/serial/serial.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/cmn/pktframe.h"
#include "tolm/patch2/pc/modem.h"

namespace {

constexpr int32_t RING = SERIAL_RINGSIZE;

// The write position is not stored: it is (read + count) % RING. Keeping a count instead of a
// second index tells a full ring from an empty one, where both positions would coincide.
struct Ring {
    int32_t read;   // where the oldest byte sits
    int32_t count;  // bytes held
    uint8_t bytes[RING];
};

// Callers set the command under the lock and the I/O thread consumes it on its next pass.
struct Port {
    std::atomic<int32_t> command;
    int handle;
    bool hungup;  // the far side went; the line is not watched again
    Ring in, out;
};

// One lock for every port and the I/O thread's state.
std::recursive_mutex portlock;
// A null slot means the port is not open. Slots are filled by SERIAL_attach and emptied by
// release, both under the lock.
Port* ports[SERIAL_PORTS];
int32_t opencount;
// Exists just while the I/O thread runs; -1 otherwise.
int waker = -1;
std::thread iothread;
// Cleared under the lock as the thread's last act, so iothread may still need a join while this is
// already false.
bool iorunning;

using Hold = std::lock_guard<std::recursive_mutex>;

Port* portof(int32_t n) { return n >= 0 && n < SERIAL_PORTS ? ports[n] : nullptr; }

// Free bytes in one unbroken run from the write position, for a direct read from the line. With
// read 500 and count 5 the write position is 505, so the answer is 7 although 507 bytes are free;
// the rest is reached by a second call.
int32_t contiguousfree(const Ring& r) {
    const int32_t at = (r.read + r.count) % RING;
    return std::min(RING - r.count, RING - at);
}

// The caller must have checked that length fits the free space, or the oldest bytes would be
// overwritten. With read 500, count 10 and length 6, two bytes go to 510 and four to 0.
void putbytes(Ring& r, const uint8_t* data, int32_t length) {
    int32_t at = (r.read + r.count) % RING;
    for (int32_t done = 0; done < length;) {
        const int32_t n = std::min(length - done, RING - at);
        std::memcpy(r.bytes + at, data + done, size_t(n));
        done += n;
        at = (at + n) % RING;
    }
    r.count += length;
}

// Copies without consuming; a real read follows it with dropbytes for the number returned.
int32_t peekbytes(const Ring& r, uint8_t* out, int32_t size) {
    const int32_t total = std::min(size, r.count);
    int32_t at = r.read;
    for (int32_t done = 0; done < total;) {
        const int32_t n = std::min(total - done, RING - at);
        std::memcpy(out + done, r.bytes + at, size_t(n));
        done += n;
        at = (at + n) % RING;
    }
    return total;
}

void dropbytes(Ring& r, int32_t n) {
    r.read = (r.read + n) % RING;
    r.count -= n;
}

// Called with the lock held, since the I/O thread closes the waker under it.
void wakethread() {
    if (waker >= 0) serialport::wake(waker);
}

// Under the lock: reads and writes whatever the line takes now without blocking.
void service(Port* p) {
    // Two rounds may be needed when the free space wraps. Zero from the line means nothing more
    // for now; a negative result marks the port hung up, which also skips the writes below.
    while (!p->hungup && p->in.count < RING) {
        const int32_t room = contiguousfree(p->in);
        const int32_t at = (p->in.read + p->in.count) % RING;
        const int32_t n = serialport::read(p->handle, p->in.bytes + at, room);
        if (n < 0) p->hungup = true;
        if (n <= 0) break;
        p->in.count += n;
    }
    while (!p->hungup && p->out.count > 0) {
        const int32_t n = serialport::write(p->handle, p->out.bytes + p->out.read,
                                            std::min(p->out.count, RING - p->out.read));
        if (n < 0) p->hungup = true;
        if (n <= 0) break;
        dropbytes(p->out, n);
    }
}

// Runs on the I/O thread under the lock. Output still in the ring or on the line is discarded, not
// sent. The explicit destructor and MEM_free match the placement new in SERIAL_attach.
void release(int32_t n) {
    Port* p = ports[n];
    serialport::purge(p->handle, true, true);
    serialport::close(p->handle);
    ports[n] = nullptr;
    --opencount;
    p->~Port();
    MEM_free(p);
}

// Waits for the lines and the waker; runs until the last port has closed.
void iomain() {
    serialport::Watch watches[SERIAL_PORTS];
    for (;;) {
        int count = 0;
        {
            Hold hold(portlock);
            for (int32_t n = 0; n < SERIAL_PORTS; ++n) {
                Port* p = ports[n];
                if (!p) continue;
                // Checked before the port is serviced, so a closing port moves no more bytes.
                if (p->command.load() == SERIAL_CMDCLOSE) {
                    release(n);
                    continue;
                }
                p->command = SERIAL_CMDNONE;
                service(p);
                // A hung-up port keeps its slot, and input already in its ring can still be read
                // until it is closed.
                if (p->hungup) continue;
                // A full input ring or an empty output ring is left out of the wait, because
                // nothing could be done with that direction. Whoever changes that state must
                // therefore wake the thread.
                watches[count] = {p->handle, p->in.count<RING, p->out.count> 0, false, false, false};
                ++count;
            }
            // Tested in the same hold of the lock that released the port, so whoever sees the last
            // slot empty also sees iorunning false.
            if (opencount == 0) {
                serialport::wakerclose(waker);
                waker = -1;
                iorunning = false;
                return;
            }
        }
        // Waits without the lock so that callers can go on copying. The watched handles stay open
        // meanwhile, because open ports are released on this same thread.
        if (!serialport::wait(watches, count, waker)) std::this_thread::yield();
    }
}

bool startthread() {
    if (iorunning) return true;
    // Joining under the lock cannot deadlock: iorunning turned false in the thread's final hold,
    // and it does not take the lock again.
    if (iothread.joinable()) iothread.join();  // one that is on its way out
    waker = serialport::wakercreate();
    if (waker < 0) return false;
    iorunning = true;
    iothread = std::thread(iomain);
    static bool registered = false;
    if (!registered) SYS_atexit(SERIAL_closeall);
    registered = true;
    return true;
}

// Runs the body with the port under the lock, or returns none when the port is not open. The lock
// is recursive, so calls may nest.
template <typename Body>
int32_t withport(int32_t n, int32_t none, Body body) {
    Hold hold(portlock);
    Port* p = portof(n);
    return p ? body(p) : none;
}

// The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
// ticks.
bool passed(uint32_t start, uint32_t ticks) { return TIMER_ticks() - start >= ticks; }

}  // namespace

// The handle belongs to the port only on success; after -1 the caller still has to close it.
int32_t SERIAL_attach(int32_t n, int handle) {
    if (handle < 0 || n < -1 || n >= SERIAL_PORTS) return -1;
    // Needed because service reads and writes the line while holding the lock that every caller
    // needs.
    if (!serialport::nonblocking(handle)) return -1;
    Hold hold(portlock);
    if (n == -1) {
        for (int32_t k = SERIAL_PORTS - 1; k >= 0 && n == -1; --k)
            if (!ports[k]) n = k;
        if (n == -1) return -1;
    } else if (ports[n]) {
        return -1;
    }
    auto* p = static_cast<Port*>(MEM_alloc("serialbuf", int32_t(sizeof(Port)), MEM_defaultflags));
    if (!p) return -1;
    new (p) Port{};
    p->handle = handle;
    if (!startthread()) {
        p->~Port();
        MEM_free(p);
        return -1;
    }
    // A newly started thread blocks on the lock until this slot and the count are set, so it
    // cannot find zero open ports and end at once.
    ports[n] = p;
    ++opencount;
    p->command = SERIAL_CMDWAKE;
    wakethread();
    return n;
}

int SERIAL_open(int32_t n) {
    if (n < 0 || n >= SERIAL_PORTS) return 0;
    // Held through SERIAL_attach, so nobody can take the slot after the check.
    Hold hold(portlock);
    if (ports[n]) return 1;
    const int handle = serialport::open(n);
    if (handle < 0) return 0;
    if (SERIAL_attach(n, handle) != n) {
        serialport::close(handle);
        return 0;
    }
    return 1;
}

// Returns once the I/O thread has freed the port. It must not be called with portlock held: the
// recursive lock would stay held during the sleeps and the thread could never reach the release.
void SERIAL_close(int32_t n) {
    {
        Hold hold(portlock);
        Port* p = portof(n);
        if (!p) return;
        p->command = SERIAL_CMDCLOSE;
        wakethread();
    }
    for (;;) {
        {
            Hold hold(portlock);
            if (!ports[n]) break;
        }
        THREAD_sleep(1);
    }
}

void SERIAL_closeall() {
    for (int32_t n = 0; n < SERIAL_PORTS; ++n) SERIAL_close(n);
    // The thread object is moved out under the lock and joined outside it.
    std::thread ending;
    {
        Hold hold(portlock);
        if (!iorunning) ending = std::move(iothread);
    }
    if (ending.joinable()) ending.join();
}

int SERIAL_isopen(int32_t n) {
    return withport(n, 0, [](Port*) { return 1; });
}

int SERIAL_handle(int32_t n) {
    return withport(n, -1, [](Port* p) { return p->handle; });
}

void SERIAL_setstate(int32_t n, int32_t speed, int32_t parity, int32_t stopbits, int32_t databits5) {
    withport(n, 0, [&](Port* p) {
        return int32_t(serialport::setstate(p->handle, speed, parity, stopbits, databits5));
    });
}

void SERIAL_setdtr(int32_t n) {
    withport(n, 0, [](Port* p) { return int32_t(serialport::setdtr(p->handle, true)); });
}

void SERIAL_clrdtr(int32_t n) {
    withport(n, 0, [](Port* p) { return int32_t(serialport::setdtr(p->handle, false)); });
}

int SERIAL_carrier(int32_t n) {
    return withport(n, 0, [](Port* p) { return p->hungup ? 0 : serialport::carrier(p->handle); });
}

// Purges run at once under the lock, where the I/O thread does its reads, so a purge
// asked just before another command is never lost.
void SERIAL_purgein(int32_t n) {
    withport(n, 0, [](Port* p) {
        serialport::purge(p->handle, true, false);
        p->in.read = p->in.count = 0;
        // The thread may have stopped watching a full input ring and has to learn that there is
        // room again.
        wakethread();
        return 0;
    });
}

void SERIAL_purgeout(int32_t n) {
    withport(n, 0, [](Port* p) {
        serialport::purge(p->handle, false, true);
        p->out.read = p->out.count = 0;
        return 0;
    });
}

int32_t SERIAL_waiting(int32_t n) {
    return withport(n, 0, [](Port* p) { return p->in.count; });
}

int32_t SERIAL_space(int32_t n) {
    return withport(n, 0, [](Port* p) { return RING - p->out.count; });
}

int32_t SERIAL_queued(int32_t n) {
    return withport(n, 0, [](Port* p) { return p->out.count; });
}

// All or nothing: with 500 bytes queued, a write of 20 returns 0 and queues nothing, where
// SERIAL_writeraw would take 12.
int32_t SERIAL_write(int32_t n, int32_t length, const void* data) {
    return withport(n, 0, [&](Port* p) {
        if (length <= 0 || length > RING - p->out.count) return 0;
        putbytes(p->out, static_cast<const uint8_t*>(data), length);
        wakethread();
        return length;
    });
}

int32_t SERIAL_writeraw(int32_t n, int32_t length, const void* data) {
    return withport(n, 0, [&](Port* p) {
        const int32_t take = std::min(length, RING - p->out.count);
        if (take <= 0) return 0;
        putbytes(p->out, static_cast<const uint8_t*>(data), take);
        wakethread();
        return take;
    });
}

int32_t SERIAL_writetimed(int32_t n, int32_t length, const void* data, uint32_t ticks) {
    // More than the ring's size could never fit, so it is refused without waiting.
    if (length <= 0 || length > RING) return 0;
    const uint32_t start = TIMER_ticks();
    while (SERIAL_isopen(n) && SERIAL_space(n) < length && !passed(start, ticks)) std::this_thread::yield();
    // The room seen in the loop was not reserved; if another writer took it, or time ran out, this
    // returns 0.
    return SERIAL_write(n, length, data);
}

int32_t SERIAL_peek(int32_t n, int32_t size, void* buffer) {
    return withport(
        n, 0, [&](Port* p) { return size > 0 ? peekbytes(p->in, static_cast<uint8_t*>(buffer), size) : 0; });
}

int32_t SERIAL_read(int32_t n, int32_t size, void* buffer) {
    return withport(n, 0, [&](Port* p) {
        if (size <= 0) return 0;
        const int32_t got = peekbytes(p->in, static_cast<uint8_t*>(buffer), size);
        dropbytes(p->in, got);
        // Room in a ring that was full puts the line back under watch.
        if (got) wakethread();
        return got;
    });
}

int32_t SERIAL_readfull(int32_t n, int32_t size, void* buffer) {
    // Keeps another reader from taking bytes between the count and the read. A size above RING
    // returns 0, as that many can never wait.
    Hold hold(portlock);
    return SERIAL_waiting(n) >= size ? SERIAL_read(n, size, buffer) : 0;
}

// The ring never holds more than its size, so a longer wait ends when it is full.
int32_t SERIAL_readwait(int32_t n, int32_t size, void* buffer) {
    const int32_t want = std::min(size, RING);
    while (SERIAL_isopen(n) && SERIAL_waiting(n) < want) std::this_thread::yield();
    return SERIAL_read(n, size, buffer);
}

int32_t SERIAL_readtimed(int32_t n, int32_t size, void* buffer, uint32_t ticks) {
    const int32_t want = std::min(size, RING);
    const uint32_t start = TIMER_ticks();
    while (SERIAL_isopen(n) && SERIAL_waiting(n) < want && !passed(start, ticks)) std::this_thread::yield();
    // After a timeout this returns what has arrived, possibly fewer bytes than asked.
    return SERIAL_read(n, size, buffer);
}

// ---- The serial cable device ------------------------------------------------------------------

namespace {

std::atomic<CONN_PUMP> serialpump{nullptr};

int deviceopen(CONN* c, CONN_PUMP pump) {
    serialpump = pump;
    CONN_SERIALAREA& a = c->area.serial;
    // Stays 0 until the port is set up and the modem check has passed, so a poll during the open
    // does not report a link.
    SERIAL_flag(a.connected) = 0;
    AT_clearcancel();
    const int32_t port = a.port;
    if (!SERIAL_open(port)) return 0;
    SERIAL_setstate(port, a.speed, a.parity, a.stopbits, a.databits);
    SERIAL_purgein(port);
    SERIAL_purgeout(port);
    // A modem on the line would take the packets for commands.
    if (AT_present(port)) {
        SERIAL_close(port);
        return 0;
    }
    SERIAL_flag(a.connected) = 1;
    return 1;
}

void deviceclose(CONN* c) {
    SERIAL_close(SERIAL_flag(c->area.serial.port));
    SERIAL_flag(c->area.serial.connected) = 0;
}

// The pump runs on the polling caller's thread, not on the I/O thread.
int devicepoll(CONN* c) {
    SERIAL_pumpwaiting(c, serialpump.load());
    return SERIAL_flag(c->area.serial.connected);
}

}  // namespace

int32_t SERIAL_connspace(CONN* c) { return SERIAL_space(SERIAL_flag(c->area.serial.port)); }
int32_t SERIAL_connwaiting(CONN* c) { return SERIAL_waiting(SERIAL_flag(c->area.serial.port)); }
int32_t SERIAL_connread(CONN* c, void* buffer, int32_t size) {
    return std::max(0, SERIAL_read(SERIAL_flag(c->area.serial.port), size, buffer));
}
int32_t SERIAL_connwrite(CONN* c, const void* data, int32_t length) {
    return SERIAL_write(SERIAL_flag(c->area.serial.port), length, data);
}

const CONN_DEVICE SERIAL_device = {deviceopen,
                                   deviceclose,
                                   devicepoll,
                                   SERIAL_connspace,
                                   SERIAL_connwaiting,
                                   SERIAL_connread,
                                   SERIAL_connwrite,
                                   0,
                                   0,
                                   0};

void SERIAL_pumpwaiting(CONN* c, CONN_PUMP pump) {
    if (pump && SERIAL_waiting(SERIAL_flag(c->area.serial.port)) > 0) pump(c);
}

int32_t SERIAL_openlink(CONN* c, const CONN_DEVICE* device, int16_t linkkind, int32_t maxpayload,
                        int32_t windowbits) {
    if (c) CONN_settimes(c, linkkind);
    return CONN_open(c, PKT_choose(windowbits), device, maxpayload, windowbits);
}

int32_t CONN_openserial(CONN* c, int32_t maxpayload, int32_t windowbits) {
    return SERIAL_openlink(c, &SERIAL_device, CONN_LINKSERIAL, maxpayload, windowbits);
}
