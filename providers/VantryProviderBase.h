#pragma once

#include <atomic>

#include "ProviderDelegate.h"
#include "WinPerfCounter.h"

namespace Yzo {

struct CounterInfo {
  std::string instance;  // for an adapter counter, the filter on the adapter's instances
  std::string object;
  std::string counter;
};

// "System", "GPU" or "NPU".
using CounterCategory = std::string;

// The base of the four providers, which share one counter-library object: the first instance
// creates it and the last one destroys it. A library that cannot be initialised does not fail the
// constructor; it shows when a provider samples.
//
// A provider class's own mutex is taken before ProviderBaseMutex, never after it.
class VantryProviderBase : public ProviderDelegate {
 public:
  ~VantryProviderBase() override;

  // There are no commands. Hosts can rely on each failing, since the empty text is no result.
  std::string ExecuteCommand(const std::string& path, const std::string& command) override;

  // Writes one counter into the document, and returns false where the library gave no result.
  //   "System":  key = a number, or an array of {"Instance", "Value"} for several records and
  //              wherever the member is an array already.
  //   "GPU":     "IGFX" or "DGFX", as the filter says, = an array of {"Name", key}.
  //   "NPU":     "NPU" = the same.
  // Hosts can rely on an adapter's element having the adapter's position in the library's list.
  // An element that gets another name loses the figures that it had.
  virtual bool ReadCounter(CounterCategory category, const CounterInfo& info, Json& document,
                           const std::string& key, std::string adapterFilter);

  // "System" writes each record under its instance name, or under the key where that is empty.
  // "GPU", "VPU" and "NPU" write the first adapter into element 0 of the member of that name.
  virtual bool ReadCounterByInstance(CounterCategory category, const CounterInfo& info,
                                     Json& document, std::string& key);

 protected:
  VantryProviderBase(IFramework* host, const SchemaTexts& providerSchemas,
                     const std::string& config);

  // Used physical memory in gigabytes. Takes no lock: the instance must be counted as a user.
  bool GetMemoryInUse(std::string& text);

  // The copy of the data document that a sample starts from. Every array keeps its elements, so
  // that paths stay valid, but with null members, so that no old figure passes for a new one.
  Json BeginSample() const;

  static bool IsSerialisable(const Json& document);

  static constexpr char kNoLibraryMessage[] = "\n VantryProvider Initialise has failed...\n";

  // Changed under ProviderBaseMutex; atomic because samples read them without it. Hosts can rely on
  // PerfCounterInitFailed lasting for the process.
  static inline std::atomic<std::int64_t> SharedPerfCounterRefCount = 0;
  static inline std::atomic<bool> PerfCounterInitFailed = false;

 private:
  static void ReleaseSharedCounter();

  // Held for the whole of every library read.
  static inline std::mutex ProviderBaseMutex;
  // Owned, but not by a smart pointer: taking the library down calls the service manager, which
  // must not happen while a process ends with providers unreleased.
  static inline WinPerfCounter* SharedPerfCounter = nullptr;
};

}  // namespace Yzo
