/*
 * Talks to a modem in AT commands over the SERIAL_ port functions and offers it as a connection
 * device. AT_send writes a command and waits for its echo, and AT_result then reads the answer and
 * turns it into a code from the result table. Opening a device opens the port, probes for a modem,
 * initialises it, dials or answers, and polls until connected. Closing one only marks the port in
 * hangupmask, and a sync task hangs up later. Waits go through atwait, whose shared cancel flag
 * makes later sends and result reads fail until it is cleared.
 */
#include "tolm/patch2/pc/modem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/serial.h"

namespace {

// The underscores around a numeric form keep short codes apart: "_1_" is not found inside "_10_".
// Verbal forms have none, since verbalat checks the line end itself.
struct ResultRow {
    const char* verbal;
    const char* numeric;  // as read, control characters turned to '_'
    int code;
};

// Searched from the last row up, so that the longer forms win over their beginnings.
constexpr ResultRow kResults[] = {
    {"OK", "_0_", 0},
    {"CONNECT", "_1_", 1},
    {"RING", "_2_", 2},
    {"NO CARRIER", "_3_", 3},
    {"ERROR", "_4_", 4},
    {"CONNECT 1200", "_5_", 5},
    {"NO DIALTONE", "_6_", 6},
    {"NO DIAL TONE", "_6_", 6},
    {"BUSY", "_7_", 7},
    {"NO ANSWER", "_8_", 8},
    {"CONNECT 2400", "_10_", 10},
    {"CONNECT 9600", "_13_", 13},
    {"CONNECT 9600/ARQ", "_17_", 17},
    {"CONNECT 9600/HST", "_23_", 23},
    {"CONNECT 9600/ARQ/HST", "_27_", 27},
    {"CONNECT 14400", "_25_", 25},
    {"CONNECT 14400/ARQ", "_26_", 26},
    {"CONNECT 14400/HST", "_35_", 35},
    {"CONNECT 14400/ARQ/HST", "_36_", 36},
    {"CONNECT 28800", "_107_", 107},
};
constexpr int kRows = int(sizeof kResults / sizeof kResults[0]);

constexpr const char* RESET = "ATZS7=60S11=55";
// E1 turns on the echo that AT_send depends on, and Q0 makes the modem report result codes at all.
constexpr const char* SETUP = "ATE1Q0X4";

std::atomic<int> cancelflag{0};
// Holds a table literal or "", so a pointer read on another thread stays valid after the next
// result.
std::atomic<const char*> lastresult{""};
std::atomic<const char*> callresult{""};
// Set once a numeric form has matched and kept until AT_forget; it lets AT_result accept digit
// codes that the table lacks.
std::atomic<int> numericmode{0};
std::atomic<uint32_t> charwait{0};
// Bit n stands for port n, whose hang-up is still owed: set by deviceclose, cleared by hanguptask
// or by a new deviceopen.
std::atomic<uint32_t> hangupmask{0};

uint32_t hz() { return TIMERHZ.load() ? TIMERHZ.load() : 100; }

// A quarter of a second in ticks, at least 1, worked out on first use and then kept: 100 ticks a
// second give 25.
uint32_t characterwait() {
    uint32_t w = charwait.load();
    if (!w) {
        w = std::max<uint32_t>(1, hz() / 4);
        charwait = w;
    }
    return w;
}

// One tick-counted wait: the main thread runs the sync tasks (a negative result cancels
// every command until the next open), other threads sleep.
bool atwait(uint32_t ticks) {
    if (cancelflag.load()) return false;
    const uint32_t start = TIMER_ticks();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks.
    while (TIMER_ticks() - start < ticks) {
        if (THREAD_iscurrent(nullptr)) {
            if (TIMER_waittasks(ticks - (TIMER_ticks() - start)) < 0) {
                cancelflag = 1;
                return false;
            }
        } else {
            THREAD_sleep(1);
        }
    }
    return true;
}

// A port found closed during the read also counts as timedout.
enum class Read { taken, timedout, cancelled };

// Hands the port's characters one at a time to `take` (true: done) for up to `ticks`
// from now; what has arrived is always read before the time is looked at.
template <typename Take>
Read readfor(int32_t port, uint32_t ticks, Take take) {
    const uint32_t start = TIMER_ticks();
    for (;;) {
        uint8_t ch;
        while (SERIAL_read(port, 1, &ch) == 1)
            if (take(ch)) return Read::taken;
        if (TIMER_ticks() - start >= ticks || !SERIAL_isopen(port)) return Read::timedout;
        if (!atwait(1)) return Read::cancelled;
    }
}

// A verbal form counts once the line it stands on has ended, so that a longer form that
// begins the same way is not cut short by the one it starts with.
bool verbalat(const std::string& text, const char* verbal) {
    const size_t length = std::strlen(verbal);
    // Later occurrences are tried too. In "CONNECT 9600/ARQ_" the form "CONNECT 9600" is followed
    // by '/', so it is refused and only the longer row matches.
    for (size_t at = text.find(verbal); at != std::string::npos; at = text.find(verbal, at + 1))
        if (at + length < text.size() && text[at + length] == '_') return true;
    return false;
}

// Verbal forms are tried first, numeric ones only when none fits. Two rows share "_6_"; searching
// upwards from the last row reports it as "NO DIAL TONE".
const ResultRow* match(const std::string& text) {
    for (int i = kRows - 1; i >= 0; --i)
        if (verbalat(text, kResults[i].verbal)) return &kResults[i];
    for (int i = kRows - 1; i >= 0; --i) {
        if (text.find(kResults[i].numeric) != std::string::npos) {
            numericmode = 1;
            return &kResults[i];
        }
    }
    return nullptr;
}

bool writetext(int32_t port, const char* text) {
    const int32_t n = int32_t(std::strlen(text));
    return SERIAL_write(port, n, text) == n;
}

// A null or empty prefix becomes "ATD", so tone dialling 555 gives "ATDT555". The length is not
// checked here: AT_send refuses a command over AT_MAXCOMMAND instead of cutting it.
std::string dialcommand(const char* prefix, const char* letter, const char* number) {
    std::string command = prefix && *prefix ? prefix : "ATD";
    command += letter;
    command += number ? number : "";
    return command;
}

}  // namespace

