// Arbitrary byte streams and packets into the reliable packet protocol: the first byte
// chooses the device.
#include "fuzz/driver/seeds.h"
#include "fuzz/link_target.h"
#include "tolm/patch2/cmn/pktframe.h"
#include "tolm/pc/cpu.h"

namespace {

// Feeds a link running PKT_reliable over a stream or a datagram device, picked by the low bit of
// the first byte. The link is closed and started afresh only when that choice changes, so
// consecutive inputs for one device share it. Seed frames are built with a CRC taken while its own
// two bytes are still zero, then stored high byte first.
std::vector<uint8_t> frame(uint8_t sequence, uint8_t ack, std::vector<uint8_t> payload) {
    std::vector<uint8_t> f = {0xFE, uint8_t(payload.size()), sequence, ack, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    const uint32_t crc = CRC_calc16(f.data(), f.size());
    f[4] = uint8_t(crc >> 8);
    f[5] = uint8_t(crc);
    return f;
}

const linktarget::Target targets[2] = {
    {&PKT_reliable, &devicepair::stream, frame(0xFB, 0x80, {}), 128, 7},
    {&PKT_reliable, &devicepair::datagram, frame(0xFB, 0x80, {}), 128, 7},
};

std::vector<uint8_t> withdevice(uint8_t which, std::vector<uint8_t> body) {
    body.insert(body.begin(), which);
    return body;
}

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
    const std::vector<std::vector<uint8_t>> frames = {frame(1, 0x80, {'h', 'i'}), frame(3, 0x80, {'x'}),
                                                      frame(2, 0x00, {}), frame(0xFC, 0x01, {'u'}),
                                                      frame(0xFF, 0x80, {})};
    for (uint8_t which : {0, 1}) {
        linktarget::target = &targets[which];
        out.push_back(withdevice(which, linktarget::pieces(frames)));
    }
    // Back to null so that the first input starts a link: left at the second target, an input
    // choosing that one would skip the start.
    linktarget::target = nullptr;
}
