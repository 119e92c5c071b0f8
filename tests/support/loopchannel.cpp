#include "tests/support/loopchannel.h"

LoopChannel::LoopChannel(NetplayArea& a, NetplayArea& b) : areas_{&a, &b}, ends_{{this, 0}, {this, 1}}
{
    for (int32_t side = 0; side < 2; ++side) {
        areas_[side]->transmit = transmit;
        areas_[side]->transmitContext = &ends_[side];
    }
}

LoopChannel::~LoopChannel()
{
    for (NetplayArea* area : areas_) {
        area->transmit = nullptr;
        area->transmitContext = nullptr;
    }
}

int32_t LoopChannel::transmit(void* context, const uint8_t* frame, int32_t length)
{
    const End& end = *static_cast<End*>(context);
    LoopChannel& c = *end.channel;
    if (c.refuse_ || length <= 0) return 0;
    ++c.sent_[end.side];
    if (c.lose_[end.side] > 0) {
        --c.lose_[end.side];
        return length;
    }
    c.queue_[1 - end.side].push_back({c.clock_ + c.delay_, std::vector<uint8_t>(frame, frame + length)});
    return length;
}

void LoopChannel::fail()
{
    for (NetplayArea* area : areas_) area->status.store(1);
}

void LoopChannel::pump()
{
    for (int32_t to = 0; to < 2; ++to) {
        std::deque<Frame>& q = queue_[to];
        while (!q.empty() && q.front().due <= clock_) {
            const std::vector<uint8_t>& bytes = q.front().bytes;
            if (NETPLAY_OnFrameReceived(areas_[to], bytes.data(), static_cast<int32_t>(bytes.size())) == 0) break;
            q.pop_front();
        }
    }
    ++clock_;
}
