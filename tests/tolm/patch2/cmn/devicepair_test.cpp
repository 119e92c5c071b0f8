// The in-memory device pair that the packet protocols are tested on.
#include "tests/support/devicepair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::atomic<int> pumped{0};
void pump(CONN*) { ++pumped; }

class DevicePair : public testing::Test {
  protected:
    // Opens both ends after joining them; a test that joins twice calls devicepair::reset in
    // between. A failed ASSERT leaves only this helper.
    void join(const CONN_DEVICE& d, const devicepair::Faults& f = {}) {
        device = &d;
        devicepair::join(&a, &b, f);
        ASSERT_EQ(device->open(&a, pump), 1);
        ASSERT_EQ(device->open(&b, pump), 1);
    }
    void TearDown() override { devicepair::reset(); }
    int32_t write(const std::string& s) { return device->write(&a, s.data(), int32_t(s.size())); }
    // Reads into a buffer of full size and cuts it to the count the device returns, so an empty
    // string means that nothing was read.
    std::string read(int32_t size) {
        std::string s(size_t(size), '\0');
        s.resize(size_t(device->read(&b, s.data(), size)));
        return s;
    }
    CONN a{}, b{};
    const CONN_DEVICE* device = nullptr;
};

TEST_F(DevicePair, DatagramsArriveWholeAndStreamsByTheByte) {
    join(devicepair::datagram);
    EXPECT_EQ(device->packets, 1);
    EXPECT_EQ(device->mincapacity, 173);
    EXPECT_EQ(write("first"), 5);
    EXPECT_EQ(write("second"), 6);
    // Counts the bytes of both packets, 5 + 6.
    EXPECT_EQ(device->waiting(&b), 11);
    pumped = 0;
    EXPECT_EQ(device->poll(&b), 1);
    EXPECT_EQ(pumped.load(), 1);
    EXPECT_EQ(read(64), "first");
    EXPECT_EQ(read(3), "sec");  // the rest of a packet read short is gone
    EXPECT_EQ(device->waiting(&b), 0);

    devicepair::reset();
    join(devicepair::stream);
    EXPECT_EQ(device->packets, 0);
    write("first");
    write("second");
    // A stream keeps the rest after a short read, and the next read runs over the border between
    // the two writes.
    EXPECT_EQ(read(3), "fir");
    EXPECT_EQ(read(64), "stsecond");
}

TEST_F(DevicePair, WritesAreAllOrNothingAndAnUnpluggedDeviceIsGone) {
    join(devicepair::stream);
    // Leaves 4 of the queue's bytes free, so 5 bytes are refused whole with 0 and 4 still fit.
    const std::string big(size_t(devicepair::kQueueBytes - 4), 'x');
    EXPECT_EQ(write(big), int32_t(big.size()));
    EXPECT_EQ(device->space(&a), 4);
    EXPECT_EQ(write("12345"), 0);
    EXPECT_EQ(write("1234"), 4);
    devicepair::unplug(&b);
    EXPECT_EQ(device->poll(&b), 0);
    EXPECT_EQ(device->open(&b, pump), 0);
}

TEST_F(DevicePair, FaultsStrikeAsAsked) {
    const struct {
        const char* name;
        devicepair::Faults faults;
        std::vector<std::string> expect;  // what b reads after writes "one", "two"
    } cases[] = {
        {"none", {}, {"one", "two"}},
        {"loss", {.lose = 1000}, {}},
        {"duplication", {.duplicate = 1000}, {"one", "one", "two", "two"}},
        {"reordering", {.reorder = 1000}, {"two", "one"}},
    };
    // A rate of 1000 strikes every write here, which keeps the expected lists exact.
    for (const auto& c : cases) {
        devicepair::reset();
        join(devicepair::datagram, c.faults);
        write("one");
        write("two");
        std::vector<std::string> got;
        // Both texts are non-empty, so the first empty read marks the end of the queue.
        for (std::string s; !(s = read(16)).empty();) got.push_back(s);
        EXPECT_EQ(got, c.expect) << c.name;
    }

    // Noise flips exactly one bit of each write.
    devicepair::reset();
    join(devicepair::datagram, {.seed = 9, .noise = 1000});
    const std::string sent = "noise on the line";
    write(sent);
    const std::string got = read(64);
    ASSERT_EQ(got.size(), sent.size());
    int bits = 0;
    // The cast keeps the low eight bits. Where char is signed, a flipped top bit would otherwise
    // count 25 set bits instead of 1, through sign extension.
    for (size_t i = 0; i < sent.size(); ++i) bits += __builtin_popcount(uint8_t(sent[i] ^ got[i]));
    EXPECT_EQ(bits, 1);
}

}  // namespace
