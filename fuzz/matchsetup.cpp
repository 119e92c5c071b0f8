// Arbitrary bytes as the set-up options file and as the peer's '?' and '@' messages: a
// message is taken whole or not at all, and what is taken names a real team, roster slot,
// controller slot, side and device type with terminated names.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/matchsetup.h"

namespace {

std::vector<uint8_t> image(const MatchSetup& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
}

MatchSetup sample() {
    MatchSetup r{};
    r.innings = 4;
    r.hostTeam = 25;
    r.clientTeam = 11;
    r.hostSide = r.clientSide = 2;
    r.difficultyWord = 0xC125;
    std::strcpy(r.hostName, "Home Player");
    std::strcpy(r.clientName, "Road Player");
    return r;
}

void check(bool taken, const MatchSetup& before, const MatchSetup& after, bool hostPart) {
    if (!taken) {
        if (image(before) != image(after)) __builtin_trap();
        return;
    }
    const bool ok = hostPart
                        ? after.hostTeam <= 40 && after.hostSlot <= 24 && after.hostController <= 7 &&
                              after.hostSide <= 2 && after.hostDevice <= 8 &&
                              std::memchr(after.hostName, 0, sizeof after.hostName)
                        : after.clientTeam <= 40 && after.clientSlot <= 24 && after.clientController <= 7 &&
                              after.clientSide <= 2 && after.clientDevice <= 8 &&
                              std::memchr(after.clientName, 0, sizeof after.clientName);
    if (!ok) __builtin_trap();
    // The machine's own words never come from the peer.
    if (after.pending != before.pending || after.ready != before.ready || after.changed != before.changed)
        __builtin_trap();
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const MatchSetup r = sample();
    const std::vector<uint8_t> whole = image(r);
    out.push_back(whole);
    std::vector<uint8_t> host(whole.begin(), whole.begin() + SETUP_HOST_MESSAGE);
    host[0] = '?';
    out.push_back(host);
    std::vector<uint8_t> client(SETUP_CLIENT_MESSAGE);
    client[0] = '@';
    std::memcpy(client.data() + 2, whole.data() + 96, SETUP_CLIENT_MESSAGE - 2);
    out.push_back(client);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every reader gets exactly the input's bytes.
    const std::vector<uint8_t> input(data, data + size);
    const int32_t n = static_cast<int32_t>(size);
    MatchSetup mine = sample();
    mine.pending = 1;
    mine.ready = 1;
    SETUP_SetRecord(&mine);

    MatchSetup before = mine;
    check(SETUP_TakeHostMessage(input.data(), n) != 0, before, mine, true);
    before = mine;
    check(SETUP_TakeClientMessage(input.data(), n) != 0, before, mine, false);

    before = mine;
    if (SETUP_TakeOptionsFile(input.data(), n)) {
        if (size != SETUP_RECORD_BYTES || mine.hostName[35] != 0 || mine.clientName[31] != 0)
            __builtin_trap();
    } else if (image(before) != image(mine)) {
        __builtin_trap();
    }
    SETUP_SetRecord(nullptr);
    return 0;
}
