// The reliable and unreliable packet protocols.
#include <algorithm>

#include "tests/support/linkfixture.h"
#include "tolm/patch2/cmn/pktframe.h"
#include "tolm/pc/cpu.h"

namespace {

using namespace linkfixture;

// A frame with its CRC (big-endian, over the frame with its own bytes zero) at `crcat`.
Bytes sealed(Bytes frame, size_t crcat) {
    // The checksum is taken with its own two bytes at zero, so they are cleared first. The frame
    // is passed by value and the caller's copy stays as it was.
    frame[crcat] = frame[crcat + 1] = 0;
    const uint32_t crc = CRC_calc16(frame.data(), frame.size());
    frame[crcat] = uint8_t(crc >> 8);
    frame[crcat + 1] = uint8_t(crc);
    return frame;
}

// Six header bytes: marker, payload length, sequence, acknowledgement and the two CRC bytes at
// offset 4.
Bytes reliable(uint8_t sequence, uint8_t ack, const Bytes& payload = {}) {
    Bytes f = {0xFE, uint8_t(payload.size()), sequence, ack, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    return sealed(f, 4);
}

// There is no sequence or acknowledgement here, so the header has four bytes and the CRC sits at
// offset 2.
Bytes unreliable(const Bytes& payload) {
    Bytes f = {0xFE, uint8_t(payload.size()), 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    return sealed(f, 2);
}

// Both lie outside the sequence numbers, which run from 0 to 127. NOACK in the acknowledgement
// byte confirms nothing, and KEEPALIVE in the sequence byte marks a frame without a packet number.
constexpr uint8_t NOACK = 0x80, KEEPALIVE = 0xFB;

class Reliable : public Link {
  protected:
    // The 7 passed here goes with a retransmission interval of 6 polls, on which the countdown
    // tests below rely.
    void openraw(const CONN_DEVICE* device = &devicepair::datagram) {
        Link::openraw(&PKT_reliable, device, reliable(KEEPALIVE, NOACK), 128, 7);
    }
    // The data frames a wrote since the last look, by sequence byte.
    std::vector<uint8_t> datasent() {
        // A data frame is longer than the six header bytes and has a length above zero;
        // keep-alives and resend requests fail that test. Draining removes them as well, so a
        // second call sees only newer frames.
        std::vector<uint8_t> out;
        for (const Bytes& f : drain())
            if (f.size() > 6 && f[1] > 0) out.push_back(f[2]);
        return out;
    }
};

class Unreliable : public Link {
  protected:
    void openraw() { Link::openraw(&PKT_unreliable, &devicepair::datagram, unreliable({}), 128, 0); }
};

// Sequences start at 1, and 0 in the acknowledgement byte means that nothing has been received
// yet.
TEST_F(Reliable, FramesCarrySequenceAcknowledgementAndCrc) {
    openraw();
    ASSERT_EQ(CONN_transmit(a, "hi", 2), 1);
    EXPECT_EQ(drain(), (std::vector<Bytes>{{0xFE, 0x02, 0x01, 0x00, 0xCF, 0x87, 0x68, 0x69}}));

    for (uint8_t s = 1; s <= 5; ++s) inject(reliable(s, NOACK, {s}));
    std::vector<Bytes> frames;
    // With no data going out to carry the acknowledgement, a must send a frame of its own, though
    // not necessarily at once. The loop stops at the first poll that writes something and gives up
    // after 20.
    for (int i = 0; i < 20 && frames.empty(); ++i) {
        poll(a);
        frames = drain();
    }
    EXPECT_EQ(gotcount(0), 5u);
    EXPECT_EQ(frames, (std::vector<Bytes>{{0xFE, 0x00, 0xFB, 0x05, 0xE5, 0xC7}}));

    run();
    EXPECT_EQ(CONN_close(a), 1);
    // Looks at the last frame alone, because the unacknowledged "hi" may have been sent again
    // before it. The close has 0xFF in the sequence byte and still acknowledges packet 5.
    EXPECT_EQ(drain().back(), reliable(0xFF, 0x05));
}

TEST_F(Unreliable, KeepAliveAndCloseFrames) {
    openraw();
    poll(a);
    EXPECT_EQ(drain(), (std::vector<Bytes>{{0xFE, 0x00, 0x01, 0x74}}));
    ASSERT_EQ(CONN_transmit(a, "ok", 2), 1);
    EXPECT_EQ(drain(), (std::vector<Bytes>{unreliable({'o', 'k'})}));
    run();
    EXPECT_EQ(CONN_close(a), 1);
    // A length byte of 0xFF marks the close; no payload follows the four bytes.
    EXPECT_EQ(drain().back(), (Bytes{0xFE, 0xFF, 0x31, 0x44}));
}

// Unlike the reliable protocol, this one does not offer a refused payload again: '1' is lost and
// '2' is the first to arrive.
TEST_F(Unreliable, ThePeersCloseDropsTheLinkAndPayloadsArriveOnce) {
    openraw();
    owners[0].refusals = 1;
    inject(unreliable({'1'}));
    poll(a);
    inject(unreliable({'2'}));
    inject(unreliable({}));  // a keep-alive carries nothing up
    poll(a, 2);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'2'}}));  // a refused payload is gone
    inject({0xFE, 0xFF, 0x31, 0x45});                // a close with a bad CRC is noise
    poll(a);
    EXPECT_EQ(owners[0].lost.load(), 0);
    inject({0xFE, 0xFF, 0x31, 0x44});
    poll(a);
    EXPECT_EQ(owners[0].lost.load(), 1);
    EXPECT_EQ(CONN_whichlist(a), 2);
}

