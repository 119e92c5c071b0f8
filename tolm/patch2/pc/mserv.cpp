/*
 * Finds, joins and advertises games through a master-server library loaded at run time, while TCP
 * carries the game connections. MSERV_startservice must come first: it loads the library, keeps
 * the server designation and registers the operations. opengame then connects to the server and
 * opens a TCP endpoint, and setnetfilter logs in as host or player; other operations call it when
 * a login is missing or its inputs have changed. The one state object holds a single session for
 * the process. Its lock is recursive because these functions call each other while holding it, and
 * the library's callbacks read the game through atomics without taking it.
 */
#include "tolm/patch2/pc/mserv.h"

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/mastlink/mastlink.h"
#include "tolm/cmn/abort.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/tcp.h"
#include "tolm/patch2/pc/tcplocal.h"

namespace {

// The client library's calls, bound by name.
struct Library {
    // decltype takes only the signatures from the header, so the program does not link against the
    // library.
    decltype(&connectMS) connect;
    decltype(&closeMS) close;
    decltype(&initializeMS) initialize;
    decltype(&loginMShost) loginhost;
    decltype(&loginMSPlayer) loginplayer;
    decltype(&initializeMSchat) initchat;
    decltype(&requestMSgame) request;
    decltype(&resetMSfilter) reset;
    decltype(&selectMSgame) select;
    decltype(&fetchMSgame) fetch;
    decltype(&updateMSgame) update;
    decltype(&sendMSchat) sendchat;
};

struct State {
    std::recursive_mutex lock;  // around every library call
    Library ms{};
    bool loaded = false;
    bool connected = false;
    bool loggedin = false;
    bool host = false;
    // Allows one successful join per session; closesession clears it.
    bool selected = false;
    // Read by the callbacks on the library's thread.
    std::atomic<GATHER_GAME*> current{nullptr};
    std::atomic<GATHER_JOINCALLBACK> join{nullptr};
    // What the library last returned; 1 is success.
    int32_t result = 0;
    char designation[256] = {};
    // The description followed up by this machine's address at MS_ADDRESSAT. It outlives
    // closesession, so show can log in again from it after hide.
    uint8_t record[MS_RECORDSIZE] = {};  // the host's
    MSERV_SETTINGS settings{};
};

State state;

using Hold = std::lock_guard<std::recursive_mutex>;

// One field of 32 bytes already satisfies checkfields, so no padding field is added. The tables
// are numbered from 9 down to 1.
MSERV_SETTINGS defaults() {
    MSERV_SETTINGS s{};
    s.fields = 1;
    s.lengths[0] = 32;
    for (int i = 0; i < 9; ++i) s.tables[i] = 9 - i;
    return s;
}

// Beside the executable, then along the library search; BALLYARD_MASTLINK names it
// outright.
void* openlibrary() {
    // When the variable is set, no other place is tried, even if this load fails.
    if (const char* named = std::getenv("BALLYARD_MASTLINK")) return dlopen(named, RTLD_NOW | RTLD_LOCAL);
    char exe[1024];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        // readlink does not terminate what it writes; the size passed above leaves room for this
        // byte.
        exe[n] = '\0';
        if (char* slash = std::strrchr(exe, '/')) {
            char path[1100];
            // Copies the path up to its last slash: "/opt/game/run" gives "/opt/game/mastlink.so".
            std::snprintf(path, sizeof path, "%.*s/mastlink.so", int(slash - exe), exe);
            if (void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return h;
        }
    }
    return dlopen("mastlink.so", RTLD_NOW | RTLD_LOCAL);
}

template <typename F>
bool bind(void* handle, F& to, const char* name) {
    to = reinterpret_cast<F>(dlsym(handle, name));
    return to != nullptr;
}

bool loadlibrary() {
    if (state.loaded) return true;
    void* h = openlibrary();
    if (!h) return false;
    Library& l = state.ms;
    const bool all = bind(h, l.connect, "connectMS") && bind(h, l.close, "closeMS") &&
                     bind(h, l.initialize, "initializeMS") && bind(h, l.loginhost, "loginMShost") &&
                     bind(h, l.loginplayer, "loginMSPlayer") && bind(h, l.initchat, "initializeMSchat") &&
                     bind(h, l.request, "requestMSgame") && bind(h, l.reset, "resetMSfilter") &&
                     bind(h, l.select, "selectMSgame") && bind(h, l.fetch, "fetchMSgame") &&
                     bind(h, l.update, "updateMSgame") && bind(h, l.sendchat, "sendMSchat");
    // One missing name rejects the whole library. loaded stays false, so the pointers already
    // bound are not used and the next start tries again.
    if (!all) {
        dlclose(h);
        return false;
    }
    state.loaded = true;
    return true;
}

// Does nothing when already connected. The library must have been loaded, as its pointers are null
// before that.
bool connectserver() {
    if (state.connected) return true;
    state.connected = state.ms.connect(state.designation) == 1;
    return state.connected;
}

void closesession() {
    Hold hold(state.lock);
    if (state.connected) state.ms.close();
    // The record, settings and designation are kept, which is enough for setnetfilter to connect
    // and log in again.
    state.connected = state.loggedin = state.host = state.selected = false;
}

// This machine's address as others reach it: the local address at the endpoint's port.
void ownaddress(GATHER_GAME* g, uint8_t* out) {
    std::memset(out, 0, NET_ADDRESSSIZE);
    TCP_service.ops.parseaddress(g->endpoint, TCP_localaddress,
                                 uint16_t(TCP_service.ops.endpointport(g->endpoint)), out);
}

void hostrecord(GATHER_GAME* g, const void* description) {
    std::memcpy(state.record, description, MS_DESCRIPTION);
    ownaddress(g, state.record + MS_ADDRESSAT);
}

// Hands a joining player to the game as an address followed by a fixed name. Runs on the library's
// thread, so both pointers are read once into locals, and a join that arrives without a game or
// callback is answered with 0.
int32_t onjoin(void*, const void* entry) {
    GATHER_GAME* g = state.current;
    const GATHER_JOINCALLBACK join = state.join;
    if (!g || !join) return 0;
    uint8_t member[92] = {};
    std::memcpy(member, static_cast<const uint8_t*>(entry) + MS_ADDRESSAT, NET_ADDRESSSIZE);
    member[0] = 2;  // a TCP/IP address
    member[1] = 0;
    std::snprintf(reinterpret_cast<char*>(member + NET_ADDRESSSIZE), 52, "client");
    return join(g, member);
}

void onchat(const void* data, int32_t length) {
    GATHER_GAME* g = state.current;
    if (GATHER_MESSAGECALLBACK chat = g ? g->messagecallback.load(std::memory_order_acquire) : nullptr)
        chat(g, data, length);
}

// A filter whose fields do not fill 32 bytes gets one padding field.
bool checkfields(MSERV_SETTINGS& s) {
    int32_t total = 0;
    // The count is held to 1 to 8 for the sum, so a count of 0 still reads the first length.
    const int32_t fields = s.fields < 1 ? 1 : (s.fields > 8 ? 8 : s.fields);
    for (int32_t i = 0; i < fields; ++i) total += s.lengths[i];
    if (total > 32) {
        SYS_ABORT("setnetfilter - FILTER STRING FIELD LENGTHS MUST NOT EXCEED 32 BYTES.\n");
        return false;
    } else if (total < 32 && fields < 8) {
        // One field of 20 gains a second of 12. The change is stored in the settings, so a later
        // call finds 32 and adds nothing.
        s.lengths[fields] = 32 - total;
        s.fields = fields + 1;
    } else if (total < 32) {
        SYS_ABORT("setnetfilter - IF 8 STRING FIELDS ARE USED THE TOTAL LENGTH MUST BE 32 BYTES.\n");
        return false;
    }
    return true;
}

// ---- Game operations ------------------------------------------------------------------------

int32_t opengame(GATHER_GAME* g, const uint8_t* appid, NET_SERVICEHANDLE, uint16_t port, const char* player,
                 const char* gametype) {
    Hold hold(state.lock);
    if (appid) std::memcpy(g->appid, appid, 16);
    std::snprintf(g->player, sizeof g->player, "%.51s", player ? player : "");
    std::snprintf(g->gametype, sizeof g->gametype, "%.19s", gametype ? gametype : "");
    CONN_init();
    // Tried before TCP is started, so that a failure here leaves nothing to undo.
    if (!connectserver()) return 0;
    const int32_t maxpayload = TCP_service.ops.start();
    g->endpoint = TCP_service.ops.openendpoint(port, g, nullptr);
    // Undoes both earlier steps: the start of TCP and the server session.
    if (!g->endpoint) {
        TCP_service.ops.stop();
        closesession();
        return 0;
    }
    TCP_service.ops.localaddress(g->endpoint, g->ownaddress);
    g->open = 1;
    // Set last, since the library's callbacks may use the game from another thread as soon as it
    // is visible here.
    state.current = g;
    return maxpayload ? TCP_streammaximum() : 0;
}

int closegame(GATHER_GAME* g) {
    Hold hold(state.lock);
    // Leaving goes through the game's own table and comes before the endpoint is closed. The
    // closesession below still matters for a session that connected but never logged in.
    if (state.connected && state.loggedin) g->ops->leave(g);
    TCP_service.ops.closeendpoint(g->endpoint);
    g->endpoint = nullptr;
    g->open = 0;
    TCP_service.ops.stop();
    closesession();
    if (state.current == g) state.current = nullptr;
    state.join = nullptr;
    return 1;
}

// Returns 1 only if at least one game came in and the filter was then reset. The lock is taken for
// single library calls and released while the found callback runs or the loop sleeps, so other
// operations can get in between.
int enumerate(GATHER_GAME* g, GATHER_FOUNDCALLBACK found, int32_t ticks, const char*) {
    {
        Hold hold(state.lock);
        if (!state.loggedin && !setnetfilter(0)) return 0;
    }
    const uint32_t start = TIMER_ticks();
    bool any = false;
    for (;;) {
        uint8_t entry[MS_RECORDSIZE];
        int32_t r;
        {
            Hold hold(state.lock);
            r = state.result = state.ms.request(nullptr, entry);
        }
        if (r == 1) {
            any = true;
            uint8_t address[NET_ADDRESSSIZE];
            std::memcpy(address, entry + MS_ADDRESSAT, NET_ADDRESSSIZE);
            address[0] = address[1] = 0;
            // A zero from the callback ends the search early.
            if (found && !found(g, entry, 1, address)) break;
        } else if (r != MS_ASKAGAIN) {
            break;
        }
        // Zero ticks means no time limit. The check follows the request, so even a short limit
        // asks the server once.
        if (ticks && TIMER_ticks() - start >= uint32_t(ticks)) break;
        SYS_sleep(1);
    }
    if (!any) return 0;
    Hold hold(state.lock);
    state.result = state.ms.reset();
    return state.result == 1 ? 1 : 0;
}

int join(GATHER_GAME*, const uint8_t* server, const char*) {
    Hold hold(state.lock);
    if (!state.connected || state.selected) return 0;
    state.result = state.ms.select(server);
    state.selected = state.result == 1;
    return state.selected ? 1 : 0;
}

int getdescription(GATHER_GAME*, const uint8_t* server, void* description) {
    Hold hold(state.lock);
    // The library fills a whole record, so it goes into a local buffer and only the description
    // part is passed on; on failure the caller's block is left untouched.
    uint8_t buffer[MS_RECORDSIZE];
    state.result = state.ms.fetch(server, buffer);
    if (state.result != 1) return 0;
    std::memcpy(description, buffer, MS_DESCRIPTION);
    return 1;
}

int advertise(GATHER_GAME* g, const void* description, const char*, GATHER_JOINCALLBACK joincallback) {
    Hold hold(state.lock);
    // The record and callback must be in place before the login, which sends the record and lets
    // joins arrive.
    hostrecord(g, description);
    state.join = joincallback;
    return setnetfilter(1);
}

int setdescription(GATHER_GAME* g, const void* description) {
    Hold hold(state.lock);
    // Without a host login nothing is stored either, so the old record stays.
    if (!state.connected || !state.loggedin || !state.host) return 0;
    hostrecord(g, description);
    state.result = state.ms.update(state.record);
    return state.result == 1 ? 1 : 0;
}

// Ends the whole session, player login included, and not just the listing; show connects anew.
int hide(GATHER_GAME*, int) {
    closesession();
    return 1;
}

int leave(GATHER_GAME*) {
    closesession();
    return 1;
}

int show(GATHER_GAME*) {
    Hold hold(state.lock);
    if (state.connected && state.loggedin && state.host) return 1;
    return setnetfilter(1);
}

int settings(GATHER_GAME*, const void* block) {
    Hold hold(state.lock);
    std::memcpy(&state.settings, block, sizeof state.settings);
    // Before a login the settings are only stored. Afterwards they take effect by logging in again
    // in the same role.
    return state.loggedin ? setnetfilter(state.host) : 1;
}

int messagecallbackchanged(GATHER_GAME* g) {
    Hold hold(state.lock);
    if (g != state.current) return 0;
    // Chat is set up only during a login, so a new callback needs a fresh one.
    return setnetfilter(state.host);
}

int sendmessage(GATHER_GAME*, const void* data, int32_t length) {
    Hold hold(state.lock);
    // Chat needs a login; without one, this logs in as a player.
    if (!state.loggedin && !setnetfilter(0)) return 0;
    state.result = state.ms.sendchat(data, length);
    return state.result == 1 ? 1 : 0;
}

int32_t mustoverrideopen(GATHER_GAME*, const uint8_t*, NET_SERVICEHANDLE, uint16_t, const char*,
                         const char*) {
    SYS_ABORT("ms_initgame -- LIBRARY ERROR:  MUST BE OVERRIDDEN BY PROTOCOL SPECIFIC IMPLEMENTATION.\n");
    return 0;
}

int32_t mustoverrideconnection(CONN*, int32_t, int32_t) {
    SYS_ABORT("ms_opennetconn -- LIBRARY ERROR:  MUST BE OVERRIDDEN BY PROTOCOL SPECIFIC IMPLEMENTATION.\n");
    return 0;
}

}  // namespace

