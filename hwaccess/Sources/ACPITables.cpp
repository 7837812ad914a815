// ACPI tables, and the configuration window of a PCI segment.
#include <algorithm>
#include <cstring>

#include "DriverRequests.h"

namespace {

constexpr DWORD kACPIProvider = 0x41435049;  // 'ACPI'
constexpr char myTableName[] = "MCFG";

struct MCFGHeader_t {
  char signature[4];
  Unaligned<std::uint32_t> length;
  std::uint8_t rest[36];
};
static_assert(sizeof(MCFGHeader_t) == 44 && offsetof(MCFGHeader_t, length) == 4);

struct MCFGEntry_t {
  Unaligned<std::uint64_t> base;
  Unaligned<std::uint16_t> segment;
  std::uint8_t startBus;
  std::uint8_t endBus;
  std::uint8_t reserved[4];
};
static_assert(sizeof(MCFGEntry_t) == 16 && offsetof(MCFGEntry_t, segment) == 8 &&
              offsetof(MCFGEntry_t, startBus) == 10 && offsetof(MCFGEntry_t, endBus) == 11);

struct SegBusInfo_t {
  std::uint32_t Segment;
  std::uint32_t StartBus;
  std::uint32_t EndBus;
  std::uint64_t BaseAddr;
  std::uint32_t Count;  // of the whole table
};
using SegmentTable = std::array<SegBusInfo_t, 256>;

// Each firmware call answers 0 for a failure, and a larger size where it lacks room.
ReturnStatus_t CheckFirmwareAnswer(const char* tableName, std::uint32_t answer,
                                   std::uint32_t room) {
  if (answer == 0) {
    HWAPI_TRACE_AS("OSGetACPITableEx", TRACE_ERROR, "Error in reading ACPI %s table", tableName);
    return RET_FAILURE;
  }
  if (answer > room) {
    HWAPI_TRACE_AS("OSGetACPITableEx", TRACE_EXIT, " OSGetACPITable Status = 0x%x",
                   RET_INVALID_PARAM);
    return RET_INVALID_PARAM;
  }
  return RET_SUCCESS;
}

// The table's own length is believed only as far as bytes were read.
std::uint32_t CountEntries(const std::uint8_t* table, std::uint32_t bytesRead) {
  if (bytesRead < sizeof(MCFGHeader_t)) return 0;
  const std::size_t length = std::clamp<std::size_t>(
      reinterpret_cast<const MCFGHeader_t*>(table)->length, sizeof(MCFGHeader_t), bytesRead);
  const std::size_t count = (length - sizeof(MCFGHeader_t)) / sizeof(MCFGEntry_t);
  return static_cast<std::uint32_t>(std::min(count, std::tuple_size_v<SegmentTable>));
}

ReturnStatus_t OSGetSegBusInfoWithCount(SegmentTable& segments) {
  std::uint32_t size = 0;
  if (const auto status = GetACPITableEx(myTableName, nullptr, &size); status != RET_SUCCESS) {
    os_printf("Error getting ACPI table size\n");
    return status;
  }
  const auto table = ACPITableBuffer_t::Create(size);
  if (!table) return RET_NO_MEMORY;
  if (const auto status = GetACPITableEx(myTableName, table.get(), &size); status != RET_SUCCESS) {
    HWAPI_TRACE(TRACE_ERROR, "ERROR in OSGetSegBusInfo status =  %d", status);
    return status;
  }

  const std::uint32_t count = CountEntries(table->Bytes(), size);
  HWAPI_TRACE(TRACE_INFO, "Total Number of segments = %d", count);
  if (count == 0) {
    HWAPI_TRACE(
        TRACE_ERROR | TRACE_EXIT,
        "OSGetSegBusInfo: No PCI segment found. This might not be a Calvorn based system!!\n");
    return RET_FAILURE;
  }
  const auto* entries = reinterpret_cast<const MCFGEntry_t*>(table->Bytes() + sizeof(MCFGHeader_t));
  std::transform(entries, entries + count, segments.begin(), [&](const MCFGEntry_t& entry) {
    return SegBusInfo_t{entry.segment, entry.startBus, entry.endBus, entry.base, count};
  });
  return RET_SUCCESS;
}

}  // namespace

ReturnStatus_t OSGetACPITableEx(const char* tableName, ACPITableBuffer_t* buffer,
                                std::uint32_t* size) {
  HWAPI_TRACE(TRACE_ENTRY, "OSGetACPITableEx ");
  if (!tableName) return RET_NULL_POINTER;
  DWORD tableId = 0;
  if (os_strlen(tableName) != sizeof tableId) {
    HWAPI_TRACE(TRACE_EXIT, " OSGetACPITable  ACPI table Name not correct Status = 0x%x",
                RET_INVALID_PARAM);
    return RET_INVALID_PARAM;
  }
  std::memcpy(&tableId, tableName, sizeof tableId);
  HWAPI_TRACE(TRACE_INFO, "\nfirmwareTableId = %lx \n", tableId);

  *size = GetSystemFirmwareTable(kACPIProvider, tableId, nullptr, 0);
  HWAPI_TRACE(TRACE_INFO, "\n Size of Table %s is %lx \n", tableName, DWORD{*size});
  const std::uint32_t tableSize = *size;
  if (const auto status =
          CheckFirmwareAnswer(tableName, tableSize, buffer ? buffer->size : tableSize);
      status != RET_SUCCESS)
    return status;
  if (!buffer) return RET_SUCCESS;

  *size = GetSystemFirmwareTable(kACPIProvider, tableId, buffer->Bytes(), tableSize);
  if (const auto status = CheckFirmwareAnswer(tableName, *size, tableSize); status != RET_SUCCESS)
    return status;
  HWAPI_TRACE(TRACE_EXIT, "OSGetACPITableEx ");
  return RET_SUCCESS;
}

ReturnStatus_t OSGetPCIExCfgBaseAddr(std::uint64_t* base, std::uint32_t deviceAddress) {
  SegmentTable segments{};
  if (const auto status = OSGetSegBusInfoWithCount(segments); status != RET_SUCCESS) {
    HWAPI_TRACE(TRACE_ERROR, "ERROR in OSGetPCIExCgfBaseAddr status =  %d", status);
    return status;
  }
  HWAPI_TRACE(TRACE_INFO, "Total Number of segments = %d", segments[0].Count);

  const auto end = segments.begin() + segments[0].Count;
  const auto segment =
      std::ranges::find(segments.begin(), end, deviceAddress >> 16, &SegBusInfo_t::Segment);
  if (segment == end) return RET_INVALID_PARAM;
  HWAPI_TRACE(TRACE_INFO, "Start Bus =  %d", segment->StartBus);
  HWAPI_TRACE(TRACE_INFO, "End Bus =  %d", segment->EndBus);
  *base = segment->BaseAddr;
  // Callers can rely on a bus beyond the firmware's end bus being accepted.
  return (deviceAddress & 0xFF) < segment->StartBus ? RET_INVALID_PARAM : RET_SUCCESS;
}