// 63 packets may be unacknowledged at once, one less than half of the 128 sequence numbers. The
// next transmit returns 0 until an acknowledgement makes room.
TEST_F(Reliable, TheWindowHoldsSixtyThreeAndADuplicateStillAcknowledges) {
    openraw();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(CONN_transmit(a, "w", 1), 1) << i;
    EXPECT_EQ(CONN_transmit(a, "w", 1), 0);
    EXPECT_EQ(CONN_cansend(a), 0);

    // This packet is delivered, but with NOACK it confirms nothing, so the window stays full.
    inject(reliable(1, NOACK, {'d'}));
    poll(a);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'d'}}));
    EXPECT_EQ(CONN_transmit(a, "w", 1), 0);
    // The same packet again is not delivered twice, but its acknowledgement counts.
    inject(reliable(1, 63, {'d'}));
    poll(a);
    EXPECT_EQ(gotcount(0), 1u);
    EXPECT_EQ(CONN_transmit(a, "w", 1), 1);
    // The acknowledgement of 63 covers the packets before it too. Had it freed a single place, the
    // transmit above would have filled the window again.
    EXPECT_EQ(CONN_cansend(a), 1);
}

// A frame with length 0 and an ordinary sequence number asks for that packet again. It is granted
// when the countdown is below half the interval plus one, here 6 / 2 + 1 = 4.
TEST_F(Reliable, AResendRequestWithMoreThanHalfTheIntervalLeftChangesNothing) {
    openraw();
    ASSERT_EQ(a->retransmit, 6);
    ASSERT_EQ(CONN_transmit(a, "x", 1), 1);
    drain();
    inject(reliable(1, NOACK));  // asks for 1 while its countdown is 6
    poll(a);
    EXPECT_TRUE(datasent().empty());
    poll(a, 2);  // countdown 3, below half the interval + 1
    EXPECT_TRUE(datasent().empty());
    // Three polls have brought the countdown from 6 to 3, so the same request is now granted at
    // the next poll, before the interval would have run out by itself.
    inject(reliable(1, NOACK));
    poll(a);
    EXPECT_EQ(datasent(), (std::vector<uint8_t>{1}));
}

// Five polls stay silent and the sixth sends packet 1 again. After its acknowledgement, 20 polls,
// more than three intervals, bring no further copy.
TEST_F(Reliable, UnacknowledgedPacketsGoAgainAfterTheInterval) {
    openraw();
    ASSERT_EQ(CONN_transmit(a, "x", 1), 1);
    drain();
    poll(a, 5);
    EXPECT_TRUE(datasent().empty());
    poll(a);
    EXPECT_EQ(datasent(), (std::vector<uint8_t>{1}));
    inject(reliable(KEEPALIVE, 1));
    poll(a, 20);
    EXPECT_TRUE(datasent().empty());
}

// Packet 2 must not overtake the refused packet 1, so the first poll delivers neither and the
// second delivers both in order.
TEST_F(Reliable, ARefusedPayloadIsOfferedAgainFirst) {
    openraw();
    owners[0].refusals = 1;
    inject(reliable(1, NOACK, {'1'}));
    inject(reliable(2, NOACK, {'2'}));
    poll(a);
    EXPECT_EQ(gotcount(0), 0u);
    poll(a);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'1'}, {'2'}}));
}

