/*
 * Finds an IPv4 address for this host: a preset answer if there is one, otherwise the first
 * suitable network interface, otherwise a lookup of the host name. The preset is shared under a
 * mutex, which is released before the slower system queries.
 */
#include "platform/ras/ras.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/sockets/sockets.h"

namespace ras {

namespace {

std::mutex answerlock;
bool answerset = false;
bool answerfound = false;
uint8_t answer[4];

bool interfaceaddress(uint8_t out[4]) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* p = list; p && !found; p = p->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested first.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
        if (!(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK)) continue;
        // The address is in network order, so its bytes copy straight into dotted order.
        std::memcpy(out, &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr, 4);
        found = true;
    }
    ::freeifaddrs(list);
    return found;
}

bool hostnameaddress(uint8_t out[4]) {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return false;
    return sockets::lookup(name, out);
}

}  // namespace

bool load() { return false; }
void unload() {}

bool hostaddress(uint8_t out[4]) {
    {
        std::lock_guard<std::mutex> hold(answerlock);
        if (answerset) {
            // A preset of "none" returns false without trying the system and leaves out untouched.
            if (answerfound) std::memcpy(out, answer, 4);
            return answerfound;
        }
    }
    return interfaceaddress(out) || hostnameaddress(out);
}

// Null presets a failure, which differs from having no preset; clearanswer returns to the system
// queries.
void setanswer(const uint8_t* ip) {
    std::lock_guard<std::mutex> hold(answerlock);
    answerset = true;
    answerfound = ip != nullptr;
    if (ip) std::memcpy(answer, ip, 4);
}

void clearanswer() {
    std::lock_guard<std::mutex> hold(answerlock);
    answerset = false;
}

}  // namespace ras
