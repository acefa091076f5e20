// A wait for what a test or its helper program needs, looked at every
// millisecond up to a generous bound.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Whether `done` holds at some moment within `bound`.
inline bool within(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
