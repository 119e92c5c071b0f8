#pragma once
// Serial ports: up to 16 open ports, each with a 512-byte input ring and a 512-byte output
// ring that one I/O thread fills and drains, so that callers only copy bytes. On top of
// them sits the serial cable device of the connection layer.
#include <atomic>
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

constexpr int32_t SERIAL_PORTS = 16;
constexpr int32_t SERIAL_RINGSIZE = 512;

// Commands for the I/O thread.
enum : int32_t { SERIAL_CMDNONE = 0, SERIAL_CMDWAKE = 1, SERIAL_CMDCLOSE = 4 };

// 1 when port n is open (it may have been already).
int SERIAL_open(int32_t n);
// Adopts an open line handle as port n, or as the highest free port from 15 down when n is
// -1; the port number, or -1.
int32_t SERIAL_attach(int32_t n, int handle);
void SERIAL_close(int32_t n);
void SERIAL_closeall();
int SERIAL_isopen(int32_t n);
void SERIAL_setstate(int32_t n, int32_t speed, int32_t parity, int32_t stopbits, int32_t databits5);
void SERIAL_setdtr(int32_t n);
void SERIAL_clrdtr(int32_t n);
int SERIAL_carrier(int32_t n);
void SERIAL_purgein(int32_t n);
void SERIAL_purgeout(int32_t n);
int32_t SERIAL_waiting(int32_t n);
int32_t SERIAL_space(int32_t n);
int32_t SERIAL_queued(int32_t n);
int32_t SERIAL_write(int32_t n, int32_t length, const void* data);
int32_t SERIAL_writeraw(int32_t n, int32_t length, const void* data);
int32_t SERIAL_writetimed(int32_t n, int32_t length, const void* data, uint32_t ticks);
int32_t SERIAL_peek(int32_t n, int32_t size, void* buffer);
int32_t SERIAL_read(int32_t n, int32_t size, void* buffer);
int32_t SERIAL_readfull(int32_t n, int32_t size, void* buffer);
int32_t SERIAL_readwait(int32_t n, int32_t size, void* buffer);
int32_t SERIAL_readtimed(int32_t n, int32_t size, void* buffer, uint32_t ticks);

// The line handle of an open port, -1 when it is not open.
int SERIAL_handle(int32_t n);

// The connected flag and the port number of a serial area are read on the polling thread
// while an open, a close or the telephony thread change them.
inline std::atomic_ref<int32_t> SERIAL_flag(int32_t& word) { return std::atomic_ref<int32_t>(word); }

// The byte-stream routines every device on a serial port shares, on the connection's port.
int32_t SERIAL_connspace(CONN* connection);
int32_t SERIAL_connwaiting(CONN* connection);
int32_t SERIAL_connread(CONN* connection, void* buffer, int32_t size);
int32_t SERIAL_connwrite(CONN* connection, const void* data, int32_t length);

// Runs the pump when input waits on the connection's port.
void SERIAL_pumpwaiting(CONN* connection, CONN_PUMP pump);
// The open of a device on a serial port: its time defaults and link kind, then the
// protocol the window bits choose (0: the unreliable one).
int32_t SERIAL_openlink(CONN* connection, const CONN_DEVICE* device, int16_t linkkind, int32_t maxpayload,
                        int32_t windowbits);

extern const CONN_DEVICE SERIAL_device;

int32_t CONN_openserial(CONN* connection, int32_t maxpayload, int32_t windowbits);
