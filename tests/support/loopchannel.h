#pragma once
// Two machines' network sessions joined by an in-process frame link on their slot 0. What
// one side transmits waits in a queue until the test pumps the link; frames can be held
// back a number of pumps, lost, or refused, and the link can fail. Single-threaded: the
// test drives it. Attach after the machines' NETPLAY_Init, which clears the slots.
#include <cstdint>
#include <deque>
#include <vector>

#include "game/netplay/netarea.h"

class LoopChannel {
  public:
    LoopChannel(NETPLAY_MACHINE& a, NETPLAY_MACHINE& b);
    ~LoopChannel();
    LoopChannel(const LoopChannel&) = delete;
    LoopChannel& operator=(const LoopChannel&) = delete;

    // Frames sent from now on arrive `pumps` pumps later (0: at the next pump).
    void setDelay(int32_t pumps) { delay_ = pumps; }
    // The next n frames sent by side `from` (0 = a, 1 = b) vanish.
    void loseNext(int32_t from, int32_t n) { lose_[from] = n; }
    // While set, every transmit answers 0 (nothing goes out).
    void refuseSends(bool refuse) { refuse_ = refuse; }
    // The link drops: both machines' status words say lost.
    void fail();
    // One side goes away: the other side's status word says lost, and what was on its
    // way to the side that left, or is sent to it later, is gone.
    void closeSide(int32_t side);

    // Delivers every frame that is due, in order, each with its receiver as the current
    // machine; a frame the receiver leaves stays first.
    void pump();
    int32_t pending(int32_t to) const { return static_cast<int32_t>(queue_[to].size()); }
    int32_t sentBy(int32_t from) const { return sent_[from]; }

  private:
    struct Frame {
        int64_t due;
        std::vector<uint8_t> bytes;
    };
    static int send(CONN* connection, const void* data, uint32_t lengthword);
    int32_t sideOf(const CONN* connection) const;

    NETPLAY_MACHINE* machines_[2];
    std::deque<Frame> queue_[2];  // by receiving side
    int64_t clock_ = 0;
    int32_t delay_ = 0;
    int32_t lose_[2] = {0, 0};
    int32_t sent_[2] = {0, 0};
    bool refuse_ = false;
    bool closed_[2] = {false, false};
};
