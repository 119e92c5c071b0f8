/*
 * Places or answers a modem call through the telephony interface and runs a connection over it.
 * Opening the device starts a message thread, which opens the chosen line, starts the call and
 * then works through queued telephony messages for as long as the serial area's connected flag is
 * set. The open waits for the outcome and hands the call's line handle to the serial port layer,
 * whose routines carry the bytes. All of this shares one state object, so there is one call at a
 * time; hanging up clears the flag and joins the thread, which releases the call, port and line on
 * its way out.
 */
#include "tolm/patch2/pc/tapipkt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/serial/serial.h"
#include "platform/tapi/tapi.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/serial.h"

namespace {

constexpr uint32_t NOLINE = 0;
// Masks the low three bits of the configuration's first byte in plainmodem.
constexpr uint32_t OPTIONBITS = 0x7;  // compression, error control, forced error control

struct Message {
    uint32_t handle, message;
    uintptr_t instance, param1, param2, param3;
};

// Each lock guards its own part: the modem list, the result text, the message queue, and the start
// and join of the thread. The atomics are shared between the message thread and the opening or
// polling thread.
struct Telephony {
    std::mutex listlock;
    bool listbuilt = false;
    int32_t modemcount = 0;
    TAPI_MODEM modems[TAPI_MAXMODEMS];
    int32_t selected = -1;

    uint32_t app = 0;
    uint32_t devices = 0;
    uint32_t line = NOLINE;
    std::atomic<uint32_t> call{0};
    // The call's line handle while this code owns it; -1 when there is none or a serial port has
    // adopted it.
    std::atomic<int> commhandle{-1};
    // Set by the first setup that obtains a modem handle and kept for later calls.
    bool propertiesknown = false;
    std::atomic<int32_t> status{TAPI_STARTING};
    // Nonzero from the start of a call until it connects or fails; deviceopen waits on it.
    std::atomic<int> inprogress{0};
    std::atomic<int> started{0};
    // Set before the thread is created and cleared by the thread as it ends, so a wait on it also
    // finishes when setup fails.
    std::atomic<int> threadrunning{0};
    std::thread thread;
    CONN* conn = nullptr;
    std::atomic<CONN_PUMP> pump{nullptr};

    std::mutex textlock;
    char text[160] = "";

    std::mutex queuelock;
    std::deque<Message> queue;

    std::mutex hanguplock;  // the telephony lock
};

Telephony tel;

void settext(const char* text) {
    std::lock_guard<std::mutex> hold(tel.textlock);
    std::snprintf(tel.text, sizeof tel.text, "%s", text);
}

uint32_t hz() { return TIMERHZ.load() ? TIMERHZ.load() : 100; }

// Waits in the timer's ticks, so that a test's virtual clock drives them too.
void waitms(uint32_t ms) {
    if (!TIMERHZ.load()) {
        THREAD_sleep(ms);
        return;
    }
    // Rounded down but at least one tick: at 100 Hz, 500 ms gives 50 ticks, while 5 ms would give
    // 0 and is raised to 1.
    const uint32_t ticks = std::max<uint32_t>(1, ms * hz() / 1000);
    const uint32_t start = TIMER_ticks();
    while (TIMER_ticks() - start < ticks) THREAD_sleep(1);
}

// Every telephony message reaches the message thread through its own queue.
void post(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    std::lock_guard<std::mutex> hold(tel.queuelock);
    tel.queue.push_back({handle, message, instance, p1, p2, p3});
}

// Accepts a device that speaks the wanted version, supports data modem calls and can be opened.
// The entry is written only after these tests, and the trial line is closed again.
bool qualifies(uint32_t device, TAPI_MODEM& entry) {
    uint32_t version = 0;
    if (tapi::negotiateapiversion(tel.app, device, tapi::kVersion14, tapi::kVersion14, &version) < 0)
        return false;
    tapi::DevCaps caps{};
    if (tapi::getdevcaps(tel.app, device, version, &caps) < 0 || !(caps.mediamodes & tapi::kDataModem))
        return false;
    uint32_t line = NOLINE;
    if (tapi::open(tel.app, device, &line, version, 0, tapi::kNoPrivilege, tapi::kDataModem) < 0)
        return false;
    tapi::LineStatus status{};
    entry.inuse = tapi::getlinedevstatus(line, &status) >= 0 && status.flags ? 1 : 0;
    tapi::close(line);
    entry.device = device;
    // The precision bounds the read, in case the name fills its field without a NUL.
    std::snprintf(entry.name, sizeof entry.name, "%.*s", int(sizeof caps.name), caps.name);
    return true;
}

void buildlist() {
    std::lock_guard<std::mutex> hold(tel.listlock);
    if (tel.listbuilt) return;
    // Set before the work, so a failed enumeration leaves an empty list that is not retried until
    // TAPI_forgetmodems.
    tel.listbuilt = true;
    tel.modemcount = 0;
    if (tapi::initialize(&tel.app, post, &tel.devices) < 0) return;
    // The device is tried in the next free entry; a rejected one does not advance the count, so
    // its entry is used again.
    for (uint32_t d = 0; d < tel.devices && tel.modemcount < TAPI_MAXMODEMS; ++d)
        if (qualifies(d, tel.modems[tel.modemcount])) ++tel.modemcount;
    waitms(500);
    if (tapi::shutdown(tel.app) < 0) settext("lineShutdown failed\n");
    tel.app = 0;
}

}  // namespace