void AT_clearcancel() { cancelflag = 0; }
int AT_cancelled() { return cancelflag.load(); }
const char* AT_lastresult() { return lastresult.load(); }
const char* AT_callresult() { return callresult.load(); }

// Leaves hangupmask alone, so a hang-up still owed is carried out.
void AT_forget() {
    cancelflag = 0;
    numericmode = 0;
    lastresult = "";
    callresult = "";
}

// Returns 0 alike for a bad command, a closed port, a cancel or a missing echo; callers look at
// cancelflag to tell a cancel from the rest.
int AT_send(int32_t port, const char* command, int purge) {
    if (!command || cancelflag.load() || !SERIAL_isopen(port)) return 0;
    const size_t length = std::strlen(command);
    if (length > size_t(AT_MAXCOMMAND)) return 0;
    if (purge) SERIAL_purgeout(port);
    if (!atwait(std::max<uint32_t>(1, hz() / 10))) return 0;
    // Must come before the write: leftovers of an earlier answer would otherwise be read as part
    // of this one, while a later purge could throw away the echo.
    SERIAL_purgein(port);
    char line[AT_MAXCOMMAND + 2];
    std::memcpy(line, command, length);
    line[length] = '\r';
    if (SERIAL_write(port, int32_t(length + 1), line) != int32_t(length + 1)) return 0;
    char echo[AT_ECHOKEEP + 1] = {};
    size_t held = 0;
    const Read r = readfor(port, std::max<uint32_t>(1, hz() / 5), [&](uint8_t ch) {
        // A full buffer drops its oldest character. The window of 64 is longer than the longest
        // command of 49, so a whole echo fits in it.
        if (held == size_t(AT_ECHOKEEP)) {
            std::memmove(echo, echo + 1, held - 1);
            --held;
        }
        echo[held++] = char(ch);
        echo[held] = 0;
        // Reading stops at the last character of the command, which leaves the echoed carriage
        // return and the answer in the port for AT_result.
        return std::strstr(echo, command) != nullptr;
    });
    return r == Read::taken ? 1 : 0;
}

int AT_result(int32_t port, uint32_t ticks) {
    if (cancelflag.load()) return AT_CANCELLED;
    std::string text;
    int32_t digits = 0;
    bool sawdigit = false;
    int code = AT_TIMEDOUT;
    bool matched = false;
    const Read r = readfor(port, ticks, [&](uint8_t ch) {
        const bool control = ch < 0x20 || ch == 0x7F;
        text += control ? '_' : char(ch);
        // Tested after each character: "\r\nOK" has become "__OK" and matches nothing until the
        // next carriage return makes it "__OK_".
        if (const ResultRow* row = match(text)) {
            lastresult = row->verbal;
            code = row->code;
            matched = true;
            return true;
        }
        if (std::isdigit(ch)) {
            sawdigit = true;
            const int32_t d = ch - '0';
            // Sticks at INT32_MAX instead of overflowing on a long run of digits.
            digits = digits > (INT32_MAX - d) / 10 ? INT32_MAX : digits * 10 + d;
        } else {
            // In numeric mode a non-digit ends a code the table did not know: 40 is reported as 1,
            // a plain connect, and 9 as itself. lastresult keeps its earlier text on this path.
            if (sawdigit && numericmode.load()) {
                code = digits >= 10 ? 1 : (digits < 0 ? AT_TIMEDOUT : digits);
                return true;
            }
            sawdigit = false;
            digits = 0;
        }
        if (text.size() >= size_t(AT_MAXRESULT)) {
            code = AT_TIMEDOUT;
            return true;
        }
        return false;
    });
    if (r == Read::cancelled) return AT_CANCELLED;
    // Gives the rest of the line time to arrive, so that the purge in the next AT_send removes it.
    // A cancel during this wait replaces the code already found.
    if (matched && !atwait(characterwait())) return AT_CANCELLED;
    return r == Read::taken ? code : AT_TIMEDOUT;
}

