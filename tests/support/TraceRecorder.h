#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DebugTrace.h"

// Collects the messages that go through a trace handle.
struct TraceRecorder {
  static void Record(std::uint32_t, const char* message, std::uint32_t) {
    messages.push_back(message);
  }

  // A handle of no package, whose lines are only recorded.
  static DebugHandle_t* Handle() {
    static DebugHandle_t handle{};
    SetDebugHandleDefaults(&handle);
    handle.callback = Record;
    return &handle;
  }

  // The messages since the last call.
  static std::vector<std::string> Take() { return std::exchange(messages, {}); }

  static inline std::vector<std::string> messages;
};
