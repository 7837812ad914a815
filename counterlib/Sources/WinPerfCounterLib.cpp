// The library object's life cycle, and the system-wide counters of its persistent query.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "DebugHandles.h"
#include "PerformanceCounter.h"
#include "ZELLib.h"

#define TRACE_IN(function, level, ...)                                                           \
  DebugTrace(traceHandle, R"(..\..\Sources\WinPerfCounterLib)", "PerformanceCounter::" function, \
             __LINE__, level, __VA_ARGS__)
#define TRACE_RETURN(function, status) \
  TRACE_IN(function, TRACE_EXIT, "\n return status : 0x%x", status)

WinPerfCounter* CreatePerfCounter() { return new (std::nothrow) PerformanceCounter; }

void DestroyPerfCounter(WinPerfCounter* counter) { delete counter; }

int PerformanceCounter::InitPerfCounterlib() {
  InitDebugHandle("TallyReaderKit", &traceHandle);
  ReturnStatus_t status = RET_FAILURE;
  if (PdhOpenQueryW(nullptr, 0, queryHandle.put()) == ERROR_SUCCESS) {
    status = HWAPIInitialize();
  } else {
    queryHandle.reset();
    TRACE_IN("InitPerfCounterlib", TRACE_ERROR, "\n PdhOpenQuery failed");
  }
  TRACE_RETURN("InitPerfCounterlib", status);
  return status;
}

int PerformanceCounter::UnInitPerfCounterlib() {
  TRACE_IN("UnInitPerfCounterlib", TRACE_ENTRY, "UnInitPerfCounterlib");
  for (const auto& [path, counter] : counterCache) PdhRemoveCounter(counter.handle);
  counterCache.clear();
  queryHandle.reset();
  const ReturnStatus_t status = HWAPITerminate();
  TRACE_RETURN("UnInitPerfCounterlib", status);
  UnInitDebugHandle(std::exchange(traceHandle, nullptr));
  return status;
}

PerfCounterItem* PerformanceCounter::GetPerfCounterData(std::string object, std::string counter,
                                                        std::uint64_t* count) {
  TRACE_IN("GetPerfCounterData", TRACE_ENTRY, "GetPerfCounterData with Category , Counter");
  return FinishRead(ProcessPerfCounter(object, counter, count), count);
}

PerfCounterItem* PerformanceCounter::GetPerfCounterData(std::string object, std::string counter,
                                                        std::string instance,
                                                        std::uint64_t* count) {
  TRACE_IN("GetPerfCounterData", TRACE_ENTRY,
           "GetPerfCounterData with Category , Counter and Instance");
  return FinishRead(ProcessPerfCounter(object, counter, instance, count), count);
}

PerfCounterItem* PerformanceCounter::FinishRead(ReturnStatus_t status, std::uint64_t* count) {
  if (status != RET_SUCCESS) *count = 0;
  TRACE_RETURN("GetPerfCounterData", status);
  return currentItems;
}

ReturnStatus_t PerformanceCounter::ProcessPerfCounter(const std::string& object,
                                                      const std::string& counter,
                                                      std::uint64_t* count) {
  TRACE_IN("ProcessPerfCounter", TRACE_ENTRY, "ProcessPerfCounter with Category , Counter");
  return ReadPath(object, counter, "*", count);
}

ReturnStatus_t PerformanceCounter::ProcessPerfCounter(const std::string& object,
                                                      const std::string& counter,
                                                      const std::string& instance,
                                                      std::uint64_t* count) {
  TRACE_IN("ProcessPerfCounter", TRACE_ENTRY,
           "ProcessPerfCounter with Category , Counter and Instance");
  return ReadPath(object, counter, instance, count);
}

ReturnStatus_t PerformanceCounter::ReadPath(const std::string& object, const std::string& counter,
                                            const std::string& instance, std::uint64_t* count) {
  std::uint32_t records = 0;
  const ReturnStatus_t status =
      GetperfCounterInstance("\\" + object + "(" + instance + ")\\" + counter, &records);
  if (status == RET_SUCCESS) *count = records;
  TRACE_RETURN("ProcessPerfCounter", status);
  return status;
}

ReturnStatus_t PerformanceCounter::GetperfCounterInstance(std::string path, std::uint32_t* count) {
  TRACE_IN("GetperfCounterInstance", TRACE_ENTRY, "GetperfCounterInstance");
  const auto finish = [&](const char* failure) {
    const ReturnStatus_t status = failure ? RET_FAILURE : RET_SUCCESS;
    if (failure) TRACE_IN("GetperfCounterInstance", TRACE_ERROR, "%s", failure);
    TRACE_RETURN("GetperfCounterInstance", status);
    return status;
  };
  if (!queryHandle) return finish(nullptr);

  CachedCounter* counter = FindOrAddCounter(path);
  if (!counter) return finish("\n PdhAddCounterA failed");
  if (!CollectIfDue()) return finish("\n PdhCollectQueryData failed");
  FormattedArray array;
  if (const char* failure = FormatItems(counter->handle, array)) return finish(failure);

  if (collections == counter->firstCollection && array.count > 0) counter->needsWindow = false;
  if (counter->needsWindow && !windowIsFull) array.count = 0;

  OsPtr<PerfCounterItem> records = AllocateItems(array.count);
  if (!records) return finish("\n PdhGetFormattedCounterArray failed since pItems is NULL");
  std::transform(array.begin(), array.end(), records.get(), [](const FormattedItem& item) {
    const auto value = static_cast<std::uint64_t>(item.FmtValue.largeValue);
    return MakeItem(os_to_utf8(item.szName ? item.szName : L""), static_cast<double>(value));
  });
  currentItems = records.release();
  *count = array.count;
  return finish(nullptr);
}

