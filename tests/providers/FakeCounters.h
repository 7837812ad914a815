// The counter library that the providers' tests link in place of the real one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ReturnStatus.h"

// Deliberately without a lock, so that the thread sanitizer sees calls that do not take turns.
struct FakeCounters {
  using Records = std::vector<std::pair<std::string, double>>;

  // By "object/counter/instance", with "GPU " or "NPU " in front for adapter reads. Any other read
  // fails.
  std::map<std::string, Records> results;
  std::optional<std::string> usedMemory = "7.420000";
  bool creationFails = false;
  int initStatus = RET_SUCCESS;

  std::string lifeCycle;  // a letter per call: Create, Init, Uninit, Destroy
  int arraysHandedOut = 0;
};

inline FakeCounters fakeCounters;