// The table before the TCP slots are put in; kept so the two slots stay guarded.
const GATHER_OPS MSERV_baseops = {
    1,
    nullptr,
    mustoverrideopen,
    closegame,
    enumerate,
    join,
    getdescription,
    advertise,
    setdescription,
    hide,
    show,
    leave,
    nullptr,
    nullptr,
    mustoverrideconnection,
    settings,
    nullptr,
    messagecallbackchanged,
    sendmessage,
};

// The base table with its two guarded slots replaced: opening a game is done here, opening a
// connection by TCP.
const GATHER_OPS MSERV_gameops = [] {
    GATHER_OPS ops = MSERV_baseops;
    ops.opengame = opengame;
    ops.openconnection = TCP_gameops.openconnection;
    return ops;
}();

// The operations stay empty until MSERV_startservice copies those of TCP in.
NETSERVICE MSERV_service = {
    "QZ TCP RezorAzoza",
    {0x4D, 0x53, 0x45, 0x52, 0x56, 0x20, 0x67, 0x61, 0x74, 0x68, 0x65, 0x72, 0x20, 0x20, 0x20, 0x01},
    {},
};

int MSERV_designation(const char* in, char* out, int32_t size) {
    if (size < 1) return 0;
    if (std::strncmp(in, "NM", 2) != 0) {
        std::snprintf(out, size_t(size), "%s", in);
        return 1;
    }
    const char* colon = std::strrchr(in + 2, ':');
    if (!colon) return 0;
    char host[256];
    std::snprintf(host, sizeof host, "%.*s", int(colon - in - 2), in + 2);
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return 0;
    const auto* ip =
        reinterpret_cast<const uint8_t*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
    std::snprintf(out, size_t(size), "IP%d.%d.%d.%d:%.10s", ip[0], ip[1], ip[2], ip[3], colon + 1);
    freeaddrinfo(found);
    return 1;
}