// The pointer leads into the shared list, which a new enumeration after TAPI_forgetmodems
// overwrites.
const TAPI_MODEM* TAPI_getmodem(int32_t n) {
    buildlist();
    return n >= 0 && n < tel.modemcount ? &tel.modems[n] : nullptr;
}

int32_t TAPI_modemcount() {
    buildlist();
    return tel.modemcount;
}

void TAPI_selectmodem(int32_t n) {
    buildlist();
    if (n < 0 || n >= tel.modemcount) {
        SYS_ABORT("TapiSelectModem - invalid modem selected\n");
        return;
    }
    tel.selected = n;
}

void TAPI_forgetmodems() {
    std::lock_guard<std::mutex> hold(tel.listlock);
    tel.listbuilt = false;
    tel.modemcount = 0;
    // The selection is an index into the dropped list, so it goes as well.
    tel.selected = -1;
}

int32_t TAPI_status() { return tel.status.load(); }

void TAPI_resulttext(char* out, int32_t size) {
    if (!out || size <= 0) return;
    // The message thread may be replacing the text, so it is copied out under the lock.
    std::lock_guard<std::mutex> hold(tel.textlock);
    std::snprintf(out, size_t(size), "%s", tel.text);
}

// ---- The message thread ------------------------------------------------------------------------

