/*
 * Answers the module's adapter calls from a list in memory and defines GPU counters over the same
 * list. The constructor redirects the module's imports, and its GetProcAddress gives out
 * Enumerate. Enumerating opens a handle for each adapter it reports, a query looks the handle up
 * and a close removes it, so what remains in the map was not closed. Counter values are built from
 * the list at each collection, so a changed list shows in the next one. Enumerate has no object
 * parameter and uses the static pointer, which allows one Adapters object at a time.
 */
#include "Adapters.h"

#include <cstdio>
#include <cstring>

#include "Hardware.h"

// The records are read by byte offset, so that a wrong layout in the caller shows.
extern "C" LONG WINAPI D3DKMTQueryAdapterInfo(const void* request);
extern "C" LONG WINAPI D3DKMTCloseAdapter(const void* request);

namespace standin {
namespace {

constexpr LONG kInvalidParameter = 0xC000000D;
// The answer to the sizing call, which is an upper bound; the call with an array sets the real
// count.
constexpr std::uint32_t kMostAdapters = 16;

// Serves for reading and for writing, hence the const_cast. The offset and the type must fit the
// record, as nothing checks them.
template <class T>
T& Field(const void* record, std::size_t offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(const_cast<void*>(record)) + offset);
}

// Position i in each vector is the same process throughout. A load of {0} is a process whose
// counter stands still, whereas a missing vector yields no instances at all.
std::vector<Adapter> DefaultAdapters() {
  constexpr double G = kGibibyte;
  return {
      {L"Olvex(R) Korvel Discrete 40",
       {0xD1F4, 0},
       false,
       {{L"3D", {40.5, 21.5, 3.5}},
        {L"Copy", {5.5, 2.5}},
        {L"VideoDecode", {0}},
        {L"VideoProcessing", {9.5}}},
       0.5 * G,
       {3 * G, G},
       {4 * G, G}},
      {L"Tessary Graphics 9", {0xE0A2, 0}, false, {{L"3D", {77.5}}}, 7 * G},
      {L"Olvex(R) Graphics",
       {0xC85A, 0},
       false,
       {{L"3D", {12.5, 6.5}},
        {L"Copy", {1.5, 1.5}},
        {L"VideoDecode", {22.5}},
        {L"VideoProcessing", {4.5}}},
       1.25 * G,
       {0, 0},
       {G, G}},
      {kNpuName,
       {0xF3B7, 0},
       true,
       {{L"3D", {30.5, 5.5}}, {L"Copy", {3.5}}},
       0.75 * G,
       {0.125 * G, 0.125 * G},
       {G, 0.5 * G}},
  };
}

// The high part comes first in the text although LUID stores the low one first: {0xD1F4, 0}
// becomes luid_0x00000000_0x0000D1F4_phys_0. That is 33 characters, which the buffer holds.
std::wstring AdapterInstance(const Adapter& adapter) {
  char text[40];
  const int length = std::snprintf(text, sizeof text, "luid_0x%08lX_0x%08lX_phys_0",
                                   adapter.luid.HighPart, adapter.luid.LowPart);
  return {text, text + length};
}

// Process ids run 1200, 1204, 1208 and start again for each adapter and engine, so one process can
// appear under several of them.
void AddPerProcess(RawValues& values, const std::wstring& instance,
                   const std::vector<double>& figures, double scale = 1) {
  for (std::size_t i = 0; i < figures.size(); ++i) {
    values.push_back(
        {L"pid_" + std::to_wstring(1200 + 4 * i) + L"_" + instance, figures[i] * scale});
  }
}

}  // namespace

Adapters::Adapters(HMODULE module, Faults& plannedFaults, CounterService& counters)
    : list(DefaultAdapters()), faults(plannedFaults) {
  attached = this;
  DefineCounters(counters);
  redirects.Add(REDIRECT_IMPORT(
      module, GetProcAddress, [this](auto real, HMODULE library, const char* name) -> FARPROC {
        // An import by ordinal passes a small number in place of a pointer, which strcmp must not
        // read.
        if (IS_INTRESOURCE(name) || std::strcmp(name, "D3DKMTEnumAdapters3") != 0)
          return real(library, name);
        if (faults.Strikes("GetProcAddress") || library != GetModuleHandleA("gdi32.dll"))
          return nullptr;
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(Enumerate));
      }));
  redirects.Add(REDIRECT_IMPORT(module, D3DKMTQueryAdapterInfo,
                                [this](auto, const void* request) { return QueryInfo(request); }));
  redirects.Add(REDIRECT_IMPORT(module, D3DKMTCloseAdapter, [this](auto, const void* request) {
    // erase returns how many entries went, so an unknown handle, or one closed before, is refused.
    return handles.erase(Field<std::uint32_t>(request, 0)) ? 0 : kInvalidParameter;
  }));
}