int setnetfilter(int32_t host) {
    Hold hold(state.lock);
    if (!connectserver()) return 0;
    // Dropped first, so that a failure in checkfields leaves the session logged out. The role is
    // stored after that check for later logins.
    state.loggedin = false;
    if (!checkfields(state.settings)) return 0;
    state.host = host != 0;
    if (host) {
        state.result = state.ms.initialize(state.record, &state.settings, MS_RECORDSIZE, 1000);
        if (state.result == 1) state.result = state.ms.loginhost(onjoin);
    } else {
        uint8_t player[MS_RECORDSIZE];
        std::memcpy(player, state.settings.description, MS_DESCRIPTION);
        if (GATHER_GAME* g = state.current) ownaddress(g, player + MS_ADDRESSAT);
        state.result = state.ms.initialize(player, &state.settings, MS_RECORDSIZE, 1000);
        if (state.result == 1) state.result = state.ms.loginplayer();
    }
    // Decided before chat is set up, because that overwrites result; a chat failure does not undo
    // the login.
    state.loggedin = state.result == 1;
    if (GATHER_GAME* g = state.current; g && g->messagecallback.load())
        state.result = state.ms.initchat(onchat, MS_CHATMAX);
    return state.loggedin ? 1 : 0;
}

NET_SERVICEHANDLE MSERV_startservice(const char* name, const char* designation) {
    Hold hold(state.lock);
    if (!TCP_isavailable() || !loadlibrary()) return nullptr;
    // Defaults are filled in only once, so settings made by the game survive a second start.
    static bool once = false;
    if (!once) {
        once = true;
        state.settings = defaults();
    }
    MSERV_service.ops = TCP_service.ops;
    if (name) {
        // Static because the service keeps the pointer after this call; names are cut to 63
        // characters.
        static char kept[64];
        std::snprintf(kept, sizeof kept, "%s", name);
        MSERV_service.name = kept;
    }
    // A designation that cannot be resolved is passed on as given, so the failure shows up when
    // connecting rather than here.
    if (!MSERV_designation(designation ? designation : "", state.designation, sizeof state.designation))
        std::snprintf(state.designation, sizeof state.designation, "%s", designation ? designation : "");
    return GATHER_register(&MSERV_service, &MSERV_gameops);
}
