/*
 * Drives a connection through the link layer with hand-built datagrams and checks the exact bytes
 * it writes, the payloads it delivers and its statistics. Most tests open only end a with openraw,
 * queue frames with inject, let poll(a) process them, then compare got for deliveries and drain
 * for output. Since drain removes what it returns, a test must discard earlier frames before it
 * checks later ones. Two tests open both ends and follow a whole exchange, once over a link
 * without faults and once over a lossy one.
 */
#include "tolm/patch2/cmn/llpacket.h"

#include "tests/support/abortrecorder.h"
#include "tests/support/linkfixture.h"

namespace {

using namespace linkfixture;

// An acknowledgement-only datagram that acknowledges `ack`.
Bytes ackonly(uint32_t ack) { return {uint8_t(ack >> 8), uint8_t(ack), 0xFF, 0xFD, 0, 0}; }

// Numbers go high byte first: acknowledgement, sequence, length. The length is written through one
// byte, so a payload must stay under 256. The tail is appended unchecked, which lets tests build
// broken repeats; a good one is length, distance back, bytes, so {1, 2, '1'} behind sequence 3
// repeats payload 1.
Bytes datagram(uint32_t ack, uint32_t sequence, const Bytes& payload, const Bytes& tail = {}) {
    Bytes d = {uint8_t(ack >> 8),      uint8_t(ack), uint8_t(sequence >> 8), uint8_t(sequence), 0,
               uint8_t(payload.size())};
    d.insert(d.end(), payload.begin(), payload.end());
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

class LinkLayer : public Link {
  protected:
    void openraw() { Link::openraw(&LL_protocol, &devicepair::datagram, ackonly(0), 128, 5); }
    // The sequence numbers of the data datagrams a wrote.
    std::vector<uint32_t> sentdata() {
        std::vector<uint32_t> out;
        for (const Bytes& d : drain())
            if (d.size() > 6 && d[5] > 0) out.push_back(uint32_t(d[2]) << 8 | d[3]);
        return out;
    }
};

TEST_F(LinkLayer, UnacknowledgedPayloadsRideInTheNextPackets) {
    openraw();
    for (const char* s : {"A", "B", "C"}) ASSERT_EQ(CONN_transmit(a, s, 1), 1);
    // Repeats run oldest first: packet 3 holds C, then A at distance 2, then B at distance 1. The
    // acknowledgement field stays 0 because no data has arrived.
    EXPECT_EQ(drain(), (std::vector<Bytes>{
                           {0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x41},
                           {0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x42, 0x01, 0x01, 0x41},
                           {0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x43, 0x01, 0x02, 0x41, 0x01, 0x01, 0x42},
                       }));
    // An acknowledgement of 2 frees two buffers: only C rides along now.
    const int32_t free = CONN_cansend(a);
    inject(ackonly(2));
    poll(a);
    EXPECT_EQ(CONN_cansend(a), free + 2);
    ASSERT_EQ(CONN_transmit(a, "D", 1), 1);
    EXPECT_EQ(drain().back(), (Bytes{0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x44, 0x01, 0x01, 0x43}));
    // An unsequenced payload goes once, alone.
    ASSERT_EQ(CONN_transmit(a, "U", 1 | CONN_UNSEQUENCED), 1);
    EXPECT_EQ(drain(), (std::vector<Bytes>{{0x00, 0x00, 0xFF, 0xFE, 0x00, 0x01, 0x55}}));
}

TEST_F(LinkLayer, ADatagramRepeatingLostPayloadsFillsTheGap) {
    openraw();
    // 1 and 2 are lost; 3 carries them.
    inject(datagram(0, 3, {'3'}, {1, 1, '2', 1, 2, '1'}));
    poll(a);
    // The repeats came newest first, yet delivery follows the sequence numbers, so '3' comes out
    // only after 1 and 2 have been taken from its tail.
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'1'}, {'2'}, {'3'}}));
    EXPECT_EQ(LL_stats(a).recovered, 2u);
    // The same datagram again is a duplicate and adds nothing.
    inject(datagram(0, 3, {'3'}, {1, 1, '2', 1, 2, '1'}));
    poll(a);
    EXPECT_EQ(gotcount(0), 3u);
    EXPECT_EQ(LL_stats(a).duplicates, 1u);
    // Out of order: 5 waits for 4.
    inject(datagram(0, 5, {'5'}));
    poll(a);
    EXPECT_EQ(gotcount(0), 3u);
    inject(datagram(0, 4, {'4'}));
    poll(a);
    EXPECT_EQ(got(0).back(), (Bytes{'5'}));
    EXPECT_EQ(gotcount(0), 5u);
}

