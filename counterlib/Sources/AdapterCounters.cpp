// Counters summed per GPU or NPU adapter. Nothing is kept from one read to the next.
#include <algorithm>
#include <limits>
#include <vector>

#include "DisplayKernel.h"
#include "PerformanceCounter.h"

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

// The display kernel's adapters, whose handles are closed with this object.
class OpenAdapters {
 public:
  OpenAdapters() = default;
  OpenAdapters(const OpenAdapters&) = delete;

  ~OpenAdapters() {
    for (const D3DKMT_ADAPTERINFO& adapter : adapters) {
      const D3DKMT_CLOSEADAPTER request{adapter.hAdapter};
      D3DKMTCloseAdapter(&request);
    }
  }

  bool Enumerate() {
    const UniqueHandle<HMODULE, FreeLibrary> gdi(LoadLibraryA("gdi32.dll"));
    if (!gdi) return false;
    const auto untyped =
        reinterpret_cast<void (*)()>(GetProcAddress(gdi.get(), "D3DKMTEnumAdapters3"));
    const auto enumerate = reinterpret_cast<D3DKMTEnumAdapters3Fn>(untyped);
    if (!enumerate) return false;

    // The first call gives an upper bound, the second the real count.
    D3DKMT_ENUMADAPTERS3 request{IncludeComputeOnly, 0, nullptr};
    if (enumerate(&request) != 0) return false;
    std::vector<D3DKMT_ADAPTERINFO> found(request.NumAdapters);
    request.pAdapters = found.data();
    if (enumerate(&request) != 0) return false;
    found.resize(std::min<std::size_t>(request.NumAdapters, found.size()));
    adapters = std::move(found);
    return true;
  }

  auto begin() const { return adapters.begin(); }
  auto end() const { return adapters.end(); }

 private:
  std::vector<D3DKMT_ADAPTERINFO> adapters;
};

// Empty where it cannot be read.
std::wstring DriverDescription(D3DKMT_HANDLE adapter) {
  D3DKMT_DRIVER_DESCRIPTION result{};
  const D3DKMT_QUERYADAPTERINFO request{adapter, KMTQAITYPE_DRIVER_DESCRIPTION, &result,
                                        sizeof result};
  if (D3DKMTQueryAdapterInfo(&request) != 0) return {};
  return {result.DriverDescription, std::ranges::find(result.DriverDescription, L'\0')};
}

// As it stands in the names of the adapter's counter instances.
std::string LuidText(const LUID& luid) {
  char text[22];
  os_snprintf(text, sizeof text, "0x%08lX_0x%08lX", luid.HighPart, luid.LowPart);
  return text;
}

bool IsOlvexGpu(const std::string& description) {
  return Contains(description, "Olvex") &&
         (Contains(description, "Graphics") || Contains(description, "Korvel"));
}

}  // namespace

PerfCounterItem* PerformanceCounter::GetAdapterPerfCounterData(std::string object,
                                                               std::string counter,
                                                               std::string instanceFilter,
                                                               std::string adapterType,
                                                               std::uint64_t* count) {
  const AdapterCounterQuery query{std::move(adapterType), std::move(object), std::move(counter),
                                  std::move(instanceFilter)};
  AdapterMap adapters;
  if (Contains(query.adapterType, "GPU")) {
    EnumerateAdapters(adapters, "GPU");
  } else if (Contains(query.adapterType, "NPU")) {
    EnumerateAdapters(adapters, "NPU");
  }

  OsPtr<PerfCounterItem> records = AllocateItems(adapters.size());
  if (!records) adapters.clear();
  std::ranges::transform(adapters, records.get(), [&](const auto& adapter) {
    return MakeItem(adapter.first, SumForAdapter(adapter.second, query));
  });
  *count = adapters.size();
  currentItems = records.release();
  return currentItems;
}

ReturnStatus_t PerformanceCounter::EnumerateAdapters(AdapterMap& adapters,
                                                     const std::string& adapterType) {
  OpenAdapters open;
  if (!open.Enumerate()) return RET_FAILURE;
  std::string npuName;
  if (adapterType == "NPU") GetNpuDeviceName(npuName);

  for (const D3DKMT_ADAPTERINFO& adapter : open) {
    const std::string description = NarrowToAscii(DriverDescription(adapter.hAdapter));
    const bool taken =
        adapterType == "GPU" ? IsOlvexGpu(description) : !npuName.empty() && description == npuName;
    // Callers can rely on one entry per description: that of the adapter enumerated first.
    if (taken) adapters.emplace(description, LuidText(adapter.AdapterLuid));
  }
  return RET_SUCCESS;
}

ReturnStatus_t PerformanceCounter::QueryAdapterCounterItems(const std::string& luid,
                                                            const AdapterCounterQuery& query,
                                                            FormattedArray& array) {
  const std::string ascii =
      "\\" + query.object + "(*" + luid + "*" + query.instanceFilter + ")\\" + query.counter;
  const std::wstring path(ascii.begin(), ascii.end());
  // An engine that this adapter does not have is no failure.
  if (PdhValidatePathW(path.c_str()) != ERROR_SUCCESS) return RET_SUCCESS;

  QueryHandle handle;
  PDH_HCOUNTER counter = nullptr;
  if (PdhOpenQueryW(nullptr, 0, handle.put()) != ERROR_SUCCESS ||
      PdhAddCounterW(handle.get(), path.c_str(), 0, &counter) != ERROR_SUCCESS ||
      PdhCollectQueryData(handle.get()) != ERROR_SUCCESS) {
    return RET_FAILURE;
  }
  Sleep(kRateWindow.count());
  if (PdhCollectQueryData(handle.get()) != ERROR_SUCCESS) return RET_FAILURE;
  return FormatItems(counter, array) ? RET_FAILURE : RET_SUCCESS;
}

double PerformanceCounter::SumForAdapter(const std::string& luid,
                                         const AdapterCounterQuery& query) {
  FormattedArray array;
  // Instances of which not one could be read are not an idle adapter.
  if (QueryAdapterCounterItems(luid, query, array) != RET_SUCCESS ||
      (array.count == 0 && array.invalidCount > 0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  float sum = 0;
  for (const FormattedItem& item : array) sum += static_cast<float>(item.FmtValue.largeValue);
  if (Contains(query.object, "Memory")) sum = ToGigabytes(sum);
  if (Contains(query.counter, "Percentage")) sum = std::min(sum, 100.0f);
  return sum;
}

std::string PerformanceCounter::NarrowToAscii(std::wstring_view text) {
  std::string narrow;
  for (std::size_t i = 0; i < text.size(); i += IS_HIGH_SURROGATE(text[i]) ? 2 : 1) {
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  }
  return narrow;
}
