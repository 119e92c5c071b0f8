// BALLYARD_TCP_NODE: a whole program run as one of several machines on one host. The
// variable names a 127.x.y.z address that becomes this instance's own address, counted
// as usable, with every TCP socket bound to it. Read only when set.
#include <cstdlib>
#include <cstring>

#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tolm/patch2/pc/tcplocal.h"

int NETPLAY_TcpNode(uint8_t out[4]) {
    const char* text = std::getenv("BALLYARD_TCP_NODE");
    if (!text || !*text) return 0;
    uint8_t ip[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return 0;
        int value = 0, digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits) value = value * 10 + (*p - '0');
        if (digits == 0 || digits > 3 || value > 255) return 0;
        ip[i] = uint8_t(value);
    }
    if (*p != 0 || ip[0] != 127) return 0;
    if (out) std::memcpy(out, ip, 4);
    return 1;
}

void NETPLAY_ApplyTcpNode() {
    uint8_t ip[4];
    TCP_loopbacknode = NETPLAY_TcpNode(ip);
    if (!TCP_loopbacknode) return;
    ras::setanswer(ip);
    sockets::setbindaddress(ip);
}
