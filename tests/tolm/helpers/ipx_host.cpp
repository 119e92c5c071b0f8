// The host of an IPX gathered game, for the two-process tests of the game-gathering
// protocol. Its node comes from the environment. It advertises, waits for a member,
// opens a link-layer connection to it, sends one frame and echoes every frame back with
// a mark, and says what it does on standard output; "close" on standard input closes
// the link and the game.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/cmn/netsrvr.h"
#include "tolm/patch2/pc/ipx.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace {

GATHER_GAME game;
CONN hostlink;
uint8_t member[NET_ADDRESSSIZE];
bool found;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int fail(const char* what) {
    say(std::string("fail ") + what);
    return 1;
}

// Frames arrive on the secondary timer thread; the main loop echoes them.
std::mutex arrivedlock;
std::vector<std::string> arrived;

int take(CONN*, const void* data, int32_t length) {
    std::lock_guard<std::mutex> hold(arrivedlock);
    arrived.emplace_back(static_cast<const char*>(data), size_t(length));
    return 1;
}

void echoarrived() {
    std::vector<std::string> now;
    {
        std::lock_guard<std::mutex> hold(arrivedlock);
        now.swap(arrived);
    }
    for (const std::string& frame : now) {
        const std::string back = "echo:" + frame;
        while (!CONN_transmit(&hostlink, back.data(), uint32_t(back.size()))) TIMER_wait(1);
    }
}

int onplayer(GATHER_GAME*, const uint8_t* record, int32_t index, int32_t) {
    if (index == 1) {
        std::memcpy(member, record, NET_ADDRESSSIZE);
        found = true;
    }
    return 1;
}

int acceptall(GATHER_GAME*, const uint8_t*) { return 1; }

bool awaitmember() {
    for (int i = 0; i < 3000 && !NET_slotmask(&game); ++i) TIMER_wait(1);
    return GATHER_listplayers(&game, nullptr, onplayer) == 2 && found;
}

void awaitclose() {
    char line[64] = {};
    for (size_t n = 0; n + 1 < sizeof line;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) {
            echoarrived();
            TIMER_wait(1);  // keeps the sync tasks running
            continue;
        }
        if (read(0, line + n, 1) != 1 || line[n] == '\n') break;
        ++n;
    }
}

}  // namespace

int main() {
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    const NET_SERVICEHANDLE service = IPX_startservice(nullptr);
    if (!service) return fail("service");
    const uint8_t appid[16] = {0x61, 0xBE, 0x7D, 0x32, 0x96, 0x25, 0xD3, 0x11,
                               0x81, 0xBE, 0x00, 0xA0, 0xCC, 0x23, 0x0F, 0x20};
    if (GATHER_open(&game, acceptall, appid, service, 0, "Hosty", "CV2001PC") != 250) return fail("open");
    NET_DESCRIPTION d{};
    std::strcpy(d.name, "Ballpark");
    d.maxplayers = 2;
    if (GATHER_advertise(&game, &d, "stellmark", acceptall) != 1) return fail("advertise");
    say("advertising");
    if (!awaitmember()) return fail("member");
    say("member");
    hostlink.receive = take;
    std::memcpy(hostlink.area.datagram.peer, member, NET_ADDRESSSIZE);
    if (CONN_opengathered(&hostlink, 128, 5, &game) != 1) return fail("link");
    const char hello[] = "hello";
    if (!CONN_transmit(&hostlink, hello, 5)) return fail("hello");
    say("linked");
    awaitclose();
    CONN_close(&hostlink);
    GATHER_close(&game);
    say("closed");
    return 0;
}