PerformanceCounter::CachedCounter* PerformanceCounter::FindOrAddCounter(const std::string& path) {
  const auto [entry, isNew] =
      counterCache.try_emplace(path, CachedCounter{nullptr, collections + 1, true});
  if (isNew) {
    if (PdhAddCounterA(queryHandle.get(), path.c_str(), 0, &entry->second.handle) !=
        ERROR_SUCCESS) {
      counterCache.erase(entry);
      return nullptr;
    }
    counterAdded = true;
  }
  return &entry->second;
}

// A collection covers the whole query and ends the window of every rate in it. So reads that follow
// each other closely share one, and only a new counter cuts a window short.
bool PerformanceCounter::CollectIfDue() {
  using Clock = std::chrono::steady_clock;
  if (!counterAdded && Clock::now() - latestCollection < kRateWindow) return true;
  if (PdhCollectQueryData(queryHandle.get()) != ERROR_SUCCESS) return false;
  ++collections;
  latestCollection = Clock::now();
  windowIsFull = !std::exchange(counterAdded, false);
  return true;
}

const char* PerformanceCounter::FormatItems(PDH_HCOUNTER counter, FormattedArray& array) {
  DWORD size = 0;
  DWORD count = 0;
  const auto format = [&](FormattedItem* items) {
    return static_cast<DWORD>(
        PdhGetFormattedCounterArrayW(counter, PDH_FMT_LARGE, &size, &count, items));
  };
  if (format(nullptr) != static_cast<DWORD>(PDH_MORE_DATA)) return "\n PDH_NO_MORE_DATA";
  OsPtr<FormattedItem> items(static_cast<FormattedItem*>(os_malloc(size)));
  if (!items) return "\n PdhGetFormattedCounterArray failed since pItems is NULL";
  if (format(items.get()) != ERROR_SUCCESS) return "\n PdhGetFormattedCounterArray failed";

  const FormattedItem* validEnd =
      std::remove_if(items.get(), items.get() + count, [](const FormattedItem& item) {
        return item.FmtValue.CStatus != PDH_CSTATUS_VALID_DATA &&
               item.FmtValue.CStatus != PDH_CSTATUS_NEW_DATA;
      });
  const auto validCount = static_cast<DWORD>(validEnd - items.get());
  array = {std::move(items), validCount, count - validCount};
  return nullptr;
}

OsPtr<PerfCounterItem> PerformanceCounter::AllocateItems(std::size_t count) {
  // No records are an empty array, not a null one.
  return OsPtr<PerfCounterItem>(static_cast<PerfCounterItem*>(
      os_malloc(std::max<std::size_t>(count, 1) * sizeof(PerfCounterItem))));
}

PerfCounterItem PerformanceCounter::MakeItem(const std::string& name, double value) {
  PerfCounterItem item{{}, value};
  std::size_t length = std::min(name.size(), sizeof item.name - 1);
  const auto continuesCharacter = [](char byte) { return (byte & 0xC0) == 0x80; };
  while (length > 0 && continuesCharacter(name[length])) --length;
  os_strncpy(item.name, name.c_str(), static_cast<std::uint32_t>(length));
  return item;
}

int PerformanceCounter::FreePerfCounterData(void* items) {
  TRACE_IN("FreePerfCounterData", TRACE_ENTRY, "FreePerfCounterData");
  const ReturnStatus_t status = items ? RET_SUCCESS : RET_NULL_POINTER;
  if (items) currentItems = nullptr;
  os_free(items);
  TRACE_RETURN("FreePerfCounterData", status);
  return status;
}

// Callers can rely on single precision here: 1.999 GiB gives 1.9900000095367432.
float PerformanceCounter::ToGigabytes(float bytes) {
  constexpr float kStep = 1.0f / 1024;
  return std::trunc(bytes * kStep * kStep * kStep * 100) / 100;
}

int PerformanceCounter::GetUsedMemoryText(std::string& text) {
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  if (GlobalMemoryStatusEx(&memory)) {
    // Not printf, whose decimal sign follows the host's locale.
    const double gigabytes =
        ToGigabytes(static_cast<float>(memory.ullTotalPhys - memory.ullAvailPhys));
    char digits[32];
    try {
      text.assign(
          digits,
          std::to_chars(digits, std::end(digits), gigabytes, std::chars_format::fixed, 6).ptr);
      return RET_SUCCESS;
    } catch (const std::bad_alloc&) {
    }
  }
  if (text.empty()) text = "NA";
  return RET_FAILURE;
}
