#pragma once

#include <cstdint>

// Test for RET_SUCCESS: a few operations hand on a system error code or a failed call's 0.
enum ReturnStatus_t : std::int32_t {
  RET_SUCCESS = 1,
  RET_INVALID_PARAM = 2,  // also: not found, not registered, locked
  RET_NO_MEMORY = 3,      // also: a text does not fit its buffer
  RET_NULL_POINTER = 4,
  RET_FAILURE = 5,
  RET_NOT_SUPPORTED = 6,
};