TEST_F(Reliable, ALengthByteOfTheMarkerSkipsOneByte) {
    openraw(&devicepair::stream);
    Bytes stream = {0xFE};  // its length byte is the next frame's marker
    // Skipping two bytes after the lone marker would swallow this frame's own marker, and the
    // packet would be lost.
    const Bytes first = reliable(1, NOACK, {'h', 'i'});
    stream.insert(stream.end(), first.begin(), first.end());
    const Bytes noise = {0x11, 0xFE, 0xF0, 0x22};  // a length above the maximum skips two
    stream.insert(stream.end(), noise.begin(), noise.end());
    const Bytes second = reliable(2, NOACK, {'!'});
    stream.insert(stream.end(), second.begin(), second.end());
    inject(stream);
    poll(a);
    EXPECT_EQ(got(0), (std::vector<Bytes>{{'h', 'i'}, {'!'}}));
    // The skipped bytes ask the peer for the first packet still missing.
    Bytes out;
    for (const Bytes& part : drain()) out.insert(out.end(), part.begin(), part.end());
    // An empty frame with sequence 3 and acknowledgement 2: packets 1 and 2 are in, and 3 is
    // wanted. It is searched for in the joined output because a stream need not keep frame
    // boundaries.
    const Bytes request = reliable(3, 2);
    EXPECT_NE(std::search(out.begin(), out.end(), request.begin(), request.end()), out.end());
}

// After the first part nothing may be delivered, and the first part must still be there when the
// rest comes. The sequence number as the last payload byte tells the three packets apart.
TEST_F(Reliable, AFrameSplitAcrossReadsIsKept) {
    openraw(&devicepair::stream);
    uint8_t sequence = 1;
    for (long cut : {1L, 3L, 8L}) {  // in the header, at the CRC, in the payload
        const Bytes f = reliable(sequence, NOACK, {'s', 'p', 'l', 'i', 't', sequence});
        inject(Bytes(f.begin(), f.begin() + cut));
        poll(a);
        EXPECT_EQ(gotcount(0), size_t(sequence - 1)) << cut;
        inject(Bytes(f.begin() + cut, f.end()));
        poll(a);
        ASSERT_EQ(gotcount(0), size_t(sequence)) << cut;
        EXPECT_EQ(got(0).back(), (Bytes{'s', 'p', 'l', 'i', 't', sequence}));
        ++sequence;
    }
}

// CONN_UNSEQUENCED is a bit in the length argument, so the limit has to hold for the length
// without it. A refused payload writes no frame.
TEST_F(Reliable, APayloadAboveTheMaximumIsRefused) {
    openraw();
    const Bytes big(174, 'b');  // the device raised 128 to 173
    EXPECT_EQ(CONN_transmit(a, big.data(), 174), 0);
    EXPECT_EQ(CONN_transmit(a, big.data(), 174 | CONN_UNSEQUENCED), 0);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(CONN_transmit(a, big.data(), 173), 1);
    EXPECT_EQ(CONN_transmit(a, big.data(), 173 | CONN_UNSEQUENCED), 1);
    const std::vector<Bytes> frames = drain();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1][2], 0xFC);  // unsequenced
}

TEST_F(Unreliable, APayloadAboveTheMaximumIsRefused) {
    openraw();
    const Bytes big(174, 'b');
    EXPECT_EQ(CONN_transmit(a, big.data(), 174), 0);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(CONN_transmit(a, big.data(), 173), 1);
}

// 300 packets take the sequence past 127 twice, so an error at the step back to 0 would show as a
// lost, repeated or misplaced packet.
TEST_F(Reliable, OneHundredTwentySevenIsFollowedByZero) {
    openboth(&PKT_reliable, &devicepair::datagram, {}, 128, 7);
    hold();
    constexpr uint32_t total = 300;
    uint32_t sent = 0;
    // The guard ends the loop if delivery stalls; the size check below then fails instead of the
    // test hanging.
    for (int guard = 0; gotcount(1) < total && guard < 100000; ++guard) {
        if (sent < total) {
            const Bytes p = numbered(sent, 3);
            // The number moves on when the packet has been taken. With a full window the same one
            // is offered in the next round.
            if (CONN_transmit(a, p.data(), uint32_t(p.size()))) ++sent;
        }
        poll(b);
        poll(a);
    }
    const std::vector<Bytes> all = got(1);
    ASSERT_EQ(all.size(), size_t(total));
    for (uint32_t i = 0; i < total; ++i) ASSERT_EQ(all[i], numbered(i, 3)) << i;
}

