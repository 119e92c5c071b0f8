#pragma once
// The owner of one connection in tests: its receive and lost callbacks record what
// came (taking payloads, or refusing as many offers as it is told to) and how often the
// connection was lost. Tests derive from it to keep more per owner.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "tolm/patch2/cmn/conn.h"

namespace connowner {

using Bytes = std::vector<uint8_t>;

struct Owner {
    CONN conn{};
    std::mutex lock;
    std::vector<Bytes> got;
    std::atomic<int> lost{0};
    std::atomic<int> refusals{0};  // offers still to refuse

    // A fresh record whose callbacks report here; what was seen is forgotten.
    void reset();
    size_t count();
    Bytes at(size_t n);  // empty when there is none
    Bytes last();
};

// The owner whose record this is (owners are known from their first reset).
Owner* ownerof(CONN* c);
int onreceive(CONN* c, const void* data, int32_t length);
void onlost(CONN* c);

}  // namespace connowner
