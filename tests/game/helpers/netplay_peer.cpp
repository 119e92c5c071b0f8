// The host of a direct TCP/IP game on 127.0.0.1, for the session layer's two-process
// tests. It says its port, waits for the joiner, echoes one message, two blocks and
// three files back, reports what it saw on standard output and then runs until it is
// killed or its standard input closes.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int fail(const char* what) {
    say(std::string("fail ") + what);
    return 1;
}

// A message, within a bound of 30 seconds.
int32_t takemessage(uint8_t* buffer) {
    const uint32_t end = TIMER_ticks() + 3000;
    while (int32_t(TIMER_ticks() - end) < 0) {
        const int32_t n = NETPLAY_ReceiveMessage(buffer, 126);
        if (n != 0) return n;
        TIMER_wait(1);
    }
    return -1;
}

bool echoblock(int32_t n) {
    uint8_t block[256];
    return NETPLAY_ReceiveBlock(block, n) == n && NETPLAY_SendBlock(block, n) == n;
}

bool echofile(const std::string& path) {
    return NETPLAY_ReceiveFile(path.c_str()) == 1 && NETPLAY_SendFile(path.c_str()) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    const uint8_t documentation[4] = {192, 0, 2, 1};
    const uint8_t loopback[4] = {127, 0, 0, 1};
    ras::setanswer(documentation);
    sockets::setbindaddress(loopback);
    NETPLAY_Init();
    NETPLAY_SetLocalName("Hosty");
    if (NETPLAY_HostDirectTcp(0) != 1) return fail("host");
    say("port " + std::to_string(NETPLAY_GetGamePort()));
    if (NETPLAY_WaitForDirectJoin() != 1) return fail("wait");
    uint8_t message[126];
    const int32_t n = takemessage(message);
    if (n <= 0 || NETPLAY_SendMessage(message, n) != n) return fail("message");
    char name[32];
    NETPLAY_GetSlotName(name, 0);
    say(std::string("joiner ") + name + " connected " + std::to_string(NETPLAY_CountConnected()));
    if (!echoblock(122) || !echoblock(123)) return fail("block");
    if (!echofile(dir + "/h248") || !echofile(dir + "/h130")) return fail("file");
    if (!echofile(dir + "/hmissing")) return fail("missing");
    say(std::string("missing ") + (exists(dir + "/hmissing") ? "written" : "absent"));
    say("done");
    while (std::getchar() != EOF) {
    }
    NETPLAY_Close();
    return 0;
}
