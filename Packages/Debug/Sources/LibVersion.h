#pragma once

#include <atomic>

#include "ReturnStatus.h"

// Four decimal texts, padded with zeros.
struct LibVersion_t {
  char major[3];
  char minor[3];
  char build[5];
  char revision[5];
};
static_assert(sizeof(LibVersion_t) == 16);

// A package's version record, which reads as zeros until the package is first initialised.
class PackageVersion {
 public:
  void Write() { written = true; }

  ReturnStatus_t CopyTo(LibVersion_t* version) const {
    if (!version) return RET_NULL_POINTER;
    *version = written ? LibVersion_t{"04", "02", "00", "1037"} : LibVersion_t{};
    return RET_SUCCESS;
  }

 private:
  std::atomic<bool> written = false;
};
