#pragma once
// Serial lines on terminal devices. Port n is the tty or pseudo-terminal that the
// environment variable BALLYARD_COM<n+1> names; without a name the port does not open.
// Lines are raw and non-blocking; the caller's I/O thread waits for them with `wait`.
// A handle is a file descriptor, so any descriptor that reads and writes (a socket
// pair in tests) can stand for a line.
#include <cstdint>
#include <string>

namespace serialport {

constexpr int kPorts = 16;

// The device of port n, empty when the environment names none.
std::string devicename(int n);

// Opens port n for reading and writing, exclusive; -1 when it cannot be had.
int open(int n);
void close(int handle);
// Makes a handle from elsewhere non-blocking, as the I/O thread needs it; false when it cannot.
bool nonblocking(int handle);

// Bits per second of a speed setting: 0..15 pick from the table, other values are the rate.
int32_t bitrate(int32_t speed);

// Raw framing with the given speed, parity (1 odd, 3 even, else none), stop bits (1: two)
// and data bits - 5. Rates without a standard constant go through the arbitrary-rate call.
// False when the line refused (a handle that is no terminal refuses and is left as it is).
bool setstate(int handle, int32_t speed, int32_t parity, int32_t stopbits, int32_t databits5);
// The output rate the line holds now, 0 when it cannot tell.
int32_t currentrate(int handle);

bool setdtr(int handle, bool raise);
// 1 when the line reports carrier detect; a line without modem control reports 1.
int carrier(int handle);

void purge(int handle, bool input, bool output);

// Bytes moved (> 0), 0 when the line has nothing or takes nothing now, -1 when it failed
// or hung up.
int32_t read(int handle, void* buffer, int32_t size);
int32_t write(int handle, const void* data, int32_t length);

// A counter that wakes `wait` from another thread.
int wakercreate();
void wakerclose(int waker);
void wake(int waker);

struct Watch {
    int handle;
    bool wantread, wantwrite;
    bool readable, writable, failed;  // filled by wait
};
// Waits without time-out until the waker rang or a watched line is ready; false when the
// wait itself failed. Ringing is consumed.
bool wait(Watch* watches, int count, int waker);

}  // namespace serialport
