#include "VantryProviderBase.h"

#include <cmath>
#include <span>

namespace Yzo {
namespace {

// The result of one library read, which is handed back when this goes out of scope.
class Records {
 public:
  Records(WinPerfCounter& source, const CounterCategory& category, const CounterInfo& info)
      : library(source) {
    items = category == "System"
                ? library.GetPerfCounterData(info.object, info.counter, info.instance, &count)
                : library.GetAdapterPerfCounterData(info.object, info.counter, info.instance,
                                                    category, &count);
  }
  Records(const Records&) = delete;

  ~Records() {
    if (items) library.FreePerfCounterData(items);
  }

  explicit operator bool() const { return items != nullptr; }
  std::span<const PerfCounterItem> Items() const { return {items, count}; }

 private:
  WinPerfCounter& library;
  std::uint64_t count = 0;
  PerfCounterItem* items;
};

Json ValueOf(const PerfCounterItem& record) {
  return std::isnan(record.value) ? Json() : Json(record.value);
}

void WriteElement(Json& element, const char* nameKey, const std::string& valueKey,
                  const PerfCounterItem& record) {
  const std::string name = record.name;
  // Each read lists the adapters afresh, so an earlier one may have had another in this place.
  if (element[nameKey] != name) {
    for (Json& figure : element) figure = nullptr;
  }
  element[nameKey] = name;
  element[valueKey] = ValueOf(record);
}

// Null for an adapter that the filter leaves out.
const char* GpuRoot(std::string_view name, std::string_view adapterFilter) {
  const auto bothContain = [&](std::string_view word) {
    return name.find(word) != name.npos && adapterFilter.find(word) != adapterFilter.npos;
  };
  return bothContain("Olvex") ? "IGFX" : bothContain("Discrete") ? "DGFX" : nullptr;
}

}  // namespace

VantryProviderBase::VantryProviderBase(IFramework* host, const SchemaTexts& providerSchemas,
                                       const std::string& config)
    : ProviderDelegate(host, providerSchemas, config, "{}") {
  const std::lock_guard lock(ProviderBaseMutex);
  if (SharedPerfCounterRefCount == 0) {
    ReleaseSharedCounter();  // one whose initialisation failed
    SharedPerfCounter = CreatePerfCounter();
    if (!SharedPerfCounter || SharedPerfCounter->InitPerfCounterlib() != RET_SUCCESS) {
      PerfCounterInitFailed = true;
      return;
    }
  }
  ++SharedPerfCounterRefCount;
}

VantryProviderBase::~VantryProviderBase() {
  const std::lock_guard lock(ProviderBaseMutex);
  if (SharedPerfCounterRefCount > 0) --SharedPerfCounterRefCount;
  if (SharedPerfCounterRefCount == 0) ReleaseSharedCounter();
}

void VantryProviderBase::ReleaseSharedCounter() {
  if (!SharedPerfCounter) return;
  SharedPerfCounter->UnInitPerfCounterlib();
  DestroyPerfCounter(std::exchange(SharedPerfCounter, nullptr));
}

std::string VantryProviderBase::ExecuteCommand(const std::string&, const std::string&) {
  return {};
}

bool VantryProviderBase::ReadCounter(CounterCategory category, const CounterInfo& info,
                                     Json& document, const std::string& key,
                                     std::string adapterFilter) {
  const std::lock_guard lock(ProviderBaseMutex);
  if (SharedPerfCounterRefCount == 0) return false;
  if (category != "System" && category != "GPU" && category != "NPU") return false;
  const Records records(*SharedPerfCounter, category, info);
  if (!records) return false;

  const auto items = records.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (category != "System") {
      const char* root = category == "NPU" ? "NPU" : GpuRoot(items[i].name, adapterFilter);
      if (root) WriteElement(document[root][i], "Name", key, items[i]);
    } else if (items.size() == 1 && !document[key].is_array()) {
      document[key] = ValueOf(items[i]);
    } else {
      WriteElement(document[key][i], "Instance", "Value", items[i]);
    }
  }
  return true;
}

bool VantryProviderBase::ReadCounterByInstance(CounterCategory category, const CounterInfo& info,
                                               Json& document, std::string& key) {
  const std::lock_guard lock(ProviderBaseMutex);
  if (SharedPerfCounterRefCount == 0) return true;
  if (category != "System" && category != "GPU" && category != "VPU" && category != "NPU")
    return false;
  const Records records(*SharedPerfCounter, category, info);
  if (!records) return false;

  if (category == "System") {
    for (const PerfCounterItem& record : records.Items())
      document[record.name[0] ? record.name : key] = ValueOf(record);
  } else if (!records.Items().empty()) {
    WriteElement(document[category][0], "Name", key, records.Items().front());
  }
  return true;
}

bool VantryProviderBase::GetMemoryInUse(std::string& text) {
  return SharedPerfCounter->GetUsedMemoryText(text) == RET_SUCCESS;
}

Json VantryProviderBase::BeginSample() const {
  Json document = CopyData();
  for (Json& member : document) {
    if (!member.is_array()) continue;
    for (Json& element : member) {
      for (Json& figure : element) figure = nullptr;
    }
  }
  return document;
}

bool VantryProviderBase::IsSerialisable(const Json& document) {
  try {
    document.dump();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace Yzo
