/*
 * Drives serial lines through terminal ioctls on plain descriptors and lets one thread wait for
 * many of them. A line is opened raw and non-blocking, setstate gives it speed and framing, read
 * and write move what it takes at the moment, and wait sleeps in poll until a line is ready or
 * wake is called. No state is kept here between calls: the settings live in the kernel, and the
 * caller owns handles and wakers and closes them.
 */
#include "platform/serial/serial.h"

// The arbitrary-rate form of the terminal settings; <termios.h> would clash with it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace serialport {

namespace {

// Callers pass positions in this table as speeds, so the order is fixed. 2000, 3600, 7200, 14400
// and 28800 have no row in kStandard and are set as arbitrary rates.
constexpr int32_t kRates[16] = {300,  600,  1200,  1800,  2000,  2400,  3600,   4800,
                                7200, 9600, 14400, 19200, 28800, 57600, 115200, 230400};

struct Standard {
    int32_t rate;
    unsigned constant;
};
// Read in both directions: setrate goes from rate to constant, currentrate from constant to rate.
constexpr Standard kStandard[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Also serves as the test for a terminal, since the call fails on other descriptors.
bool getline(int handle, termios2& t) { return ::ioctl(handle, TCGETS2, &t) == 0; }

void setrate(termios2& t, int32_t rate) {
    // The rate code is a bit field, so the old code must go before the new one is or-ed in. 9600
    // finds B9600; 14400 finds nothing and keeps BOTHER, which makes the kernel use the numeric
    // speeds below.
    t.c_cflag &= ~tcflag_t(CBAUD);
    unsigned constant = BOTHER;
    for (const Standard& s : kStandard)
        if (s.rate == rate) constant = s.constant;
    t.c_cflag |= constant;
    t.c_ispeed = t.c_ospeed = speed_t(rate);
}

// Switches off whatever would change or interpret bytes: line-end translation, echo, line editing,
// signal characters, software flow control. CLOCAL keeps a dropped carrier from hanging up the
// line.
void makeraw(termios2& t) {
    t.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    // With VMIN at 0 a read on an idle line could return 0, which transfer takes for a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

int32_t transfer(ssize_t n) {
    if (n > 0) return int32_t(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;  // end of file: the far side hung up
}

}  // namespace

std::string devicename(int n) {
    if (n < 0 || n >= kPorts) return {};
    char variable[32];
    // Ports count from 0, the variables from 1: port 0 reads BALLYARD_COM1.
    std::snprintf(variable, sizeof variable, "BALLYARD_COM%d", n + 1);
    const char* name = std::getenv(variable);
    return name ? std::string(name) : std::string();
}

int open(int n) {
    const std::string name = devicename(n);
    if (name.empty()) return -1;
    // O_NOCTTY keeps the line from becoming the process's controlling terminal; O_NONBLOCK also
    // keeps the open from waiting for a carrier.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    termios2 t;
    // A device that is no terminal skips the lock and the raw mode and is still returned.
    if (getline(fd, t)) {
        if (::ioctl(fd, TIOCEXCL) != 0) {
            ::close(fd);
            return -1;
        }
        makeraw(t);
        ::ioctl(fd, TCSETS2, &t);
    }
    return fd;
}

void close(int handle) {
    if (handle < 0) return;
    ::ioctl(handle, TIOCNXCL);  // the next open of the line may be ours again
    ::close(handle);
}

bool nonblocking(int handle) {
    // F_SETFL replaces the status flags, so the present ones are read first and kept.
    const int flags = ::fcntl(handle, F_GETFL);
    return flags >= 0 && ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

int32_t bitrate(int32_t speed) { return speed >= 0 && speed < 16 ? kRates[speed] : speed; }

bool setstate(int handle, int32_t speed, int32_t parity, int32_t stopbits, int32_t databits5) {
    termios2 t;
    if (!getline(handle, t)) return false;
    makeraw(t);
    // Clears the earlier framing, since the lines below only add bits.
    t.c_cflag &= ~tcflag_t(PARENB | PARODD | CSTOPB | CSIZE);
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 3) t.c_cflag |= PARENB;
    if (stopbits == 1) t.c_cflag |= CSTOPB;
    static constexpr tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    // 0 to 3 stand for 5 to 8 data bits; a value outside falls back to 8.
    t.c_cflag |= sizes[databits5 >= 0 && databits5 < 4 ? databits5 : 3];
    const int32_t rate = bitrate(speed);
    // A negative speed passes through bitrate unchanged and leaves the line at its present rate.
    if (rate > 0) setrate(t, rate);
    return ::ioctl(handle, TCSETS2, &t) == 0;
}

int32_t currentrate(int handle) {
    termios2 t;
    if (!getline(handle, t)) return 0;
    const unsigned constant = t.c_cflag & CBAUD;
    // BOTHER says only that the rate is a number, so it is taken from c_ospeed, as it is for a
    // constant missing from the table.
    if (constant == BOTHER) return int32_t(t.c_ospeed);
    for (const Standard& s : kStandard)
        if (s.constant == constant) return s.rate;
    return int32_t(t.c_ospeed);
}

bool setdtr(int handle, bool raise) {
    int bits = TIOCM_DTR;
    // Changes the DTR bit alone; the other modem lines stay as they are.
    return ::ioctl(handle, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int carrier(int handle) {
    int bits = 0;
    if (::ioctl(handle, TIOCMGET, &bits) != 0) return 1;
    return (bits & TIOCM_CAR) ? 1 : 0;
}

// Discards what the kernel has queued: input received but not read, output written but not sent.
void purge(int handle, bool input, bool output) {
    if (input && output)
        ::ioctl(handle, TCFLSH, TCIOFLUSH);
    else if (input)
        ::ioctl(handle, TCFLSH, TCIFLUSH);
    else if (output)
        ::ioctl(handle, TCFLSH, TCOFLUSH);
}

int32_t read(int handle, void* buffer, int32_t size) {
    // An empty request must stop here: the system call could return 0, and transfer would report a
    // hang-up.
    if (size <= 0) return 0;
    return transfer(::read(handle, buffer, size_t(size)));
}

int32_t write(int handle, const void* data, int32_t length) {
    if (length <= 0) return 0;
    return transfer(::write(handle, data, size_t(length)));
}

int wakercreate() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void wakerclose(int waker) {
    if (waker >= 0) ::close(waker);
}

void wake(int waker) {
    const uint64_t one = 1;
    // The counter adds up, so several rings before a wait cause one wake-up. The result can be
    // ignored: a full counter refuses the write but is readable already.
    [[maybe_unused]] const ssize_t n = ::write(waker, &one, sizeof one);
}

// Slot 0 of the poll set is the waker, so watch i sits in slot i + 1.
bool wait(Watch* watches, int count, int waker) {
    std::vector<pollfd> fds(size_t(count) + 1);
    fds[0] = {waker, POLLIN, 0};
    for (int i = 0; i < count; ++i) {
        short events = 0;
        if (watches[i].wantread) events |= POLLIN;
        if (watches[i].wantwrite) events |= POLLOUT;
        // poll skips negative descriptors. With the real handle it would report a hang-up even for
        // no events, and a dead line nobody asks about would end each wait at once; so `failed`
        // stays false for such a watch.
        fds[size_t(i) + 1] = {events ? watches[i].handle : -1, events, 0};
    }
    int n;
    do {
        n = ::poll(fds.data(), nfds_t(fds.size()), -1);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    if (fds[0].revents & POLLIN) {
        // Reading sets the counter back to 0; otherwise the next poll would return immediately.
        uint64_t value;
        [[maybe_unused]] const ssize_t r = ::read(waker, &value, sizeof value);
    }
    // `readable` and `failed` can both be set, when a line hung up with bytes still to be read.
    for (int i = 0; i < count; ++i) {
        const short r = fds[size_t(i) + 1].revents;
        watches[i].readable = (r & POLLIN) != 0;
        watches[i].writable = (r & POLLOUT) != 0;
        watches[i].failed = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return true;
}

}  // namespace serialport
