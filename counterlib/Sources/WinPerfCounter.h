#pragma once

#include <cstdint>
#include <string>

#include "ReturnStatus.h"

struct PerfCounterItem {
  char name[256];  // UTF-8, cut at a character boundary where it is too long
  double value;
};

// Windows performance counters as records. Statuses are ReturnStatus_t values.
//
// Initialise once, read only if that succeeded, and uninitialise before destroying, also after a
// failed initialisation. There is no lock: calls must take turns, except GetUsedMemoryText. Hand
// each array back through FreePerfCounterData before the next read. A failed read gives null and a
// count of 0.
class WinPerfCounter {
 public:
  virtual int InitPerfCounterlib() = 0;
  virtual int UnInitPerfCounterlib() = 0;

  // One record for each adapter of the type ("GPU" or "NPU"), in the order of their descriptions:
  // the counter's sum over the instances that match the filter, in gigabytes for a memory object
  // and at most 100 for a percentage. It is 0 where the adapter has no such instance, and
  // not-a-number where it could not be read. Takes 100 ms per adapter.
  virtual PerfCounterItem* GetAdapterPerfCounterData(std::string object, std::string counter,
                                                     std::string instanceFilter,
                                                     std::string adapterType,
                                                     std::uint64_t* count) = 0;

  // One record for each instance that has a valid value, as a whole number; the first form reads
  // all instances. Never sleeps. Values are up to 100 ms old, and a rate covers at least 100 ms, so
  // rates give no records until that long after a path was read for the first time.
  virtual PerfCounterItem* GetPerfCounterData(std::string object, std::string counter,
                                              std::uint64_t* count) = 0;
  virtual PerfCounterItem* GetPerfCounterData(std::string object, std::string counter,
                                              std::string instance, std::uint64_t* count) = 0;

  virtual int FreePerfCounterData(void* items) = 0;

  // Used physical memory in gigabytes, cut to two decimals, as in "7.420000". A failure leaves the
  // text as it was, or makes an empty one "NA".
  virtual int GetUsedMemoryText(std::string& text) = 0;

  virtual ~WinPerfCounter() = 0;
};

inline WinPerfCounter::~WinPerfCounter() = default;

// Null without memory.
WinPerfCounter* CreatePerfCounter();
void DestroyPerfCounter(WinPerfCounter* counter);
