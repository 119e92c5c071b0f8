// Arbitrary datagrams of every type into the game-gathering message handler, for two
// hosts (32 players and 2) and a game that hosts nothing, with the membership timers
// ticking between inputs. An input is a run of datagrams: sender byte, type byte,
// length byte, payload.
#include <algorithm>
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "tests/support/fakeservice.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/cmn/netsrvr.h"
#include "tolm/pc/thread.h"

namespace {

NETSERVICE service;
// Set up once and never rebuilt between inputs, so what one input changes in a game is still there
// for the next.
GATHER_GAME games[3];
// Only its address is used, as a non-null endpoint that the callbacks below ignore.
int token;

int yes(NET_ENDPOINT*) { return 1; }
int advertised(NET_ENDPOINT*, const char*, const uint8_t*) { return 1; }
void keepall(NET_ENDPOINT*, const uint8_t*, uint8_t) {}
// The record decides its own answer: an odd byte 19 accepts and an even one refuses, so both paths
// can be reached.
int accept(GATHER_GAME*, const uint8_t* record) { return record[19] & 1; }

// A negative maxplayers returns before advertising, which leaves the game attached and open but
// hosting nothing.
void prepare(GATHER_GAME* g, int32_t maxplayers) {
    g->service = &service;
    g->ops = &NET_gameops;
    g->endpoint = &token;
    std::strcpy(g->player, "Fuzzy");
    NET_attach(g);
    g->open = 1;
    if (maxplayers < 0) return;
    NET_DESCRIPTION d{};
    std::strcpy(d.name, "Fuzzed");
    d.maxplayers = maxplayers;
    NET_gameops.advertise(g, &d, "stellmark", accept);
}

}  // namespace

void fuzz_setup() {
    test_heap_up();
    THREAD_init(0);
    // The copy and its replaced callbacks come before prepare, because advertising there already
    // works through this service.
    service = fakeservice::service;
    service.ops.startadvertising = advertised;
    service.ops.stopadvertising = yes;
    service.ops.discard = keepall;
    prepare(&games[0], 0);
    prepare(&games[1], 2);
    prepare(&games[2], -1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    for (size_t at = 0; at + 3 <= size;) {
        uint8_t from[NET_ADDRESSSIZE] = {};
        // The low two bits of the sender byte pick which of bytes 4 to 7 holds it, so 6 lands in
        // from[6] and different sender bytes give different addresses.
        from[4 + (data[at] & 3)] = data[at];
        const uint8_t type = data[at + 1];
        // The length is cut to what is left, so the last datagram may be shorter than it claims
        // but never reads past the input.
        const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
        for (GATHER_GAME& g : games)
            NET_gameops.messagehandler(&g, from, type, data + at + 3, int32_t(length));
        at += 3 + length;
    }
    for (int i = 0; i < 50; ++i) NET_timertask();
    fakeservice::reset();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> join = {1, 'j', 136};
    join.resize(3 + 136, 0);
    // The name matches the one the hosts advertise, and the zero fill around it terminates it.
    std::memcpy(join.data() + 3 + 24, "stellmark", 9);
    out.push_back(join);
    std::vector<uint8_t> asks = {2, 'g', 28};
    asks.resize(3 + 28, 0);
    // The payload is these four bytes and 24 of 0xFF, which makes up the 28 declared; a wrong
    // length would shift every datagram after it.
    asks.insert(asks.end(), {2, 'g', 28, 0, 0, 0, 1});
    asks.resize(asks.size() + 24, 0xFF);
    asks.insert(asks.end(),
                {3, 'r', 4, 0, 0, 0, 9, 3, 'w', 6, 'Q', 'Z', 'G', 'A', 'M', 'E', 4, '*', 0, 4, 'b', 0});
    out.push_back(asks);
    std::vector<uint8_t> answers = {5, 'a', 32};
    answers.resize(3 + 32, 0);
    answers.insert(answers.end(), {5, 'd', 172});
    answers.resize(answers.size() + 172, 1);
    answers.insert(answers.end(), {5, 'p', 120});
    answers.resize(answers.size() + 120, 'n');
    out.push_back(answers);
}
