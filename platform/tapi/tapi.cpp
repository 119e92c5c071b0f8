/*
 * Forwards each telephony call to the matching function pointer in the installed provider table.
 * Every wrapper goes through one template, which picks the table entry at compile time and passes
 * arguments and result through untouched. The only shared state is the atomic provider pointer.
 */
#include "platform/tapi/tapi.h"

#include <atomic>

namespace tapi {

namespace {

std::atomic<const Provider*> installed{nullptr};

// A missing provider or a call it does not offer answers as an unloadable library does.
template <auto Member, typename... Args>
int32_t call(Args... args) {
    // Loaded once, so the test and the call use the same table even if another thread installs a
    // different one in between.
    const Provider* p = installed.load();
    // A table may be partly filled: with only initialize set, initialize is forwarded and the
    // other calls take this return.
    if (!p || !(p->*Member)) return kUnavailable;
    return (p->*Member)(args...);
}

}  // namespace

// Only the pointer is stored, so the table must outlive its use. Replacing it does not wait for
// calls already running in the old one. Fields filled in before this store are visible to threads
// that load the pointer.
void install(const Provider* provider) { installed = provider; }

// The parameter is c because one named call would hide the template used in the body.
int32_t answer(uint32_t c) { return call<&Provider::answer>(c); }
// The namespace keeps this, open and shutdown apart from the system calls of the same names.
int32_t close(uint32_t line) { return call<&Provider::close>(line); }
int32_t deallocatecall(uint32_t c) { return call<&Provider::deallocatecall>(c); }
int32_t drop(uint32_t c) { return call<&Provider::drop>(c); }
int32_t getdevcaps(uint32_t app, uint32_t device, uint32_t version, DevCaps* caps) {
    return call<&Provider::getdevcaps>(app, device, version, caps);
}
int32_t getdevconfig(uint32_t device, uint8_t* config, uint32_t* size) {
    return call<&Provider::getdevconfig>(device, config, size);
}
int32_t getid(uint32_t line, uint32_t c, const char* deviceclass, int* handle) {
    return call<&Provider::getid>(line, c, deviceclass, handle);
}
int32_t getlinedevstatus(uint32_t line, LineStatus* status) {
    return call<&Provider::getlinedevstatus>(line, status);
}
int32_t initialize(uint32_t* app, Callback callback, uint32_t* devices) {
    return call<&Provider::initialize>(app, callback, devices);
}
int32_t makecall(uint32_t line, uint32_t* c, const char* dialable, uint32_t country,
                 const CallParams* params) {
    return call<&Provider::makecall>(line, c, dialable, country, params);
}
int32_t negotiateapiversion(uint32_t app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version) {
    return call<&Provider::negotiateapiversion>(app, device, low, high, version);
}
int32_t open(uint32_t app, uint32_t device, uint32_t* line, uint32_t version, uintptr_t instance,
             uint32_t privileges, uint32_t mediamodes) {
    return call<&Provider::open>(app, device, line, version, instance, privileges, mediamodes);
}
int32_t setdevconfig(uint32_t device, const uint8_t* config, uint32_t size) {
    return call<&Provider::setdevconfig>(device, config, size);
}
int32_t setstatusmessages(uint32_t line, uint32_t linestates, uint32_t addressstates) {
    return call<&Provider::setstatusmessages>(line, linestates, addressstates);
}
int32_t shutdown(uint32_t app) { return call<&Provider::shutdown>(app); }
int32_t translateaddress(uint32_t app, uint32_t device, const char* number, char* dialable, uint32_t* size) {
    return call<&Provider::translateaddress>(app, device, number, dialable, size);
}

}  // namespace tapi
