/*
 * Answers the module's performance counter calls from sources registered with Define, which has to
 * happen before a path that names them is parsed. ParsePath turns a path into a counter with a
 * definition and an instance pattern, and AddCounter stores it in a query. Each Collect moves the
 * latest values to previous and fetches new ones, and FormatArray computes its results from the
 * two. Handles are the addresses of the stored queries and counters. Several calls first ask the
 * shared Faults object whether to fail.
 */
#include "CounterService.h"

#include <chrono>
#include <cstring>

#include "Wildcard.h"

namespace standin {
namespace {

// What an invalid item holds in place of a value; it must never reach a host.
constexpr LONGLONG kGarbage = 66666;

}  // namespace

CounterService::CounterService(HMODULE module, Faults& plannedFaults) : faults(plannedFaults) {
  redirects.Add(REDIRECT_IMPORT(module, PdhOpenQueryW, [this](auto, auto, auto, PDH_HQUERY* query) {
    return OpenQuery(query);
  }));
  redirects.Add(REDIRECT_IMPORT(module, PdhCloseQuery,
                                [this](auto, PDH_HQUERY query) { return CloseQuery(query); }));
  redirects.Add(REDIRECT_IMPORT(module, PdhValidatePathW,
                                [this](auto, const wchar_t* path) { return ValidatePath(path); }));
  redirects.Add(
      REDIRECT_IMPORT(module, PdhAddCounterW,
                      [this](auto, PDH_HQUERY query, const wchar_t* path, auto,
                             PDH_HCOUNTER* counter) { return AddCounter(query, path, counter); }));
  redirects.Add(REDIRECT_IMPORT(
      module, PdhAddCounterA,
      [this](auto, PDH_HQUERY query, const char* path, auto, PDH_HCOUNTER* counter) {
        // Widens the path character by character, so it has to be ASCII.
        return AddCounter(query, {path, path + std::strlen(path)}, counter);
      }));
  redirects.Add(REDIRECT_IMPORT(module, PdhRemoveCounter, [this](auto, PDH_HCOUNTER counter) {
    return RemoveCounter(counter);
  }));
  redirects.Add(REDIRECT_IMPORT(module, PdhCollectQueryData,
                                [this](auto, PDH_HQUERY query) { return Collect(query); }));
  redirects.Add(REDIRECT_IMPORT(module, PdhGetFormattedCounterArrayW,
                                [this](auto, auto... args) { return FormatArray(args...); }));
}

// Defining the same pair again replaces its source in place. Counters that were added before use
// the new one, since they point at the entry.
void CounterService::Define(const std::wstring& object, const std::wstring& counter,
                            CounterKind kind, RawSource source) {
  objects[object][counter] = {kind, std::move(source)};
}

PDH_STATUS CounterService::OpenQuery(PDH_HQUERY* handle) {
  if (faults.Strikes("PdhOpenQuery")) return PDH_MEMORY_ALLOCATION_FAILURE;
  *handle = &queries.emplace_back();
  return ERROR_SUCCESS;
}

PDH_STATUS CounterService::CloseQuery(PDH_HQUERY handle) {
  // The query's counters go with it, so their handles are no longer found afterwards.
  return queries.remove_if([&](const Query& query) { return &query == handle; })
             ? ERROR_SUCCESS
             : PDH_INVALID_HANDLE;
}

// Collects once with a temporary counter, so a well-formed path that matches no instance fails
// here. AddCounter does not test for that and accepts it.
PDH_STATUS CounterService::ValidatePath(const std::wstring& path) {
  if (faults.Strikes("PdhValidatePath")) return PDH_MEMORY_ALLOCATION_FAILURE;
  Counter counter;
  if (const PDH_STATUS status = ParsePath(path, counter)) return status;
  return counter.Collect().values.empty() ? PDH_CSTATUS_NO_INSTANCE : ERROR_SUCCESS;
}

PDH_STATUS CounterService::AddCounter(PDH_HQUERY queryHandle, const std::wstring& path,
                                      PDH_HCOUNTER* handle) {
  if (faults.Strikes("PdhAddCounter")) return PDH_MEMORY_ALLOCATION_FAILURE;
  Query* query = FindQuery(queryHandle);
  if (!query) return PDH_INVALID_HANDLE;
  Counter counter;
  if (const PDH_STATUS status = ParsePath(path, counter)) return status;
  // Set after parsing, so a refused path leaves the earlier one in place.
  latestAddedPath = path;
  *handle = &query->emplace_back(std::move(counter));
  return ERROR_SUCCESS;
}

PDH_STATUS CounterService::RemoveCounter(PDH_HCOUNTER handle) {
  // The call names no query, so all of them are searched.
  for (Query& query : queries) {
    if (query.remove_if([&](const Counter& counter) { return &counter == handle; }))
      return ERROR_SUCCESS;
  }
  return PDH_INVALID_HANDLE;
}

PDH_STATUS CounterService::Collect(PDH_HQUERY handle) {
  Query* query = FindQuery(handle);
  if (!query) return PDH_INVALID_HANDLE;
  // A query without counters has nothing to collect, and the attempt is not counted in
  // collections.
  if (faults.Strikes("PdhCollectQueryData") || query->empty()) return PDH_NO_DATA;
  ++collections;
  // After the first collection previous is still empty, so a rate needs two.
  for (Counter& counter : *query)
    counter.previous = std::exchange(counter.latest, counter.Collect());
  return ERROR_SUCCESS;
}

// The buffer holds all the items first and then their names, to which the items point. Callers ask
// twice: with size 0 to learn the size, then with a buffer.
PDH_STATUS CounterService::FormatArray(PDH_HCOUNTER handle, DWORD format, DWORD* size, DWORD* count,
                                       PDH_FMT_COUNTERVALUE_ITEM_W* items) {
  const Counter* counter = FindCounter(handle);
  if (!counter) return PDH_INVALID_HANDLE;
  if (faults.Strikes("PdhGetFormattedCounterArray") || format != PDH_FMT_LARGE)
    return PDH_INVALID_ARGUMENT;
  const RawValues& values = counter->latest.values;
  if (values.empty()) return PDH_NO_DATA;

  std::size_t needed = values.size() * sizeof *items;
  // Each name takes its terminator too: "a" and "bc" need 2 + 3 wide characters after the two
  // items.
  for (const RawValue& raw : values) needed += (raw.instance.size() + 1) * sizeof(wchar_t);
  // The caller's size is kept aside, because the needed one is reported even when the call fails.
  // A size of 0 gives PDH_MORE_DATA, but one that is too small counts as an invalid argument.
  const DWORD offered = std::exchange(*size, needed);
  *count = values.size();
  if (offered == 0) return PDH_MORE_DATA;
  if (offered < needed || !items) return PDH_INVALID_ARGUMENT;

  auto* name = reinterpret_cast<wchar_t*>(items + values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    items[i] = {name, counter->Format(values[i])};
    // Copies the terminator as well and moves on to where the next name starts.
    name = std::copy_n(values[i].instance.c_str(), values[i].instance.size() + 1, name);
  }
  // Windows reports invalid data in the item or as the call's result; this does each somewhere.
  const bool named = counter->instancePattern.find(L'*') == std::wstring::npos;
  return named && items[0].FmtValue.CStatus == DWORD(PDH_CSTATUS_INVALID_DATA)
             ? PDH_CSTATUS_INVALID_DATA
             : ERROR_SUCCESS;
}

CounterService::Collection CounterService::Counter::Collect() const {
  // One reading of the clock serves both the source and the stored time, so a value that grows
  // with time gives an exact rate.
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  RawValues values = definition->source(now);
  std::erase_if(values,
                [&](const RawValue& raw) { return !Matches(instancePattern, raw.instance, L'*'); });
  return {now, std::move(values)};
}

PDH_FMT_COUNTERVALUE CounterService::Counter::Format(const RawValue& raw) const {
  const auto formatted = [](DWORD status, double value) {
    PDH_FMT_COUNTERVALUE result{};
    result.CStatus = status;
    // The fraction is cut off, not rounded: 40.5 becomes 40.
    result.largeValue = static_cast<LONGLONG>(value);
    return result;
  };
  if (!raw.valid) return formatted(PDH_CSTATUS_INVALID_DATA, kGarbage);
  if (definition->kind == CounterKind::Level) return formatted(PDH_CSTATUS_NEW_DATA, raw.value);

  // Matched by name, since an instance's position can change between collections. One that was not
  // there before has no rate yet and is invalid.
  const auto before = std::ranges::find(previous.values, raw.instance, &RawValue::instance);
  if (before == previous.values.end() || !before->valid)
    return formatted(PDH_CSTATUS_INVALID_DATA, kGarbage);
  if (raw.value < before->value) return formatted(PDH_CALC_NEGATIVE_VALUE, kGarbage);

  // However short the window is, the result counts as valid.
  const double rate = (raw.value - before->value) / std::max(latest.time - previous.time, 1e-7);
  // A rise from 10 to 10.405 within a second is 0.405 as PerSecond and 40.5 as a share of time,
  // which is capped at 100.
  return formatted(PDH_CSTATUS_VALID_DATA,
                   definition->kind == CounterKind::PerSecond ? rate : std::min(100 * rate, 100.0));
}

// The form is \Object(instance)\Counter, where the instance may be empty or left out.
PDH_STATUS CounterService::ParsePath(const std::wstring& path, Counter& counter) const {
  // For \GPU Engine(*)\Utilization Percentage the last backslash ends the object part, "GPU
  // Engine(*)". The pattern is then "*", and the name is cut to "GPU Engine". If the leading
  // backslash is the last one too, there is no counter name.
  const std::size_t last = path.rfind(L'\\');
  if (!path.starts_with(L'\\') || last == 0) return PDH_CSTATUS_BAD_COUNTERNAME;
  std::wstring objectName = path.substr(1, last - 1);
  if (const std::size_t open = objectName.find(L'('); open != std::wstring::npos) {
    if (!objectName.ends_with(L')')) return PDH_CSTATUS_BAD_COUNTERNAME;
    // The 2 stands for both brackets, so "()" gives an empty pattern, the same as no brackets.
    counter.instancePattern = objectName.substr(open + 1, objectName.size() - open - 2);
    objectName.resize(open);
  }

  const auto object = objects.find(objectName);
  if (object == objects.end()) return PDH_CSTATUS_NO_OBJECT;
  const auto definition = object->second.find(path.substr(last + 1));
  if (definition == object->second.end()) return PDH_CSTATUS_NO_COUNTER;
  counter.definition = &definition->second;
  return ERROR_SUCCESS;
}

// Compares addresses without following the handle, so a null or closed one is simply not found.
CounterService::Query* CounterService::FindQuery(PDH_HQUERY handle) {
  for (Query& query : queries) {
    if (&query == handle) return &query;
  }
  return nullptr;
}

CounterService::Counter* CounterService::FindCounter(PDH_HCOUNTER handle) {
  for (Query& query : queries) {
    for (Counter& counter : query) {
      if (&counter == handle) return &counter;
    }
  }
  return nullptr;
}

}  // namespace standin
