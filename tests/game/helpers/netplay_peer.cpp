// The far machine of the session layer's two-process tests. Without a mode it hosts a
// direct TCP/IP game on 127.0.0.1: it says its port, waits for the joiner, echoes one
// message, two blocks and three files back. The other modes set up a link of one kind
// (serial host or serial joiner, answering modem, IPX or Internet host) and, as host,
// send the joiner a 1-byte block once it is connected. Mode "chat" hosts a direct game as a
// lobby match: it exchanges names and the match stamp, sends a scripted run of chat and
// reports the line the joiner sends back. Mode "match" hosts a direct game, runs the
// match's start exchange from the generator state given after the mode and says the pads'
// flags and the generator's next 1,000 values. Mode "sides" hosts a direct game and runs
// the pre-game side exchange ("derby": the derby's) from parts filled from the seed given
// after it ("bad": with a side-0 actor in roster slot 30), points the actors at their
// records and says the digest of every exchanged region and the seven words. Mode "files"
// hosts a direct game and exchanges the match files of the install named by
// BALLYARD_SETTINGS. The peer reports what it saw on standard output
// and then runs until it is killed or its standard input closes.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/netplay/sidexchange.h"
#include "game/shell/datadirs.h"
#include "platform/serial/serial.h"
#include "tests/game/netplay/loopbackmachine.h"
#include "tests/game/netplay/sidepattern.h"
#include "tests/support/tapiprovider.h"
#include "tests/support/waituntil.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/tapipkt.h"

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

void waitforeof() {
    while (std::getchar() != EOF) {
    }
    NETPLAY_Close();
}

// The host's end of every kind: the joiner's player information, then the mode byte.
// A point-to-point link is connected before the joiner's name has come.
int hostdone() {
    char name[32] = {};
    const auto named = [&] {
        NETPLAY_GetSlotName(name, NETPLAY_GetLocalSlot());
        return (NETPLAY_CountConnected() == 1 && name[0]) || NETPLAY_HasFailed();
    };
    if (!wait_until(named, 60) || NETPLAY_HasFailed()) return fail("joiner");
    const uint8_t mode = 5;
    if (NETPLAY_SendBlock(&mode, 1) != 1) return fail("block");
    say(std::string("joiner ") + name);
    waitforeof();
    return 0;
}

int serial(int32_t role) {
    if (NETPLAY_SetupSerialLink(role, 1, 13) != 1) return fail("setup");
    const int opened = NETPLAY_OpenSerialLink(role);
    if (role == 0) {
        say("opened " + std::to_string(opened) + " status " + std::to_string(NETPLAY_GetStatus()));
        waitforeof();
        return 0;
    }
    return opened == 1 ? hostdone() : fail("open");
}

// The call rings in once the modem waits for it.
int answermodem() {
    tapiprovider::Script script;
    script.outcome = tapiprovider::Outcome::unanswered;
    script.handle = [] { return serialport::open(1); };
    tapiprovider::install(script);
    std::thread ring([] {
        if (wait_until(
                [] { return tapiprovider::seen().privileges.size() == 3 && TAPI_status() == TAPI_SETTINGUP; },
                60))
            tapiprovider::ringin();
    });
    NETPLAY_SetupModemLink(1, 0, "", 1);
    const int opened = NETPLAY_OpenModemLink(1);
    ring.join();
    return opened == 1 ? hostdone() : fail("answer");
}

int hostgathered(bool internet) {
    const int32_t settings[58] = {};
    const int hosted = internet ? NETPLAY_HostInternetGame("Hosty's game", 100, settings, 7)
                                : NETPLAY_HostIpxGame("Hosty's game", 1);
    if (hosted != 1) return fail("host");
    say("hosting");
    if (NETPLAY_WaitForPlayers() != 1) return fail("wait");
    if (!internet) NETPLAY_StopAdvertising();
    return hostdone();
}

void sendchat(bool inmatch, const std::string& text) {
    SETTINGS_Get()->matchRunning = inmatch ? 1 : 0;
    CHAT_SendText(text.c_str());
}

