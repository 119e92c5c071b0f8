/*
 * Links two machines by installing a protocol whose transmit function queues frames for the
 * opposite side. pump() hands the due frames to each receiver's callback and then advances clock_,
 * the link's only measure of time. Everything runs on the caller's thread without locks.
 */
#include "tests/support/loopchannel.h"

namespace {

int noopen(CONN*, const CONN_DEVICE*, int32_t, int32_t) { return 0; }
int noclose(CONN*) { return 1; }

}  // namespace

LoopChannel::LoopChannel(NETPLAY_MACHINE& a, NETPLAY_MACHINE& b) : machines_{&a, &b} {
    static const CONN_PROTOCOL protocol = {0, noopen, send, nullptr, nullptr, noclose};
    for (NETPLAY_MACHINE* m : machines_) {
        CONN& c = m->slots[0].conn;
        c.protocol = &protocol;
        // send() is a static callback, so it finds its channel again through this word; the object
        // must stay at this address while attached.
        c.deviceword[0] = reinterpret_cast<uintptr_t>(this);
        c.countdown.store(1);
        NETPLAY_InstallCallbacks(&m->slots[0]);
        m->area.linkkind.store(NETPLAY_LINKSERIAL);
    }
}

LoopChannel::~LoopChannel() {
    for (NETPLAY_MACHINE* m : machines_) {
        CONN& c = m->slots[0].conn;
        c.protocol = nullptr;
        c.deviceword[0] = 0;
        c.countdown.store(0);
        m->area.linkkind.store(NETPLAY_LINKNONE);
    }
}

int32_t LoopChannel::sideOf(const CONN* connection) const {
    return connection == &machines_[0]->slots[0].conn ? 0 : 1;
}

int LoopChannel::send(CONN* connection, const void* data, uint32_t lengthword) {
    LoopChannel& c = *reinterpret_cast<LoopChannel*>(connection->deviceword[0]);
    const int32_t side = c.sideOf(connection);
    const auto length = static_cast<int32_t>(lengthword & CONN_LENGTHMASK);
    if (c.refuse_ || length <= 0 || c.closed_[side]) return 0;
    // Sending to a departed side still reports success, but counts neither as sent nor as lost.
    if (c.closed_[1 - side]) return length;
    // Counted before the loss check, so sentBy() includes lost frames.
    ++c.sent_[side];
    if (c.lose_[side] > 0) {
        --c.lose_[side];
        return length;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // With clock_ 5 and delay_ 2 the frame is due at 7, the third pump from now.
    c.queue_[1 - side].push_back({c.clock_ + c.delay_, std::vector<uint8_t>(bytes, bytes + length)});
    return length;
}

void LoopChannel::fail() {
    for (NETPLAY_MACHINE* m : machines_) m->area.status.store(1);
}

void LoopChannel::closeSide(int32_t side) {
    closed_[side] = true;
    queue_[side].clear();
    machines_[1 - side]->area.status.store(1);
}

void LoopChannel::pump() {
    // Receivers run as the current machine, so the caller's choice is put back afterwards.
    NETPLAY_MACHINE* const was = NETPLAY_CurrentMachine();
    for (int32_t to = 0; to < 2; ++to) {
        NETPLAY_SetCurrentMachine(machines_[to]);
        CONN& c = machines_[to]->slots[0].conn;
        std::deque<Frame>& q = queue_[to];
        // A front frame not yet due holds back those behind it, which keeps the order even after
        // the delay is shortened.
        while (!q.empty() && q.front().due <= clock_) {
            const std::vector<uint8_t>& bytes = q.front().bytes;
            if (c.receive(&c, bytes.data(), static_cast<int32_t>(bytes.size())) == 0) break;
            q.pop_front();
        }
    }
    NETPLAY_SetCurrentMachine(was);
    ++clock_;
}
