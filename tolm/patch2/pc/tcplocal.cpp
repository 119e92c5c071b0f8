#include "tolm/patch2/pc/tcplocal.h"

#include <cstdio>
#include <cstring>

#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"

char TCP_localaddress[16];
int TCP_loopbacknode = 0;

// There is no auto-dial switch to read on this platform, so nothing is ever written.
int32_t TCP_setautodial(int32_t) { return -1; }

int RAS_load() { return ras::load() ? 1 : 0; }

void RAS_unload() { ras::unload(); }

int TCP_getlocaladdress(char* text) {
    text[0] = 0;
    // No dial-up connection can be asked for its address without the remote-access
    // functions, so the host-name step alone finds it.
    if (RAS_load()) RAS_unload();
    const int32_t autodial = TCP_setautodial(0);
    uint8_t ip[4];
    if (ras::hostaddress(ip)) std::snprintf(text, 16, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    if (autodial != -1) TCP_setautodial(autodial);
    return text[0] ? 1 : 0;
}

int TCP_isavailable() {
    sockets::start();
    int usable = 0;
    if (TCP_getlocaladdress(TCP_localaddress) &&
        (TCP_loopbacknode || std::strncmp(TCP_localaddress, "127.", 4) != 0) &&
        std::strncmp(TCP_localaddress, "0.", 2) != 0) {
        const int s = sockets::tcp();
        if (s >= 0) {
            sockets::closesocket(s);
            usable = 1;
        }
    }
    sockets::stop();
    return usable;
}
