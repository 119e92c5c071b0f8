// The session's message and controller-input frames from the send routines to the
// receiving ring over a loopback TCP pair, beside a plain socket pair that does the same
// framing (a 16-bit big-endian length, then the frame) with blocking calls in the same
// program. Rate: frames a second, one in flight at a time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/tcp.h"

namespace {

const uint8_t kLoopback[4] = {127, 0, 0, 1};

// A gathered game of our own that the session joins; its end of the connection hands
// every frame to the session's receive callback, so the frames land in the session's rings.
struct Listener {
    GATHER_GAME game{};
    CONN conn{};
    bool up = false;
};

Listener& listener() {
    static Listener l;
    if (l.up) return l;
    test_heap_up();
    THREAD_init(0);
    TIMER_init(100);
    const uint8_t documentation[4] = {192, 0, 2, 1};
    ras::setanswer(documentation);
    sockets::setbindaddress(kLoopback);
    NETPLAY_Init();
    NETPLAY_SetLocalName("Bench");
    const uint8_t appid[16] = {};
    if (GATHER_open(&l.game, nullptr, appid, TCP_startservice(nullptr), 0, "Peer", "Bench") <= 0) return l;
    l.conn.receive = NETPLAY_OnFrameReceived;
    int32_t passive = 0;
    std::thread accept([&] { passive = CONN_opengathered(&l.conn, 128, 5, &l.game); });
    const int joined = NETPLAY_JoinDirectTcp("127.0.0.1", GATHER_port(&l.game));
    accept.join();
    l.up = joined == 1 && passive == 1;
    return l;
}

void BM_SessionMessages(benchmark::State& state) {
    if (!listener().up) {
        state.SkipWithError("no loopback session");
        return;
    }
    uint8_t payload[12] = {'J'}, back[126];
    for (auto _ : state) {
        if (NETPLAY_SendMessage(payload, 12) != 12) state.SkipWithError("send failed");
        while (NETPLAY_ReceiveMessage(back, 126) == 0) {
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SessionInputs(benchmark::State& state) {
    if (!listener().up) {
        state.SkipWithError("no loopback session");
        return;
    }
    uint8_t payload[12] = {1}, back[126];
    for (auto _ : state) {
        while (NETPLAY_SendInput(payload, 12) != 12) {
        }
        while (NETPLAY_ReceiveInput(back, 126) == 0) {
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same frames through two connected sockets and nothing else.
struct PlainPair {
    int a = -1, b = -1;
    PlainPair() {
        sockets::start();
        sockets::setbindaddress(kLoopback);
        const int server = sockets::tcp();
        sockets::bindport(server, 0);
        sockets::listenon(server, 1);
        sockets::Address at{};
        sockets::localaddress(server, &at);
        a = sockets::tcp();
        sockets::connectto(a, at);
        sockets::Address peer{};
        b = sockets::acceptfrom(server, &peer);
        sockets::closesocket(server);
        sockets::keepalivenodelay(a);
    }
    ~PlainPair() {
        sockets::closesocket(a);
        sockets::closesocket(b);
    }
};

bool readfull(int s, uint8_t* to, int32_t n) {
    for (int32_t have = 0; have < n;) {
        const int32_t got = sockets::receive(s, to + have, n - have, false);
        if (got <= 0) return false;
        have += got;
    }
    return true;
}

void BM_PlainSocketFrames(benchmark::State& state) {
    PlainPair pair;
    uint8_t ring[64][128];
    uint32_t write = 0;
    uint8_t out[2 + 14] = {0, 14, ')', 14, 'J'};
    uint8_t in[2 + 128];
    for (auto _ : state) {
        if (sockets::sendbytes(pair.a, out, int32_t(sizeof out)) != int32_t(sizeof out) ||
            !readfull(pair.b, in, 2) || !readfull(pair.b, in + 2, in[0] << 8 | in[1])) {
            state.SkipWithError("plain pair failed");
            break;
        }
        std::memcpy(ring[write++ % 64], in + 2, in[1]);
        benchmark::DoNotOptimize(ring);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_SessionMessages);
BENCHMARK(BM_SessionInputs);
BENCHMARK(BM_PlainSocketFrames);
BENCHMARK_MAIN();
