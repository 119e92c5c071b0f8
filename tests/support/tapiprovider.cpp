/*
 * Plays the telephone side of a call from a script. install stores the script, clears the record
 * and hands over the function table; initialize then keeps the callback through which tell reports
 * call states. Requests are answered from the script and the ones of interest are logged for seen.
 * Script, record, callback and call counter share one lock, which is released before a state is
 * told.
 */
#include "tests/support/tapiprovider.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/tapi/tapi.h"

namespace tapiprovider {

namespace {

// Recursive because getdevcaps and open call valid while they already hold it; a plain mutex would
// deadlock there.
std::recursive_mutex lock;
Script script;
Seen record;
tapi::Callback callback = nullptr;
// Raised before use, so the first call is 101. It is not reset by install, so numbers are not
// reused from one script to the next.
uint32_t nextcall = 100;

using Hold = std::lock_guard<std::recursive_mutex>;

void tell(uint32_t call, uint32_t state, uint32_t mode = 0) {
    tapi::Callback cb;
    {
        // The callback is copied under the lock and run outside it, so another thread can use the
        // provider meanwhile. Before initialize there is none and the state is dropped.
        Hold hold(lock);
        cb = callback;
    }
    if (cb) cb(call, tapi::kCallState, 0, state, mode, 0);
}

bool valid(uint32_t device) {
    Hold hold(lock);
    return device < script.lines.size();
}

int32_t answer(uint32_t call) {
    {
        Hold hold(lock);
        ++record.answers;
    }
    tell(call, tapi::kConnected);
    return 0;
}
int32_t close(uint32_t) { return 0; }
int32_t deallocatecall(uint32_t) { return 0; }
int32_t drop(uint32_t call) {
    {
        Hold hold(lock);
        ++record.drops;
    }
    tell(call, tapi::kIdle);
    return 0;
}
int32_t getdevcaps(uint32_t, uint32_t device, uint32_t, tapi::DevCaps* caps) {
    Hold hold(lock);
    if (!valid(device)) return -1;
    const Line& l = script.lines[device];
    caps->mediamodes = l.datamodem ? tapi::kDataModem : 0x4;
    std::snprintf(caps->name, sizeof caps->name, "%s", l.name.c_str());
    return 0;
}
int32_t getdevconfig(uint32_t, uint8_t* config, uint32_t* size) {
    if (*size < 8) return -1;
    // With all bits set, a bit the caller clears in the first byte shows up in record.options when
    // the block is written back.
    std::memset(config, 0xFF, 8);
    *size = 8;
    return 0;
}
int32_t getid(uint32_t line, uint32_t call, const char* deviceclass, int* handle) {
    if (std::strcmp(deviceclass, "comm/datamodem") != 0) return -1;
    Hold hold(lock);
    // A call number asks for the test's handle. With a line alone, a new descriptor on /dev/null
    // is opened, and closing it is up to the caller.
    if (call)
        *handle = script.handle ? script.handle() : -1;
    else
        *handle = line ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
    return *handle >= 0 ? 0 : -1;
}
int32_t getlinedevstatus(uint32_t, tapi::LineStatus* status) {
    status->flags = 0;
    return 0;
}
int32_t initialize(uint32_t* app, tapi::Callback cb, uint32_t* devices) {
    Hold hold(lock);
    callback = cb;
    *app = 1;
    *devices = uint32_t(script.lines.size());
    return 0;
}
int32_t makecall(uint32_t, uint32_t* call, const char* dialable, uint32_t, const tapi::CallParams* params) {
    Outcome outcome;
    {
        Hold hold(lock);
        ++record.makecalls;
        record.dialled.push_back(dialable);
        record.paramflags = params->flags;
        record.bearer = params->bearermode;
        record.dialtonewait = params->dialtonewait;
        *call = ++nextcall;
        outcome = script.outcome;
    }
    // States are told before makecall returns, but after the call number has been stored. A busy
    // line gives two states, busy and then disconnected; an unanswered call gives none.
    if (outcome == Outcome::connect) {
        tell(*call, tapi::kConnected);
    } else if (outcome == Outcome::busy) {
        tell(*call, tapi::kBusy);
        tell(*call, tapi::kDisconnected, tapi::kLineBusy);
    }
    return 1;
}
int32_t negotiateapiversion(uint32_t, uint32_t device, uint32_t, uint32_t, uint32_t* version) {
    if (!valid(device)) return -1;
    *version = tapi::kVersion14;
    return 0;
}
int32_t open(uint32_t, uint32_t device, uint32_t* line, uint32_t, uintptr_t, uint32_t privileges, uint32_t) {
    Hold hold(lock);
    if (!valid(device) || !script.lines[device].openable) return -1;
    // The line handed out is device + 1, so device 0 does not give 0, which getid takes as no
    // line.
    record.privileges.push_back(privileges);
    *line = device + 1;
    return 0;
}
int32_t setdevconfig(uint32_t, const uint8_t* config, uint32_t) {
    Hold hold(lock);
    ++record.configs;
    record.options = config[0];
    return 0;
}
int32_t setstatusmessages(uint32_t, uint32_t, uint32_t) { return 0; }
int32_t shutdown(uint32_t) {
    Hold hold(lock);
    ++record.shutdowns;
    return 0;
}
int32_t translateaddress(uint32_t, uint32_t, const char* number, char* dialable, uint32_t* size) {
    const size_t n = std::strlen(number ? number : "");
    // The terminator needs room too: "1234" takes a size of 5. A null number is treated as empty.
    if (n + 1 > *size) return -1;
    std::memcpy(dialable, number ? number : "", n + 1);
    return 0;
}

// Filled by position, so the order must follow the members of tapi::Provider.
const tapi::Provider provider = {answer,
                                 close,
                                 deallocatecall,
                                 drop,
                                 getdevcaps,
                                 getdevconfig,
                                 getid,
                                 getlinedevstatus,
                                 initialize,
                                 makecall,
                                 negotiateapiversion,
                                 open,
                                 setdevconfig,
                                 setstatusmessages,
                                 shutdown,
                                 translateaddress};

}  // namespace

void install(const Script& s) {
    {
        Hold hold(lock);
        script = s;
        // Counts start afresh with each script.
        record = Seen{};
    }
    tapi::install(&provider);
}

void uninstall() { tapi::install(nullptr); }

Seen seen() {
    Hold hold(lock);
    return record;
}

void ringin() {
    uint32_t call;
    {
        Hold hold(lock);
        call = ++nextcall;
    }
    tell(call, tapi::kOffering);
}

}  // namespace tapiprovider
