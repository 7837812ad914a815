#pragma once

#include <windows.h>

#include <pdh.h>
#include <pdhmsg.h>

#include <functional>
#include <list>
#include <map>
#include <string>

#include "Faults.h"
#include "ImportRedirect.h"

namespace standin {

enum class CounterKind {
  Level,        // the raw value itself
  PerSecond,    // its growth between the two latest collections
  ShareOfTime,  // the same for a raw value in seconds, as a percentage of at most 100
};

struct RawValue {
  std::wstring instance;  // empty for an object without instances
  double value;
  bool valid = true;
};
using RawValues = std::vector<RawValue>;

// Gives the raw values of all instances at a time, in seconds of the steady clock.
using RawSource = std::function<RawValues(double now)>;

// The performance-counter service of pdh.dll.
class CounterService {
 public:
  CounterService(HMODULE module, Faults& plannedFaults);

  // Adds a counter, or replaces its definition.
  void Define(const std::wstring& object, const std::wstring& counter, CounterKind kind,
              RawSource source);

  std::size_t OpenQueries() const { return queries.size(); }

  // The calls that a module reaches through its imports.
  PDH_STATUS OpenQuery(PDH_HQUERY* handle);
  PDH_STATUS CloseQuery(PDH_HQUERY handle);
  PDH_STATUS ValidatePath(const std::wstring& path);
  PDH_STATUS AddCounter(PDH_HQUERY queryHandle, const std::wstring& path, PDH_HCOUNTER* handle);
  PDH_STATUS RemoveCounter(PDH_HCOUNTER handle);
  PDH_STATUS Collect(PDH_HQUERY handle);
  PDH_STATUS FormatArray(PDH_HCOUNTER handle, DWORD format, DWORD* size, DWORD* count,
                         PDH_FMT_COUNTERVALUE_ITEM_W* items);

  int collections = 0;
  std::wstring latestAddedPath;

 private:
  struct Definition {
    CounterKind kind;
    RawSource source;
  };

  struct Collection {
    double time = 0;
    RawValues values;
  };

  struct Counter {
    Collection Collect() const;
    PDH_FMT_COUNTERVALUE Format(const RawValue& raw) const;

    const Definition* definition = nullptr;
    std::wstring instancePattern;
    Collection previous, latest;
  };
  using Query = std::list<Counter>;

  PDH_STATUS ParsePath(const std::wstring& path, Counter& counter) const;
  Query* FindQuery(PDH_HQUERY handle);
  Counter* FindCounter(PDH_HCOUNTER handle);

  Faults& faults;
  std::map<std::wstring, std::map<std::wstring, Definition>> objects;
  std::list<Query> queries;  // handles are the addresses of queries and counters
  ImportRedirects redirects;
};

// Defines the system-wide counters from the figures in Linux's /proc.
void DefineLiveCounters(CounterService& service);

}  // namespace standin
