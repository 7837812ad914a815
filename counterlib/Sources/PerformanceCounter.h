#pragma once

#include <windows.h>

#include <pdh.h>
#include <pdhmsg.h>

#include <chrono>
#include <map>

#include "DebugTrace.h"
#include "OsWindows.h"
#include "WinPerfCounter.h"

class PerformanceCounter : public WinPerfCounter {
 public:
  int InitPerfCounterlib() override;
  int UnInitPerfCounterlib() override;
  PerfCounterItem* GetAdapterPerfCounterData(std::string object, std::string counter,
                                             std::string instanceFilter, std::string adapterType,
                                             std::uint64_t* count) override;
  PerfCounterItem* GetPerfCounterData(std::string object, std::string counter,
                                      std::uint64_t* count) override;
  PerfCounterItem* GetPerfCounterData(std::string object, std::string counter, std::string instance,
                                      std::uint64_t* count) override;
  int FreePerfCounterData(void* items) override;
  int GetUsedMemoryText(std::string& text) override;

 private:
  using QueryHandle = UniqueHandle<PDH_HQUERY, PdhCloseQuery>;
  using FormattedItem = PDH_FMT_COUNTERVALUE_ITEM_W;
  using AdapterMap = std::map<std::string, std::string>;  // description to LUID text

  // Processor times advance in ticks of about 16 ms, so a shorter window gives no usable rate.
  static constexpr std::chrono::milliseconds kRateWindow{100};

  struct CachedCounter {
    PDH_HCOUNTER handle;
    std::uint64_t firstCollection;  // the number of the first collection that includes it
    bool needsWindow;               // unless it had a valid value after that collection
  };

  struct FormattedArray {
    const FormattedItem* begin() const { return items.get(); }
    const FormattedItem* end() const { return items.get() + count; }

    OsPtr<FormattedItem> items;
    DWORD count = 0;  // of the items with a valid value, which are all that it holds
    DWORD invalidCount = 0;
  };

  struct AdapterCounterQuery {
    std::string adapterType;
    std::string object;
    std::string counter;
    std::string instanceFilter;
  };

  // WinPerfCounterLib.cpp
  ReturnStatus_t ProcessPerfCounter(const std::string& object, const std::string& counter,
                                    std::uint64_t* count);
  ReturnStatus_t ProcessPerfCounter(const std::string& object, const std::string& counter,
                                    const std::string& instance, std::uint64_t* count);
  ReturnStatus_t ReadPath(const std::string& object, const std::string& counter,
                          const std::string& instance, std::uint64_t* count);
  PerfCounterItem* FinishRead(ReturnStatus_t status, std::uint64_t* count);
  ReturnStatus_t GetperfCounterInstance(std::string path, std::uint32_t* count);
  CachedCounter* FindOrAddCounter(const std::string& path);
  bool CollectIfDue();
  // Gives the trace text of a failure, or null.
  static const char* FormatItems(PDH_HCOUNTER counter, FormattedArray& array);
  static OsPtr<PerfCounterItem> AllocateItems(std::size_t count);
  static PerfCounterItem MakeItem(const std::string& name, double value);
  static float ToGigabytes(float bytes);

  // AdapterCounters.cpp
  static ReturnStatus_t EnumerateAdapters(AdapterMap& adapters, const std::string& adapterType);
  static ReturnStatus_t QueryAdapterCounterItems(const std::string& luid,
                                                 const AdapterCounterQuery& query,
                                                 FormattedArray& array);
  static double SumForAdapter(const std::string& luid, const AdapterCounterQuery& query);
  static std::string NarrowToAscii(std::wstring_view text);

  // NpuDeviceName.cpp
  static void GetNpuDeviceName(std::string& name);
  static ReturnStatus_t QueryPnpDeviceName(std::string pattern, std::string& name);

  QueryHandle queryHandle;
  DebugHandle_t* traceHandle = nullptr;
  PerfCounterItem* currentItems = nullptr;  // until the caller hands it back
  std::map<std::string, CachedCounter> counterCache;

  std::uint64_t collections = 0;
  std::chrono::steady_clock::time_point latestCollection;
  bool counterAdded = false;  // since the latest collection
  bool windowIsFull = false;  // between the two latest collections
};