struct Faulty {
    // Becomes the last part of the test's name, where GoogleTest allows letters, digits and
    // underscores.
    const char* name;
    const CONN_DEVICE* device;
    devicepair::Faults faults;
};

class ReliableFaulty : public Link, public testing::WithParamInterface<Faulty> {};

// Both directions carry data at the same time, 300 packets one way and 100 the other. Each round
// offers at most one packet per side until both counts are reached.
TEST_P(ReliableFaulty, DeliversEverythingOnceAndInOrderAndClosesCleanly) {
    openboth(&PKT_reliable, GetParam().device, GetParam().faults, 128, 7);
    constexpr uint32_t total = 300;
    uint32_t sentab = 0, sentba = 0;
    ASSERT_TRUE(eventually([&] {
        if (sentab < total) {
            const Bytes p = numbered(sentab, 60);
            if (CONN_transmit(a, p.data(), uint32_t(p.size()))) ++sentab;
        }
        if (sentba < total / 3) {
            const Bytes p = numbered(sentba, 5);
            if (CONN_transmit(b, p.data(), uint32_t(p.size()))) ++sentba;
        }
        return gotcount(1) == total && gotcount(0) == total / 3;
    }));
    const std::vector<Bytes> atb = got(1), bta = got(0);
    for (uint32_t i = 0; i < total; ++i) ASSERT_EQ(atb[i], numbered(i, 60)) << i;
    for (uint32_t i = 0; i < total / 3; ++i) ASSERT_EQ(bta[i], numbered(i, 5)) << i;
    EXPECT_EQ(CONN_close(a), 1);
    // Closing one's own end is not reported as a lost link, and the protocol's state is gone
    // afterwards.
    EXPECT_EQ(owners[0].lost.load(), 0);
    EXPECT_EQ(a->state, nullptr);
}

// Noise tries the search for frame starts in a stream; loss, duplicates and reordering try the
// resending and the sequence check.
INSTANTIATE_TEST_SUITE_P(
    Links, ReliableFaulty,
    testing::Values(Faulty{"noisy_stream", &devicepair::stream, {.seed = 3, .noise = 100}},
                    Faulty{"lossy_datagrams",
                           &devicepair::datagram,
                           {.seed = 5, .lose = 150, .duplicate = 100, .reorder = 150}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lost packets are not sent again, so no full count can be waited for. The transfer is over when
// everything has been sent and nothing is pending at b.
TEST_F(Unreliable, OverANoisyStreamWhatArrivesIsIntactAndInOrder) {
    openboth(&PKT_unreliable, &devicepair::stream, {.seed = 9, .noise = 100}, 128, 0);
    constexpr uint32_t total = 300;
    uint32_t sent = 0;
    ASSERT_TRUE(eventually([&] {
        if (sent < total) {
            const Bytes p = numbered(sent, 50);
            if (CONN_transmit(a, p.data(), uint32_t(p.size()))) ++sent;
        }
        return sent == total && devicepair::pending(b) == 0;
    }));
    hold();
    const std::vector<Bytes> all = got(1);
    EXPECT_GT(all.size(), total / 2);
    EXPECT_LT(all.size(), total);  // the noise cost some
    uint32_t last = 0;
    // Each payload begins with its number in big-endian order. Rebuilding the payload from that
    // number proves it intact, and strictly rising numbers rule out duplicates and changes of
    // order. The first has no predecessor to compare with and may be number 0.
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_GE(all[i].size(), 4u);
        const uint32_t n =
            uint32_t(all[i][0]) << 24 | uint32_t(all[i][1]) << 16 | uint32_t(all[i][2]) << 8 | all[i][3];
        ASSERT_EQ(all[i], numbered(n, 50)) << i;
        if (i) {
            ASSERT_GT(n, last) << i;
        }
        last = n;
    }
}

// 0x100 has a low byte of 0 and so gives the unreliable protocol, although the whole value is not
// zero.
TEST(PacketProtocols, TheLastArgumentsLowByteChoosesTheProtocol) {
    EXPECT_EQ(PKT_choose(0), &PKT_unreliable);
    EXPECT_EQ(PKT_choose(0x100), &PKT_unreliable);
    EXPECT_EQ(PKT_choose(7), &PKT_reliable);
    EXPECT_EQ(PKT_reliable.kind, 0);
    EXPECT_EQ(PKT_unreliable.kind, 5);
}

}  // namespace
