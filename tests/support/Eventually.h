#pragma once

#include <chrono>
#include <thread>

// Long enough for a loaded machine; a passing test never waits it out.
inline constexpr std::chrono::seconds kDeadline{30};

// Polls for something that gives no signal.
template <class Condition>
[[nodiscard]] bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