TEST_F(LinkLayer, AcknowledgesWithinHalfASecondThenAtTheNextPoll) {
    openraw();
    inject(datagram(0, 1, {'x'}));
    int polls = 0;
    std::vector<Bytes> seen;
    while (seen.empty() && polls < 1000) {
        poll(a);
        ++polls;
        seen = drain();
    }
    // Polls stand for timer ticks, so half of TIMERHZ polls is half a second. The limit of 1000
    // above keeps a link that never answers from hanging the test.
    EXPECT_EQ(polls, int(TIMERHZ.load() / 2));
    EXPECT_EQ(seen, (std::vector<Bytes>{ackonly(1)}));

    inject(datagram(0, 2, {'y'}));
    poll(a);
    EXPECT_TRUE(drain().empty());  // the first after an acknowledgement waits
    inject(datagram(0, 3, {'z'}));
    poll(a);
    // One acknowledgement of 3 covers 2 as well, because it confirms everything up to its number.
    EXPECT_EQ(drain(), (std::vector<Bytes>{ackonly(3)}));
}

TEST_F(LinkLayer, TimeOutsDoubleUpToAMinute) {
    openraw();
    const int32_t hz = int32_t(TIMERHZ.load());
    EXPECT_EQ(LL_stats(a).timeout, 3 * hz);
    ASSERT_EQ(CONN_transmit(a, "x", 1), 1);
    drain();
    std::vector<int32_t> timeouts;
    int polls = 0;
    while (timeouts.size() < 10 && polls < 100000) {
        poll(a);
        ++polls;
        // Read after the resend, so the value is already doubled: the first wait of 3 seconds
        // shows up as 6, and 96 is cut to 60.
        if (!sentdata().empty()) timeouts.push_back(LL_stats(a).timeout);
    }
    EXPECT_EQ(timeouts, (std::vector<int32_t>{6 * hz, 12 * hz, 24 * hz, 48 * hz, 60 * hz, 60 * hz, 60 * hz,
                                              60 * hz, 60 * hz, 60 * hz}));
    EXPECT_EQ(LL_stats(a).retransmissions, 10u);
    // A resent packet is never sampled: its acknowledgement leaves the time-out alone.
    inject(ackonly(1));
    poll(a);
    EXPECT_EQ(LL_stats(a).timeout, 60 * hz);
    EXPECT_EQ(LL_stats(a).retransmittimer, -1);
}

TEST_F(LinkLayer, TheRoundTripSetsTheTimeOutWithinItsBounds) {
    openraw();
    const uint32_t sent = TIMER_ticks();
    ASSERT_EQ(CONN_transmit(a, "x", 1), 1);
    virtualtimer::advance(40);
    hold();
    const int32_t rtt = int32_t(TIMER_ticks() - sent);
    ASSERT_GT(rtt, 0);
    inject(ackonly(1));
    poll(a);
    // First sample: (2 rtt + rtt) x 5/4 x 3/2 in integer steps, at least (Hz + 19) / 20.
    int32_t t = 3 * rtt;
    // Each step truncates, so the order counts: rtt 5 gives 15, then 18, then 27, whereas one
    // multiplication by 15/8 would give 28.
    t += t / 4;
    t += t / 2;
    const int32_t low = int32_t((TIMERHZ.load() + 19) / 20);
    EXPECT_EQ(LL_stats(a).timeout, t < low ? low : t);
}

TEST_F(LinkLayer, MalformedDatagramsAreDroppedWhole) {
    openraw();
    // The repeat of 200 bytes is complete but above the maximum of 173. Three repeats are refused
    // although each is well formed. The last frame has parts of legal size but totals 6 + 150 +
    // 102 = 258 bytes.
    const struct {
        const char* name;
        Bytes d;
    } cases[] = {
        {"five bytes", {0x00, 0x00, 0x00, 0x01, 0x00}},
        {"payload past the end", {0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 'a', 'b'}},
        {"repeat length past the end", datagram(0, 2, {'b'}, {3, 1, 'a'})},
        {"repeat header cut short", datagram(0, 2, {'b'}, {1})},
        {"repeat longer than the maximum",
         [] {
             Bytes tail = {200, 1};
             tail.resize(202, 'r');
             return datagram(0, 2, {'b'}, tail);
         }()},
        {"three repeats", datagram(0, 4, {'d'}, {1, 1, 'c', 1, 2, 'b', 1, 3, 'a'})},
        {"longer than the input buffer",
         [] {
             Bytes p(150, 'p');
             Bytes tail = {100, 1};
             tail.resize(102, 'r');
             return datagram(0, 2, p, tail);
         }()},
    };
    const uint32_t bytes = LL_stats(a).bytes;  // the peer's hello
    for (const auto& c : cases) {
        inject(c.d);
        poll(a);
        EXPECT_EQ(gotcount(0), 0u) << c.name;
        // Several frames carry 2 without a usable 1, so a stored 2 would also leave the delivery
        // count at 0; the unchanged byte count shows that nothing was taken.
        EXPECT_EQ(LL_stats(a).bytes, bytes) << c.name;
    }
    // The same frame well formed is taken.
    inject(datagram(0, 2, {'b'}, {1, 1, 'a'}));
    poll(a);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'a'}, {'b'}}));
}

