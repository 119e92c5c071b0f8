// Serial ports: the rings, the line settings and the serial cable device.
#include "tolm/patch2/pc/serial.h"

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <numeric>

#include "platform/serial/serial.h"
#include "tests/tolm/patch2/pc/portfixture.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

using namespace portfixture;

// A port on a socket pair whose far end the test holds; the port's output is stuck when
// `stuck` is set (the far end's buffer is full and nobody reads it).
class Rings : public Ports {
  protected:
    // The filler goes out before the attach, so that a stuck port starts with a line that can take
    // nothing more.
    void attach(bool stuck) {
        int pair[2];
        // Blocking, as a handle from elsewhere may be: the port makes it non-blocking.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        far = pair[1];
        if (stuck) {
            const std::vector<uint8_t> filler(4096, 0);
            // MSG_DONTWAIT turns a full buffer into -1 on this blocking handle, which ends the
            // loop; a plain send would hang here.
            while (::send(pair[0], filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
            }
        }
        port = SERIAL_attach(-1, pair[0]);
        ASSERT_EQ(port, 15);
    }
    // Ports close before the far end does, so none of them sees a hang-up during teardown. The far
    // handle is still -1 if attach failed early.
    void TearDown() override {
        SERIAL_closeall();
        if (far >= 0) ::close(far);
        Ports::TearDown();
    }
    void feed(const std::vector<uint8_t>& bytes) {
        // The target is taken before the write, because the bytes may reach the ring at any moment
        // after it. It holds only while nothing reads the port.
        const int32_t want = SERIAL_waiting(port) + int32_t(bytes.size());
        ASSERT_EQ(::write(far, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ASSERT_TRUE(eventually([&] { return SERIAL_waiting(port) == want; }));
    }
    int far = -1;
    int32_t port = -1;
};

// The output ring holds 512 bytes: 250 queued leave 262. A write of 300 does not fit and stores
// nothing, while the raw write takes 262 and fills the ring.
TEST_F(Rings, AWriteGoesWholeOrNotAtAllAndARawWriteTakesWhatFits) {
    attach(true);
    const std::vector<uint8_t> data(300, 'x');
    EXPECT_EQ(SERIAL_write(port, 250, data.data()), 250);
    EXPECT_EQ(SERIAL_queued(port), 250);
    EXPECT_EQ(SERIAL_space(port), 262);
    EXPECT_EQ(SERIAL_write(port, 300, data.data()), 0);
    EXPECT_EQ(SERIAL_queued(port), 250);
    EXPECT_EQ(SERIAL_writeraw(port, 300, data.data()), 262);
    EXPECT_EQ(SERIAL_space(port), 0);
    EXPECT_EQ(SERIAL_writeraw(port, 1, data.data()), 0);
    // Nothing drains the stuck line, so the timed write can end only by its limit, and that needs
    // a running clock.
    rig->runclock();
    EXPECT_EQ(SERIAL_writetimed(port, 1, data.data(), 5), 0);
    SERIAL_purgeout(port);
    EXPECT_EQ(SERIAL_writetimed(port, 300, data.data(), 5), 300);
}

TEST_F(Rings, ReadsTakeWhatWaitsAllOfItOrWaitForTheRest) {
    attach(false);
    feed({1, 2, 3, 4});
    uint8_t buffer[10] = {};
    EXPECT_EQ(SERIAL_readfull(port, 10, buffer), 0);
    EXPECT_EQ(SERIAL_peek(port, 10, buffer), 4);
    EXPECT_EQ(SERIAL_waiting(port), 4);
    EXPECT_EQ(SERIAL_read(port, 10, buffer), 4);
    EXPECT_EQ(SERIAL_waiting(port), 0);

    feed({1, 2, 3, 4});
    std::atomic<int32_t> got{-1};
    std::thread reader([&] { got = SERIAL_readwait(port, 10, buffer); });
    // Holds whether or not the reader has started yet: ten bytes are not there until the six below
    // are written.
    EXPECT_EQ(got.load(), -1);  // four are not enough
    const std::vector<uint8_t> rest = {5, 6, 7, 8, 9, 10};
    ASSERT_EQ(::write(far, rest.data(), rest.size()), 6);
    reader.join();
    EXPECT_EQ(got.load(), 10);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    feed({7, 7, 7, 7});
    rig->runclock();
    EXPECT_EQ(SERIAL_readtimed(port, 10, buffer, 5), 4);
}

TEST_F(Rings, InputWrappingTheRingReadsInOrder) {
    attach(false);
    std::vector<uint8_t> first(400), second(300);
    // The bytes count up and wrap at 256. The second run starts at 100 so that stale bytes show:
    // at the ring's start it has 212 where the first run left 0.
    std::iota(first.begin(), first.end(), uint8_t(0));
    std::iota(second.begin(), second.end(), uint8_t(100));
    std::vector<uint8_t> buffer(512);
    feed(first);
    ASSERT_EQ(SERIAL_read(port, 400, buffer.data()), 400);
    feed(second);  // 112 bytes to the end of the ring, then from its start
    ASSERT_EQ(SERIAL_read(port, 512, buffer.data()), 300);
    buffer.resize(300);
    EXPECT_EQ(buffer, second);
}

TEST_F(Rings, PortNumbersAndAHungUpLine) {
    attach(false);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    // The refusal leaves the handle with the test, which offers the same one again.
    EXPECT_EQ(SERIAL_attach(15, pair[0]), -1);  // taken
    EXPECT_EQ(SERIAL_attach(-1, pair[0]), 14);  // the next from the top
    for (int32_t n : {-1, 13, 16}) EXPECT_EQ(SERIAL_isopen(n), 0) << n;
    EXPECT_EQ(SERIAL_carrier(14), 1);  // no modem control: carrier present
    ::close(pair[1]);
    EXPECT_TRUE(eventually([&] { return SERIAL_carrier(14) == 0; }));
    SERIAL_close(14);
    EXPECT_EQ(SERIAL_isopen(14), 0);
    EXPECT_EQ(SERIAL_isopen(15), 1);
}

TEST_F(Ports, AnUnnamedPortDoesNotOpen) {
    EXPECT_EQ(SERIAL_open(3), 0);
    EXPECT_EQ(SERIAL_isopen(3), 0);
}

TEST_F(Ports, SpeedsAndFramingReachTheLine) {
    rig->line(2);
    ASSERT_EQ(SERIAL_open(2), 1);
    EXPECT_EQ(SERIAL_open(2), 1);  // already open
    const int handle = SERIAL_handle(2);
    struct Case {
        int32_t speed, parity, stopbits, databits5, rate;
        tcflag_t set, clear;
    };
    // A speed is a code or a plain rate: 9 gives 9600 and 0 gives 300, while 38400 stands for
    // itself. Data bits count from 5, so 3 means eight. The cases share one open port, so the
    // third also shows that the odd parity and second stop bit of the one before are cleared.
    for (const Case& c : {
             // A pseudo-terminal keeps no parity enable bit, but the odd-parity bit shows.
             Case{9, 0, 0, 3, 9600, CS8, PARODD | CSTOPB},
             Case{0, 1, 1, 2, 300, PARODD | CSTOPB | CS7, 0},
             Case{15, 3, 0, 3, 230400, CS8, PARODD | CSTOPB},
             Case{38400, 2, 0, 3, 38400, CS8, PARODD},
             Case{250000, 0, 0, 3, 250000, CS8, PARODD},
         }) {
        SERIAL_setstate(2, c.speed, c.parity, c.stopbits, c.databits5);
        EXPECT_EQ(serialport::bitrate(c.speed), c.rate);
        EXPECT_EQ(serialport::currentrate(handle), c.rate) << c.speed;
        termios t;
        ASSERT_EQ(::tcgetattr(handle, &t), 0);
        EXPECT_EQ(t.c_cflag & c.set, c.set) << c.speed;
        EXPECT_EQ(t.c_cflag & c.clear, 0u) << c.speed;
        // Bytes have to pass untouched: no line editing, no echo to the sender, and no flow
        // control that would swallow 0x11 and 0x13.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK), 0u);
    }
    SERIAL_setdtr(2);
    SERIAL_clrdtr(2);
    EXPECT_EQ(SERIAL_carrier(2), 1);  // a pseudo-terminal has no modem lines
}

class Cable : public Ports {
  protected:
    // The clock runs before the opens because their abort check counts ticks. Both ends open
    // together, since each handshake needs an answer from the other.
    void opencable(int noise) {
        rig->cable(0, 1, noise, 5);
        area(0).port = 0;
        area(1).port = 1;
        for (int i = 0; i < 2; ++i) area(i).databits = 3;
        rig->runclock();
        const auto [ra, rb] = openboth(CONN_openserial);
        ASSERT_EQ(ra, 1);
        ASSERT_EQ(rb, 1);
    }
};

TEST_F(Cable, TwoPortsCarryPayloadsInOrderThroughNoiseAndCloseCleanly) {
    opencable(2);
    CONN& a = owners[0].conn;
    EXPECT_EQ(a.protocol, &PKT_reliable);
    EXPECT_EQ(a.linkkind, CONN_LINKSERIAL);
    EXPECT_EQ(a.ackdelay, 100 / 16);
    EXPECT_EQ(a.retransmit, 100 / 10);
    const Bytes big(128, 'b');
    EXPECT_EQ(CONN_transmit(&a, big.data(), 129), 0);  // the payload maximum is 128
    EXPECT_TRUE(carry(80));
    // Shows that the noise did flip something; without that, the ordered delivery above would say
    // nothing about repair.
    EXPECT_GT(rig->flipped(), 0);
    EXPECT_EQ(CONN_close(&owners[0].conn), 1);
    EXPECT_TRUE(eventually([&] { return owners[1].lost.load() == 1; }));
    EXPECT_EQ(CONN_close(&owners[1].conn), 1);
    EXPECT_EQ(SERIAL_isopen(0), 0);
    EXPECT_EQ(SERIAL_isopen(1), 0);
}

TEST_F(Cable, TheSizeQueryOpensNothing) {
    // A null connection asks for the size only. A last argument of 0 selects the unreliable
    // protocol, so that size equals CONN_open's for it.
    const int32_t size = CONN_openserial(nullptr, 128, 7);
    EXPECT_GT(size, 0);
    EXPECT_EQ(SERIAL_isopen(0), 0);
    EXPECT_EQ(CONN_openserial(nullptr, 128, 0), CONN_open(nullptr, &PKT_unreliable, &SERIAL_device, 128, 0));
}

// The open first tries modem commands on the line. The rig's modem answers them, so the open gives
// up, closes the port and leaves the connection on no list.
TEST_F(Ports, APortWithAModemIsRefusedByTheCableOpen) {
    rig->modem(0);
    area(0).port = 0;
    rig->runclock();
    EXPECT_EQ(CONN_openserial(&owners[0].conn, 128, 7), 0);
    EXPECT_EQ(SERIAL_isopen(0), 0);
    EXPECT_EQ(rig->commands(0), (std::vector<std::string>{"ATE1", "AT"}));
    EXPECT_EQ(CONN_whichlist(&owners[0].conn), 0);
}

}  // namespace