int AT_init(int32_t port, const char* string) {
    // SETUP goes second, so its echo and result settings override those of the caller's string.
    for (const char* command : {string ? string : "AT", SETUP}) {
        if (!AT_send(port, command, 0)) return cancelflag.load() ? -3 : -2;
        const int r = AT_result(port, 2 * hz());
        if (r == AT_CANCELLED) return -3;
        if (r != 0) return -1;
    }
    return 0;
}

int AT_reset(int32_t port) { return AT_init(port, RESET); }

int AT_hangup(int32_t port) {
    if (!AT_send(port, "ATH0", 0)) return cancelflag.load() ? AT_CANCELLED : AT_TIMEDOUT;
    return AT_result(port, 2 * hz());
}

// The modem takes "+++" as an escape from data mode only with silence around it, hence the wait of
// one and a half seconds on both sides, 150 ticks at 100 a second. A probe therefore blocks for
// over three seconds.
int AT_present(int32_t port) {
    const uint32_t guard = hz() * 3 / 2;
    if (!atwait(guard) || !writetext(port, "+++") || !atwait(guard)) return 0;
    // Written without AT_send because the echo may still be off; the purge below discards its
    // answer.
    if (!writetext(port, "ATE1\r") || !atwait(characterwait())) return 0;
    SERIAL_purgein(port);
    return AT_send(port, "AT", 0) && AT_result(port, 2 * hz()) == 0 ? 1 : 0;
}

// Returns 1 once the command is echoed, not once the call is up; AT_waitconnect reports that. The
// result of the hang-up is ignored, since there may be no call to end.
int AT_dial(int32_t port, const char* number, const char* prefix, int tone) {
    AT_hangup(port);
    return AT_send(port, dialcommand(prefix, tone ? "T" : "P", number).c_str(), 1);
}

int AT_dialplain(int32_t port, const char* number) {
    return AT_send(port, dialcommand("ATD", "", number).c_str(), 1);
}

int AT_offhook(int32_t port) { return AT_send(port, "ATD", 1); }

// S0=1 makes the modem pick up by itself on the first ring. Its "OK" is read later by
// AT_waitconnect, which takes 0 as keep waiting.
int AT_answer(int32_t port) {
    AT_hangup(port);
    return AT_send(port, "ATS0=1", 1);
}

int AT_answernow(int32_t port) { return writetext(port, "ATA\r") ? 1 : 0; }

// "OK" and "RING" keep the caller waiting. A cancel comes out as 4, like "NO CARRIER" or "BUSY",
// while "CONNECT 9600" comes back as 13.
int AT_waitconnect(int32_t port) {
    const int r = AT_result(port, std::max<uint32_t>(1, hz() / 4));
    if (r == AT_TIMEDOUT || r == 0 || r == 2) return 0;
    if (r == 1 || r == 5 || r >= 10) return r;
    return 4;
}

int AT_speakeroff(int32_t port) {
    if (!AT_send(port, "ATM0", 0)) return cancelflag.load() ? AT_CANCELLED : AT_TIMEDOUT;
    return AT_result(port, 2 * hz());
}

// ---- The AT-modem device ----------------------------------------------------------------------

