// The name that Windows gives the NPU's PCI function.
#include "PerformanceCounter.h"
#include "WmiQuery.h"
#include "ZELLib.h"

namespace {

constexpr std::uint32_t kNpuDeviceAddress = 0x0B00;
constexpr std::uint32_t kConfigHeaderSize = 256;

// Offsets in the configuration header.
constexpr int kVendorId = 0x00;
constexpr int kDeviceId = 0x02;
constexpr int kHeaderType = 0x0E;
constexpr int kSubsystemVendorId = 0x2C;
constexpr int kSubsystemId = 0x2E;

constexpr int kLayoutBits = 0x7F;  // of the header type; only layout 0 has subsystem identifiers

}  // namespace

void PerformanceCounter::GetNpuDeviceName(std::string& name) {
  const auto buffer = PCIBuffer_t::Create(kConfigHeaderSize);
  if (PCIExRead(kNpuDeviceAddress, 0, buffer.get()) != RET_SUCCESS) return name.clear();

  const std::uint8_t* header = buffer->Bytes();
  const auto word = [&](int offset) {
    return static_cast<unsigned>(header[offset] | header[offset + 1] << 8);
  };
  if (header[kHeaderType] & kLayoutBits) return;
  for (const int offset : {kVendorId, kDeviceId, kSubsystemVendorId, kSubsystemId}) {
    if (word(offset) == 0) return;
  }

  char pattern[48];
  os_snprintf(pattern, sizeof pattern, R"('%%PCI\\VEN_%04x&DEV_%04x&SUBSYS_%04x%04x%%&Rev%%')",
              word(kVendorId), word(kDeviceId), word(kSubsystemId), word(kSubsystemVendorId));
  std::string found;
  QueryPnpDeviceName(pattern, found);
  if (!found.empty()) name = std::move(found);
}

ReturnStatus_t PerformanceCounter::QueryPnpDeviceName(std::string pattern, std::string& name) {
  char query[100];
  os_snprintf(query, sizeof query, "SELECT * FROM Win32_PnPEntity Where deviceid Like %s",
              pattern.c_str());

  std::uint32_t status = RET_SUCCESS;
  try {
    // Each step copes with the failure of the one before.
    WmiQuery wmi;
    status = wmi.ExecuteWmiQuery(R"(ROOT\CIMV2)", query);
    status = wmi.NextWmiObject();
    if (const OsPtr<char> text{wmi.GetWmiPropertyText("Name", &status)}) name = text.get();
  } catch (const std::bad_alloc&) {
    // No name, as after any other failure.
  }
  return static_cast<ReturnStatus_t>(status);
}