namespace {

// deviceopen sets tel.conn before it starts the message thread, so the thread can rely on it.
CONN_SERIALAREA& areaof() { return tel.conn->area.serial; }

// Clearing the flag is what makes the message loop end.
void endcall() { SERIAL_flag(areaof().connected) = 0; }

void formatmessage(const Message& m) {
    static const struct {
        uint32_t message;
        const char* format;
    } formats[] = {
        {tapi::kCallInfo, "LINE_CALLINFO param1: %d param2: %d  param3: %d\n"},
        {tapi::kCallState, "LINE_CALLSTATE  param1: %d param2: %d  param3: %d\n"},
        {tapi::kLineDevState, "LINE_DEVSTATE param1: %d  param2: %d  param3: %d\n"},
        {tapi::kReply, "LINE_REPLY  param1: %d param2: %d  param3: %d\n"},
    };
    char text[160];
    const int p1 = int(m.param1), p2 = int(m.param2), p3 = int(m.param3);
    // Written first as the fallback; a match in the table replaces it.
    std::snprintf(text, sizeof text, "Unhandled message: %d param1: %d  param2: %d  param3: %d\n",
                  int(m.message), p1, p2, p3);
    for (const auto& f : formats)
        if (f.message == m.message) std::snprintf(text, sizeof text, f.format, p1, p2, p3);
    settext(text);
}

void connected(uint32_t call) {
    int handle = -1;
    // The order matters to deviceopen: the handle is stored before the status, and inprogress,
    // which ends its wait, is cleared last.
    if (tapi::getid(NOLINE, call, "comm/datamodem", &handle) >= 0) tel.commhandle = handle;
    tel.status = TAPI_CONNECTED;
    tel.inprogress = 0;
}

void disconnected(uint32_t mode) {
    switch (mode) {
    case tapi::kPickup: tel.status = TAPI_PICKEDUP; break;
    case tapi::kLineBusy: tel.status = TAPI_BUSY; break;
    case tapi::kNoAnswer: tel.status = TAPI_NOANSWER; break;
    default: tel.status = TAPI_DISCONNECTED;
    }
    tel.inprogress = 0;
    endcall();
}

void callstate(const Message& m) {
    switch (uint32_t(m.param1)) {
    case tapi::kOffering:
        // An incoming call is recorded and answered here; the connection itself is reported by a
        // later message.
        tel.call = m.handle;
        tapi::answer(m.handle);
        break;
    case tapi::kConnected: connected(m.handle); break;
    case tapi::kIdle:
        tapi::deallocatecall(m.handle);
        // Forgets the freed call so that cleanup does not deallocate it again.
        if (tel.call.load() == m.handle) tel.call = 0;
        tel.inprogress = 0;
        endcall();
        break;
    case tapi::kBusy:
        // The connected flag is left alone: deviceopen finds a status other than connected and
        // hangs up itself.
        tel.status = TAPI_BUSY;
        tel.inprogress = 0;
        break;
    case tapi::kDisconnected: disconnected(uint32_t(m.param2)); break;
    default: break;
    }
}

void dispatch(const Message& m) {
    // Posted by hangup. It is handled before the formatting, so the last telephony text remains
    // available.
    if (m.message == TAPI_ENDCALL) {
        endcall();
        return;
    }
    formatmessage(m);
    if (m.message == tapi::kCallState) {
        callstate(m);
    } else if (m.message == tapi::kLineDevState) {
        tapi::LineStatus status{};
        // A nonzero second parameter means that the request this replies to has failed.
        tapi::getlinedevstatus(tel.line, &status);
    } else if (m.message == tapi::kReply && m.param2 != 0) {
        tel.status = TAPI_REQUESTFAILED;
        tel.inprogress = 0;
        endcall();
    }
}

// Copies the message out so that it is dispatched without the queue lock, and posting can go on
// meanwhile.
bool takemessage(Message& m) {
    std::lock_guard<std::mutex> hold(tel.queuelock);
    if (tel.queue.empty()) return false;
    m = tel.queue.front();
    tel.queue.pop_front();
    return true;
}

// A null or empty number means waiting for a call instead of dialling.
bool answering() {
    const char* number = areaof().number;
    return !number || !*number;
}

// The modem's options as the provider keeps them: the first word of its configuration.
void plainmodem(uint32_t device) {
    uint8_t config[tapi::kDevConfigMax];
    uint32_t size = sizeof config;
    // The size goes in as the buffer's capacity and comes back as the configuration's length. Less
    // than 4 bytes lacks the whole option word, and more than the buffer would be incomplete, so
    // neither is written back.
    if (tapi::getdevconfig(device, config, &size) < 0 || size < 4 || size > sizeof config) return;
    // Clears the three options and keeps the other bits: 0x17 becomes 0x10.
    config[0] &= uint8_t(~OPTIONBITS);
    tapi::setdevconfig(device, config, size);
}

bool openline(bool second) {
    const uint32_t device = tel.modems[tel.selected].device;
    uint32_t version = 0;
    if (tapi::negotiateapiversion(tel.app, device, tapi::kVersion14, tapi::kVersion14, &version) < 0)
        return false;
    tapi::DevCaps caps{};
    if (tapi::getdevcaps(tel.app, device, version, &caps) < 0) return false;
    // Ownership is asked for on the first opening and when answering; the second opening for an
    // outgoing call goes without it.
    const uint32_t privilege = !second || answering() ? tapi::kOwner : tapi::kNoPrivilege;
    if (tapi::open(tel.app, device, &tel.line, version, 0, privilege, tapi::kDataModem) < 0) return false;
    if (tel.propertiesknown) {
        plainmodem(device);
        tapi::setstatusmessages(tel.line, 0xFFFFFFFFu, 0);
    }
    return true;
}

// The line is closed before its application handle is shut down, and both are reset so no stale
// handle is used later.
void shutdownline() {
    if (tel.line != NOLINE && tapi::close(tel.line) < 0) settext("lineClose failed\n");
    tel.line = NOLINE;
    if (tapi::shutdown(tel.app) < 0) settext("lineShutdown failed\n");
    tel.app = 0;
}

bool initialise() {
    if (tapi::initialize(&tel.app, post, &tel.devices) < 0) {
        tel.status = TAPI_SETUPFAILED;
        return false;
    }
    if (tel.devices == 0) {
        tel.status = TAPI_NODEVICES;
        return false;
    }
    return true;
}

// Two openings: the first learns the modem's properties, the second applies them.
bool setup() {
    if (tel.selected < 0) {
        SYS_ABORT("You must enumerate modems and select a line before calling TapiSetup\n");
        return false;
    }
    if (!initialise()) return false;
    bool opened = openline(false);
    if (opened) {
        int handle = -1;
        if (tapi::getid(tel.line, 0, "comm/datamodem", &handle) >= 0 && handle >= 0) {
            tel.propertiesknown = true;
            // This handle only proves that the modem can be reached; the one that carries data
            // comes with the connected call.
            serialport::close(handle);
        }
        shutdownline();
        waitms(500);
        opened = initialise() && openline(true);
    }
    // Keeps a more exact reason already set, such as no devices.
    if (!opened && tel.status.load() == TAPI_STARTING) tel.status = TAPI_SETUPFAILED;
    return opened;
}

void startcall() {
    tel.status = TAPI_SETTINGUP;
    if (answering()) {
        // Nothing to dial: the call is in progress from here, and an offering message moves it on.
        tel.inprogress = 1;
        return;
    }
    char dialable[tapi::kNumberMax] = "";
    uint32_t size = sizeof dialable;
    const uint32_t device = tel.modems[tel.selected].device;
    // Turns the number into the form this device can dial. On failure inprogress stays 0, so
    // deviceopen does not wait.
    if (tapi::translateaddress(tel.app, device, areaof().number, dialable, &size) < 0) {
        tel.status = TAPI_REQUESTFAILED;
        return;
    }
    tapi::CallParams params{1, tapi::kDataModem, 1, 3000};
    uint32_t call = 0;
    if (tapi::makecall(tel.line, &call, dialable, 0, &params) < 0) {
        tel.status = TAPI_REQUESTFAILED;
        return;
    }
    tel.call = call;
    // A reply to the request cannot be handled before this line, as this same thread empties the
    // queue later. A quick failure therefore still clears the value after it is set.
    tel.inprogress = 1;
}

void cleanup() {
    waitms(1000);
    // The exchange takes the handle and clears it in one step, so it is freed once.
    if (const uint32_t call = tel.call.exchange(0)) tapi::deallocatecall(call);
    const int32_t port = SERIAL_flag(areaof().port);
    // Once a serial port has adopted the line handle, closing the port closes it; otherwise it is
    // still ours to close.
    if (port >= 0) {
        SERIAL_close(port);
        SERIAL_flag(areaof().port) = -1;
    } else if (tel.commhandle.load() >= 0) {
        serialport::close(tel.commhandle.load());
    }
    tel.commhandle = -1;
    shutdownline();
}

void messagemain() {
    const int32_t index = areaof().modem;
    // Asking for the count also builds the list, so the index is checked against real entries.
    if (index < 0 || index >= TAPI_modemcount()) {
        tel.status = TAPI_BADMODEM;
        tel.threadrunning = 0;
        return;
    }
    TAPI_selectmodem(index);
    if (!setup()) {
        shutdownline();
        tel.threadrunning = 0;
        return;
    }
    startcall();
    // Set after startcall, so deviceopen, which waits for it, reads a settled inprogress.
    tel.started = 1;
    while (SERIAL_flag(areaof().connected)) {
        Message m;
        if (takemessage(m))
            dispatch(m);
        else
            THREAD_sleep(1);
    }
    if (tel.call.load() && tapi::drop(tel.call.load()) >= 0) settext("Hangup - lineDrop processed\n");
    cleanup();
    tel.threadrunning = 0;
}

// Does nothing when no thread is left. It must not run on the message thread, which would then
// join itself. The join also covers the one-second wait in cleanup.
void hangup() {
    std::lock_guard<std::mutex> hold(tel.hanguplock);
    if (tel.threadrunning.load()) {
        SERIAL_flag(areaof().connected) = 0;
        post(0, TAPI_ENDCALL, 0, 0, 0, 0);
    }
    if (tel.thread.joinable()) tel.thread.join();
}

// The application lock comes before the telephony lock, as everywhere else: the polling
// task holds the timer's lock when it hangs up, and the timer's lock is taken under the
// application lock. The message thread takes neither, so joining it here cannot wait on them.
bool startthread() {
    LOCK_enter(SYS_applock);
    bool started = false;
    {
        std::lock_guard<std::mutex> hold(tel.hanguplock);
        // Assigning to a std::thread that is still joinable would terminate the program.
        if (tel.thread.joinable()) tel.thread.join();
        {
            std::lock_guard<std::mutex> queue(tel.queuelock);
            // The previous thread may have ended without taking its last messages, and a leftover
            // TAPI_ENDCALL would end the new call at once.
            tel.queue.clear();
        }
        tel.threadrunning = 1;
        try {
            tel.thread = std::thread(messagemain);
        } catch (...) {
            tel.threadrunning = 0;
        }
        // A thread that has already finished is still joinable and counts as started; its status
        // tells the outcome.
        started = tel.threadrunning.load() || tel.thread.joinable();
    }
    LOCK_leave(SYS_applock);
    return started;
}

// ---- The telephony device ----------------------------------------------------------------------

int deviceopen(CONN* c, CONN_PUMP pump) {
    hangup();  // a call of an earlier open ends first
    CONN_SERIALAREA& a = c->area.serial;
    // The old message thread has been joined by now, so the shared state can be reset without a
    // race.
    tel.pump = pump;
    tel.conn = c;
    tel.status = TAPI_STARTING;
    tel.started = 0;
    tel.inprogress = 0;
    tel.commhandle = -1;
    tel.call = 0;
    SERIAL_flag(a.port) = -1;
    SERIAL_flag(a.connected) = 1;  // the call is in progress while the open runs
    THREAD_init(0);
    if (!startthread()) {
        tel.status = TAPI_NOTHREAD;
        SERIAL_flag(a.connected) = 0;
        return 0;
    }
    while (!tel.started.load() && tel.threadrunning.load()) THREAD_sleep(1);
    if (tel.started.load()) {
        // Also ends when the message thread drops the flag or CONN_waitstep returns 0.
        while (tel.inprogress.load() && SERIAL_flag(a.connected) && CONN_waitstep(c, 0)) {
        }
    }
    if (tel.status.load() == TAPI_CONNECTED && tel.commhandle.load() >= 0) {
        // Takes the highest free port. On success the port owns the handle, so commhandle is
        // cleared below to keep cleanup from closing it as well.
        SERIAL_flag(a.port) = SERIAL_attach(-1, tel.commhandle.load());
        if (a.port >= 0) tel.commhandle = -1;
    }
    // Covers a refused call, an abandoned wait and a failed attach alike; the hangup releases
    // whatever was acquired.
    if (tel.status.load() != TAPI_CONNECTED || SERIAL_flag(a.port) < 0) {
        hangup();
        SERIAL_flag(a.connected) = 0;
    }
    return SERIAL_flag(a.connected);
}

void deviceclose(CONN*) { hangup(); }

int devicepoll(CONN* c) {
    // When the other side ends the call the status changes on the message thread, and the next
    // poll joins that thread here.
    if (tel.status.load() != TAPI_CONNECTED) {
        hangup();
    } else {
        SERIAL_pumpwaiting(c, tel.pump.load());
    }
    return SERIAL_flag(c->area.serial.connected);
}

}  // namespace

// The byte routines are those of the serial ports, since a connected call is an ordinary port.
// Until one is attached the port number is -1, and they report no space and no input.
const CONN_DEVICE TAPI_device = {deviceopen,
                                 deviceclose,
                                 devicepoll,
                                 SERIAL_connspace,
                                 SERIAL_connwaiting,
                                 SERIAL_connread,
                                 SERIAL_connwrite,
                                 0,
                                 0,
                                 0};

// The modem index and the number in the connection's serial area must be set before this call,
// because the message thread reads them while opening.
int32_t CONN_opentapi(CONN* c, int32_t maxpayload, int32_t windowbits) {
    return SERIAL_openlink(c, &TAPI_device, CONN_LINKTAPI, maxpayload, windowbits);
}