TEST_F(LinkLayer, ARefusedPayloadIsOfferedAgainFirst) {
    openraw();
    owners[0].refusals = 1;
    inject(datagram(0, 1, {'1'}));
    inject(datagram(0, 2, {'2'}));
    // Only one refusal is set, so 2 would be accepted if it were offered after 1 was refused; a
    // count of 0 shows that delivery stopped at 1.
    poll(a);
    EXPECT_EQ(gotcount(0), 0u);
    poll(a);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'1'}, {'2'}}));
}

TEST_F(LinkLayer, APayloadAboveTheMaximumIsRefused) {
    openraw();
    const Bytes big(174, 'b');  // the device raised 128 to 173
    EXPECT_EQ(CONN_transmit(a, big.data(), 174), 0);
    EXPECT_EQ(CONN_transmit(a, big.data(), 174 | CONN_UNSEQUENCED), 0);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(CONN_transmit(a, big.data(), 173), 1);
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(LinkLayer, SixtyFiveThousandFiveHundredThirtyOneIsFollowedByZero) {
    openboth(&LL_protocol, &devicepair::datagram, {}, 128, 5);
    hold();
    // Sequences start at 1, and 65532 to 65535 are not used for data; 0xFFFD to 0xFFFF are
    // markers. Payload 65531, counted from 0, therefore has sequence 0, and this total runs on to
    // sequence 8.
    constexpr uint32_t total = 65540;
    uint32_t sent = 0;
    for (int guard = 0; gotcount(1) < total && guard < 1000000; ++guard) {
        if (sent < total) {
            const Bytes p = numbered(sent, 1);
            if (CONN_transmit(a, p.data(), uint32_t(p.size()))) ++sent;
        }
        poll(b);
        poll(a);
    }
    const std::vector<Bytes> all = got(1);
    ASSERT_EQ(all.size(), size_t(total));
    for (uint32_t i = 0; i < total; ++i) ASSERT_EQ(all[i], numbered(i, 1)) << i;
    EXPECT_EQ(LL_stats(b).duplicates, 0u);
}

TEST_F(LinkLayer, DeliversEverythingOnceAndInOrderOverAFaultyLink) {
    openboth(&LL_protocol, &devicepair::datagram, {.seed = 7, .lose = 150, .duplicate = 100, .reorder = 150},
             128, 5);
    constexpr uint32_t total = 400;
    uint32_t sentab = 0, sentba = 0;
    ASSERT_TRUE(eventually([&] {
        if (sentab < total) {
            const Bytes p = numbered(sentab, 40);
            if (CONN_transmit(a, p.data(), uint32_t(p.size()))) ++sentab;
        }
        if (sentba < total / 4) {
            const Bytes p = numbered(sentba, 7);
            if (CONN_transmit(b, p.data(), uint32_t(p.size()))) ++sentba;
        }
        return gotcount(1) == total && gotcount(0) == total / 4;
    }));
    const std::vector<Bytes> atb = got(1), bta = got(0);
    for (uint32_t i = 0; i < total; ++i) ASSERT_EQ(atb[i], numbered(i, 40)) << i;
    for (uint32_t i = 0; i < total / 4; ++i) ASSERT_EQ(bta[i], numbered(i, 7)) << i;
    // At least one loss was repaired or one duplicate seen; otherwise the run would have proved
    // nothing about faults.
    EXPECT_GT(LL_stats(b).recovered + LL_stats(b).duplicates, 0u);

    // A clean close: the peer hears of it, and both records are released.
    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(owners[0].lost.load(), 0);
    EXPECT_EQ(a->state, nullptr);
}

TEST_F(LinkLayer, TheClosePacketDropsThePeer) {
    openraw();
    // 0xFFFF in the sequence field means close. The drop leaves the record on list 2 until
    // CONN_close takes it off.
    inject({0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    poll(a);
    EXPECT_EQ(owners[0].lost.load(), 1);
    EXPECT_EQ(CONN_whichlist(a), 2);
    run();
    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(CONN_whichlist(a), 0);
}

TEST_F(LinkLayer, AByteStreamDeviceGivesTheAbortText) {
    devicepair::join(a, b);
    rawdevice = &devicepair::stream;
    ASSERT_EQ(rawdevice->open(b, nopump), 1);
    inject(ackonly(0));
    abortrecorder::Scope recorder;
    // The lambda below captures nothing, so its count has to be static, and it is set to 0 again
    // for repeated runs. The 51st check gives up, which keeps the open from waiting without end.
    static std::atomic<int> checks{0};
    checks = 0;
    a->abortcheck = [](CONN*) { return ++checks > 50 ? 1 : 0; };
    EXPECT_EQ(CONN_open(a, &LL_protocol, &devicepair::stream, 128, 5), 0);
    const std::string want =
        "packet -- attempt to read without Link Layer decoding. Implement a link layer for serial!\n";
    EXPECT_EQ(abortrecorder::text.substr(0, want.size()), want);
}

}  // namespace
