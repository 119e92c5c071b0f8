// Arbitrary byte streams and packets into the unreliable packet protocol: the first
// byte chooses the device.
#include "fuzz/driver/seeds.h"
#include "fuzz/link_target.h"
#include "tolm/patch2/cmn/pktframe.h"
#include "tolm/pc/cpu.h"

namespace {

// Drives PKT_unreliable over a stream or datagram device chosen by the low bit of the first byte,
// restarting the link only when the choice changes. Seed frames take their length byte separately
// from the payload, so the two can disagree under a matching CRC.
std::vector<uint8_t> frame(std::vector<uint8_t> payload, uint8_t length) {
    std::vector<uint8_t> f = {0xFE, length, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    // Bytes 2 and 3 must still be zero here, as the sum covers them too.
    const uint32_t crc = CRC_calc16(f.data(), f.size());
    f[2] = uint8_t(crc >> 8);
    f[3] = uint8_t(crc);
    return f;
}

const linktarget::Target targets[2] = {
    {&PKT_unreliable, &devicepair::stream, frame({}, 0), 128, 0},
    {&PKT_unreliable, &devicepair::datagram, frame({}, 0), 128, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const linktarget::Target& t = targets[data[0] & 1];
    if (linktarget::target != &t) {
        if (linktarget::target) CONN_close(&linktarget::conn);
        linktarget::start(t);
    }
    linktarget::feed(data + 1, size - 1);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    // The last frame claims 255 payload bytes and carries none.
    const std::vector<std::vector<uint8_t>> frames = {frame({'o', 'k'}, 2), frame({}, 0), frame({'x'}, 1),
                                                      frame({}, 0xFF)};
    for (uint8_t which : {0, 1}) {
        linktarget::target = &targets[which];
        std::vector<uint8_t> body = linktarget::pieces(frames);
        body.insert(body.begin(), which);
        out.push_back(body);
    }
    // Cleared so that the first input neither closes an unstarted link nor skips the start.
    linktarget::target = nullptr;
}