namespace {

std::atomic<CONN_PUMP> modempump{nullptr};

bool mainthread() { return THREAD_iscurrent(nullptr) != 0; }

void applysettings(const CONN_SERIALAREA& a) {
    SERIAL_setstate(a.port, a.speed, a.parity, a.stopbits, a.databits);
}

// A line with no answer is opened afresh once before it is given up.
bool findmodem(const CONN_SERIALAREA& a) {
    if (AT_present(a.port)) return true;
    SERIAL_close(a.port);
    if (!SERIAL_open(a.port)) return false;
    if (!atwait(std::max<uint32_t>(1, hz() / 10))) return false;
    applysettings(a);
    return !cancelflag.load() && AT_present(a.port);
}

// A missing first string is replaced by a bare "AT", so SETUP is sent even when no strings are
// given; the other two are skipped when null.
bool initialise(const CONN_SERIALAREA& a) {
    if (AT_init(a.port, a.init[0] ? a.init[0] : "AT") != 0) return false;
    for (int i = 1; i < 3; ++i)
        if (a.init[i] && AT_init(a.port, a.init[i]) != 0) return false;
    return true;
}

bool awaitconnect(CONN* c) {
    CONN_SERIALAREA& a = c->area.serial;
    while (!SERIAL_flag(a.connected)) {
        if (c->abortcheck(c)) break;
        if (mainthread()) {
            if (SYNCTASK_run(0) < 0) break;
        } else {
            std::this_thread::yield();
        }
        const int r = AT_waitconnect(a.port);
        // A zero leaves the text alone, so callresult ends up naming what finished the attempt,
        // such as "BUSY".
        if (r) callresult = lastresult.load();
        if (r == 4 || r < 0) break;
        if (r > 0) SERIAL_flag(a.connected) = 1;
        if (cancelflag.load()) break;
    }
    return SERIAL_flag(a.connected) != 0;
}

// Returns with the port open only when connected; the failure paths close it. The cancel flag is
// cleared on the way out, so an abandoned call does not block the next one.
int deviceopen(CONN* c, CONN_PUMP pump) {
    CONN_SERIALAREA& a = c->area.serial;
    SERIAL_flag(a.connected) = 0;
    modempump = pump;
    callresult = "";
    if (a.port >= 0 && a.port < SERIAL_PORTS) hangupmask &= ~(1u << a.port);  // the new call has the line
    if (!SERIAL_open(a.port)) return 0;
    applysettings(a);
    cancelflag = 0;
    if (!findmodem(a)) {
        SERIAL_close(a.port);
        cancelflag = 0;
        return 0;
    }
    if (initialise(a)) {
        if (a.speaker) AT_speakeroff(a.port);
        const bool answer = !a.number || !*a.number;
        if (answer ? AT_answer(a.port) : AT_dial(a.port, a.number, a.dialprefix, a.tone)) {
            if (!awaitconnect(c)) {
                // A character sent while the modem is dialling makes it drop the attempt.
                writetext(a.port, "\r");
                AT_reset(a.port);
            }
        }
    }
    if (!SERIAL_flag(a.connected)) SERIAL_close(a.port);
    cancelflag = 0;
    return SERIAL_flag(a.connected);
}

// From the sync tasks, so the escape and the hang-up happen on the main thread's time.
int32_t hanguptask(int32_t, int32_t) {
    // The task stays registered and the mask untouched, so the hang-up is tried again on a later
    // run.
    if (SYS_islockedbydriver()) return 0;
    for (int32_t port = 0; port < SERIAL_PORTS; ++port) {
        const uint32_t bit = 1u << port;
        if (!(hangupmask.load() & bit)) continue;
        // A cancel left from elsewhere would make the commands below fail at once.
        cancelflag = 0;
        AT_present(port);
        AT_hangup(port);
        AT_reset(port);
        // An open that took the line meanwhile keeps it.
        if (hangupmask.fetch_and(~bit) & bit) SERIAL_close(port);
    }
    if (!hangupmask.load()) SYNCTASK_remove(hanguptask);
    return 0;
}

void deviceclose(CONN* c) {
    CONN_SERIALAREA& a = c->area.serial;
    // A call that never connected owes no hang-up, as deviceopen has already closed its port.
    if (a.connected && a.port >= 0 && a.port < SERIAL_PORTS) {
        hangupmask |= 1u << a.port;
        SYNCTASK_add(hanguptask, 0, 0);
    }
    SERIAL_flag(a.connected) = 0;
}

int devicepoll(CONN* c) {
    // Pumped before the carrier is looked at, so that data received ahead of a dropped line is
    // still handed on.
    SERIAL_pumpwaiting(c, modempump.load());
    return SERIAL_flag(c->area.serial.connected) && SERIAL_carrier(c->area.serial.port);
}

}  // namespace

const CONN_DEVICE AT_device = {deviceopen,
                               deviceclose,
                               devicepoll,
                               SERIAL_connspace,
                               SERIAL_connwaiting,
                               SERIAL_connread,
                               SERIAL_connwrite,
                               0,
                               0,
                               0};

int32_t CONN_openmodem(CONN* c, int32_t maxpayload, int32_t windowbits) {
    return SERIAL_openlink(c, &AT_device, CONN_LINKMODEM, maxpayload, windowbits);
}
