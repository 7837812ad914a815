// The requests that the driver answers. Each record serves as both input and output.
#pragma once

#include <array>
#include <bit>

#include "ZELCommon.h"

inline constexpr DWORD kRequestCPUID = 0x80240000;
inline constexpr DWORD kRequestPCIRead = 0x80240048;
inline constexpr DWORD kRequestPCIReadUnderHypervisor = 0x802400F4;
inline constexpr DWORD kRequestPCIExRead = 0x8024019C;

// A processor number that the driver gives a meaning of its own.
inline constexpr std::uint32_t kSpecialProcessor = 0x7F4;

// The status of a request that the driver failed.
inline constexpr ReturnStatus_t kRequestFailed{0};

static_assert(std::endian::native == std::endian::little);

// A field that may stand at any offset.
template <class Value>
struct Unaligned {
  Unaligned() = default;
  Unaligned(Value value) : bytes(std::bit_cast<decltype(bytes)>(value)) {}
  operator Value() const { return std::bit_cast<Value>(bytes); }

  std::array<std::uint8_t, sizeof(Value)> bytes;
};

struct CPUIDRequest_t {
  std::uint32_t reserved0;
  std::uint32_t processor;
  std::uint32_t reserved1[2];
  CPUIDRegs_t regs;
  std::uint32_t reserved2[5];
};
static_assert(sizeof(CPUIDRequest_t) == 56 && offsetof(CPUIDRequest_t, processor) == 4 &&
              offsetof(CPUIDRequest_t, regs) == 16);

struct PCIReadRequest_t {
  std::uint32_t reserved;
  std::uint32_t deviceAddress;
  std::uint32_t offset;  // a multiple of 4
  std::uint32_t width;
  std::uint8_t value[4];
};
static_assert(sizeof(PCIReadRequest_t) == 20 && offsetof(PCIReadRequest_t, deviceAddress) == 4 &&
              offsetof(PCIReadRequest_t, offset) == 8 && offsetof(PCIReadRequest_t, width) == 12 &&
              offsetof(PCIReadRequest_t, value) == 16);

// `size` bytes follow, which receive the data.
struct PCIExReadRequest_t {
  Unaligned<std::uint32_t> reserved0;
  Unaligned<std::uint32_t> processor;
  Unaligned<std::uint32_t> deviceAddress;
  Unaligned<std::uint64_t> baseAddress;
  Unaligned<std::uint32_t> RegisterOffset;
  std::uint8_t reserved1;
  Unaligned<std::uint32_t> size;
};
static_assert(sizeof(PCIExReadRequest_t) == 29 && offsetof(PCIExReadRequest_t, processor) == 4 &&
              offsetof(PCIExReadRequest_t, deviceAddress) == 8 &&
              offsetof(PCIExReadRequest_t, baseAddress) == 12 &&
              offsetof(PCIExReadRequest_t, RegisterOffset) == 20 &&
              offsetof(PCIExReadRequest_t, size) == 25);

inline bool SendRequest(DWORD code, void* record, DWORD size, DWORD& returned) {
  return DeviceIoControl(driverDevice.get(), code, record, size, record, size, &returned, nullptr);
}
