#pragma once
// Hayes-style modems on a serial port: AT commands with their echo checked, the modem's
// result codes, and the AT-modem device of the connection layer that initialises, dials
// or answers and hangs up.
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

constexpr int32_t AT_MAXCOMMAND = 49;
constexpr int32_t AT_MAXRESULT = 41;  // characters one result read takes at most
constexpr int32_t AT_ECHOKEEP = 64;   // the echo buffer keeps the last this many

// Results of AT_result besides the codes of the table.
constexpr int AT_TIMEDOUT = -1;
constexpr int AT_CANCELLED = -3;

// 1 when the modem echoed the command (at most 49 characters); purge empties the output first.
int AT_send(int32_t port, const char* command, int purge);
// The result code read within `ticks`, AT_TIMEDOUT or AT_CANCELLED.
int AT_result(int32_t port, uint32_t ticks);
// 0 when the string and the set-up command were both answered "OK"; -2 when a command was
// not echoed, -3 when cancelled, -1 otherwise.
int AT_init(int32_t port, const char* string);
int AT_reset(int32_t port);
int AT_hangup(int32_t port);
// 1 when a modem answers "OK" after the escape.
int AT_present(int32_t port);
int AT_dial(int32_t port, const char* number, const char* prefix, int tone);
int AT_dialplain(int32_t port, const char* number);
int AT_offhook(int32_t port);
int AT_answer(int32_t port);
int AT_answernow(int32_t port);
// 0 keep waiting, 1 or 5 connected, 4 failed, 10 or more connected at that speed.
int AT_waitconnect(int32_t port);
int AT_speakeroff(int32_t port);

// The cancel flag: set when a wait was abandoned, it fails every command until cleared.
void AT_clearcancel();
int AT_cancelled();
// The verbal text of the last result matched ("" before any).
const char* AT_lastresult();
// Back to the state of a fresh start: no numeric mode, no result texts, no cancel.
void AT_forget();
// What ended the last call attempt of the AT-modem device ("" while none did).
const char* AT_callresult();

extern const CONN_DEVICE AT_device;

int32_t CONN_openmodem(CONN* connection, int32_t maxpayload, int32_t windowbits);
