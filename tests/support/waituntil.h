#pragma once
// Waits for something another thread or process does, polling, within a generous bound.
#include <chrono>
#include <thread>

template <typename Predicate>
bool wait_until(Predicate done, int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
