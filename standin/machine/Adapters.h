#pragma once

#include "CounterService.h"

namespace standin {

inline constexpr double kGibibyte = 1024.0 * 1024 * 1024;

// An adapter with its made-up, steady load. Each vector has one entry per process.
struct Adapter {
  std::wstring description;
  LUID luid;
  bool computeOnly = false;
  std::map<std::wstring, std::vector<double>> percentByEngineType = {};
  double sharedBytes = 0;
  std::vector<double> dedicatedBytes = {};
  std::vector<double> committedBytes = {};
};

// The display kernel's adapters, and their counters.
class Adapters {
 public:
  Adapters(HMODULE module, Faults& plannedFaults, CounterService& counters);
  ~Adapters();

  std::size_t OpenHandles() const { return handles.size(); }

  // An integrated and a discrete GPU, an NPU and a GPU of another maker, until a test changes them.
  std::vector<Adapter> list;

 private:
  static LONG WINAPI Enumerate(void* request);
  LONG QueryInfo(const void* request);
  void DefineCounters(CounterService& counters);

  static inline Adapters* attached = nullptr;

  Faults& faults;
  std::map<std::uint32_t, std::wstring> handles;  // with the description behind each
  std::uint32_t nextHandle = 0x40000000;
  ImportRedirects redirects;
};

}  // namespace standin