Adapters::~Adapters() { attached = nullptr; }

LONG WINAPI Adapters::Enumerate(void* request) {
  Adapters& self = *attached;
  if (self.faults.Strikes("D3DKMTEnumAdapters3")) return kInvalidParameter;
  const bool includeComputeOnly = Field<std::uint64_t>(request, 0) & 1;
  auto& count = Field<std::uint32_t>(request, 8);
  char* array = Field<char*>(request, 16);
  if (!array) {
    count = kMostAdapters;
    return 0;
  }
  // Compares with the whole list, even where a compute-only adapter will be skipped below, and
  // must come before count is reset.
  if (count < self.list.size()) return kInvalidParameter;

  count = 0;
  for (const Adapter& adapter : self.list) {
    if (adapter.computeOnly && !includeComputeOnly) continue;
    // Each element takes 20 bytes: the handle at 0, the LUID at 4, and the rest left as the caller
    // had it.
    char* info = array + 20 * count++;
    // Handles are numbered on and not reused, so a second enumeration opens new ones beside those
    // of the first.
    self.handles[++self.nextHandle] = adapter.description;
    Field<std::uint32_t>(info, 0) = self.nextHandle;
    Field<LUID>(info, 4) = adapter.luid;
  }
  return 0;
}

LONG Adapters::QueryInfo(const void* request) {
  const auto handle = handles.find(Field<std::uint32_t>(request, 0));
  // 8192 bytes are the 4096 wide characters that the copy below fills; wcsncpy pads a shorter
  // description with zeros.
  const bool asksForDescription =
      Field<std::uint32_t>(request, 4) == 65 && Field<std::uint32_t>(request, 16) == 8192;
  if (faults.Strikes("D3DKMTQueryAdapterInfo") || handle == handles.end() || !asksForDescription)
    return kInvalidParameter;
  // A description that fills the buffer has no terminator.
  std::wcsncpy(Field<wchar_t*>(request, 8), handle->second.c_str(), 4096);
  return 0;
}

// The inner lambda copies addValues, because it is called long after this method has returned.
void Adapters::DefineCounters(CounterService& counters) {
  const auto define = [&](const wchar_t* object, const wchar_t* counter, CounterKind kind,
                          auto addValues) {
    counters.Define(object, counter, kind, [this, addValues](double now) {
      RawValues values;
      for (const Adapter& adapter : list) addValues(values, adapter, now);
      return values;
    });
  };
  // The value is busy time in seconds, which grows with the clock. At 40.5 percent it gains 0.405
  // in a second, and CounterService turns that back into 40.5. Engine numbers run on across the
  // types in the map's order, so 3D is 0 and Copy is 1.
  define(L"GPU Engine", L"Utilization Percentage", CounterKind::ShareOfTime,
         [](RawValues& values, const Adapter& adapter, double now) {
           int engine = 0;
           for (const auto& [type, percents] : adapter.percentByEngineType) {
             AddPerProcess(values,
                           AdapterInstance(adapter) + L"_eng_" + std::to_wstring(engine++) +
                               L"_engtype_" + type,
                           percents, now / 100);
           }
         });
  define(L"GPU Adapter Memory", L"Shared Usage", CounterKind::Level,
         [](RawValues& values, const Adapter& adapter, double) {
           values.push_back({AdapterInstance(adapter), adapter.sharedBytes});
         });
  define(L"GPU Process Memory", L"Dedicated Usage", CounterKind::Level,
         [](RawValues& values, const Adapter& adapter, double) {
           AddPerProcess(values, AdapterInstance(adapter), adapter.dedicatedBytes);
         });
  define(L"GPU Process Memory", L"Total Committed", CounterKind::Level,
         [](RawValues& values, const Adapter& adapter, double) {
           AddPerProcess(values, AdapterInstance(adapter), adapter.committedBytes);
         });
}

}  // namespace standin