// The joiner's script: what it must show and drop, in this order (see the chat test).
int chat() {
    if (NETPLAY_HostDirectTcp(0) != 1) return fail("host");
    say("port " + std::to_string(NETPLAY_GetGamePort()));
    if (NETPLAY_WaitForDirectJoin() != 1) return fail("wait");
    SETTINGS_Get()->netGame = 1;
    CHAT_Init(0);
    ONLINE_SetRole(ONLINE_ROLE_HOST);
    ONLINE_SetMatchKind(ONLINE_KIND_CONTEST);
    ONLINE_SetAddressText("192.0.2.1");
    ONLINE_ExchangeMatchStamp();
    const ONLINE_STAMP& t = ONLINE_GetStamp();
    say(std::string("opponent ") + ONLINE_GetOpponentName());
    say("stamp " + std::to_string(t.year) + " " + std::to_string(t.month) + " " + std::to_string(t.day) +
        " " + std::to_string(t.hour) + " " + std::to_string(t.minute) + " " + std::to_string(t.second) + " " +
        ONLINE_GetStampAddress());
    sendchat(false, "hello");
    sendchat(false, std::string(100, 'x'));
    sendchat(true, "outside");
    sendchat(false, "after B");
    sendchat(false, "in match");
    sendchat(true, "\tTAUNT3");
    sendchat(true, "\tTAUNT9");
    sendchat(true, "match line");
    SETTINGS_Get()->matchRunning = 0;
    const uint32_t end = TIMER_ticks() + 3000;
    while (CHAT_ReceiveMessage() == 0) {
        if (int32_t(TIMER_ticks() - end) >= 0 || NETPLAY_HasFailed()) return fail("chat");
        TIMER_wait(1);
    }
    char text[CHAT_TEXTSIZE], name[CHAT_NAMESIZE];
    CHAT_GetLine(CHAT_LINES - 1, text);
    CHAT_GetLineName(CHAT_LINES - 1, name);
    say(std::string("line ") + name + ": " + text + " remote " +
        std::to_string(CHAT_IsLineRemote(CHAT_LINES - 1)));
    waitforeof();
    return 0;
}

int match(const char* seed) {
    uint32_t words[6] = {};
    for (int i = 0; i < 6; ++i)
        words[i] = uint32_t(std::strtoul(seed, nullptr, 0)) * 2654435761u + uint32_t(i);
    if (NETPLAY_HostDirectTcp(0) != 1) return fail("host");
    say("port " + std::to_string(NETPLAY_GetGamePort()));
    if (NETPLAY_WaitForDirectJoin() != 1) return fail("wait");
    MATCH_RandomSetState(words);
    SETTINGS_Get()->netGame = 1;
    MATCH_BindState();
    MATCH_state.networkGame = 1;
    PAD_SetNetHost(1);
    const uint8_t sides[8] = {0, 2, 2, 1, 2, 2, 1, 2};
    std::memcpy(MATCH_state.padSides, sides, sizeof sides);
    if (NETPLAY_StartMatchSync() != 1) return fail("start");
    std::string flags = "flags";
    for (int32_t i = 0; i < PAD_SLOTS; ++i) flags += " " + std::to_string(PAD_IsSlotInUse(i));
    say(flags);
    std::string values = "rand";
    for (int i = 0; i < 1000; ++i) values += " " + std::to_string(MATCH_Rand15());
    say(values);
    waitforeof();
    return 0;
}

int hostdirect() {
    if (NETPLAY_HostDirectTcp(0) != 1) return 0;
    say("port " + std::to_string(NETPLAY_GetGamePort()));
    return NETPLAY_WaitForDirectJoin() == 1;
}

int sides(const std::string& seed, const std::string& variant) {
    if (!hostdirect()) return fail("host");
    const bool derby = variant == "derby";
    const NETPLAY_SIDEITEM* items = derby ? DERBYNET_SIDEITEMS : NETPREGAME_SIDEITEMS;
    const int32_t count = derby ? DERBYNET_SIDEITEMCOUNT : NETPREGAME_SIDEITEMCOUNT;
    MATCH_BindState();
    const uint32_t n = uint32_t(std::strtoul(seed.c_str(), nullptr, 0));
    sidepattern::fill(items, count, true, n);
    if (variant == "bad") MATCH_state.actors[3].flags |= 30u << ACTOR_SLOT_SHIFT;
    MATCH_RandomSetState(std::array<uint32_t, 6>{n, n + 1, n + 2, n + 3, n + 4, n + 5}.data());
    RAND_seed(n);
    SETTINGS_Get()->timeOfDayChoice = 2;
    NETPREGAME_PickMatchRandoms();
    const int done = NETPLAY_ExchangeSides(items, count, 1);
    NETPREGAME_PointActorsAtRecords();
    say("sides " + std::to_string(done) + " " + sidepattern::digest(items, count));
    waitforeof();
    return 0;
}

int files() {
    if (APP_InitDataDirs() != 1) return fail("install");
    if (!hostdirect()) return fail("host");
    say("files " + std::to_string(NETPREGAME_ExchangeMatchFiles(1)));
    waitforeof();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "direct";
    loopbackmachine("Hosty");
    if (mode == "serial-host") return serial(1);
    if (mode == "serial-join") return serial(0);
    if (mode == "modem-answer") return answermodem();
    if (mode == "ipx-host") return hostgathered(false);
    if (mode == "internet-host") return hostgathered(true);
    if (mode == "chat") return chat();
    if (mode == "match") return match(argc > 3 ? argv[3] : "1");
    if (mode == "sides") return sides(argc > 3 ? argv[3] : "1", argc > 4 ? argv[4] : "");
    if (mode == "files") return files();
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
    waitforeof();
    return 0;
}
